// Small helpers of the entity code: line segments of point lists, face edges,
// multileader outlines, boundary polylines, helix sampling, binary graphics
// points, MTEXT line lengths and parameter value lists. Each works on its
// arguments alone, reports no error and allocates only its result.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "vorn/doc/header_vars.h"
#include "vorn/doc/outline_curve.h"
#include "vorn/doc/payloads.h"
#include "vorn/geom/polyline.h"
#include "vorn/geom/vec.h"

namespace vorn::doc {

// The outline curve builders below give line segments (the segment curve
// holding a line) and points, in the order the outline lists them.

// One line from p[i] to p[i + 1] for each consecutive pair; fewer than two
// points give none. Zero-length lines are kept.
std::vector<OutlineCurve> polyline_segments_2d(std::span<const Vec2> points);
// The same over 3-D vertices, using x and y.
std::vector<OutlineCurve> polyline_segments_3d(std::span<const Point3> points);

// One list: the leader lines of a multileader (consecutive points of every line
// of every leader, in order), then a point at the insertion of each block
// reference of its block content.
std::vector<OutlineCurve> multileader_curves(const MultiLeader& multileader);

// The visible, non-degenerate edges i in [first, last) (below 4) of a
// four-corner face: corner i to corner (i + 1) mod 4, skipped when bit i of the
// edge flags is set or the corners are exactly equal.
std::vector<std::pair<Point3, Point3>> four_edge_outline(const std::array<Point3, 4>& corners,
                                                         std::uint8_t edge_bits, std::size_t first = 0,
                                                         std::size_t last = 4);
// Each pair as a line between the x, y of its points.
std::vector<OutlineCurve> segments_to_line_curves(std::span<const std::pair<Point3, Point3>> pairs);
// Lines from corner i to corner (i + 1) mod 4 for i in [first, last) (below 4).
std::vector<OutlineCurve> rectangle_outline(const std::array<Vec2, 4>& corners, std::size_t first = 0,
                                            std::size_t last = 4);
// Lines from p[i] to p[i + 1] (p[0] after the last) for i in [first, last).
std::vector<OutlineCurve> closed_ring_lines(std::span<const Vec2> ring, std::size_t first, std::size_t last);
std::vector<OutlineCurve> closed_ring_lines(std::span<const Vec2> ring);
// Each segment record (line or arc) as one segment curve, unchanged, in order.
std::vector<OutlineCurve> segments_as_curves(std::span<const geom::PolylineSegment> segments);
// Each boundary loop as a closed polyline holding a copy of its vertices.
std::vector<geom::Polyline2> closed_boundary_polylines(std::span<const BoundaryLoop> loops);

// The points of a helix for samples i = first .. last (both included) of n:
// t = i / n, radius from base to top radius, angle turned by 2*pi*turns*t
// (clockwise unless counter-clockwise), height * t above the base.
std::vector<Point3> helix_sample_points(const Helix& helix, std::uint64_t n, std::uint64_t first,
                                        std::uint64_t last);
// The elevation of each control point of the plan curve fitted through the
// helix samples, from the Greville abscissae of its knot vector.
std::vector<double> helix_control_elevations(std::span<const double> knots, std::size_t degree,
                                             std::size_t control_points, const Helix& helix);

// A read position in one chunk of binary entity graphics.
struct GraphicsCursor {
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;
};
// A 3 x 4 model transform in row order.
using GraphicsTransform = std::array<double, 12>;
// Up to `count` points of little-endian (x, y, z) doubles, each mapped through
// the transforms from the last pushed to the first; stops at the end of the
// bytes or at a non-finite coordinate.
std::vector<Vec2> read_graphics_points(GraphicsCursor& cursor, std::uint64_t count,
                                       std::span<const GraphicsTransform> transforms);

// The largest of `initial` and the character counts of the pieces.
std::size_t longest_piece_chars(std::span<const std::string_view> pieces, std::size_t initial);

// Each value times `factor` in fixed notation with the drawing's LUPREC
// decimals (clamped to 0..8; 4 when missing or not a whole number).
std::vector<std::string> format_lengths_luprec(std::span<const double> values, double factor,
                                               const HeaderVars& header);

}  // namespace vorn::doc
