// Four points through a matrix with the homogeneous divide.
#pragma once

#include <array>

#include "core/matrix4.h"
#include "core/vector3.h"

namespace kestrand {

// Each point through the matrix with the homogeneous divide; a divisor whose
// magnitude is below 1e-10 counts as 1.
std::array<Vector3, 4> transform_four_points(const std::array<Vector3, 4>& points, const Matrix4& m);

}  // namespace kestrand
