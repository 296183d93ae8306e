// Curves turned into straight pieces for release 12 output: hatch boundaries
// into closed point loops and segments, ellipses into polyline points. Arcs
// and ellipses are sampled at 96 steps per full turn, within fixed bounds.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "entities/cad_entity.h"

namespace kestrand {

// A closed list of at least three OCS points; the last joins the first.
struct BoundaryLoop {
  std::vector<Point2d> points;
};

struct BoundarySegment {
  double xa = 0.0;
  double ya = 0.0;
  double xb = 0.0;
  double yb = 0.0;
};

// The end angle moved past the start by whole turns when it does not lie past
// it already; none when an angle is not finite or too large for a turn to
// change it (such a curve is left out).
std::optional<double> r12_normalized_end_angle(double start, double end);
// One loop per boundary path that gives at least three points, in path order.
std::vector<BoundaryLoop> hatch_boundary_loops(const Hatch& hatch);
// Every segment of every loop, the closing one included.
std::vector<BoundarySegment> collect_boundary_segments(const std::vector<BoundaryLoop>& loops);
// The points of the polyline that stands for the ellipse (empty when it is left out).
std::vector<Vector3> ellipse_polyline_points(const Ellipse& ellipse);

// The pieces that stand for a hatch: SOLIDs for a solid fill, LINEs and POINTs
// for a pattern, or LINEs along the boundary; empty when it has no loop.
std::vector<CadEntity> hatch_to_r12_entities(const Hatch& hatch);
// A point given in the object coordinate system of the normal, in world coordinates.
Vector3 ocs_point_to_world(const Vector3& normal, const Vector3& point);

}  // namespace kestrand
