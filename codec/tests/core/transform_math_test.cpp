#include "core/transform_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace kestrand {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

void expect_vector_near(const Vector3& a, const Vector3& b, double tol = 1e-12) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Angles land in [0, 2pi): a tiny negative angle whose sum with 2pi rounds to
// 2pi itself gives 0.
TEST(TransformMath, NormalizeAngle) {
  const std::pair<double, double> cases[] = {
      {-1e-17, 0.0}, {-kPi / 2, 1.5 * kPi}, {5 * kPi, kPi}, {2 * kPi, 0.0}, {0.25, 0.25}};
  for (const auto& [angle, want] : cases) {
    SCOPED_TRACE(angle);
    const double got = normalize_angle_0_2pi(angle);
    EXPECT_LT(got, 2 * kPi);
    EXPECT_NEAR(got, want, 1e-12);
  }
}

TEST(TransformMath, EffectiveTransform) {
  EXPECT_FALSE(is_effective_transform(Matrix4::identity()));
  for (int i = 0; i < 16; ++i) {
    Matrix4 m;
    if (m[i] == 0.0) {
      m[i] = -0.0;
      EXPECT_FALSE(is_effective_transform(m)) << i;
    }
    Matrix4 n;
    n[i] = kNan;
    EXPECT_FALSE(is_effective_transform(n)) << i;
    Matrix4 inf = Matrix4::translation({1, 0, 0});
    inf[i] = kInf;
    EXPECT_FALSE(is_effective_transform(inf)) << i;
  }
  EXPECT_TRUE(is_effective_transform(Matrix4::scaling({-1, 1, 1})));
}

TEST(TransformMath, HomogeneousDivide) {
  Matrix4 m = Matrix4::translation({1, 2, 3});
  m[12] = 1.0;
  m[15] = -1.0;  // w = x - 1 -> 0 at x = 1
  expect_vector_near(transform_point(m, {1, 0, 0}), {2, 2, 3});
  m[15] = -1.0 + 5e-11;  // w = 5e-11
  expect_vector_near(transform_point(m, {1, 0, 0}), {2, 2, 3});
  Matrix4 k;
  k[15] = -2e-10;
  const Vector3 p = transform_point(k, {1, 1, 1});
  EXPECT_NEAR(p.x, 1.0 / -2e-10, 1.0);
  // Every input coordinate feeds w through its own column of the last row:
  // w = 1 + 2x + 3y + 4z, at (1, 2, 3) w = 21 and the point (1, 2, 3) / 21.
  Matrix4 row;
  row[12] = 2.0;
  row[13] = 3.0;
  row[14] = 4.0;
  expect_vector_near(transform_point(row, {1, 2, 3}), {1.0 / 21.0, 2.0 / 21.0, 3.0 / 21.0});
}

// Each axis scale is the length of that column of the linear part; the translation
// column and the other columns must not leak in. Columns (1,2,2), (2,3,6), (4,4,7)
// have lengths 3, 7 and 9, and the linear part's determinant is 9.
TEST(TransformMath, AxisScalesAndDeterminant) {
  Matrix4 m;
  m.m = {1, 2, 4, 10,  //
         2, 3, 4, 20,  //
         2, 6, 7, 30,  //
         0, 0, 0, 1};
  EXPECT_DOUBLE_EQ(matrix_x_scale(m), 3.0);
  EXPECT_DOUBLE_EQ(matrix_y_scale(m), 7.0);
  EXPECT_DOUBLE_EQ(matrix_z_scale(m), 9.0);
  EXPECT_DOUBLE_EQ(linear_determinant(m), 9.0);
  EXPECT_FALSE(is_mirror_transform(m));
  Matrix4 flipped = m;
  flipped[2] = -4;
  flipped[6] = -4;
  flipped[10] = -7;
  EXPECT_DOUBLE_EQ(matrix_z_scale(flipped), 9.0);
  EXPECT_DOUBLE_EQ(linear_determinant(flipped), -9.0);
  EXPECT_TRUE(is_mirror_transform(flipped));
}

TEST(TransformMath, TransformNormal) {
  Matrix4 zero_col;
  zero_col[0] = 0.0;
  expect_vector_near(transform_normal(zero_col, {0, 0, 1}), {0, 0, 1});
  expect_vector_near(transform_normal(Matrix4::uniform_scaling(2.0), {0, 0, 3}), {0, 0, 1});
  expect_vector_near(transform_normal(Matrix4::scaling({1, 1, -1}), {0, 0, 1}), {0, 0, -1});
  // A shear keeps the image normal perpendicular to the image plane.
  Matrix4 shear;
  shear[1] = 1.0;
  const Vector3 n = transform_normal(shear, {0, 1, 0});
  EXPECT_NEAR(n.dot(transform_vector(shear, {1, 0, 0})), 0.0, 1e-12);
  // A small but regular linear part (determinant 5e-4) still maps the normal by
  // its inverse transpose: diag(0.001, 0.5, 1) takes (1, 1, 0) along
  // (1000, 2, 0), normalised.
  const Vector3 squeezed = transform_normal(Matrix4::scaling({0.001, 0.5, 1.0}), {1, 1, 0});
  const double length = std::sqrt(1000.0 * 1000.0 + 2.0 * 2.0);
  expect_vector_near(squeezed, {1000.0 / length, 2.0 / length, 0.0});
}

TEST(TransformMath, OcsAxes) {
  OcsAxes a = ocs_axes({0, 0, 1});
  expect_vector_near(a.ax, {1, 0, 0});
  expect_vector_near(a.ay, {0, 1, 0});
  a = ocs_axes({0, 0, -1});
  expect_vector_near(a.ax, {-1, 0, 0});
  expect_vector_near(a.ay, {0, 1, 0});
  const double just_below = std::nextafter(1.0 / 64.0, 0.0);
  Vector3 n{just_below, just_below, std::sqrt(1 - 2 * just_below * just_below)};
  a = ocs_axes(n);  // world Y rule: ax = Y x N has no y component
  EXPECT_NEAR(a.ax.y, 0.0, 1e-15);
  n = {1.0 / 64.0, 0.0, std::sqrt(1 - 1.0 / 4096.0)};
  a = ocs_axes(n);  // world Z rule: ax = Z x N has no z component
  EXPECT_NEAR(a.ax.z, 0.0, 1e-15);
  EXPECT_GT(std::fabs(a.ax.y), 0.9);
  a = ocs_axes({0, 0, 0});
  expect_vector_near(a.ax, {0, 0, 0});
  expect_vector_near(a.ay, {0, 0, 0});
  const OcsAxes b = ocs_axes({1, 2, 3});
  const Vector3 p{4, -5, 6};
  expect_vector_near(world_to_ocs(b, ocs_to_world(b, p)), p);
}

TEST(TransformMath, RotationBuilders) {
  EXPECT_EQ(rotation_about_axis_at_point({0, 0, 1e-9}, {3, 4, 5}, 1.0), Matrix4::identity());
  EXPECT_EQ(rotation_about_axis_at_point({0, 0, 1}, {kNan, 0, 0}, 1.0), Matrix4::identity());
  const Matrix4 r = rotation_about_axis_at_point({0, 0, 2}, {1, 0, 0}, kPi / 2);
  expect_vector_near(transform_point(r, {2, 0, 0}), {1, 1, 0});
  EXPECT_NEAR(*rotation_angle_about_axis({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}), kPi / 2, 1e-15);
  EXPECT_NEAR(*rotation_angle_about_axis({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}), -kPi / 2, 1e-15);
  EXPECT_FALSE(rotation_angle_about_axis({0, 0, 0}, {0, 0, 1}, {0, 0, 5}, {0, 1, 0}));
  EXPECT_FALSE(rotation_angle_about_axis({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 7}));
}

TEST(TransformMath, GuardedRotateBuilders) {
  EXPECT_FALSE(rotate_matrix({0, 0, 0}, 1.0));
  EXPECT_FALSE(rotate_matrix({0, 0, 1}, kNan));
  EXPECT_FALSE(rotate_matrix({kInf, 0, 1}, 1.0));
  ASSERT_TRUE(rotate_matrix({0, 0, 5}, kPi));
  expect_vector_near(transform_point(*rotate_matrix({0, 0, 5}, kPi), {1, 0, 0}), {-1, 0, 0});
  EXPECT_FALSE(rotate_z_about_matrix({0, 0, 0}, 0.0));
  EXPECT_FALSE(rotate_about_line_matrix({1, 1, 1}, {1, 1, 1}, 1.0));
  EXPECT_FALSE(rotate_about_matrix(RotationAxis::world_x({kNan, 0, 0}), 1.0));
  ASSERT_TRUE(rotate_about_matrix(RotationAxis::world_z({1, 0, 0}), kPi / 2));
  expect_vector_near(transform_point(*rotate_about_matrix(RotationAxis::world_z({1, 0, 0}), kPi / 2), {2, 0, 0}), {1, 1, 0});
  // Each world axis turns about its own direction; a line turns about p1 -> p2.
  struct AxisCase {
    const char* name;
    RotationAxis axis;
    Vector3 from;
    Vector3 to;
  };
  for (const AxisCase& c : {AxisCase{"x", RotationAxis::world_x({0, 1, 0}), {0, 2, 0}, {0, 1, 1}},
                            AxisCase{"y", RotationAxis::world_y({1, 0, 0}), {1, 0, 1}, {2, 0, 0}},
                            AxisCase{"line", RotationAxis{6, {1, 1, 0}, {1, 1, 4}}, {2, 1, 0}, {1, 2, 0}}}) {
    SCOPED_TRACE(c.name);
    const std::optional<Matrix4> m = rotate_about_matrix(c.axis, kPi / 2);
    ASSERT_TRUE(m);
    expect_vector_near(transform_point(*m, c.from), c.to);
  }
  EXPECT_FALSE(rotate_about_line_matrix({0, 0, 0}, {0, 0, 1}, 0.0));
  ASSERT_TRUE(rotate_z_to_matrix({0, 0, 0}, {1, 0, 0}, {0, 2, 0}));
  EXPECT_FALSE(rotate_z_to_matrix({0, 0, 0}, {1, 0, 0}, {3, 0, 0}));
}

TEST(TransformMath, MirrorBuilders) {
  const Matrix4 line = mirror_matrix_about_line({0, 0, 5}, {1, 1, 9});
  expect_vector_near(transform_point(line, {1, 0, 7}), {0, 1, 7});
  EXPECT_EQ(mirror_matrix_about_line({2, 2, 0}, {2, 2, 4}), Matrix4::identity());
  EXPECT_EQ(mirror_matrix_for_plane(MirrorPlane::three_points({0, 0, 0}, {1, 1, 1}, {2, 2, 2})),
            Matrix4::identity());
  EXPECT_EQ(mirror_matrix_for_plane(MirrorPlane::three_points({0, 0, 0}, {1, 0, 0}, {0, kInf, 0})),
            Matrix4::identity());
  const Matrix4 tp = mirror_matrix_for_plane(MirrorPlane::three_points({0, 0, 1}, {1, 0, 1}, {0, 1, 1}));
  expect_vector_near(transform_point(tp, {3, 4, 0}), {3, 4, 2});
  // An edge running along z alone still spans the plane (here the x-z plane).
  const Matrix4 xz = mirror_matrix_for_plane(MirrorPlane::three_points({0, 0, 0}, {0, 0, 1}, {1, 0, 0}));
  expect_vector_near(transform_point(xz, {3, 4, 5}), {3, -4, 5});
  const Matrix4 yz = mirror_matrix_for_plane(MirrorPlane::yz({2, 0, 0}));
  expect_vector_near(transform_point(yz, {0, 1, 1}), {4, 1, 1});
  const Matrix4 big = mirror_matrix_for_plane(MirrorPlane::point_normal({1e300, 1e300, 1e300}, {1e300, 0, 0}));
  EXPECT_TRUE(is_effective_transform(big));
  EXPECT_DOUBLE_EQ(big[3], 2e300);
  EXPECT_DOUBLE_EQ(big[0], -1.0);
  EXPECT_EQ(mirror_matrix_for_plane(MirrorPlane::point_normal({1e308, 0, 0}, {1, 0, 0})), Matrix4::identity());
  EXPECT_TRUE(is_mirror_transform(big));
  EXPECT_FALSE(is_mirror_transform(Matrix4::uniform_scaling(0.0)));
}

// Points far apart whose differences overflow still give their mirror: the
// edges are rescaled by the largest coordinate before they are taken.
TEST(TransformMath, MirrorBuildersRescaleOverflowingEdges) {
  const Matrix4 line = mirror_matrix_about_line({-1e308, 0, 0}, {1e308, 0, 0});
  ASSERT_TRUE(is_effective_transform(line));
  expect_vector_near(transform_point(line, {3, 1, 2}), {3, -1, 2});
  const Matrix4 slanted = mirror_matrix_about_line({-1e308, -1e308, 0}, {1e308, 1e308, 0});
  ASSERT_TRUE(is_effective_transform(slanted));
  expect_vector_near(transform_point(slanted, {1, 0, 0}), {0, 1, 0});
  const Matrix4 plane =
      mirror_matrix_for_plane(MirrorPlane::three_points({-1e308, 0, 0}, {1e308, 0, 0}, {-1e308, 1, 0}));
  ASSERT_TRUE(is_effective_transform(plane));
  expect_vector_near(transform_point(plane, {4, 5, 6}), {4, 5, -6});
  // A second edge that overflows is rescaled alike.
  const Matrix4 plane2 =
      mirror_matrix_for_plane(MirrorPlane::three_points({0, -1e308, 0}, {1, -1e308, 0}, {0, 1e308, 0}));
  ASSERT_TRUE(is_effective_transform(plane2));
  expect_vector_near(transform_point(plane2, {4, 5, 6}), {4, 5, -6});
}

TEST(TransformMath, TextFrameFollowsRotationAndMirror) {
  double r = 0.0;
  transform_text_frame(r, {0, 0, 1}, rotation_about_axis_at_point({0, 0, 1}, {}, kPi / 2));
  EXPECT_NEAR(r, kPi / 2, 1e-15);
  r = kPi / 4;
  transform_text_frame(r, {0, 0, 1}, mirror_x_matrix());
  EXPECT_NEAR(r, 3 * kPi / 4, 1e-15);
  r = 1.0;
  transform_text_frame(r, {0, 0, 1}, Matrix4::uniform_scaling(0.0));
  EXPECT_EQ(r, 1.0);
}

}  // namespace
}  // namespace kestrand
