// Transforms of HATCH, MULTILEADER and TABLE.
#include "geometry/annotation_transforms.h"

#include <cmath>
#include <numbers>

#include "core/transform_math.h"
#include "support/hatch_origin.h"

namespace kestrand {

namespace {

using angle_constants::kPi;
using angle_constants::kTwoPi;


// The mapping of a hatch's 2-D OCS data through a matrix.
class HatchFrame {
 public:
  // The frame holds a reference to the matrix and must not outlive it. The normal and elevation
  // are taken at construction, so later writes to the hatch do not change the mapping.
  HatchFrame(const Hatch& hatch, const Matrix4& m) : m_m(m), m_elevation(hatch.elevation) {
    m_old = ocs_axes(hatch.normal);
    m_new_normal = transform_vector(m, hatch.normal).normalized_or_self();
    m_new = ocs_axes(m_new_normal);
    m_a = transform_vector(m, m_old.ax);
    m_b = transform_vector(m, m_old.ay);
    m_k = m_a.length();
    // Equal lengths and a right angle between the images of the OCS axes mean that circles stay
    // circles. Scaling X and Y by 2 passes; scaling X alone gives lengths 2 and 1 and fails.
    m_conformal = std::fabs(m_a.length() - m_b.length()) < 1e-10 && std::fabs(m_a.dot(m_b)) < 1e-10;
    const double a11 = m_new.ax.dot(m_a), a12 = m_new.ax.dot(m_b);
    const double a21 = m_new.ay.dot(m_a), a22 = m_new.ay.dot(m_b);
    // This is a negative 2-D determinant, measured between the old and the new OCS axes rather
    // than in world space. Mirroring Z flips the normal and with it the OCS X axis, so it reverses
    // the 2-D data; half a turn about X also flips the normal but does not.
    m_reversed = a12 * a21 > a11 * a22;
  }

  Point2d point(const Point2d& p) const {
    // The point goes through the world with its elevation, because a tilted or moved plane makes x
    // and y depend on it. The part along the new normal is dropped here and comes back through
    // new_elevation().
    const Vector3 w = transform_point(m_m, m_old.ax * p.x + m_old.ay * p.y + m_old.n * m_elevation);
    return {m_new.ax.dot(w), m_new.ay.dot(w)};
  }
  Point2d vector(const Point2d& v) const {
    const Vector3 w = transform_vector(m_m, m_old.ax * v.x + m_old.ay * v.y);
    return {m_new.ax.dot(w), m_new.ay.dot(w)};
  }
  double angle(double a) const {
    const Point2d d = vector({std::cos(a), std::sin(a)});
    // The result lies between -pi and pi, so callers that need 0 to 2 pi normalize it. With X
    // scaled by 2, an angle of 45 degrees becomes about 26.6.
    return std::atan2(d.y, d.x);
  }
  double k() const { return m_k; }
  bool conformal() const { return m_conformal; }
  bool reversed() const { return m_reversed; }
  const Vector3& new_normal() const { return m_new_normal; }
  double new_elevation() const { return m_new_normal.dot(transform_point(m_m, m_old.n * m_elevation)); }
  // Length of the image of the OCS Y axis over that of the X axis.
  double ratio_b_a() const { return m_b.length() / m_a.length(); }
  Point2d image_of_x_axis() const { return {m_new.ax.dot(m_a), m_new.ay.dot(m_a)}; }
  Point2d image_of_y_axis() const { return {m_new.ax.dot(m_b), m_new.ay.dot(m_b)}; }

 private:
  const Matrix4& m_m;
  double m_elevation;
  OcsAxes m_old;
  OcsAxes m_new;
  Vector3 m_new_normal;
  Vector3 m_a;
  Vector3 m_b;
  double m_k = 1.0;
  bool m_conformal = true;
  bool m_reversed = false;
};

HatchEdge transform_circular_arc(const CircularArcEdge& e, const HatchFrame& f) {
  // A clockwise arc stores its angles with the opposite sign, so g is the start as a
  // counter-clockwise angle.
  const double g = e.counter_clockwise ? e.start_angle : -e.start_angle;
  const bool ccw = e.counter_clockwise != f.reversed();
  const double sweep = e.end_angle - e.start_angle;
  if (f.conformal()) {
    CircularArcEdge out = e;
    out.center = f.point(e.center);
    out.radius = e.radius * f.k();
    const double s = normalize_angle_0_2pi(f.angle(g));
    // The sign is applied again for the new direction. Mirroring X turns a counter-clockwise arc
    // from 0 to 90 degrees into a clockwise one stored as 180 to 270, which runs from (-1,0) to
    // (0,1) on the unit circle.
    out.start_angle = normalize_angle_0_2pi(ccw ? s : -s);
    // The end is the start plus the old sweep and is not normalized: a full circle would otherwise
    // shrink to an empty arc.
    out.end_angle = out.start_angle + sweep;
    out.counter_clockwise = ccw;
    return out;
  }
  EllipticArcEdge out;
  out.center = f.point(e.center);
  const Point2d axis = f.image_of_x_axis();
  out.major_axis_end = {axis.x * e.radius, axis.y * e.radius};
  out.minor_ratio = f.ratio_b_a();
  out.start_angle = normalize_angle_0_2pi(ccw ? g : -g);
  out.counter_clockwise = ccw;
  // The major axis must be the longer one. With Y scaled by 2, a unit circle gives axis (1,0) and
  // ratio 2; the swap makes that (0,2) and 0.5, and a counter-clockwise start of 90 degrees
  // becomes 0.
  if (out.minor_ratio > 1.0) {
    const double length = std::hypot(out.major_axis_end.x, out.major_axis_end.y);
    const double turned = length * out.minor_ratio;
    if (length > 0.0 && std::isfinite(turned)) {
      const Point2d direction{-out.major_axis_end.y / length, out.major_axis_end.x / length};
      out.major_axis_end = {direction.x * turned, direction.y * turned};
    } else {
      // The old X axis maps to (almost) nothing: turning it would give a NaN axis, so the arc flattens onto the image of its Y axis.
      const Point2d b = f.image_of_y_axis();
      out.major_axis_end = {b.x * e.radius, b.y * e.radius};
    }
    // An infinite ratio, from an X axis image of zero length, becomes 0 here.
    out.minor_ratio = 1.0 / out.minor_ratio;
    out.start_angle = normalize_angle_0_2pi(out.start_angle + (ccw ? -kPi / 2 : kPi / 2));
  }
  out.end_angle = out.start_angle + sweep;
  return out;
}

HatchEdge transform_elliptic_arc(const EllipticArcEdge& e, const HatchFrame& f) {
  EllipticArcEdge out = e;
  const double sweep = e.end_angle - e.start_angle;
  out.center = f.point(e.center);
  const Point2d major = f.vector(e.major_axis_end);
  if (f.reversed()) {
    out.counter_clockwise = !e.counter_clockwise;
    out.start_angle = normalize_angle_0_2pi(-e.start_angle);
  }
  // This is the half minor axis, the major one turned by 90 degrees and shortened by the ratio,
  // carried through the matrix on its own so that the two image lengths can be compared.
  const Point2d minor = f.vector({-e.major_axis_end.y * e.minor_ratio, e.major_axis_end.x * e.minor_ratio});
  const double big = std::hypot(major.x, major.y);
  const double small = std::hypot(minor.x, minor.y);
  out.major_axis_end = major;
  out.minor_ratio = big > 1e-12 ? small / big : 1.0;
  // The margin stops rounding from swapping the axes of a nearly circular ellipse. A major axis
  // (2,0) with ratio 0.5 and Y scaled by 4 gives lengths 2 and 4, so the axis becomes (0,4), again
  // with ratio 0.5.
  if (small > big + 1e-12) {
    out.major_axis_end = minor;
    out.minor_ratio = big / small;
    out.start_angle = normalize_angle_0_2pi(out.start_angle + (out.counter_clockwise ? -kPi / 2 : kPi / 2));
  }
  out.end_angle = out.start_angle + sweep;
  return out;
}

// An angle in world XY carried through the linear part; unchanged when the
// image direction vanishes.
double carry_xy_angle(const Matrix4& m, double a) {
  const double x = m[0] * std::cos(a) + m[1] * std::sin(a);
  const double y = m[4] * std::cos(a) + m[5] * std::sin(a);
  // atan2(0, 0) would return 0 and lose the stored angle.
  if (x == 0.0 && y == 0.0) return a;
  return std::atan2(y, x);
}

}  // namespace

void transform_hatch(Hatch& hatch, const Matrix4& m) {
  hatch.common.release_cached_geometry();
  const HatchFrame f(hatch, m);
  for (HatchBoundaryPath& path : hatch.boundary_paths) {
    for (HatchEdge& edge : path.edges) {
      if (auto* e = std::get_if<LineEdge>(&edge)) {
        e->start = f.point(e->start);
        e->end = f.point(e->end);
      } else if (auto* e = std::get_if<PolylineEdge>(&edge)) {
        for (HatchPolylineVertex& v : e->vertices) {
          const Point2d p = f.point({v.x, v.y});
          v.x = p.x;
          v.y = p.y;
          // The sign of a bulge gives the side on which the arc lies, so a reversed frame turns 1
          // into -1.
          if (f.reversed()) v.bulge = -v.bulge;
        }
      } else if (auto* e = std::get_if<SplineEdge>(&edge)) {
        for (HatchSplineControlPoint& c : e->control_points) {
          const Point2d p = f.point({c.x, c.y});
          c.x = p.x;
          c.y = p.y;
        }
        for (Point2d& p : e->fit_points) p = f.point(p);
        e->start_tangent = f.vector(e->start_tangent);
        e->end_tangent = f.vector(e->end_tangent);
      } else if (auto* e = std::get_if<CircularArcEdge>(&edge)) {
        // The result can be an elliptic edge, which changes the variant's active type and leaves e
        // dangling. The else chain keeps the new edge from being transformed a second time.
        edge = transform_circular_arc(*e, f);
      } else if (auto* e = std::get_if<EllipticArcEdge>(&edge)) {
        edge = transform_elliptic_arc(*e, f);
      }
    }
  }
  for (Point2d& seed : hatch.seed_points) seed = f.point(seed);
  hatch.pattern_angle = f.angle(hatch.pattern_angle);
  hatch.pattern_scale *= f.k();
  // A missing origin counts as (0,0) and is mapped too, since a moved hatch needs its pattern to
  // follow. apply_matrix_hatch removes the item again when the origin was and stays zero.
  const Point2d origin = f.point(hatch_origin_from_xdata(hatch).value_or(Point2d{}));
  set_hatch_origin_xdata(hatch, origin.x, origin.y);
  for (HatchPatternLine& line : hatch.pattern_lines) {
    line.angle = f.angle(line.angle);
    line.base_point = f.point(line.base_point);
    // The offset is a distance between pattern lines, so it takes the linear part only, while the
    // base point is a position and also takes the translation.
    line.offset = f.vector(line.offset);
    for (double& dash : line.dashes) dash *= f.k();
  }
  if (hatch.is_gradient) hatch.gradient_angle = f.angle(hatch.gradient_angle);
  const double elevation = f.new_elevation();
  hatch.normal = f.new_normal();
  hatch.elevation = elevation;
}

// The fields carry the record's own names (block_location, plane_x_axis,
// plane_y_axis, breaks, MultiLeaderRoot, MultiLeaderLine).
void transform_multileader(MultiLeader& leader, const Matrix4& m) {
  leader.common.release_cached_geometry();
  MultiLeaderContext& c = leader.context;
  const auto point = [&m](Vector3& p) { p = transform_point(m, p); };
  const auto direction = [&m](Vector3& v) { v = transform_direction(m, v); };
  point(c.content_base_point);
  point(c.text_location);
  point(c.block_location);
  point(c.plane_origin);
  direction(c.text_normal);
  direction(c.text_direction);
  direction(c.plane_x_axis);
  direction(c.plane_y_axis);
  // One factor serves every length, so text, arrowheads, gaps and doglegs keep their proportions
  // to each other.
  const double s = matrix_x_scale(m);
  for (MultiLeaderRoot& root : c.roots) {
    point(root.connection_point);
    direction(root.dogleg_direction);
    for (PointPair& pair : root.breaks) {
      point(pair.start);
      point(pair.end);
    }
    for (MultiLeaderLine& line : root.lines) {
      for (Vector3& v : line.vertices) point(v);
      for (PointPair& pair : line.breaks) {
        point(pair.start);
        point(pair.end);
      }
    }
    root.dogleg_length *= s;
  }
  // The record's entity-level lengths are these two; it keeps no third one.
  leader.dogleg_length *= s;
  leader.arrowhead_size *= s;
  c.text_height *= s;
  c.arrowhead_size *= s;
  c.landing_gap *= s;
  // The rotations are plain angles in world XY and not vectors, so they need their own path. Under
  // a quarter turn, 30 degrees becomes 120. The block rotation is stored in the context and on the
  // entity, and both are carried.
  c.text_rotation = carry_xy_angle(m, c.text_rotation);
  c.block_rotation = carry_xy_angle(m, c.block_rotation);
  leader.block_rotation = carry_xy_angle(m, leader.block_rotation);
}

// The table's direction is its record's horizontal_direction, and each row
// height and column width is the `size` of its row or column record.
void transform_table(TableEntity& table, const Matrix4& m) {
  table.common.release_cached_geometry();
  table.insertion_point = transform_point(m, table.insertion_point);
  table.horizontal_direction = transform_direction(m, table.horizontal_direction);
  table.normal = transform_direction(m, table.normal);
  // Row heights and column widths share this factor: at 2, a row of 5 becomes 10 and a column of 8
  // becomes 16.
  const double s = matrix_x_scale(m);
  for (TableRowOrColumn& row : table.rows) row.size *= s;
  for (TableRowOrColumn& column : table.columns) column.size *= s;
}

}  // namespace kestrand
