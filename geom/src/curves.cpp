// Chord-tolerance tessellation of circles, arcs and elliptical arcs, the
// circle through three points, ellipse parameters, and exact arc and ellipse
// extents.
#include "vorn/geom/curves.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorn::geom {

double normalize_angle(double angle) {
  // fmod keeps the sign of its argument and stays below a full turn in magnitude, so a single
  // addition is enough: -pi/2 becomes 3*pi/2. A non-finite angle gives NaN, which is why the
  // callers here test for it first.
  double r = std::fmod(angle, kTwoPi);
  if (r < 0.0) r += kTwoPi;
  // A tiny negative remainder rounds up to exactly 2*pi when 2*pi is added.
  if (r >= kTwoPi) r = 0.0;
  return r;
}

// Sweeps run counterclockwise: from 3*pi/2 to pi/2 is pi. Equal angles, a difference of whole
// turns or a non-finite difference mean a full turn, so the result is never zero.
double arc_sweep(double start, double end) {
  const double d = end - start;
  const double sweep = std::isfinite(d) ? normalize_angle(d) : 0.0;
  return sweep > 1e-9 ? sweep : kTwoPi;
}

namespace {

// Converts a non-negative double to an unsigned count, saturating; negative
// values and NaN give 0.
std::uint64_t saturating_count(double value) {
  if (!(value > 0.0)) return 0;
  // Converting a double of 2^64 or more to this type is undefined behaviour, so such values are
  // caught before the cast.
  if (value >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

constexpr std::uint64_t kMaxArcSegments = 4096;

}  // namespace

// Counts the chords needed so that none strays from the arc by more than the tolerance. A chord
// spanning an angle of 2 * acos(1 - tolerance / radius) strays by exactly the tolerance. Radius 1
// and tolerance 0.01 give a step of about 0.283, so a full turn takes 23 chords.
std::uint64_t arc_segment_count(double radius, double sweep, double tolerance, CurveKind kind) {
  const bool ellipse = kind == CurveKind::Ellipse;
  const std::uint64_t degenerate = ellipse ? 8 : 1;
  if (!(radius > 1e-9) || !std::isfinite(radius) || !std::isfinite(sweep)) return degenerate;

  // The floor radius*1e-6 keeps a full turn within 2,222 chords; it also
  // replaces a zero, negative or NaN tolerance.
  const double floor_tolerance = radius * 1e-6;
  const double effective = tolerance >= floor_tolerance ? tolerance : floor_tolerance;
  // Capping the tolerance at the radius limits a step to pi, so even a very coarse full circle
  // gets two chords.
  const double c = std::clamp(1.0 - std::min(radius, effective) / radius, -1.0, 1.0);
  const double step = 2.0 * std::acos(c);
  std::uint64_t n = saturating_count(std::ceil(std::fabs(sweep) / step));
  if (ellipse) {
    n = std::max<std::uint64_t>(n, 8);
  } else if (n == 0) {
    n = 1;
  }
  return std::min(n, kMaxArcSegments);
}

void circle_to_points(const Circle2& circle, std::vector<Vec2>& out, double tolerance) {
  const std::uint64_t n = arc_segment_count(std::fabs(circle.radius), kTwoPi, tolerance, CurveKind::Circle);
  out.reserve(out.size() + n + 1);
  const double count = static_cast<double>(n);
  for (std::uint64_t i = 0; i <= n; ++i) {
    // Each angle is computed from its index, so rounding errors don't add up. The n + 1 points are
    // appended to out, and the last one lies at the full turn, equal to the first up to rounding.
    const double theta = (static_cast<double>(i) * kTwoPi) / count;
    out.push_back({circle.center.x + circle.radius * std::cos(theta),
                   circle.center.y + circle.radius * std::sin(theta)});
  }
}

void arc_to_points(const Arc2& arc, std::vector<Vec2>& out, double tolerance) {
  const double sweep = arc_sweep(arc.start_angle, arc.end_angle);
  const std::uint64_t n = arc_segment_count(std::fabs(arc.radius), sweep, tolerance, CurveKind::Arc);
  out.reserve(out.size() + n + 1);
  const double count = static_cast<double>(n);
  for (std::uint64_t i = 0; i <= n; ++i) {
    // The positive sweep is added to the start angle, so an arc whose end angle is smaller than
    // its start still runs counterclockwise.
    const double theta = arc.start_angle + (static_cast<double>(i) * sweep) / count;
    out.push_back({arc.center.x + arc.radius * std::cos(theta), arc.center.y + arc.radius * std::sin(theta)});
  }
}

Vec2 Ellipse2::point_at(double t) const {
  // The minor axis is the major axis turned a quarter turn counterclockwise and scaled by the
  // ratio. The parameter t is not the polar angle, except on a circle: with major axis (2, 0) and
  // ratio 0.5, t = pi/2 gives the centre plus (0, 1).
  const double mx = -ratio * major_axis.y;
  const double my = ratio * major_axis.x;
  const double cs = std::cos(t);
  const double sn = std::sin(t);
  return {center.x + major_axis.x * cs + mx * sn, center.y + major_axis.y * cs + my * sn};
}

void ellipse_arc_to_points(const Ellipse2& ellipse, std::vector<Vec2>& out, double tolerance) {
  const double a = std::hypot(ellipse.major_axis.x, ellipse.major_axis.y);
  const double sweep = arc_sweep(ellipse.start_param, ellipse.end_param);
  // The tolerance is measured against the circle of the major axis; the ratio
  // plays no part in the count.
  const std::uint64_t n = arc_segment_count(a, sweep, tolerance, CurveKind::Ellipse);
  out.reserve(out.size() + n + 1);
  const double count = static_cast<double>(n);
  for (std::uint64_t i = 0; i <= n; ++i) {
    out.push_back(ellipse.point_at(ellipse.start_param + (static_cast<double>(i) * sweep) / count));
  }
}

std::optional<Circle2> circle_through_points(Vec2 p1, Vec2 p2, Vec2 p3) {
  if (!p1.is_finite() || !p2.is_finite() || !p3.is_finite()) return std::nullopt;
  const Vec2 u = p2 - p1;
  const Vec2 v = p3 - p1;
  const double twice_area = 2.0 * (u.x * v.y - v.x * u.y);
  if (!std::isfinite(twice_area)) return std::nullopt;
  // The limit grows with the side lengths, so nearly collinear points are rejected alike at small
  // and large scales.
  if (std::fabs(twice_area) <= std::max(u.length() * v.length(), 1e-300) * 1e-12) return std::nullopt;
  const double uu = u.x * u.x + u.y * u.y;
  const double vv = v.x * v.x + v.y * v.y;
  // For (0,0), (2,0) and (0,2) the divisor is 8 and the centre comes out as (1, 1). Working
  // relative to p1 keeps the squared lengths small.
  const Vec2 center{p1.x + (v.y * uu - u.y * vv) / twice_area, p1.y + (u.x * vv - v.x * uu) / twice_area};
  if (!center.is_finite()) return std::nullopt;
  const double radius = std::fabs((center - p1).length());
  if (!std::isfinite(radius)) return std::nullopt;
  return Circle2{center, radius};
}

double ellipse_param_at_point(const Ellipse2& ellipse, Vec2 point) {
  const double length = ellipse.major_axis.length();
  if (length < 1e-9) return 0.0;
  const Vec2 u = ellipse.major_axis / length;
  const Vec2 d = point - ellipse.center;
  // The inverse of point_at: the offset is resolved along both axes and divided by their lengths
  // before atan2. The floor of 1e-9 keeps a flat ellipse from dividing by zero.
  const double minor = ellipse.ratio * length;
  const double y = (u.x * d.y - u.y * d.x) / (minor >= 1e-9 ? minor : 1e-9);
  const double x = (u.x * d.x + u.y * d.y) / length;
  const double t = std::atan2(y, x);
  if (!std::isfinite(t)) return 0.0;
  return normalize_angle(t);
}

// Extents -------------------------------------------------------------------

bool angle_in_sweep(double s0, double s1, double q) {
  const double d = s1 - s0;
  const double sweep = std::isfinite(d) ? normalize_angle(d) : 0.0;
  // Follows the same full-turn rule as arc_sweep, with a slack of 1e-12 so that an angle on the
  // end still counts.
  const double limit = sweep > 1e-9 ? sweep + 1e-12 : kTwoPi + 1e-12;
  const double e = q - s0;
  const double offset = std::isfinite(e) ? normalize_angle(e) : 0.0;
  // An angle a hair before the start normalizes to almost a full turn; the second test accepts it
  // as the start.
  return offset <= limit || kTwoPi - offset < 1e-12;
}

namespace {

struct QuadrantPoint {
  double angle;
  double cosine;
  double sine;
};

// The quadrant angles with the cosine and sine that a sine-cosine evaluation
// of those doubles gives, residues included.
constexpr QuadrantPoint kQuadrants[] = {
    {0.0, 1.0, 0.0},
    {kPi / 2.0, 6.123233995736766e-17, 1.0},
    {kPi, -1.0, 1.2246467991473532e-16},
    {3.0 * kPi / 2.0, -1.8369701987210297e-16, -1.0},
};

}  // namespace

Extents arc_extents(const Arc2& arc) {
  Extents box;
  const auto point = [&](double c, double s) {
    return Vec2{arc.center.x + arc.radius * c, arc.center.y + arc.radius * s};
  };
  box.include(point(std::cos(arc.start_angle), std::sin(arc.start_angle)));
  box.include(point(std::cos(arc.end_angle), std::sin(arc.end_angle)));
  // An arc reaches its extremes at its ends or at a quadrant angle. From pi/4 to 3*pi/4 at radius
  // 1 the ends only reach y = 0.707, and the quadrant point supplies the top at 1.
  for (const QuadrantPoint& quadrant : kQuadrants) {
    if (angle_in_sweep(arc.start_angle, arc.end_angle, quadrant.angle)) {
      box.include(point(quadrant.cosine, quadrant.sine));
    }
  }
  return box;
}

Extents ellipse_extents(const Ellipse2& ellipse) {
  Extents box;
  box.include(ellipse.point_at(ellipse.start_param));
  box.include(ellipse.point_at(ellipse.end_param));
  const double ax = ellipse.major_axis.x;
  const double ay = ellipse.major_axis.y;
  const double mx = -ellipse.ratio * ay;
  const double my = ellipse.ratio * ax;
  // x varies as ax * cos t + mx * sin t, which peaks at atan2(mx, ax) and bottoms out half a turn
  // later; y works alike. These angles may be negative, which angle_in_sweep handles by
  // normalizing.
  const double u = std::atan2(mx, ax);  // x is extremal here
  const double w = std::atan2(my, ay);  // y is extremal here
  for (const double candidate : {u, u + kPi, w, w + kPi}) {
    if (angle_in_sweep(ellipse.start_param, ellipse.end_param, candidate)) {
      box.include(ellipse.point_at(candidate));
    }
  }
  return box;
}

}  // namespace vorn::geom
