// Affine2: the plane affine transform that entities are moved, rotated,
// scaled and mirrored with.
#pragma once

#include "vorn/geom/vec.h"

namespace vorn::geom {

// A point (x, y) maps to (a*x + c*y + tx, b*x + d*y + ty); a vector maps by the
// linear part alone. (a, b) is the image of the x unit vector and (c, d) that
// of the y unit vector. The default value is the identity.
struct Affine2 {
  double a = 1.0;
  double b = 0.0;
  double c = 0.0;
  double d = 1.0;
  double tx = 0.0;
  double ty = 0.0;

  static Affine2 identity() { return {}; }
  static Affine2 translation(double dx, double dy) { return {1.0, 0.0, 0.0, 1.0, dx, dy}; }

  // Rotation by `angle` radians, counter-clockwise, about `center`.
  static Affine2 rotation_about_point(Vec2 center, double angle);
  // Reflection about the line through p1 and p2; the identity when the points
  // lie within 1e-9 of each other or their distance is not a number.
  static Affine2 mirror_about_line(Vec2 p1, Vec2 p2);

  Vec2 apply_point(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 apply_vector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  double determinant() const { return a * d - b * c; }

  // The transform that applies `first`, then `second`.
  friend Affine2 compose(const Affine2& first, const Affine2& second) {
    return {second.a * first.a + second.c * first.b,
            second.b * first.a + second.d * first.b,
            second.a * first.c + second.c * first.d,
            second.b * first.c + second.d * first.d,
            second.a * first.tx + second.c * first.ty + second.tx,
            second.b * first.tx + second.d * first.ty + second.ty};
  }

  friend bool operator==(const Affine2&, const Affine2&) = default;
};

}  // namespace vorn::geom
