#include <gtest/gtest.h>

#include <oneapi/tbb/global_control.h>

#include <cmath>
#include <numbers>

#include "glyph_outline_p.h"
#include "scene_fixture.h"
#include "text_p.h"
#include "vorn/render/raster.h"

namespace vorn::render {
namespace {

using testing::DrawingBuilder;

double triangle_area(std::span<const Vec2> t) {
  double area = 0.0;
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) area += std::fabs(cross(t[i + 1] - t[i], t[i + 2] - t[i])) / 2.0;
  return area;
}

std::vector<Vec2> square(double x, double y, double side) {
  return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
}

TEST(GlyphDetail, FromOutputSizeAndTolerance) {
  using Kind = GlyphDetail::Kind;
  struct Case {
    double tolerance;
    GlyphDetail detail;
  };
  // One font unit maps to one output unit: s = 1.
  const Case cases[] = {{0.0, {Kind::Exact, 0}},      {-1.0, {Kind::Exact, 0}},  {NAN, {Kind::Exact, 0}},
                        {0.25, {Kind::Level, -4}},    {0.2499, {Kind::Exact, 0}}, {4.0, {Kind::Level, 0}},
                        {100.0, {Kind::Level, 4}},    {499.0, {Kind::Level, 6}},  {500.0, {Kind::Box, 0}},
                        {1e9, {Kind::Box, 0}},        {INFINITY, {Kind::Exact, 0}}};
  for (const Case& c : cases) {
    EXPECT_EQ(glyph_detail_for({1.0, 0.0}, {0.0, 0.0}, c.tolerance), c.detail) << c.tolerance;
  }
  EXPECT_EQ(glyph_detail_for({0.0, 0.0}, {0.0, 0.0}, 1.0), GlyphDetail{});
  EXPECT_EQ(glyph_detail_for({INFINITY, 0.0}, {0.0, 0.0}, 1.0), GlyphDetail{});
}

TEST(SimplifyContour, KeepsCornersAndReturnsShortResultsWhole) {
  std::vector<Vec2> ring{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
  const auto simplified = simplify_contour(ring, 0.1);
  EXPECT_EQ(simplified, (std::vector<Vec2>{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}));
  // A point exactly one tolerance off its segment is dropped: only farther ones are kept.
  const std::vector<Vec2> bump{{0, 0}, {1, 0.5}, {2, 0}, {2, 2}, {0, 2}};
  EXPECT_EQ(simplify_contour(bump, 0.5), (std::vector<Vec2>{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}));
  // Five points that simplify to three come back unchanged.
  const std::vector<Vec2> thin{{0, 0}, {1, 0.01}, {2, 0}, {1, -0.01}, {0, 0}};
  EXPECT_EQ(simplify_contour(thin, 0.5), thin);
  const std::vector<Vec2> four{{0, 0}, {1, 0}, {1, 1}, {0, 0}};
  EXPECT_EQ(simplify_contour(four, 10.0), four);
  EXPECT_TRUE(simplify_contour({}, 1.0).empty());
}

// The box of a glyph placed at (3, 4) with font units of 0.01: from the
// corners of its font-unit box when the axes are upright, from its placed
// triangles when the glyph is slanted or turned (the unit square's corners
// worked by hand).
TEST(PlacedGlyphBox, UprightSlantedAndTurned) {
  const auto square = std::make_shared<const std::vector<std::vector<Vec2>>>(
      std::vector<std::vector<Vec2>>{{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}});
  const SharedGlyphOutline outline = build_glyph_outline(square, GlyphDetail{});
  ASSERT_NE(outline, nullptr);
  struct Case {
    const char* what;
    Vec2 x_unit, y_unit;
    SceneBounds box;
  };
  const Case cases[] = {
      {"upright, twice as high", {0.01, 0}, {0, 0.02}, {3, 4, 13, 24}},
      {"slanted back", {0.01, 0}, {-0.005, 0.01}, {-2, 4, 13, 14}},
      {"turned a quarter", {0, 0.01}, {-0.01, 0}, {-7, 4, 3, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SceneBounds box = placed_glyph_box(*outline, c.x_unit, c.y_unit, {3, 4});
    EXPECT_NEAR(box.min_x, c.box.min_x, 1e-9);
    EXPECT_NEAR(box.min_y, c.box.min_y, 1e-9);
    EXPECT_NEAR(box.max_x, c.box.max_x, 1e-9);
    EXPECT_NEAR(box.max_y, c.box.max_y, 1e-9);
  }
}

// At most 1,000,000 distance evaluations per contour. With a tolerance of 0
// every point of an open circle is kept and the ring is closed; splitting
// each arc at its middle costs about 894,000 evaluations for 60,000 points
// and 1,140,000 for 75,000, past the limit, where the input comes back as it is.
TEST(SimplifyContour, GivesUpPastOneMillionEvaluations) {
  for (const std::size_t n : {std::size_t{60'000}, std::size_t{75'000}}) {
    std::vector<Vec2> circle;
    for (std::size_t k = 0; k < n; ++k) {
      const double a = 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
      circle.push_back({1000.0 * std::cos(a), 1000.0 * std::sin(a)});
    }
    const auto simplified = simplify_contour(circle, 0.0);
    EXPECT_EQ(simplified.size(), n == 60'000 ? n + 1 : n) << n;
  }
}

TEST(GlyphOutlineBuild, ValidatesShapesAndFills) {
  using Contours = std::vector<std::vector<Vec2>>;
  auto shared = [](Contours c) { return std::make_shared<const Contours>(std::move(c)); };
  // Square with a square hole, opposite orientation: non-zero leaves the hole.
  std::vector<Vec2> hole{{25, 25}, {25, 75}, {75, 75}, {75, 25}, {25, 25}};
  const auto ring = build_glyph_outline(shared({square(0, 0, 100), hole}), {});
  ASSERT_NE(ring, nullptr);
  EXPECT_NEAR(triangle_area(ring->triangles), 10000.0 - 2500.0, 1e-6);
  // The box level is one rectangle over the bounding box.
  const auto box = build_glyph_outline(shared({{{0, 0}, {10, 0}, {0, 30}}, square(40, 5, 1)}), {GlyphDetail::Kind::Box, 0});
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->triangles.size(), 6u);
  EXPECT_NEAR(triangle_area(box->triangles), 41.0 * 30.0, 1e-6);
  // Level n simplifies every contour at 2^n font units: a bump of 0.5 on one
  // side of a square goes at level 0 (tolerance 1) and stays at level -4.
  const std::vector<Vec2> bumped{{0, 0}, {50, -0.5}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
  const auto coarse = build_glyph_outline(shared({bumped}), {GlyphDetail::Kind::Level, 0});
  ASSERT_NE(coarse, nullptr);
  EXPECT_EQ(coarse->contours->front(), (std::vector<Vec2>{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}));
  EXPECT_NEAR(triangle_area(coarse->triangles), 10000.0, 1e-6);
  const auto fine = build_glyph_outline(shared({bumped}), {GlyphDetail::Kind::Level, -4});
  ASSERT_NE(fine, nullptr);
  EXPECT_EQ(fine->contours->front(), bumped);
  EXPECT_NEAR(triangle_area(fine->triangles), 10025.0, 1e-6);
  // Too many points, or a point too far out: no outline.
  Contours many{std::vector<Vec2>(kGlyphMaxPoints + 1, Vec2{1.0, 1.0})};
  EXPECT_EQ(build_glyph_outline(shared(many), {}), nullptr);
  EXPECT_EQ(build_glyph_outline(shared({{{0, 0}, {1'000'001, 0}, {0, 1}}}), {}), nullptr);
  // Contours of fewer than three points are ignored.
  const auto lines = build_glyph_outline(shared({{{0, 0}, {1, 1}}, {{2, 2}}}), {});
  ASSERT_NE(lines, nullptr);
  EXPECT_TRUE(lines->triangles.empty());
}

// A point past the tessellator's coordinate range makes it report an error;
// the fill then falls back to the even-odd rings of the exact points rather
// than keeping the tessellator's clamped, non-finite triangles.
TEST(GlyphFill, TessellatorErrorFallsBackToTheRings) {
  const std::vector<std::vector<Vec2>> huge{{{0, 0}, {1e39, 0}, {0, 1e39}, {0, 0}}};
  const auto triangles = fill_glyph_outlines_tessellated(huge);
  ASSERT_FALSE(triangles.empty());
  for (const Vec2 p : triangles) EXPECT_TRUE(p.is_finite()) << p.x << ", " << p.y;
  EXPECT_NEAR(triangle_area(triangles) / 5e77, 1.0, 1e-12);
}

// More points than a glyph may have, or points spread wider than 1,000,000,
// are not tessellated: the even-odd rings fill them, so the overlap of two
// squares stays open.
TEST(GlyphFill, TooManyPointsFillEvenOdd) {
  auto dense_square = [](double x, double y) {
    std::vector<Vec2> ring;
    const int per_side = static_cast<int>(kGlyphMaxPoints / 8) + 1;
    for (int side = 0; side < 4; ++side)
      for (int i = 0; i < per_side; ++i) {
        const double t = 10.0 * i / per_side;
        const Vec2 corner[4] = {{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}};
        const Vec2 along[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        ring.push_back(corner[side] + along[side] * t);
      }
    ring.push_back({x, y});
    return ring;
  };
  const std::vector<std::vector<Vec2>> overlapping{dense_square(0, 0), dense_square(5, 5)};
  ASSERT_GT(overlapping[0].size() + overlapping[1].size(), kGlyphMaxPoints);
  EXPECT_NEAR(triangle_area(fill_glyph_outlines(overlapping)), 150.0, 1e-6);
  // So are contours with a point farther than 1,000,000 from the first one.
  const std::vector<std::vector<Vec2>> spread{square(0, 0, 10), square(5, 5, 10), square(1'000'001, 0, 1)};
  EXPECT_NEAR(triangle_area(fill_glyph_outlines(spread)), 151.0, 1e-6);
  const std::vector<std::vector<Vec2>> near{square(0, 0, 10), square(5, 5, 10), square(999'000, 0, 1)};
  EXPECT_NEAR(triangle_area(fill_glyph_outlines(near)), 176.0, 1e-3);
}

TEST(GlyphFill, NonZeroUnionAndPrecisionFarFromOrigin) {
  const std::vector<std::vector<Vec2>> overlapping{square(0, 0, 10), square(5, 5, 10)};
  EXPECT_NEAR(triangle_area(fill_glyph_outlines_tessellated(overlapping)), 175.0, 1e-6);
  const std::vector<std::vector<Vec2>> far{square(1e7 + 0.125, 1e7 + 0.25, 0.5)};
  const auto triangles = fill_glyph_outlines(far);
  ASSERT_EQ(triangles.size(), 6u);
  EXPECT_NEAR(triangle_area(triangles), 0.25, 1e-9);
  for (const Vec2 p : triangles) {
    EXPECT_TRUE(p.x == 1e7 + 0.125 || p.x == 1e7 + 0.625) << p.x;
    EXPECT_TRUE(p.y == 1e7 + 0.25 || p.y == 1e7 + 0.75) << p.y;
  }
  EXPECT_TRUE(fill_glyph_outlines({}).empty());
}

// A drawing with one outline-font style "Sans" and `count` rotated texts.
doc::Drawing text_drawing(int count, const char* content = "HoHo") {
  DrawingBuilder b;
  doc::TextStyle style;
  style.name = "Sans";
  style.font = "DejaVuSans.ttf";
  b.drawing.text_styles.push_back(style);
  for (int i = 0; i < count; ++i) {
    doc::Text text;
    text.text = content;
    text.style = "Sans";
    text.insertion = {3.0 * (i % 40), 2.0 * (i / 40), 0.0};
    text.height = 2.5;
    text.rotation = 0.5;
    text.oblique = 0.2;
    b.add(text);
  }
  return b.drawing;
}

bool has_outline_font(const doc::Drawing& drawing) {
  const TextLayout layout = layout_text_line(text_style_by_name(drawing, "Sans"), "H", {});
  return !layout.glyphs.empty();
}

TEST(GlyphText, CachedTrianglesLandOnTheLaidOutGlyphs) {
  const doc::Drawing drawing = text_drawing(1);
  if (!has_outline_font(drawing)) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  const doc::Text& record = *drawing.model.begin()->get()->get_if<doc::Text>();
  const TextLayout layout = layout_text_with_fields(drawing, std::nullopt, record, record.text);
  ASSERT_EQ(layout.outlines.size(), 4u);
  for (const std::uint8_t mode : {kModeScreen, kModePlot}) {
    Scene scene = testing::build_model(drawing, SceneOptions::plot(0.001, false, true), mode);
    ASSERT_EQ(scene.items.size(), 4u);
    if (mode == kModePlot) {
      // Plots keep glyph references with their fill boxes; the triangles are
      // placed from the cache when asked for.
      ASSERT_EQ(scene.glyphs.size(), 4u);
      EXPECT_TRUE(scene.fill_points.empty());
      for (std::size_t i = 0; i < 4; ++i) {
        const SceneGlyph& glyph = scene.glyphs[i];
        EXPECT_TRUE(is_deferred_glyph(scene, glyph));
        EXPECT_EQ(glyph.item, i);
        SceneBounds expected;
        for (const auto& contour : layout.outlines[i])
          for (const Vec2 p : contour) expected.add(p);
        EXPECT_NEAR(glyph.fill_min.x, expected.min_x, 1e-4);
        EXPECT_NEAR(glyph.fill_max.y, expected.max_y, 1e-4);
      }
      Scene::place_glyph_fills(scene);
      for (const SceneGlyph& glyph : scene.glyphs) EXPECT_FALSE(is_deferred_glyph(scene, glyph));
    }
    // Same glyph, same triangles, placed elsewhere.
    EXPECT_EQ(scene.items[0].count, scene.items[2].count);
    EXPECT_EQ(scene.items[1].count, scene.items[3].count);
    for (std::size_t i = 0; i < 4; ++i) {
      SceneBounds expected;
      for (const auto& contour : layout.outlines[i])
        for (const Vec2 p : contour) expected.add(p);
      SceneBounds got;
      for (const Vec2 p : scene.item_points(scene.items[i])) got.add(p);
      EXPECT_NEAR(got.min_x, expected.min_x, 1e-4);
      EXPECT_NEAR(got.max_x, expected.max_x, 1e-4);
      EXPECT_NEAR(got.min_y, expected.min_y, 1e-4);
      EXPECT_NEAR(got.max_y, expected.max_y, 1e-4);
    }
    EXPECT_EQ(scene.glyphs.size(), mode == kModePlot ? 4u : 0u);
  }
  // The second build finds every glyph in the cache.
  const std::size_t cached = glyph_cache_entry_count();
  testing::build_model(drawing, SceneOptions::plot(0.001, false, true), kModePlot);
  EXPECT_EQ(glyph_cache_entry_count(), cached);
}

// A glyph that fills as a single triangle is still kept as a glyph
// reference in plots.
TEST(GlyphText, SingleTriangleGlyphIsKeptInPlots) {
  const doc::Drawing drawing = text_drawing(1, "\xE2\x96\xB2");  // U+25B2, a black up-pointing triangle
  if (!has_outline_font(drawing)) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  const Scene screen = testing::build_model(drawing, SceneOptions::plot(0.001, false, true), kModeScreen);
  ASSERT_EQ(screen.items.size(), 1u);
  EXPECT_EQ(screen.items[0].count, 3u);
  const Scene plot = testing::build_model(drawing, SceneOptions::plot(0.001, false, true), kModePlot);
  ASSERT_EQ(plot.glyphs.size(), 1u);
  EXPECT_TRUE(is_deferred_glyph(plot, plot.glyphs[0]));
}

TEST(GlyphText, CacheIsEmptiedWholeWhenFull) {
  const doc::Drawing drawing = text_drawing(1);
  if (!has_outline_font(drawing)) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  GlyphRef ref = layout_text_line(text_style_by_name(drawing, "Sans"), "H", {}).glyphs.at(0);
  // Exact outlines (tolerance 0) and boxes (a huge tolerance) of successive glyph ids fill the cache.
  std::uint32_t next = 0;
  auto insert_new = [&] {
    const std::size_t before = glyph_cache_entry_count();
    while (next < 2 * 65536u) {
      ref.glyph_id = static_cast<std::uint16_t>(next % 65536u);
      const double tolerance = next < 65536u ? 0.0 : 1e9;
      ++next;
      glyph_outline_at_tolerance(ref, {1, 0}, {0, 1}, tolerance);
      if (glyph_cache_entry_count() != before) return;
    }
  };
  while (next < 2 * 65536u && glyph_cache_entry_count() < kGlyphCacheMaxEntries) insert_new();
  ASSERT_EQ(glyph_cache_entry_count(), kGlyphCacheMaxEntries) << "the font has too few glyphs";
  insert_new();
  EXPECT_EQ(glyph_cache_entry_count(), 1u);
}

TEST(GlyphText, SmallGlyphsOnScreenBecomeBoxes) {
  const doc::Drawing drawing = text_drawing(1);
  if (!has_outline_font(drawing)) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  SceneOptions options = SceneOptions::screen(10.0);
  options.fine_tolerance = 100.0;  // glyphs of 2.5 units are far below it
  const Scene scene = testing::build_model(drawing, options, kModeScreen);
  ASSERT_EQ(scene.items.size(), 4u);
  for (const SceneItem& item : scene.items) EXPECT_EQ(item.count, 6u);
}

TEST(GlyphText, SameSceneOnOneAndOnAllThreads) {
  const doc::Drawing drawing = text_drawing(2000);
  if (!has_outline_font(drawing)) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  const SceneOptions options = SceneOptions::plot(0.001, false, true);
  Scene one;
  {
    oneapi::tbb::global_control single(oneapi::tbb::global_control::max_allowed_parallelism, 1);
    one = testing::build_model(drawing, options, kModePlot);
  }
  const Scene all = testing::build_model(drawing, options, kModePlot);
  ASSERT_EQ(one.items.size(), all.items.size());
  EXPECT_EQ(one.fill_points, all.fill_points);
  ASSERT_EQ(one.glyphs.size(), all.glyphs.size());
  for (std::size_t i = 0; i < one.glyphs.size(); ++i) {
    EXPECT_EQ(one.glyphs[i].item, all.glyphs[i].item);
    EXPECT_EQ(one.glyphs[i].code, all.glyphs[i].code);
  }
}

TEST(GlyphText, FillsOnDemandMatchThePlacedFillsAndPaintTheSameRaster) {
  const doc::Drawing drawing = text_drawing(12);
  if (!has_outline_font(drawing)) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  Scene deferred = testing::build_model(drawing, SceneOptions::plot(0.001, false, true), kModePlot);
  ASSERT_FALSE(deferred.glyphs.empty());
  // A second glyph on the first glyph's item: only the first one fills it.
  SceneGlyph extra = deferred.glyphs[1];
  extra.item = deferred.glyphs[0].item;
  deferred.glyphs.push_back(extra);
  Scene filled = deferred;
  Scene::place_glyph_fills(filled);

  ItemFillSource fills(deferred);
  EXPECT_EQ(fills.deferred_glyph(deferred.glyphs[0].item), &deferred.glyphs[0]);
  for (std::size_t i = 0; i < deferred.items.size(); ++i) {
    const std::span<const Vec2> expected = filled.item_points(filled.items[i]);
    const std::span<const Vec2> got = fills.points(i);
    ASSERT_TRUE(std::equal(got.begin(), got.end(), expected.begin(), expected.end())) << "item " << i;
  }
  EXPECT_TRUE(fills.points(deferred.items.size()).empty());
  EXPECT_TRUE(deferred.fill_points.empty());  // the scene itself is unchanged

  RasterTarget target;
  target.width = 320;
  target.height = 80;
  target.pixels_per_unit = 2.0;
  target.center = {60.0, 10.0};
  const std::optional<Pixmap> a = paint_scene_raster(deferred, target, RasterStyle{});
  const std::optional<Pixmap> b = paint_scene_raster(filled, target, RasterStyle{});
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->bytes == b->bytes);
  EXPECT_NE(std::count(a->bytes.begin(), a->bytes.end(), 255), static_cast<std::ptrdiff_t>(a->bytes.size()));
}

}  // namespace
}  // namespace vorn::render
