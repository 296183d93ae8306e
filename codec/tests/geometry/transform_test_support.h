// Shared helpers of the transform tests: a few invertible matrices with their
// inverses and near-equality checks.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/transform_math.h"

namespace kestrand::testing_support {

// A transform and its inverse, each built on its own: `inverse` is never computed from `forward`,
// so a test can hold it against an inversion routine's result.
struct MatrixPair {
  const char* name;
  Matrix4 forward;
  Matrix4 inverse;
};

inline std::vector<MatrixPair> invertible_matrices() {
  using std::numbers::pi;
  const Vector3 axis{1.0, 2.0, 3.0};
  const Vector3 point{4.0, -5.0, 6.0};
  const Matrix4 rot = rotation_about_axis_at_point(axis, point, 0.7);
  // Same axis and point with the angle negated, which undoes the turn.
  const Matrix4 rot_inv = rotation_about_axis_at_point(axis, point, -0.7);
  const Matrix4 scale = Matrix4::scaling_about({2.5, 2.5, 2.5}, {1, 1, 1});
  // 0.4 is 1 / 2.5 and the centre is shared: x = 3 scales to 1 + 2 * 2.5 = 6, then back to 1 + 5 *
  // 0.4 = 3.
  const Matrix4 scale_inv = Matrix4::scaling_about({0.4, 0.4, 0.4}, {1, 1, 1});
  const Matrix4 mirror = mirror_matrix_for_plane(MirrorPlane::point_normal({1, 2, 3}, {1, -1, 0.5}));
  const Matrix4 move = Matrix4::translation({10, -20, 30});
  const Matrix4 move_inv = Matrix4::translation({-10, 20, -30});
  // Mirrors are their own inverses, so they fill both places. The composite's inverse multiplies
  // the single inverses in reverse order.
  return {
      {"rotation", rot, rot_inv},
      {"z rotation", rotation_about_axis_at_point({0, 0, 1}, {3, 1, 0}, pi / 3),
       rotation_about_axis_at_point({0, 0, 1}, {3, 1, 0}, -pi / 3)},
      {"uniform scale", scale, scale_inv},
      {"mirror", mirror, mirror},
      {"mirror x", mirror_x_matrix(), mirror_x_matrix()},
      {"composite", Matrix4::mul(move, Matrix4::mul(rot, scale)), Matrix4::mul(scale_inv, Matrix4::mul(rot_inv, move_inv))},
  };
}

// The tolerance is absolute and applies to each component, so large coordinates may need a wider
// one.
inline void expect_near(const Vector3& a, const Vector3& b, double tol = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Angles equal modulo 2 pi.
inline void expect_same_angle(double a, double b, double tol = 1e-9) {
  // `remainder` rounds to the nearest turn, giving a value in [-pi, pi]: for 0 and 2 pi - 1e-12 it
  // is about 1e-12, where `fmod` would leave nearly a full turn.
  const double d = std::remainder(a - b, 2.0 * std::numbers::pi);
  EXPECT_NEAR(d, 0.0, tol) << a << " vs " << b;
}

}  // namespace kestrand::testing_support
