// Fitting one open run of fit points: least squares within the fit
// tolerance, the chord-length cubic, a general interpolation with tangent
// rows, and the control-polygon fallback.
#include <algorithm>
#include <array>
#include <cmath>

#include "spline/spline_p.h"
#include "vorn/geom/spline_fit.h"

namespace vorn::geom {

namespace {

using detail::solve_points;

// Runs longer than this are not approximated by least squares.
constexpr std::size_t kMaxApproximationPoints = 300;
// Runs longer than this are not interpolated.
constexpr std::size_t kMaxInterpolationPoints = 4096;

BSpline base_record(std::span<const Vec2> points) {
  BSpline spline;
  spline.fit_points.assign(points.begin(), points.end());
  return spline;
}

// Largest distance between the points and the curve at their parameters,
// ignoring distances that are not a number.
double deviation(const BSpline& curve, std::span<const Vec2> points, std::span<const double> u) {
  // The curve's valid range runs from knots[degree] to knots[control count]; u must hold one
  // parameter per point.
  const std::size_t p = static_cast<std::size_t>(curve.degree);
  const double t0 = curve.knots[p];
  const double t1 = curve.knots[curve.control_points.size()];
  double worst = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double d = distance(points[i], detail::evaluate(curve, u[i], t0, t1));
    if (d > worst) worst = d;
  }
  return worst;
}

// The least-squares cubic with `count` control points, ends (and tangent
// slots) fixed; none when the system is singular or a point is not finite.
std::optional<BSpline> approximation_candidate(std::span<const Vec2> q, std::span<const double> u, std::size_t count,
                                               const FitSettings& settings, std::optional<Vec2> d0,
                                               std::optional<Vec2> d1) {
  const std::size_t n = q.size();
  std::vector<double> knots = approximation_knots(u, count, 3);
  // A filled slot is a control point known in advance, an empty one is an unknown. The curve is
  // clamped, so its first and last control points are the end points themselves.
  std::vector<std::optional<Vec2>> slots(count);
  slots[0] = q[0];
  slots[count - 1] = q[n - 1];
  // The start derivative of a clamped cubic is 3 (P1 - P0) / knots[4], so a given derivative d0
  // fixes P1. With four control points knots[4] is 1 and P1 = P0 + d0 / 3. The end is the mirror
  // image, using the last interior knot.
  if (settings.start_tangent) slots[1] = q[0] + (knots[4] / 3.0) * *d0;
  if (settings.end_tangent) slots[count - 2] = q[n - 1] - ((1.0 - knots[count - 1]) / 3.0) * *d1;

  // Maps slots to unknowns, with count meaning fixed. For five slots and only a start tangent the
  // map is 5, 5, 0, 1, 5.
  std::vector<std::size_t> free_index(count, count);
  std::size_t free_count = 0;
  for (std::size_t s = 0; s < count; ++s) {
    if (!slots[s]) free_index[s] = free_count++;
  }

  RowMatrix a(free_count);
  std::vector<double> bx(free_count, 0.0);
  std::vector<double> by(free_count, 0.0);
  std::array<double, 4> basis{};
  // The end points are left out because the fixed end slots already meet them.
  for (std::size_t k = 1; k + 1 < n; ++k) {
    const std::size_t span = u[k] >= knots[count] ? count - 1 : detail::find_span(knots, u[k], 3, count);
    bspline_basis(span, 3, knots, u[k], basis);
    const std::size_t first = span - 3;
    // The share of the fixed slots is known, so it is subtracted from the point and only the
    // remainder is fitted by the free slots.
    Vec2 fixed_sum{0.0, 0.0};
    for (std::size_t w = 0; w < 4; ++w) {
      if (slots[first + w]) fixed_sum += basis[w] * *slots[first + w];
    }
    const Vec2 residual = q[k] - fixed_sum;
    for (std::size_t wi = 0; wi < 4; ++wi) {
      const std::size_t i = free_index[first + wi];
      if (i == count || basis[wi] == 0.0) continue;
      bx[i] += residual.x * basis[wi];
      by[i] += residual.y * basis[wi];
      for (std::size_t wj = 0; wj < 4; ++wj) {
        const std::size_t j = free_index[first + wj];
        if (j != count && basis[wj] != 0.0) a.add(i, j, basis[wj] * basis[wi]);
      }
    }
  }
  // Free slots that no fit point touches leave an all-zero row: singular.
  std::optional<std::vector<Vec2>> solved = solve_points(std::move(a), std::move(bx), std::move(by));
  if (!solved) return std::nullopt;

  BSpline curve = base_record(q);
  curve.degree = 3;
  curve.knots = std::move(knots);
  curve.control_points.reserve(count);
  std::size_t next = 0;
  // The solution lists the free slots in slot order, so next advances in step with free_index.
  for (const std::optional<Vec2>& slot : slots) {
    const Vec2 point = slot ? *slot : (*solved)[next++];
    // A fixed slot can overflow too (a huge tangent times the run length);
    // its NaN distances would be ignored by the deviation and pass.
    if (!point.is_finite()) return std::nullopt;
    curve.control_points.push_back(point);
  }
  return curve;
}

}  // namespace

// Interpolates with cumulative chord length as the parameter, not scaled to [0, 1], so unit
// tangents can be used without scaling. Distances 1, 2, 1 give the knots 0, 0, 0, 0, 1, 3, 4, 4,
// 4, 4. The n points and two end conditions determine n + 2 control points.
std::optional<BSpline> interpolate_chord_cubic(std::span<const Vec2> points, std::optional<Vec2> start_tangent,
                                               std::optional<Vec2> end_tangent) {
  const std::size_t n = points.size();
  if (n < 2) return std::nullopt;
  std::vector<double> knots;
  knots.reserve(n + 6);
  knots.assign(4, 0.0);
  double s = 0.0;
  for (std::size_t i = 1; i < n; ++i) {
    const double d = distance(points[i - 1], points[i]);
    // Coincident points would repeat a knot and make two rows alike, so the caller must use
    // another method for them.
    if (!(d > 0.0) || !std::isfinite(d)) return std::nullopt;
    s += d;
    if (i + 1 < n) knots.push_back(s);
  }
  knots.insert(knots.end(), 4, s);

  const std::size_t count = n + 2;
  RowMatrix a(count);
  std::vector<double> bx(count, 0.0);
  std::vector<double> by(count, 0.0);

  // The first row is the start condition. For a given tangent it states 3 m (P1 - P0) = tangent,
  // the end derivative of a clamped cubic.
  const double m = 1.0 / (knots[4] - knots[1]);
  if (start_tangent) {
    a.set(0, 0, -3.0 * m);
    a.set(0, 1, 3.0 * m);
    bx[0] = start_tangent->x;
    by[0] = start_tangent->y;
  } else {
    // Zero second derivative at the start.
    const double w = 1.0 / (knots[5] - knots[2]);
    a.set(0, 0, m);
    a.set(0, 1, -(m + w));
    a.set(0, 2, w);
  }
  std::array<double, 4> basis{};
  for (std::size_t j = 1; j <= n; ++j) {
    // Point j sits at knots[j + 2]: j = 2 is the first interior knot and j = n the end. Placing
    // these rows between the two end conditions keeps the nonzero entries near the diagonal.
    const double t = j == 1 ? 0.0 : knots[j + 2];
    const std::size_t span = t >= knots[n + 2] ? n + 1 : detail::find_span(knots, t, 3, n + 2);
    bspline_basis(span, 3, knots, t, basis);
    for (std::size_t w = 0; w < 4; ++w) a.set(j, span - 3 + w, basis[w]);
    bx[j] = points[j - 1].x;
    by[j] = points[j - 1].y;
  }
  const double l = 1.0 / (knots[n + 4] - knots[n + 1]);
  if (end_tangent) {
    a.set(n + 1, n, -3.0 * l);
    a.set(n + 1, n + 1, 3.0 * l);
    bx[n + 1] = end_tangent->x;
    by[n + 1] = end_tangent->y;
  } else {
    // Zero second derivative at the end, the mirror of the start: the last two control-polygon
    // slopes, each divided by its knot distance, must be equal.
    const double mm = 1.0 / (knots[n + 3] - knots[n]);
    a.set(n + 1, n - 1, mm);
    a.set(n + 1, n, -(mm + l));
    a.set(n + 1, n + 1, l);
  }
  std::optional<std::vector<Vec2>> solved = solve_points(std::move(a), std::move(bx), std::move(by));
  if (!solved) return std::nullopt;

  BSpline curve = base_record(points);
  curve.degree = 3;
  curve.knots = std::move(knots);
  curve.control_points = std::move(*solved);
  return curve;
}

// Uses the points themselves as control points, so the curve generally does not pass through the
// inner ones. The degree is n - 1 for one to three points and 3 otherwise.
BSpline control_polygon_fallback(std::span<const Vec2> points) {
  const std::size_t n = points.size();
  const std::uint64_t degree = (n >= 1 && n <= 3) ? n - 1 : 3;
  BSpline curve = BSpline::clamped_uniform(std::vector<Vec2>(points.begin(), points.end()), degree);
  curve.fit_points.assign(points.begin(), points.end());
  return curve;
}

// Tries the methods in turn and returns the first that succeeds, ending with a fallback that
// solves no system. Tangents should have unit length, since they are scaled by the run length
// here.
BSpline fit_run(std::span<const Vec2> points, const FitSettings& settings) {
  const std::size_t n = points.size();
  // Too few points for a curve: the record has degree 1 but at most one control point, so it does
  // not meet the requirements of detail::evaluate.
  if (n <= 1) {
    BSpline curve = base_record(points);
    curve.degree = 1;
    curve.knots = {0.0, 0.0, 1.0, 1.0};
    curve.control_points.assign(points.begin(), points.end());
    return curve;
  }
  const bool start_given = settings.start_tangent.has_value();
  const bool end_given = settings.end_tangent.has_value();
  // Two free points need only a straight line of degree 1. With Chord parameters they go on to the
  // chord cubic instead.
  if (n == 2 && !start_given && !end_given && settings.knot_parameterization != KnotParameterization::Chord) {
    BSpline curve = BSpline::clamped_uniform(std::vector<Vec2>(points.begin(), points.end()), 1);
    curve.fit_points.assign(points.begin(), points.end());
    return curve;
  }

  const std::vector<double> u = fit_parameters(points, n, settings.knot_parameterization, false);
  const double length = std::fmax(detail::polygon_length(points), 1e-12);
  std::optional<Vec2> d0;
  std::optional<Vec2> d1;
  // The parameters cover [0, 1] rather than the run's length, so a unit direction must be
  // multiplied by that length to be a derivative in u.
  if (start_given) d0 = *settings.start_tangent * length;
  if (end_given) d1 = *settings.end_tangent * length;

  if (settings.fit_tolerance > 0.0 && n <= kMaxApproximationPoints && n > 4) {
    std::optional<BSpline> best;
    std::size_t low = 4;
    std::size_t high = n - 1;
    // Bisection over the control count, keeping the smallest success among the counts tried. A
    // candidate that could not be solved is treated like one outside the tolerance.
    while (low <= high) {
      const std::size_t count = (low + high) / 2;
      std::optional<BSpline> candidate = approximation_candidate(points, u, count, settings, d0, d1);
      if (candidate && deviation(*candidate, points, u) <= settings.fit_tolerance) {
        best = std::move(candidate);
        high = count - 1;
      } else {
        low = count + 1;
      }
    }
    if (best) return std::move(*best);
  }

  if (n <= kMaxInterpolationPoints) {
    if (settings.knot_parameterization == KnotParameterization::Chord) {
      if (std::optional<BSpline> curve = interpolate_chord_cubic(points, settings.start_tangent, settings.end_tangent)) {
        return std::move(*curve);
      }
    }
    // General interpolation, used for other parameterizations and when the chord cubic fails, for
    // example on coincident points. The count below equals n plus one for each given tangent,
    // which matches the number of rows.
    auto [p, knots] = interpolation_knots(u, start_given, end_given);
    const std::size_t count = knots.size() - p - 1;
    RowMatrix a(count);
    std::vector<double> bx(count, 0.0);
    std::vector<double> by(count, 0.0);
    std::array<double, 4> basis{};
    const std::size_t degree = static_cast<std::size_t>(p);
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t span = u[k] >= knots[count] ? count - 1 : detail::find_span(knots, u[k], degree, count);
      bspline_basis(span, degree, knots, u[k], std::span<double>(basis.data(), degree + 1));
      for (std::size_t w = 0; w <= degree; ++w) a.set(k, span - degree + w, basis[w]);
      bx[k] = points[k].x;
      by[k] = points[k].y;
    }
    // Tangent rows follow the n point rows. The start row states p (P1 - P0) / knots[p + 1] = d0.
    // Two points with both tangents give four control points, degree 3 and a scale of 3.
    std::size_t row = n;
    const double pd = static_cast<double>(p);
    if (start_given) {
      const double scale = pd / std::fmax(knots[degree + 1], 1e-12);
      a.set(row, 0, -scale);
      a.set(row, 1, scale);
      bx[row] = d0->x;
      by[row] = d0->y;
      ++row;
    }
    if (end_given) {
      // Mirror of the start row, measured from the last knot before the end; the floor prevents a
      // division by zero.
      const double scale = pd / std::fmax(1.0 - knots[count - 1], 1e-12);
      a.set(row, count - 2, -scale);
      a.set(row, count - 1, scale);
      bx[row] = d1->x;
      by[row] = d1->y;
    }
    if (std::optional<std::vector<Vec2>> solved = solve_points(std::move(a), std::move(bx), std::move(by))) {
      BSpline curve = base_record(points);
      curve.degree = p;
      curve.knots = std::move(knots);
      curve.control_points = std::move(*solved);
      return curve;
    }
  }
  return control_polygon_fallback(points);
}

}  // namespace vorn::geom
