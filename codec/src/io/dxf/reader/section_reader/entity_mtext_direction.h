// How an MTEXT's X-axis direction and rotation are settled when its pairs end:
// from its X-axis point (groups 11/21/31), else from a rotation angle in its
// plane.
#pragma once

#include <optional>

#include "core/vector3.h"
#include "entities/text_entities.h"

namespace kestrand {

// An X-axis point with X or Y not zero (a NaN counts as not zero) gives the
// direction as is and the rotation atan2(Y, X); a point with both zero
// changes nothing, not even through `rotation`. Without a point, a rotation
// (radians) gives the direction cos(r) x + sin(r) y in the plane of the
// normal (the arbitrary-axis rule for x) and the rotation of that direction.
void settle_mtext_direction(MText& mtext, const std::optional<Vector3>& x_axis_point,
                            const std::optional<double>& rotation);

}  // namespace kestrand
