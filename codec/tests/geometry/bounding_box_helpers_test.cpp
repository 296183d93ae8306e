#include "geometry/bounding_box_helpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

#include "geometry/transform_test_support.h"

namespace kestrand {
namespace {

using testing_support::expect_near;

TEST(BoundingBoxHelpers, OcsBoxToWorld) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const BoundingBox odd{{nan, 0, 0}, {1, 1, 1}};
  const BoundingBox same = ocs_box_to_world_bounds(odd, {0, 0, 1});
  EXPECT_TRUE(std::isnan(same.min.x));
  const double inf_box = std::numeric_limits<double>::infinity();
  const BoundingBox endless{{-inf_box, 0, 0}, {inf_box, 1, 1}};
  EXPECT_EQ(ocs_box_to_world_bounds(endless, {0, 0, 1}), endless);
  const BoundingBox b{{1, 2, 3}, {4, 5, 6}};
  EXPECT_EQ(ocs_box_to_world_bounds(b, {0, 0, 2}), b);
  const BoundingBox below = ocs_box_to_world_bounds(b, {0, 0, -1});
  expect_near(below.min, {-4, 2, -6});
  expect_near(below.max, {-1, 5, -3});
  const BoundingBox side = ocs_box_to_world_bounds({{0, 0, 0}, {1, 2, 3}}, {1, 0, 0});
  expect_near(side.min, {0, 0, 0});
  expect_near(side.max, {3, 1, 2});
  // An inverted box is mapped by its eight corners all the same.
  const BoundingBox inverted = ocs_box_to_world_bounds({{4, 5, 6}, {1, 2, 3}}, {0, 0, -1});
  expect_near(inverted.min, {-4, 2, -6});
  expect_near(inverted.max, {-1, 5, -3});
  // NaN world coordinates are skipped (a NaN OCS x spoils all three world
  // coordinates of its corners); a box whose every corner is NaN keeps the
  // starting values of +infinity and -infinity.
  const BoundingBox half_nan = ocs_box_to_world_bounds({{nan, 2, 3}, {4, 5, 6}}, {0, 0, -1});
  expect_near(half_nan.min, {-4, 2, -6});
  expect_near(half_nan.max, {-4, 5, -3});
  const double inf = std::numeric_limits<double>::infinity();
  const BoundingBox all_nan = ocs_box_to_world_bounds({{nan, 2, 3}, {nan, 5, 6}}, {0, 0, -1});
  EXPECT_EQ(all_nan.min, (Vector3{inf, inf, inf}));
  EXPECT_EQ(all_nan.max, (Vector3{-inf, -inf, -inf}));
}

TEST(BoundingBoxHelpers, CornerLists) {
  Solid s;
  s.corner3 = {1, 0, 0};
  s.corner4 = {1, 5e-11, 0};
  EXPECT_EQ(solid_corner_points(s).size(), 3u);
  s.corner4 = {1, 2e-10, 0};
  EXPECT_EQ(solid_corner_points(s).size(), 4u);
  Face3D f;
  f.corners = {Vector3{0, 0, 0}, Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 0, 0}};
  EXPECT_EQ(distinct_corner_points(f), (std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}}));
  f.corners = {Vector3{2, 2, 2}, Vector3{2, 2, 2}, Vector3{2, 2, 2}, Vector3{2, 2, 2}};
  EXPECT_EQ(distinct_corner_points(f).size(), 1u);
  // A triangle stored with its fourth corner on the third, and a face whose
  // fourth corner repeats the first: three points each.
  f.corners = {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 1, 0}};
  EXPECT_EQ(distinct_corner_points(f), (std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
  f.corners = {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 0}};
  EXPECT_EQ(distinct_corner_points(f), (std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
  // A NaN distance keeps the SOLID's fourth corner but drops a 3DFACE corner.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  s.corner4 = {nan, 0, 0};
  EXPECT_EQ(solid_corner_points(s).size(), 4u);
  f.corners = {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{nan, 0, 0}, Vector3{0, 1, 0}};
  EXPECT_EQ(distinct_corner_points(f), (std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
  Underlay u = Underlay::default_of_kind(0);
  u.clip_boundary = {{0, 0}, {1, 0}, {1, 1}};
  u.scale_x = 2;
  u.scale_y = 3;
  u.rotation = std::numbers::pi / 2;
  u.insertion_point = {10, 0, 5};
  const auto corners = underlay_world_corners(u);
  ASSERT_EQ(corners.size(), 3u);
  expect_near(corners[0], {10, 0, 5});
  expect_near(corners[1], {10, 2, 5});
  expect_near(corners[2], {7, 2, 5});
  u.clip_boundary.clear();
  EXPECT_TRUE(underlay_world_corners(u).empty());
}

}  // namespace
}  // namespace kestrand
