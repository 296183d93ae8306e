// Bulge polylines: arcs from bulges, typed segments, points under a shared
// point budget, and exact extents.
#include "vorn/geom/polyline.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace vorn::geom {

namespace {

// (a + b) / 2 without overflow for coordinates beyond half the largest double.
double midpoint(double a, double b) {
  constexpr double kHalfMax = 8.988465674311579e307;
  if (std::fabs(a) <= kHalfMax && std::fabs(b) <= kHalfMax) return (a + b) / 2.0;
  return a / 2.0 + b / 2.0;
}

double angle_from(Vec2 center, Vec2 p) {
  const double angle = std::atan2(p.y - center.y, p.x - center.x);
  return std::isfinite(angle) ? normalize_angle(angle) : 0.0;
}

Vec2 point_on_arc(const Arc2& arc, double angle) {
  return {arc.center.x + arc.radius * std::cos(angle), arc.center.y + arc.radius * std::sin(angle)};
}

}  // namespace

std::optional<Arc2> Arc2::from_bulge(Vec2 p1, Vec2 p2, double bulge) {
  if (!(std::fabs(bulge) >= 1e-12) || !std::isfinite(bulge)) return std::nullopt;
  const double chord = std::hypot(p1.x - p2.x, p1.y - p2.y);
  // A NaN chord (from a non-finite vertex) also gives a straight segment, so
  // such vertices reach the points unchanged rather than through a NaN arc.
  if (!(chord > 1e-9)) return std::nullopt;
  const double theta = 4.0 * std::atan(bulge);
  if (std::fabs(theta) <= 1e-9) return std::nullopt;

  const double radius = chord / (2.0 * std::fabs(std::sin(theta / 2.0)));
  const Vec2 mid{midpoint(p1.x, p2.x), midpoint(p1.y, p2.y)};
  const Vec2 delta = p2 - p1;
  const double length = delta.length();
  const Vec2 u = length > 1e-9 ? delta / length : Vec2{0.0, 0.0};
  const Vec2 normal{-u.y, u.x};

  // The centre lies on the chord's perpendicular; for less than a half turn a
  // positive bulge puts it on the left of the travel.
  const double k = std::fabs(std::cos(theta / 2.0)) * radius;
  const double s = bulge > 0.0 ? 1.0 : -1.0;
  const double sigma = std::fabs(theta) < kPi ? 1.0 : -1.0;
  const Vec2 center = mid + (sigma * s * k) * normal;

  const double a1 = angle_from(center, p1);
  const double a2 = angle_from(center, p2);
  Arc2 arc;
  arc.center = center;
  arc.radius = radius;
  if (bulge > 0.0) {
    arc.start_angle = a1;
    arc.end_angle = a2;
    arc.ccw = true;
  } else {
    arc.start_angle = a2;
    arc.end_angle = a1;
    arc.ccw = false;
  }
  return arc;
}

std::vector<PolylineSegment> polyline_segments(std::span<const PolylineVertex> v, bool closed) {
  const std::size_t n = v.size();
  const std::size_t count = closed ? n : (n == 0 ? 0 : n - 1);
  std::vector<PolylineSegment> segments;
  segments.reserve(n);
  for (std::size_t i = 0; i < count; ++i) {
    const Vec2 p{v[i].x, v[i].y};
    const PolylineVertex& next = v[(i + 1) % std::max<std::size_t>(n, 1)];
    const Vec2 q{next.x, next.y};
    const double bulge = v[i].bulge;
    if (std::hypot(p.x - q.x, p.y - q.y) <= 1e-9 && std::fabs(bulge) < 1e-12) continue;
    if (std::optional<Arc2> arc = Arc2::from_bulge(p, q, bulge)) {
      segments.emplace_back(*arc);
    } else {
      segments.emplace_back(Line{p, q});
    }
  }
  return segments;
}

void segment_to_points(const PolylineSegment& segment, std::vector<Vec2>& out, double tolerance) {
  if (const auto* line = std::get_if<Line>(&segment)) {
    out.push_back(line->start);
    out.push_back(line->end);
    return;
  }
  const Arc2& arc = std::get<Arc2>(segment);
  const std::size_t first = out.size();
  arc_to_points(arc, out, tolerance);
  // A clockwise travel runs from the point at end_angle back to start_angle.
  if (!arc.ccw) std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

std::vector<Vec2> polyline_to_points(std::span<const PolylineVertex> vertices, bool closed, double tolerance,
                                     std::uint64_t& budget) {
  const std::vector<PolylineSegment> segments = polyline_segments(vertices, closed);
  std::vector<Vec2> result;
  std::vector<Vec2> piece;
  for (const PolylineSegment& segment : segments) {
    piece.clear();
    if (budget > 0) {
      segment_to_points(segment, piece, tolerance);
      // The piece is used whole even when it is larger than what was left.
      budget = piece.size() >= budget ? 0 : budget - piece.size();
    } else if (const auto* line = std::get_if<Line>(&segment)) {
      piece.push_back(line->start);
      piece.push_back(line->end);
    } else {
      // An exhausted budget draws the arc as its chord.
      const Arc2& arc = std::get<Arc2>(segment);
      const Vec2 at_start = point_on_arc(arc, arc.start_angle);
      const Vec2 at_end = point_on_arc(arc, arc.end_angle);
      piece.push_back(arc.ccw ? at_start : at_end);
      piece.push_back(arc.ccw ? at_end : at_start);
    }
    auto begin = piece.begin();
    if (!result.empty() && !piece.empty() && distance(result.back(), piece.front()) <= 1e-9) ++begin;
    result.insert(result.end(), begin, piece.end());
  }
  if (result.empty() && !vertices.empty()) result.push_back({vertices.front().x, vertices.front().y});
  return result;
}

namespace {

// min/max where one NaN operand gives the other operand.
double min_ignoring_nan(double a, double b) { return std::fmin(a, b); }
double max_ignoring_nan(double a, double b) { return std::fmax(a, b); }

}  // namespace

Extents polyline_extents(std::span<const PolylineVertex> vertices, bool closed) {
  Extents box;
  for (const PolylineVertex& vertex : vertices) box.include(vertex.x, vertex.y);
  for (const PolylineSegment& segment : polyline_segments(vertices, closed)) {
    if (const auto* line = std::get_if<Line>(&segment)) {
      // Not filtered for infinities: an infinite vertex skipped above still
      // reaches the box through its straight segments.
      box.merge(Extents{min_ignoring_nan(line->start.x, line->end.x), min_ignoring_nan(line->start.y, line->end.y),
                        max_ignoring_nan(line->start.x, line->end.x), max_ignoring_nan(line->start.y, line->end.y)});
    } else {
      box.merge(arc_extents(std::get<Arc2>(segment)));
    }
  }
  return box;
}

}  // namespace vorn::geom
