#include <gtest/gtest.h>

#include "scene_fixture.h"

namespace vorn::render {
namespace {

doc::LwPolyline strip(double width) {
  doc::LwPolyline polyline;
  polyline.vertices = {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, {10, 5, 0, 0, 0}};
  polyline.constant_width = width;
  return polyline;
}

// A wide polyline is filled only when fills are on and FILLMODE is not 0;
// otherwise it is drawn exactly as its thin form.
TEST(LwPolylineWidth, FilledOnlyWithFillsOn) {
  struct Case {
    const char* what;
    double width;
    std::optional<std::int64_t> fillmode;
    bool fill_areas;
    bool filled;
  };
  const Case cases[] = {
      {"wide, fills on", 1.0, std::nullopt, true, true},
      {"no width", 0.0, 1, true, false},
      {"wide, FILLMODE 0", 1.0, 0, true, false},
      {"wide, fills off", 1.0, 1, false, false},
  };
  testing::DrawingBuilder thin_drawing;
  thin_drawing.add(strip(0.0));
  const Scene thin = testing::build_model(thin_drawing.drawing);
  ASSERT_EQ(thin.items.size(), 1u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::DrawingBuilder b;
    b.add(strip(c.width));
    if (c.fillmode) b.drawing.header.set("FILLMODE", doc::HeaderValue::integer(*c.fillmode));
    SceneOptions options = SceneOptions::svg_plot(true);
    options.fill_areas = c.fill_areas;
    const Scene scene = testing::build_model(b.drawing, options);
    ASSERT_FALSE(scene.items.empty());
    if (c.filled) {
      EXPECT_EQ(scene.items[0].kind, SceneItemKind::Triangles);
      continue;
    }
    ASSERT_EQ(scene.items.size(), 1u);
    EXPECT_EQ(scene.items[0].kind, SceneItemKind::Polyline);
    EXPECT_EQ(scene.points, thin.points);
  }
}

// The filled strip of a wide polyline gets its hairline outline only on the
// screen (mode 0), with a fine tolerance above 0 and no transparency.
TEST(LwPolylineWidth, OutlineOnlyOnOpaqueScreenBuildsWithAFineTolerance) {
  struct Case {
    const char* what;
    double fine_tolerance;
    std::uint8_t mode;
    std::uint8_t transparency;
    bool outlined;
  };
  const Case cases[] = {
      {"screen, fine tolerance", 0.01, kModeScreen, 0, true},
      {"fine tolerance 0", 0.0, kModeScreen, 0, false},
      {"plot mode", 0.01, kModePlot, 0, false},
      {"transparent", 0.01, kModeScreen, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::DrawingBuilder b;
    doc::EntityCommon common = testing::common_on();
    if (c.transparency != 0) common.transparency = doc::Transparency::percentage(c.transparency);
    b.add(strip(1.0), common);
    SceneOptions options = SceneOptions::svg_plot(true);
    options.fine_tolerance = c.fine_tolerance;
    const Scene scene = testing::build_model(b.drawing, options, c.mode);
    ASSERT_EQ(scene.items.size(), c.outlined ? 2u : 1u);
    EXPECT_EQ(scene.items[0].kind, SceneItemKind::Triangles);
    if (c.outlined) {
      EXPECT_EQ(scene.items[1].kind, SceneItemKind::Polyline);
      EXPECT_EQ(testing::points_of(scene, 1).size(), 3u);  // the centre line, as stored
    }
  }
}

// A dashed closed polyline restarts its pattern at every vertex, so no dash
// turns a corner; with linetype generation one pattern runs around it and
// dashes run on across corners.
TEST(LwPolylineDashes, LinetypeGenerationRunsThePatternAcrossVertices) {
  for (const bool generation : {false, true}) {
    SCOPED_TRACE(generation);
    testing::DrawingBuilder b;
    b.drawing.linetypes.push_back(doc::Linetype::simple("Dash3", "", {3.0, -1.0}));
    b.drawing.header.set("LTSCALE", doc::HeaderValue::real(1.0));
    doc::LwPolyline square;
    square.vertices = {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, {10, 10, 0, 0, 0}, {0, 10, 0, 0, 0}};
    square.closed = true;
    square.linetype_generation = generation;
    doc::EntityCommon dashed = testing::common_on();
    dashed.linetype = "Dash3";
    b.add(square, dashed);
    const Scene scene = testing::build_model(b.drawing);
    ASSERT_GT(scene.items.size(), 4u);
    bool turns_a_corner = false;
    for (const SceneItem& item : scene.items) turns_a_corner = turns_a_corner || item.count > 2;
    EXPECT_EQ(turns_a_corner, generation);
  }
}

// A wide polyline with a dashed linetype is filled dash by dash. The pattern
// 3, -1 on a length of 10 gives the centred dashes [0, 2.5], [3.5, 6.5] and
// [7.5, 10]: two triangles each, and on an opaque screen build their centre
// lines. A pattern of dots gives a point where the strip has no width and a
// cross line as wide as the strip elsewhere.
TEST(LwPolylineWidth, DashedStripsFillTheirDashesAndDrawDots) {
  const auto build = [](const char* linetype, doc::LwPolyline polyline, std::uint8_t mode) {
    testing::DrawingBuilder b;
    b.drawing.linetypes.push_back(doc::Linetype::simple("Dash3", "", {3.0, -1.0}));
    b.drawing.linetypes.push_back(doc::Linetype::simple("Dots", "", {0.0, -2.5}));
    b.drawing.header.set("LTSCALE", doc::HeaderValue::real(1.0));
    doc::EntityCommon dashed = testing::common_on();
    dashed.linetype = linetype;
    b.add(polyline, dashed);
    SceneOptions options = SceneOptions::svg_plot(true);
    options.fine_tolerance = 0.01;
    return testing::build_model(b.drawing, options, mode);
  };
  doc::LwPolyline straight;
  straight.vertices = {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}};
  straight.constant_width = 1.0;
  const Scene screen = build("Dash3", straight, kModeScreen);
  ASSERT_EQ(screen.items.size(), 4u);
  EXPECT_EQ(screen.items[0].kind, SceneItemKind::Triangles);
  EXPECT_EQ(screen.items[0].count, 3u * 6u);
  const std::pair<double, double> dashes[] = {{0, 2.5}, {3.5, 6.5}, {7.5, 10}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(screen.items[i + 1].kind, SceneItemKind::Polyline);
    const auto line = testing::points_of(screen, i + 1);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_NEAR(line[0].x, dashes[i].first, 1e-9);
    EXPECT_NEAR(line[1].x, dashes[i].second, 1e-9);
  }
  const Scene plot = build("Dash3", straight, kModePlot);
  ASSERT_EQ(plot.items.size(), 1u);  // no centre lines on paper
  EXPECT_EQ(plot.items[0].kind, SceneItemKind::Triangles);

  doc::LwPolyline tapered;
  tapered.vertices = {{0, 0, 0, 0, 2}, {10, 0, 0, 0, 0}};  // width 0 at the start, 2 at the end
  const Scene dots = build("Dots", tapered, kModePlot);
  std::size_t points = 0;
  std::vector<double> crosses;
  for (std::size_t i = 0; i < dots.items.size(); ++i) {
    if (dots.items[i].kind == SceneItemKind::Point) {
      ++points;
      EXPECT_EQ(testing::points_of(dots, i)[0], (Vec2{0, 0}));
    } else if (dots.items[i].kind == SceneItemKind::Polyline) {
      const auto line = testing::points_of(dots, i);
      ASSERT_EQ(line.size(), 2u);
      EXPECT_NEAR(line[0].x, line[1].x, 1e-12);  // across the strip
      crosses.push_back(distance(line[0], line[1]));
    }
  }
  EXPECT_EQ(points, 1u);
  ASSERT_EQ(crosses.size(), 4u);  // at 2.5, 5, 7.5 and 10
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(crosses[i], 0.5 * (i + 1), 1e-9) << i;
}

}  // namespace
}  // namespace vorn::render

namespace vorn::render {
namespace {

// With linetype generation a closed polyline's one pattern is phased by the
// length of its first segment: on a 10 by 10 square the pattern 3, -1 (four
// units, ten periods) starts 10 mod 4 = 2 units along, so the dashes lie at
// [2 + 4j, 5 + 4j] and the first piece is the tail [0, 1] of the dash before.
TEST(LwPolylineDashes, ClosedGenerationIsPhasedByTheFirstSegment) {
  testing::DrawingBuilder b;
  b.drawing.linetypes.push_back(doc::Linetype::simple("Dash3", "", {3.0, -1.0}));
  b.drawing.header.set("LTSCALE", doc::HeaderValue::real(1.0));
  doc::LwPolyline square;
  square.vertices = {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, {10, 10, 0, 0, 0}, {0, 10, 0, 0, 0}};
  square.closed = true;
  square.linetype_generation = true;
  doc::EntityCommon dashed = testing::common_on();
  dashed.linetype = "Dash3";
  b.add(square, dashed);
  const Scene scene = testing::build_model(b.drawing);
  ASSERT_GE(scene.items.size(), 2u);
  const auto first = testing::points_of(scene, 0);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_NEAR(first[0].x, 0.0, 1e-9);
  EXPECT_NEAR(first[1].x, 1.0, 1e-9);
  const auto second = testing::points_of(scene, 1);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_NEAR(second[0].x, 2.0, 1e-9);
  EXPECT_NEAR(second[1].x, 5.0, 1e-9);
}

}  // namespace
}  // namespace vorn::render
