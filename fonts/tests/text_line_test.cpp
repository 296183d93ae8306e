#include "vorn/fonts/text_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "../../libs/shx/tests/shx_builder.h"
#include "vorn/fonts/font_face.h"
#include "vorn/fonts/shx.h"
#include "vorn/fonts/stroke_font.h"

namespace vorn::fonts {
namespace {

TextLineParams params_at(geom::Vec2 p, double height) {
  TextLineParams params;
  params.first_point = p;
  params.height = height;
  return params;
}

TEST(TextLine, LeftBaselineStrokeA) {
  const auto layout = layout_text_line(StyleFont::stroke(), "A", params_at({10, 20}, 6));
  ASSERT_EQ(layout.geometry.polylines.size(), 2u);
  EXPECT_EQ(layout.geometry.polylines[0], (Polyline{{10, 20}, {12, 26}, {14, 20}}));
  EXPECT_EQ(layout.geometry.polylines[1], (Polyline{{11, 23}, {13, 23}}));
  EXPECT_EQ(layout.box_min, (geom::Vec2{10, 18}));
  EXPECT_EQ(layout.box_max, (geom::Vec2{14, 26}));
  EXPECT_DOUBLE_EQ(layout.geometry.width, 4.0);
}

TEST(TextLine, HorizontalJustificationsUseTheReferencePoint) {
  TextLineParams right = params_at({0, 0}, 6);
  right.halign = TextHAlign::Right;
  right.second_point = geom::Vec2{10, 20};
  const auto r = layout_text_line(StyleFont::stroke(), "A", right);
  EXPECT_DOUBLE_EQ(r.box_min.x, 6.0);
  EXPECT_DOUBLE_EQ(r.box_max.x, 10.0);

  // Left with any vertical justification but Baseline is placed at the second point.
  TextLineParams left_top = params_at({0, 0}, 6);
  left_top.valign = TextVAlign::Top;
  left_top.second_point = geom::Vec2{10, 20};
  const auto lt = layout_text_line(StyleFont::stroke(), "A", left_top);
  EXPECT_EQ(lt.geometry.polylines[0][0], (geom::Vec2{10, 14}));
  left_top.valign = TextVAlign::Baseline;
  EXPECT_EQ(layout_text_line(StyleFont::stroke(), "A", left_top).geometry.polylines[0][0], (geom::Vec2{0, 0}));

  TextLineParams center = params_at({10, 0}, 6);
  center.halign = TextHAlign::Center;
  const auto c = layout_text_line(StyleFont::stroke(), "A", center);
  EXPECT_DOUBLE_EQ(c.box_min.x, 8.0);
  EXPECT_DOUBLE_EQ(c.box_max.x, 12.0);
}

TEST(TextLine, VerticalJustifications) {
  struct Case {
    TextVAlign valign;
    double min_y;
  };
  for (const Case& c : {Case{TextVAlign::Baseline, -2.0}, Case{TextVAlign::Bottom, 0.0}, Case{TextVAlign::Middle, -5.0},
                        Case{TextVAlign::Top, -8.0}}) {
    TextLineParams p = params_at({0, 0}, 6);
    p.valign = c.valign;
    p.halign = TextHAlign::Center;
    const auto l = layout_text_line(StyleFont::stroke(), "A", p);
    EXPECT_DOUBLE_EQ(l.box_min.y, c.min_y) << static_cast<int>(c.valign);
  }
  TextLineParams middle = params_at({0, 0}, 6);
  middle.halign = TextHAlign::Middle;
  middle.valign = TextVAlign::Top;  // ignored
  const auto m = layout_text_line(StyleFont::stroke(), "A", middle);
  // Middle centres the text on the point both ways: "A" is 4 wide.
  EXPECT_DOUBLE_EQ(m.box_min.x, -2.0);
  EXPECT_DOUBLE_EQ(m.box_max.x, 2.0);
  EXPECT_DOUBLE_EQ(m.geometry.polylines[0][1].y, 3.0);
  EXPECT_DOUBLE_EQ(m.geometry.polylines[0][0].y, -3.0);
  // The ink of "g" reaches from -2 to 4 units: its middle, not half its top, lands on the point.
  const auto g = layout_text_line(StyleFont::stroke(), "g", middle);
  double lo = 1e300;
  double hi = -1e300;
  for (const auto& line : g.geometry.polylines)
    for (const auto& q : line) {
      lo = std::min(lo, q.y);
      hi = std::max(hi, q.y);
    }
  EXPECT_DOUBLE_EQ(lo, -3.0);
  EXPECT_DOUBLE_EQ(hi, 3.0);
  const auto spaces = layout_text_line(StyleFont::stroke(), "  ", middle);
  EXPECT_DOUBLE_EQ(spaces.box_max.y, 3.0);
}

TEST(TextLine, AlignedAndFitBetweenTwoPoints) {
  TextLineParams aligned = params_at({0, 0}, 6);
  aligned.halign = TextHAlign::Aligned;
  aligned.second_point = geom::Vec2{0, 10};
  const auto fitted = fit_text_line(StyleFont::stroke(), "AB", aligned);
  EXPECT_NEAR(fitted.rotation, std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(fitted.height, 6.25, 1e-12);

  TextLineParams fit = params_at({0, 0}, 6);
  fit.halign = TextHAlign::Fit;
  fit.second_point = geom::Vec2{20, 0};
  const auto f = fit_text_line(StyleFont::stroke(), "AB", fit);
  EXPECT_NEAR(f.width_factor, 20.0 / 9.6, 1e-12);
  EXPECT_DOUBLE_EQ(f.height, 6.0);
  const auto laid = layout_text_line(StyleFont::stroke(), "AB", fit);
  EXPECT_NEAR(laid.box_max.x, 20.0, 1e-9);
  // The style's own width factor is part of the natural width, so the fitted
  // factor is the same whatever the style gave: "AB" is 19.2 wide at factor 2.
  fit.width_factor = 2.0;
  EXPECT_NEAR(fit_text_line(StyleFont::stroke(), "AB", fit).width_factor, 20.0 / 9.6, 1e-12);
  EXPECT_NEAR(layout_text_line(StyleFont::stroke(), "AB", fit).box_max.x, 20.0, 1e-9);

  // An unusable height is taken as 1 before it is stretched: "AB" is 1.6 wide there.
  TextLineParams flat = params_at({0, 0}, 0.0);
  flat.halign = TextHAlign::Aligned;
  flat.second_point = geom::Vec2{16, 0};
  EXPECT_NEAR(fit_text_line(StyleFont::stroke(), "AB", flat).height, 10.0, 1e-12);

  // A direction below the x axis is brought into [0, 2pi).
  TextLineParams down = params_at({0, 0}, 6);
  down.halign = TextHAlign::Aligned;
  down.second_point = geom::Vec2{0, -10};
  EXPECT_NEAR(fit_text_line(StyleFont::stroke(), "AB", down).rotation, 1.5 * std::numbers::pi, 1e-12);

  // A direction a hair below the x axis wraps to 2pi in floating point: it is taken as 0.
  TextLineParams hair = params_at({0, 0}, 6);
  hair.halign = TextHAlign::Aligned;
  hair.second_point = geom::Vec2{10, -1e-17};
  EXPECT_EQ(fit_text_line(StyleFont::stroke(), "AB", hair).rotation, 0.0);

  TextLineParams same = params_at({3, 4}, 6);
  same.halign = TextHAlign::Aligned;
  same.second_point = geom::Vec2{3, 4};
  const auto s = layout_text_line(StyleFont::stroke(), "A", same);
  EXPECT_EQ(s.geometry.polylines[0][0], (geom::Vec2{3, 4}));
}

TEST(TextLine, BackwardsRotationAndBadNumbers) {
  TextLineParams back = params_at({0, 0}, 6);
  back.backwards = true;
  const auto b = layout_text_line(StyleFont::stroke(), "A", back);
  EXPECT_DOUBLE_EQ(b.box_min.x, -4.0);
  EXPECT_DOUBLE_EQ(b.box_max.x, 0.0);
  // Upside down mirrors it in its own y direction about the reference point:
  // the apex of "A" points down and the frame spans -height to +descent.
  TextLineParams flipped = params_at({0, 0}, 6);
  flipped.upside_down = true;
  const auto u = layout_text_line(StyleFont::stroke(), "A", flipped);
  EXPECT_EQ(u.geometry.polylines[0], (Polyline{{0, 0}, {2, -6}, {4, 0}}));
  EXPECT_DOUBLE_EQ(u.box_min.y, -6.0);
  EXPECT_DOUBLE_EQ(u.box_max.y, 2.0);

  TextLineParams bad = params_at({0, 0}, 0.0);
  bad.rotation = std::nan("");
  const auto n = layout_text_line(StyleFont::stroke(), "A", bad);
  EXPECT_NEAR(n.box_max.y, 1.0, 1e-12);
  EXPECT_NEAR(n.box_max.x, 4.0 / 6.0, 1e-12);
}

TEST(TextLine, StrokeSpaceWidth) { EXPECT_NEAR(space_width(StyleFont::stroke(), 6.0, 1.0), 5.6, 1e-12); }

// An SHX font 8 units high: "A" advances 10 units, a space 3 (pen up), and
// "-" is a one-unit stroke 7 units up.
StyleFont small_shx_font() {
  auto font = shx::ShxFont::from_bytes(shx::testing::shapes_font(
      {{0, "f", {8, 2, 0}},
       {65, "A", {9, 0, 8, 10, static_cast<unsigned char>(-8), 0, 0, 0}},
       {32, " ", {2, 0x30, 0}},
       {45, "-", {2, 0x74, 1, 0x10, 0}}}));
  EXPECT_TRUE(font.ok());
  auto pair = std::make_shared<const ShxFontPair>(
      ShxFontPair::make(ShxFontRef(std::move(font).value()), nullptr, "", false));
  return StyleFont::shx_pair(std::move(pair));
}

// Each font kind lays out, measures and spaces with its own generator; an
// outline face that cannot be used falls back to the stroke font.
TEST(TextLine, EachFontKindUsesItsOwnGenerator) {
  const StyleFont shx = small_shx_font();
  TextLineParams right = params_at({0, 0}, 8);
  right.halign = TextHAlign::Right;
  right.second_point = geom::Vec2{30, 5};
  const auto placed = layout_text_line(shx, "AA", right);
  EXPECT_DOUBLE_EQ(placed.geometry.width, 20.0);
  EXPECT_DOUBLE_EQ(placed.box_min.x, 10.0);
  EXPECT_DOUBLE_EQ(placed.box_max.x, 30.0);
  EXPECT_DOUBLE_EQ(placed.box_min.y, 5.0 - 8.0 / 3.0);  // h / 3 below the baseline
  ASSERT_FALSE(placed.geometry.polylines.empty());
  EXPECT_EQ(placed.geometry.polylines[0][1], (geom::Vec2{10, 13}));  // the apex of the first "A"
  EXPECT_DOUBLE_EQ(measure_text_run(shx, "AA", 4.0, 2.0), 20.0);
  EXPECT_DOUBLE_EQ(space_width(shx, 8.0, 1.0), 3.0);
  EXPECT_DOUBLE_EQ(space_width(shx, 4.0, 2.0), 3.0);

  // Bytes that are no font: every call takes the stroke font's answer.
  const StyleFont unusable =
      StyleFont::outline_face(FontFace{std::make_shared<const FontBytes>(FontBytes(64, 0x5A)), 0});
  const auto fallback = layout_text_line(unusable, "A", params_at({10, 20}, 6));
  const auto stroke = layout_text_line(StyleFont::stroke(), "A", params_at({10, 20}, 6));
  EXPECT_EQ(fallback.geometry.polylines, stroke.geometry.polylines);
  EXPECT_EQ(fallback.box_min, stroke.box_min);
  EXPECT_DOUBLE_EQ(measure_text_run(unusable, "AB", 6.0, 1.0), measure_stroke_text("AB", 6.0, 1.0));
  EXPECT_NEAR(space_width(unusable, 6.0, 1.0), 5.6, 1e-12);
}

// Middle centres the ink without overflowing: a stroke 7/8 of a height of
// 1.2e308 up lies above half the largest double, where lo + hi would be
// infinite; halving first puts it on the reference line.
TEST(TextLine, MiddleOfInkNearTheLargestNumbers) {
  TextLineParams middle = params_at({0, 0}, 1.2e308);
  middle.halign = TextHAlign::Middle;
  const auto dash = layout_text_line(small_shx_font(), "-", middle);
  ASSERT_EQ(dash.geometry.polylines.size(), 1u);
  for (const geom::Vec2& p : dash.geometry.polylines[0]) {
    EXPECT_TRUE(std::isfinite(p.x)) << p.x;
    EXPECT_EQ(p.y, 0.0);
  }
}

// Box corners with a coordinate that is not finite are left out: a width
// factor of 1e308 makes the advance infinite, and the box keeps the corners
// at the start of the text.
TEST(TextLine, BoxSkipsCornersThatAreNotFinite) {
  TextLineParams wide = params_at({0, 0}, 6);
  wide.width_factor = 1e308;
  const auto layout = layout_text_line(StyleFont::stroke(), "A", wide);
  ASSERT_TRUE(std::isinf(layout.geometry.width));
  EXPECT_EQ(layout.box_min, (geom::Vec2{0, -2}));
  EXPECT_EQ(layout.box_max, (geom::Vec2{0, 6}));
}

}  // namespace
}  // namespace vorn::fonts
