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

}  // namespace
}  // namespace vorn::render
