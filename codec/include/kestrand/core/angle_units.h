// The degree and radian factors under the codec's namespace.
#pragma once

#include "vorn/base/angle_units.h"

namespace kestrand {

using vorn::kDegreesPerRadian;
using vorn::kRadiansPerDegree;

}  // namespace kestrand
