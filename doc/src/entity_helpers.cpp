// Small helpers of the entity code: outlines from point lists and faces,
// helix sampling, binary graphics points and value texts.
#include "vorn/doc/entity_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "style_text_p.h"

namespace vorn::doc {

namespace st = style_text;

namespace {

// OutlineCurve has no line alternative of its own, so a straight line goes in as a PolylineSegment
// holding a Line. curve_box in extents.cpp unpacks the same two levels.
OutlineCurve line_curve(Vec2 a, Vec2 b) { return geom::PolylineSegment{geom::Line{a, b}}; }

}  // namespace

// The chain stays open: n points give n - 1 segments and the last point is not joined to the
// first. closed_ring_lines is the variant that closes.
std::vector<OutlineCurve> polyline_segments_2d(std::span<const Vec2> points) {
  std::vector<OutlineCurve> out;
  // This test must come before the reserve, because size() - 1 wraps to a huge number for an empty
  // span.
  if (points.size() < 2) return out;
  out.reserve(points.size() - 1);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) out.push_back(line_curve(points[i], points[i + 1]));
  return out;
}

// Projects onto the XY plane by dropping z. An edge parallel to the Z axis becomes a zero-length
// line and is kept, so the segment count still follows from the point count.
std::vector<OutlineCurve> polyline_segments_3d(std::span<const Point3> points) {
  std::vector<OutlineCurve> out;
  if (points.size() < 2) return out;
  out.reserve(points.size() - 1);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    out.push_back(line_curve({points[i].x, points[i].y}, {points[i + 1].x, points[i + 1].y}));
  }
  return out;
}

// The order of the result is fixed: all leader line segments first, then one point per attached
// block. A leader line with fewer than two points adds nothing, and the text content is not part
// of the outline.
std::vector<OutlineCurve> multileader_curves(const MultiLeader& multileader) {
  std::vector<OutlineCurve> out;
  for (const LeaderLine& leader : multileader.leaders) {
    for (const std::vector<Point3>& line : leader.lines) {
      for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        out.push_back(line_curve({line[i].x, line[i].y}, {line[i + 1].x, line[i + 1].y}));
      }
    }
  }
  for (const InsertData& block : multileader.blocks)
    out.emplace_back(OutlinePoint{{block.insertion.x, block.insertion.y}});
  return out;
}

// Edge i runs from corner i to corner (i + 1) % 4, and a set bit i hides it. The range from first
// up to, but not including, last picks the edges to look at. With edge_bits 5 (bits 0 and 2) and
// the range 0 to 4, the edges 1-2 and 3-0 remain.
std::vector<std::pair<Point3, Point3>> four_edge_outline(const std::array<Point3, 4>& corners,
                                                         std::uint8_t edge_bits, std::size_t first,
                                                         std::size_t last) {
  std::vector<std::pair<Point3, Point3>> out;
  // Clamping last is enough to keep corners[i] in bounds, since a first of 4 or more leaves the
  // loop with nothing to do.
  last = std::min<std::size_t>(last, 4);
  for (std::size_t i = first; i < last; ++i) {
    if (edge_bits & (1u << (i % 8))) continue;
    const Point3& a = corners[i];
    const Point3& b = corners[(i + 1) % 4];
    // A triangle stored with a repeated corner would otherwise yield a zero-length edge. The
    // comparison is exact, so corners that nearly coincide still give an edge.
    if (a.x == b.x && a.y == b.y && a.z == b.z) continue;
    out.emplace_back(a, b);
  }
  return out;
}

std::vector<OutlineCurve> segments_to_line_curves(std::span<const std::pair<Point3, Point3>> pairs) {
  std::vector<OutlineCurve> out;
  out.reserve(pairs.size());
  for (const auto& [a, b] : pairs) out.push_back(line_curve({a.x, a.y}, {b.x, b.y}));
  return out;
}

std::vector<OutlineCurve> rectangle_outline(const std::array<Vec2, 4>& corners, std::size_t first,
                                            std::size_t last) {
  std::vector<OutlineCurve> out;
  last = std::min<std::size_t>(last, 4);
  // Both values are unsigned, so without this test the difference would wrap when first lies
  // beyond the clamped last.
  if (last > first) out.reserve(last - first);
  for (std::size_t i = first; i < last; ++i) out.push_back(line_curve(corners[i], corners[(i + 1) % 4]));
  return out;
}

// Segment i joins point i to its successor, and the last one wraps back to point 0. Adjacent index
// ranges therefore give pieces that add up to the whole ring. An empty ring clamps last to 0, so
// the modulo by ring.size() is never reached with zero. A single point gives one zero-length line.
std::vector<OutlineCurve> closed_ring_lines(std::span<const Vec2> ring, std::size_t first, std::size_t last) {
  std::vector<OutlineCurve> out;
  last = std::min(last, ring.size());
  if (last > first) out.reserve(last - first);
  for (std::size_t i = first; i < last; ++i) out.push_back(line_curve(ring[i], ring[(i + 1) % ring.size()]));
  return out;
}

std::vector<OutlineCurve> closed_ring_lines(std::span<const Vec2> ring) {
  return closed_ring_lines(ring, 0, ring.size());
}

std::vector<OutlineCurve> segments_as_curves(std::span<const geom::PolylineSegment> segments) {
  std::vector<OutlineCurve> out;
  out.reserve(segments.size());
  for (const geom::PolylineSegment& segment : segments) out.emplace_back(segment);
  return out;
}

std::vector<geom::Polyline2> closed_boundary_polylines(std::span<const BoundaryLoop> loops) {
  std::vector<geom::Polyline2> out;
  out.reserve(loops.size());
  for (const BoundaryLoop& loop : loops) {
    geom::Polyline2 polyline;
    // Every loop is marked closed here whatever its source says, so the edge from the last vertex
    // to the first exists without a repeated vertex.
    polyline.closed = true;
    polyline.vertices.reserve(loop.vertices.size());
    for (const LwVertex& v : loop.vertices) {
      polyline.vertices.push_back({v.x, v.y, v.bulge, v.start_width, v.end_width});
    }
    out.push_back(std::move(polyline));
  }
  return out;
}

// The range is inclusive at both ends and n counts intervals, so a full helix is the range 0 to n
// with n + 1 points. Radius, angle and height are all linear in t = i / n. With radius 2, top
// radius 4, 3 turns, counter-clockwise, n = 4 and i = 2, t is 0.5: radius 3, an angle of 3 pi past
// the start angle, and half the height.
std::vector<Point3> helix_sample_points(const Helix& helix, std::uint64_t n, std::uint64_t first,
                                        std::uint64_t last) {
  std::vector<Point3> out;
  if (last < first) return out;
  out.reserve(static_cast<std::size_t>(last - first + 1));
  // A count of zero intervals would divide by zero, so it is treated as one.
  const double count = n == 0 ? 1.0 : static_cast<double>(n);
  const double sign = helix.ccw ? 1.0 : -1.0;
  for (std::uint64_t i = first; i <= last; ++i) {
    const double t = static_cast<double>(i) / count;
    const double radius = helix.radius + (helix.top_radius - helix.radius) * t;
    const double angle = sign * 2.0 * geom::kPi * helix.turns * t + helix.start_angle;
    out.push_back({helix.axis_base.x + radius * std::cos(angle), helix.axis_base.y + radius * std::sin(angle),
                   helix.axis_base.z + helix.height * t});
    if (i == last) break;  // also ends the loop at the largest value
  }
  return out;
}

// Z is linear along the helix, and a B-spline reproduces a linear function when each control value
// is taken at its Greville abscissa, the mean of the `degree` knots after knot q. For degree 2,
// knots 0 0 0 1 2 2 2, 4 control points and height 8, the means 0, 0.5, 1.5 and 2 give elevations
// 0, 2, 6 and 8 above the base.
std::vector<double> helix_control_elevations(std::span<const double> knots, std::size_t degree,
                                             std::size_t control_points, const Helix& helix) {
  std::vector<double> out;
  out.reserve(control_points);
  // Degree 0 would leave an empty sum divided by zero.
  const std::size_t k = std::max<std::size_t>(degree, 1);
  const double t_min = degree < knots.size() ? knots[degree] : 0.0;
  const double t_max = control_points < knots.size() ? knots[control_points] : 1.0;
  // A knot range that is empty, reversed or tiny is replaced by 1, so the division below stays
  // finite.
  const double span = t_max - t_min > 1e-12 ? t_max - t_min : 1.0;
  for (std::size_t q = 0; q < control_points; ++q) {
    double sum = 0.0;
    // Knots missing at the end of a short vector count as t_max, which pulls the last elevations
    // towards the top.
    for (std::size_t m = q + 1; m <= q + k; ++m) sum += m < knots.size() ? knots[m] : t_max;
    const double greville = sum / static_cast<double>(k);
    const double u = std::clamp((greville - t_min) / span, 0.0, 1.0);
    out.push_back(helix.axis_base.z + helix.height * u);
  }
  return out;
}

// Each point takes 24 bytes: three doubles, of which z matters just for the transforms. Reading
// stops at the first short or non-finite point and returns those read so far, so the result can be
// smaller than count. The cursor stays behind the last double consumed, including those of a
// rejected point.
std::vector<Vec2> read_graphics_points(GraphicsCursor& cursor, std::uint64_t count,
                                       std::span<const GraphicsTransform> transforms) {
  std::vector<Vec2> out;
  auto read_double = [&](double* value) {
    // The position is checked against the size first because the unsigned subtraction would wrap
    // for a cursor beyond the end.
    if (cursor.position > cursor.bytes.size() || cursor.bytes.size() - cursor.position < 8) return false;
    std::uint64_t bits = 0;
    // The bytes are little-endian; building the integer from the highest byte down gives the same
    // value on any host byte order.
    for (int b = 7; b >= 0; --b)
      bits = (bits << 8) | cursor.bytes[cursor.position + static_cast<std::size_t>(b)];
    std::memcpy(value, &bits, sizeof bits);
    cursor.position += 8;
    return true;
  };
  for (std::uint64_t i = 0; i < count; ++i) {
    double x = 0, y = 0, z = 0;
    if (!read_double(&x) || !read_double(&y) || !read_double(&z)) break;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) break;
    // The last transform of the list acts first and the first one acts last. Each is a 3 by 4
    // matrix stored by rows, with the translation at indexes 3, 7 and 11.
    for (std::size_t t = transforms.size(); t-- > 0;) {
      const GraphicsTransform& m = transforms[t];
      // The new coordinates go into separate variables because each row needs the old x, y and z.
      const double nx = m[0] * x + m[1] * y + m[2] * z + m[3];
      const double ny = m[4] * x + m[5] * y + m[6] * z + m[7];
      const double nz = m[8] * x + m[9] * y + m[10] * z + m[11];
      x = nx;
      y = ny;
      z = nz;
    }
    out.push_back({x, y});
  }
  return out;
}

// `initial` is a lower bound, and it is the result when there are no pieces.
std::size_t longest_piece_chars(std::span<const std::string_view> pieces, std::size_t initial) {
  std::size_t longest = initial;
  for (std::string_view piece : pieces) {
    // Every byte that is not a UTF-8 continuation byte starts a character.
    const auto starts = std::count_if(piece.begin(), piece.end(),
                                      [](char c) { return (static_cast<std::uint8_t>(c) & 0xC0) != 0x80; });
    longest = std::max(longest, static_cast<std::size_t>(starts));
  }
  return longest;
}

std::vector<std::string> format_lengths_luprec(std::span<const double> values, double factor,
                                               const HeaderVars& header) {
  std::int64_t precision = 4;
  if (const HeaderValue* luprec = header.get("LUPREC")) {
    // A LUPREC value with no integer form keeps the default of 4 decimals; others are limited, so
    // 12 becomes 8 and -1 becomes 0.
    if (std::optional<std::int64_t> whole = luprec->as_int())
      precision = std::clamp<std::int64_t>(*whole, 0, 8);
  }
  std::vector<std::string> out;
  out.reserve(values.size());
  // The factor is applied before formatting, so rounding happens in the target unit.
  for (double value : values) out.push_back(st::fixed_text(value * factor, static_cast<int>(precision)));
  return out;
}

}  // namespace vorn::doc
