// Box and OCS helpers shared by the kinds' interface bodies.

#include "entities/entity_operations.h"
#include "geometry/bounding_box_helpers.h"
#include "geometry/text_transforms.h"

namespace kestrand::entity_detail {

BoundingBox ordered_box(const BoundingBox& box) {
  BoxFold fold(box.min);
  fold.add(box.max);
  return fold.box();
}

BoundingBox ocs_box_to_world(const BoundingBox& box, const Vector3& normal) {
  return ocs_box_to_world_bounds(box, normal);
}

Vector3 world_vector_to_ocs(const Vector3& v, const Vector3& normal) {
  const OcsAxes axes = ocs_axes(normal);
  return {axes.ax.dot(v), axes.ay.dot(v), axes.n.dot(v)};
}

BoundingBox text_box(std::string_view text, const Vector3& insertion_point, double height, double width_factor,
                     const Vector3& normal) {
  const double width = estimate_text_width(text, height, width_factor);
  // A negative width factor or height lays the text the other way; the box is
  // ordered so that its minimum never exceeds its maximum.
  const BoundingBox ocs = ordered_box({insertion_point, insertion_point + Vector3{width, height, 0.0}});
  return ocs_box_to_world(ocs, normal);
}

}  // namespace kestrand::entity_detail
