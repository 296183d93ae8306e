// Interface bodies of POINT, LINE, CIRCLE, ARC, ELLIPSE, SPLINE, HELIX, RAY,
// XLINE, SOLID, 3DFACE, BLOCK and of the three kinds without geometry (ENDBLK,
// SEQEND, UNKNOWN).
#include <cmath>
#include <numbers>
#include <utility>

#include "entities/entity_operations.h"
#include "geometry/polyline_transforms.h"
#include "geometry/insert_transforms.h"
#include "geometry/bounding_box_helpers.h"
#include "geometry/curve_transforms.h"

namespace kestrand {

using entity_detail::apply_checked;
using entity_detail::apply_checked_and_release;

using entity_detail::box_of_points;
using entity_detail::BoxFold;
using entity_detail::ocs_box_to_world;
using entity_detail::world_vector_to_ocs;
using entity_detail::zero_box;

namespace {

// Gives each entity kind here the same four operations: a bounding box, a move by a world vector,
// a mapping by a matrix, and a matrix operation taking text mirror options, which stay unused.
// Kinds that store world points add the offset directly, while circle, arc and solid first convert
// it into the OCS of their normal. The mapping is delegated to the transform routines, and the
// option-taking form mostly wraps it in the apply_checked helpers; 3DFACE has its own routine
// because corner order matters there. Kinds without geometry return the zero box and ignore moves
// and matrices.
BoundingBox spline_box(const Spline& spline) {
  const auto self = [](const Vector3& p) { return p; };
  // Control points win over fit points when both are present. With non-negative weights a spline
  // stays inside the hull of its control points, so this box can be larger than the curve.
  if (!spline.control_points.empty()) return box_of_points(spline.control_points, self);
  return box_of_points(spline.fit_points, self);
}

void translate_spline_points(Spline& spline, const Vector3& offset) {
  // Both point lists move together so that they keep describing the same curve. Tangents and the
  // normal are directions and do not change under a move.
  for (auto& p : spline.control_points) p += offset;
  for (auto& p : spline.fit_points) p += offset;
}

}  // namespace

// ---- POINT -------------------------------------------------------------------

BoundingBox entity_bounding_box(const Point& point) { return {point.location, point.location}; }
void entity_translate(Point& point, const Vector3& offset) { point.location += offset; }
void entity_transform(Point& point, const Matrix4& m) { transform_point_entity(point, m); }
void entity_apply_matrix(Point& point, const Matrix4& m, const TextMirrorOptions&) { apply_checked(point, m); }

// ---- LINE --------------------------------------------------------------------

BoundingBox entity_bounding_box(const Line& line) {
  BoxFold fold(line.start);
  fold.add(line.end);
  return fold.box();
}
void entity_translate(Line& line, const Vector3& offset) {
  line.start += offset;
  line.end += offset;
}
void entity_transform(Line& line, const Matrix4& m) { transform_line(line, m); }
void entity_apply_matrix(Line& line, const Matrix4& m, const TextMirrorOptions&) { apply_checked(line, m); }

// ---- CIRCLE ------------------------------------------------------------------

BoundingBox entity_bounding_box(const Circle& circle) {
  const OcsAxes axes = ocs_axes(circle.normal);
  // The centre is stored in OCS coordinates, so it is rebuilt in the world from the plane's axes
  // before anything is measured. The second centre is the far end of the extrusion and equals the
  // first at zero thickness.
  const Vector3 c0 = axes.ax * circle.center.x + axes.ay * circle.center.y + axes.n * circle.center.z;
  const Vector3 c1 = c0 + axes.n * circle.thickness;
  // Along world x a circle point is c.x + r(ax.x cos t + ay.x sin t), whose largest swing is r
  // times hypot(ax.x, ay.x); y and z work alike. For radius 5 in the world XY plane the half
  // extents are (5, 5, 0).
  const Vector3 e{circle.radius * std::hypot(axes.ax.x, axes.ay.x), circle.radius * std::hypot(axes.ax.y, axes.ay.y),
                  circle.radius * std::hypot(axes.ax.z, axes.ay.z)};
  const auto lo = [](double a, double b) { return BoxFold::min_skip_nan(a, b); };
  const auto hi = [](double a, double b) { return BoxFold::max_skip_nan(a, b); };
  // Both end circles enter the minimum and the maximum, because a negative thickness puts the
  // second one below the first.
  return {{lo(c0.x - e.x, c1.x - e.x), lo(c0.y - e.y, c1.y - e.y), lo(c0.z - e.z, c1.z - e.z)},
          {hi(c0.x + e.x, c1.x + e.x), hi(c0.y + e.y, c1.y + e.y), hi(c0.z + e.z, c1.z + e.z)}};
}
void translate_circle(Circle& circle, const Vector3& offset) {
  // Only the centre moves; it lives in the OCS, so adding the world offset unconverted would shift
  // a tilted circle in the wrong direction.
  circle.center += world_vector_to_ocs(offset, circle.normal);
}
void entity_translate(Circle& circle, const Vector3& offset) { translate_circle(circle, offset); }
void entity_transform(Circle& circle, const Matrix4& m) { transform_circle(circle, m); }
void entity_apply_matrix(Circle& circle, const Matrix4& m, const TextMirrorOptions&) { apply_checked(circle, m); }

// ---- ARC ---------------------------------------------------------------------

BoundingBox entity_bounding_box(const Arc& arc) {
  constexpr double kTurn = 2.0 * std::numbers::pi;
  const OcsAxes axes = ocs_axes(arc.normal);
  // Room for the two end angles plus two extremes for each of the three world axes, which is the
  // most the loops below can add.
  double angles[8];
  std::size_t count = 0;
  angles[count++] = arc.start_angle;
  angles[count++] = arc.end_angle;
  double sweep = arc.end_angle - arc.start_angle;
  // An arc running through angle zero has an end below its start: 350 to 10 degrees gives -340,
  // corrected to a sweep of 20.
  if (sweep < 0.0) sweep += kTurn;
  // The limit is a full turn less 1e-12, so a circle stored as an arc still counts as full after
  // rounding.
  const bool full = sweep >= 6.283185307178586;
  const double ax[3] = {axes.ax.x, axes.ax.y, axes.ax.z};
  const double ay[3] = {axes.ay.x, axes.ay.y, axes.ay.z};
  for (int axis = 0; axis < 3; ++axis) {
    // Along one world axis the arc's coordinate peaks at the angle atan2(ay, ax) and bottoms out
    // half a turn later. In the world XY plane this yields 0 and 180 degrees for x, 90 and 270 for
    // y.
    const double t = std::atan2(ay[axis], ax[axis]);
    for (const double extreme : {t, t + std::numbers::pi}) {
      if (full) {
        angles[count++] = extreme;
        continue;
      }
      // Measures how far the extreme lies past the start, going counterclockwise. For the arc from
      // 350 to 10 degrees, the extreme at 0 lies 10 past the start, within the sweep of 20, and is
      // kept; the one at 180 lies 190 past it and is dropped.
      double d = std::fmod(extreme - arc.start_angle, kTurn);
      if (d < 0.0) d += kTurn;
      // The slack keeps an extreme that coincides with the end angle but lands just beyond it
      // through rounding; that adds no visible size.
      if (d <= sweep + 1e-12) angles[count++] = extreme;
    }
  }
  const bool extruded = !(arc.thickness == 0.0);
  // The fold needs a first point to start from, hence the optional. It is filled by the time it is
  // read, since the two end angles are always in the list.
  std::optional<BoxFold> fold;
  for (std::size_t i = 0; i < count; ++i) {
    const double a = angles[i];
    const Vector3 p = axes.ax * (arc.center.x + arc.radius * std::cos(a)) +
                      axes.ay * (arc.center.y + arc.radius * std::sin(a)) + axes.n * arc.center.z;
    if (fold) {
      fold->add(p);
    } else {
      fold.emplace(p);
    }
    // With a thickness, each sampled point is also added at the other end of the extrusion.
    if (extruded) fold->add(p + axes.n * arc.thickness);
  }
  return fold->box();
}
void entity_translate(Arc& arc, const Vector3& offset) { arc.center += world_vector_to_ocs(offset, arc.normal); }
void entity_transform(Arc& arc, const Matrix4& m) { transform_arc(arc, m); }
void entity_apply_matrix(Arc& arc, const Matrix4& m, const TextMirrorOptions&) { apply_checked_and_release(arc, m); }

// ---- ELLIPSE -----------------------------------------------------------------

BoundingBox entity_bounding_box(const Ellipse& ellipse) {
  const double r = ellipse.major_axis.length();
  const double s = ellipse.ratio * r;
  // Half size is the longer semi-axis, whichever it is: a major length of 4 gives 4 with ratio 0.5
  // and 6 with ratio 1.5. The test s == s fails for NaN, so a NaN ratio falls back to the major
  // length.
  const double h = (s == s && s > r) ? s : r;
  const Vector3& c = ellipse.center;
  return {{c.x - h, c.y - h, c.z}, {c.x + h, c.y + h, c.z}};
}
// Unlike the circle's, this centre is held in world coordinates and takes the offset unchanged.
void entity_translate(Ellipse& ellipse, const Vector3& offset) { ellipse.center += offset; }
void entity_transform(Ellipse& ellipse, const Matrix4& m) { transform_ellipse(ellipse, m); }
void entity_apply_matrix(Ellipse& ellipse, const Matrix4& m, const TextMirrorOptions&) {
  apply_checked_and_release(ellipse, m);
}

// ---- SPLINE ------------------------------------------------------------------

BoundingBox entity_bounding_box(const Spline& spline) { return spline_box(spline); }
void entity_translate(Spline& spline, const Vector3& offset) { translate_spline_points(spline, offset); }
void entity_transform(Spline& spline, const Matrix4& m) { transform_spline(spline, m); }
void entity_apply_matrix(Spline& spline, const Matrix4& m, const TextMirrorOptions&) {
  apply_checked_and_release(spline, m);
}

// ---- HELIX -------------------------------------------------------------------

BoundingBox entity_bounding_box(const Helix& helix) { return spline_box(helix.spline); }
void entity_translate(Helix& helix, const Vector3& offset) {
  // The axis base and start point have to follow the embedded spline, or the helix parameters
  // would no longer describe the curve. Axis direction, radius and turn height are unaffected by a
  // move.
  translate_spline_points(helix.spline, offset);
  helix.axis_base_point += offset;
  helix.start_point += offset;
}
void entity_transform(Helix& helix, const Matrix4& m) { transform_helix(helix, m); }
void entity_apply_matrix(Helix& helix, const Matrix4& m, const TextMirrorOptions&) {
  apply_checked_and_release(helix, m);
}

// ---- RAY and XLINE -----------------------------------------------------------

BoundingBox entity_bounding_box(const Ray& ray) {
  // A ray has no far end, so a point 1e10 direction lengths away stands in for it. A base x of 2
  // with direction x of -1 gives an x range from -9999999998 to 2.
  const Vector3 far = ray.base_point + ray.direction * 1e10;
  const auto axis = [](double base, double far_value, double& lo, double& hi) {
    // A NaN far coordinate collapses this axis to the base coordinate; the other axes keep their
    // extent.
    if (far_value != far_value) {
      lo = hi = base;
    } else {
      lo = BoxFold::min_skip_nan(base, far_value);
      hi = BoxFold::max_skip_nan(base, far_value);
    }
  };
  BoundingBox box;
  axis(ray.base_point.x, far.x, box.min.x, box.max.x);
  axis(ray.base_point.y, far.y, box.min.y, box.max.y);
  axis(ray.base_point.z, far.z, box.min.z, box.max.z);
  return box;
}
void entity_translate(Ray& ray, const Vector3& offset) { ray.base_point += offset; }
void entity_transform(Ray& ray, const Matrix4& m) { transform_infinite_line(ray, m); }
void entity_apply_matrix(Ray& ray, const Matrix4& m, const TextMirrorOptions&) { apply_checked(ray, m); }

BoundingBox entity_bounding_box(const XLine& xline) {
  // The line runs both ways from its base point, so the box is spanned by a far point on each
  // side.
  const Vector3 d = xline.direction * 1e10;
  BoxFold fold(xline.base_point + d);
  fold.add(xline.base_point - d);
  return fold.box();
}
void entity_translate(XLine& xline, const Vector3& offset) { xline.base_point += offset; }
void entity_transform(XLine& xline, const Matrix4& m) { transform_infinite_line(xline, m); }
void entity_apply_matrix(XLine& xline, const Matrix4& m, const TextMirrorOptions&) { apply_checked(xline, m); }

// ---- SOLID -------------------------------------------------------------------

BoundingBox entity_bounding_box(const Solid& solid) {
  // A triangle repeats its third corner as the fourth.
  return ocs_box_to_world(box_of_points(solid_corner_points(solid), [](const Vector3& p) { return p; }), solid.normal);
}
void translate_solid(Solid& solid, const Vector3& offset) {
  // Corners are stored in the OCS, so the offset is converted once and shared. The fourth corner
  // moves even for a triangle, where it must go on matching the third.
  const Vector3 d = world_vector_to_ocs(offset, solid.normal);
  solid.corner1 += d;
  solid.corner2 += d;
  solid.corner3 += d;
  solid.corner4 += d;
}
void entity_translate(Solid& solid, const Vector3& offset) { translate_solid(solid, offset); }
void entity_transform(Solid& solid, const Matrix4& m) { transform_solid(solid, m); }
void entity_apply_matrix(Solid& solid, const Matrix4& m, const TextMirrorOptions&) {
  apply_checked_and_release(solid, m);
}

// ---- 3DFACE ------------------------------------------------------------------

BoundingBox entity_bounding_box(const Face3D& face) {
  return box_of_points(distinct_corner_points(face), [](const Vector3& p) { return p; });
}
void entity_translate(Face3D& face, const Vector3& offset) {
  for (auto& corner : face.corners) corner += offset;
}
void entity_transform(Face3D& face, const Matrix4& m) { transform_face(face, m); }
// The matrix and mirror operations reverse the corner order under a mirroring
// matrix, so the face keeps its orientation; the edge bits follow the corners.
void apply_matrix_face3d(Face3D& face, const Matrix4& m) {
  // An ineffective matrix returns before anything is touched, cached geometry included.
  if (!is_effective_transform(m)) return;
  entity_transform(face, m);
  if (linear_determinant(m) < 0.0) {
    // Reverses the order from 0,1,2,3 to 3,2,1,0, after the corners have been mapped.
    std::swap(face.corners[0], face.corners[3]);
    std::swap(face.corners[1], face.corners[2]);
    const std::uint8_t edges = face.invisible_edges;
    // Bit i belongs to the edge from corner i to the next one. After the reversal edges 0 and 2
    // have traded places, while 1 and 3 join the same corners as before, so just bits 0 and 2 are
    // exchanged: 0x01 becomes 0x04, and 0x0B becomes 0x0E.
    face.invisible_edges =
        static_cast<std::uint8_t>((edges & ~0x05u) | ((edges & 0x01u) << 2) | ((edges & 0x04u) >> 2));
  }
  // Comes last so that nothing cached survives from before the corner swap.
  face.common.release_cached_geometry();
}
void entity_apply_matrix(Face3D& face, const Matrix4& m, const TextMirrorOptions&) { apply_matrix_face3d(face, m); }

// ---- BLOCK -------------------------------------------------------------------

BoundingBox entity_bounding_box(const Block& block) { return {block.base_point, block.base_point}; }
void entity_translate(Block& block, const Vector3& offset) { block.base_point += offset; }
void entity_transform(Block& block, const Matrix4& m) { transform_block_base(block, m); }
void entity_apply_matrix(Block& block, const Matrix4& m, const TextMirrorOptions&) { apply_checked(block, m); }

// ---- ENDBLK, SEQEND, UNKNOWN: no geometry, every geometric operation is empty --

BoundingBox entity_bounding_box(const BlockEnd&) { return zero_box(); }
void entity_translate(BlockEnd&, const Vector3&) {}
void entity_transform(BlockEnd&, const Matrix4&) {}
void entity_apply_matrix(BlockEnd&, const Matrix4&, const TextMirrorOptions&) {}

BoundingBox entity_bounding_box(const Seqend&) { return zero_box(); }
void entity_translate(Seqend&, const Vector3&) {}
void entity_transform(Seqend&, const Matrix4&) {}
void entity_apply_matrix(Seqend&, const Matrix4&, const TextMirrorOptions&) {}

BoundingBox entity_bounding_box(const UnknownEntity&) { return zero_box(); }
void entity_translate(UnknownEntity&, const Vector3&) {}
void entity_transform(UnknownEntity&, const Matrix4&) {}
void entity_apply_matrix(UnknownEntity&, const Matrix4&, const TextMirrorOptions&) {}

}  // namespace kestrand
