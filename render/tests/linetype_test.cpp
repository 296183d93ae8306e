#include <gtest/gtest.h>

#include "linetype_p.h"
#include "scene_fixture.h"

namespace vorn::render {
namespace {

TEST(DashPattern, OpenModeCentresThePattern) {
  const std::vector<double> v{0.5, -0.25};
  const auto pieces = dash_pattern_pieces(v, DashMode::Open, 10.0, 0.0, 0.0);
  ASSERT_TRUE(pieces);
  ASSERT_EQ(pieces->size(), 14u);
  EXPECT_NEAR(pieces->front().end, 0.375, 1e-12);
  EXPECT_EQ(pieces->front().start, 0.0);
  EXPECT_NEAR(pieces->back().start, 9.625, 1e-12);
  EXPECT_EQ(pieces->back().end, 10.0);
}

TEST(DashPattern, DotsOnAUnitLine) {
  const std::vector<double> v{0.0, -0.25};
  const auto pieces = dash_pattern_pieces(v, DashMode::Open, 1.0, 0.0, 0.0);
  ASSERT_TRUE(pieces);
  std::vector<double> at;
  for (const auto& p : *pieces) {
    EXPECT_EQ(p.start, p.end);
    at.push_back(p.start);
  }
  ASSERT_EQ(at.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(at[i], 0.25 * static_cast<double>(i), 1e-12);
}

TEST(DashPattern, ClosedModeStretchesWholeRepetitions) {
  const std::vector<double> v{0.5, -0.5};
  const auto pieces = dash_pattern_pieces(v, DashMode::Closed, 10.4, 0.0, 0.0);
  ASSERT_TRUE(pieces);
  ASSERT_EQ(pieces->size(), 10u);
  EXPECT_NEAR((*pieces)[0].end - (*pieces)[0].start, 0.52, 1e-12);
}

TEST(DashPattern, ShortLinesAndGapOnlyPatterns) {
  const std::vector<double> v{0.5, -0.25};
  EXPECT_FALSE(dash_pattern_pieces(v, DashMode::Open, 0.5, 0.0, 0.0));  // shorter than one pattern
  const std::vector<double> gaps{-1.0, -1.0};
  const auto none = dash_pattern_pieces(gaps, DashMode::Open, 10.0, 0.0, 0.0);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(DashPolyline, DashCrossingAVertexKeepsIt) {
  doc::Linetype lt = doc::Linetype::simple("D", "", {3.0, -1.0});
  const std::vector<Vec2> pts{{0, 0}, {1, 0}, {1, 10}};
  const auto pieces = dash_polyline(pts, lt, DashMode::Open, 1.0, 0.0, 0.0);
  ASSERT_FALSE(pieces.empty());
  // The first dash (0 to 3) runs around the corner at (1, 0).
  bool corner = false;
  for (const Vec2 p : pieces.front()) corner = corner || (p.x == 1.0 && p.y == 0.0);
  EXPECT_TRUE(corner);
}

TEST(DashPolyline, BadScalesCountAsOne) {
  doc::Linetype lt = doc::Linetype::simple("D", "", {0.5, -0.25});
  const std::vector<Vec2> pts{{0, 0}, {10, 0}};
  for (const double s : {0.0, -2.0, std::nan("")})
    EXPECT_EQ(dash_polyline(pts, lt, DashMode::Open, s, 0.0, 0.0).size(), 14u);
}

TEST(DashedScene, LinetypedLineBecomesDashes) {
  testing::DrawingBuilder b;
  b.drawing.linetypes.push_back(doc::Linetype::simple("Dashed", "", {0.5, -0.25}));
  doc::EntityCommon common = testing::common_on();
  common.linetype = "DASHED";
  b.add(testing::line(0, 0, 10, 0), common);
  const Scene scene = testing::build_model(b.drawing);
  EXPECT_EQ(scene.items.size(), 14u);
  SceneOptions plain = SceneOptions::svg_plot(true);
  plain.apply_linetypes = false;
  EXPECT_EQ(testing::build_model(b.drawing, plain).items.size(), 1u);
}

}  // namespace
}  // namespace vorn::render
