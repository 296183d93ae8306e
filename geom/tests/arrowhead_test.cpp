#include <gtest/gtest.h>

#include <cmath>

#include "vorn/geom/arrowhead.h"

namespace vorn::geom {
namespace {

TEST(Arrowhead, NamesNormalise) {
  EXPECT_EQ(arrowhead_kind_by_name("__dotsmall"), ArrowheadKind::DotSmall);
  EXPECT_EQ(arrowhead_kind_by_name("  DotSmall  "), ArrowheadKind::DotSmall);
  EXPECT_EQ(arrowhead_kind_by_name("Dot Small"), ArrowheadKind::DotSmall);
  EXPECT_EQ(arrowhead_kind_by_name("_ClosedBlank"), ArrowheadKind::ClosedBlank);
  EXPECT_EQ(arrowhead_kind_by_name("closed-blank"), ArrowheadKind::ClosedBlank);
  EXPECT_EQ(arrowhead_kind_by_name("_Open 90"), ArrowheadKind::Open90);
  EXPECT_EQ(arrowhead_kind_by_name("BOX"), ArrowheadKind::BoxBlank);
  EXPECT_EQ(arrowhead_kind_by_name("BoxFilled"), ArrowheadKind::BoxFilled);
  EXPECT_EQ(arrowhead_kind_by_name(""), ArrowheadKind::ClosedFilled);
  EXPECT_EQ(arrowhead_kind_by_name("something"), ArrowheadKind::ClosedFilled);
}

TEST(Arrowhead, ClosedFilledTriangle) {
  const auto g = arrowhead_geometry(ArrowheadKind::ClosedFilled, {0, 0}, {1, 0}, 6.0);
  EXPECT_TRUE(g.polylines.empty());
  EXPECT_EQ(g.triangles, (std::vector<Vec2>{{0, 0}, {-6, 1}, {-6, -1}}));
  EXPECT_EQ(arrowhead_geometry(ArrowheadKind::ClosedFilled, {0, 0}, {1, 0}, -6.0).triangles, g.triangles);
  EXPECT_EQ(arrowhead_geometry(ArrowheadKind::ClosedFilled, {0, 0}, {0, 0}, 6.0).triangles, g.triangles);
}

TEST(Arrowhead, ObliqueAndNone) {
  const auto g = arrowhead_geometry(ArrowheadKind::Oblique, {0, 0}, {1, 0}, 2.0);
  ASSERT_EQ(g.polylines.size(), 1u);
  const double k = 1.0 / std::sqrt(2.0);
  EXPECT_NEAR(g.polylines[0][0].x, -k, 1e-12);
  EXPECT_NEAR(g.polylines[0][1].y, k, 1e-12);
  const auto none = arrowhead_geometry(ArrowheadKind::None, {0, 0}, {1, 0}, 2.0);
  EXPECT_TRUE(none.polylines.empty() && none.triangles.empty());
}

TEST(Arrowhead, ShapesHaveTheirPointCounts) {
  EXPECT_EQ(arrowhead_geometry(ArrowheadKind::Dot, {0, 0}, {1, 0}, 1).triangles.size(), 72u);
  EXPECT_EQ(arrowhead_geometry(ArrowheadKind::Origin2, {0, 0}, {1, 0}, 1).polylines.size(), 2u);
  EXPECT_EQ(arrowhead_geometry(ArrowheadKind::BoxBlank, {0, 0}, {1, 0}, 1).polylines[0].size(), 5u);
  EXPECT_EQ(arrowhead_geometry(ArrowheadKind::Integral, {0, 0}, {1, 0}, 1).polylines[0].size(), 17u);
  const auto open = arrowhead_geometry(ArrowheadKind::Open, {0, 0}, {1, 0}, 1);
  EXPECT_LT(open.polylines[0][0].y, 0.0);  // back and down first
  EXPECT_GT(open.polylines[0][2].y, 0.0);
}

TEST(Arrowhead, OpenArmsScaleWithTheSize) {
  // Both arms of an open arrow are as long as the size, mirrored about the shaft.
  const auto open = arrowhead_geometry(ArrowheadKind::Open30, {1, 1}, {1, 0}, 4);
  ASSERT_EQ(open.polylines.size(), 1u);
  ASSERT_EQ(open.polylines[0].size(), 3u);
  const std::vector<Vec2>& arms = open.polylines[0];
  EXPECT_NEAR(arms[0].x, 1 - 4 * 0.9659258262890683, 1e-12);
  EXPECT_NEAR(arms[0].y, 1 - 4 * 0.25881904510252074, 1e-12);
  EXPECT_EQ(arms[1], (Vec2{1, 1}));
  EXPECT_NEAR(arms[2].x, 1 - 4 * 0.9659258262890683, 1e-12);
  EXPECT_NEAR(arms[2].y, 1 + 4 * 0.25881904510252074, 1e-12);
}

}  // namespace
}  // namespace vorn::geom
