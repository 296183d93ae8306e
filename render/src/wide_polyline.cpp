/*
 * Builds the filled shape of polylines whose segments have width, either solid or dashed. Both
 * routes split the polyline into segments, flatten each one and give every flattened point a half
 * width and a direction. The solid route turns each segment into a strip of triangles and then
 * fills the corners between strips. The dashed route keeps the points with their running distance
 * and cuts the strips at the dash ends. One point budget is shared by all segments of a call, so
 * late segments may be flattened more coarsely.
 */
#include <algorithm>
#include <cmath>

#include "stroke_p.h"
#include "wide_polyline_p.h"
#include "vorn/geom/polyline.h"

namespace vorn::render {
namespace {

// One segment of the polyline with the widths of the vertex it starts from.
struct WideSegment {
  geom::PolylineSegment segment;
  double start_width = 0.0;
  double end_width = 0.0;
};

// The segments of polyline_segments, split here by the same rule because its
// list does not say which vertex (and so which widths) each segment starts from.
std::vector<WideSegment> wide_segments(const doc::LwPolyline& polyline) {
  std::vector<WideSegment> out;
  const auto& v = polyline.vertices;
  const std::size_t n = v.size();
  if (n < 2) return out;
  // A closed polyline has one more segment, from the last vertex back to the first: 4 vertices
  // give 4 segments closed and 3 open.
  const std::size_t count = polyline.closed ? n : n - 1;
  for (std::size_t k = 0; k < count; ++k) {
    const auto& a = v[k];
    const auto& b = v[(k + 1) % n];
    const Vec2 p{a.x, a.y};
    const Vec2 q{b.x, b.y};
    // Repeated vertices without a bulge are dropped because they have no direction to offset the
    // edges from.
    if (distance(p, q) <= 1e-9 && std::fabs(a.bulge) < 1e-12) continue;
    WideSegment s;
    if (auto arc = geom::Arc2::from_bulge(p, q, a.bulge)) s.segment = *arc;
    else s.segment = geom::Line{p, q};
    // A positive constant width overrides the widths of all vertices; otherwise each segment
    // tapers between its own two.
    const bool constant = polyline.constant_width > 0.0;
    s.start_width = constant ? polyline.constant_width : a.start_width;
    s.end_width = constant ? polyline.constant_width : a.end_width;
    out.push_back(s);
  }
  return out;
}

// Edge and centre points at both ends of one strip. Index 0 is the end itself and index 1 the next
// point inward, so each pair gives the direction in which the edge reaches the corner.
struct WideSegmentEnds {
  Vec2 left_start[2], right_start[2], centre_start[2];
  double half_start = 0.0;
  Vec2 left_end[2], right_end[2], centre_end[2];  // last first
  double half_end = 0.0;
};

// Fills the wedge left open on the outer side of a corner, with a sharp mitre if the extended
// edges meet close enough and a flat bevel otherwise.
void fill_wide_polyline_join(std::vector<Vec2>& tris, const WideSegmentEnds& a, const WideSegmentEnds& b) {
  const Vec2 v = a.centre_end[0];
  const Vec2 incoming = unit_or_zero(a.centre_end[0] - a.centre_end[1]);
  const Vec2 outgoing = unit_or_zero(b.centre_start[1] - b.centre_start[0]);
  double g = std::isnan(b.half_start) ? a.half_end : std::max(a.half_end, b.half_start);
  // Written as a negation so that NaN returns here as well as zero width.
  if (!(g > 0.0)) return;
  const double c = cross(incoming, outgoing);
  // For unit vectors the cross product is the sine of the turn. A straight continuation and an
  // exact reversal both give about zero and get no join.
  if (std::fabs(c) <= 1e-12) return;
  // A left turn opens the gap on the right side, and a right turn on the left.
  const bool right = c > 0.0;
  const Vec2 e = right ? a.right_end[0] : a.left_end[0];
  const Vec2 e_prev = right ? a.right_end[1] : a.left_end[1];
  const Vec2 s = right ? b.right_start[0] : b.left_start[0];
  const Vec2 s_next = right ? b.right_start[1] : b.left_start[1];
  // Line 1 from e_prev through e; line 2 from s_next through s.
  const Vec2 d1 = e - e_prev;
  const Vec2 d2 = s - s_next;
  const double den = cross(d1, d2);
  const double limit = std::max(d1.length() * d2.length(), 1e-300) * 1e-14;
  // The determinant is compared with the edge lengths, so the test for parallel edges does not
  // depend on the drawing's scale.
  if (std::fabs(den) >= limit) {
    const double t1 = cross(s_next - e_prev, d2) / den;
    const double t2 = cross(s_next - e_prev, d1) / den;
    const Vec2 x = e_prev + d1 * t1;
    // Both parameters near 1 or more mean the edges meet at or beyond their ends. For a left turn
    // from +x to +y at the origin with half width 1, e = (0, -1) and s = (1, 0) meet at x = (1,
    // -1), at distance 1.41, so the mitre is used. Beyond 10 half widths the spike is replaced by
    // the bevel.
    if (t1 >= 0.999999999 && t2 >= 0.999999999 && distance(x, v) <= 10.0 * g) {
      tris.insert(tris.end(), {v, e, x, v, x, s});
      return;
    }
  }
  tris.insert(tris.end(), {v, e, s});
}

}  // namespace

// Appends the segment's points without clearing the vector. Once the budget is spent, a segment
// contributes just its two end points, so the outline stays connected but loses its curves.
void flatten_curve_piece(const geom::PolylineSegment& segment, std::uint64_t& budget, std::vector<Vec2>& points,
                         double tolerance) {
  if (budget > 0) {
    const std::size_t before = points.size();
    geom::segment_to_points(segment, points, tolerance);
    const std::uint64_t added = points.size() - before;
    // The budget is unsigned, so it stops at 0 instead of wrapping. With 5 left and 8 points
    // added, all 8 stay and the next segment gets the coarse form.
    budget = added >= budget ? 0 : budget - added;
    return;
  }
  if (const auto* line = std::get_if<geom::Line>(&segment)) {
    points.push_back(line->start);
    points.push_back(line->end);
    return;
  }
  const auto& arc = std::get<geom::Arc2>(segment);
  const Vec2 ps = arc.center + Vec2{std::cos(arc.start_angle), std::sin(arc.start_angle)} * arc.radius;
  const Vec2 pe = arc.center + Vec2{std::cos(arc.end_angle), std::sin(arc.end_angle)} * arc.radius;
  // A clockwise arc is travelled from its end angle to its start angle. Without the swap the strip
  // would run backwards and its start and end widths would change places.
  if (arc.ccw) {
    points.push_back(ps);
    points.push_back(pe);
  } else {
    points.push_back(pe);
    points.push_back(ps);
  }
}

// Interpolates a strip at distance d; the samples must be sorted by distance. Between samples at 2
// and 6 with half widths 1 and 3, d = 3 gives t = 0.25 and half width 1.5. Distances outside the
// strip yield its first or last point.
std::optional<WidthStripSample> strip_sample_at(std::span<const WidthStripSample> samples, double d) {
  if (samples.empty()) return std::nullopt;
  auto it = std::upper_bound(samples.begin(), samples.end(), d,
                             [](double value, const WidthStripSample& s) { return value < s.distance; });
  // The last sample at or before d. Where two samples share a distance, as at a vertex of joined
  // strips, the later one wins, so the direction and width are those of the segment that begins
  // there.
  std::size_t i = it == samples.begin() ? 0 : static_cast<std::size_t>(it - samples.begin()) - 1;
  const WidthStripSample& a = samples[i];
  // Past the last sample, or where the next one has the same distance, there is nothing to divide
  // by, so the sample is returned as it is.
  if (i + 1 >= samples.size() || samples[i + 1].distance - a.distance <= 1e-15) return a;
  const WidthStripSample& b = samples[i + 1];
  const double t = std::clamp((d - a.distance) / (b.distance - a.distance), 0.0, 1.0);
  WidthStripSample out;
  out.point = a.point + (b.point - a.point) * t;
  out.direction = unit_or_zero(b.point - a.point);
  out.half_width = a.half_width + (b.half_width - a.half_width) * t;
  out.distance = d;
  return out;
}

// Length of the flattened first segment, bulge included, or 0 with fewer than two vertices. The
// dashed route uses it as the phase of a closed pattern.
double first_segment_length(const doc::LwPolyline& polyline, double tolerance) {
  if (polyline.vertices.size() < 2) return 0.0;
  std::uint64_t budget = kFlattenBudget;
  const std::vector<geom::PolylineVertex> first{polyline.vertices[0], polyline.vertices[1]};
  const auto points = geom::polyline_to_points(first, false, tolerance, budget);
  double length = 0.0;
  for (std::size_t i = 1; i < points.size(); ++i) length += distance(points[i - 1], points[i]);
  return length;
}

namespace {

// The flattened points of a segment with their half widths (by point index) and directions.
void sample_segment(const WideSegment& s, std::uint64_t& budget, double tolerance, std::vector<Vec2>& points,
                    std::vector<double>& halves, std::vector<Vec2>& dirs) {
  points.clear();
  halves.clear();
  dirs.clear();
  flatten_curve_piece(s.segment, budget, points, tolerance);
  const std::size_t n = points.size();
  if (n < 2) return;
  for (std::size_t i = 0; i < n; ++i) {
    // The width changes by point index, not by measured length. From width 2 to 4 over 5 points,
    // the middle one gets (2 + 2 * 2 / 4) / 2 = 1.5.
    halves.push_back((s.start_width + (s.end_width - s.start_width) * static_cast<double>(i) /
                                          static_cast<double>(n - 1)) /
                     2.0);
    // The last point has no successor and reuses the direction of the piece before it. These
    // vectors are not unit length, so callers normalise them.
    dirs.push_back(i + 1 < n ? points[i + 1] - points[i] : points[n - 1] - points[n - 2]);
  }
}

}  // namespace

std::vector<Vec2> fill_wide_polyline(const doc::LwPolyline& polyline, double tolerance) {
  std::vector<Vec2> tris;
  std::vector<WideSegmentEnds> ends;
  std::uint64_t budget = kFlattenBudget;
  std::vector<Vec2> points;
  std::vector<double> halves;
  std::vector<Vec2> dirs;
  for (const WideSegment& s : wide_segments(polyline)) {
    sample_segment(s, budget, tolerance, points, halves, dirs);
    const std::size_t n = points.size();
    if (n < 2) continue;
    std::vector<Vec2> left(n), right(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double len = dirs[i].length();
      // A piece without length gets a zero normal, which collapses both edges onto the point
      // instead of dividing by zero.
      const Vec2 normal = len > 1e-9 ? Vec2{-dirs[i].y, dirs[i].x} / len : Vec2{0.0, 0.0};
      left[i] = points[i] + normal * halves[i];
      right[i] = points[i] - normal * halves[i];
    }
    // Two triangles per piece, so n points add 6 * (n - 1) entries.
    for (std::size_t i = 1; i < n; ++i)
      tris.insert(tris.end(), {left[i - 1], right[i - 1], right[i], left[i - 1], right[i], left[i]});
    // A join needs a direction at both ends, so a segment whose first or last piece has no length
    // takes no part in the joins.
    if (distance(points[0], points[1]) > 1e-9 && distance(points[n - 2], points[n - 1]) > 1e-9) {
      WideSegmentEnds e;
      e.left_start[0] = left[0];
      e.left_start[1] = left[1];
      e.right_start[0] = right[0];
      e.right_start[1] = right[1];
      e.centre_start[0] = points[0];
      e.centre_start[1] = points[1];
      e.half_start = s.start_width / 2.0;
      e.left_end[0] = left[n - 1];
      e.left_end[1] = left[n - 2];
      e.right_end[0] = right[n - 1];
      e.right_end[1] = right[n - 2];
      e.centre_end[0] = points[n - 1];
      e.centre_end[1] = points[n - 2];
      e.half_end = s.end_width / 2.0;
      ends.push_back(e);
    }
  }
  for (std::size_t i = 0; i + 1 < ends.size(); ++i) fill_wide_polyline_join(tris, ends[i], ends[i + 1]);
  // A closed outline also needs the corner where the last segment meets the first.
  if (polyline.closed && ends.size() >= 2) fill_wide_polyline_join(tris, ends.back(), ends.front());
  return tris;
}

// Cuts the strips into dashes and returns their fill, their centre lines and the dots. The pattern
// starts afresh on each segment unless linetype generation joins them into one strip.
WidePolylineGraphics build_dashed_wide_polyline(const doc::LwPolyline& polyline, const doc::Linetype& linetype,
                                                double tolerance, double linetype_scale, double fine_tolerance) {
  WidePolylineGraphics out;
  std::vector<std::vector<WidthStripSample>> strips;
  std::uint64_t budget = kFlattenBudget;
  std::vector<Vec2> points;
  std::vector<double> halves;
  std::vector<Vec2> dirs;
  for (const WideSegment& s : wide_segments(polyline)) {
    sample_segment(s, budget, tolerance, points, halves, dirs);
    if (points.size() < 2) continue;
    std::vector<WidthStripSample> strip;
    double d = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (i > 0) d += distance(points[i - 1], points[i]);
      strip.push_back({points[i], unit_or_zero(dirs[i]), halves[i], d});
    }
    strips.push_back(std::move(strip));
  }
  DashMode mode = DashMode::Open;
  double phase = 0.0;
  if (polyline.linetype_generation && strips.size() >= 2) {
    std::vector<WidthStripSample> joined;
    for (auto& strip : strips) {
      // Read before the strip is appended, because appending changes the last distance. Strips of
      // length 10 and 5 then run from 0 to 10 and from 10 to 15, with the shared vertex present
      // twice, once with each segment's direction and width.
      const double offset = joined.empty() ? 0.0 : joined.back().distance;
      for (auto& sample : strip) {
        sample.distance += offset;
        joined.push_back(sample);
      }
    }
    strips.clear();
    strips.push_back(std::move(joined));
    if (polyline.closed) {
      mode = DashMode::Closed;
      phase = first_segment_length(polyline, tolerance);
    }
  }
  for (const auto& strip : strips) {
    const double total = strip.back().distance;
    auto pieces = dash_pieces_for_length(linetype, mode, total, linetype_scale, fine_tolerance, phase);
    // Without a dash pattern the strip is drawn as one solid piece over its whole length.
    if (!pieces) pieces = std::vector<DashPiece>{{0.0, total}};
    for (const DashPiece& piece : *pieces) {
      // A piece without length is a dot: a short line across the strip's width, or a single point
      // where the width is zero.
      if (piece.end - piece.start <= 1e-12) {
        const auto sample = strip_sample_at(strip, piece.start);
        if (!sample) continue;
        const Vec2 n = Vec2{-sample->direction.y, sample->direction.x} * sample->half_width;
        if (sample->half_width <= 0.0) out.dots.push_back({sample->point});
        else out.dots.push_back({sample->point + n, sample->point - n});
        continue;
      }
      std::vector<WidthStripSample> sub;
      if (auto a = strip_sample_at(strip, piece.start)) sub.push_back(*a);
      // The samples strictly inside the range, found by binary search: the
      // distances are sorted, and a scan per dash would be quadratic.
      auto inside = std::upper_bound(strip.begin(), strip.end(), piece.start,
                                     [](double value, const WidthStripSample& s) { return value < s.distance; });
      // With samples at 0, 4 and 8, a dash from 3 to 6 gets an interpolated start, the sample at 4
      // and an interpolated end: two quads, or 12 fill points.
      for (; inside != strip.end() && inside->distance < piece.end; ++inside) sub.push_back(*inside);
      if (auto b = strip_sample_at(strip, piece.end)) sub.push_back(*b);
      std::vector<Vec2> centre;
      for (std::size_t i = 0; i < sub.size(); ++i) {
        centre.push_back(sub[i].point);
        if (i == 0) continue;
        const WidthStripSample& a = sub[i - 1];
        const WidthStripSample& b = sub[i];
        auto left = [](const WidthStripSample& s) {
          return s.point + Vec2{-s.direction.y, s.direction.x} * s.half_width;
        };
        auto right = [](const WidthStripSample& s) {
          return s.point + Vec2{s.direction.y, -s.direction.x} * s.half_width;
        };
        out.fill.insert(out.fill.end(), {left(a), right(a), right(b), left(a), right(b), left(b)});
      }
      if (centre.size() >= 2) out.centre_lines.push_back(std::move(centre));
      // Stops after about 2 million triangles. The test follows each dash, so the last one is
      // complete and the remaining pattern is left out.
      if (out.fill.size() > 6'000'000) return out;
    }
  }
  return out;
}

}  // namespace vorn::render
