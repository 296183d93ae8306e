// The arbitrary-axis rule of drawings: the object coordinate system of an
// extrusion direction N has the x axis W x N, where W is world Y when N lies
// near the poles and world Z otherwise, and the y axis N x (W x N). The
// viewer's geometry and the codec build their OCS axes on this one choice.
#pragma once

namespace vorn {

// |Nx| and |Ny| both below this pick world Y.
inline constexpr double kArbitraryAxisLimit = 1.0 / 64.0;

// True when the rule crosses world Y with the unit normal (nx, ny, nz), false
// for world Z. A NaN component picks world Z.
constexpr bool arbitrary_axis_uses_world_y(double nx, double ny) {
  return nx < kArbitraryAxisLimit && nx > -kArbitraryAxisLimit && ny < kArbitraryAxisLimit &&
         ny > -kArbitraryAxisLimit;
}

}  // namespace vorn
