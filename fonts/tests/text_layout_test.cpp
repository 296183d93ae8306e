#include "vorn/fonts/text_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <tuple>

#include "test_fonts.h"
#include "vorn/fonts/catalogue.h"
#include "vorn/fonts/font_face.h"
#include "vorn/fonts/geometry.h"
#include "vorn/fonts/stroke_font.h"

namespace vorn::fonts {
namespace {

TextLayoutParams layout_params(double height = 1.0) {
  TextLayoutParams p;
  p.font = StyleFont::stroke();
  p.height = height;
  return p;
}

TEST(TextLayout, SanitisesParameters) {
  TextLayoutParams p = layout_params(0.0);
  p.rotation = std::nan("");
  const TextLayout l = layout_text("A", p);
  EXPECT_NEAR(l.bounds.max_y - l.bounds.min_y, 1.0, 1e-12);
  EXPECT_NEAR(l.bounds.max_x, 4.0 / 6.0, 1e-12);
  // A box width that is not a number means no box: the frame is as wide as
  // the widest line, here the first, not the last: "AAA" is three letters 4/6
  // wide with two gaps of 1.6/6 between them.
  TextLayoutParams nan_box = layout_params();
  nan_box.box_width = std::nan("");
  const TextLayout two = layout_text("AAA\\PA", nan_box);
  EXPECT_NEAR(two.bounds.min_x, 0.0, 1e-12);
  EXPECT_NEAR(two.bounds.max_x, (3 * 4.0 + 2 * 1.6) / 6.0, 1e-12);
}

// The starting format takes the sanitised width factor and oblique angle, and
// attachment 0 counts as 1 (top left). "A" is 4/6 wide at height 1; its apex
// is the grid point (2, 6), one unit up from the first baseline at -1.
TEST(TextLayout, StartingFormatTakesTheSanitisedParameters) {
  struct Case {
    const char* name;
    double width_factor;
    double oblique;
    std::uint8_t attachment;
    double min_x, max_x, apex_x;
  };
  const double w = 4.0 / 6.0;
  const Case cases[] = {
      {"factor 2.5", 2.5, 0.0, 1, 0.0, 2.5 * w, 2.5 * 2.0 / 6.0},
      {"negative factor", -2.0, 0.0, 1, 0.0, w, 2.0 / 6.0},
      {"zero factor", 0.0, 0.0, 1, 0.0, w, 2.0 / 6.0},
      {"oblique 45 degrees", 1.0, std::numbers::pi / 4, 1, 0.0, w, 2.0 / 6.0 + 1.0},
      {"attachment 0", 1.0, 0.0, 0, 0.0, w, 2.0 / 6.0},
      {"attachment 12", 1.0, 0.0, 12, -w, 0.0, 2.0 / 6.0 - w},
      {"attachment 10", 1.0, 0.0, 10, -w, 0.0, 2.0 / 6.0 - w},  // counts as 9, bottom right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextLayoutParams p = layout_params();
    p.width_factor = c.width_factor;
    p.oblique = c.oblique;
    p.attachment = c.attachment;
    const TextLayout l = layout_text("A", p);
    EXPECT_NEAR(l.bounds.min_x, c.min_x, 1e-12);
    EXPECT_NEAR(l.bounds.max_x, c.max_x, 1e-12);
    ASSERT_FALSE(l.polylines.empty());
    ASSERT_EQ(l.polylines[0].size(), 3u);
    EXPECT_NEAR(l.polylines[0][1].x, c.apex_x, 1e-12);
    EXPECT_NEAR(l.polylines[0][1].y, c.attachment >= 7 ? 1.0 : 0.0, 1e-12);
  }
}

// A no-break space stays inside its word and is a plain space in the line text,
// on both layout paths.
TEST(TextLayout, NoBreakSpaceIsASpaceInTheLineText) {
  TextLayoutParams boxed = layout_params();
  boxed.box_width = measure_stroke_text("A", 1.0, 1.0) + 0.1;
  for (const char* text : {"A\\~B", "\\pxi0;A\\~B"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(layout_text(text, layout_params()).line_texts, (std::vector<std::string>{"A B"}));
    EXPECT_EQ(layout_text(text, boxed).line_texts, (std::vector<std::string>{"A B"}));
  }
}

TEST(TextLayout, WordsSpacesAndWrapping) {
  EXPECT_EQ(layout_text("A B", layout_params()).line_texts, (std::vector<std::string>{"A B"}));
  TextLayoutParams boxed = layout_params();
  const double a = measure_stroke_text("A", 1.0, 1.0);
  const double b = measure_stroke_text("B", 1.0, 1.0);
  boxed.box_width = a + b + 0.1;  // narrower than "A B", wider than "B"
  EXPECT_EQ(layout_text("A B", boxed).line_texts, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(layout_text("  A  B", layout_params()).line_texts, (std::vector<std::string>{"A B"}));
  EXPECT_EQ(layout_text("A\\PB\\P", layout_params()).line_texts, (std::vector<std::string>{"A", "B", ""}));
  boxed.box_width = 0.5;
  EXPECT_EQ(layout_text("ABCDEF", boxed).line_texts, (std::vector<std::string>{"ABCDEF"}));
}

TEST(TextLayout, EmptyTextGivesOneEmptyLine) {
  const TextLayout l = layout_text("", layout_params(2.0));
  EXPECT_TRUE(l.fragments.empty());
  EXPECT_EQ(l.line_texts, (std::vector<std::string>{""}));
  ASSERT_EQ(l.frames.size(), 1u);
  EXPECT_DOUBLE_EQ(l.bounds.max_y - l.bounds.min_y, 2.0);
}

TEST(TextLayout, AttachmentPlacesTheFrame) {
  TextLayoutParams p = layout_params(3.0);
  p.attachment = 5;
  const TextLayout centre = layout_text("A", p);
  const double w = measure_stroke_text("A", 3.0, 1.0);
  EXPECT_NEAR(centre.bounds.min_y, -1.5, 1e-12);
  EXPECT_NEAR(centre.bounds.max_y, 1.5, 1e-12);
  EXPECT_NEAR(centre.bounds.min_x, -w / 2, 1e-12);
  p.attachment = 9;
  const TextLayout corner = layout_text("A", p);
  EXPECT_NEAR(corner.bounds.max_x, 0.0, 1e-12);
  EXPECT_NEAR(corner.bounds.min_y, 0.0, 1e-12);
  // The last baseline passes through the insertion point.
  EXPECT_NEAR(corner.polylines[0][0].y, 0.0, 1e-12);
}

// With a box, the frame is the box wide, while every line is aligned by its
// own width: "A" (4/6 wide) over "AAA" in a box 10 wide.
TEST(TextLayout, LinesAlignByTheirOwnWidthInsideTheBoxFrame) {
  const double w1 = measure_stroke_text("A", 1.0, 1.0);
  const double w3 = measure_stroke_text("AAA", 1.0, 1.0);
  struct Case {
    std::uint8_t attachment;
    double frame_left;
    double shift1, shift3;  // start of each line
  };
  const Case cases[] = {{1, 0.0, 0.0, 0.0}, {2, -5.0, -w1 / 2, -w3 / 2}, {6, -10.0, -w1, -w3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attachment));
    TextLayoutParams p = layout_params();
    p.box_width = 10.0;
    p.attachment = c.attachment;
    const TextLayout l = layout_text("A\\PAAA", p);
    EXPECT_NEAR(l.bounds.min_x, c.frame_left, 1e-12);
    EXPECT_NEAR(l.bounds.max_x, c.frame_left + 10.0, 1e-12);
    ASSERT_EQ(l.polylines.size(), 8u);  // two strokes per "A"
    EXPECT_NEAR(l.polylines[0][0].x, c.shift1, 1e-12);
    EXPECT_NEAR(l.polylines[2][0].x, c.shift3, 1e-12);
  }
}

TEST(TextLayout, LineSpacingFactorIsClamped) {
  auto pitch = [](double factor) {
    TextLayoutParams p = layout_params();
    p.line_spacing_factor = factor;
    const TextLayout l = layout_text("A\\PA", p);
    return l.bounds.max_y - l.bounds.min_y - 1.0;
  };
  EXPECT_NEAR(pitch(10.0), 5.0 / 3.0 * 4.0, 1e-12);
  EXPECT_NEAR(pitch(0.1), 5.0 / 3.0 * 0.25, 1e-12);
  EXPECT_NEAR(pitch(-1.0), 5.0 / 3.0, 1e-12);
}

TEST(TextLayout, BaselinesFollowLineHeightsUnlessSpacingIsExact) {
  struct Case {
    const char* text;
    std::uint8_t exact;
    double last_baseline;
  };
  const Case cases[] = {
      {"A\\P{\\H2x;B}", 0, -1.0 - 5.0 / 3.0 * 2.0},
      {"A\\P{\\H2x;B}", 1, -1.0 - 5.0 / 3.0},
      {"{\\H2x;A}\\PB", 0, -2.0 - 5.0 / 3.0},
      {"{\\H2x;A}\\PB", 1, -2.0 - 5.0 / 3.0},
      // The empty last line takes the height of the last token, the break inside the group.
      {"{\\H3x;A\\P}", 0, -3.0 - 5.0 / 3.0 * 3.0},
      // A last line of tabs alone draws nothing: the height is its last tab's.
      {"A\\P\t{\\H3x;\t}", 0, -1.0 - 5.0 / 3.0 * 3.0},
      // An empty last line after a lone space takes the height of that space's format.
      {"A\\P{\\H3x; }", 0, -1.0 - 5.0 / 3.0 * 3.0},
      // An empty first line takes the height of the break that ends it.
      {"{\\H3x;\\P}A", 0, -3.0 - 5.0 / 3.0},
  };
  for (const Case& c : cases) {
    TextLayoutParams p = layout_params();
    p.exact_line_spacing = c.exact;
    EXPECT_NEAR(layout_text(c.text, p).bounds.min_y, c.last_baseline, 1e-12) << c.text << " exact " << int(c.exact);
  }
}

TEST(TextLayout, StackedFractions) {
  const double h = 1.0;
  const double wn = measure_stroke_text("1", 0.7 * h, 1.0);
  const double wd = measure_stroke_text("2", 0.7 * h, 1.0);
  const FormatEntry format{StyleFont::stroke(), {}, h, 1.0, 0.0, false, false, 1};
  EXPECT_NEAR(piece_width(Stack{"1", "2", '#', 0}, format), wn + wd + 0.5 * h, 1e-12);
  EXPECT_NEAR(piece_width(Stack{"1", "2", '/', 0}, format), std::max(wn, wd) + 0.2 * h, 1e-12);
  EXPECT_NEAR(piece_width(Stack{"1", "2", '^', 0}, format), std::max(wn, wd), 1e-12);
  const TextGeometry bar = layout_piece(Stack{"1", "2", '/', 0}, format, 0.0);
  EXPECT_EQ(bar.polylines.back(), (Polyline{{0, 0.45}, {std::max(wn, wd) + 0.2, 0.45}}));
  EXPECT_EQ(layout_text("\\S1/2;", layout_params()).line_texts, (std::vector<std::string>{"1/2"}));
  // Tolerance stacks by stack alignment: 0 puts the numerator at 0.8 H over a
  // denominator on the baseline, 2 the numerator on the baseline over one at
  // -0.8 H, 1 uses 0.55 H and -0.25 H. "1" and "2" sit on their baselines.
  const std::size_t numerator_lines = stroke_text_polylines("1", kDirectionAuto, 0.7 * h, 1.0, 0.0).polylines.size();
  const std::tuple<std::uint8_t, double, double> aligns[] = {{0, 0.8, 0.0}, {1, 0.55, -0.25}, {2, 0.0, -0.8}};
  for (const auto& [align, numerator_y, denominator_y] : aligns) {
    SCOPED_TRACE(static_cast<int>(align));
    FormatEntry aligned = format;
    aligned.stack_align = align;
    const TextGeometry g = layout_piece(Stack{"1", "2", '^', 0}, aligned, 0.0);
    ASSERT_GT(g.polylines.size(), numerator_lines);
    double lowest[2] = {1e300, 1e300};
    for (std::size_t i = 0; i < g.polylines.size(); ++i)
      for (const geom::Vec2& p : g.polylines[i]) lowest[i < numerator_lines ? 0 : 1] = std::min(lowest[i < numerator_lines ? 0 : 1], p.y);
    EXPECT_NEAR(lowest[0], numerator_y * h, 1e-12);
    EXPECT_NEAR(lowest[1], denominator_y * h, 1e-12);
  }
}

// Each stack part starts where its kind puts it, relative to the piece's x:
// numerator "1" and denominator "22" differ in width, so centring shows.
TEST(TextLayout, StackPartsStartWhereTheirKindPlacesThem) {
  const double h = 2.0;
  const double x = 0.5;
  const FormatEntry format{StyleFont::stroke(), {}, h, 1.0, 0.0, false, false, 1};
  const double wn = measure_stroke_text("1", 0.7 * h, 1.0);
  const double wd = measure_stroke_text("22", 0.7 * h, 1.0);
  ASSERT_NE(wn, wd);
  const double w = std::max(wn, wd) + 0.2 * h;
  struct Case {
    char kind;
    geom::Vec2 numerator, denominator;
    Polyline extra;
  };
  const Case cases[] = {
      {'#', {x, 0.4 * h}, {x + wn + 0.5 * h, -0.05 * h}, {{x + wn + 0.1 * h, -0.1 * h}, {x + wn + 0.4 * h, 1.1 * h}}},
      {'/', {x + (w - wn) / 2, 0.57 * h}, {x + (w - wd) / 2, -0.37 * h}, {{x, 0.45 * h}, {x + w, 0.45 * h}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TextGeometry want = stroke_text_polylines("1", kDirectionAuto, 0.7 * h, 1.0, 0.0);
    translate_glyph_run(want, c.numerator.x, c.numerator.y);
    TextGeometry lower = stroke_text_polylines("22", kDirectionAuto, 0.7 * h, 1.0, 0.0);
    translate_glyph_run(lower, c.denominator.x, c.denominator.y);
    want.append(std::move(lower));
    want.polylines.push_back(c.extra);
    const TextGeometry got = layout_piece(Stack{"1", "22", c.kind, 0}, format, x);
    ASSERT_EQ(got.polylines.size(), want.polylines.size());
    for (std::size_t i = 0; i < got.polylines.size(); ++i) {
      ASSERT_EQ(got.polylines[i].size(), want.polylines[i].size()) << i;
      for (std::size_t j = 0; j < got.polylines[i].size(); ++j) {
        EXPECT_NEAR(got.polylines[i][j].x, want.polylines[i][j].x, 1e-12) << i << " " << j;
        EXPECT_NEAR(got.polylines[i][j].y, want.polylines[i][j].y, 1e-12) << i << " " << j;
      }
    }
  }
}

// Underline at -0.2 H and overline at 1.2 H from the baseline, one line per
// piece spanning exactly the piece: at height 2 the first baseline is at -2.
TEST(TextLayout, DecorationLinesSpanEachPiece) {
  const double wa = measure_stroke_text("A", 2.0, 1.0);
  const double wbb = measure_stroke_text("BB", 2.0, 1.0);
  const double gap = space_width(StyleFont::stroke(), 2.0, 1.0);
  const std::pair<const char*, double> cases[] = {{"\\LA BB", -2.4}, {"\\OA BB", 0.4}};
  for (const auto& [text, y] : cases) {
    SCOPED_TRACE(text);
    std::vector<Polyline> found;
    for (const auto& line : layout_text(text, layout_params(2.0)).polylines)
      if (line.size() == 2 && std::fabs(line[0].y - y) < 1e-12 && std::fabs(line[1].y - y) < 1e-12) found.push_back(line);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NEAR(found[0][0].x, 0.0, 1e-12);
    EXPECT_NEAR(found[0][1].x, wa, 1e-12);
    EXPECT_NEAR(found[1][0].x, wa + gap, 1e-12);
    EXPECT_NEAR(found[1][1].x, wa + gap + wbb, 1e-12);
  }
}

TEST(TextLayout, UnderlineCoversPiecesNotSpaces) {
  const TextLayout l = layout_text("\\LA B", layout_params());
  std::size_t underlines = 0;
  for (const auto& line : l.polylines)
    if (line.size() == 2 && std::fabs(line[0].y + 1.2) < 1e-12 && std::fabs(line[1].y + 1.2) < 1e-12) ++underlines;
  EXPECT_EQ(underlines, 2u);
}

TEST(TextLayout, ColourOverridesMakeFragments) {
  const TextLayout l = layout_text("\\C1;A \\C1;B \\C3;C D", layout_params());
  ASSERT_EQ(l.fragments.size(), 2u);
  EXPECT_EQ(l.fragments[0].color, ColorOverride::index(1));
  EXPECT_EQ(l.fragments[1].color, ColorOverride::index(3));
}

TEST(TextLayout, HebrewWordsAreReorderedInALeftToRightParagraph) {
  const TextLayout l = layout_text("ab \u05D0\u05D1 \u05D2\u05D3", layout_params());
  ASSERT_EQ(l.line_texts.size(), 1u);
  EXPECT_EQ(l.line_texts[0], "ab \u05D0\u05D1 \u05D2\u05D3");
  EXPECT_EQ(first_strong_direction("\u05D0a"), 1);
  EXPECT_EQ(first_strong_direction("123"), 2);
  EXPECT_EQ(first_strong_direction("\u2067\u05D0\u2069a"), 0);
  // A closing PDI without an open isolate is ignored: the next isolate still hides its Hebrew.
  EXPECT_EQ(first_strong_direction("\u2069\u2067\u05D0\u2069a"), 0);
  // A byte that is no UTF-8 counts as one neutral U+FFFD and is stepped over.
  EXPECT_EQ(first_strong_direction("\xFF\u05D0"), 1);
  EXPECT_EQ(layout_text("A\xFF" "B", layout_params()).line_texts, (std::vector<std::string>{"A\uFFFDB"}));
}

TEST(TextLayout, HebrewWordsAreDrawnInRightToLeftOrder) {
  VORN_REQUIRE_FONT_DIR(testing::kDejaVuDir);
  const auto hebrew = fallback_face_for_char(0x05D0);
  ASSERT_TRUE(hebrew.has_value());
  const std::uint64_t alef = FontFace::glyph_outline(*hebrew, GlyphKey::character(0x05D0))->point_count;
  const std::uint64_t vav = FontFace::glyph_outline(*hebrew, GlyphKey::character(0x05D5))->point_count;
  ASSERT_NE(alef, vav);
  // Typed: "ab", then the word alef-alef, then the word vav-vav. Drawn left to right:
  // "ab" (strokes), vav-vav, alef-alef; the outlines follow the drawing order.
  const TextLayout l = layout_text("ab \u05D0\u05D0 \u05D5\u05D5", layout_params());
  ASSERT_EQ(l.fragments.size(), 1u);
  const auto& outlines = l.fragments[0].geometry.outlines;
  ASSERT_EQ(outlines.size(), 4u);
  auto points = [](const std::vector<Polyline>& contours) {
    std::uint64_t n = 0;
    for (const auto& c : contours) n += c.size();
    return n;
  };
  EXPECT_EQ(points(outlines[0]), vav);
  EXPECT_EQ(points(outlines[3]), alef);
  // The paragraph path keeps the typed order of the words.
  const TextLayout kept = layout_text("\\pxqc;ab \u05D0\u05D0 \u05D5\u05D5", layout_params());
  ASSERT_EQ(kept.fragments.size(), 1u);
  EXPECT_EQ(points(kept.fragments[0].geometry.outlines[0]), alef);
}

// A paragraph whose first strong character is Hebrew runs right to left: the
// Latin word typed after the Hebrew one is drawn at the left of the line.
TEST(TextLayout, ParagraphStartingWithHebrewRunsRightToLeft) {
  VORN_REQUIRE_FONT_DIR(testing::kDejaVuDir);
  const std::string hebrew = "\u05D0\u05D1\u05D2";
  const double latin = measure_stroke_text("ab", 1.0, 1.0);
  const double ahead = measure_stroke_text(hebrew, 1.0, 1.0) + space_width(StyleFont::stroke(), 1.0, 1.0);
  ASSERT_GT(ahead, latin);
  struct Case {
    std::string text;
    double lo, hi;  // where the strokes of "ab" lie
  };
  // In a left-to-right paragraph "ab" comes first anyway; after an isolated
  // Hebrew word the paragraph is left to right and "ab" follows that word.
  const std::string isolated = "\u2067" + hebrew + "\u2069";
  const double isolated_ahead = measure_stroke_text(isolated, 1.0, 1.0) + space_width(StyleFont::stroke(), 1.0, 1.0);
  const Case cases[] = {{hebrew + " ab", 0.0, latin},
                        {"ab " + hebrew, 0.0, latin},
                        {isolated + " ab", isolated_ahead, isolated_ahead + latin}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TextLayout l = layout_text(c.text, layout_params());
    ASSERT_EQ(l.fragments.size(), 1u);
    const auto& strokes = l.fragments[0].geometry.polylines;
    ASSERT_FALSE(strokes.empty());
    for (const auto& line : strokes)
      for (const auto& q : line) {
        EXPECT_GE(q.x, c.lo - 1e-9);
        EXPECT_LE(q.x, c.hi + 1e-9);
      }
    EXPECT_EQ(l.line_texts, (std::vector<std::string>{c.text}));
  }
}

// A wrapped paragraph takes its direction from its first line: the second
// line "<Hebrew> cd" of a paragraph starting "abc" stays left to right, so "cd"
// is drawn after the Hebrew word, not at the left of the line.
TEST(TextLayout, WrappedLinesKeepTheirParagraphsDirection) {
  VORN_REQUIRE_FONT_DIR(testing::kDejaVuDir);
  const std::string hebrew = "\u05D0\u05D1\u05D2";
  const double sp = space_width(StyleFont::stroke(), 1.0, 1.0);
  const double wh = measure_stroke_text(hebrew, 1.0, 1.0);
  const double wcd = measure_stroke_text("cd", 1.0, 1.0);
  TextLayoutParams p = layout_params();
  p.box_width = wh + sp + wcd + 1e-6;
  ASSERT_GT(measure_stroke_text("abc", 1.0, 1.0) + sp + wh, p.box_width);
  const TextLayout l = layout_text("abc " + hebrew + " cd", p);
  ASSERT_EQ(l.line_texts, (std::vector<std::string>{"abc", hebrew + " cd"}));
  ASSERT_EQ(l.fragments.size(), 1u);
  std::size_t second_line_points = 0;
  for (const auto& line : l.fragments[0].geometry.polylines)
    for (const auto& q : line)
      if (q.y < -1.5) {  // below the first line's descent: the strokes of "cd"
        ++second_line_points;
        EXPECT_GE(q.x, wh + sp - 1e-9);
      }
  EXPECT_GT(second_line_points, 0u);
}

TEST(TextLayout, ThaiWordWiderThanTheBoxBreaksAtWordBoundaries) {
  VORN_REQUIRE_FONT_DIR(testing::kThaiDir);
  const std::vector<std::string> parts{"\u0E20\u0E32\u0E29\u0E32", "\u0E44\u0E17\u0E22",
                                       "\u0E40\u0E1B\u0E47\u0E19"};  // the words of a one-word Thai text
  double widest = 0.0;
  for (const auto& part : parts) widest = std::max(widest, measure_stroke_text(part, 1.0, 1.0));
  ASSERT_GT(widest, 0.0);
  TextLayoutParams p = layout_params();
  p.box_width = widest + 1e-6;
  const std::string word = parts[0] + parts[1] + parts[2];
  EXPECT_EQ(layout_text(word, p).line_texts, parts);
  // No space joins the parts; a following Latin word wraps as usual.
  EXPECT_EQ(layout_text("\\pxqc;" + word, p).line_texts, parts);
  // A two-word text less than twice the box wide splits just as well.
  const double two = measure_stroke_text(parts[0] + parts[1], 1.0, 1.0);
  p.box_width = std::max(measure_stroke_text(parts[0], 1.0, 1.0), measure_stroke_text(parts[1], 1.0, 1.0)) + 1e-6;
  ASSERT_LT(two, 2.0 * p.box_width);
  EXPECT_EQ(layout_text(parts[0] + parts[1], p).line_texts, (std::vector<std::string>{parts[0], parts[1]}));
  p.box_width = 0.0;
  EXPECT_EQ(layout_text(word, p).line_texts, (std::vector<std::string>{word}));
}

TEST(TextGeometry, AppendKeepsOutlineIndicesAndGrowsGeometrically) {
  TextGeometry receiver;
  receiver.outlines.resize(3);
  TextGeometry other;
  other.outlines.resize(2);
  other.glyphs.push_back(GlyphInstance{});
  other.glyphs.back().outline_index = 1;
  receiver.width = 3.0;
  other.width = 9.0;
  receiver.append(std::move(other));
  EXPECT_EQ(receiver.width, 3.0);  // callers keep their own width
  EXPECT_EQ(receiver.outlines.size(), 5u);
  ASSERT_EQ(receiver.glyphs.size(), 1u);
  EXPECT_EQ(receiver.glyphs[0].outline_index, 4u);
  // A long text is joined piece by piece into one fragment: the lists must not be
  // copied on every append.
  TextGeometry joined;
  std::size_t moves = 0;
  const void* storage = nullptr;
  for (int i = 0; i < 10000; ++i) {
    TextGeometry piece;
    piece.polylines.push_back({{0, 0}, {1, 1}});
    joined.append(std::move(piece));
    if (joined.polylines.data() != storage) ++moves;
    storage = joined.polylines.data();
  }
  EXPECT_EQ(joined.polylines.size(), 10000u);
  EXPECT_LT(moves, 40u);
}

TEST(TextGeometry, DecorationLinesAndTranslation) {
  // Underline flags 1, 1, 0, 1 and overline flags 0, 1, 1, 1 at height 10.
  const DecorationSpan spans[] = {{0, 2, 1, 0}, {2, 5, 1, 1}, {5, 6, 0, 1}, {6, 9, 1, 1}};
  EXPECT_EQ(decoration_lines(spans, 10.0),
            (std::vector<Polyline>{{{0, -2}, {5, -2}}, {{6, -2}, {9, -2}}, {{2, 12}, {9, 12}}}));
  EXPECT_TRUE(decoration_lines({}, 10.0).empty());
  TextGeometry g;
  g.polylines = {{{1, 1}}};
  g.outlines = {{{{2, 2}}}};
  g.glyphs.push_back(GlyphInstance{});
  g.glyphs[0].x_axis = {5, 0};
  g.width = 7;
  translate_glyph_run(g, 10, -1);
  EXPECT_EQ(g.polylines[0][0], (geom::Vec2{11, 0}));
  EXPECT_EQ(g.outlines[0][0][0], (geom::Vec2{12, 1}));
  EXPECT_EQ(g.glyphs[0].origin, (geom::Vec2{10, -1}));
  EXPECT_EQ(g.glyphs[0].x_axis, (geom::Vec2{5, 0}));
  EXPECT_EQ(g.width, 7);
}

TEST(TextLayout, PointBudgetTruncatesLongTexts) {
  // "8" is one stroke of 16 points; 90 of them make a word of 1,440 points, 2,880 budget units.
  const std::string word(90, '8');
  auto text_of = [&](int words) {
    std::string text;
    for (int i = 0; i < words; ++i) text += word + " ";
    return text;
  };
  const TextLayout within = layout_text(text_of(2700), layout_params());  // 7,776,000 units
  EXPECT_FALSE(within.truncated);
  const TextLayout over = layout_text(text_of(2800), layout_params());  // 8,064,000 units
  EXPECT_TRUE(over.truncated);
  ASSERT_EQ(over.fragments.size(), 1u);
  // The words placed before the budget ran out stay: 2,777 of them, leaving 2,240 units,
  // fewer than the next word needs.
  EXPECT_EQ(over.fragments[0].geometry.polylines.size(), 2777u * 90u);
}

TEST(TextLayout, InsertionPointNaNLeavesBoundsEmpty) {
  TextLayoutParams p = layout_params();
  p.insertion = {std::nan(""), 0.0};
  EXPECT_TRUE(layout_text("A", p).bounds.is_empty());
}

TEST(TextLayout, RotationTurnsTheText) {
  TextLayoutParams p = layout_params();
  p.rotation = std::numbers::pi / 2;
  p.insertion = {5, 5};
  const TextLayout l = layout_text("A", p);
  // The first stroke point (0, -1) relative to the insertion rotates to (1, 0).
  EXPECT_NEAR(l.polylines[0][0].x, 6.0, 1e-12);
  EXPECT_NEAR(l.polylines[0][0].y, 5.0, 1e-12);
}

// A run is shifted by its offset, turned about the insertion point and moved
// there; a glyph's axes only turn. Rotation atan2(3, 4): cos 0.8, sin 0.6.
TEST(TextLayout, PlacedRunTurnsPointsAndGlyphAxes) {
  TextGeometry g;
  g.polylines.push_back({{3, 4}});
  g.outlines.push_back({{{-1, -2}, {0, 0}}});
  GlyphInstance glyph;
  glyph.origin = {0, 0};
  glyph.x_axis = {5, 0};
  glyph.y_axis = {0, 5};
  g.glyphs.push_back(glyph);
  place_glyph_run(g, {1, 2}, std::atan2(3.0, 4.0), {10, 20});
  auto near = [](geom::Vec2 got, geom::Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-12);
    EXPECT_NEAR(got.y, want.y, 1e-12);
  };
  near(g.polylines[0][0], {9.6, 27.2});
  near(g.outlines[0][0][0], {10, 20});
  near(g.outlines[0][0][1], {9.6, 22.2});
  near(g.glyphs[0].origin, {9.6, 22.2});
  near(g.glyphs[0].x_axis, {4, 3});
  near(g.glyphs[0].y_axis, {-3, 4});
}

}  // namespace
}  // namespace vorn::fonts
