// Bulge polylines: segments, arcs from bulges and points within a chord
// tolerance under a point budget that callers may share across polylines.
#pragma once

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "vorn/geom/curves.h"
#include "vorn/geom/extents.h"
#include "vorn/geom/vec.h"

namespace vorn::geom {

// One vertex: x, y, bulge, start width, end width. The bulge (tan of a quarter
// of the included angle, positive counter-clockwise) belongs to the segment
// that starts at this vertex. Only x, y and bulge are read by the kernel.
struct PolylineVertex {
  double x = 0.0;
  double y = 0.0;
  double bulge = 0.0;
  double start_width = 0.0;
  double end_width = 0.0;

  friend bool operator==(const PolylineVertex&, const PolylineVertex&) = default;
};

struct Polyline2 {
  std::vector<PolylineVertex> vertices;
  // A further segment leads from the last vertex back to the first.
  bool closed = false;

  friend bool operator==(const Polyline2&, const Polyline2&) = default;
};

// A straight segment, from start to end.
struct Line {
  Vec2 start;
  Vec2 end;

  friend bool operator==(const Line&, const Line&) = default;
};

// A straight segment or an arc (Arc2, whose `ccw` gives the travel direction).
using PolylineSegment = std::variant<Line, Arc2>;

// The segments in travel order; degenerate ones (zero chord and no bulge) are
// left out, a bulge between coincident points gives a zero-length line.
std::vector<PolylineSegment> polyline_segments(std::span<const PolylineVertex> vertices, bool closed);
inline std::vector<PolylineSegment> polyline_segments(const Polyline2& polyline) {
  return polyline_segments(polyline.vertices, polyline.closed);
}

// Appends the points of one segment in travel order.
void segment_to_points(const PolylineSegment& segment, std::vector<Vec2>& out, double tolerance);

// The points of the whole polyline in travel order. `budget` is lowered by the
// points each arc costs; once it reaches 0 every arc is drawn as its chord.
std::vector<Vec2> polyline_to_points(std::span<const PolylineVertex> vertices, bool closed, double tolerance,
                                     std::uint64_t& budget);
inline std::vector<Vec2> polyline_to_points(const Polyline2& polyline, double tolerance, std::uint64_t& budget) {
  return polyline_to_points(polyline.vertices, polyline.closed, tolerance, budget);
}

// The box of every finite vertex, widened by the extents of every arc segment
// and the box of every straight segment. No vertices give the empty box.
Extents polyline_extents(std::span<const PolylineVertex> vertices, bool closed);
inline Extents polyline_extents(const Polyline2& polyline) {
  return polyline_extents(polyline.vertices, polyline.closed);
}

}  // namespace vorn::geom
