/*
 * Sends four points, each on its own, through a row-major 4x4 matrix whose bottom row supplies
 * that point's divisor.
 */
#include "core/four_point_transform.h"

#include <cmath>

namespace kestrand {

std::array<Vector3, 4> transform_four_points(const std::array<Vector3, 4>& points, const Matrix4& m) {
  std::array<Vector3, 4> out;
  const auto& a = m.m;
  for (std::size_t k = 0; k < points.size(); ++k) {
    const Vector3& p = points[k];
    // A bottom row of 0, 0, 0, 1 gives w = 1, so the divide changes nothing.
    double w = a[12] * p.x + a[13] * p.y + a[14] * p.z + a[15];
    if (std::fabs(w) < 1e-10) w = 1.0;
    out[k] = Vector3{(a[0] * p.x + a[1] * p.y + a[2] * p.z + a[3]) / w,
                     (a[4] * p.x + a[5] * p.y + a[6] * p.z + a[7]) / w,
                     (a[8] * p.x + a[9] * p.y + a[10] * p.z + a[11]) / w};
  }
  return out;
}

}  // namespace kestrand
