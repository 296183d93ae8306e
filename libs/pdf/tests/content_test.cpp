/*
 * Checks the exact text that number formatting, content stream recording and the ToUnicode map
 * produce. The content stream tests issue drawing calls on a ContentStream, then compare its bytes
 * and the sets of layers, images, fonts and opacities collected along the way. The ToUnicode tests
 * call to_unicode_cmap directly and look for fragments of its output. No PDF file is written and
 * the tests share no state.
 */
#include "vorn/pdf/content.h"

#include <gtest/gtest.h>

#include <limits>

#include "font_embed_p.h"
#include "vorn/pdf/number_text.h"

namespace vorn::pdf {
namespace {

// The value is rounded first and trailing zeros are cut afterwards, so 2.0004 at 3 decimals goes
// from "2.000" to "2", and -0.0001 goes from "-0.000" through "-0" to "0". Without a dot nothing
// is cut, which keeps the zeros of 100.
TEST(PdfNumber, CompactFixedPoint) {
  struct Case {
    double v;
    int decimals;
    const char* text;
  } cases[] = {{0, 3, "0"},        {-0.0, 3, "0"},       {1.5, 3, "1.5"},     {2.0004, 3, "2"},
               {-0.0001, 3, "0"},  {123.4567, 3, "123.457"}, {1e12, 3, "1000000000"},
               {std::numeric_limits<double>::quiet_NaN(), 3, "0"}, {0.123456, 5, "0.12346"},
               {-1e12, 3, "-1000000000"}, {std::numeric_limits<double>::infinity(), 3, "0"},
               {-std::numeric_limits<double>::infinity(), 3, "0"}, {10, 3, "10"}, {100, 0, "100"},
               {-12.5, 2, "-12.5"}, {0.0006, 3, "0.001"},
               {123456.5, 3, "123456.5"}, {10.5, 3, "10.5"},
               // Out-of-range decimals: none when negative, at most 20.
               {2.75, -1, "3"}, {-1e9, 53, "-1000000000"}, {-0.25, 60, "-0.25"},
               {0x1p-40, 60, "0.0000000000009094947"}};
  for (const Case& c : cases) {
    std::string s;
    append_number_text(s, c.v, c.decimals);
    EXPECT_EQ(s, c.text) << c.v;
  }
}

TEST(ContentStream, RecordsResourcesAndWritesOperators) {
  ContentStream c;
  c.begin_layer(2);
  // Colour bytes are divided by 255: 128 / 255 = 0.50196, written as 0.502 at four decimals.
  c.stroke_rgb(255, 128, 0);
  c.opacity(30);
  c.show_glyph(1, 0x41, "A", 10, 0, 0, 10, 5, 6);
  // The same font and glyph id with another text is drawn again but adds no second text entry; "A"
  // stays.
  c.show_glyph(1, 0x41, "B", 10, 0, 0, 10, 7, 6);
  c.draw_image(4);
  c.end_layer();
  EXPECT_EQ(c.bytes(),
            "/OC /L2 BDC\n1 0.502 0 RG\n/GA30 gs\nBT /F1 1 Tf 10 0 0 10 5 6 Tm <0041> Tj ET\n"
            "BT /F1 1 Tf 10 0 0 10 7 6 Tm <0041> Tj ET\n/Im4 Do\nEMC\n");
  EXPECT_EQ(c.layers(), std::set<LayerId>{2});
  EXPECT_EQ(c.images(), std::set<ImageId>{4});
  EXPECT_EQ(c.opacities(), std::set<std::uint8_t>{30});
  ASSERT_EQ(c.glyph_texts().size(), 1u);
  EXPECT_EQ(c.glyph_texts().begin()->second, "A");
}

// Every operator with the number of decimals it keeps: 6 for the matrix part
// of `cm`, 5 for the text matrix, 4 for colours, 3 for coordinates.
TEST(ContentStream, WritesEveryOperatorWithItsPrecision) {
  ContentStream c;
  c.save();
  // 1e-7 vanishes at six decimals, and 10.0004 is a translation with three, so both lose their
  // fraction.
  c.transform(0.1234567, -1, 2.5, 1e-7, 10.0004, -3.5);
  c.move_to(1, 2);
  c.line_to(3.25, 4);
  c.curve_to(1, 2, 3, 4, 5, 6);
  c.rectangle(0, -0.5, 10.5, 20);
  c.close_path();
  c.stroke();
  c.fill_nonzero();
  c.fill_even_odd();
  c.clip_nonzero();
  c.clip_even_odd();
  c.stroke_rgb(1, 128, 254);
  c.fill_rgb(254, 1, 128);
  c.line_width(0.25);
  // Styles outside 0 to 2 fall back to 0, so -1 and 3 both give "0 J".
  for (int v : {-1, 0, 1, 2, 3}) c.line_cap(v);
  for (int v : {-1, 0, 1, 2, 3}) c.line_join(v);
  c.opacity(0);
  c.opacity(100);
  // 101 is limited to 100, so it reuses the state /GA100 and adds no opacity to the set.
  c.opacity(101);
  // The code shown keeps the low 16 bits of the glyph id, so 0x12345 becomes <2345>.
  c.show_glyph(3, 0x12345, "x", 0.1234567, -0.7654321, 1.0000049, 2.1234567, 0.0004, 7);
  c.restore();
  EXPECT_EQ(c.bytes(),
            "q\n0.123457 -1 2.5 0 10 -3.5 cm\n1 2 m\n3.25 4 l\n1 2 3 4 5 6 c\n0 -0.5 10.5 20 re\nh\nS\nf\nf*\nW n\nW* n\n"
            "0.0039 0.502 0.9961 RG\n0.9961 0.0039 0.502 rg\n0.25 w\n"
            "0 J\n0 J\n1 J\n2 J\n0 J\n0 j\n0 j\n1 j\n2 j\n0 j\n/GA0 gs\n/GA100 gs\n/GA100 gs\n"
            "BT /F3 1 Tf 0.12346 -0.76543 1 2.12346 0 7 Tm <2345> Tj ET\nQ\n");
  EXPECT_EQ(c.opacities(), (std::set<std::uint8_t>{0, 100}));
  EXPECT_EQ(c.fonts(), std::set<FontId>{3});
  EXPECT_TRUE(c.images().empty());
  EXPECT_TRUE(c.layers().empty());
}

TEST(ToUnicode, MapsGlyphsToUtf16IncludingSurrogates) {
  // Ill-formed UTF-8 gives one replacement character per byte skipped.
  std::map<std::uint32_t, std::string> glyphs{{3, "A"},  {9, "\xEA\xB0\x80"},   {10, "\xF0\x9F\x98\x80"},
                                              {11, ""},  {12, "fi"},             {13, "\xF0\x90\x80\x80"},
                                              {14, "\xEF\xBF\xBF"}, {15, "\xFF" "A\xE2\x82"}};
  // The entry with empty text is dropped, hence 7 of 8. U+1F600 less 0x10000 is 0xF600, which
  // splits into D83D and DE00.
  const std::string cmap = to_unicode_cmap(glyphs);
  EXPECT_NE(cmap.find("7 beginbfchar\n<0003> <0041>\n<0009> <AC00>\n<000A> <D83DDE00>\n<000C> <00660069>\n"
                      "<000D> <D800DC00>\n<000E> <FFFF>\n<000F> <FFFD0041FFFDFFFD>\nendbfchar"),
            std::string::npos)
      << cmap;
}

// Entries go in runs of at most 100; glyph ids past two bytes have no code to map.
TEST(ToUnicode, SplitsLongMapsIntoRunsOfAHundred) {
  std::map<std::uint32_t, std::string> glyphs;
  for (std::uint32_t gid = 1; gid <= 150; ++gid) glyphs[gid] = "a";
  glyphs[0xFFFF] = "z";
  glyphs[0x10000] = "b";
  // 150 ids plus 0xFFFF make 151 entries, so the runs hold 100 and 51; the second starts at 101,
  // or 0x65.
  const std::string cmap = to_unicode_cmap(glyphs);
  EXPECT_EQ(cmap.rfind("/CIDInit /ProcSet findresource begin\n", 0), 0u);
  EXPECT_NE(cmap.find("1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n100 beginbfchar\n<0001> <0061>\n"),
            std::string::npos)
      << cmap;
  EXPECT_NE(cmap.find("<0064> <0061>\nendbfchar\n51 beginbfchar\n<0065> <0061>\n"), std::string::npos) << cmap;
  EXPECT_NE(cmap.find("<0096> <0061>\n<FFFF> <007A>\nendbfchar\nendcmap\n"), std::string::npos) << cmap;
  EXPECT_EQ(cmap.find("<10000>"), std::string::npos);
  // Searching for the text of glyph 0x10000 also catches an entry written under a shortened code.
  EXPECT_EQ(cmap.find("> <0062>"), std::string::npos);
}

}  // namespace
}  // namespace vorn::pdf
