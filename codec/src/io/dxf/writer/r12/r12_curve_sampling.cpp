// Sampling of hatch boundary edges and ellipses into points for release 12
// output.
#include "io/dxf/writer/r12/r12_curve_sampling.h"

#include <algorithm>
#include <cmath>

#include "geometry/explode_primitives.h"
#include "io/r12_values.h"

namespace kestrand {
namespace {

// The double nearest to two pi; angles here are in radians.
constexpr double kR12FullTurn = 6.283185307179586;
constexpr double kR12StepsPerTurn = 96.0;
// Tested on x and y apart, in drawing units.
constexpr double kR12MergeTolerance = 1e-12;

// The sweep is taken as a share of a full turn and rounded up, so no step is wider than 1/96 turn
// until the upper bound applies. With bounds 2 and 512, a quarter turn gives 24 steps, a
// one-degree arc is raised from 1 to 2, and a sweep beyond about 5.3 turns stays at 512.
std::uint32_t r12_step_count(double sweep, double low, double high) {
  const double n = std::ceil(sweep / kR12FullTurn * kR12StepsPerTurn);
  return static_cast<std::uint32_t>(std::clamp(n, low, high));
}

// Neighbouring edges of a path usually share an end point, and each edge adds both of its ends.
// Dropping a point that equals the one before it keeps zero-length segments out of the loop. Only
// the last point is looked at, so a path that comes back to an earlier point keeps both.
void append_loop_point(std::vector<Point2d>& points, double x, double y) {
  if (!points.empty() && std::fabs(x - points.back().x) <= kR12MergeTolerance &&
      std::fabs(y - points.back().y) <= kR12MergeTolerance) {
    return;
  }
  points.push_back({x, y});
}

void sample_circular_edge(const CircularArcEdge& edge, std::vector<Point2d>& points) {
  const std::optional<double> end = r12_normalized_end_angle(edge.start_angle, edge.end_angle);
  // An arc with unusable angles adds no points; the edges before and after it are then joined by a
  // straight segment.
  if (!end) return;
  const std::uint32_t n = r12_step_count(*end - edge.start_angle, 2.0, 512.0);
  std::vector<std::pair<double, double>> arc;
  arc.reserve(n + 1);
  fold_arc_points_f64(edge.start_angle, *end, n, edge.center.x, edge.center.y, edge.radius, 0, n, arc);
  for (const auto& [x, y] : arc) {
    // A clockwise edge has its angles measured the other way round. The arc is sampled as if
    // counter-clockwise and then mirrored in the horizontal line through the centre: with the
    // centre at y = 5, a sample at y = 7 becomes 3.
    append_loop_point(points, x, edge.counter_clockwise ? y : 2.0 * edge.center.y - y);
  }
}

// The major axis end is a vector from the centre, and the minor axis is that vector turned a
// quarter left and scaled by the ratio. For m = (4, 0) and k = 0.5 the minor axis is (0, 2), so
// theta = 0 gives the centre plus (4, 0).
void sample_elliptic_edge(const EllipticArcEdge& edge, std::vector<Point2d>& points) {
  const std::optional<double> end = r12_normalized_end_angle(edge.start_angle, edge.end_angle);
  if (!end) return;
  const double sweep = *end - edge.start_angle;
  const std::uint32_t n = r12_step_count(sweep, 2.0, 512.0);
  const Point2d c = edge.center;
  const Point2d m = edge.major_axis_end;
  const double k = edge.minor_ratio;
  for (std::uint32_t i = 0; i <= n; ++i) {
    double theta = (static_cast<double>(i) * sweep) / static_cast<double>(n) + edge.start_angle;
    // Negating the angle after the sweep is laid out keeps the points in the order in which the
    // edge is drawn.
    if (!edge.counter_clockwise) theta = -theta;
    const double cs = std::cos(theta);
    const double sn = std::sin(theta);
    append_loop_point(points, c.x + m.x * cs - k * m.y * sn, c.y + m.y * cs + k * m.x * sn);
  }
}

void sample_spline_edge(const SplineEdge& edge, std::vector<Point2d>& points) {
  // Without two control points there is no curve to evaluate, so the fit points are joined as they
  // stand.
  if (edge.control_points.size() < 2) {
    for (const Point2d& p : edge.fit_points) append_loop_point(points, p.x, p.y);
    return;
  }
  // A negative degree is read as cubic and zero as linear.
  const std::uint32_t degree = edge.degree < 0 ? 3u : edge.degree == 0 ? 1u : static_cast<std::uint32_t>(edge.degree);
  std::vector<Vector3> control;
  control.reserve(edge.control_points.size());
  std::vector<double> weights;
  for (const HatchSplineControlPoint& p : edge.control_points) {
    control.push_back({p.x, p.y, 0.0});
    // The weights stay empty for a spline that is not rational.
    if (edge.rational) weights.push_back(p.weight);
  }
  for (const Vector3& p : sample_bspline(degree, control, weights, edge.knots)) append_loop_point(points, p.x, p.y);
}

void sample_polyline_edge(const PolylineEdge& edge, std::vector<Point2d>& points) {
  const std::size_t m = edge.vertices.size();
  const std::size_t segments = edge.closed ? m : (m == 0 ? 0 : m - 1);
  for (std::size_t j = 0; j < m; ++j) {
    const HatchPolylineVertex& p1 = edge.vertices[j];
    append_loop_point(points, p1.x, p1.y);
    // The last vertex of an open polyline starts no segment. The negated comparison also sends a
    // bulge that is not a number down the straight path.
    if (j >= segments || !(std::fabs(p1.bulge) > 1e-12)) continue;
    const HatchPolylineVertex& p2 = edge.vertices[(j + 1) % m];
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (!(length >= 1e-12)) continue;
    // A bulge is the tangent of a quarter of the arc's angle, its sign giving the direction. From
    // (0, 0) to (2, 0) with bulge 1, theta is pi, r is 1 and h is about 0, so the centre is (1, 0)
    // and the arc passes through (1, -1). A negative bulge makes r negative, which moves the
    // centre to the other side of the chord.
    const double theta = 4.0 * std::atan(p1.bulge);
    const double r = length / (2.0 * std::sin(theta / 2.0));
    const double h = r * std::cos(theta / 2.0);
    const double mx = (p1.x + p2.x) * 0.5;
    const double my = (p1.y + p2.y) * 0.5;
    const double cx = mx - h * dy / length;
    const double cy = my + h * dx / length;
    const double a0 = std::atan2(p1.y - cy, p1.x - cx);
    const std::uint32_t n = r12_step_count(std::fabs(theta), 2.0, 256.0);
    const double radius = std::fabs(r);
    // Both ends are left out: p1 is already in the list, and p2 is added on its own turn or, for
    // the closing segment, is the first vertex.
    for (std::uint32_t i = 1; i < n; ++i) {
      const double a = (static_cast<double>(i) * theta) / static_cast<double>(n) + a0;
      append_loop_point(points, cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
  }
}

}  // namespace

std::optional<double> r12_normalized_end_angle(double start, double end) {
  if (!std::isfinite(start) || !std::isfinite(end)) return std::nullopt;
  // For such huge angles adding a turn is lost in rounding, and the shift below could never carry
  // the end past the start.
  if (start + kR12FullTurn == start || end + kR12FullTurn == end) return std::nullopt;
  // An end already past the start is kept even when the sweep exceeds a full turn.
  if (start < end) return end;
  // The whole turns that bring the end past the start, added in one step.
  double moved = end + (std::floor((start - end) / kR12FullTurn) + 1.0) * kR12FullTurn;
  // Rounding can leave the sum at or just short of the start, so one more turn is added. Equal
  // angles come out as a full turn, and a start of 4.712 with an end of 1.571 gives 7.854.
  if (moved <= start) moved += kR12FullTurn;
  return moved;
}

std::vector<BoundaryLoop> hatch_boundary_loops(const Hatch& hatch) {
  std::vector<BoundaryLoop> loops;
  for (const HatchBoundaryPath& path : hatch.boundary_paths) {
    std::vector<Point2d> points;
    for (const HatchEdge& edge : path.edges) {
      if (const auto* line = std::get_if<LineEdge>(&edge)) {
        append_loop_point(points, line->start.x, line->start.y);
        append_loop_point(points, line->end.x, line->end.y);
      } else if (const auto* arc = std::get_if<CircularArcEdge>(&edge)) {
        sample_circular_edge(*arc, points);
      } else if (const auto* ellipse = std::get_if<EllipticArcEdge>(&edge)) {
        sample_elliptic_edge(*ellipse, points);
      } else if (const auto* spline = std::get_if<SplineEdge>(&edge)) {
        sample_spline_edge(*spline, points);
      } else if (const auto* polyline = std::get_if<PolylineEdge>(&edge)) {
        sample_polyline_edge(*polyline, points);
      }
    }
    // The loop closes by itself from last point to first, so a repeated first point would only add
    // a zero-length segment.
    if (points.size() >= 2 && points.back() == points.front()) points.pop_back();
    if (points.size() > 2) loops.push_back({std::move(points)});
  }
  return loops;
}

std::vector<BoundarySegment> collect_boundary_segments(const std::vector<BoundaryLoop>& loops) {
  std::size_t total = 0;
  for (const BoundaryLoop& loop : loops) total += loop.points.size();
  std::vector<BoundarySegment> segments;
  segments.reserve(total);
  for (const BoundaryLoop& loop : loops) {
    const std::size_t n = loop.points.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Point2d& a = loop.points[i];
      // The wrap to index 0 makes the closing segment. Each point is thus the start of one segment
      // and the end of one other, which lets the hatch code find a loop's extent from the segment
      // starts alone.
      const Point2d& b = loop.points[(i + 1) % n];
      segments.push_back({a.x, a.y, b.x, b.y});
    }
  }
  return segments;
}

std::vector<Vector3> ellipse_polyline_points(const Ellipse& ellipse) {
  const std::optional<double> end = r12_normalized_end_angle(ellipse.start_parameter, ellipse.end_parameter);
  if (!end) return {};
  // A zero normal is left undivided, which avoids a division by zero.
  const Vector3 normal = ellipse.normal.length_squared() > 0.0 ? ellipse.normal / ellipse.normal.length()
                                                               : ellipse.normal;
  const Vector3 minor = normal.cross(ellipse.major_axis) * ellipse.ratio;
  // At least 8 steps are taken here, against 2 for a boundary edge.
  const std::uint32_t n = r12_step_count(*end - ellipse.start_parameter, 8.0, 512.0);
  std::vector<Vector3> points;
  points.reserve(n + 1);
  fold_arc_points(ellipse.start_parameter, *end, n, ellipse.center, ellipse.major_axis, minor, 0, n, points);
  return points;
}

}  // namespace kestrand
