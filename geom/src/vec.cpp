// Vector helpers, the 4x4 matrix and the arbitrary-axis algorithm.
#include "vorn/geom/vec.h"

#include <cmath>

#include "vorn/base/arbitrary_axis.h"

namespace vorn::geom {

double vec3_length(Point3 v) { return std::hypot(std::hypot(v.x, v.y), v.z); }

double vec3_length(double dx, double dy, double dz) { return std::hypot(std::hypot(dx, dy), dz); }

Mat4 Mat4::identity() {
  Mat4 result;
  result.m = {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0};
  return result;
}

Point3 Mat4::apply_point(Point3 p) const {
  const double x = m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
  const double y = m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7];
  const double z = m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11];
  double w = m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15];
  if (!(std::fabs(w) >= 1e-300)) w = 1.0;
  return {x / w, y / w, z / w};
}

namespace {

// v / |v| when |v| > 1e-9, else the zero vector (also for a NaN length).
Point3 normalized_or_zero(Point3 v) {
  const double length = vec3_length(v);
  if (length > 1e-9) return v * (1.0 / length);
  return {0.0, 0.0, 0.0};
}

Point3 cross3(Point3 p, Point3 q) {
  return {p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
}

}  // namespace

// The arbitrary-axis algorithm of the DXF format: the OCS x axis is the world
// Y (near the poles) or Z axis crossed with the normal, the y axis the normal
// crossed with the x axis.
Mat4 arbitrary_axis(Point3 normal) {
  // A non-finite direction (an infinite component gives an infinite length,
  // not a NaN) means the world system, like a missing one.
  if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z)) return Mat4::identity();
  const Point3 n = normalized_or_zero(normal);
  if (n == Point3{0.0, 0.0, 0.0}) return Mat4::identity();
  if (std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12 && n.z > 0.0) return Mat4::identity();

  Point3 ax;
  if (vorn::arbitrary_axis_uses_world_y(n.x, n.y)) {
    ax = {n.z, 0.0, -n.x};  // world Y x N
  } else {
    ax = {-n.y, n.x, 0.0};  // world Z x N
  }
  ax = normalized_or_zero(ax);
  const Point3 ay = normalized_or_zero(cross3(n, ax));

  Mat4 result;
  result.m = {ax.x, ay.x, n.x, 0.0, ax.y, ay.y, n.y, 0.0, ax.z, ay.z, n.z, 0.0, 0.0, 0.0, 0.0, 1.0};
  return result;
}

}  // namespace vorn::geom
