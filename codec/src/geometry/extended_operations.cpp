// Interface bodies of the extended entity kinds. Seven kinds carry geometry
// (section object, arc-aligned text, RTEXT, position marker, coordination model
// and the two point clouds); the others answer the zero box and are left
// untouched by every geometric operation, cached geometry included.
#include <cmath>

#include "entities/entity_operations.h"
#include "geometry/text_transforms.h"

namespace kestrand {

using entity_detail::BoxFold;
using entity_detail::zero_box;

namespace {

// The fold starts from the first point met, not from the origin, so the origin does not widen the
// box. It may be passed through several calls to gather several lists, and stays empty if all of
// them are.
template <class Range>
void fold_points(std::optional<BoxFold>& fold, const Range& points) {
  for (const Vector3& p : points) {
    if (fold) {
      fold->add(p);
    } else {
      fold.emplace(p);
    }
  }
}

BoundingBox point_box(const Vector3& p) { return {p, p}; }

// Carries an OCS angle measured under `normal` through m, into the OCS of `new_normal`.
double carry_angle(double angle, const OcsAxes& old_axes, const OcsAxes& new_axes, const Matrix4& m) {
  // The angle becomes a world direction, passes through m without its translation and is measured
  // again on the new axes. With a quarter turn about Z and normal +Z, angle 0 becomes (0,1,0) and
  // thus pi/2. The result lies between -pi and pi.
  const Vector3 d = transform_vector(m, old_axes.ax * std::cos(angle) + old_axes.ay * std::sin(angle));
  return std::atan2(d.dot(new_axes.ay), d.dot(new_axes.ax));
}

// Point-cloud extents: the box of the eight corners spanned by min and max.
template <class Map>
BoundingBox corner_box(const Vector3& lo, const Vector3& hi, Map map) {
  std::optional<BoxFold> fold;
  for (int corner = 0; corner < 8; ++corner) {
    // The three low bits of the counter choose max or min per axis: corner 5 takes hi.x, lo.y and
    // hi.z. All eight are needed, as after a rotation the extremes may come from corners other
    // than min and max.
    const Vector3 p{(corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z};
    const Vector3 q = map(p);
    if (fold) {
      fold->add(q);
    } else {
      fold.emplace(q);
    }
  }
  return fold->box();
}

// A kind with its own overload is preferred over the template, which catches all the rest. The
// coordination model has no overload here and so answers the zero box, though the two visitors
// below do change its placement.
struct BoxVisitor {
  BoundingBox operator()(const ExtendedSectionObject& section) const {
    std::optional<BoxFold> fold;
    fold_points(fold, section.vertices);
    fold_points(fold, section.back_line_vertices);
    // A section without vertices in either list has no first point, so it falls back to the zero
    // box.
    return fold ? fold->box() : zero_box();
  }
  BoundingBox operator()(const ExtendedArcAlignedText& text) const { return point_box(text.center); }
  BoundingBox operator()(const ExtendedRText& text) const { return point_box(text.insertion_point); }
  BoundingBox operator()(const ExtendedPositionMarker& marker) const { return point_box(marker.position); }
  BoundingBox operator()(const ExtendedPointCloud& cloud) const {
    BoxFold fold(cloud.extents_min);
    fold.add(cloud.extents_max);
    return fold.box();
  }
  BoundingBox operator()(const ExtendedPointCloudEx& cloud) const {
    // These extents are measured along the cloud's own axes from its location, so they are mapped
    // to world coordinates first. With unit axes and location (10,0,0), extents 0 to 1 give a box
    // from (10,0,0) to (11,1,1). The other point-cloud kind uses its extents directly.
    return corner_box(cloud.extents_min, cloud.extents_max, [&cloud](const Vector3& p) {
      return cloud.location + cloud.axis_x * p.x + cloud.axis_y * p.y + cloud.axis_z * p.z;
    });
  }
  template <class Other>
  BoundingBox operator()(const Other&) const {
    return zero_box();
  }
};

// The visitor keeps only a reference to the offset, so it must not outlive the call that makes it.
// Normals, angles and sizes stay as they are under a move.
struct TranslateVisitor {
  const Vector3& v;
  void operator()(ExtendedSectionObject& section) const {
    for (auto& p : section.vertices) p += v;
    for (auto& p : section.back_line_vertices) p += v;
  }
  void operator()(ExtendedArcAlignedText& text) const { text.center += v; }
  void operator()(ExtendedRText& text) const { text.insertion_point += v; }
  void operator()(ExtendedPositionMarker& marker) const {
    marker.position += v;
    if (marker.embedded_mtext) entity_translate(*marker.embedded_mtext, v);
  }
  void operator()(ExtendedCoordinationModel& model) const {
    // The offset stands on the same side of the product as m does in TransformVisitor, so both
    // ways of moving a model agree.
    model.placement = Matrix4::mul(Matrix4::translation(v), model.placement);
  }
  void operator()(ExtendedPointCloud& cloud) const {
    cloud.location += v;
    cloud.extents_min += v;
    cloud.extents_max += v;
    cloud.point += v;
  }
  // Only the location moves, since the extents are relative to it; adding v to them as well would
  // shift the cloud twice.
  void operator()(ExtendedPointCloudEx& cloud) const { cloud.location += v; }
  template <class Other>
  void operator()(Other&) const {}
};

// Returns whether the kind carries geometry (and was transformed).
struct TransformVisitor {
  const Matrix4& m;
  bool operator()(ExtendedSectionObject& section) const {
    for (auto& p : section.vertices) p = transform_point(m, p);
    for (auto& p : section.back_line_vertices) p = transform_point(m, p);
    section.vertical_direction = transform_vector(m, section.vertical_direction).normalized_or_self();
    return true;
  }
  bool operator()(ExtendedArcAlignedText& text) const {
    const Vector3 n = text.normal.normalized_or_self();
    const OcsAxes old_axes = ocs_axes(n);
    const Vector3 new_normal = transform_vector(m, n).normalized_or_self();
    const OcsAxes new_axes = ocs_axes(new_normal);
    double start = carry_angle(text.start_angle, old_axes, new_axes, m);
    double end = carry_angle(text.end_angle, old_axes, new_axes, m);
    // A mirroring matrix reverses the sense of rotation, so the ends trade places. Mirroring x
    // turns 0 and pi/2 into pi and pi/2; after the swap the arc runs from pi/2 to pi, the mirror
    // image of the first quarter.
    if (linear_determinant(m) < 0.0) std::swap(start, end);
    text.start_angle = start;
    text.end_angle = end;
    text.center = transform_point(m, text.center);
    text.normal = new_normal;
    // One factor, the stretch along the old OCS x-axis, scales all the sizes. Under unequal
    // scaling the stretch of the other directions has no effect on them.
    const double f = transform_vector(m, old_axes.ax).length();
    text.radius *= f;
    text.text_height *= f;
    text.character_spacing *= f;
    text.offset_from_arc *= f;
    text.right_offset *= f;
    text.left_offset *= f;
    return true;
  }
  bool operator()(ExtendedRText& text) const {
    const Vector3 n = text.normal.normalized_or_self();
    const OcsAxes old_axes = ocs_axes(n);
    const Vector3 new_normal = transform_vector(m, n).normalized_or_self();
    const OcsAxes new_axes = ocs_axes(new_normal);
    const Vector3 d =
        transform_vector(m, old_axes.ax * std::cos(text.rotation) + old_axes.ay * std::sin(text.rotation));
    const double x = d.dot(new_axes.ax);
    const double y = d.dot(new_axes.ay);
    // If the transformed direction has no part in the new text plane, atan2 would answer 0, so the
    // old rotation is kept instead.
    if (!(x == 0.0 && y == 0.0)) text.rotation = std::atan2(y, x);
    text.insertion_point = transform_point(m, text.insertion_point);
    text.normal = new_normal;
    // The height follows the stretch along the text's own direction, taken from d, which was built
    // from the rotation before it was overwritten.
    text.height *= d.length();
    return true;
  }
  bool operator()(ExtendedPositionMarker& marker) const {
    marker.position = transform_point(m, marker.position);
    const double f = transform_vector(m, {1.0, 0.0, 0.0}).length();
    marker.radius *= f;
    marker.landing_gap *= f;
    if (marker.embedded_mtext) transform_mtext(*marker.embedded_mtext, m);
    return true;
  }
  bool operator()(ExtendedCoordinationModel& model) const {
    model.placement = Matrix4::mul(m, model.placement);
    return true;
  }
  bool operator()(ExtendedPointCloud& cloud) const {
    cloud.location = transform_point(m, cloud.location);
    cloud.point = transform_point(m, cloud.point);
    // The box is rebuilt from all corners so that min stays below max. A quarter turn about Z
    // takes (0,0,0) to (2,1,1) into (-1,0,0) to (0,2,1). Oblique turns enlarge it, and turning
    // back does not shrink it again.
    const BoundingBox extents =
        corner_box(cloud.extents_min, cloud.extents_max, [this](const Vector3& p) { return transform_point(m, p); });
    cloud.extents_min = extents.min;
    cloud.extents_max = extents.max;
    cloud.axis_x = transform_vector(m, cloud.axis_x);
    cloud.axis_y = transform_vector(m, cloud.axis_y);
    cloud.axis_z = transform_vector(m, cloud.axis_z);
    return true;
  }
  bool operator()(ExtendedPointCloudEx& cloud) const {
    cloud.location = transform_point(m, cloud.location);
    // The axes are not normalised: they take up the scale of m, which is why the extents measured
    // along them can stay unchanged.
    cloud.axis_x = transform_vector(m, cloud.axis_x);
    cloud.axis_y = transform_vector(m, cloud.axis_y);
    cloud.axis_z = transform_vector(m, cloud.axis_z);
    return true;
  }
  template <class Other>
  bool operator()(Other&) const {
    return false;
  }
};

}  // namespace

BoundingBox entity_bounding_box(const ExtendedEntity& entity) { return std::visit(BoxVisitor{}, entity.payload); }

void entity_translate(ExtendedEntity& entity, const Vector3& offset) {
  std::visit(TranslateVisitor{offset}, entity.payload);
}

void entity_transform(ExtendedEntity& entity, const Matrix4& m) {
  // Cached geometry is dropped only when the visitor reports a change; kinds that reach its
  // catch-all keep theirs.
  if (std::visit(TransformVisitor{m}, entity.payload)) entity.common.release_cached_geometry();
}

void entity_apply_matrix(ExtendedEntity& entity, const Matrix4& m, const TextMirrorOptions&) {
  // A matrix that fails the check leaves both payload and cache alone; entity_transform itself
  // makes no such check. The mirror options have no influence on these kinds.
  if (is_effective_transform(m)) entity_transform(entity, m);
}

}  // namespace kestrand
