/*
 * Sets the direction and the rotation of an MText together, so that the angle is that of the
 * direction's X and Y; without usable input both stay unchanged.
 */
#include "io/dxf/reader/section_reader/entity_mtext_direction.h"

#include <cmath>

namespace kestrand {

void settle_mtext_direction(MText& mtext, const std::optional<Vector3>& x_axis_point,
                            const std::optional<double>& rotation) {
  if (x_axis_point) {
    // A NaN compares unequal to zero, so it counts as a given direction.
    if (x_axis_point->x != 0.0 || x_axis_point->y != 0.0) {
      mtext.x_axis_direction = *x_axis_point;
      mtext.rotation = std::atan2(x_axis_point->y, x_axis_point->x);
    }
    return;
  }
  if (!rotation) return;
  const Vector3 normal = mtext.normal.normalized_or_self();
  constexpr double kArbitraryAxisLimit = 1.0 / 64.0;
  // For the normal (0, 0, 1) the Y axis is chosen, which gives x = (1, 0, 0).
  const Vector3 world_axis = std::fabs(normal.x) < kArbitraryAxisLimit && std::fabs(normal.y) < kArbitraryAxisLimit
                                 ? Vector3{0.0, 1.0, 0.0}
                                 : Vector3{0.0, 0.0, 1.0};
  const Vector3 x_axis = world_axis.cross(normal).normalized_or_self();
  const Vector3 y_axis = normal.cross(x_axis).normalized_or_self();
  const Vector3 direction = x_axis * std::cos(*rotation) + y_axis * std::sin(*rotation);
  mtext.x_axis_direction = direction;
  // Computed anew because it can differ from the input: with the normal (0, 0, -1), rotation 0
  // gives the direction (-1, 0, 0), half a turn.
  mtext.rotation = std::atan2(direction.y, direction.x);
}

}  // namespace kestrand
