#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

#include "builder_p.h"
#include "dim/graphics_p.h"
#include "dispatch_p.h"
#include "dimension_p.h"
#include "scene_fixture.h"

namespace vorn::render {
namespace {

constexpr double kPi = 3.14159265358979323846;

DimensionTextFont stroke_font() {
  DimensionTextFont font;
  font.style_font = fonts::StyleFont::stroke();
  return font;
}

doc::Dimension dimension_of(doc::DimensionKind kind, Vec2 p10, Vec2 p13, Vec2 p14, Vec2 p15 = {}) {
  doc::Dimension d;
  d.kind = kind;
  d.definition_point = {p10.x, p10.y, 0.0};
  d.point13 = {p13.x, p13.y, 0.0};
  d.point14 = {p14.x, p14.y, 0.0};
  d.point15 = {p15.x, p15.y, 0.0};
  return d;
}

void expect_near(Vec2 got, Vec2 expected, double tolerance = 1e-9) {
  EXPECT_NEAR(got.x, expected.x, tolerance);
  EXPECT_NEAR(got.y, expected.y, tolerance);
}

bool has_segment(const DimensionGraphics& g, Vec2 a, Vec2 b, double tolerance = 1e-9) {
  for (const auto& line : g.polylines)
    if (line.size() == 2 && distance(line[0], a) < tolerance && distance(line[1], b) < tolerance) return true;
  return false;
}

TEST(DimensionGraphics, HorizontalLinearWithTextOnTheLine) {
  const doc::DimStyle style = doc::DimStyle::standard();
  const auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
  const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_EQ(g.text, "10.0000");
  EXPECT_EQ(g.measurement, 10.0);
  EXPECT_TRUE(has_segment(g, {0, style.extOffset}, {0, 3 + style.extExtend}));
  EXPECT_TRUE(has_segment(g, {10, style.extOffset}, {10, 3 + style.extExtend}));
  EXPECT_EQ(g.ext2_lines.size(), 1u);
  expect_near(g.text_position, {5, 3});
  EXPECT_EQ(g.text_angle, 0.0);
  // The dimension line is broken around the text: two pieces on y = 3.
  int pieces = 0;
  for (std::size_t i = 0; i < g.polylines.size(); ++i)
    if (g.polyline_classes[i] == 0 && g.polylines[i].size() == 2 && g.polylines[i][0].y == 3.0 &&
        g.polylines[i][1].y == 3.0)
      ++pieces;
  EXPECT_EQ(pieces, 2);
  EXPECT_FALSE(g.fills.empty());  // two filled arrowheads
  EXPECT_FALSE(g.text_strokes.empty() && g.text_outlines.empty());
}

TEST(DimensionGraphics, RotatedVerticalAndTicks) {
  doc::DimStyle style = doc::DimStyle::standard();
  style.textInsideHorizontal = false;
  const auto d = dimension_of(doc::DimensionKind::rotated(kPi / 2), {-3, 5}, {0, 0}, {0, 10});
  const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_EQ(g.measurement, 10.0);
  EXPECT_NEAR(g.text_angle, kPi / 2, 1e-12);
  style.tickSize = 0.1;
  const DimensionGraphics ticks = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_TRUE(ticks.fills.empty());
  const double h = 0.1 / std::sqrt(2.0);
  EXPECT_TRUE(has_segment(ticks, Vec2{-3, 0} - Vec2{-h, h}, Vec2{-3, 0} + Vec2{-h, h}, 1e-9) ||
              has_segment(ticks, Vec2{-3, 0} - Vec2{h, h}, Vec2{-3, 0} + Vec2{h, h}, 1e-9));
}

// The size of a dimension text in the standard style's height and the stroke font.
std::pair<double, double> standard_text_size(const std::string& text) {
  DimensionContext context;
  context.text_height = 0.18;
  context.font = stroke_font();
  return measure_dimension_text(context, text);
}

double standard_text_width(const std::string& text) { return standard_text_size(text).first; }

bool has_piece_from(const DimensionGraphics& g, Vec2 a, double tolerance = 1e-9) {
  for (std::size_t i = 0; i < g.polylines.size(); ++i)
    if (g.polyline_classes[i] == 0 && distance(g.polylines[i].front(), a) < tolerance) return true;
  return false;
}

// Whether one of the polylines runs through exactly these points, in order.
bool has_polyline(const DimensionGraphics& g, const std::vector<Vec2>& points) {
  for (const auto& line : g.polylines) {
    if (line.size() != points.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < points.size(); ++i) same = same && distance(line[i], points[i]) < 1e-9;
    if (same) return true;
  }
  return false;
}

TEST(DimensionGraphics, LinearFitSuppressionAndJustification) {
  struct Case {
    const char* name;
    double length;  // P13 = (0, 0), P14 = (length, 0), dimension line at y = 3
    void (*change)(doc::DimStyle&, doc::Dimension&);
    void (*check)(const DimensionGraphics&);
  };
  const Case cases[] = {
      {"arrows exactly one hair too long do not fit", 2.0 + 1e-9,
       [](doc::DimStyle& s, doc::Dimension& d) { s.arrowSize = 1.0; d.text = " "; },
       [](const DimensionGraphics& g) { EXPECT_TRUE(has_segment(g, {-2, 3}, {0, 3})); }},
      {"arrows that fit stay inside", 2.1,
       [](doc::DimStyle& s, doc::Dimension& d) { s.arrowSize = 1.0; d.text = " "; },
       [](const DimensionGraphics& g) {
         EXPECT_FALSE(has_segment(g, {-2, 3}, {0, 3}));
         EXPECT_TRUE(has_segment(g, {0, 3}, {2.1, 3}));
       }},
      {"arrows outside point in at the extension lines from beyond them", 0.3,
       [](doc::DimStyle& s, doc::Dimension& d) { s.arrowSize = 1.0; d.text = " "; },
       [](const DimensionGraphics& g) {
         const std::vector<Vec2> arrows{{0, 3},   {-1, 3 + 1.0 / 6}, {-1, 3 - 1.0 / 6},
                                        {0.3, 3}, {1.3, 3 - 1.0 / 6}, {1.3, 3 + 1.0 / 6}};
         ASSERT_EQ(g.fills.size(), arrows.size());
         for (std::size_t i = 0; i < arrows.size(); ++i) expect_near(g.fills[i], arrows[i]);
         EXPECT_TRUE(has_segment(g, {-2, 3}, {0, 3}));
         EXPECT_TRUE(has_segment(g, {0.3, 3}, {2.3, 3}));
       }},
      {"DIMTOFL joins the extension lines between outside arrows", 0.3,
       [](doc::DimStyle& s, doc::Dimension& d) {
         s.arrowSize = 1.0;
         s.forceLineInside = true;
         d.text = " ";
       },
       [](const DimensionGraphics& g) {
         EXPECT_EQ(g.fills.size(), 6u);
         EXPECT_TRUE(has_segment(g, {-2, 3}, {0, 3}));
         EXPECT_TRUE(has_segment(g, {0, 3}, {0.3, 3}));
       }},
      {"DIMSOXD drops the outside arrows and their lines, DIMTOFL still joins the extension lines", 0.3,
       [](doc::DimStyle& s, doc::Dimension& d) {
         s.arrowSize = 1.0;
         s.suppressOutsideArrows = true;
         s.forceLineInside = true;
         d.text = " ";
       },
       [](const DimensionGraphics& g) {
         EXPECT_TRUE(g.fills.empty());
         EXPECT_FALSE(has_segment(g, {-2, 3}, {0, 3}));
         EXPECT_TRUE(has_segment(g, {0, 3}, {0.3, 3}));
       }},
      {"DIMTVP 0.69 keeps the text on the line", 10.0,
       [](doc::DimStyle& s, doc::Dimension&) { s.textAbove = 0; s.textVerticalPos = 0.69; },
       [](const DimensionGraphics& g) { EXPECT_FALSE(has_segment(g, {0, 3}, {10, 3})); }},
      {"DIMTVP 0.7 takes it off the line", 10.0,
       [](doc::DimStyle& s, doc::Dimension&) { s.textAbove = 0; s.textVerticalPos = 0.7; },
       [](const DimensionGraphics& g) {
         EXPECT_TRUE(has_segment(g, {0, 3}, {10, 3}));
         EXPECT_NEAR(g.text_position.y, 3 + 0.7 * g.text_height, 1e-12);
       }},
      {"DIMATFIT 2 moves the text past extension line 2 and extends the line to it", 1.0,
       [](doc::DimStyle& s, doc::Dimension&) { s.textAbove = 0; s.fit = 2; },
       [](const DimensionGraphics& g) {
         EXPECT_GT(g.text_position.x, 1.0);
         // Two arrow sizes and the gap past B, then half the horizontal text.
         expect_near(g.text_position, {1.0 + 2 * 0.18 + 0.09 + standard_text_width(g.text) / 2, 3.0});
         EXPECT_FALSE(g.fills.empty());
         EXPECT_TRUE(has_piece_from(g, {1, 3}));
         EXPECT_FALSE(has_segment(g, {-0.36, 3}, {0, 3}));
       }},
      {"DIMFXLON starts the extension lines DIMFXL before the dimension line", 10.0,
       [](doc::DimStyle& s, doc::Dimension&) { s.fixedExt = true; s.fixedExtLength = 1.0; },
       [](const DimensionGraphics& g) {
         EXPECT_TRUE(has_segment(g, {0, 2}, {0, 3.18}));
         EXPECT_TRUE(has_segment(g, {10, 2}, {10, 3.18}));
       }},
      {"DIMFXL longer than the line past its offset keeps the offset start", 10.0,
       [](doc::DimStyle& s, doc::Dimension&) { s.fixedExt = true; s.fixedExtLength = 2.95; },
       [](const DimensionGraphics& g) {
         // 3 - 0.0625 = 2.9375 is not more than 2.95.
         EXPECT_TRUE(has_segment(g, {0, 0.0625}, {0, 3.18}));
         EXPECT_TRUE(has_segment(g, {10, 0.0625}, {10, 3.18}));
       }},
      {"DIMSD1 alone drops the first half of the line and its arrowhead", 10.0,
       [](doc::DimStyle& s, doc::Dimension&) { s.suppressDim1 = true; s.textAbove = 1; },
       [](const DimensionGraphics& g) {
         EXPECT_TRUE(has_segment(g, {5, 3}, {10, 3}));
         EXPECT_EQ(g.fills.size(), 3u);
         for (const Vec2 p : g.fills) EXPECT_GT(p.x, 9.0);
       }},
      {"DIMSD2 alone drops the second half of the line and its arrowhead", 10.0,
       [](doc::DimStyle& s, doc::Dimension&) { s.suppressDim2 = true; s.textAbove = 1; },
       [](const DimensionGraphics& g) {
         EXPECT_TRUE(has_segment(g, {0, 3}, {5, 3}));
         EXPECT_EQ(g.fills.size(), 3u);
         for (const Vec2 p : g.fills) EXPECT_LT(p.x, 1.0);
       }},
      {"DIMSD1 and DIMSD2 leave no dimension line and no arrowheads", 10.0,
       [](doc::DimStyle& s, doc::Dimension&) { s.suppressDim1 = true; s.suppressDim2 = true; },
       [](const DimensionGraphics& g) {
         EXPECT_TRUE(g.fills.empty());
         for (const std::uint8_t cls : g.polyline_classes) EXPECT_EQ(cls, 1);
       }},
      {"arrowheads named none fit and DIMDLE extends the line", 10.0,
       [](doc::DimStyle& s, doc::Dimension&) { s.arrowBlock = "None"; s.dimLineExtend = 0.5; s.textAbove = 1; },
       [](const DimensionGraphics& g) {
         EXPECT_TRUE(g.fills.empty());
         EXPECT_TRUE(has_segment(g, {-0.5, 3}, {10.5, 3}));
       }},
      {"blank and origin arrowheads set the dimension line back from their tips", 10.0,
       [](doc::DimStyle& s, doc::Dimension&) {
         s.arrowSize = 1.0;
         s.arrowBlock1 = "_Origin";
         s.arrowBlock2 = "_ClosedBlank";
         s.textAbove = 1;
       },
       [](const DimensionGraphics& g) { EXPECT_TRUE(has_segment(g, {0.5, 3}, {9, 3})); }},
      {"DIMDLE adds nothing to filled arrowheads that fit", 10.0,
       [](doc::DimStyle& s, doc::Dimension&) { s.dimLineExtend = 0.5; s.textAbove = 1; },
       [](const DimensionGraphics& g) { EXPECT_TRUE(has_segment(g, {0, 3}, {10, 3})); }},
      {"one tick and one arrowhead are not ticks: the arrows go outside and DIMDLE adds nothing", 0.3,
       [](doc::DimStyle& s, doc::Dimension& d) {
         s.arrowSize = 1.0;
         s.arrowBlock1 = "_Oblique";
         s.dimLineExtend = 0.5;
         d.text = " ";
       },
       [](const DimensionGraphics& g) {
         EXPECT_TRUE(has_segment(g, {-2, 3}, {0, 3}));
         EXPECT_TRUE(has_segment(g, {0.3, 3}, {2.3, 3}));
       }},
      {"DIMJUST 3 reads along extension line 1 beyond its end", 10.0,
       [](doc::DimStyle& s, doc::Dimension&) { s.textJust = 3; },
       [](const DimensionGraphics& g) {
         EXPECT_NEAR(g.text_angle, kPi / 2, 1e-12);
         EXPECT_LT(g.text_position.x, 0.0);
         EXPECT_GT(g.text_position.y, 3.0 + doc::DimStyle::standard().extExtend);
         EXPECT_TRUE(has_segment(g, {0, 3}, {10, 3}));
       }},
      {"oblique extension lines meet the dimension line along their own direction", 10.0,
       [](doc::DimStyle&, doc::Dimension& d) { d.extension_angle = kPi / 4; },
       [](const DimensionGraphics& g) {
         const double o = doc::DimStyle::standard().extOffset / std::sqrt(2.0);
         const double e = doc::DimStyle::standard().extExtend / std::sqrt(2.0);
         EXPECT_TRUE(has_segment(g, {o, o}, {3 + e, 3 + e}));
         EXPECT_TRUE(has_segment(g, {10 + o, o}, {13 + e, 3 + e}));
         EXPECT_EQ(g.measurement, 10.0);
       }},
      {"a linear jog is drawn where its point meets the dimension line", 10.0,
       [](doc::DimStyle&, doc::Dimension& d) { d.jog_line = geom::Point3{5, 7, 0}; },
       [](const DimensionGraphics& g) {
         // Jog height 1.5 text heights: h = 0.135.
         const std::vector<Vec2> jog{{4.865, 3}, {4.96625, 3.135}, {5.03375, 2.865}, {5.135, 3}};
         EXPECT_TRUE(has_polyline(g, jog));
       }},
      {"a negative DIMJAG falls back to one and a half text heights", 10.0,
       [](doc::DimStyle& s, doc::Dimension& d) {
         s.jogHeight = -2.0;
         d.jog_line = geom::Point3{5, 7, 0};
       },
       [](const DimensionGraphics& g) {
         const std::vector<Vec2> jog{{4.865, 3}, {4.96625, 3.135}, {5.03375, 2.865}, {5.135, 3}};
         EXPECT_TRUE(has_polyline(g, jog));
       }},
      {"DIMJAG 0 draws no jog", 10.0,
       [](doc::DimStyle& s, doc::Dimension& d) {
         s.jogHeight = 0.0;
         d.jog_line = geom::Point3{5, 7, 0};
       },
       [](const DimensionGraphics& g) {
         for (const auto& line : g.polylines) EXPECT_NE(line.size(), 4u);
       }},
      {"DIMJAG 2 makes the jog two text heights high", 10.0,
       [](doc::DimStyle& s, doc::Dimension& d) {
         s.jogHeight = 2.0;
         d.jog_line = geom::Point3{5, 7, 0};
       },
       [](const DimensionGraphics& g) {
         // h = 2 * 0.18 / 2 = 0.18.
         const std::vector<Vec2> jog{{4.82, 3}, {4.955, 3.18}, {5.045, 2.82}, {5.18, 3}};
         EXPECT_TRUE(has_polyline(g, jog));
       }},
      {"text moved with a leader when it does not fit", 0.5,
       [](doc::DimStyle& s, doc::Dimension&) { s.fit = 0; s.textMove = 1; },
       [](const DimensionGraphics& g) {
         // Two arrow sizes and the gap above the line, half the text past the middle.
         EXPECT_GT(g.text_position.y, 3.0 + 0.36 + 0.09);
         EXPECT_GT(g.text_position.x, 0.25);
         // The leader runs from the middle of the line to the gap before the text.
         EXPECT_TRUE(has_segment(g, {0.25, 3}, {0.16, g.text_position.y}));
       }},
      {"user-placed text within half its height and a gap of the line needs no leader", 10.0,
       [](doc::DimStyle& s, doc::Dimension& d) {
         s.textMove = 1;
         d.text_user_position = true;
         d.text_midpoint = {7, 3.12, 0};  // 0.12 off the line: below 0.09 + 0.18 / 2
       },
       [](const DimensionGraphics& g) {
         EXPECT_FALSE(has_piece_from(g, {5, 3}));
         expect_near(g.text_position, {7, 3.12});
       }},
      {"user-placed text a quarter height past that limit gets its leader", 10.0,
       [](doc::DimStyle& s, doc::Dimension& d) {
         s.textMove = 1;
         d.text_user_position = true;
         const double th = standard_text_size("10.0000").second;
         d.text_midpoint = {7, 3 + 0.09 + 0.75 * th, 0};
       },
       [](const DimensionGraphics& g) { EXPECT_TRUE(has_piece_from(g, {5, 3})); }},
      {"user-placed text farther off gets its leader", 10.0,
       [](doc::DimStyle& s, doc::Dimension& d) {
         s.textMove = 1;
         d.text_user_position = true;
         d.text_midpoint = {7, 3.4, 0};
       },
       [](const DimensionGraphics& g) { EXPECT_TRUE(has_piece_from(g, {5, 3})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::DimStyle style = doc::DimStyle::standard();
    auto d = dimension_of(doc::DimensionKind::rotated(0.0), {1, 3}, {0, 0}, {c.length, 0});
    c.change(style, d);
    c.check(build_dimension(d, style, stroke_font(), 1.0));
  }
}

// A text pushed outside turns by DIMTOH, one kept inside by DIMTIH; a text
// that is not horizontal reads along the vertical line (a quarter turn).
TEST(DimensionGraphics, OutsideTextFollowsTheOutsideFlag) {
  struct Case {
    double length;  // 0.5: the text goes outside with DIMATFIT 2; 10: it stays inside
    bool inside_horizontal, outside_horizontal;
    double angle;
  };
  const Case cases[] = {{0.5, true, false, kPi / 2}, {0.5, false, true, 0.0},
                        {10.0, true, false, 0.0},    {10.0, false, true, kPi / 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.length << " TIH " << c.inside_horizontal << " TOH "
                                      << c.outside_horizontal);
    doc::DimStyle style = doc::DimStyle::standard();
    style.fit = 2;
    style.textInsideHorizontal = c.inside_horizontal;
    style.textOutsideHorizontal = c.outside_horizontal;
    const auto d = dimension_of(doc::DimensionKind::rotated(kPi / 2), {-3, 1}, {0, 0}, {0, c.length});
    const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
    EXPECT_NEAR(g.text_angle, c.angle, 1e-12);
    if (c.length < 1.0) EXPECT_GT(g.text_position.y, c.length);
    else EXPECT_NEAR(g.text_position.y, c.length / 2, 1e-9);
  }
}

// DIMATFIT 1 moves the arrows out first: the text stays between the
// extension lines when the text alone fits (Ld >= twice its half extent) and
// goes past extension line 2 only when it does not. DIMATFIT 3 does the same
// when the arrows do not fit (here: arrowheads as long as the text).
TEST(DimensionGraphics, FitOneKeepsTheTextInsideWhileTheTextAloneFits) {
  DimensionContext context;
  context.text_height = 0.18;
  context.font = stroke_font();
  const double tw = measure_dimension_text(context, "1.0000").first;
  ASSERT_GT(tw, 0.5);
  struct Case {
    std::uint8_t fit;
    double arrow_size;
    double margin;  // Ld minus the text width
    bool inside;
  };
  const Case cases[] = {{1, 0.18, 0.1, true}, {1, 0.18, 0.01, true}, {1, 0.18, -0.05, false},
                        {3, tw, 0.1, true},   {3, tw, 0.01, true},   {3, tw, -0.05, false}};
  for (const Case& c : cases) {
    doc::DimStyle style = doc::DimStyle::standard();
    style.textAbove = 1;  // off the line: the half extent is half the text width
    style.fit = c.fit;
    style.arrowSize = c.arrow_size;
    const double length = tw + c.margin;
    SCOPED_TRACE(::testing::Message() << "fit " << int{c.fit} << ", length " << length);
    const auto d = dimension_of(doc::DimensionKind::rotated(0.0), {1, 3}, {0, 0}, {length, 0});
    const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
    // Same digit count, so the same width; and too short for text and arrows.
    ASSERT_DOUBLE_EQ(measure_dimension_text(context, g.text).first, tw);
    ASSERT_LT(length, tw + 2 * c.arrow_size);
    if (c.fit == 3) {
      ASSERT_LE(length, 2 * c.arrow_size);  // the arrows alone do not fit
    }
    if (c.inside) EXPECT_NEAR(g.text_position.x, length / 2, 1e-9);
    else EXPECT_GT(g.text_position.x, length);
    // The arrows are outside either way: none of the filled heads lies between the lines.
    ASSERT_FALSE(g.fills.empty());
    for (const Vec2 p : g.fills) EXPECT_TRUE(p.x <= 1e-9 || p.x >= length - 1e-9) << p.x;
  }
}

// DIMTAD moves the text off a horizontal dimension line by the gap and a part
// of the text height: above by 0.6 (1), away from the measured points (2),
// above by half (3), below by half (4).
TEST(DimensionGraphics, LinearTextAboveAndBelowTheLine) {
  DimensionContext context;
  context.text_height = 0.18;
  context.font = stroke_font();
  const double th = measure_dimension_text(context, "10.0000").second;
  ASSERT_GT(th, 0.0);
  struct Case {
    std::uint8_t above;
    double p10_y;  // the dimension line's side of the measured points
    double y;      // the text's middle
  };
  const Case cases[] = {{1, 3, 3 + 0.09 + 0.6 * th},   {2, 3, 3 + 0.09 + 0.5 * th},  {2, -3, -3 - 0.09 - 0.5 * th},
                        {3, 3, 3 + 0.09 + 0.5 * th},   {4, 3, 3 - 0.09 - 0.5 * th},  {4, -3, -3 - 0.09 - 0.5 * th},
                        {7, -3, -3 + 0.09 + 0.5 * th}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int{c.above} << " at " << c.p10_y);
    doc::DimStyle style = doc::DimStyle::standard();
    style.textAbove = c.above;
    const auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, c.p10_y}, {0, 0}, {10, 0});
    const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
    EXPECT_NEAR(g.text_position.x, 5.0, 1e-9);
    EXPECT_NEAR(g.text_position.y, c.y, 1e-9);
    EXPECT_TRUE(has_segment(g, {0, c.p10_y}, {10, c.p10_y}));  // off the line: the line is whole
    // ... and drawn once, with no pieces of a gap on top of it.
    int on_line = 0;
    for (const auto& line : g.polylines)
      if (line.size() == 2 && line[0].y == c.p10_y && line[1].y == c.p10_y) ++on_line;
    EXPECT_EQ(on_line, 1);
  }
}

TEST(DimensionGraphics, AngularAndArcLength) {
  const doc::DimStyle style = doc::DimStyle::standard();
  auto angular = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Angular3Point), {1, 1}, {1, 0},
                              {0, 1}, {0, 0});
  EXPECT_NEAR(build_dimension(angular, style, stroke_font(), 1.0).measurement, kPi / 2, 1e-12);
  angular.definition_point = {-1, -1, 0};
  const DimensionGraphics other = build_dimension(angular, style, stroke_font(), 1.0);
  EXPECT_NEAR(other.measurement, 3 * kPi / 2, 1e-12);
  EXPECT_EQ(other.fills.size() % 3, 0u);

  auto arc = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::ArcLength), {12, 12}, {10, 0}, {0, 10},
                          {0, 0});
  const DimensionGraphics g = build_dimension(arc, style, stroke_font(), 1.0);
  EXPECT_NEAR(g.measurement, 5 * kPi, 1e-9);
  EXPECT_EQ(g.text.rfind("\u2312", 0), 0u);
  doc::DimStyle symbol_above = style;
  symbol_above.arcSymbol = 1;
  symbol_above.suppressExt1 = true;  // not consulted for arc lengths
  const DimensionGraphics above = build_dimension(arc, symbol_above, stroke_font(), 1.0);
  EXPECT_EQ(above.text.find("\u2312"), std::string::npos);
  EXPECT_EQ(above.over_mask.size(), 1u);  // the arc symbol
  // With a one-character text the symbol is as wide as the text is high (its
  // half width is the larger of half the text width and half the height) and
  // rises 0.35 of the height at its middle.
  auto one_digit = arc;
  one_digit.text = "1";
  const DimensionGraphics narrow = build_dimension(one_digit, symbol_above, stroke_font(), 1.0);
  ASSERT_EQ(narrow.over_mask.size(), 1u);
  const std::vector<Vec2>& symbol = narrow.polylines[narrow.over_mask[0]];
  ASSERT_EQ(symbol.size(), 13u);
  const double h = symbol_above.textHeight;
  EXPECT_NEAR(distance(symbol.front(), symbol.back()), h, 1e-9);
  EXPECT_NEAR(distance(symbol[6], (symbol.front() + symbol.back()) / 2.0), 0.35 * h, 1e-9);
  int extension_lines = 0;
  for (const std::uint8_t c : above.polyline_classes) extension_lines += c;
  EXPECT_EQ(extension_lines, 2);
}

// The direction an arrowhead triangle with its tip at `tip` points in (from
// its back to its tip); (0, 0) when no triangle has that tip.
Vec2 arrow_pointing(const DimensionGraphics& g, Vec2 tip) {
  for (std::size_t i = 0; i + 2 < g.fills.size(); i += 3) {
    for (std::size_t k = 0; k < 3; ++k) {
      if (distance(g.fills[i + k], tip) > 1e-9) continue;
      const Vec2 back = (g.fills[i + (k + 1) % 3] + g.fills[i + (k + 2) % 3]) / 2.0;
      const Vec2 d = tip - back;
      return d / d.length();
    }
  }
  return {0, 0};
}

// Three-point angular at V = (0, 0) with rays to (1, 0) and (0, 1): the arrows
// at the arc's ends point along the arc away from it; with the arc point on
// the other side the arc covers the outer 3/4 turn, the first arrow sits on
// the ray of P13 and each extension line runs from its ray point out to the arc.
TEST(DimensionGraphics, AngularArrowsPointAwayAlongTheArc) {
  const doc::DimStyle style = doc::DimStyle::standard();
  const double r = std::sqrt(2.0);
  auto inside = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Angular3Point), {1, 1}, {1, 0},
                             {0, 1}, {0, 0});
  const DimensionGraphics g = build_dimension(inside, style, stroke_font(), 1.0);
  expect_near(arrow_pointing(g, {r, 0}), {0, -1});
  expect_near(arrow_pointing(g, {0, r}), {-1, 0});
  auto outside = inside;
  outside.definition_point = {-1, -1, 0};
  const DimensionGraphics o = build_dimension(outside, style, stroke_font(), 1.0);
  expect_near(arrow_pointing(o, {r, 0}), {0, 1});
  expect_near(arrow_pointing(o, {0, r}), {1, 0});
  EXPECT_TRUE(has_segment(o, {1 + style.extOffset, 0}, {r + style.extExtend, 0}));
  EXPECT_TRUE(has_segment(o, {0, 1 + style.extOffset}, {0, r + style.extExtend}));
}

// Two-line angular: the vertex is where line P13-P14 meets line P10-P15, the
// rays run to P14 and P15, the arc passes through P16, and the text sits
// outside the middle of the arc on the ray through it. Parallel lines put the
// vertex at P14.
TEST(DimensionGraphics, TwoLineAngularMeetsAtTheIntersection) {
  const doc::DimStyle style = doc::DimStyle::standard();
  auto d = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Angular2Line), {0, 2}, {2, 0}, {4, 0},
                        {0, 5});
  d.point16 = {3, 3, 0};
  const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_NEAR(g.measurement, kPi / 2, 1e-12);
  const double r = std::sqrt(18.0);
  bool arc_found = false;
  for (const auto& line : g.polylines) {
    if (line.size() > 2 && distance(line.front(), {r, 0}) < 1e-9 && distance(line.back(), {0, r}) < 1e-9) {
      arc_found = true;
      for (const Vec2 p : line) EXPECT_NEAR(distance(p, {0, 0}), r, 1e-9);
    }
  }
  EXPECT_TRUE(arc_found);
  EXPECT_NEAR(g.text_position.x, g.text_position.y, 1e-9);
  EXPECT_GT(g.text_position.x, 3.0 + style.textGap * 0.5);

  // P13-P14 and P10-P15 both horizontal: the vertex is P14 = (4, 0); the arc
  // point (4, 3) makes the radius 3.
  auto parallel = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Angular2Line), {0, 2}, {0, 0},
                               {4, 0}, {6, 2});
  parallel.point16 = {4, 3, 0};
  bool radius_three = false;
  for (const auto& line : build_dimension(parallel, style, stroke_font(), 1.0).polylines) {
    if (line.size() <= 2) continue;
    radius_three = true;
    for (const Vec2 p : line) radius_three = radius_three && std::fabs(distance(p, {4, 0}) - 3.0) < 1e-9;
    if (radius_three) break;
  }
  EXPECT_TRUE(radius_three);
}

// The angular builder honours each extension line's suppression flag on its
// own: the first line runs along the ray of P13, the second (flagged as the
// second line) along the ray of P14.
TEST(DimensionGraphics, AngularExtensionLinesFollowTheirSuppressionFlags) {
  auto angular = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Angular3Point), {1, 1}, {1, 0},
                              {0, 1}, {0, 0});
  const double r = std::sqrt(2.0);
  struct Case {
    bool suppress1, suppress2;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(::testing::Message() << c.suppress1 << c.suppress2);
    doc::DimStyle style = doc::DimStyle::standard();
    style.suppressExt1 = c.suppress1;
    style.suppressExt2 = c.suppress2;
    const DimensionGraphics g = build_dimension(angular, style, stroke_font(), 1.0);
    EXPECT_EQ(has_segment(g, {1 + style.extOffset, 0}, {r + style.extExtend, 0}), !c.suppress1);
    EXPECT_EQ(has_segment(g, {0, 1 + style.extOffset}, {0, r + style.extExtend}), !c.suppress2);
    EXPECT_EQ(g.ext2_lines.size(), c.suppress2 ? 0u : 1u);
  }
}

TEST(DimensionGraphics, AngularTextRules) {
  doc::DimStyle style = doc::DimStyle::standard();
  style.textInsideHorizontal = true;
  auto angular = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Angular3Point), {1, 1}, {1, 0},
                              {0, 1}, {0, 0});
  auto arc = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::ArcLength), {12, 12}, {10, 0}, {0, 10},
                          {0, 0});
  EXPECT_EQ(build_dimension(angular, style, stroke_font(), 1.0).text_angle, 0.0);
  EXPECT_EQ(build_dimension(arc, style, stroke_font(), 1.0).text_angle, 0.0);
  // An override of Unicode white space hides the angle: no text, no glyphs.
  angular.text = "\u2003";
  const DimensionGraphics hidden = build_dimension(angular, style, stroke_font(), 1.0);
  EXPECT_EQ(hidden.text, "");
  EXPECT_TRUE(hidden.text_strokes.empty() && hidden.text_outlines.empty());
  angular.text = "<> TYP";
  EXPECT_EQ(build_dimension(angular, style, stroke_font(), 1.0).text, "90\u00B0 TYP");
  // DIMAZIN 2 suppresses the trailing zeros of the angle (the linear rule's bit 8).
  angular.text.clear();
  style.angularDecimals = 2;
  EXPECT_EQ(build_dimension(angular, style, stroke_font(), 1.0).text, "90.00\u00B0");
  style.angularZeroSuppression = 2;
  EXPECT_EQ(build_dimension(angular, style, stroke_font(), 1.0).text, "90\u00B0");
}

// With the arc symbol above the text (DIMARCSYM 1) a text frame (DIMGAP
// below 0) also holds the symbol: its top lies 0.35 text heights and half a
// gap higher above the text than its bottom lies below it.
TEST(DimensionGraphics, ArcLengthFrameHoldsTheSymbolAbove) {
  doc::DimStyle style = doc::DimStyle::standard();
  style.textInsideHorizontal = true;
  style.arcSymbol = 1;
  style.textGap = -0.09;
  const auto arc = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::ArcLength), {12, 12}, {10, 0},
                                {0, 10}, {0, 0});
  const DimensionGraphics g = build_dimension(arc, style, stroke_font(), 1.0);
  double lo = INFINITY, hi = -INFINITY;
  std::size_t sides = 0;
  for (const std::size_t i : g.over_mask) {
    if (g.polylines[i].size() != 2) continue;  // the symbol itself is a 13-point curve
    ++sides;
    for (const Vec2 p : g.polylines[i]) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
  }
  ASSERT_EQ(sides, 4u);
  EXPECT_NEAR((hi - g.text_position.y) - (g.text_position.y - lo), 0.35 * 0.18 + 0.045, 1e-9);
}

// The text sits outside the middle of the arc on the ray through it: the
// angular text by the gap plus half its extent along that ray (with the
// tangent angle -pi/4 at 45 degrees its height counts, with a horizontal text
// its width and height in equal parts), the arc-length text by half the text
// height plus the gap. A user-positioned text stays at its midpoint.
TEST(DimensionGraphics, AngularAndArcLengthTextPositions) {
  doc::DimStyle style = doc::DimStyle::standard();
  style.textInsideHorizontal = false;
  const double h = style.textHeight, gap = style.textGap;
  const double diagonal = std::sqrt(0.5);
  DimensionContext measure;
  measure.style = style;
  measure.font = stroke_font();
  measure.text_height = h;

  auto angular = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Angular3Point), {1, 1}, {1, 0},
                              {0, 1}, {0, 0});
  const DimensionGraphics along = build_dimension(angular, style, stroke_font(), 1.0);
  EXPECT_NEAR(along.text_angle, -kPi / 4, 1e-12);
  const auto [tw, th] = measure_dimension_text(measure, along.text);
  ASSERT_GT(tw, th);
  const double r = std::sqrt(2.0);
  expect_near(along.text_position, Vec2{diagonal, diagonal} * (r + gap + 0.5 * th));
  doc::DimStyle horizontal = style;
  horizontal.textInsideHorizontal = true;
  const DimensionGraphics level = build_dimension(angular, horizontal, stroke_font(), 1.0);
  expect_near(level.text_position, Vec2{diagonal, diagonal} * (r + gap + 0.5 * diagonal * (tw + th)));

  auto arc = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::ArcLength), {12, 0}, {10, 0}, {0, 10},
                          {0, 0});
  const DimensionGraphics g = build_dimension(arc, style, stroke_font(), 1.0);
  expect_near(g.text_position, Vec2{diagonal, diagonal} * (12.0 + h / 2 + gap));
  EXPECT_NEAR(g.text_angle, -kPi / 4, 1e-12);

  for (doc::Dimension d : {angular, arc}) {
    d.text_user_position = true;
    d.text_midpoint = {-3, 4, 0};
    expect_near(build_dimension(d, style, stroke_font(), 1.0).text_position, {-3, 4});
  }
}

TEST(DimensionGraphics, JoggedRadiusRaisesTheJogAngle) {
  doc::DimStyle style = doc::DimStyle::standard();
  style.jogAngle = 1.0;
  auto d = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Radius), {0, 0}, {}, {}, {10, 0});
  d.jogged = std::pair<geom::Point3, geom::Point3>{{5, -2, 0}, {5, 0, 0}};
  const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_EQ(g.measurement, 10.0);
  const double half = 2.0 / std::tan(5.0 * kPi / 180.0) * 0.5;
  bool zigzag = false;
  for (const auto& line : g.polylines)
    if (line.size() == 4) {
      expect_near(line[0], {10, 0});
      expect_near(line[1], {5 + half, 0});
      expect_near(line[2], {5 - half, -2});
      expect_near(line[3], {5, -2});
      zigzag = true;
    }
  EXPECT_TRUE(zigzag);
}

// The jog's middle sits where its point falls on the radius, kept between
// the centre and the circle. DIMJOGANG 45: the zigzag is 1 long each way for
// a jog 2 below the radius.
TEST(DimensionGraphics, JoggedRadiusKeepsTheJogOnTheRadius) {
  struct Case {
    double jog_x;
    double middle;
  };
  for (const Case c : {Case{7.0, 7.0}, Case{12.0, 10.0}, Case{-3.0, 0.0}}) {
    SCOPED_TRACE(c.jog_x);
    const doc::DimStyle style = doc::DimStyle::standard();
    auto d = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Radius), {0, 0}, {}, {}, {10, 0});
    d.jogged = std::pair<geom::Point3, geom::Point3>{{5, -2, 0}, {c.jog_x, 0, 0}};
    const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
    EXPECT_TRUE(has_polyline(g, {{10, 0}, {c.middle + 1, 0}, {c.middle - 1, -2}, {5, -2}}));
  }
}

TEST(DimensionGraphics, RadiusLeaderArrowTextAndCentreMarks) {
  doc::DimStyle style = doc::DimStyle::standard();
  style.textOutsideHorizontal = false;
  style.centerMark = 0.0;
  auto d = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Radius), {0, 0}, {}, {}, {5, 0});
  const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_TRUE(has_segment(g, {5, 0}, {5.54, 0}));
  EXPECT_EQ(g.text_angle, 0.0);
  EXPECT_EQ(g.text, "R5.0000");
  ASSERT_FALSE(g.fills.empty());
  for (const Vec2 p : g.fills) EXPECT_LE(p.x, 5.0 + 1e-9);  // the arrowhead points +x with its tip at (5, 0)
  EXPECT_GT(g.text_position.x, 5.54 + 0.09);

  style.centerMark = -0.09;
  const DimensionGraphics marked = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_TRUE(has_segment(marked, {-0.09, 0}, {0.09, 0}));
  EXPECT_TRUE(has_segment(marked, {0.18, 0}, {5.09, 0}));
  EXPECT_TRUE(has_segment(marked, {0, -0.18}, {0, -5.09}));
  // The cross and the four centre lines all draw as extension lines.
  const std::pair<Vec2, Vec2> centre_lines[] = {{{-0.09, 0}, {0.09, 0}}, {{0, -0.09}, {0, 0.09}},
                                                {{0.18, 0}, {5.09, 0}},  {{-0.18, 0}, {-5.09, 0}},
                                                {{0, 0.18}, {0, 5.09}},  {{0, -0.18}, {0, -5.09}}};
  for (const auto& [from, to] : centre_lines) {
    int found = 0;
    for (std::size_t i = 0; i < marked.polylines.size(); ++i) {
      const auto& line = marked.polylines[i];
      if (line.size() != 2 || distance(line[0], from) > 1e-9 || distance(line[1], to) > 1e-9) continue;
      ++found;
      EXPECT_EQ(marked.polyline_classes[i], 1) << from.x << ", " << from.y;
    }
    EXPECT_EQ(found, 1) << from.x << ", " << from.y;
  }
  // A circle too small for centre lines keeps only the cross.
  d.point15 = {0.1, 0, 0};
  const DimensionGraphics small = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_TRUE(has_segment(small, {-0.09, 0}, {0.09, 0}));
  EXPECT_FALSE(has_segment(small, {0.18, 0}, {0.19, 0}));
  d.point15 = {5, 0, 0};

  // A text placed inside the circle: a line from past the text to the circle, no centre mark.
  d.text_user_position = true;
  d.text_midpoint = {2, 0, 0};
  const DimensionGraphics inside = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_FALSE(has_segment(inside, {-0.09, 0}, {0.09, 0}));
  bool reaches_circle = false;
  for (const auto& line : inside.polylines)
    if (line.size() == 2 && distance(line[1], {5, 0}) < 1e-9 && line[0].x > 2.0) reaches_circle = true;
  EXPECT_TRUE(reaches_circle);
  expect_near(inside.text_position, {2, 0});
}

// Radius and jogged-radius text off the x axis: P15 = (-3, 4) on a circle of
// radius 5 about the origin, so u = (-0.6, 0.8) and the point on the circle is
// Q = P15. Aligned text reads at atan2(u) - pi; horizontal text runs along x,
// pushed away from the circle on u's side; user-placed text stays put and the
// leader stops short of it.
TEST(DimensionGraphics, RadialAndJoggedTextPlacement) {
  DimensionContext measure;
  measure.text_height = 0.18;
  measure.font = stroke_font();
  const double tw = measure_dimension_text(measure, "R5.0000").first;
  ASSERT_GT(tw, 0.0);
  const double off = 0.09 + tw / 2.0;  // gap + half the text
  const Vec2 u{-0.6, 0.8};
  const Vec2 q{-3, 4};
  const Vec2 e = q + u * 0.54;  // three arrow sizes past the circle
  const double aligned = std::atan2(0.8, -0.6) - kPi;
  struct Case {
    const char* what;
    bool jogged;
    bool horizontal;             // DIMTOH
    std::optional<Vec2> placed;  // user-positioned text midpoint
    Vec2 leader_end;
    Vec2 position;
    double angle;
  };
  const Vec2 outside{-6, 8};
  const Case cases[] = {
      {"radius, aligned", false, false, std::nullopt, e, e + u * off, aligned},
      {"radius, horizontal", false, true, std::nullopt, e, e + Vec2{-off, 0}, 0.0},
      {"radius, placed outside, aligned", false, false, outside, outside - u * off, outside, aligned},
      {"radius, placed outside, horizontal", false, true, outside, outside + Vec2{off, 0}, outside, 0.0},
      {"jogged, aligned", true, false, std::nullopt, e, e + u * off, aligned},
      {"jogged, horizontal", true, true, std::nullopt, e, e + Vec2{-off, 0}, 0.0},
      {"jogged, placed outside", true, true, outside, outside, outside, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc::DimStyle style = doc::DimStyle::standard();
    style.textOutsideHorizontal = c.horizontal;
    auto d = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Radius), {0, 0}, {}, {}, {-3, 4});
    if (c.jogged) d.jogged = std::pair<geom::Point3, geom::Point3>{{1, 1, 0}, {-1.5, 2, 0}};
    if (c.placed) {
      d.text_user_position = true;
      d.text_midpoint = {c.placed->x, c.placed->y, 0};
    }
    const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
    EXPECT_EQ(g.text, "R5.0000");
    EXPECT_TRUE(has_segment(g, q, c.leader_end, 1e-9));
    expect_near(g.text_position, c.position);
    EXPECT_NEAR(g.text_angle, c.angle, 1e-12);
  }
  // A jogged text placed inside the circle gets no leader to it.
  doc::DimStyle style = doc::DimStyle::standard();
  auto d = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Radius), {0, 0}, {}, {}, {-3, 4});
  d.jogged = std::pair<geom::Point3, geom::Point3>{{1, 1, 0}, {-1.5, 2, 0}};
  d.text_user_position = true;
  d.text_midpoint = {-1.5, 2, 0};
  const DimensionGraphics inside = build_dimension(d, style, stroke_font(), 1.0);
  for (const auto& line : inside.polylines) EXPECT_NE(line.size(), 2u);
  expect_near(inside.text_position, {-1.5, 2});
  // A jogged radius that is not finite draws only its text, unrotated, at its midpoint.
  d.point15 = {std::numeric_limits<double>::infinity(), 0, 0};
  d.text_user_position = false;
  const DimensionGraphics endless = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_TRUE(endless.polylines.empty());
  EXPECT_TRUE(endless.fills.empty());
  EXPECT_EQ(endless.text_angle, 0.0);
  expect_near(endless.text_position, {-1.5, 2});
}

// Radius text placed inside the circle turns by DIMTIH, not DIMTOH: along
// the radius (here at atan2(4, 3)) unless DIMTIH makes it horizontal.
TEST(DimensionGraphics, RadiusTextInsideTurnsByTheInsideFlag) {
  struct Case {
    bool inside_horizontal, outside_horizontal;
    double angle;
  };
  for (const Case c : {Case{false, true, std::atan2(4.0, 3.0)}, Case{true, false, 0.0}}) {
    SCOPED_TRACE(::testing::Message() << "TIH " << c.inside_horizontal << " TOH " << c.outside_horizontal);
    doc::DimStyle style = doc::DimStyle::standard();
    style.textInsideHorizontal = c.inside_horizontal;
    style.textOutsideHorizontal = c.outside_horizontal;
    auto d = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Radius), {0, 0}, {}, {}, {3, 4});
    d.text_user_position = true;
    d.text_midpoint = {1.2, 1.6, 0};
    const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
    EXPECT_NEAR(g.text_angle, c.angle, 1e-12);
    expect_near(g.text_position, {1.2, 1.6});
  }
}

// Radius text placed inside the circle: the line runs from just past the
// text to the circle, and from the centre when the text lies behind it; text
// reaching past the circle leaves no line at all.
TEST(DimensionGraphics, RadiusTextInsideCutsTheLineAtTheText) {
  doc::DimStyle style = doc::DimStyle::standard();  // DIMTIH on: the text runs along x
  DimensionContext measure;
  measure.text_height = 0.18;
  measure.font = stroke_font();
  const double he = 0.09 + measure_dimension_text(measure, "R5.0000").first / 2.0;
  ASSERT_GT(he, 0.1);
  auto d = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Radius), {0, 0}, {}, {}, {5, 0});
  d.text_user_position = true;
  struct Case {
    double text_x;
    std::optional<double> line_from;
  };
  for (const Case c : {Case{2.0, 2.0 + he}, Case{-1.0, 0.0}, Case{5.0 - he / 2.0, std::nullopt}}) {
    SCOPED_TRACE(c.text_x);
    d.text_midpoint = {c.text_x, 0, 0};
    const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
    std::vector<double> starts;
    for (const auto& line : g.polylines)
      if (line.size() == 2 && distance(line[1], {5, 0}) < 1e-9) starts.push_back(line[0].x);
    if (c.line_from) {
      ASSERT_EQ(starts.size(), 1u);
      EXPECT_NEAR(starts[0], *c.line_from, 1e-9);
    } else {
      EXPECT_TRUE(starts.empty());
    }
  }
}

TEST(DimensionGraphics, DiameterLineArrowsAndTextInside) {
  doc::DimStyle style = doc::DimStyle::standard();
  style.textOutsideHorizontal = false;
  style.forceLineInside = true;
  style.centerMark = 0.0;
  auto d = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Diameter), {-5, 0}, {}, {}, {5, 0});
  const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_EQ(g.measurement, 10.0);
  // The line across the circle, the leader out of it and an arrowhead at each end.
  EXPECT_TRUE(has_segment(g, {-5, 0}, {5, 0}));
  EXPECT_TRUE(has_segment(g, {5, 0}, {5.54, 0}));
  const auto tip_at = [&](double x) {
    return std::any_of(g.fills.begin(), g.fills.end(), [&](Vec2 p) { return distance(p, {x, 0}) < 1e-9; });
  };
  EXPECT_TRUE(tip_at(-5.0));
  EXPECT_TRUE(tip_at(5.0));
  for (const Vec2 p : g.fills) EXPECT_TRUE(p.x >= -5.0 - 1e-9 && p.x <= 5.0 + 1e-9);  // both point outwards

  // The text at the centre: the line is broken around it, the same gap on each side.
  d.text_user_position = true;
  d.text_midpoint = {0, 0, 0};
  const DimensionGraphics inside = build_dimension(d, style, stroke_font(), 1.0);
  double left_end = NAN, right_start = NAN;
  for (const auto& line : inside.polylines) {
    if (line.size() != 2) continue;
    if (distance(line[0], {-5, 0}) < 1e-9 && line[1].x < 0.0) left_end = line[1].x;
    if (distance(line[1], {5, 0}) < 1e-9 && line[0].x > 0.0) right_start = line[0].x;
  }
  EXPECT_LT(left_end, -0.09);
  EXPECT_NEAR(left_end, -right_start, 1e-9);
  expect_near(inside.text_position, {0, 0});
  EXPECT_EQ(inside.text_angle, 0.0);
}

// Radial rules off the main path: coincident points still place a leader and
// text along +x; a forced inside line, a NaN or zero centre mark draw no cross;
// the cross follows the dimension scale; a NaN jog angle counts as 45 degrees;
// a diameter between two huge points finds its circle without overflowing.
TEST(DimensionGraphics, RadialEdgeRules) {
  const auto cross_at = [](const DimensionGraphics& g, Vec2 c, double m) {
    return has_segment(g, c - Vec2{m, 0}, c + Vec2{m, 0}) && has_segment(g, c - Vec2{0, m}, c + Vec2{0, m});
  };
  doc::DimStyle style = doc::DimStyle::standard();
  style.textOutsideHorizontal = false;
  auto d = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Radius), {2, 3}, {}, {}, {2, 3});
  const DimensionGraphics point = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_EQ(point.measurement, 0.0);
  EXPECT_TRUE(has_segment(point, {2, 3}, {2.54, 3}));
  EXPECT_EQ(point.text_angle, 0.0);
  EXPECT_GT(point.text_position.x, 2.54);
  EXPECT_EQ(point.text_position.y, 3.0);

  d = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Radius), {0, 0}, {}, {}, {5, 0});
  ASSERT_TRUE(cross_at(build_dimension(d, style, stroke_font(), 1.0), {0, 0}, 0.09));
  struct Case {
    const char* what;
    double centre_mark;
    bool force_line_inside;
    double scale;
    std::optional<double> cross;  // half size of the expected cross
  };
  const Case cases[] = {
      {"forced inside line", 0.09, true, 1.0, std::nullopt},
      {"NaN centre mark", std::nan(""), false, 1.0, std::nullopt},
      {"zero centre mark", 0.0, false, 1.0, std::nullopt},
      {"scaled", 0.09, false, 2.0, 0.18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc::DimStyle s = style;
    s.centerMark = c.centre_mark;
    s.forceLineInside = c.force_line_inside;
    s.scale = c.scale;
    const DimensionGraphics g = build_dimension(d, s, stroke_font(), 1.0);
    EXPECT_EQ(cross_at(g, {0, 0}, 0.09), c.cross == 0.09);
    if (c.cross) {
      EXPECT_TRUE(cross_at(g, {0, 0}, *c.cross));
    } else {
      for (const std::uint8_t cls : g.polyline_classes) EXPECT_NE(cls, 1) << "no centre mark or centre line";
    }
  }

  style.jogAngle = std::nan("");
  auto jogged = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Radius), {0, 0}, {}, {}, {10, 0});
  jogged.jogged = std::pair<geom::Point3, geom::Point3>{{5, -2, 0}, {5, 0, 0}};
  bool zigzag = false;
  for (const auto& line : build_dimension(jogged, style, stroke_font(), 1.0).polylines) {
    if (line.size() != 4) continue;
    zigzag = true;
    expect_near(line[1], {6, 0});
    expect_near(line[2], {4, -2});
  }
  EXPECT_TRUE(zigzag);

  style = doc::DimStyle::standard();
  auto huge = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Diameter), {1.5e308, 0}, {}, {}, {1.7e308, 0});
  const DimensionGraphics far = build_dimension(huge, style, stroke_font(), 1.0);
  EXPECT_NEAR(far.measurement / 0.2e308, 1.0, 1e-12);
  bool leader_at_circle = false;
  for (const auto& line : far.polylines)
    if (line.size() == 2 && std::isfinite(line[0].x) && std::fabs(line[0].x / 1.7e308 - 1.0) < 1e-12 &&
        line[0].y == 0.0)
      leader_at_circle = true;
  EXPECT_TRUE(leader_at_circle);
}

TEST(DimensionGraphics, OrdinateDirectionBreaksAndFrames) {
  doc::DimStyle style = doc::DimStyle::standard();
  auto d = dimension_of(doc::DimensionKind::ordinate(true), {0, 0}, {3, 4}, {3, 8});
  const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_EQ(g.measurement, 3.0);
  EXPECT_NEAR(g.text_angle, kPi / 2, 1e-15);
  EXPECT_GT(g.text_position.y, 8.0);
  EXPECT_EQ(g.text_position.x, 3.0);
  EXPECT_TRUE(g.fills.empty());

  // A leader of no length: X-type text goes up, Y-type text to the right.
  for (const bool x_type : {true, false}) {
    auto point = dimension_of(doc::DimensionKind::ordinate(x_type), {0, 0}, {3, 4}, {3, 4});
    const DimensionGraphics p = build_dimension(point, style, stroke_font(), 1.0);
    EXPECT_EQ(p.measurement, x_type ? 3.0 : 4.0);
    EXPECT_EQ(p.text_angle, x_type ? kPi / 2 : 0.0);
    EXPECT_EQ(p.text_position.x > 3.0, !x_type);
    EXPECT_EQ(p.text_position.y > 4.0, x_type);
  }

  style.textDirection = 1;
  EXPECT_NEAR(build_dimension(d, style, stroke_font(), 1.0).text_angle, 3 * kPi / 2, 1e-12);

  style.textDirection = 0;
  style.textGap = -0.09;
  EXPECT_EQ(build_dimension(d, style, stroke_font(), 1.0).over_mask.size(), 4u);  // a frame around the text
  style.textGap = 0.09;

  // A break in the middle of the leader splits it in two.
  d.breaks.push_back({{}, {3, 6, 0}, 1.0, false});
  const DimensionGraphics broken = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_TRUE(has_segment(broken, {3, 4}, {3, 5.5}));
  EXPECT_TRUE(has_segment(broken, {3, 6.5}, {3, 8}));
}

TEST(DimensionFrame, ScaleFallsBackToTheHeaderThenToOne) {
  struct Case { double style_scale, header, scale; };
  const Case cases[] = {{0.0, 2.0, 2.0}, {3.0, 2.0, 3.0}, {0.0, 0.0, 1.0}, {-1.0, -2.0, 1.0},
                        {std::nan(""), std::numeric_limits<double>::infinity(), 1.0}};
  const auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
  for (const Case& c : cases) {
    doc::DimStyle style = doc::DimStyle::standard();
    style.scale = c.style_scale;
    EXPECT_DOUBLE_EQ(build_dimension(d, style, stroke_font(), c.header).text_height, style.textHeight * c.scale)
        << c.style_scale << " " << c.header;
  }
}

TEST(DimensionFrame, TextRotationAndDirection) {
  struct Case { double rotation; std::uint8_t direction; double angle; };
  const Case cases[] = {{0.0, 0, 0.0},       {1e-300, 0, 1e-300},          {0.0, 1, kPi},
                        {3 * kPi / 2, 1, kPi / 2}, {std::nan(""), 0, 0.0}, {1.0, 0, 1.0}};
  doc::DimStyle style = doc::DimStyle::standard();
  style.textInsideHorizontal = true;
  for (const Case& c : cases) {
    auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
    d.text_rotation = c.rotation;
    style.textDirection = c.direction;
    EXPECT_NEAR(build_dimension(d, style, stroke_font(), 1.0).text_angle, c.angle, 1e-12)
        << c.rotation << " " << int{c.direction};
  }
}

TEST(DimensionFrame, BreaksCutPolylinesAndKeepTheirLists) {
  // The arc symbol above an arc-length text is drawn over the text mask.
  doc::DimStyle style = doc::DimStyle::standard();
  style.arcSymbol = 1;
  auto arc = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::ArcLength), {12, 12}, {10, 0}, {0, 10},
                          {0, 0});
  const DimensionGraphics whole = build_dimension(arc, style, stroke_font(), 1.0);
  ASSERT_EQ(whole.over_mask.size(), 1u);
  const std::vector<Vec2> symbol = whole.polylines[whole.over_mask[0]];
  ASSERT_EQ(symbol.size(), 13u);
  arc.breaks.push_back({{}, {symbol[6].x, symbol[6].y, 0.0}, 0.002, false});
  const DimensionGraphics cut = build_dimension(arc, style, stroke_font(), 1.0);
  ASSERT_EQ(cut.over_mask.size(), 2u);
  EXPECT_EQ(cut.polylines[cut.over_mask[0]].front(), symbol.front());
  EXPECT_EQ(cut.polylines[cut.over_mask[1]].back(), symbol.back());
  for (const std::size_t i : cut.over_mask) EXPECT_EQ(cut.polyline_classes[i], 0);

  doc::DimStyle plain = doc::DimStyle::standard();
  auto d = dimension_of(doc::DimensionKind::ordinate(true), {0, 0}, {3, 4}, {3, 8});
  // A circle covering the whole leader removes it; a 1001st break has no effect.
  auto far = d;
  far.breaks.assign(1000, doc::DimBreak{{}, {100, 100, 0}, 1.0, false});
  far.breaks.push_back({{}, {3, 6, 0}, 10.0, false});
  const DimensionGraphics kept = build_dimension(far, plain, stroke_font(), 1.0);
  EXPECT_TRUE(has_segment(kept, {3, 4}, {3, 8}));
  d.breaks = {{{}, {3, 6, 0}, 10.0, false}};
  EXPECT_FALSE(has_segment(build_dimension(d, plain, stroke_font(), 1.0), {3, 4}, {3, 8}));
  // A break's size is the diameter of its circle, and every break cuts: two
  // breaks of size 1 at (3, 5) and (3, 7) leave three pieces of the leader.
  d.breaks = {{{}, {3, 5, 0}, 1.0, false}, {{}, {3, 7, 0}, 1.0, false}};
  const DimensionGraphics two = build_dimension(d, plain, stroke_font(), 1.0);
  EXPECT_TRUE(has_segment(two, {3, 4}, {3, 4.5}));
  EXPECT_TRUE(has_segment(two, {3, 5.5}, {3, 6.5}));
  EXPECT_TRUE(has_segment(two, {3, 7.5}, {3, 8}));
}

// DIMJUST 1 and 2 put the text next to extension line 1 or 2: its box (the
// text mask, one gap around the text) starts an arrow space, a gap and an
// arrow size from the line's end, less the gap: 0.18 + 0.09 + 0.18 - 0.09.
TEST(DimensionGraphics, TextNextToAnExtensionLine) {
  for (const std::uint8_t just : {std::uint8_t{1}, std::uint8_t{2}}) {
    SCOPED_TRACE(int{just});
    doc::DimStyle style = doc::DimStyle::standard();
    style.textJust = just;
    style.textFill = 1;
    const auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
    const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
    ASSERT_EQ(g.text_mask.size(), 4u);
    double lo = INFINITY, hi = -INFINITY;
    for (const Vec2 p : g.text_mask) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    if (just == 1) {
      EXPECT_NEAR(lo, 0.36, 1e-9);
    } else {
      EXPECT_NEAR(hi, 9.64, 1e-9);
    }
    EXPECT_NEAR(g.text_position.y, 3.0, 1e-12);
  }
}

// DIMJUST 3 and 4 put the text over an extension line, past its end by the
// scaled DIMEXE, a gap and half the text, beside it by half the text height
// and a gap. Scale 2: extension 0.36, gap 0.18, text height 0.36.
TEST(DimensionGraphics, TextOverAnExtensionLineFollowsTheScale) {
  DimensionContext context;
  context.text_height = 0.36;
  context.font = stroke_font();
  for (const std::uint8_t just : {std::uint8_t{3}, std::uint8_t{4}}) {
    SCOPED_TRACE(int{just});
    doc::DimStyle style = doc::DimStyle::standard();
    style.scale = 2.0;
    style.textJust = just;
    const auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
    const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
    const auto [tw, th] = measure_dimension_text(context, g.text);
    ASSERT_GT(tw, 0.0);
    const double x = just == 3 ? -(th / 2 + 0.18) : 10 + th / 2 + 0.18;
    expect_near(g.text_position, {x, 3 + 0.36 + 0.18 + tw / 2});
    EXPECT_NEAR(g.text_angle, kPi / 2, 1e-12);
  }
}

// Over an extension line of no length (the measured point on the dimension
// line) the text runs along the normal towards the dimension line, here -y:
// the line runs from P13 (10, 0) to P14 (0, 0), so dir is -x.
TEST(DimensionGraphics, TextOverAnExtensionLineOfNoLength) {
  doc::DimStyle style = doc::DimStyle::standard();
  style.textJust = 3;
  const auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 0}, {10, 0}, {0, 0});
  const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
  const auto [tw, th] = standard_text_size(g.text);
  ASSERT_GT(tw, 0.0);
  expect_near(g.text_position, {10 + th / 2 + 0.09, -(0.18 + 0.09 + tw / 2)});
  EXPECT_NEAR(g.text_angle, kPi / 2, 1e-12);
}

// An angular dimension whose two rays coincide measures a full turn and puts
// its text opposite them: rays along +x, the text on the -x side.
TEST(DimensionGraphics, FullTurnAngularTextSitsOppositeTheRays) {
  const doc::DimStyle style = doc::DimStyle::standard();
  const auto d = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Angular3Point), {1, 0}, {2, 0},
                              {3, 0}, {0, 0});
  const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_NEAR(g.measurement, 2 * kPi, 1e-12);
  EXPECT_LT(g.text_position.x, -1.0);
  EXPECT_NEAR(g.text_position.y, 0.0, 1e-9);
}

// Angular extension lines start at the ray's point, or at the arc when the
// point lies beyond it: with the arc at radius 2, the ray point (5, 0) gives
// no line, the ray point (0, 1) a line from 1 plus the offset to 2 plus the
// extension.
TEST(DimensionGraphics, AngularExtensionLinesStartNoFartherThanTheArc) {
  const doc::DimStyle style = doc::DimStyle::standard();
  const auto d = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Angular3Point),
                              {std::sqrt(2.0), std::sqrt(2.0)}, {5, 0}, {0, 1}, {0, 0});
  const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
  std::vector<std::vector<Vec2>> extension;
  for (std::size_t i = 0; i < g.polylines.size(); ++i)
    if (g.polyline_classes[i] == 1) extension.push_back(g.polylines[i]);
  ASSERT_EQ(extension.size(), 1u);
  ASSERT_EQ(extension[0].size(), 2u);
  expect_near(extension[0][0], {0, 1.0625});
  expect_near(extension[0][1], {0, 2.18});
}

// Every length of the style is multiplied by the dimension scale (2.5): the
// extension line offset 0.1 and extension 0.2, the tick size 0.1 and the
// dimension line extension 0.3 past the ticks.
TEST(DimensionFrame, StyleLengthsScaleWithTheDimensionScale) {
  doc::DimStyle style = doc::DimStyle::standard();
  style.scale = 2.5;
  style.extOffset = 0.1;
  style.extExtend = 0.2;
  style.tickSize = 0.1;
  style.dimLineExtend = 0.3;
  const auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
  const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_TRUE(has_segment(g, {0, 0.25}, {0, 3.5}));
  EXPECT_TRUE(has_segment(g, {10, 0.25}, {10, 3.5}));
  const double h = 0.25 / std::sqrt(2.0);
  EXPECT_TRUE(has_segment(g, {-h, 3 - h}, {h, 3 + h}));
  EXPECT_TRUE(has_segment(g, {10 - h, 3 - h}, {10 + h, 3 + h}));
  EXPECT_TRUE(has_piece_from(g, {-0.75, 3}));
  bool reaches_end = false;
  for (std::size_t i = 0; i < g.polylines.size(); ++i)
    reaches_end = reaches_end || (g.polyline_classes[i] == 0 && distance(g.polylines[i].back(), {10.75, 3}) < 1e-9);
  EXPECT_TRUE(reaches_end);
}

// Through the drawing: DIMSCALE of the header counts when the style's scale
// is 0, and the style's text style gives a fixed height, the width factor and
// the slant of the text.
TEST(DimensionFrame, EntityTextFollowsTheHeaderScaleAndTheTextStyle) {
  struct Case {
    const char* what;
    double fixed_height, width_factor, oblique;
    double text_height;
  };
  const Case cases[] = {{"plain", 0.0, 1.0, 0.0, 0.18 * 2}, {"fixed height", 0.7, 1.0, 0.0, 0.7},
                        {"wide", 0.0, 2.0, 0.0, 0.18 * 2}, {"slanted", 0.0, 1.0, 0.5, 0.18 * 2}};
  auto build = [](const Case& c) {
    doc::Drawing drawing = doc::Drawing::new_default();
    drawing.header.set("DIMSCALE", doc::HeaderValue::real(2.0));
    doc::TextStyle text;
    text.name = "DimText";
    text.height = c.fixed_height;
    text.width_factor = c.width_factor;
    text.oblique_angle = c.oblique;
    drawing.text_styles.push_back(text);
    doc::DimStyle style = doc::DimStyle::standard();
    style.name = "D";
    style.scale = 0.0;
    style.textHeight = 0.18;
    style.textStyle = "DimText";
    drawing.dim_styles.push_back(style);
    auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
    d.style_name = "D";
    return build_dimension_entity(drawing, d);
  };
  auto ink_width = [](const DimensionGraphics& g) {
    double lo = INFINITY, hi = -INFINITY;
    for (const auto& stroke : g.text_strokes)
      for (const Vec2 p : stroke) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    for (const auto& group : g.text_outlines)
      for (const auto& contour : group)
        for (const Vec2 p : contour) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    return hi - lo;
  };
  const double plain = ink_width(build(cases[0]));
  ASSERT_GT(plain, 0.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DimensionGraphics g = build(c);
    EXPECT_NEAR(g.text_height, c.text_height, 1e-12);
    const double w = ink_width(g);
    if (c.width_factor != 1.0) {
      EXPECT_NEAR(w / plain, c.width_factor, 0.02);
    } else if (c.oblique != 0.0) {
      EXPECT_GT(w - plain, 0.3 * std::tan(c.oblique) * c.text_height);
    } else if (c.fixed_height == 0.0) {
      EXPECT_NEAR(w, plain, 1e-9);
    }
  }
}

TEST(DimensionFrame, BreakKeepsSecondExtensionLinePieces) {
  DimensionGraphics g;
  push_polyline_piece(g, std::vector<Vec2>{{0, 0}, {0, 10}}, true);
  push_polyline_piece(g, std::vector<Vec2>{{5, 0}, {5, 10}}, false);
  break_dimension_graphics(g, 0, {0, 5}, 1.0);  // class 0 only: the extension lines stay whole
  EXPECT_EQ(g.polylines.size(), 2u);
  break_dimension_graphics(g, 1, {0, 5}, 1.0);
  ASSERT_EQ(g.polylines.size(), 3u);
  EXPECT_TRUE(has_segment(g, {0, 0}, {0, 4}));
  EXPECT_TRUE(has_segment(g, {0, 6}, {0, 10}));
  EXPECT_EQ(g.ext2_lines, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(g.polyline_classes, (std::vector<std::uint8_t>{1, 1, 1}));
}

// Breaks over a dimension split into many pieces keep both index lists by
// marking them once per break, not by searching them for every piece: the
// time grows with the pieces, not with their square.
TEST(DimensionFrame, BreaksOverManyPiecesKeepTheirListsInLinearTime) {
  DimensionGraphics g;
  constexpr std::size_t kPieces = 10000;
  for (std::size_t i = 0; i < kPieces; ++i) {
    const double x = 2.0 * static_cast<double>(i);
    push_polyline_piece(g, std::vector<Vec2>{{x, 0}, {x, 1}}, true);
    push_dimension_segment(g, {{x, 2}, {x + 1, 2}});
  }
  const auto started = std::chrono::steady_clock::now();
  for (int k = 0; k < 10; ++k) break_dimension_graphics(g, 2, {2.0 * k, 0.5}, 0.25);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_EQ(g.polylines.size(), 2 * kPieces + 10);
  EXPECT_EQ(g.ext2_lines.size(), kPieces + 10);
  EXPECT_EQ(g.over_mask.size(), kPieces);
  for (const std::size_t i : g.ext2_lines) {
    ASSERT_LT(i, g.polylines.size());
    EXPECT_EQ(g.polyline_classes[i], 1);
    EXPECT_EQ(g.polylines[i].front().x, g.polylines[i].back().x);  // a vertical extension piece
  }
  for (const std::size_t i : g.over_mask) {
    ASSERT_LT(i, g.polylines.size());
    EXPECT_EQ(g.polyline_classes[i], 0);
    EXPECT_EQ(g.polylines[i].front().y, 2.0);
  }
  EXPECT_TRUE(has_segment(g, {0, 0}, {0, 0.25}));
  EXPECT_TRUE(has_segment(g, {8, 0.75}, {8, 1}));
  EXPECT_LT(seconds, 0.5);
}

TEST(DimensionFrame, InspectionFrameReplacesTheTextFrame) {
  struct Case { std::uint8_t shape; std::size_t longest; std::size_t lines; };
  // Round ends are half circles of 13 points, angular ends three-point caps, shape 2 the plain text frame.
  // An inspection frame is two separators, a top and a bottom line and two ends, and no text frame
  // besides; the plain frame is its four sides.
  const Case cases[] = {{0, 13, 6}, {1, 3, 6}, {2, 2, 4}};
  doc::DimStyle style = doc::DimStyle::standard();
  style.textGap = -0.09;
  style.textFill = 1;
  for (const Case& c : cases) {
    auto d = dimension_of(doc::DimensionKind::ordinate(false), {0, 0}, {3, 4}, {8, 4});
    d.inspection = doc::DimInspection{c.shape, "A", "100%"};
    const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
    EXPECT_EQ(g.text.rfind("A  ", 0), 0u);
    std::size_t longest = 0;
    for (const std::size_t i : g.over_mask) longest = std::max(longest, g.polylines[i].size());
    EXPECT_EQ(longest, c.longest) << int{c.shape};
    // Label and rate separators are vertical segments inside the frame; the plain frame has none.
    int separators = 0;
    for (const std::size_t i : g.over_mask) {
      const auto& line = g.polylines[i];
      if (line.size() == 2 && std::fabs(line[0].x - line[1].x) < 1e-12 && line[0].x > g.text_mask[0].x + 1e-6 &&
          line[0].x < g.text_mask[1].x - 1e-6)
        ++separators;
    }
    EXPECT_EQ(separators, c.shape < 2 ? 2 : 0) << int{c.shape};
    EXPECT_EQ(g.over_mask.size(), c.lines) << int{c.shape};
    ASSERT_EQ(g.text_mask.size(), 4u);
    EXPECT_NEAR(g.text_mask[1].x - g.text_mask[0].x, g.text_mask[2].x - g.text_mask[3].x, 1e-12);
    if (c.shape == 1) {
      // The angular ends point half the frame's height past its sides, on the text's middle line.
      const double hh = (g.text_mask[2].y - g.text_mask[1].y) / 2.0;
      int tips = 0;
      for (const std::size_t i : g.over_mask) {
        const auto& line = g.polylines[i];
        if (line.size() != 3) continue;
        EXPECT_NEAR(line[1].y, g.text_position.y, 1e-9);
        if (std::fabs(line[1].x - (g.text_mask[0].x - hh)) < 1e-9 || std::fabs(line[1].x - (g.text_mask[1].x + hh)) < 1e-9)
          ++tips;
      }
      EXPECT_EQ(tips, 2);
    }
  }
}

// The separators of an inspection frame stand half the width of two spaces
// after the label and before the rate, the widths measured in the text's own
// font: the label's separator right of the label, the rate's left of the rate.
TEST(DimensionFrame, InspectionSeparatorsFollowTheLabelAndPrecedeTheRate) {
  auto d = dimension_of(doc::DimensionKind::ordinate(false), {0, 0}, {3, 4}, {8, 4});
  d.inspection = doc::DimInspection{0, "LABEL", "100%"};
  const DimensionGraphics g = build_dimension(d, doc::DimStyle::standard(), stroke_font(), 1.0);
  ASSERT_NEAR(g.text_angle, 0.0, 1e-12);
  DimensionContext context;
  context.text_height = g.text_height;
  context.font = stroke_font();
  const auto width = [&](const std::string& text) { return measure_dimension_text(context, text).first; };
  const double tw = width(g.text), wl = width("LABEL"), wr = width("100%");
  const double sep = width("x  x") - 2.0 * width("x");
  ASSERT_GT(sep, 0.0);
  const double label_at = -tw / 2.0 + wl + sep / 2.0;
  const double rate_at = -tw / 2.0 + wl + sep + std::max(tw - wl - wr - 2.0 * sep, 0.0) + sep / 2.0;
  std::vector<double> separators;
  for (const std::size_t i : g.over_mask) {
    const auto& line = g.polylines[i];
    if (line.size() == 2 && std::fabs(line[0].x - line[1].x) < 1e-12) separators.push_back(line[0].x - g.text_position.x);
  }
  std::sort(separators.begin(), separators.end());
  ASSERT_EQ(separators.size(), 2u);
  EXPECT_NEAR(separators[0], label_at, 1e-9);
  EXPECT_NEAR(separators[1], rate_at, 1e-9);
}

// The text mask and the frame of a negative gap stand one gap outside the
// measured text, centred on the text position.
TEST(DimensionFrame, MaskAndTextFrameKeepOneGapAroundTheText) {
  DimensionContext context;
  context.text_height = 0.18;
  context.font = stroke_font();
  const auto [tw, th] = measure_dimension_text(context, "10.0000");
  ASSERT_GT(tw, 0.0);
  ASSERT_GT(th, 0.0);
  const double hw = tw / 2 + 0.09, hh = th / 2 + 0.09;
  const std::vector<Vec2> corners{{5 - hw, 3 - hh}, {5 + hw, 3 - hh}, {5 + hw, 3 + hh}, {5 - hw, 3 + hh}};
  for (const double gap : {0.09, -0.09}) {
    SCOPED_TRACE(gap);
    doc::DimStyle style = doc::DimStyle::standard();
    style.textGap = gap;
    style.textFill = 1;
    const auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
    const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
    expect_near(g.text_position, {5, 3});
    ASSERT_EQ(g.text_mask.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) expect_near(g.text_mask[i], corners[i]);
    // A negative gap adds the frame: the mask's four sides.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(has_segment(g, corners[i], corners[(i + 1) % 4]), gap < 0) << i;
  }
}

// A dimension text is sized by its layout's frame, not by the ink of its
// glyphs: a dash stands as tall as a capital letter.
// The dimension text is laid out around its position (middle centre), for
// a horizontal and a turned text alike.
TEST(DimensionFrame, TextIsLaidOutAroundItsPosition) {
  for (const double angle : {0.0, kPi / 2}) {
    SCOPED_TRACE(angle);
    doc::DimStyle style = doc::DimStyle::standard();
    style.textInsideHorizontal = false;
    const auto d = dimension_of(doc::DimensionKind::rotated(angle), {-3, 1}, {0, 0},
                                {10 * std::cos(angle), 10 * std::sin(angle)});
    const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
    SceneBounds ink;
    for (const auto& stroke : g.text_strokes)
      for (const Vec2 p : stroke) ink.add(p);
    ASSERT_TRUE(ink.valid());
    EXPECT_LT(ink.min_x, g.text_position.x);
    EXPECT_GT(ink.max_x, g.text_position.x);
    EXPECT_LT(ink.min_y, g.text_position.y);
    EXPECT_GT(ink.max_y, g.text_position.y);
  }
}

TEST(DimensionFrame, TextIsMeasuredByItsLayoutFrame) {
  DimensionContext context;
  context.text_height = 0.18;
  context.font = stroke_font();
  const auto [dash_width, dash_height] = measure_dimension_text(context, "-");
  const auto [cap_width, cap_height] = measure_dimension_text(context, "H");
  EXPECT_GT(dash_width, 0.0);
  EXPECT_GT(cap_width, 0.0);
  EXPECT_GT(cap_height, 0.0);
  EXPECT_DOUBLE_EQ(dash_height, cap_height);
}

TEST(DimensionFrame, ArrowheadSetBack) {
  struct Case { geom::ArrowheadKind kind; double back; };
  const Case cases[] = {{geom::ArrowheadKind::None, 0.0},        {geom::ArrowheadKind::ClosedFilled, 0.0},
                        {geom::ArrowheadKind::ClosedBlank, 2.0}, {geom::ArrowheadKind::DatumBlank, 2.0},
                        {geom::ArrowheadKind::Origin, 1.0},      {geom::ArrowheadKind::Origin2, 1.0},
                        {geom::ArrowheadKind::DotBlank, 0.5},    {geom::ArrowheadKind::BoxBlank, 0.5}};
  DimensionContext context;
  context.arrow_size = 2.0;
  for (const Case& c : cases) {
    DimensionGraphics g;
    EXPECT_EQ(emit_dimension_arrowhead(context, g, c.kind, {0, 0}, {1, 0}), c.back) << static_cast<int>(c.kind);
    EXPECT_EQ(g.polylines.size(), g.polyline_classes.size());
    for (const std::uint8_t cls : g.polyline_classes) EXPECT_EQ(cls, 0);
  }
}

TEST(DimensionFrame, PlainTextDecodesTheDiameterCode) {
  auto d = dimension_of(doc::DimensionKind::ordinate(false), {0, 0}, {3, 4}, {8, 4});
  d.text = "%%c25";
  const DimensionGraphics g = build_dimension(d, doc::DimStyle::standard(), stroke_font(), 1.0);
  EXPECT_EQ(g.text, "%%c25");
  EXPECT_EQ(g.plain_text, "\u230025");
  EXPECT_FALSE(g.text_strokes.empty() && g.text_outlines.empty());
}

TEST(DimensionScene, WithoutBlockDrawsLinesArrowsAndText) {
  testing::DrawingBuilder b;
  auto d = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Aligned), {5, 3}, {0, 0}, {10, 0});
  b.add(d);
  SceneOptions options = SceneOptions::svg_plot(true);
  options.show_lineweights = true;
  const Scene scene = testing::build_model(b.drawing, options);
  std::size_t lines = 0, triangles = 0;
  for (const SceneItem& item : scene.items) {
    if (item.kind == SceneItemKind::Polyline) ++lines;
    if (item.kind == SceneItemKind::Triangles) ++triangles;
  }
  EXPECT_GE(lines, 4u + 2u);  // two extension lines, two dimension line pieces, text strokes
  EXPECT_EQ(triangles, 1u);   // the arrowheads
  EXPECT_FALSE(scene.truncated);
}

TEST(DimensionScene, BlockTextGetsItsFillBeforeTheText) {
  for (const std::uint8_t fill : {std::uint8_t{1}, std::uint8_t{2}}) {
    for (const bool wipeout : {false, true}) {
      testing::DrawingBuilder b;
      doc::DimStyle style = doc::DimStyle::standard();
      style.name = "Filled";
      style.textFill = fill;
      style.textFillColor = doc::Color::index(3);
      b.drawing.dim_styles.push_back(style);
      doc::Block block;
      block.name = "*D1";
      block.store.insert(doc::Entity{doc::EntityKind{testing::line(0, 0, 10, 0)}, testing::common_on(), doc::Handle{0x10}});
      doc::Text text;
      text.text = "10";
      text.insertion = {4, 0.5, 0};
      block.store.insert(doc::Entity{doc::EntityKind{text}, testing::common_on(), doc::Handle{0x11}});
      if (wipeout) block.store.insert(doc::Entity{doc::EntityKind{doc::Wipeout{}}, testing::common_on(), doc::Handle{0x12}});
      b.drawing.blocks.insert(block);
      auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
      d.style_name = "Filled";
      d.block_name = "*D1";
      b.add(d);
      const Scene scene = testing::build_model(b.drawing);
      ASSERT_GE(scene.items.size(), 2u);
      std::size_t fills = 0;
      for (const SceneItem& item : scene.items) fills += item.uses_fill_pool() ? 1 : 0;
      if (fill == 1 && wipeout) {
        EXPECT_EQ(fills, 0u);
        continue;
      }
      ASSERT_EQ(fills, 1u) << int{fill} << wipeout;
      // The block's line first, then the mask, then the text strokes.
      EXPECT_EQ(scene.items[0].kind, SceneItemKind::Polyline);
      EXPECT_EQ(scene.items[1].kind, fill == 1 ? SceneItemKind::Mask : SceneItemKind::Triangles);
      if (fill == 2) {
        EXPECT_EQ(scene.items[1].rgb, (std::array<std::uint8_t, 3>{0, 255, 0}));
      }
    }
  }
}

// The dimension style "Filled", which fills the text's background in colour 3.
doc::DimStyle filled_text_style() {
  doc::DimStyle style = doc::DimStyle::standard();
  style.name = "Filled";
  style.textFill = 2;
  style.textFillColor = doc::Color::index(3);
  return style;
}

// The green (colour 3) fills in the scene of a rotated dimension of style
// "Filled" drawn through `block` as its block *D1.
std::size_t text_fills_through_block(testing::DrawingBuilder& b, doc::Block block) {
  block.name = "*D1";
  b.drawing.blocks.insert(block);
  auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
  d.style_name = "Filled";
  d.block_name = "*D1";
  b.add(d);
  const Scene scene = testing::build_model(b.drawing);
  std::size_t fills = 0;
  for (const SceneItem& item : scene.items)
    fills += item.uses_fill_pool() && item.rgb == std::array<std::uint8_t, 3>{0, 255, 0} ? 1 : 0;
  return fills;
}

// A SOLID of the block that covers the text masks it already, so no fill is
// added; its corners are taken in the order 1, 2, 4, 3, so a rectangle given
// in the usual zigzag order covers, and a quad only partly inside does not.
TEST(DimensionScene, TextUnderABlockSolidGetsNoFill) {
  struct Case {
    double right;  // x of the SOLID's right edge
    std::size_t fills;
  };
  for (const Case c : {Case{25.0, 0u}, Case{4.2, 1u}}) {
    testing::DrawingBuilder b;
    doc::DimStyle style = filled_text_style();
    b.drawing.dim_styles.push_back(style);
    doc::Block block;
    block.name = "*D1";
    doc::Solid solid;
    solid.corners = {doc::Point3{-5, -5, 0}, doc::Point3{c.right, -5, 0}, doc::Point3{-5, 10, 0},
                     doc::Point3{c.right, 10, 0}};
    doc::EntityCommon red = testing::common_on();
    red.color = doc::Color::index(1);
    block.store.insert(doc::Entity{doc::EntityKind{solid}, red, doc::Handle{0x10}});
    doc::Text text;
    text.text = "10";
    text.insertion = {4, 0.5, 0};
    block.store.insert(doc::Entity{doc::EntityKind{text}, testing::common_on(), doc::Handle{0x11}});
    EXPECT_EQ(text_fills_through_block(b, block), c.fills) << c.right;
  }
}

// Covered means strictly inside: a SOLID whose edges run exactly along the
// text's fill box has the box corners on its edges, so the text keeps its
// fill; the same SOLID grown a little around the box covers it.
TEST(DimensionScene, BlockSolidCoversTheTextOnlyStrictlyInside) {
  struct Case {
    double grow;  // how far the SOLID reaches past the fill box on each side
    std::size_t fills;
  };
  for (const Case c : {Case{0.0, 1u}, Case{0.01, 0u}}) {
    testing::DrawingBuilder b;
    doc::DimStyle style = filled_text_style();
    b.drawing.dim_styles.push_back(style);
    doc::Text text;
    text.text = "10";
    text.insertion = {4, 0.5, 0};
    const doc::Entity text_record{doc::EntityKind{text}, testing::common_on(), doc::Handle{0x11}};
    // The fill box of an unrotated text is axis-aligned, grown by |DIMGAP| x DIMSCALE.
    const auto box = dimension_text_box(b.drawing, text_record, std::fabs(style.textGap) * style.scale);
    ASSERT_TRUE(box.has_value());
    const double x0 = (*box)[0].x - c.grow, y0 = (*box)[0].y - c.grow;
    const double x1 = (*box)[2].x + c.grow, y1 = (*box)[2].y + c.grow;
    doc::Block block;
    block.name = "*D1";
    doc::Solid solid;
    solid.corners = {doc::Point3{x0, y0, 0}, doc::Point3{x1, y0, 0}, doc::Point3{x0, y1, 0}, doc::Point3{x1, y1, 0}};
    block.store.insert(doc::Entity{doc::EntityKind{solid}, testing::common_on(), doc::Handle{0x10}});
    block.store.insert(text_record);
    EXPECT_EQ(text_fills_through_block(b, block), c.fills) << c.grow;
  }
}

TEST(DimensionScene, LinetypeNames) {
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::Linetype dashed = doc::Linetype::simple("Dashed", "", {0.5, -0.25});
  drawing.linetypes.push_back(dashed);
  drawing.linetypes.push_back(doc::Linetype{"Continuous", "", {}});
  doc::Layer layer;
  layer.name = "Dims";
  layer.linetype = "DASHED";
  drawing.layers.push_back(layer);
  const doc::Linetype own = doc::Linetype::simple("Own", "", {1.0, -1.0});
  EXPECT_EQ(dimension_linetype_by_name(&own, "Dims", drawing, "ByBlock"), &own);
  ASSERT_NE(dimension_linetype_by_name(&own, "Dims", drawing, "BYLAYER"), nullptr);
  EXPECT_EQ(dimension_linetype_by_name(&own, "Dims", drawing, "BYLAYER")->name, "Dashed");
  EXPECT_EQ(dimension_linetype_by_name(&own, "Dims", drawing, "Continuous"), nullptr);
  EXPECT_EQ(dimension_linetype_by_name(&own, "Dims", drawing, "missing"), nullptr);
  EXPECT_EQ(dimension_linetype_by_name(&own, "Nowhere", drawing, "ByLayer"), nullptr);
}

// Dimension lines take DIMCLRD against the dimension's own colour and DIMLWD
// (-3 the LWDEFAULT rule, -2 the dimension's lineweight, a width, any other
// value the layer's width or else the LWDEFAULT rule, or 0 with lineweights
// off); extension lines keep their own colour.
TEST(DimensionScene, DimensionLineColourAndLineweight) {
  struct Case {
    const char* what;
    std::int16_t dimlwd;
    std::optional<std::int64_t> lwdefault;
    bool show;
    float weight;
    std::optional<std::int16_t> layer_width = std::nullopt;  // layer "0"'s own lineweight
  };
  const Case cases[] = {
      {"default from LWDEFAULT", -3, 35, true, 0.35f},
      {"default without LWDEFAULT", -3, std::nullopt, true, 0.25f},
      {"lineweights off", -3, 35, false, 0.0f},
      {"a width", 50, std::nullopt, true, 0.5f},
      {"211, the widest width", 211, std::nullopt, true, 2.11f},
      {"by block: the dimension's", -2, std::nullopt, true, 0.7f},
      {"by layer: the layer's width", -1, 35, true, 0.18f, 18},
      {"beyond 211: the layer's width", 300, 35, true, 0.18f, 18},
      {"by layer, the layer without a width: LWDEFAULT", -1, 35, true, 0.35f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::DrawingBuilder b;
    b.drawing.header.remove("LWDEFAULT");
    if (c.lwdefault) b.drawing.header.set("LWDEFAULT", doc::HeaderValue::integer(*c.lwdefault));
    if (c.layer_width) {
      const auto layer = b.drawing.layer_index("0");
      ASSERT_TRUE(layer);
      b.drawing.layers.items_mut()[*layer].lineweight = doc::Lineweight::value(*c.layer_width);
    }
    doc::DimStyle style = doc::DimStyle::standard();
    style.name = "Lw";
    style.dimLineweight = c.dimlwd;
    style.dimLineColor = doc::Color::by_block();
    style.extLineColor = doc::Color::index(5);
    style.extLineweight = 13;  // DIMLWE: extension lines keep their own width
    b.drawing.dim_styles.push_back(style);
    auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
    d.style_name = "Lw";
    doc::EntityCommon red = testing::common_on();
    red.color = doc::Color::index(1);
    red.lineweight = doc::Lineweight::value(70);
    b.add(d, red);
    SceneOptions options = SceneOptions::svg_plot(true);
    options.show_lineweights = c.show;
    options.draw_text = false;
    const Scene scene = testing::build_model(b.drawing, options);
    std::size_t red_lines = 0, blue_lines = 0;
    for (const SceneItem& item : scene.items) {
      if (item.kind != SceneItemKind::Polyline) continue;
      if (item.rgb == std::array<std::uint8_t, 3>{255, 0, 0}) {
        ++red_lines;
        EXPECT_FLOAT_EQ(item.lineweight, c.weight);
      }
      if (item.rgb == std::array<std::uint8_t, 3>{0, 0, 255}) {
        ++blue_lines;
        EXPECT_FLOAT_EQ(item.lineweight, c.show ? 0.13f : 0.0f);
      }
    }
    EXPECT_GT(red_lines, 0u);
    EXPECT_GT(blue_lines, 0u);
  }
}

// Each extension line takes its own linetype (DIMLTEX1 for the one at the
// first point, DIMLTEX2 for the one at the second): the dashed one breaks
// into pieces, the other stays one line.
TEST(DimensionScene, ExtensionLinesTakeTheirOwnLinetypes) {
  for (const bool first_dashed : {true, false}) {
    SCOPED_TRACE(first_dashed);
    testing::DrawingBuilder b;
    b.drawing.linetypes.push_back(doc::Linetype::simple("Dashed", "", {0.25, -0.25}));
    doc::DimStyle style = doc::DimStyle::standard();
    style.name = "Ext";
    style.extLineColor = doc::Color::index(5);
    (first_dashed ? style.extLinetype1 : style.extLinetype2) = "Dashed";
    b.drawing.dim_styles.push_back(style);
    auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
    d.style_name = "Ext";
    b.add(d);
    SceneOptions options = SceneOptions::svg_plot(true);
    options.draw_text = false;
    const Scene scene = testing::build_model(b.drawing, options);
    std::size_t at_first = 0, at_second = 0;
    for (std::size_t i = 0; i < scene.items.size(); ++i) {
      if (scene.items[i].rgb != std::array<std::uint8_t, 3>{0, 0, 255}) continue;
      const auto pts = testing::points_of(scene, i);
      if (std::all_of(pts.begin(), pts.end(), [](Vec2 p) { return std::fabs(p.x) < 1e-9; })) ++at_first;
      if (std::all_of(pts.begin(), pts.end(), [](Vec2 p) { return std::fabs(p.x - 10) < 1e-9; })) ++at_second;
    }
    EXPECT_EQ(at_first > 1, first_dashed);
    EXPECT_EQ(at_second > 1, !first_dashed);
    EXPECT_GE(std::min(at_first, at_second), 1u);
  }
}

// The text fill takes DIMTFILLCLR: ByBlock is the dimension's own colour
// (red), ByLayer its layer's (cyan), a colour index itself (green).
TEST(DimensionScene, TextFillColourByBlockByLayerOrItsOwn) {
  using Rgb3 = std::array<std::uint8_t, 3>;
  const struct {
    doc::Color fill;
    Rgb3 rgb;
  } cases[] = {{doc::Color::by_block(), {255, 0, 0}}, {doc::Color::by_layer(), {0, 255, 255}},
               {doc::Color::index(3), {0, 255, 0}}};
  for (const auto& c : cases) {
    testing::DrawingBuilder b;
    doc::Layer layer;
    layer.name = "Dims";
    layer.color = doc::Color::index(4);
    b.drawing.layers.push_back(layer);
    doc::DimStyle style = doc::DimStyle::standard();
    style.name = "Filled";
    style.textFill = 2;
    style.textFillColor = c.fill;
    b.drawing.dim_styles.push_back(style);
    auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
    d.style_name = "Filled";
    doc::EntityCommon red = testing::common_on("Dims");
    red.color = doc::Color::index(1);
    b.add(d, red);
    const Scene scene = testing::build_model(b.drawing);
    // The fill around the text at (5, 3), not the arrowheads at the ends.
    std::vector<Rgb3> fills;
    for (std::size_t i = 0; i < scene.items.size(); ++i) {
      const auto pts = testing::points_of(scene, i);
      if (scene.items[i].kind == SceneItemKind::Triangles &&
          std::all_of(pts.begin(), pts.end(), [](Vec2 p) { return p.x > 2 && p.x < 8; }))
        fills.push_back(scene.items[i].rgb);
    }
    EXPECT_EQ(fills, std::vector<Rgb3>{c.rgb});
  }
}

// Only the block's first 64 texts get a fill: 66 texts, each apart from the
// others, give 64 masks.
TEST(DimensionScene, BlockTextFillsStopAtSixtyFourTexts) {
  testing::DrawingBuilder b;
  doc::DimStyle style = doc::DimStyle::standard();
  style.name = "Masked";
  style.textFill = 1;
  b.drawing.dim_styles.push_back(style);
  doc::Block block;
  block.name = "*D2";
  for (std::uint64_t i = 0; i < 66; ++i) {
    doc::Text text;
    text.text = "10";
    text.insertion = {static_cast<double>(i) * 5.0, 0.5, 0};
    block.store.insert(doc::Entity{doc::EntityKind{text}, testing::common_on(), doc::Handle{0x10 + i}});
  }
  b.drawing.blocks.insert(block);
  auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
  d.style_name = "Masked";
  d.block_name = "*D2";
  b.add(d);
  const Scene scene = testing::build_model(b.drawing);
  std::size_t masks = 0;
  for (const SceneItem& item : scene.items) masks += item.kind == SceneItemKind::Mask ? 1 : 0;
  EXPECT_EQ(masks, 64u);
}

// A dimension on layer 0 inside a block takes the reference's layer: its
// ByLayer dimension line is drawn in that layer's colour (4, cyan).
TEST(DimensionScene, LayerZeroInsideABlockTakesTheReferencesLayer) {
  testing::DrawingBuilder b;
  doc::Layer layer;
  layer.name = "Dims";
  layer.color = doc::Color::index(4);
  b.drawing.layers.push_back(layer);
  doc::DimStyle style = doc::DimStyle::standard();
  style.name = "Layered";
  style.dimLineColor = doc::Color::by_layer();
  style.textAbove = 1;
  b.drawing.dim_styles.push_back(style);
  auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
  d.style_name = "Layered";
  doc::Block block;
  block.name = "B";
  block.store.insert(doc::Entity{doc::EntityKind{d}, testing::common_on(), doc::Handle{0x10}});
  b.drawing.blocks.insert(block);
  doc::Insert insert;
  insert.block_name = "B";
  b.add(insert, testing::common_on("Dims"));
  const Scene scene = testing::build_model(b.drawing);
  std::size_t lines = 0;
  for (std::size_t i = 0; i < scene.items.size(); ++i) {
    const auto pts = testing::points_of(scene, i);
    if (scene.items[i].kind != SceneItemKind::Polyline || pts.size() != 2 || pts[0].y != 3.0 || pts[1].y != 3.0)
      continue;
    ++lines;
    EXPECT_EQ(scene.items[i].rgb, (std::array<std::uint8_t, 3>{0, 255, 255}));
  }
  EXPECT_EQ(lines, 1u);
}

// A dimension drawn through its block moves the block's content by the
// dimension's clone point (2, 5), and its text fill with it.
TEST(DimensionScene, BlockContentAndTextFillMoveByTheClonePoint) {
  auto build = [](Vec2 clone) {
    testing::DrawingBuilder b;
    doc::DimStyle style = filled_text_style();
    b.drawing.dim_styles.push_back(style);
    doc::Block block;
    block.name = "*D1";
    block.store.insert(doc::Entity{doc::EntityKind{testing::line(0, 0, 10, 0)}, testing::common_on(), doc::Handle{0x10}});
    doc::Text text;
    text.text = "10";
    text.insertion = {4, 0.5, 0};
    block.store.insert(doc::Entity{doc::EntityKind{text}, testing::common_on(), doc::Handle{0x11}});
    b.drawing.blocks.insert(block);
    auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
    d.style_name = "Filled";
    d.block_name = "*D1";
    d.clone_point = {clone.x, clone.y, 0};
    b.add(d);
    return testing::build_model(b.drawing);
  };
  const Scene still = build({0, 0});
  const Scene moved = build({2, 5});
  ASSERT_GE(moved.items.size(), 2u);
  const auto line = testing::points_of(moved, 0);
  ASSERT_EQ(line.size(), 2u);
  expect_near(line[0], {2, 5});
  expect_near(line[1], {12, 5});
  ASSERT_EQ(moved.items[1].kind, SceneItemKind::Triangles);
  ASSERT_EQ(still.items[1].kind, SceneItemKind::Triangles);
  const auto a = testing::points_of(still, 1), m = testing::points_of(moved, 1);
  ASSERT_EQ(a.size(), m.size());
  for (std::size_t i = 0; i < a.size(); ++i) expect_near(m[i], a[i] + Vec2{2, 5});
}

// The lines of a text frame (DIMGAP below 0) are drawn once each, after the
// text fill.
TEST(DimensionScene, FrameLinesAreDrawnOnceAfterTheFill) {
  testing::DrawingBuilder b;
  doc::DimStyle style = doc::DimStyle::standard();
  style.name = "Framed";
  style.textGap = -0.09;
  style.textFill = 2;
  style.textFillColor = doc::Color::index(3);
  b.drawing.dim_styles.push_back(style);
  auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
  d.style_name = "Framed";
  b.add(d);
  const DimensionGraphics g = build_dimension_entity(b.drawing, d);
  ASSERT_EQ(g.over_mask.size(), 4u);
  const Scene scene = testing::build_model(b.drawing);
  std::size_t fill = scene.items.size();
  for (std::size_t i = 0; i < scene.items.size(); ++i)
    if (scene.items[i].rgb == std::array<std::uint8_t, 3>{0, 255, 0}) fill = i;
  ASSERT_LT(fill, scene.items.size());
  for (const std::size_t k : g.over_mask) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < scene.items.size(); ++i)
      if (scene.items[i].kind == SceneItemKind::Polyline && testing::points_of(scene, i) == g.polylines[k]) at.push_back(i);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_GT(at[0], fill);
  }
}

// Through its block, a dimension's text fill keeps one DIMGAP scaled by the
// dimension scale around the text: at scale 2.5 the fill is 2 * 0.09 * 1.5
// wider than at scale 1.
TEST(DimensionScene, BlockTextFillMarginFollowsTheDimensionScale) {
  auto fill_width = [](double scale, std::optional<double> dimscale = std::nullopt) {
    testing::DrawingBuilder b;
    if (dimscale) b.drawing.header.set("DIMSCALE", doc::HeaderValue::real(*dimscale));
    doc::DimStyle style = doc::DimStyle::standard();
    style.name = "Filled";
    style.scale = scale;
    style.textFill = 2;
    style.textFillColor = doc::Color::index(3);
    b.drawing.dim_styles.push_back(style);
    doc::Block block;
    block.name = "*D1";
    doc::Text text;
    text.text = "10";
    text.insertion = {4, 0.5, 0};
    block.store.insert(doc::Entity{doc::EntityKind{text}, testing::common_on(), doc::Handle{0x11}});
    b.drawing.blocks.insert(block);
    auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
    d.style_name = "Filled";
    d.block_name = "*D1";
    b.add(d);
    const Scene scene = testing::build_model(b.drawing);
    for (std::size_t i = 0; i < scene.items.size(); ++i) {
      if (scene.items[i].kind != SceneItemKind::Triangles) continue;
      double lo = INFINITY, hi = -INFINITY;
      for (const Vec2 p : testing::points_of(scene, i)) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
      return hi - lo;
    }
    return 0.0;
  };
  const double one = fill_width(1.0);
  ASSERT_GT(one, 0.18);
  EXPECT_NEAR(fill_width(2.5) - one, 2 * 0.09 * 1.5, 1e-9);
  // A style scale that is not positive gives way to a positive DIMSCALE; when
  // that is not positive either, the margin is the gap times 1.
  EXPECT_NEAR(fill_width(0.0, 2.5) - one, 2 * 0.09 * 1.5, 1e-9);
  EXPECT_NEAR(fill_width(-1.0, 0.0), one, 1e-9);
  EXPECT_NEAR(fill_width(0.0, -2.0), one, 1e-9);
  EXPECT_NEAR(fill_width(2.5, 4.0) - one, 2 * 0.09 * 1.5, 1e-9);  // the style's own scale first
}

// DIMSCALE stored as text counts when the style's own scale is not positive.
TEST(DimensionScene, DimensionScaleFromTheHeader) {
  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.header.set("DIMSCALE", doc::HeaderValue::text("2.5"));
  doc::DimStyle style = doc::DimStyle::standard();
  style.scale = 0.0;
  EXPECT_EQ(dimension_scale(drawing, &style), 2.5);
  style.scale = 3.0;
  EXPECT_EQ(dimension_scale(drawing, &style), 3.0);
  drawing.header.set("DIMSCALE", doc::HeaderValue::text("big"));
  style.scale = -1.0;
  EXPECT_EQ(dimension_scale(drawing, &style), 1.0);
}

// A dimension draws its block while nested less than 16 deep, and its
// definition points at depth 16.
TEST(DimensionScene, DeepDimensionsAreDrawnFromTheirPoints) {
  for (const int levels : {15, 16}) {
    SCOPED_TRACE(levels);
    testing::DrawingBuilder b;
    doc::Block dim_block;  // a marker line far from the definition points
    dim_block.name = "*D1";
    dim_block.store.insert(doc::Entity{doc::EntityKind{testing::line(100, 100, 101, 100)},
                                       testing::common_on(), doc::Handle{0x10}});
    b.drawing.blocks.insert(dim_block);
    auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
    d.block_name = "*D1";
    for (int level = levels; level >= 1; --level) {
      doc::Block block;
      block.name = "L" + std::to_string(level);
      if (level == levels) {
        block.store.insert(doc::Entity{doc::EntityKind{d}, testing::common_on(), doc::Handle{0x20}});
      } else {
        doc::Insert inner;
        inner.block_name = "L" + std::to_string(level + 1);
        block.store.insert(doc::Entity{doc::EntityKind{inner}, testing::common_on(), doc::Handle{0x20}});
      }
      b.drawing.blocks.insert(block);
    }
    doc::Insert top;
    top.block_name = "L1";
    b.add(top);
    const Scene scene = testing::build_model(b.drawing);
    ASSERT_FALSE(scene.items.empty());
    EXPECT_EQ(scene.bounds.max_x > 50.0, levels == 15);  // the block's marker line
  }
}

// The records of a dimension's block count against the build's nested-record
// limit like those of any block: the record past the limit is not drawn and
// the scene is marked truncated.
TEST(DimensionScene, BlockRecordsStopAtTheNestedRecordLimit) {
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::Block block;
  block.name = "*D1";
  block.store.insert(doc::Entity{doc::EntityKind{testing::line(0, 0, 1, 0)}, testing::common_on(), doc::Handle{0x10}});
  block.store.insert(doc::Entity{doc::EntityKind{testing::line(0, 1, 1, 1)}, testing::common_on(), doc::Handle{0x11}});
  drawing.blocks.insert(block);
  auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
  d.block_name = "*D1";
  const doc::Entity record{doc::EntityKind{d}, testing::common_on(), doc::Handle{0x20}};
  BuildContext build{SceneOptions::svg_plot(true)};
  for (const std::uint64_t before : {std::uint64_t{0}, kNestedRecordLimit - 1}) {
    SCOPED_TRACE(before);
    std::atomic<std::uint64_t> vertices{0};
    std::atomic<std::uint64_t> nested{before};
    SceneBuilder builder(build, drawing, vertices, &nested, nullptr, kModeScreen);
    build_record(builder, default_entity_context(drawing, 9), record);
    EXPECT_EQ(builder.scene.items.size(), before == 0 ? 2u : 1u);
    EXPECT_EQ(builder.scene.truncated, before != 0);
  }
}

// A line record goes before the text fill when it retraces, in the same
// direction, a segment of a polyline drawn over the mask; a text always does.
TEST(DimensionFrame, LinesRetracingTheMaskedSymbolGoBeforeTheTextFill) {
  DimensionGraphics g;
  g.polylines = {{{0, 0}, {1, 0}}, {{5, 5}, {6, 5}, {7, 6}}};
  g.polyline_classes = {0, 0};
  g.over_mask = {1, 7};  // an index past the polylines is skipped
  const struct {
    doc::Line line;
    bool before;
  } cases[] = {{testing::line(5, 5, 6, 5), true},  {testing::line(6, 5, 7, 6), true},
               {testing::line(6, 5, 5, 5), false}, {testing::line(0, 0, 1, 0), false},
               {testing::line(5, 5, 7, 6), false}, {testing::line(5, 5, 6, 5.1), false},
               // Within a millionth of the symbol's points the line still retraces it.
               {testing::line(5 + 4e-7, 5, 6, 5 - 4e-7), true}, {testing::line(5, 5 + 2e-6, 6, 5), false}};
  for (const auto& c : cases) {
    const doc::Entity record{doc::EntityKind{c.line}, {}, doc::Handle{1}};
    EXPECT_EQ(text_fill_goes_before(record, g), c.before) << c.line.start.x << ", " << c.line.start.y;
  }
  const doc::Entity text{doc::EntityKind{doc::Text{}}, {}, doc::Handle{2}};
  EXPECT_TRUE(text_fill_goes_before(text, g));
}

}  // namespace
}  // namespace vorn::render

namespace vorn::render {
namespace {

// The sides of a dimension text's fill box: its first edge runs along the
// reading direction, its second across it.
struct BoxSides {
  Vec2 along;
  Vec2 across;
};

BoxSides box_sides(const std::array<Vec2, 4>& q) { return {q[1] - q[0], q[3] - q[0]}; }

// The reading direction of the box is the record's rotation, or for aligned
// and fit TEXT the direction towards its alignment point; MTEXT has a box
// too, and the margin grows every side.
TEST(DimensionFrame, TextBoxFollowsTheReadingDirection) {
  const doc::Drawing drawing = doc::Drawing::new_default();
  struct Case {
    const char* what;
    std::uint8_t alignment;
    std::optional<geom::Point3> alignment_point;
    double rotation;
    Vec2 direction;
  };
  const Case cases[] = {
      {"left: the rotation", 0, geom::Point3{0, 8, 0}, 0.0, {1, 0}},
      {"aligned: towards the alignment point", 3, geom::Point3{0, 8, 0}, 0.0, {0, 1}},
      {"fit: towards the alignment point", 5, geom::Point3{-8, 0, 0}, 0.0, {-1, 0}},
      {"aligned on its insertion point: the rotation", 3, geom::Point3{0, 0, 0}, kPi / 2, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc::Text text;
    text.text = "10";
    text.height = 1.0;
    text.rotation = c.rotation;
    text.horizontal_alignment = c.alignment;
    text.alignment_point = c.alignment_point;
    const auto box = dimension_text_box(drawing, doc::Entity{doc::EntityKind{text}, testing::common_on(), {}}, 0.0);
    ASSERT_TRUE(box);
    const BoxSides s = box_sides(*box);
    ASSERT_GT(s.along.length(), 0.1);
    EXPECT_NEAR(s.along.x / s.along.length(), c.direction.x, 1e-9);
    EXPECT_NEAR(s.along.y / s.along.length(), c.direction.y, 1e-9);
    EXPECT_NEAR(dot(s.along, s.across), 0.0, 1e-9);
  }

  doc::MText mtext;
  mtext.content = "10";
  mtext.height = 1.0;
  mtext.rotation = kPi / 2;
  const doc::Entity record{doc::EntityKind{mtext}, testing::common_on(), {}};
  const auto tight = dimension_text_box(drawing, record, 0.0);
  const auto grown = dimension_text_box(drawing, record, 0.5);
  ASSERT_TRUE(tight);
  ASSERT_TRUE(grown);
  const BoxSides t = box_sides(*tight), g = box_sides(*grown);
  EXPECT_NEAR(t.along.x, 0.0, 1e-9);
  EXPECT_GT(t.along.y, 0.1);
  EXPECT_NEAR(g.along.length() - t.along.length(), 1.0, 1e-9);
  EXPECT_NEAR(g.across.length() - t.across.length(), 1.0, 1e-9);

  // A record that is not a text has no box.
  EXPECT_FALSE(dimension_text_box(drawing, doc::Entity{doc::EntityKind{testing::line(0, 0, 1, 0)}, testing::common_on(), {}}, 0.0));
}

}  // namespace
}  // namespace vorn::render
