// Degree and radian factors. The codec's model keeps angles in radians; DXF
// groups, R12 records, a few DWG fields and XRECORD values keep degrees.
// Multiplying by these gives the same doubles as 180 / pi and pi / 180.
#pragma once

namespace kestrand {

inline constexpr double kDegreesPerRadian = 57.29577951308232;
inline constexpr double kRadiansPerDegree = 0.017453292519943295;

}  // namespace kestrand
