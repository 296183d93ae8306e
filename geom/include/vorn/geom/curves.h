// Circles, circular arcs and elliptical arcs, and their chord-tolerance
// tessellation. The point operations append to the caller's vector and never
// clear it, so several curves can be gathered into one list.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "vorn/geom/extents.h"
#include "vorn/geom/vec.h"

namespace vorn::geom {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;

struct Circle2 {
  Vec2 center;
  // |radius| sets the number of chords; the signed value places the points.
  double radius = 0.0;

  friend bool operator==(const Circle2&, const Circle2&) = default;
};

// The counter-clockwise sweep from start_angle to end_angle (radians); equal
// angles mean the full circle. `ccw` is the direction of polyline travel along
// the arc: true from start_angle to end_angle, false from end_angle back to
// start_angle. Only the bulge-polyline code reads `ccw`.
struct Arc2 {
  Vec2 center;
  double radius = 0.0;
  double start_angle = 0.0;
  double end_angle = 0.0;
  bool ccw = true;

  // The arc that a polyline bulge makes from p1 to p2; none means a straight
  // segment (tiny or non-finite bulge, or a chord of at most 1e-9).
  static std::optional<Arc2> from_bulge(Vec2 p1, Vec2 p2, double bulge);

  friend bool operator==(const Arc2&, const Arc2&) = default;
};

// An elliptical arc in the form of the DXF ELLIPSE entity: the point at
// parameter t is center + major_axis*cos t + m*sin t, with m the major axis
// turned a quarter turn counter-clockwise and scaled by ratio.
struct Ellipse2 {
  Vec2 center;
  Vec2 major_axis{1.0, 0.0};
  double ratio = 1.0;
  double start_param = 0.0;
  double end_param = kTwoPi;

  Vec2 point_at(double t) const;

  friend bool operator==(const Ellipse2&, const Ellipse2&) = default;
};

// The angle reduced into [0, 2*pi). A non-finite angle gives a non-finite result.
double normalize_angle(double angle);

// The counter-clockwise sweep from s0 to s1 in (0, 2*pi]: a non-finite
// difference or a sweep of at most 1e-9 is the full turn.
double arc_sweep(double start, double end);

// Whether `angle` lies in the counter-clockwise sweep from start to end (the
// test the exact extents use): a sweep of at most 1e-9 is the full turn, and
// an angle within 1e-12 before the start or after the end counts as inside.
bool angle_in_sweep(double start, double end, double angle);

enum class CurveKind : std::uint8_t { Circle, Arc, Ellipse };

// Number of chords for a curve of the given radius and sweep so that no chord
// lies farther than `tolerance` from the curve (the tolerance is floored at
// radius*1e-6). At most 4096; at least 1 for circles and arcs, 8 for ellipses.
std::uint64_t arc_segment_count(double radius, double sweep, double tolerance, CurveKind kind);

// Each appends n + 1 points, n from arc_segment_count.
void circle_to_points(const Circle2& circle, std::vector<Vec2>& out, double tolerance);
void arc_to_points(const Arc2& arc, std::vector<Vec2>& out, double tolerance);
void ellipse_arc_to_points(const Ellipse2& ellipse, std::vector<Vec2>& out, double tolerance);

// The same points in a fresh vector.
inline std::vector<Vec2> circle_to_points(const Circle2& circle, double tolerance) {
  std::vector<Vec2> out;
  circle_to_points(circle, out, tolerance);
  return out;
}
inline std::vector<Vec2> arc_to_points(const Arc2& arc, double tolerance) {
  std::vector<Vec2> out;
  arc_to_points(arc, out, tolerance);
  return out;
}
inline std::vector<Vec2> ellipse_arc_to_points(const Ellipse2& ellipse, double tolerance) {
  std::vector<Vec2> out;
  ellipse_arc_to_points(ellipse, out, tolerance);
  return out;
}

// The circle through three points; none when a coordinate is not finite, the
// points are collinear or coincide, or the result is not finite.
std::optional<Circle2> circle_through_points(Vec2 p1, Vec2 p2, Vec2 p3);

// The eccentric-angle parameter of a point, in [0, 2*pi); reads only center,
// major_axis and ratio. A zero-length major axis or a non-finite angle gives 0.
double ellipse_param_at_point(const Ellipse2& ellipse, Vec2 point);

// The exact box of an arc: its end points plus the axis extremes inside the
// sweep (reads center, radius, start_angle and end_angle, not ccw).
Extents arc_extents(const Arc2& arc);

// The exact box of an elliptical arc: its end points plus the axis extremes
// inside the parameter sweep.
Extents ellipse_extents(const Ellipse2& ellipse);

}  // namespace vorn::geom
