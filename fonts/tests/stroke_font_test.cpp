#include "vorn/fonts/stroke_font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "test_fonts.h"
#include "vorn/fonts/font_face.h"
#include "vorn/fonts/shaping.h"
#include "vorn/fonts/special_codes.h"

namespace vorn::fonts {
namespace {

using P = geom::Vec2;

void expect_polyline(const Polyline& line, std::initializer_list<P> points) {
  ASSERT_EQ(line.size(), points.size());
  std::size_t i = 0;
  for (const P& p : points) {
    EXPECT_NEAR(line[i].x, p.x, 1e-9) << "point " << i;
    EXPECT_NEAR(line[i].y, p.y, 1e-9) << "point " << i;
    ++i;
  }
}

TEST(StrokeFontTable, HoldsTheListedCharactersAndTheirAdvances) {
  struct Case {
    char32_t c;
    double advance;
  };
  const Case cases[] = {{U' ', 2.4}, {U'!', 1},   {U'I', 2},   {U'f', 3},   {U'A', 4},
                        {0x00C5, 4}, {0x00EF, 1}, {0x00CC, 2}, {0x042E, 5}, {0x0433, 3},
                        {0x2116, 5}, {0x2300, 4}, {0x0178, 4}, {0x0401, 4}};
  for (const auto& c : cases) {
    const auto g = stroke_font_glyph(c.c);
    ASSERT_TRUE(g.has_value()) << static_cast<std::uint32_t>(c.c);
    EXPECT_EQ(g->advance, c.advance) << static_cast<std::uint32_t>(c.c);
  }
  for (char32_t missing : {char32_t{0x00C6}, char32_t{0x00D7}, char32_t{0x00DF}, char32_t{0x00F7},
                           char32_t{0x4E00}, char32_t{0x7F}, char32_t{0x1F}}) {
    EXPECT_FALSE(stroke_font_glyph(missing).has_value()) << static_cast<std::uint32_t>(missing);
  }
  EXPECT_EQ(stroke_font_glyph(U'A')->strokes, "0c2i4c 1f3f");
  EXPECT_EQ(stroke_font_glyph(0x0410)->strokes, stroke_font_glyph(U'A')->strokes);
  EXPECT_EQ(stroke_font_glyph(0x041E)->strokes, stroke_font_glyph(U'0')->strokes);
  EXPECT_EQ(stroke_font_glyph(0x00C1)->strokes, "0c2i4c 1f3f 1j3k");
  EXPECT_EQ(stroke_font_glyph(0x00E7)->strokes, std::string(stroke_font_glyph(U'c')->strokes) + " 2c3b2a1a");
  EXPECT_EQ(stroke_font_glyph(0x00F8)->strokes, stroke_font_glyph(0x2300)->strokes);
  EXPECT_EQ(stroke_font_glyph(0x2013)->strokes, stroke_font_glyph(U'-')->strokes);
}

// Accented Latin letters are their base letter's strokes and one accent run,
// the capitals' accents two units above the lower-case ones.
TEST(StrokeFontTable, AccentedLettersAreTheBaseLetterAndItsAccent) {
  enum Accent { Grave, Acute, Circumflex, Tilde, Diaeresis, Ring };
  constexpr std::string_view kCapital[] = {"1k3j", "1j3k", "0j2k4j", "0j1k3j4k", "1j1k 3j3k", "2j1k2l3k2j"};
  constexpr std::string_view kSmall[] = {"1i3h", "1h3i", "0h2i4h", "0h1i3h4i", "1h1i 3h3i", "2h1i2j3i2h"};
  struct Row {
    char base;
    char32_t first;  // the capital of the first accent; its lower-case letter is 0x20 above
    std::vector<Accent> accents;
  };
  const Row rows[] = {
      {'A', 0x00C0, {Grave, Acute, Circumflex, Tilde, Diaeresis, Ring}},
      {'E', 0x00C8, {Grave, Acute, Circumflex, Diaeresis}},
      {'N', 0x00D1, {Tilde}},
      {'O', 0x00D2, {Grave, Acute, Circumflex, Tilde, Diaeresis}},
      {'U', 0x00D9, {Grave, Acute, Circumflex, Diaeresis}},
      {'Y', 0x00DD, {Acute}},
  };
  const auto expect_accented = [](char32_t letter, char32_t base, std::string_view accent) {
    ASSERT_TRUE(stroke_font_glyph(letter).has_value()) << static_cast<std::uint32_t>(letter);
    EXPECT_EQ(stroke_font_glyph(letter)->strokes,
              std::string(stroke_font_glyph(base)->strokes) + " " + std::string(accent))
        << static_cast<std::uint32_t>(letter);
  };
  for (const Row& row : rows) {
    for (std::size_t i = 0; i < row.accents.size(); ++i) {
      const char32_t capital = row.first + static_cast<char32_t>(i);
      expect_accented(capital, static_cast<char32_t>(row.base), kCapital[row.accents[i]]);
      expect_accented(capital + 0x20, static_cast<char32_t>(row.base - 'A' + 'a'), kSmall[row.accents[i]]);
    }
  }
  expect_accented(0x0178, U'Y', kCapital[Diaeresis]);
  expect_accented(0x00FF, U'y', kSmall[Diaeresis]);
}

TEST(StrokeFontName, MatchesBothNamesTrimmedAndCaseFolded) {
  EXPECT_TRUE(is_stroke_font_name("Vorn Stroke"));
  EXPECT_TRUE(is_stroke_font_name("  VORN STROKE "));
  EXPECT_TRUE(is_stroke_font_name("tolverin stroke"));
  EXPECT_FALSE(is_stroke_font_name("vorn  stroke"));
  EXPECT_FALSE(is_stroke_font_name("vornstroke"));
  EXPECT_FALSE(is_stroke_font_name(""));
}

TEST(StrokeText, DrawsLetterAOnTheGrid) {
  const TextGeometry g = stroke_text_polylines("A", kDirectionLtr, 6.0, 1.0, 0.0);
  ASSERT_EQ(g.polylines.size(), 2u);
  expect_polyline(g.polylines[0], {{0, 0}, {2, 6}, {4, 0}});
  expect_polyline(g.polylines[1], {{1, 3}, {3, 3}});
  EXPECT_DOUBLE_EQ(g.width, 4.0);
}

TEST(StrokeText, WidthsDropTheLastGap) {
  EXPECT_NEAR(stroke_text_polylines("AB", kDirectionLtr, 6.0, 1.0, 0.0).width, 9.6, 1e-12);
  EXPECT_NEAR(measure_stroke_text("AB", 6.0, 1.0), 9.6, 1e-12);
  EXPECT_NEAR(stroke_text_polylines(" ", kDirectionLtr, 6.0, 1.0, 0.0).width, 2.4, 1e-12);
  EXPECT_NEAR(measure_stroke_text("A ", 6.0, 1.0) - measure_stroke_text("A", 6.0, 1.0), 4.0, 1e-12);
  // Advances scale with the width factor, white space without a glyph (an em
  // space) included: 4 u and (4 + 1.6) u at u = 1, times 2.5.
  ASSERT_FALSE(stroke_font_glyph(0x2003).has_value());
  EXPECT_NEAR(stroke_char_advance(0x2003, 6.0, 2.5), 10.0, 1e-12);
  EXPECT_NEAR(stroke_char_advance('A', 6.0, 2.5), 14.0, 1e-12);
  EXPECT_NEAR(measure_stroke_text("A\u2003", 6.0, 2.5), 14.0 + 10.0 - 1.6 * 2.5, 1e-12);
  EXPECT_EQ(stroke_text_polylines("", kDirectionLtr, 6.0, 1.0, 0.0).width, 0.0);
  EXPECT_TRUE(stroke_text_polylines("", kDirectionLtr, 6.0, 1.0, 0.0).polylines.empty());
  EXPECT_EQ(measure_stroke_text("", 6.0, 1.0), 0.0);
  // With no character the gap 1.6 * u * width_factor is still subtracted; a
  // negative width factor makes it a negative gap: 0 - (1.6 * 1 * -2) = 3.2.
  EXPECT_NEAR(measure_stroke_text("", 6.0, -2.0), 3.2, 1e-12);
}

TEST(StrokeText, PeriodAndZeroWidthCharacters) {
  const TextGeometry g = stroke_text_polylines(".", kDirectionLtr, 6.0, 1.0, 0.0);
  ASSERT_EQ(g.polylines.size(), 1u);
  expect_polyline(g.polylines[0], {{0, 0}, {0, 1}});
  // A zero-width joiner changes neither width nor geometry.
  EXPECT_NEAR(measure_stroke_text("A\u200DB", 6.0, 1.0), 9.6, 1e-12);
  std::vector<Polyline> single;
  stroke_glyph_polylines("2e", 0.0, 1.0, 3.0, 0.0, single);
  ASSERT_EQ(single.size(), 1u);
  expect_polyline(single[0], {{2 * 3.0, 2}, {2 * 3.0 + 0.2, 2}});
}

TEST(StrokeText, UnderlineAndOverlineRuns) {
  const TextGeometry g = stroke_text_polylines("%%uAB%%uC", kDirectionLtr, 6.0, 1.0, 0.0);
  // A, B and C strokes (2 + 2 + 1), then the underline from 0 to the pen before C.
  ASSERT_EQ(g.polylines.size(), 6u);
  expect_polyline(g.polylines.back(), {{0, -1.2}, {11.2, -1.2}});
  const TextGeometry open = stroke_text_polylines("%%oA", kDirectionLtr, 6.0, 1.0, 0.0);
  expect_polyline(open.polylines.back(), {{0, 7.2}, {4.0, 7.2}});
  // A run still open at the end stops at the text's width (the last gap dropped); a
  // run closed by a later character stops at the pen before it (the gap kept).
  struct Run {
    const char* text;
    P from, to;
  };
  const Run runs[] = {
      {"%%uA", {0, -1.2}, {4.0, -1.2}},
      {"%%oA%%oB", {0, 7.2}, {5.6, 7.2}},
      {"A%%uB", {5.6, -1.2}, {9.6, -1.2}},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.text);
    expect_polyline(stroke_text_polylines(r.text, kDirectionLtr, 6.0, 1.0, 0.0).polylines.back(), {r.from, r.to});
  }
}

TEST(StrokeText, SanitisesHeightWidthFactorAndSlant) {
  const TextGeometry a = stroke_text_polylines("A", kDirectionLtr, -3.0, 0.0, 0.0);
  EXPECT_NEAR(a.width, 4.0 / 6.0, 1e-12);
  const TextGeometry nan_wf = stroke_text_polylines("A", kDirectionLtr, 6.0, std::nan(""), 0.0);
  EXPECT_NEAR(nan_wf.width, 4.0, 1e-12);
  const TextGeometry slanted = stroke_text_polylines("A", kDirectionLtr, 6.0, 1.0, std::numbers::pi / 4);
  EXPECT_NEAR(slanted.polylines[0][1].x, 2.0 + 6.0, 1e-9);
  const TextGeometry steep =
      stroke_text_polylines("A", kDirectionLtr, 6.0, 1.0, 89.9 * std::numbers::pi / 180);
  EXPECT_NEAR(steep.polylines[0][1].x, 2.0 + 60.0, 1e-9);
  // The width factor stretches the grid x only; the slant follows the height:
  // the apex (2, 6) at width factor 2 and 45 degrees lies at 2 x 2 + 6.
  const TextGeometry wide_slanted = stroke_text_polylines("A", kDirectionLtr, 6.0, 2.0, std::numbers::pi / 4);
  EXPECT_NEAR(wide_slanted.polylines[0][1].x, 4.0 + 6.0, 1e-9);
  EXPECT_NEAR(wide_slanted.polylines[0][1].y, 6.0, 1e-12);
}

TEST(StrokeText, CharacterWithoutAnyGlyphDrawsABox) {
  // A private-use character is never looked up in fallback faces.
  const TextGeometry g = stroke_text_polylines("\uE000", kDirectionLtr, 6.0, 1.0, 0.0);
  ASSERT_EQ(g.polylines.size(), 1u);
  expect_polyline(g.polylines[0], {{0, 0}, {4, 0}, {4, 6}, {0, 6}, {0, 0}});
  EXPECT_NEAR(stroke_char_advance(0xE000, 6.0, 1.0), 5.6, 1e-12);
  EXPECT_NEAR(g.width, 4.0, 1e-12);
}

// A character outside the table that a fallback face maps is drawn as that
// face's outline, scaled by its cap height, with no gap after it.
TEST(StrokeText, FallbackGlyphIsPlacedAsAnOutline) {
  VORN_REQUIRE_FONT_DIR(testing::kDejaVuDir);
  const char32_t alpha = 0x03B1;
  ASSERT_FALSE(stroke_font_glyph(alpha).has_value());
  const auto fb = fallback_glyph(alpha);
  ASSERT_TRUE(fb);
  const double scale = 6.0 / fb->cap_height;
  const double advance = scale * fb->advance * 2.0;
  EXPECT_NEAR(stroke_char_advance(alpha, 6.0, 2.0), advance, 1e-9);
  const TextGeometry g = stroke_text_polylines("A\u03B1", kDirectionLtr, 6.0, 2.0, std::numbers::pi / 4);
  ASSERT_EQ(g.outlines.size(), 1u);
  ASSERT_EQ(g.glyphs.size(), 1u);
  const GlyphInstance& instance = g.glyphs[0];
  EXPECT_EQ(instance.outline_index, 0u);
  EXPECT_EQ(instance.character, alpha);
  EXPECT_NEAR(instance.origin.x, 5.6 * 2.0, 1e-9);
  EXPECT_NEAR(instance.origin.y, 0.0, 1e-12);
  EXPECT_NEAR(instance.x_axis.x, 2.0 * scale * 1000.0, 1e-9);
  EXPECT_NEAR(instance.y_axis.x, scale * 1000.0, 1e-9);  // slant 1 at 45 degrees
  EXPECT_NEAR(instance.y_axis.y, scale * 1000.0, 1e-9);
  // "A" keeps its gap; the fallback glyph ends the text without one.
  EXPECT_NEAR(g.width, 5.6 * 2.0 + advance, 1e-9);
  EXPECT_NEAR(measure_stroke_text("A\u03B1", 6.0, 2.0), g.width, 1e-9);
}

// A wide (CJK) fallback glyph sits raised by 0.12 of the height, and a slant
// moves its origin along by the slanted rise.
TEST(StrokeText, WideFallbackGlyphIsRaised) {
  VORN_REQUIRE_FONT_DIR(testing::kDejaVuDir);
  const char32_t bracket = 0x3016;  // a CJK bracket, mapped by a DejaVu face
  ASSERT_TRUE(fallback_glyph(bracket)) << "a face of the catalogue maps U+3016";
  struct Case {
    double oblique;
    double slant;
  };
  for (const Case c : {Case{0.0, 0.0}, Case{std::numbers::pi / 4, 1.0}}) {
    const TextGeometry g = stroke_text_polylines("A\u3016", kDirectionLtr, 5.0, 1.0, c.oblique);
    ASSERT_EQ(g.glyphs.size(), 1u) << c.slant;
    const GlyphInstance& instance = g.glyphs[0];
    EXPECT_NEAR(instance.origin.y, 0.12 * 5.0, 1e-9) << c.slant;
    EXPECT_NEAR(instance.origin.x, stroke_char_advance('A', 5.0, 1.0) + c.slant * 0.12 * 5.0, 1e-9)
        << c.slant;
    // A wide glyph is scaled per em, not per cap height: its em is the text height.
    EXPECT_NEAR(instance.x_axis.x, 5.0, 1e-9) << c.slant;
    EXPECT_NEAR(instance.y_axis.y, 5.0, 1e-9) << c.slant;
  }
  EXPECT_NEAR(stroke_char_advance(bracket, 5.0, 2.0), 5.0 / 1000.0 * fallback_glyph(bracket)->advance * 2.0, 1e-12);
  // A narrow fallback glyph stays on the base line.
  const TextGeometry narrow = stroke_text_polylines("\u03B1", kDirectionLtr, 5.0, 1.0, 0.0);
  ASSERT_EQ(narrow.glyphs.size(), 1u);
  EXPECT_NEAR(narrow.glyphs[0].origin.y, 0.0, 1e-12);
}

TEST(StrokeText, CodedNulCharacterDoesNotEndTheText) {
  // "%%0" gives U+0000 inside the text: a box, and the text goes on after it.
  const TextGeometry g = stroke_text_polylines("A%%0B", kDirectionLtr, 6.0, 1.0, 0.0);
  EXPECT_NEAR(g.width, 5.6 + 5.6 + 4.0, 1e-9);
  EXPECT_NEAR(measure_stroke_text("A%%0B", 6.0, 1.0), g.width, 1e-9);
  expect_polyline(g.polylines[2], {{5.6, 0}, {9.6, 0}, {9.6, 6}, {5.6, 6}, {5.6, 0}});
  // The shaping path takes the same length-delimited text.
  const auto shaped = shape_text_run(std::nullopt, "%%0\u05D0B", kDirectionAuto, 6.0, 1.0, 0.0);
  ASSERT_TRUE(shaped.has_value());
  EXPECT_GT(shaped->width, 5.6 + 4.0);
}

// Shaped text ending in the stroke font drops the gap after its last letter
// (1.6 grid units times the width factor); a right-to-left run draws "(" as ")".
TEST(StrokeText, ShapedStrokeRunsDropTheLastGapAndMirrorBrackets) {
  const auto shaped = shape_text_run(std::nullopt, "AB", kDirectionRtl, 6.0, 2.0, 0.0);
  ASSERT_TRUE(shaped.has_value());
  EXPECT_NEAR(shaped->width,
              stroke_char_advance('A', 6.0, 2.0) + stroke_char_advance('B', 6.0, 2.0) - 1.6 * 2.0, 1e-9);
  const auto mirrored = shape_text_run(std::nullopt, "(", kDirectionRtl, 6.0, 1.0, 0.0);
  const auto closing = shape_text_run(std::nullopt, ")", kDirectionLtr, 6.0, 1.0, 0.0);
  ASSERT_TRUE(mirrored && closing);
  EXPECT_EQ(mirrored->polylines, closing->polylines);
}

// Shaped stroke-font runs advance a white-space character without a glyph by
// 4 grid units and draw a character no font has as a box advancing 5.6 units.
TEST(StrokeText, ShapedSpacesWithoutGlyphsAndMissingCharacters) {
  ASSERT_FALSE(stroke_font_glyph(0x3000).has_value());
  const auto space = shape_text_run(std::nullopt, "\u3000", kDirectionRtl, 6.0, 1.0, 0.0);
  ASSERT_TRUE(space.has_value());
  EXPECT_TRUE(space->polylines.empty());
  EXPECT_NEAR(space->width, 4.0 - 1.6, 1e-9);
  const auto box = shape_text_run(std::nullopt, "\uE000A", kDirectionRtl, 6.0, 2.0, 0.0);
  ASSERT_TRUE(box.has_value());
  ASSERT_FALSE(box->polylines.empty());
  expect_polyline(box->polylines[0], {{0, 0}, {8, 0}, {8, 6}, {0, 6}, {0, 0}});
  EXPECT_NEAR(box->width, 5.6 * 2.0 + stroke_char_advance('A', 6.0, 2.0) - 1.6 * 2.0, 1e-9);
}

// In a right-to-left run the segments are drawn in reverse order: the bracket
// after the Hebrew letter (drawn by the stroke font) comes first, left of it.
TEST(StrokeText, RightToLeftRunDrawsItsSegmentsInReverseOrder) {
  VORN_REQUIRE_FONT_DIR(testing::kDejaVuDir);
  const auto g = shape_text_run(std::nullopt, "\u05D0(", kDirectionRtl, 6.0, 1.0, 0.0);
  ASSERT_TRUE(g.has_value());
  ASSERT_FALSE(g->polylines.empty());
  ASSERT_EQ(g->outlines.size(), 1u);
  double stroke_right = -1e300, outline_left = 1e300;
  for (const Polyline& line : g->polylines)
    for (const P& p : line) stroke_right = std::max(stroke_right, p.x);
  for (const Polyline& contour : g->outlines[0])
    for (const P& p : contour) outline_left = std::min(outline_left, p.x);
  EXPECT_LT(stroke_right, outline_left);
}

TEST(SpecialCodes, DecodesSymbolsToggleCodesAndNumbers) {
  auto text = [](std::string_view s) {
    std::u32string out;
    for (const auto& c : decode_special_codes(s)) out.push_back(c.character);
    return out;
  };
  EXPECT_EQ(text("%%c25"), U"\u230025");
  EXPECT_EQ(text("%%D"), U"\u00B0");
  EXPECT_EQ(text("%%P0.05"), U"\u00B10.05");
  EXPECT_EQ(text("100%"), U"100%");
  EXPECT_EQ(text("%%"), U"%%");
  EXPECT_EQ(text("%%%%"), U"%%");
  EXPECT_EQ(text("%%x"), U"%%x");
  EXPECT_EQ(text("%%065"), U"A");
  EXPECT_EQ(text("%%1234"), U"{4");
  EXPECT_EQ(text("%%2x"), std::u32string(U"\u0002x"));
  EXPECT_EQ(text("%%0"), std::u32string(1, U'\0'));
  EXPECT_EQ(text("\\u+00e9"), U"\u00E9");
  EXPECT_EQ(text("\\U+00E"), U"\\U+00E");
  EXPECT_EQ(text("\\U+D800"), U"\\U+D800");
  EXPECT_EQ(text("\\U+1F600"), U"\u1F600");
  EXPECT_EQ(text("%%%"), U"%");
  EXPECT_EQ(text("5%%%%D"), U"5%%D");  // the fourth "%" is not followed by another
  EXPECT_EQ(text("%%c%%C"), U"\u2300\u2300");
  EXPECT_EQ(text("\\U+00c9\\u+00C9"), U"\u00C9\u00C9");  // hex digits in either case
  EXPECT_EQ(text("\\U+00G9"), U"\\U+00G9");
  EXPECT_EQ(text("\\U00E9"), U"\\U00E9");
  EXPECT_EQ(text("\\U+DFFF!"), U"\\U+DFFF!");
  const auto flags = decode_special_codes("%%uAB%%uC");
  ASSERT_EQ(flags.size(), 3u);
  EXPECT_TRUE(flags[0].underline && flags[1].underline);
  EXPECT_FALSE(flags[2].underline);
  const auto both = decode_special_codes("%%o%%uX");
  ASSERT_EQ(both.size(), 1u);
  EXPECT_TRUE(both[0].underline && both[0].overline);
}

TEST(SpecialCodes, CodeEscapesGivePlainText) {
  EXPECT_EQ(decode_code_escapes("{\\fArial|b1;Bold} text\\Pnext"), "Bold text\nnext");
  EXPECT_EQ(decode_code_escapes("\u00D812\\S+0.1^-0.2;"), "\u00D812+0.1/-0.2");
  EXPECT_EQ(decode_code_escapes("1\\S1/2;"), "1 1/2");
  EXPECT_EQ(decode_code_escapes("C:\\temp"), "C:\\temp");
  EXPECT_EQ(decode_code_escapes("\\U+005CP"), "\\P");
  EXPECT_EQ(decode_code_escapes("a\\~b\\Nc"), "a b\nc");
  EXPECT_EQ(decode_code_escapes("x\\S3/;"), "x3");
  // One row per token kind of the table, and the literal forms of escapes.
  const std::pair<const char*, const char*> cases[] = {
      {"a\r\nb", "a\nb"},                                              // a carriage return is dropped
      {"\\\\ \\{x\\}", "\\ {x}"},                                      // escaped backslash and braces
      {"\\Kk\\Ll\\Oo\\kk\\ll\\oo", "kloklo"},                          // one-letter codes give nothing
      {"\\A1;\\C2;\\H2.5x;\\Q15;\\T1.1;\\W0.8;\\c255;\\pxi2;x", "x"},  // codes with an argument
      {"1\\S1#2;", "1 1/2"},
      {"1\\S/2;", "1/2"},  // no digit first: no space
      {"9\\S9/16;", "9 9/16"},  // the space test takes both ends of the digit range
      {"0\\S0/1;", "0 0/1"},
      {"1:\\S1/2;", "1:1/2"},  // ":" (after "9") and "/" (before "0") are no digits
      {"1/\\S1/2;", "1/1/2"},
      {"1\\S:2;", "1:2"},
      {"1\\S/2/;", "1/2"},
      {"\\S1^;", "1"},
      {"a\\Xb", "a\\Xb"},                  // an unknown code stays as typed
      {"a\\\r", "a\\"},                    // backslash before a carriage return
      {"\\U+007B\\U+007D", "{}"},          // decoded braces stay text
      {"\\U+D83D\\U+DE00", "\U0001F600"},  // a surrogate pair gives one character
      {"\\U+D800x", "\uFFFDx"},            // an unpaired surrogate
      {"\\u+00E9", "\\u+00E9"},            // only an upper-case U starts an escape here
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(decode_code_escapes(in), out) << in;
}

}  // namespace
}  // namespace vorn::fonts
