#include "vorn/pdf/content.h"

#include <gtest/gtest.h>

#include <limits>

#include "font_embed_p.h"
#include "vorn/pdf/number_text.h"

namespace vorn::pdf {
namespace {

TEST(PdfNumber, CompactFixedPoint) {
  struct Case {
    double v;
    int decimals;
    const char* text;
  } cases[] = {{0, 3, "0"},        {-0.0, 3, "0"},       {1.5, 3, "1.5"},     {2.0004, 3, "2"},
               {-0.0001, 3, "0"},  {123.4567, 3, "123.457"}, {1e12, 3, "1000000000"},
               {std::numeric_limits<double>::quiet_NaN(), 3, "0"}, {0.123456, 5, "0.12346"}};
  for (const Case& c : cases) {
    std::string s;
    append_number_text(s, c.v, c.decimals);
    EXPECT_EQ(s, c.text) << c.v;
  }
}

TEST(ContentStream, RecordsResourcesAndWritesOperators) {
  ContentStream c;
  c.begin_layer(2);
  c.stroke_rgb(255, 128, 0);
  c.opacity(30);
  c.show_glyph(1, 0x41, "A", 10, 0, 0, 10, 5, 6);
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

TEST(ToUnicode, MapsGlyphsToUtf16IncludingSurrogates) {
  std::map<std::uint32_t, std::string> glyphs{{3, "A"}, {9, "\xEA\xB0\x80"}, {10, "\xF0\x9F\x98\x80"}, {11, ""},
                                              {12, "fi"}};
  const std::string cmap = to_unicode_cmap(glyphs);
  EXPECT_NE(cmap.find("4 beginbfchar\n<0003> <0041>\n<0009> <AC00>\n<000A> <D83DDE00>\n<000C> <00660069>\nendbfchar"),
            std::string::npos)
      << cmap;
}

}  // namespace
}  // namespace vorn::pdf
