// Explode of polylines, SOLID, 3DFACE and ELLIPSE; spline sampling.
#include "geometry/explode_primitives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/transform_math.h"

namespace kestrand {

namespace {

using angle_constants::kTwoPi;
// This absolute threshold serves for lengths in drawing units, for bulges and for parameter
// differences in radians, so a change to it moves several unrelated decisions at once.
constexpr double kGeometryEpsilon = 1e-10;
// Highest degree the sampler evaluates. One de Boor evaluation costs the square
// of the degree and the sample count grows with the control points, so a degree
// near the control-point count (which only a damaged or hostile file stores)
// would make the cost cubic; drawings stay far below this.
constexpr std::size_t kMaxSampledDegree = 32;


// The ends are stored as given, so a caller with OCS points must convert them to world coordinates
// first; the normal only accompanies the thickness and does not move the ends.
Line make_line(const CadEntityCommon& source, const Vector3& a, const Vector3& b, double thickness,
               const Vector3& normal) {
  Line line;
  line.common = clone_entity_common(source);
  line.start = a;
  line.end = b;
  line.thickness = thickness;
  line.normal = normal;
  return line;
}

// Appends the segments of an OCS polyline with bulges (LWPOLYLINE, 2-D POLYLINE).
template <class Vertex, class Location>
void explode_bulged(const std::vector<Vertex>& vertices, bool closed, const CadEntityCommon& common,
                    const Vector3& normal, double thickness, Location location, std::vector<CadEntity>& out) {
  const std::size_t n = vertices.size();
  if (n < 2) return;
  // A closed polyline gets one more segment, from the last vertex back to the first. Two closed
  // vertices thus give two segments, 0 to 1 and 1 to 0, which matters when their bulges make a
  // full circle.
  const std::size_t segments = closed ? n : n - 1;
  out.reserve(segments);
  const OcsAxes axes = ocs_axes(normal);
  for (std::size_t i = 0; i < segments; ++i) {
    // A bulge belongs to the segment that starts at its vertex, so the last vertex's bulge is
    // ignored when the polyline is open.
    const Vertex& a = vertices[i];
    const Vertex& b = vertices[(i + 1) % n];
    const Vector3 pa = location(a);
    const Vector3 pb = location(b);
    // Nearly straight segments must not reach bulge_segment_entity, which divides by the bulge.
    // The LINE takes world points, while the bulged branch passes OCS coordinates on, with the
    // start vertex's z as elevation.
    if (std::fabs(a.bulge) < kGeometryEpsilon) {
      out.emplace_back(make_line(common, ocs_to_world(axes, pa), ocs_to_world(axes, pb), thickness, normal));
    } else {
      out.push_back(bulge_segment_entity(normal, common, pa.x, pa.y, pb.x, pb.y, a.bulge, pa.z, thickness));
    }
  }
}

// Vertex locations are used as world coordinates without an OCS step, which is why the lines get
// the plain +Z normal and no thickness.
template <class Vertex>
std::vector<CadEntity> explode_world_polyline(const std::vector<Vertex>& vertices, bool closed,
                                              const CadEntityCommon& common) {
  std::vector<CadEntity> out;
  const std::size_t n = vertices.size();
  if (n < 2) return out;
  const std::size_t segments = closed ? n : n - 1;
  out.reserve(segments);
  for (std::size_t i = 0; i < segments; ++i) {
    out.emplace_back(make_line(common, vertices[i].location, vertices[(i + 1) % n].location, 0.0, {0, 0, 1}));
  }
  return out;
}

}  // namespace

CadEntityCommon clone_entity_common(const CadEntityCommon& source) {
  // Everything is copied first and then cleared piece by piece, so a field added to
  // CadEntityCommon is carried over to made entities unless it is also reset here. One source may
  // yield many entities, so nothing that identifies a single record may stay.
  CadEntityCommon common = source;
  common.handle = 0;
  common.extension_dictionary.reset();
  common.reactors.clear();
  common.extended_data = ExtendedData{};
  common.set_proxy_graphics(std::nullopt);
  common.release_cached_geometry();
  // A made entity has no stored DWG record of its own; the source's would be written in its place.
  common.raw_record.reset();
  common.set_auxiliary_record(std::nullopt);
  // The AC1009 viewport indexes belong to the source record and its children.
  common.set_r12_metadata(std::nullopt);
  common.reserved_flag = 0;
  return common;
}

CadEntity bulge_segment_entity(const Vector3& normal, const CadEntityCommon& source, double x0, double y0, double x1,
                               double y1, double bulge, double elevation, double thickness) {
  const double c = std::hypot(x1 - x0, y1 - y0);
  // Coincident ends have no chord direction, and the divisions by c below would fail. The POINT
  // location is converted to world coordinates here, whereas the ARC centre further down stays in
  // the OCS.
  if (c < kGeometryEpsilon) {
    Point point;
    point.common = clone_entity_common(source);
    point.location = ocs_to_world(ocs_axes(normal), {x0, y0, elevation});
    point.thickness = thickness;
    point.normal = normal;
    return point;
  }
  // A bulge is the tangent of a quarter of the included angle, which gives the radius from the
  // chord c. From (0,0) to (2,0) with bulge 1, c is 2, r is 1 and s is 0, so the centre is (1,0)
  // and the arc is the lower half circle from pi to 0.
  const double r = c * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
  // s is the signed distance from the chord's midpoint to the centre, positive to the left of the
  // direction of travel. Its sign flips once the bulge passes 1 in size, as the arc is then more
  // than a half circle and the centre lies on the other side.
  const double s = c * (1.0 - bulge * bulge) / (4.0 * bulge);
  const double cx = (x0 + x1) / 2.0 - s * (y1 - y0) / c;
  const double cy = (y0 + y1) / 2.0 + s * (x1 - x0) / c;
  const double a0 = std::atan2(y0 - cy, x0 - cx);
  const double a1 = std::atan2(y1 - cy, x1 - cx);
  Arc arc;
  arc.common = clone_entity_common(source);
  arc.center = {cx, cy, elevation};
  arc.radius = std::fabs(r);
  // An ARC runs counterclockwise from start to end. A negative bulge runs clockwise, so its ends
  // are swapped to cover the same stretch.
  arc.start_angle = normalize_angle_0_2pi(bulge > 0 ? a0 : a1);
  arc.end_angle = normalize_angle_0_2pi(bulge > 0 ? a1 : a0);
  arc.thickness = thickness;
  arc.normal = normal;
  return arc;
}

std::pair<std::int32_t, std::vector<double>> clamped_uniform_knots(std::int32_t degree, std::uint64_t count) {
  // With no or one control point there is no valid degree range to clamp to; the degree comes back
  // unchanged with an empty knot vector.
  if (count <= 1) return {degree, {}};
  const auto max_degree = static_cast<std::int64_t>(count - 1);
  const std::int64_t d = std::clamp<std::int64_t>(degree, 1, max_degree);
  std::vector<double> knots;
  knots.reserve(static_cast<std::size_t>(count + static_cast<std::uint64_t>(d) + 1));
  for (std::int64_t i = 0; i <= d; ++i) knots.push_back(0.0);
  // The inner knots split 0 to 1 into equal spans. Degree 3 with 5 points has 2 spans, giving four
  // zeros, 0.5 and four ones: 9 knots, which is count + degree + 1.
  const auto spans = static_cast<std::int64_t>(count) - d;
  for (std::int64_t j = 1; j < spans; ++j) knots.push_back(static_cast<double>(j) / static_cast<double>(spans));
  for (std::int64_t i = 0; i <= d; ++i) knots.push_back(1.0);
  return {static_cast<std::int32_t>(d), std::move(knots)};
}

Spline build_explode_entity(std::int32_t degree, std::vector<Vector3> control_points) {
  Spline spline;
  // The knots must be made before control_points is moved from, as they need its size. The degree
  // may come back lower than asked: 2 points with degree 3 give degree 1.
  auto [d, knots] = clamped_uniform_knots(degree, control_points.size());
  spline.degree = d;
  spline.knots = std::move(knots);
  spline.control_points = std::move(control_points);
  return spline;
}

std::vector<CadEntity> explode_lwpolyline(const LwPolyline& polyline) {
  std::vector<CadEntity> out;
  const double e = polyline.elevation;
  explode_bulged(polyline.vertices, polyline.closed, polyline.common, polyline.normal, polyline.thickness,
                 [e](const LwPolylineVertex& v) { return Vector3{v.x, v.y, e}; }, out);
  return out;
}

std::vector<CadEntity> explode_polyline_2d(const Polyline2D& polyline) {
  std::vector<CadEntity> out;
  // Bit 1 of the flags marks a closed polyline. Each vertex brings its own z, unlike the
  // LWPOLYLINE, whose vertices share one elevation.
  explode_bulged(polyline.vertices, (polyline.flags & 1) != 0, polyline.common, polyline.normal, polyline.thickness,
                 [](const Vertex2D& v) { return v.location; }, out);
  return out;
}

std::vector<CadEntity> explode_polyline_3d(const Polyline3D& polyline) {
  return explode_world_polyline(polyline.vertices, polyline.closed, polyline.common);
}

std::vector<CadEntity> explode_polyline(const Polyline& polyline) {
  return explode_world_polyline(polyline.vertices, (polyline.flags & 1) != 0, polyline.common);
}

std::vector<CadEntity> explode_solid(const Solid& solid) {
  const OcsAxes axes = ocs_axes(solid.normal);
  std::vector<Vector3> outline;
  // Equal third and fourth corners mean a triangle; keeping both would add a line of no length.
  if (solid.corner3.distance(solid.corner4) < kGeometryEpsilon) {
    outline = {solid.corner1, solid.corner2, solid.corner3};
  } else {
    // The corners of a SOLID are stored crosswise, so the outline visits the fourth before the
    // third. Corners (0,0), (1,0), (0,1), (1,1) would otherwise give a bow tie instead of a
    // square.
    outline = {solid.corner1, solid.corner2, solid.corner4, solid.corner3};
  }
  std::vector<CadEntity> out;
  out.reserve(outline.size());
  for (std::size_t i = 0; i < outline.size(); ++i) {
    out.emplace_back(make_line(solid.common, ocs_to_world(axes, outline[i]),
                               ocs_to_world(axes, outline[(i + 1) % outline.size()]), solid.thickness, solid.normal));
  }
  return out;
}

std::vector<CadEntity> explode_face(const Face3D& face) {
  std::vector<CadEntity> out;
  out.reserve(4);
  for (std::size_t k = 0; k < 4; ++k) {
    // Bit k hides the edge from corner k to the next one, with bit 3 for the closing edge. A value
    // of 5 hides edges 0 and 2, and 15 leaves an empty result.
    if (face.invisible_edges & (1u << k)) continue;
    const Vector3& a = face.corners[k];
    const Vector3& b = face.corners[(k + 1) % 4];
    // A triangle stored with a repeated corner yields three lines, as its zero-length edge is
    // dropped.
    if (a.distance(b) < kGeometryEpsilon) continue;
    out.emplace_back(make_line(face.common, a, b, 0.0, {0, 0, 1}));
  }
  return out;
}

std::vector<CadEntity> explode_ellipse(const Ellipse& ellipse) {
  const double major = ellipse.major_axis.length();
  if (major < kGeometryEpsilon) return {};
  const Vector3 u = ellipse.major_axis / major;
  const Vector3 v = ellipse.normal.cross(u).normalized_or_self();
  const double minor = ellipse.ratio * major;
  const bool full = std::fabs(ellipse.end_parameter - ellipse.start_parameter - kTwoPi) < kGeometryEpsilon;
  const int intervals = full ? 36 : 24;
  const double start = full ? 0.0 : ellipse.start_parameter;
  double sweep = full ? kTwoPi : ellipse.end_parameter - ellipse.start_parameter;
  // Parameters that run past the zero point need one turn added: from 3pi/2 to pi/2 the difference
  // is -pi and the sweep becomes pi.
  if (!full && sweep < 0.0) sweep += kTwoPi;
  std::vector<Vector3> points;
  points.reserve(static_cast<std::size_t>(intervals) + 1);
  for (int i = 0; i <= intervals; ++i) {
    const double t = start + (static_cast<double>(i) / intervals) * sweep;
    points.push_back(ellipse.center + u * (std::cos(t) * major) + v * (std::sin(t) * minor));
  }
  // The 37 or 25 samples become control points, not fit points: the clamped cubic meets the first
  // and last sample and only approximates those between.
  Spline spline = build_explode_entity(3, std::move(points));
  spline.common = clone_entity_common(ellipse.common);
  spline.closed = full;
  std::vector<CadEntity> out;
  out.emplace_back(std::move(spline));
  return out;
}

std::vector<Vector3> sample_bspline(std::uint32_t degree, const std::vector<Vector3>& control_points,
                                    const std::vector<double>& weights, const std::vector<double>& knots_in) {
  const std::size_t n = control_points.size();
  if (n == 0) return {};
  const std::size_t p = std::min<std::size_t>({degree, n - 1, kMaxSampledDegree});
  std::vector<double> knots;
  // Stored knots are used only if they fit the limited degree p and never decrease. Otherwise
  // uniform clamped knots replace them; for 5 points and degree 3 these are four zeros, 0.5 and
  // four ones.
  bool valid = knots_in.size() == n + p + 1;
  for (std::size_t i = 1; valid && i < knots_in.size(); ++i) valid = knots_in[i] >= knots_in[i - 1];
  if (valid) {
    knots = knots_in;
  } else {
    knots.resize(n + p + 1);
    for (std::size_t i = 0; i < knots.size(); ++i) {
      knots[i] = i <= p ? 0.0 : i < n ? static_cast<double>(i - p) / static_cast<double>(n - p) : 1.0;
    }
  }
  bool rational = false;
  if (weights.size() == n) {
    for (const double w : weights) rational = rational || std::fabs(w - 1.0) > 1e-12;
  }
  std::vector<std::array<double, 4>> homogeneous(n);
  for (std::size_t i = 0; i < n; ++i) {
    double w = rational ? weights[i] : 1.0;
    if (!(w > 0.0)) w = 1.0;
    // Coordinates are multiplied by their weight so that plain linear blending of four components,
    // followed by the division by w below, gives the rational curve.
    homogeneous[i] = {control_points[i].x * w, control_points[i].y * w, control_points[i].z * w, w};
  }
  std::vector<Vector3> out;
  std::vector<std::array<double, 4>> d(p + 1);
  bool first = true;
  for (std::size_t s = p; s < n; ++s) {
    const double span = knots[s + 1] - knots[s];
    // Repeated knots make spans of no length, which hold no curve and are skipped.
    if (!(span > 1e-15)) continue;
    // Only the first sampled span includes its start, since a later one begins where its
    // predecessor ended. Two spans thus give 17 + 16 = 33 points.
    for (int j = first ? 0 : 1; j <= 16; ++j) {
      const double u = knots[s] + j * span / 16.0;
      for (std::size_t i = 0; i <= p; ++i) d[i] = homogeneous[s - p + i];
      for (std::size_t r = 1; r <= p; ++r) {
        // i runs downwards because d[i] needs d[i - 1] from the previous round; upwards it would
        // already be overwritten.
        for (std::size_t i = p; i >= r; --i) {
          const double divisor = knots[s + 1 + i - r] - knots[s - p + i];
          const double a = std::fabs(divisor) < 1e-15 ? 0.0 : (u - knots[s - p + i]) / divisor;
          for (int k = 0; k < 4; ++k) d[i][static_cast<std::size_t>(k)] = (1.0 - a) * d[i - 1][static_cast<std::size_t>(k)] + a * d[i][static_cast<std::size_t>(k)];
          if (i == r) break;
        }
      }
      double w = d[p][3];
      if (std::fabs(w) < 1e-15) w = 1.0;
      out.push_back({d[p][0] / w, d[p][1] / w, d[p][2] / w});
    }
    first = false;
  }
  // When all spans are empty, for example with all knots equal, the control polygon stands in for
  // the curve.
  if (out.empty()) return control_points;
  return out;
}

std::vector<Vector3> spline_polyline_points(const Spline& spline) {
  if (spline.control_points.size() < 2) {
    std::vector<Vector3> points = spline.fit_points;
    if (spline.closed && points.size() > 2) points.push_back(points.front());
    return points;
  }
  std::int32_t degree = spline.degree;
  // The degree is made positive before the cast to unsigned, where a negative one would turn into
  // a huge value.
  if (degree < 0) degree = 3;
  if (degree == 0) degree = 1;
  std::vector<Vector3> points =
      sample_bspline(static_cast<std::uint32_t>(degree), spline.control_points, spline.weights, spline.knots);
  // The exact comparison avoids a doubled end point when the sampled curve already returns to its
  // start.
  if (spline.closed && points.size() > 2 && !(points.back() == points.front())) points.push_back(points.front());
  return points;
}

}  // namespace kestrand
