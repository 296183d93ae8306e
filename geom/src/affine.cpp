// Rotation and reflection transforms of the plane.
#include "vorn/geom/affine.h"

#include <cmath>

namespace vorn::geom {

// The translation is chosen so that center maps to itself. For center (1, 0) and a quarter turn,
// tx is 1 and ty is -1, which brings the turned point (0, 1) back to (1, 0).
Affine2 Affine2::rotation_about_point(Vec2 center, double angle) {
  const double sn = std::sin(angle);
  const double cs = std::cos(angle);
  Affine2 result;
  result.a = cs;
  result.b = sn;
  result.c = -sn;
  result.d = cs;
  result.tx = center.x - cs * center.x + sn * center.y;
  result.ty = center.y - sn * center.x - cs * center.y;
  return result;
}

Affine2 Affine2::mirror_about_line(Vec2 p1, Vec2 p2) {
  const Vec2 delta = p2 - p1;
  const double length = delta.length();
  Vec2 u{0.0, 0.0};
  if (length > 1e-9) u = delta / length;
  // Points no more than 1e-9 apart define no line, so u stays zero and the result is the identity.
  if (u.x == 0.0 && u.y == 0.0) return identity();

  Affine2 result;
  result.a = u.x * u.x - u.y * u.y;
  result.b = 2.0 * u.x * u.y;
  result.c = 2.0 * u.x * u.y;
  result.d = -(u.x * u.x - u.y * u.y);
  result.tx = p1.x - result.a * p1.x - result.c * p1.y;
  result.ty = p1.y - result.b * p1.x - result.d * p1.y;
  return result;
}

}  // namespace vorn::geom
