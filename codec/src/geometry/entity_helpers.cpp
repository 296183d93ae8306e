// Box and OCS helpers shared by the kinds' interface bodies.
#include <limits>

#include "entities/entity_operations.h"
#include "geometry/text_transforms.h"

namespace kestrand::entity_detail {

BoundingBox ordered_box(const BoundingBox& box) {
  BoxFold fold(box.min);
  fold.add(box.max);
  return fold.box();
}

BoundingBox ocs_box_to_world(const BoundingBox& box, const Vector3& normal) {
  if (normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0) return box;
  const OcsAxes axes = ocs_axes(normal);
  constexpr double kInf = std::numeric_limits<double>::infinity();
  BoxFold fold(BoundingBox{{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}});
  for (int corner = 0; corner < 8; ++corner) {
    const double x = (corner & 1) ? box.max.x : box.min.x;
    const double y = (corner & 2) ? box.max.y : box.min.y;
    const double z = (corner & 4) ? box.max.z : box.min.z;
    fold.add(axes.ax * x + axes.ay * y + axes.n * z);
  }
  return fold.box();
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
