// Degree and radian factors. Models keep angles in radians; DXF groups, R12
// records, SVG transforms, MTEXT codes and a few DWG fields keep degrees.
// Multiplying by these gives the same doubles as 180 / pi and pi / 180.
#pragma once

namespace vorn {

inline constexpr double kDegreesPerRadian = 57.29577951308232;
inline constexpr double kRadiansPerDegree = 0.017453292519943295;

}  // namespace vorn
