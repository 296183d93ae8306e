#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

#include "image_pixels_p.h"
#include "stroke_p.h"
#include "vorn/render/paper.h"
#include "vorn/render/raster.h"
#include "vorn/render/scene.h"

namespace vorn::render {
namespace {

Scene one_polyline(std::vector<Vec2> points, float lineweight, LineStyle style) {
  Scene scene;
  scene.points = std::move(points);
  SceneItem item;
  item.count = static_cast<std::uint32_t>(scene.points.size());
  item.lineweight = lineweight;
  scene.items.push_back(item);
  scene.line_styles.push_back(style);
  return scene;
}

// Paints one image item over a 32 x 16 sheet at one pixel per unit.
std::optional<Pixmap> paint_image_on_sheet(const SceneImage& image) {
  Scene scene;
  scene.images.push_back(image);
  scene.points = {{0, 16}, {32, 16}, {32, 0}, {0, 0}};
  SceneItem item;
  item.kind = SceneItemKind::Image;
  item.count = 4;
  scene.items.push_back(item);
  return paint_scene_raster(scene, RasterTarget{{16, 8}, 1.0, 32, 16}, RasterStyle{});
}

TEST(StrokeExpansion, ThinLinesStayAndWideOnesBecomeOutlines) {
  Scene thin = one_polyline({{0, 0}, {10, 0}}, 0.25f, {0, 1, 0});
  Scene::expand_styled_strokes(thin, 1.0);
  EXPECT_EQ(thin.items[0].kind, SceneItemKind::Polyline);
  EXPECT_TRUE(thin.line_styles.empty());
  Scene wide = one_polyline({{0, 0}, {10, 0}}, 0.26f, {0, 2, 0});
  Scene::expand_styled_strokes(wide, 1.0);
  EXPECT_EQ(wide.items[0].kind, SceneItemKind::Triangles);
  const Scene again = wide;
  Scene::expand_styled_strokes(wide, 1.0);  // a second pass changes nothing
  EXPECT_EQ(wide.fill_points, again.fill_points);
}

TEST(StrokeExpansion, SinglePointCaps) {
  EXPECT_EQ(stroke_outline_with_caps_joins(std::vector<Vec2>{{0, 0}}, 2, 0, 1.0).size(), 12u);  // square, 4 triangles
  EXPECT_TRUE(stroke_outline_with_caps_joins(std::vector<Vec2>{{0, 0}}, 1, 0, 1.0).empty());
}

// A width of zero, below zero or not a number gives no outline at all, not
// triangles of no area.
TEST(StrokeExpansion, NoOutlineWithoutAWidth) {
  const std::vector<Vec2> segment{{0, 0}, {10, 0}};
  for (const double h : {0.0, -0.5, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_TRUE(stroke_outline_with_caps_joins(segment, 2, 1, h).empty()) << h;
  EXPECT_TRUE(stroke_outline_with_caps_joins(std::vector<Vec2>{}, 2, 1, 0.5).empty());
}

// Points so far apart that their difference overflows give directions that
// are not numbers: round joins and caps there add nothing, and every
// triangle that is emitted is finite.
TEST(StrokeExpansion, OverflowingSegmentsGiveOnlyFiniteTriangles) {
  const std::vector<Vec2> points{{0, 0}, {1e308, 0}, {-1e308, 1}};
  for (const std::uint8_t join : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{3}, std::uint8_t{4}}) {
    const auto outline = stroke_outline_with_caps_joins(points, 3, join, 0.5);
    EXPECT_EQ(outline.size() % 3, 0u);
    for (const Vec2 p : outline) EXPECT_TRUE(p.is_finite()) << int(join);
  }
  std::vector<Vec2> fan;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  round_fan_triangles(fan, {0, 0}, 1.0, {nan, 0}, {0, 1});
  EXPECT_TRUE(fan.empty());
}

bool covered(const std::vector<Vec2>& triangles, Vec2 q) {
  const auto cross = [](Vec2 u, Vec2 v) { return u.x * v.y - u.y * v.x; };
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const Vec2 a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    const double d1 = cross(b - a, q - a), d2 = cross(c - b, q - b), d3 = cross(a - c, q - c);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    if (!(neg && pos)) return true;
  }
  return false;
}

// A closed outline (last point on the first) is stroked on all its sides,
// the closing one too: 0.25 inside and outside the middle of each side of a
// 10 x 10 square lie under a stroke of half width 0.5, the centre does not.
TEST(StrokeExpansion, ClosedOutlineStrokesItsClosingSide) {
  const std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  for (const std::uint8_t join : {std::uint8_t{1}, std::uint8_t{2}}) {
    SCOPED_TRACE(int(join));
    const auto outline = stroke_outline_with_caps_joins(square, 1, join, 0.5);
    for (const Vec2 q : {Vec2{5, 0.25}, Vec2{5, -0.25}, Vec2{9.75, 5}, Vec2{10.25, 5}, Vec2{5, 9.75}, Vec2{5, 10.25},
                         Vec2{0.25, 5}, Vec2{-0.25, 5}})
      EXPECT_TRUE(covered(outline, q)) << q.x << ' ' << q.y;
    EXPECT_FALSE(covered(outline, {5, 5}));
  }
}

TEST(StrokeExpansion, MiterLimitGivesBevelOnHairpins) {
  const double a = 5.0 * geom::kPi / 180.0;
  const std::vector<Vec2> hairpin{{0, 0}, {10, 0}, {10 - 10 * std::cos(a), 10 * std::sin(a)}};
  const auto miter = stroke_outline_with_caps_joins(hairpin, 1, 1, 0.5);
  const auto bevel = stroke_outline_with_caps_joins(hairpin, 1, 2, 0.5);
  EXPECT_EQ(miter.size(), bevel.size());
}

// The miter point of a turn with inner angle θ lies r = 1 / sin(θ / 2) half
// widths from the corner: 7.66 at 15° keeps the miter, 14.3 at 8° exceeds the
// limit of 10 and falls back to the bevel.
TEST(StrokeExpansion, MiterLimitIsTenHalfWidths) {
  struct Case {
    double degrees;
    bool miter;
  };
  const Case cases[] = {{15.0, true}, {8.0, false}};
  const double h = 0.5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    const double a = c.degrees * geom::kPi / 180.0;
    const std::vector<Vec2> turn{{0, 0}, {10, 0}, {10 - 10 * std::cos(a), 10 * std::sin(a)}};
    const auto miter = stroke_outline_with_caps_joins(turn, 1, 1, h);
    const auto bevel = stroke_outline_with_caps_joins(turn, 1, 2, h);
    EXPECT_EQ(miter.size(), bevel.size() + (c.miter ? 3u : 0u));
    const double r = 1.0 / std::sin(a / 2.0);
    // The tip sits on the outer (right) side, on the bisector pointing away from the turn.
    const Vec2 tip = Vec2{10, 0} + Vec2{std::cos(a / 2.0), -std::sin(a / 2.0)} * (r * h);
    const bool found = std::any_of(miter.begin(), miter.end(), [&](Vec2 p) { return distance(p, tip) < 1e-9; });
    EXPECT_EQ(found, c.miter);
  }
}

// On the plot side a styled fill becomes its pattern at 1 / paper scale
// drawing units per millimetre: at 25.4 units per millimetre a 10 x 10 square
// holds 254 periods of vertical bars a third filled, and half of the
// checkerboard cells. A solid fill style keeps the plain fill.
TEST(StrokeExpansion, FillStylesBecomePatternsAtThePaperScale) {
  struct Case {
    std::uint8_t fill;
    bool patterned;
    double area;
  };
  const Case cases[] = {{2, true, 50.0}, {9, true, 100.0 / 3.0}, {1, false, 100.0}};
  const std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 0}, {10, 10}, {0, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.fill));
    Scene scene;
    scene.fill_points = square;
    SceneItem item;
    item.kind = SceneItemKind::Triangles;
    item.count = 6;
    scene.items.push_back(item);
    LineStyle style;
    style.fill = c.fill;
    scene.line_styles.push_back(style);
    Scene::expand_styled_strokes(scene, 25.4);
    ASSERT_EQ(scene.items.size(), 1u);
    ASSERT_EQ(scene.items[0].kind, SceneItemKind::Triangles);
    const auto points = scene.item_points(scene.items[0]);
    EXPECT_EQ(points.size() > 6, c.patterned);
    double area = 0.0;
    for (std::size_t i = 0; i + 2 < points.size(); i += 3)
      area += cross(points[i + 1] - points[i], points[i + 2] - points[i]) / 2.0;
    EXPECT_NEAR(area, c.area, 1e-6);
  }
}

TEST(FillStylePattern, CrosshatchStripsAndBudget) {
  const std::vector<Vec2> tri{{0, 0}, {10, 0}, {0, 10}};
  std::uint64_t budget = 2'000'000;
  const auto pattern = fill_style_pattern(tri, 3, budget, 1.0);
  ASSERT_TRUE(pattern);
  EXPECT_FALSE(pattern->empty());
  std::uint64_t tiny = 3;
  EXPECT_FALSE(fill_style_pattern(tri, 3, tiny, 1.0));
}

// The share of a 10 x 10 mm square each pattern covers, from its family table:
// a checkerboard keeps every other 0.5 mm cell, square dots 0.2 mm of every
// 0.5 mm both ways, bars a third of every millimetre (crosshatch: two families
// of 0.2 mm strips, their triangles counted once each).
TEST(FillStylePattern, PatternsCoverTheShareTheirFamiliesGive) {
  struct Case {
    std::uint8_t fill;
    double area;
  };
  const Case cases[] = {{2, 50.0}, {5, 100.0 / 3.0}, {8, 16.0}, {9, 100.0 / 3.0}, {3, 40.0}};
  const std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 0}, {10, 10}, {0, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.fill));
    std::uint64_t budget = 2'000'000;
    const auto pattern = fill_style_pattern(square, c.fill, budget, 1.0);
    ASSERT_TRUE(pattern);
    double area = 0.0;
    for (std::size_t i = 0; i + 2 < pattern->size(); i += 3) {
      const double a = cross((*pattern)[i + 1] - (*pattern)[i], (*pattern)[i + 2] - (*pattern)[i]) / 2.0;
      EXPECT_GT(a, 0.0);  // every emitted triangle runs counter-clockwise
      area += a;
    }
    EXPECT_NEAR(area, c.area, 1e-6);
  }
}

// The slanted, diamond, bar, dot and checkerboard patterns lie in their
// bands: every point of the pattern projects on each family normal into
// [i K, i K + w], and the pattern covers about the share w / K (squared for
// cells). Horizontal bars are bands across y, vertical bars across x; the
// checkerboard keeps the cells whose band numbers sum to an even number.
TEST(FillStylePattern, SlantsAndDiamondsLieInTheirBands) {
  const double h = std::sqrt(0.5);
  struct Case {
    std::uint8_t fill;
    std::vector<Vec2> normals;
    double period, width, area;
    bool even_cells = false;
  };
  const Case cases[] = {
      {4, {{h, h}, {h, -h}}, 0.7, 0.35, 25.0},
      {6, {{h, h}}, 1.0, 1.0 / 3.0, 100.0 / 3.0},
      {7, {{h, -h}}, 1.0, 1.0 / 3.0, 100.0 / 3.0},
      {5, {{0, 1}}, 1.0, 1.0 / 3.0, 100.0 / 3.0},
      {9, {{1, 0}}, 1.0, 1.0 / 3.0, 100.0 / 3.0},
      {8, {{1, 0}, {0, 1}}, 0.5, 0.2, 16.0},
      {2, {{1, 0}, {0, 1}}, 0.5, 0.5, 50.0, true},
  };
  const std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 0}, {10, 10}, {0, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.fill));
    std::uint64_t budget = 2'000'000;
    const auto pattern = fill_style_pattern(square, c.fill, budget, 1.0);
    ASSERT_TRUE(pattern);
    ASSERT_FALSE(pattern->empty());
    double area = 0.0;
    for (std::size_t i = 0; i + 2 < pattern->size(); i += 3) {
      const Vec2 a = (*pattern)[i], b = (*pattern)[i + 1], d = (*pattern)[i + 2];
      area += cross(b - a, d - a) / 2.0;
      double band_sum = 0.0;
      for (const Vec2& n : c.normals) {
        // One band holds the whole triangle.
        const double band = std::floor((dot(n, a) + dot(n, b) + dot(n, d)) / 3.0 / c.period);
        band_sum += band;
        for (const Vec2 p : {a, b, d}) {
          EXPECT_GE(dot(n, p), band * c.period - 1e-9);
          EXPECT_LE(dot(n, p), band * c.period + c.width + 1e-9);
        }
      }
      if (c.even_cells) {
        EXPECT_EQ(std::fmod(std::fabs(band_sum), 2.0), 0.0);
      }
    }
    EXPECT_NEAR(area, c.area, 1.5);
  }
}

// A round join of a quarter turn is a fan of six 15-degree steps on the
// outer side of the corner, each point one half width from it.
TEST(StrokeExpansion, RoundJoinIsAFanOfFifteenDegreeSteps) {
  const std::vector<Vec2> corner{{0, 0}, {10, 0}, {10, 10}};
  const auto outline = stroke_outline_with_caps_joins(corner, 1, 3, 1.0);
  ASSERT_EQ(outline.size(), (2 * 2 + 6) * 3u);  // two segments of two triangles, then the fan
  for (std::size_t i = 12; i < outline.size(); i += 3) {
    EXPECT_EQ(outline[i], (Vec2{10, 0}));
    for (std::size_t k = 1; k < 3; ++k) {
      const Vec2 q = outline[i + k];
      EXPECT_NEAR(distance(q, Vec2{10, 0}), 1.0, 1e-12);
      EXPECT_GE(q.x, 10.0 - 1e-12);  // the outer side: below and right of the corner
      EXPECT_LE(q.y, 1e-12);
    }
    const Vec2 a = outline[i + 1] - outline[i], b = outline[i + 2] - outline[i];
    EXPECT_NEAR(std::acos(std::clamp(dot(a, b), -1.0, 1.0)), geom::kPi / 12, 1e-9);
  }
}

// A diamond join of a quarter turn is the bevel triangle and a second one
// reaching one half width out along the bisector of the outer corner:
// (10, 0) + (sqrt 1/2, -sqrt 1/2).
TEST(StrokeExpansion, DiamondJoinPointsOutAlongTheBisector) {
  const std::vector<Vec2> corner{{0, 0}, {10, 0}, {10, 10}};
  const auto outline = stroke_outline_with_caps_joins(corner, 1, 4, 1.0);
  ASSERT_EQ(outline.size(), (2 * 2 + 2) * 3u);  // two segments of two triangles, then the join's two
  const double k = std::sqrt(0.5);
  const bool tip = std::any_of(outline.begin() + 12, outline.end(),
                               [&](Vec2 p) { return distance(p, Vec2{10 + k, -k}) < 1e-12; });
  EXPECT_TRUE(tip);
}

// Miter joins meet at the exact outer corners of a closed square; object
// ends (0) take round caps reaching one half width past the ends.
TEST(StrokeExpansion, MiterCornersAndRoundCaps) {
  const std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  const auto outline = stroke_outline_with_caps_joins(square, 1, 1, 0.5);
  for (const Vec2 corner : {Vec2{-0.5, -0.5}, Vec2{10.5, -0.5}, Vec2{10.5, 10.5}, Vec2{-0.5, 10.5}}) {
    const bool found =
        std::any_of(outline.begin(), outline.end(), [&](Vec2 p) { return distance(p, corner) < 1e-12; });
    EXPECT_TRUE(found) << corner.x << ", " << corner.y;
  }
  const auto capped = stroke_outline_with_caps_joins(std::vector<Vec2>{{0, 0}, {10, 0}}, 0, 2, 0.5);
  double min_x = 0.0, max_x = 0.0;
  for (const Vec2 p : capped) {
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
  }
  EXPECT_NEAR(min_x, -0.5, 1e-12);
  EXPECT_NEAR(max_x, 10.5, 1e-12);
}

// Far from the origin a band number plus one rounds back to itself: the
// bands and cells are still walked one by one, as many as were counted
// against the budget, and the pass ends.
TEST(FillStylePattern, FarFromTheOriginTheBandWalkEnds) {
  for (const std::uint8_t fill : {std::uint8_t{9}, std::uint8_t{2}}) {
    SCOPED_TRACE(int(fill));
    const double far = 1e17;  // one step of a double is 16 here
    const std::vector<Vec2> tri{{far, far}, {far + 64, far}, {far, far + 64}};
    std::uint64_t budget = 2'000'000;
    const auto pattern = fill_style_pattern(tri, fill, budget, 1.0);
    ASSERT_TRUE(pattern);
    EXPECT_LT(budget, 2'000'000u);
    for (const Vec2 p : *pattern) EXPECT_TRUE(p.is_finite());
  }
}

// Crosshatch: strips 0.2 mm wide every millimetre along y and along x, in
// drawing units of 1 / paper scale millimetres.
TEST(FillStylePattern, CrosshatchStripsMeasureInMillimetres) {
  for (const double paper_scale : {1.0, 25.4}) {
    SCOPED_TRACE(paper_scale);
    const double u = 1.0 / paper_scale;
    const std::vector<Vec2> tri{{0, 0}, {10 * u, 0}, {0, 10 * u}};
    std::uint64_t budget = 2'000'000;
    const auto pattern = fill_style_pattern(tri, 3, budget, u);
    ASSERT_TRUE(pattern);
    ASSERT_FALSE(pattern->empty());
    auto in_strip = [&](double v) {
      const double cell = v / u - std::floor(v / u + 1e-9);
      return cell <= 0.2 + 1e-9 || cell >= 1.0 - 1e-9;
    };
    for (std::size_t i = 0; i + 2 < pattern->size(); i += 3) {
      bool along_y = true, along_x = true;
      for (std::size_t k = i; k < i + 3; ++k) {
        along_y = along_y && in_strip((*pattern)[k].y);
        along_x = along_x && in_strip((*pattern)[k].x);
      }
      EXPECT_TRUE(along_y || along_x) << (*pattern)[i].x << ", " << (*pattern)[i].y;
    }
  }
}

TEST(Paper, NamesAndAliases) {
  EXPECT_EQ(paper_size_by_name("Letter")->name, "ANSI A (8.50 x 11.00 Inches)");
  EXPECT_EQ(paper_size_by_name("a-size")->name, "ANSI A (8.50 x 11.00 Inches)");
  EXPECT_EQ(paper_size_by_name("Tabloid")->name, "ANSI B (11.00 x 17.00 Inches)");
  ASSERT_TRUE(paper_size_by_name("ISO-A2"));  // a hyphen counts for nothing, like a space
  EXPECT_EQ(paper_size_by_name("ISO-A2")->width_mm, 420.0);
  EXPECT_EQ(paper_size_by_name("iso_a4 (210.00x297.00mm)")->width_mm, 210.0);
  // Unicode white space (an ideographic space, a thin space) is removed too.
  ASSERT_TRUE(paper_size_by_name("ISO\u3000A3"));
  EXPECT_EQ(paper_size_by_name("ISO\u3000A3")->width_mm, 297.0);
  ASSERT_TRUE(paper_size_by_name("ANSI\u2009B"));
  EXPECT_EQ(paper_size_by_name("ANSI\u2009B")->width_mm, 279.4);
  EXPECT_FALSE(paper_size_by_name("A\u00E94"));
  EXPECT_FALSE(paper_size_by_name(""));
  EXPECT_EQ(paper_table().size(), 25u);
}

TEST(Paper, ModelSpacePageSetupFollowsUnits) {
  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.header.set("INSUNITS", doc::HeaderValue::integer(4));
  doc::PageSetup setup = model_space_page_setup(drawing);
  EXPECT_EQ(setup.paper_name, "ISO A4 (210.00 x 297.00 MM)");
  EXPECT_EQ(setup.paper_units, 1);
  drawing.header.set("INSUNITS", doc::HeaderValue::integer(1));
  setup = model_space_page_setup(drawing);
  EXPECT_EQ(setup.paper_name, "ANSI A (8.50 x 11.00 Inches)");
  EXPECT_EQ(setup.paper_units, 0);
}

// Units without a paper of their own fall back on MEASUREMENT.
TEST(Paper, ModelSpacePaperByUnitsAndMeasurement) {
  struct Case {
    std::optional<std::int64_t> insunits;
    std::optional<std::int64_t> measurement;
    bool metric;
  };
  const Case cases[] = {
      {0, 1, true},   {0, 0, false}, {std::nullopt, 1, true}, {std::nullopt, std::nullopt, false},
      {24, 1, false}, {20, 0, true}, {10, 1, false},          {11, 0, true},
      {25, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.insunits.value_or(-1) << " / " << c.measurement.value_or(-1));
    doc::Drawing drawing = doc::Drawing::new_default();
    drawing.header.remove("INSUNITS");
    drawing.header.remove("MEASUREMENT");
    if (c.insunits) drawing.header.set("INSUNITS", doc::HeaderValue::integer(*c.insunits));
    if (c.measurement) drawing.header.set("MEASUREMENT", doc::HeaderValue::integer(*c.measurement));
    const doc::PageSetup setup = model_space_page_setup(drawing);
    EXPECT_EQ(setup.paper_name, c.metric ? "ISO A4 (210.00 x 297.00 MM)" : "ANSI A (8.50 x 11.00 Inches)");
    EXPECT_EQ(setup.paper_units, c.metric ? 1 : 0);
  }
}

TEST(Paper, PlotArea) {
  doc::PageSetup setup;
  setup.plot_area = "Window";
  setup.window = {1, 1, 1, 1};
  EXPECT_FALSE(resolve_plot_area(setup).window);
  setup.window = {0, 0, 5, 5};
  EXPECT_TRUE(resolve_plot_area(setup).window);
  setup.plot_area = "layout";
  setup.fit_to_paper = true;
  const auto area = resolve_plot_area(setup);
  EXPECT_FALSE(area.fit_to_paper);
  EXPECT_FALSE(area.custom_scale);
  setup.fit_to_paper = false;
  setup.scale = 1.0000000001;
  EXPECT_FALSE(resolve_plot_area(setup).custom_scale);
  setup.scale = 1.001;
  EXPECT_TRUE(resolve_plot_area(setup).custom_scale);
}

// What a page setup's plot area, fit flag and scale resolve to.
TEST(Paper, PlotAreaTable) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    const char* area;
    std::array<double, 4> window;
    bool fit;
    double scale;
    bool window_out, fit_out, custom_out;
  };
  const Case cases[] = {
      {"window, corners swapped", "WINDOW", {5, 6, 1, 2}, false, 2.0, true, false, true},
      {"window fitted: no custom scale", "window", {0, 0, 5, 5}, true, 2.0, true, true, false},
      {"window of zero height", "window", {0, 3, 5, 3}, false, 2.0, false, false, true},
      {"window with a corner not finite", "window", {0, 0, kInf, 5}, true, 1.0, false, false, false},
      {"window whose width overflows", "window", {-1.7e308, 0, 1.7e308, 5}, false, 1.0, true, false, false},
      {"extents fitted", "Extents", {0, 0, 0, 0}, true, 2.0, false, true, false},
      {"layout fitted: 1:1", "layout", {0, 0, 0, 0}, true, 2.0, false, false, false},
      {"scale not positive", "layout", {0, 0, 0, 0}, false, -2.0, false, false, false},
      {"scale not finite", "extents", {0, 0, 0, 0}, false, kInf, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc::PageSetup setup;
    setup.plot_area = c.area;
    setup.window = c.window;
    setup.fit_to_paper = c.fit;
    setup.scale = c.scale;
    setup.centered = c.fit;
    const ResolvedPlotArea area = resolve_plot_area(setup);
    EXPECT_EQ(area.window, c.window_out);
    EXPECT_EQ(area.fit_to_paper, c.fit_out);
    EXPECT_EQ(area.custom_scale, c.custom_out);
    EXPECT_EQ(area.center, c.fit);
    EXPECT_EQ(area.scale, c.scale);
    if (c.window_out) {
      EXPECT_EQ(area.window_min_x, std::min(c.window[0], c.window[2]));
      EXPECT_EQ(area.window_min_y, std::min(c.window[1], c.window[3]));
      EXPECT_EQ(area.window_max_x, std::max(c.window[0], c.window[2]));
      EXPECT_EQ(area.window_max_y, std::max(c.window[1], c.window[3]));
    }
  }
}

TEST(Raster, PaintsLinesMasksAndEncodesPng) {
  Scene scene;
  scene.points = {{-10, 0}, {10, 0}};
  SceneItem line;
  line.count = 2;
  line.rgb = {255, 0, 0};
  scene.items.push_back(line);
  SceneItem transparent = line;
  transparent.transparency = 95;
  scene.items.push_back(transparent);
  const RasterTarget target{{0, 0}, 1.0, 32, 16};
  const auto pixmap = paint_scene_raster(scene, target, RasterStyle{});
  ASSERT_TRUE(pixmap);
  const std::uint8_t* middle = &pixmap->bytes[(8 * 32 + 16) * 4];
  EXPECT_GT(middle[0], 200);
  EXPECT_LT(middle[1], 128);
  EXPECT_EQ(pixmap->bytes[0], 255);  // background white
  EXPECT_FALSE(paint_scene_raster(scene, RasterTarget{{0, 0}, 1.0, 0, 16}, RasterStyle{}));
  Pixmap masked = *pixmap;
  mask_outside_rect(masked, 0, 0, 1000, 1000);
  EXPECT_EQ(masked.bytes, pixmap->bytes);
  mask_outside_rect(masked, 0, 0, 16, 16);
  EXPECT_EQ(masked.bytes[(8 * 32 + 20) * 4 + 1], 255);
  const auto png = scene_image_to_png(*pixmap);
  ASSERT_TRUE(png);
  EXPECT_EQ((*png)[1], 'P');
}

// Transparency above 90 paints as 90 (alpha 26); a mask paints the background
// at full opacity whatever its own transparency; an image of fade 100 leaves
// the sheet as it was.
TEST(Raster, TransparencyMasksAndFadedImages) {
  const auto paint_line = [](std::uint8_t transparency) {
    Scene scene;
    scene.points = {{0, 8}, {32, 8}};
    SceneItem line;
    line.count = 2;
    line.rgb = {0, 0, 0};
    line.transparency = transparency;
    scene.items.push_back(line);
    return paint_scene_raster(scene, RasterTarget{{16, 8}, 1.0, 32, 16}, RasterStyle{});
  };
  const auto at90 = paint_line(90);
  const auto at95 = paint_line(95);
  ASSERT_TRUE(at90 && at95);
  EXPECT_EQ(at95->bytes, at90->bytes);
  // Black at alpha 26 over white: 255 - 26 over the line's middle row.
  const int middle = (7 * 32 + 16) * 4;
  EXPECT_NEAR(at90->bytes[middle] + at90->bytes[middle + 4 * 32], 2 * 255 - 26, 2);

  // A black fill over the whole sheet, then a mask over it: the mask paints
  // the background, whatever its own colour and transparency.
  const std::vector<Vec2> sheet = {{0, 0}, {32, 0}, {32, 16}, {0, 0}, {32, 16}, {0, 16}};
  Scene masked;
  masked.fill_points = sheet;
  masked.fill_points.insert(masked.fill_points.end(), sheet.begin(), sheet.end());
  SceneItem fill;
  fill.kind = SceneItemKind::Triangles;
  fill.count = 6;
  fill.rgb = {0, 0, 0};
  masked.items.push_back(fill);
  const auto black = paint_scene_raster(masked, RasterTarget{{16, 8}, 1.0, 32, 16}, RasterStyle{});
  ASSERT_TRUE(black);
  EXPECT_EQ(black->bytes[middle], 0) << "the fill alone paints the sheet";
  SceneItem mask;
  mask.kind = SceneItemKind::Mask;
  mask.count = 6;
  mask.rgb = {255, 0, 0};
  mask.transparency = 50;
  masked.items.push_back(mask);
  const auto cleared = paint_scene_raster(masked, RasterTarget{{16, 8}, 1.0, 32, 16}, RasterStyle{});
  ASSERT_TRUE(cleared);
  EXPECT_TRUE(std::all_of(cleared->bytes.begin(), cleared->bytes.end(), [](std::uint8_t b) { return b == 255; }));
  // On a coloured sheet the mask paints that colour, red, green and blue in place.
  RasterStyle tinted;
  tinted.background_r = 200;
  tinted.background_g = 40;
  tinted.background_b = 10;
  const auto tinted_mask = paint_scene_raster(masked, RasterTarget{{16, 8}, 1.0, 32, 16}, tinted);
  ASSERT_TRUE(tinted_mask);
  EXPECT_EQ((std::array<int, 4>{tinted_mask->bytes[middle], tinted_mask->bytes[middle + 1],
                                tinted_mask->bytes[middle + 2], tinted_mask->bytes[middle + 3]}),
            (std::array<int, 4>{200, 40, 10, 255}));

  auto pixels = std::make_shared<PixelBuffer>();
  pixels->width = 4;
  pixels->height = 4;
  for (int i = 0; i < 16; ++i) pixels->bytes.insert(pixels->bytes.end(), {0, 0, 0, 255});
  SceneImage image;
  image.pixels = pixels;
  image.origin = {0, 16};
  image.u_step = {8, 0};
  image.v_step = {0, -4};
  image.fade = 100;
  const auto faded = paint_image_on_sheet(image);
  ASSERT_TRUE(faded);
  EXPECT_TRUE(std::all_of(faded->bytes.begin(), faded->bytes.end(), [](std::uint8_t b) { return b == 255; }));
}

// Image pixels by intensity: below 100 each colour channel is pulled toward
// grey, round((c - 128) × intensity / 100 + 128); at 100 a buffer marked
// premultiplied is painted as it is, and skipped when its bytes fall short.
// A map without an inverse paints nothing.
TEST(Raster, ImagePixelsByIntensityAndPremultipliedBuffers) {
  const auto uniform = [](std::array<std::uint8_t, 4> rgba, bool premultiplied, std::size_t pixels = 32 * 16) {
    auto buffer = std::make_shared<PixelBuffer>();
    buffer->width = 32;
    buffer->height = 16;
    buffer->premultiplied = premultiplied;
    for (std::size_t i = 0; i < pixels; ++i) buffer->bytes.insert(buffer->bytes.end(), rgba.begin(), rgba.end());
    buffer->bytes.shrink_to_fit();  // a read past the bytes is one past the allocation
    return buffer;
  };
  SceneImage image;
  image.origin = {0, 16};
  image.u_step = {1, 0};
  image.v_step = {0, -1};
  const auto middle = [](const Pixmap& pixmap) {
    const std::uint8_t* p = &pixmap.bytes[(8 * 32 + 16) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  struct Case {
    const char* what;
    SharedPixels pixels;
    std::uint8_t intensity;
    Vec2 u_step;
    std::array<int, 3> rgb;
  };
  const Case cases[] = {
      {"half intensity", uniform({200, 0, 255, 255}, false), 50, {1, 0}, {164, 64, 192}},
      {"no intensity", uniform({200, 0, 255, 255}, false), 0, {1, 0}, {128, 128, 128}},
      // 64 + 255 × (1 - 128/255) over the white sheet; taken as straight it would be 159.
      {"premultiplied", uniform({64, 0, 0, 128}, true), 100, {1, 0}, {191, 127, 127}},
      {"premultiplied, short", uniform({64, 0, 0, 128}, true, 32 * 16 - 1), 100, {1, 0}, {255, 255, 255}},
      // An opaque premultiplied buffer below full intensity is faded like a straight one.
      {"premultiplied, half intensity", uniform({200, 0, 255, 255}, true), 50, {1, 0}, {164, 64, 192}},
      {"singular map", uniform({0, 0, 0, 255}, false), 100, {0, 0}, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    image.pixels = c.pixels;
    image.intensity = c.intensity;
    image.u_step = c.u_step;
    const auto pixmap = paint_image_on_sheet(image);
    ASSERT_TRUE(pixmap);
    const auto rgb = middle(*pixmap);
    EXPECT_EQ(rgb, c.rgb);
  }
  // An item after the image without an inverse is still painted.
  image.pixels = uniform({0, 0, 0, 255}, false);
  image.intensity = 100;
  image.u_step = {0, 0};
  Scene scene;
  scene.images.push_back(image);
  scene.points = {{0, 16}, {32, 16}, {32, 0}, {0, 0}, {0, 4}, {32, 4}};
  SceneItem picture;
  picture.kind = SceneItemKind::Image;
  picture.count = 4;
  scene.items.push_back(picture);
  SceneItem line;
  line.first = 4;
  line.count = 2;
  line.rgb = {0, 0, 255};
  scene.items.push_back(line);
  const auto after = paint_scene_raster(scene, RasterTarget{{16, 8}, 1.0, 32, 16}, RasterStyle{});
  ASSERT_TRUE(after);
  int reds = 0;  // the line's pixels lose their red
  for (int y = 0; y < 16; ++y) reds += after->bytes[(static_cast<std::size_t>(y) * 32 + 16) * 4] < 200 ? 1 : 0;
  EXPECT_GT(reds, 0);
}

// PNG output turns premultiplied pixels back into straight alpha:
// c / (a / 255) + 0.5 truncated, a clear pixel stays 0 and an opaque one as
// it is.
TEST(Raster, PngOutputUndoesThePremultipliedAlpha) {
  Pixmap pixmap{{64, 32, 0, 128, 0, 0, 0, 0, 10, 20, 30, 255}, 3, 1};
  const auto png = scene_image_to_png(pixmap);
  ASSERT_TRUE(png);
  const SharedPixels decoded = decode_png_pixels(*png);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->width, 3u);
  EXPECT_EQ(decoded->bytes, (std::vector<std::uint8_t>{128, 64, 0, 128, 0, 0, 0, 0, 10, 20, 30, 255}));
}

// A pixmap whose bytes hold fewer rows than its height is masked over the
// rows it holds and never written past its end.
TEST(Raster, MaskTouchesOnlyTheRowsTheBytesHold) {
  Pixmap short_rows;
  short_rows.width = 4;
  short_rows.height = 8;
  short_rows.bytes.assign(4 * 4 * 2, 0);  // two rows
  mask_outside_rect(short_rows, 1, 1, 3, 8);
  ASSERT_EQ(short_rows.bytes.size(), 32u);
  EXPECT_EQ(short_rows.bytes[0], 0xFF);             // row 0 lies outside
  EXPECT_EQ(short_rows.bytes[(4 + 0) * 4], 0xFF);   // row 1, x 0
  EXPECT_EQ(short_rows.bytes[(4 + 1) * 4], 0x00);   // row 1, x 1 inside
  EXPECT_EQ(short_rows.bytes[(4 + 3) * 4], 0xFF);   // row 1, x 3
  // The rectangle's far edges are outside it: rows 1 and 2 and columns 1 and 2 stay.
  Pixmap full;
  full.width = 4;
  full.height = 4;
  full.bytes.assign(4 * 4 * 4, 0);
  mask_outside_rect(full, 1, 1, 3, 3);
  for (std::uint32_t y = 0; y < 4; ++y)
    for (std::uint32_t x = 0; x < 4; ++x) {
      const bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
      EXPECT_EQ(full.bytes[(y * 4 + x) * 4], inside ? 0x00 : 0xFF) << x << ", " << y;
    }
}

TEST(Raster, PremultiplyRoundsAndChecksSizes) {
  const auto p = premultiply_rgba({200, 100, 0, 128}, 1, 1);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->bytes[0], (200 * 128 + 127) / 255);
  // 1 x 128 / 255 = 0.502 rounds to 1, 2 x 64 / 255 = 0.502 too, 1 x 127 / 255 = 0.498 to 0.
  const auto halves = premultiply_rgba({1, 0, 0, 128, 2, 0, 0, 64, 1, 0, 0, 127}, 3, 1);
  ASSERT_TRUE(halves);
  EXPECT_EQ(halves->bytes[0], 1);
  EXPECT_EQ(halves->bytes[4], 1);
  EXPECT_EQ(halves->bytes[8], 0);
  EXPECT_FALSE(premultiply_rgba({1, 2, 3}, 1, 1));
}

// Clip rings of an image add up: two overlapping rings of opposite turning
// still show the image in their overlap and in each ring alone.
TEST(Raster, ImageClipRingsAddUp) {
  auto pixels = std::make_shared<PixelBuffer>();
  pixels->width = 32;
  pixels->height = 16;
  for (int i = 0; i < 32 * 16; ++i) pixels->bytes.insert(pixels->bytes.end(), {255, 0, 0, 255});
  SceneImage image;
  image.pixels = pixels;
  image.origin = {0, 16};
  image.u_step = {1, 0};
  image.v_step = {0, -1};
  image.clip_rings = {{{2, 2}, {20, 2}, {20, 14}, {2, 14}}, {{12, 2}, {12, 14}, {30, 14}, {30, 2}}};
  const auto pixmap = paint_image_on_sheet(image);
  ASSERT_TRUE(pixmap);
  auto green_at = [&](int x, int y) { return pixmap->bytes[(static_cast<std::size_t>(y) * 32 + x) * 4 + 1]; };
  EXPECT_EQ(green_at(6, 8), 0);     // first ring only
  EXPECT_EQ(green_at(16, 8), 0);    // both rings
  EXPECT_EQ(green_at(26, 8), 0);    // second ring only
  EXPECT_EQ(green_at(31, 8), 255);  // outside both
}

// Line widths: lineweight times pixels per millimetre, at least the minimum
// width; with lineweights hidden every line is the minimum width.
TEST(Raster, LineweightsSetTheStrokeWidth) {
  Scene scene;
  scene.points = {{0, 8}, {32, 8}};
  SceneItem line;
  line.count = 2;
  line.rgb = {255, 0, 0};
  line.lineweight = 0.35f;
  scene.items.push_back(line);
  for (const float ppm : {11.811f, 0.0f}) {
    SCOPED_TRACE(ppm);
    RasterStyle style;
    style.pixels_per_mm = ppm;
    const auto pixmap = paint_scene_raster(scene, RasterTarget{{16, 8}, 1.0, 32, 16}, style);
    ASSERT_TRUE(pixmap);
    double coverage = 0.0;  // red over white: green falls with the coverage
    for (int y = 0; y < 16; ++y)
      coverage += 1.0 - pixmap->bytes[(static_cast<std::size_t>(y) * 32 + 16) * 4 + 1] / 255.0;
    EXPECT_NEAR(coverage, ppm > 0.0f ? 0.35 * 11.811 : 1.0, 0.05);
  }
}

// A point is a 1.5-pixel square from half a pixel above and left of its
// position; a construction line flagged as a ray starts at its base point.
TEST(Raster, PointSquareAndRayStart) {
  Scene scene;
  scene.points = {{16, 8}, {4, 12}, {1, 0}};
  SceneItem point;
  point.kind = SceneItemKind::Point;
  point.count = 1;
  point.rgb = {255, 0, 0};
  scene.items.push_back(point);
  SceneItem ray = point;
  ray.kind = SceneItemKind::ConstructionLine;
  ray.first = 1;
  ray.count = 2;
  ray.construction_flags = 1;
  scene.items.push_back(ray);
  const auto pixmap = paint_scene_raster(scene, RasterTarget{{16, 8}, 1.0, 32, 16}, RasterStyle{});
  ASSERT_TRUE(pixmap);
  auto coverage = [&](int x, int y) {  // red over white: green falls with the coverage
    return 1.0 - pixmap->bytes[(static_cast<std::size_t>(y) * 32 + x) * 4 + 1] / 255.0;
  };
  // The square covers [15.5, 17] x [7.5, 9] in pixels.
  const struct { int x, y; double c; } cases[] = {
      {15, 7, 0.25}, {16, 7, 0.5}, {17, 7, 0.0}, {15, 8, 0.5}, {16, 8, 1.0},
      {17, 8, 0.0},  {15, 9, 0.0}, {16, 9, 0.0}, {14, 8, 0.0}, {16, 6, 0.0},
  };
  for (const auto& c : cases) EXPECT_NEAR(coverage(c.x, c.y), c.c, 0.03) << c.x << ", " << c.y;
  // The ray along +x from (4, 12) lies on pixel row 4 (from y 3.5 to 4.5).
  EXPECT_NEAR(coverage(2, 3) + coverage(2, 4), 0.0, 0.03);
  EXPECT_NEAR(coverage(10, 3) + coverage(10, 4), 1.0, 0.05);
  EXPECT_NEAR(coverage(31, 3) + coverage(31, 4), 1.0, 0.05);
}

// Consecutive thin lines of one colour, alpha and width are stroked as one
// path, so two half-transparent lines on top of each other paint their alpha
// once; a line of another colour between them ends the run, and then each
// paints its own.
TEST(Raster, ThinLinesOfOneColourAreStrokedAsOnePath) {
  const auto paint = [](bool red_between) {
    Scene scene;
    scene.points = {{0, 8}, {32, 8}, {0, 2}, {32, 2}};
    SceneItem line;
    line.count = 2;
    line.rgb = {0, 0, 0};
    line.transparency = 50;
    scene.items.push_back(line);
    if (red_between) {
      SceneItem red = line;
      red.first = 2;
      red.rgb = {255, 0, 0};
      scene.items.push_back(red);
    }
    scene.items.push_back(line);
    return paint_scene_raster(scene, RasterTarget{{16, 8}, 1.0, 32, 16}, RasterStyle{});
  };
  const auto coverage_at_line = [](const Pixmap& p) {  // black over white: ink of the two rows around y 8
    const int middle = (7 * 32 + 16) * 4;
    return 2 * 255 - p.bytes[middle] - p.bytes[middle + 4 * 32];
  };
  const auto batched = paint(false);
  const auto split = paint(true);
  ASSERT_TRUE(batched && split);
  const int alpha = ((100 - 50) * 51 + 10) / 20;
  EXPECT_NEAR(coverage_at_line(*batched), alpha, 3);
  EXPECT_GT(coverage_at_line(*split), coverage_at_line(*batched) + 60);  // painted twice

  // A thin line of the same colour but another transparency starts a run of its own.
  Scene mixed;
  mixed.points = {{0, 8}, {32, 8}, {0, 2}, {32, 2}};
  SceneItem opaque;
  opaque.count = 2;
  opaque.rgb = {0, 0, 0};
  mixed.items.push_back(opaque);
  SceneItem faint = opaque;
  faint.first = 2;
  faint.transparency = 50;
  mixed.items.push_back(faint);
  const auto both = paint_scene_raster(mixed, RasterTarget{{16, 8}, 1.0, 32, 16}, RasterStyle{});
  ASSERT_TRUE(both);
  const int faint_middle = (13 * 32 + 16) * 4;  // the rows around y 2
  EXPECT_NEAR(2 * 255 - both->bytes[faint_middle] - both->bytes[faint_middle + 4 * 32], alpha, 3);
  EXPECT_NEAR(coverage_at_line(*both), 255, 3);
}

// An image is painted along its pixel vectors: with u = (8, -2) per pixel the
// 4 x 4 image's top edge falls from y 16 to y 8 across the sheet, so at
// x 20.5 it lies at y 10.875: (20.5, 14.5) is above it (further than the
// half pixel that the bilinear filter blurs) and (20.5, 4.5) in it.
// The item's transparency fades the whole image: at 50 the alpha is 128.
TEST(Raster, ImagesFollowTheirPixelVectorsAndTransparency) {
  auto pixels = std::make_shared<PixelBuffer>();
  pixels->width = 4;
  pixels->height = 4;
  for (int i = 0; i < 16; ++i) pixels->bytes.insert(pixels->bytes.end(), {0, 0, 0, 255});
  SceneImage image;
  image.pixels = pixels;
  image.origin = {0, 16};
  image.u_step = {8, -2};
  image.v_step = {0, -4};
  struct Case {
    std::uint8_t transparency;
    int above, inside;  // red of the sheet pixels at (20.5, 14.5) and (20.5, 4.5)
  };
  const Case cases[] = {{0, 255, 0}, {50, 255, 127}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.transparency));
    Scene scene;
    scene.images.push_back(image);
    scene.points = {{0, 16}, {32, 16}, {32, 0}, {0, 0}};
    SceneItem item;
    item.kind = SceneItemKind::Image;
    item.count = 4;
    item.transparency = c.transparency;
    scene.items.push_back(item);
    const auto pixmap = paint_scene_raster(scene, RasterTarget{{16, 8}, 1.0, 32, 16}, RasterStyle{});
    ASSERT_TRUE(pixmap);
    EXPECT_EQ(pixmap->bytes[(1 * 32 + 20) * 4], c.above);
    EXPECT_NEAR(pixmap->bytes[(11 * 32 + 20) * 4], c.inside, 1);
  }
}

// Image pixels keep their channels: a uniform image paints its own colour.
TEST(Raster, ImagePixelsKeepTheirChannels) {
  auto pixels = std::make_shared<PixelBuffer>();
  pixels->width = 4;
  pixels->height = 4;
  for (int i = 0; i < 16; ++i) pixels->bytes.insert(pixels->bytes.end(), {30, 200, 90, 255});
  SceneImage image;
  image.pixels = pixels;
  image.origin = {0, 16};
  image.u_step = {8, 0};
  image.v_step = {0, -4};
  const auto pixmap = paint_image_on_sheet(image);
  ASSERT_TRUE(pixmap);
  const std::uint8_t* p = &pixmap->bytes[(8 * 32 + 16) * 4];
  EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{30, 200, 90, 255}));
}

// Every row's sizes agree with the sizes its display name states (inch rows
// at 25.4 mm to the inch), and its name and every alias find that row.
TEST(PaperTable, SizesMatchTheirNamesAndAliasesFindTheirRow) {
  const auto table = paper_table();
  ASSERT_EQ(table.size(), 25u);
  for (const PaperTableRow& row : table) {
    SCOPED_TRACE(std::string(row.name));
    const std::string name(row.name);
    double w = 0.0, h = 0.0;
    char unit[16] = {};
    const auto open = name.find('(');
    ASSERT_NE(open, std::string::npos);
    ASSERT_EQ(std::sscanf(name.c_str() + open, "(%lf x %lf %15[A-Za-z])", &w, &h, unit), 3);
    const bool inches = std::string(unit) == "Inches";
    EXPECT_TRUE(inches || std::string(unit) == "MM");
    EXPECT_EQ(row.unit, inches ? 1 : 0);
    EXPECT_NEAR(row.width_mm, inches ? w * 25.4 : w, 1e-9);
    EXPECT_NEAR(row.height_mm, inches ? h * 25.4 : h, 1e-9);
    EXPECT_LE(row.width_mm, row.height_mm);
    ASSERT_TRUE(paper_size_by_name(row.name));
    EXPECT_EQ(paper_size_by_name(row.name)->name, row.name);
    for (const std::string_view alias : row.aliases) {
      SCOPED_TRACE(std::string(alias));
      ASSERT_TRUE(paper_size_by_name(alias));
      EXPECT_EQ(paper_size_by_name(alias)->name, row.name);
    }
  }
}

// The caps of a wide segment (half width 1 from (0, 0) to (10, 0)): square
// caps extend the outline by the half width, triangle caps end in a point a
// half width out, round caps are a half disc.
TEST(StrokeExpansion, CapShapesCoverTheirArea) {
  const std::vector<Vec2> segment{{0, 0}, {10, 0}};
  auto covered = [](const std::vector<Vec2>& tris, Vec2 p) {
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
      const double c1 = cross(tris[i + 1] - tris[i], p - tris[i]);
      const double c2 = cross(tris[i + 2] - tris[i + 1], p - tris[i + 1]);
      const double c3 = cross(tris[i] - tris[i + 2], p - tris[i + 2]);
      if ((c1 >= 0 && c2 >= 0 && c3 >= 0) || (c1 <= 0 && c2 <= 0 && c3 <= 0)) return true;
    }
    return false;
  };
  struct Case {
    std::uint8_t end;
    Vec2 probe;
    bool inside;
  };
  const Case cases[] = {
      {2, {10.9, 0.9}, true},   {2, {10.9, -0.9}, true},  {2, {-0.9, 0.9}, true},  {2, {-0.9, -0.9}, true},
      {2, {10.5, -0.1}, true},  {2, {-0.5, 0.1}, true},   {2, {11.1, 0.0}, false}, {2, {5.0, 1.1}, false},
      {4, {10.9, 0.0}, true},   {4, {10.5, 0.6}, false},  {4, {-0.9, 0.0}, true},  {4, {-0.5, -0.6}, false},
      {0, {10.7, 0.7}, true},   {0, {10.75, 0.75}, false}, {0, {-0.7, -0.7}, true}, {0, {-0.75, 0.75}, false},
      {1, {10.1, 0.0}, false},  {1, {9.9, 0.9}, true},
  };
  for (const Case& c : cases) {
    const auto tris = stroke_outline_with_caps_joins(segment, c.end, 0, 1.0);
    EXPECT_EQ(covered(tris, c.probe), c.inside) << int{c.end} << " at " << c.probe.x << ", " << c.probe.y;
  }
}


// A triangle with any vertex that does not map to a finite pixel is left out
// whole; the finite triangles of the same item still fill.
TEST(Raster, TrianglesWithAnOffSheetVertexAreSkipped) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const Vec2 bad : {Vec2{nan, 8}, Vec2{8, nan}, Vec2{inf, 8}, Vec2{8, -inf}}) {
    Scene scene;
    // A left-half square from two finite triangles, then one with the bad point
    // last; a second bad triangle has it first.
    scene.fill_points = {{0, 0}, {16, 0}, {16, 16}, {0, 0}, {16, 16}, {0, 16},
                         {20, 0}, {32, 0}, bad,     bad,    {20, 16}, {32, 16}};
    SceneItem fill;
    fill.kind = SceneItemKind::Triangles;
    fill.count = static_cast<std::uint32_t>(scene.fill_points.size());
    fill.rgb = {0, 0, 0};
    scene.items.push_back(fill);
    const auto pixmap = paint_scene_raster(scene, RasterTarget{{16, 8}, 1.0, 32, 16}, RasterStyle{});
    ASSERT_TRUE(pixmap);
    for (int y = 0; y < 16; ++y) {
      EXPECT_EQ(pixmap->bytes[(y * 32 + 4) * 4], 0) << y;
      EXPECT_EQ(pixmap->bytes[(y * 32 + 26) * 4], 255) << y << " " << bad.x << "," << bad.y;
    }
  }
}


// Lines, fills and construction lines that reach millions of pixels past the
// band (a window plot at a high resolution of a detail of a large drawing)
// paint the band exactly as their nearby counterparts do: the part of the
// geometry far outside is cut away before the rasteriser sees it, whose
// fixed-point coordinates would otherwise wrap around.
TEST(Raster, GeometryFarOutsideTheBandPaintsAsNearby) {
  const auto ink = [](const Scene& scene) {  // black over white: ink of the two pixel rows around y 8
    RasterStyle style;
    style.pixels_per_mm = 10.0f;
    const auto pixmap = paint_scene_raster(scene, RasterTarget{{16, 8}, 1.0, 32, 16}, style);
    EXPECT_TRUE(pixmap);
    int total = 0;
    for (int row = 7; row <= 8; ++row)
      for (int x = 0; x < 32; ++x) total += 255 - (pixmap ? pixmap->bytes[(row * 32 + x) * 4] : 255);
    return total;
  };
  const auto line = [](double far, float lineweight) {
    Scene scene;
    scene.points = {{0, 8}, {16 + far, 8}};
    SceneItem item;
    item.count = 2;
    item.lineweight = lineweight;
    scene.items.push_back(item);
    return scene;
  };
  const auto triangle = [](double far) {
    Scene scene;
    scene.fill_points = {{0, 0}, {0, 16}, {far, 8}};
    SceneItem item;
    item.kind = SceneItemKind::Triangles;
    item.count = 3;
    scene.items.push_back(item);
    return scene;
  };
  const auto construction = [](double far, std::uint8_t flags, Vec2 direction) {
    Scene scene;
    scene.points = {{16 + far, 8}, direction};
    SceneItem item;
    item.kind = SceneItemKind::ConstructionLine;
    item.count = 2;
    item.construction_flags = flags;
    scene.items.push_back(item);
    return scene;
  };
  // A black image over the band, clipped by a ring of the triangle's shape.
  const auto clipped_image = [](double far) {
    auto pixels = std::make_shared<PixelBuffer>();
    pixels->width = 32;
    pixels->height = 16;
    pixels->bytes.assign(32 * 16 * 4, 0);
    for (std::size_t i = 3; i < pixels->bytes.size(); i += 4) pixels->bytes[i] = 255;
    SceneImage image;
    image.pixels = pixels;
    image.origin = {0, 16};
    image.u_step = {1, 0};
    image.v_step = {0, -1};
    image.clip_rings = {{{0, 0}, {0, 16}, {far, 8}}};
    Scene scene;
    scene.images.push_back(image);
    scene.points = {{0, 0}, {32, 16}};
    SceneItem item;
    item.kind = SceneItemKind::Image;
    item.count = 2;
    scene.items.push_back(item);
    return scene;
  };
  struct Case {
    const char* what;
    std::function<Scene(double)> make;
  };
  const Case cases[] = {
      {"thin line", [&](double far) { return line(far, 0.0f); }},
      {"wide line", [&](double far) { return line(far, 0.5f); }},
      {"triangle", triangle},
      {"construction line", [&](double far) { return construction(far, 0, {1, 0}); }},
      {"ray towards the band", [&](double far) { return construction(far, 1, {-1, 0}); }},
      {"image clip ring", clipped_image},
  };
  for (const Case& c : cases) {
    const int nearby = ink(c.make(100.0));
    EXPECT_GT(nearby, 30 * 255) << c.what;
    for (const double far : {5e6, 9e6, 3e7, 9.9e7}) EXPECT_NEAR(ink(c.make(far)), nearby, 64) << c.what << " " << far;
  }
  // Pixel points are single precision and thin lines end at 1e8 pixels: a
  // wide line reaching past the one and a thin line past the other are skipped.
  EXPECT_EQ(ink(line(1e39, 0.5f)), 0);
  EXPECT_EQ(ink(line(2e8, 0.0f)), 0);
}

}  // namespace
}  // namespace vorn::render
