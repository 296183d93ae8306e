#include "vorn/doc/tolerance_frame.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>

#include "vorn/doc/drawing.h"

namespace vorn::doc {
namespace {

ToleranceSegment text(const char* s) { return ToleranceText{s}; }
ToleranceSegment symbol(GdtSymbol k) { return ToleranceSymbol{k}; }

TEST(ToleranceText, Parses) {
  struct Case {
    const char* text;
    std::vector<ToleranceRow> rows;
  };
  const Case cases[] = {
      {"", {}},
      {"%%v  %%v ", {}},
      {"{\\Fgdt;j}%%v0.1", {{{symbol(0)}, {text("0.1")}}}},
      {"{\\Fgdt;j}j", {{{symbol(0), text("j")}}}},
      {"\\Fgdtx;n", {{{symbol(14)}}}},
      {"\\Fgd;n", {{{text("n")}}}},
      {"\\FGDT|b0|i0;n", {{{symbol(14)}}}},
      {"%%C", {{{symbol(14)}}}},
      {"%%D%%p", {{{text("\xC2\xB0\xC2\xB1")}}}},
      {"%%Q", {{{text("%%q")}}}},
      {"%%%", {{{text("%")}}}},
      {"a\\H2.5;b", {{{text("ab")}}}},
      {"a\\H2.5b", {{{text("a")}}}},
      {"\\Zx", {{{text("\\Zx")}}}},
      {"a\\Pb^Jc\nd\r", {{{text("a")}}, {{text("b")}}, {{text("c")}}, {{text("d")}}}},
      {"\\{\\}\\\\\\~x\\Lu", {{{text("{}\\ xu")}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_tolerance_text(c.text), c.rows) << c.text;
}

TEST(ToleranceText, Limits) {
  std::string nine_rows;
  for (int i = 0; i < 9; ++i) nine_rows += "r\n";
  EXPECT_EQ(parse_tolerance_text(nine_rows).size(), 8u);
  std::string fields = "a";
  for (int i = 0; i < 12; ++i) fields += "%%vb";
  const auto rows = parse_tolerance_text(fields);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].size(), 12u);
  EXPECT_EQ(rows[0][11], (ToleranceField{text("bb")}));
  std::string long_text(4096, 'x');
  long_text += "YYY";
  EXPECT_EQ(std::get<ToleranceText>(parse_tolerance_text(long_text)[0][0][0]).text.size(), 4096u);
}

struct InfiniteMeasurer final : TextMeasurer {
  double width(std::string_view, double) const override { return INFINITY; }
};

TEST(ToleranceFrame, HeightGapAndBoxes) {
  const FixedRatioMeasurer fixed;
  auto g = tolerance_frame_geometry("AB", fixed, 0, 0, 0, 1, 0.01);
  // Content 1.8 wide, gap clamped to 0.25: box width max(2.3, 2) = 2.3.
  EXPECT_NEAR(g.bounds.max_x, 2.3, 1e-12);
  EXPECT_NEAR(g.bounds.min_y, -1.0, 1e-12);
  EXPECT_NEAR(g.bounds.max_y, 1.0, 1e-12);
  ASSERT_EQ(g.texts.size(), 1u);
  EXPECT_NEAR(g.texts[0].position.x, 0.25, 1e-12);
  EXPECT_NEAR(g.texts[0].position.y, -0.5, 1e-12);
  g = tolerance_frame_geometry("AB", fixed, 0, 0, 0, 1, 5);
  EXPECT_NEAR(g.bounds.max_x, 5.8, 1e-12);
  g = tolerance_frame_geometry("AB", fixed, 0, 0, 0, 1, NAN);
  EXPECT_NEAR(g.bounds.max_x, 2.8, 1e-12);
  g = tolerance_frame_geometry("AB", fixed, 0, 0, 0, -1, NAN);
  EXPECT_NEAR(g.bounds.max_y, 0.18, 1e-12);
  const InfiniteMeasurer infinite;
  g = tolerance_frame_geometry("AB", infinite, 0, 0, 0, 1, 0.5);
  EXPECT_NEAR(g.bounds.max_x, 2.0, 1e-12);
  g = tolerance_frame_geometry("%%v", fixed, 3, 4, 0, 1, 0.5);
  EXPECT_TRUE(g.lines.empty());
  EXPECT_EQ(g.bounds, (geom::Extents{3, 4, 3, 4}));
}

TEST(ToleranceFrame, EdgesOfRows) {
  const FixedRatioMeasurer fixed;
  // Row 0 is wider than row 1: no top edge for row 1.
  auto g = tolerance_frame_geometry("AAAAAA\nA", fixed, 0, 0, 0, 1, 0.5);
  // Row 0: left edge, right, top, bottom; row 1: left, right, bottom.
  EXPECT_EQ(g.lines.size(), 7u);
  g = tolerance_frame_geometry("A\nAAAAAA", fixed, 0, 0, 0, 1, 0.5);
  ASSERT_EQ(g.lines.size(), 8u);
  const auto& partial_top = std::get<FramePolyline>(g.lines[6]).points;
  EXPECT_NEAR(partial_top[0].x, 2.0, 1e-12);
  EXPECT_NEAR(partial_top[0].y, -1.0, 1e-12);
}

// Segments of one field stand 0.25 h apart: "A", the diameter symbol and "B"
// at height 1 are 0.9 + 1 + 0.9 wide plus two spacings, 3.3, centred in a box
// of 3.3 + 2 x 0.5.
TEST(ToleranceFrame, SegmentsOfAFieldAreSpaced) {
  const FixedRatioMeasurer fixed;
  const auto g = tolerance_frame_geometry("A%%cB", fixed, 0, 0, 0, 1, 0.5);
  EXPECT_NEAR(g.bounds.max_x, 4.3, 1e-12);
  ASSERT_EQ(g.texts.size(), 2u);
  EXPECT_NEAR(g.texts[0].position.x, 0.5, 1e-12);
  EXPECT_NEAR(g.texts[1].position.x, 2.9, 1e-12);
  ASSERT_FALSE(g.symbols.empty());
  EXPECT_NEAR(std::get<FrameCircle>(g.symbols[0]).center.x, 1.65 + 0.5, 1e-12);
}

// Rows of equal width share their edge: the second row adds no top line.
// Symbols scale with the height: at height 2 the diameter circle has radius
// 0.7 and its cell starts at (1, -1) in a box 4 wide.
TEST(ToleranceFrame, EqualRowsAndTallSymbols) {
  const FixedRatioMeasurer fixed;
  auto g = tolerance_frame_geometry("A\nA", fixed, 0, 0, 0, 1, 0.5);
  EXPECT_EQ(g.lines.size(), 7u);  // row 0: left, right, top, bottom; row 1: left, right, bottom
  g = tolerance_frame_geometry("%%c", fixed, 0, 0, 0, 2, 1);
  ASSERT_EQ(g.symbols.size(), 2u);
  const auto& c = std::get<FrameCircle>(g.symbols[0]);
  EXPECT_NEAR(c.radius, 0.7, 1e-12);
  EXPECT_NEAR(c.center.x, 2.0, 1e-12);
  EXPECT_NEAR(c.center.y, 0.0, 1e-12);
}

TEST(ToleranceFrame, SymbolsArePlacedInTheirCell) {
  const FixedRatioMeasurer fixed;
  const auto g = tolerance_frame_geometry("%%c", fixed, 10, 0, 0, 1, 0.5);
  ASSERT_EQ(g.symbols.size(), 2u);
  const auto& c = std::get<FrameCircle>(g.symbols[0]);
  EXPECT_NEAR(c.radius, 0.35, 1e-12);
  EXPECT_NEAR(c.center.x, 10 + 1.0, 1e-12);  // box 2 wide, symbol 1 wide starting at 0.5
  EXPECT_NEAR(c.center.y, 0.0, 1e-12);
  EXPECT_EQ(gdt_symbol_primitives(42), gdt_symbol_primitives(0));
  const auto runout = gdt_symbol_primitives(12);
  const auto& head = std::get<FrameTriangle>(runout[1]);
  EXPECT_EQ(head.points[0], (Vec2{0.7, 0.95}));
  // The total runout's arrowheads are placed like its lines: tips at (0.45, 0.95)
  // and (0.9, 0.95) of the same cell.
  const auto total = tolerance_frame_geometry("{\\Fgdt;t}", fixed, 10, 0, 0, 1, 0.5);
  std::vector<Vec2> tips;
  for (const auto& p : total.symbols)
    if (const auto* t = std::get_if<FrameTriangle>(&p)) tips.push_back(t->points[0]);
  ASSERT_EQ(tips.size(), 2u);
  EXPECT_NEAR(tips[0].x, 10.5 + 0.45, 1e-12);
  EXPECT_NEAR(tips[1].x, 10.5 + 0.9, 1e-12);
  EXPECT_NEAR(tips[1].y, -0.5 + 0.95, 1e-12);
  EXPECT_EQ(gdt_symbol_for_letter('o'), std::nullopt);
  EXPECT_EQ(gdt_symbol_name(*gdt_symbol_for_letter('t')), "totalrunout");
}

// Every symbol has strokes of its own inside its unit cell (the circles of
// radius 0.5 just touch its sides); a stroke kind per index as listed, and the
// arrowheads of the two runout symbols sit on their lines, 0.3 long and 0.2 wide.
TEST(ToleranceFrame, EverySymbolHasItsOwnStrokesInTheCell) {
  // Kinds per stroke: l polyline, c circle, a arc, t triangle.
  const char* kinds[19] = {"cll", "cc", "lll", "ll", "ll", "l", "cll", "l", "c", "l",
                           "al", "a", "lt", "llltt", "cl", "cl", "cl", "caa", "clal"};
  std::vector<std::vector<FramePrimitive>> seen;
  for (GdtSymbol index = 0; index < 19; ++index) {
    SCOPED_TRACE(static_cast<int>(index));
    const auto strokes = gdt_symbol_primitives(index);
    std::string got;
    for (const FramePrimitive& p : strokes) {
      std::vector<Vec2> points;
      if (const auto* pl = std::get_if<FramePolyline>(&p)) {
        got += 'l';
        points = pl->points;
      } else if (const auto* c = std::get_if<FrameCircle>(&p)) {
        got += 'c';
        points = {c->center + Vec2{c->radius, 0}, c->center - Vec2{c->radius, 0}};
      } else if (const auto* a = std::get_if<FrameArc>(&p)) {
        got += 'a';
        points = {a->center};
      } else {
        got += 't';
        const auto& t = std::get<FrameTriangle>(p).points;
        points = {t.begin(), t.end()};
        EXPECT_NEAR(distance(t[1], t[2]), 0.2, 1e-12);
        EXPECT_NEAR(distance(t[0], (t[1] + t[2]) * 0.5), 0.3, 1e-12);
      }
      for (const Vec2 q : points) {
        EXPECT_GE(q.x, -0.1);
        EXPECT_LE(q.x, 1.1);
        EXPECT_GE(q.y, -0.1);
        EXPECT_LE(q.y, 1.1);
      }
    }
    const std::string want = kinds[index];
    EXPECT_EQ(got, want);
    for (const auto& earlier : seen) EXPECT_NE(strokes, earlier);
    seen.push_back(strokes);
  }
  EXPECT_EQ(gdt_symbol_primitives(19), gdt_symbol_primitives(0));
}

// A frame turned a quarter turn: frame x runs along drawing y. Arcs keep their
// kind and have their angles turned with the frame; texts carry the rotation.
TEST(ToleranceFrame, RotatedFrameTurnsLinesSymbolsAndTexts) {
  const FixedRatioMeasurer fixed;
  const double quarter = geom::kPi / 2;
  const auto g = tolerance_frame_geometry("{\\Fgdt;k}%%vA", fixed, 10, 20, quarter, 1, 0.5);
  // Symbol field: box 2 wide, the symbol cell starts at x 0.5, y -0.5.
  ASSERT_EQ(g.symbols.size(), 1u);
  const auto& arc = std::get<FrameArc>(g.symbols[0]);
  EXPECT_NEAR(arc.radius, 0.45, 1e-12);
  EXPECT_NEAR(arc.start_angle, quarter, 1e-12);
  EXPECT_NEAR(arc.end_angle, geom::kPi + quarter, 1e-12);
  // Cell point (0.5, 0.2) -> frame (1.0, -0.3) -> turned (0.3, 1.0) + insertion.
  EXPECT_NEAR(arc.center.x, 10.3, 1e-12);
  EXPECT_NEAR(arc.center.y, 21.0, 1e-12);
  ASSERT_EQ(g.texts.size(), 1u);
  EXPECT_NEAR(g.texts[0].rotation, quarter, 1e-12);
  // Text field starts at x 2; content 0.9 wide in a box of 2: text at (2.55, -0.5).
  EXPECT_NEAR(g.texts[0].position.x, 10.5, 1e-12);
  EXPECT_NEAR(g.texts[0].position.y, 22.55, 1e-12);
  // Lines: two field left edges, right edge, top edge, bottom edge.
  ASSERT_EQ(g.lines.size(), 5u);
  const auto& top = std::get<FramePolyline>(g.lines[3]).points;
  EXPECT_NEAR(top[0].x, 9.0, 1e-12);
  EXPECT_NEAR(top[0].y, 20.0, 1e-12);
  EXPECT_NEAR(top[1].x, 9.0, 1e-12);
  EXPECT_NEAR(top[1].y, 24.0, 1e-12);
  EXPECT_NEAR(g.bounds.min_x, 9.0, 1e-12);
  EXPECT_NEAR(g.bounds.max_x, 11.0, 1e-12);
  EXPECT_NEAR(g.bounds.min_y, 20.0, 1e-12);
  EXPECT_NEAR(g.bounds.max_y, 24.0, 1e-12);
}

// Braces save and restore the symbol-font flag; a closing brace with nothing
// saved turns it off.
TEST(ToleranceText, NestedBracesRestoreTheFlag) {
  const auto rows = parse_tolerance_text("{\\Fgdt;{j}j}j\\Fgdt;}n");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (ToleranceRow{{symbol(0), symbol(0), text("jn")}}));
}

TEST(ToleranceFrame, MetricsFromStyle) {
  Drawing d;
  Tolerance tol;
  tol.style = "missing";
  auto [h, gap] = tolerance_text_metrics(tol, d);
  EXPECT_NEAR(h, 0.18, 1e-12);
  EXPECT_NEAR(gap, 0.09, 1e-12);
  TextStyle fixed_height;
  fixed_height.name = "Standard";
  fixed_height.height = 2.5;
  d.text_styles.push_back(fixed_height);
  EXPECT_NEAR(tolerance_text_metrics(tol, d).first, 2.5, 1e-12);
  DimStyle zero_scale = DimStyle::standard();
  zero_scale.name = "Z";
  zero_scale.scale = 0;
  zero_scale.textStyle = "none";
  d.dim_styles.push_back(zero_scale);
  tol.style = "z";
  d.header.set("DIMSCALE", HeaderValue::real(2));
  EXPECT_NEAR(tolerance_text_metrics(tol, d).first, 0.36, 1e-12);
  // The gap is the style's gap times the same scale.
  EXPECT_NEAR(tolerance_text_metrics(tol, d).second, 0.18, 1e-12);
  d.header.set("DIMSCALE", HeaderValue::text("x"));
  EXPECT_NEAR(tolerance_text_metrics(tol, d).first, 0.18, 1e-12);
  d.header.set("DIMSCALE", HeaderValue::real(0));
  EXPECT_NEAR(tolerance_text_metrics(tol, d).second, 0.09, 1e-12);
  // A style whose text height comes out non-positive falls back to 0.18.
  DimStyle no_height = DimStyle::standard();
  no_height.name = "NOH";
  no_height.scale = 1;
  no_height.textHeight = -1;
  no_height.textStyle = "none";
  d.dim_styles.push_back(no_height);
  Tolerance unsized;
  unsized.style = "NOH";
  EXPECT_NEAR(tolerance_text_metrics(unsized, d).first, 0.18, 1e-12);
  // The style's own positive scale wins over the header's.
  for (DimStyle& style : d.dim_styles.items_mut()) {
    if (style.name == "Z") style.scale = 3;
  }
  d.header.set("DIMSCALE", HeaderValue::real(2));
  EXPECT_NEAR(tolerance_text_metrics(tol, d).first, 0.54, 1e-12);
  EXPECT_NEAR(tolerance_text_metrics(tol, d).second, 0.27, 1e-12);
  tol.direction = {0, 0, 0};
  EXPECT_EQ(tolerance_rotation(tol), 0.0);
  tol.direction = {0, -1, 0};
  EXPECT_NEAR(tolerance_rotation(tol), 3 * geom::kPi / 2, 1e-12);
}

}  // namespace
}  // namespace vorn::doc
