// Fitting a B-spline through fit points: repeated points as corners, whole
// open curves, and closed loops that are smooth across the seam.
#include <algorithm>
#include <array>
#include <cmath>

#include "spline/spline_p.h"
#include "vorn/geom/spline_fit.h"

namespace vorn::geom {

namespace {

using detail::solve_points;

// At most this many input points take part in corner splitting.
constexpr std::size_t kMaxCornerPoints = 20000;
// Closed loops use their own methods only up to this many points.
constexpr std::size_t kMaxClosedPoints = 4096;
// Each control count tried by the closed approximation builds and solves a system and then
// evaluates the curve at every point, so longer loops go straight to interpolation.
constexpr std::size_t kMaxClosedApproximationPoints = 300;

// A NaN distance compares false, so such points count as distinct.
bool within(Vec2 p, Vec2 q) { return distance(p, q) <= 1e-12; }

// Raises a single-segment curve of degree 1 or 2 to a cubic with the same shape.
void elevate_to_cubic(BSpline& curve) {
  // Needs exactly degree + 1 control points, which the caller checks. The domain ends t0 and t1
  // are kept, so the parameter range does not change.
  const std::size_t n = curve.control_points.size();
  const double t0 = curve.knots[static_cast<std::size_t>(curve.degree)];
  const double t1 = curve.knots[n];
  std::vector<Vec2> points = curve.control_points;
  // Each round raises the degree by one. A line P0, P1 first becomes P0, (P0 + P1) / 2, P1, and
  // then P0, (2 P0 + P1) / 3, (P0 + 2 P1) / 3, P1.
  for (std::size_t p = static_cast<std::size_t>(curve.degree); p < 3; ++p) {
    std::vector<Vec2> raised(p + 2);
    raised[0] = points[0];
    for (std::size_t i = 1; i <= p; ++i) {
      const double f = static_cast<double>(i) / static_cast<double>(p + 1);
      raised[i] = f * points[i - 1] + (1.0 - f) * points[i];
    }
    raised[p + 1] = points[p];
    points = std::move(raised);
  }
  curve.control_points = std::move(points);
  curve.knots = {t0, t0, t0, t0, t1, t1, t1, t1};
  curve.degree = 3;
}

// Fits the runs between corners and joins them with triple knots; none when a
// run cannot be made cubic or the joined knots do not form a valid cubic.
std::optional<BSpline> fit_with_corners(std::span<const Vec2> input, std::vector<Vec2> points,
                                        std::vector<std::uint8_t> marks, bool closed, const FitSettings& settings) {
  // In a closed curve each corner is stored twice, so the fit points still show it as a repeated
  // point. An open curve keeps the input unchanged.
  std::vector<Vec2> curve_fit_points;
  if (closed) {
    const auto first_marked = static_cast<std::ptrdiff_t>(std::find(marks.begin(), marks.end(), 1) - marks.begin());
    // Moves the seam onto a corner, so that no run has to be smooth across it. Points and marks
    // must rotate by the same amount to stay paired.
    std::rotate(points.begin(), points.begin() + first_marked, points.end());
    std::rotate(marks.begin(), marks.begin() + first_marked, marks.end());
    for (std::size_t i = 0; i < points.size(); ++i) {
      curve_fit_points.push_back(points[i]);
      if (marks[i] != 0) curve_fit_points.push_back(points[i]);
    }
    // Repeating the first corner at the end lets the last run close the loop. With a single
    // corner, the whole loop becomes one run from that corner back to itself.
    points.push_back(points[0]);
    marks.push_back(1);
  } else {
    curve_fit_points.assign(input.begin(), input.end());
  }

  std::vector<BSpline> runs;
  std::vector<double> lengths;
  std::size_t start = 0;
  while (start + 1 < points.size()) {
    std::size_t end = start + 1;
    while (end + 1 < points.size() && marks[end] == 0) ++end;
    // Given tangents apply only to the two outer ends of an open curve. At the corners the runs
    // are fitted independently, which is what permits a change of direction there.
    const bool first_run = start == 0;
    const bool last_run = end + 1 == points.size();
    FitSettings run_settings;
    run_settings.fit_tolerance = settings.fit_tolerance;
    run_settings.knot_parameterization = settings.knot_parameterization;
    if (!closed && first_run) run_settings.start_tangent = settings.start_tangent;
    if (!closed && last_run) run_settings.end_tangent = settings.end_tangent;
    // Both end corners belong to the run, and the next run starts on the same point, so
    // neighbouring runs meet.
    const std::span<const Vec2> run_points(points.data() + start, end - start + 1);
    BSpline run = fit_run(run_points, run_settings);
    // Short runs can come back with a lower degree: without Chord parameters or tangents, two
    // points give a line and three give a quadratic. Joining needs every run to be cubic, and only
    // a single segment can be raised by elevate_to_cubic.
    if (run.degree < 3 && run.control_points.size() == run.degree + 1 && run.knots.size() >= run.control_points.size() + 1) {
      elevate_to_cubic(run);
    }
    if (run.degree != 3) return std::nullopt;
    lengths.push_back(std::fmax(detail::polygon_length(run_points), 1e-12));
    runs.push_back(std::move(run));
    start = end;
  }
  if (runs.empty()) return std::nullopt;

  double total = 0.0;
  for (const double length : lengths) total += length;
  total = std::fmax(total, 1e-300);

  BSpline joined;
  double offset = 0.0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const BSpline& run = runs[r];
    const std::size_t n = run.control_points.size();
    // The valid parameter range of a cubic with n control points is knots[3] to knots[n]. It is
    // mapped to a share of [0, 1] proportional to the run's polyline length: lengths 3 and 1 give
    // [0, 0.75] and [0.75, 1].
    const double k0 = run.knots[3];
    const double k1 = run.knots[n];
    const double share = lengths[r] / total;
    const double factor = share / std::fmax(k1 - k0, 1e-300);
    const bool last = r + 1 == runs.size();
    // A run ends with four equal knots. Dropping the last one and skipping the next run's first
    // four leaves three at the joint. Two single-segment cubics give 7 + 4 = 11 knots for 4 + 3 =
    // 7 control points, which keeps the rule knots = controls + 4.
    const std::size_t from = r == 0 ? 0 : 4;
    const std::size_t to = last ? run.knots.size() : run.knots.size() - 1;
    for (std::size_t i = from; i < to; ++i) joined.knots.push_back((run.knots[i] - k0) * factor + offset);
    // Later runs leave out their first control point, because it is the shared corner that the
    // previous run already added as its last.
    joined.control_points.insert(joined.control_points.end(), run.control_points.begin() + (r == 0 ? 0 : 1),
                                 run.control_points.end());
    offset += share;
  }
  joined.degree = 3;
  joined.fit_points = std::move(curve_fit_points);
  joined.closed = closed;
  if (joined.control_points.size() < 4 || joined.knots.size() != joined.control_points.size() + 4) return std::nullopt;
  for (std::size_t i = 1; i < joined.knots.size(); ++i) {
    // Written as a negation so that a NaN knot is rejected as well as a decreasing one.
    if (!(joined.knots[i] >= joined.knots[i - 1])) return std::nullopt;
  }
  return joined;
}

// The unit derivative at the seam of the cubic through four points spaced by
// the square roots of their distances; none when it cannot be formed.
std::optional<Vec2> closed_seam_tangent(Vec2 s0, Vec2 s1, Vec2 s2, Vec2 s3) {
  const double d1 = distance(s1, s0);
  const double d2 = distance(s2, s1);
  const double d3 = distance(s3, s2);
  for (const double d : {d1, d2, d3}) {
    // Coincident points would divide by zero below, and a NaN distance fails the same test.
    if (!(d > 0.0) || !std::isfinite(std::sqrt(d))) return std::nullopt;
  }
  const double t1 = std::sqrt(d1);
  const double t2 = t1 + std::sqrt(d2);
  const double t3 = t2 + std::sqrt(d3);
  // Derivative at parameter 0 of the interpolating cubic with s0 to s3 at 0, t1, t2, t3. For unit
  // spacing the weights are -11/6, 3, -3/2 and 1/3; they sum to 0, so moving all points together
  // leaves the result unchanged.
  const Vec2 g = -(1.0 / t1 + 1.0 / t2 + 1.0 / t3) * s0 + (1.0 / t1) * (t2 / (t2 - t1)) * (t3 / (t3 - t1)) * s1 +
                 (1.0 / t2) * (t1 / (t1 - t2)) * (t3 / (t3 - t2)) * s2 +
                 (1.0 / t3) * (t1 / (t1 - t3)) * (t2 / (t2 - t3)) * s3;
  const double length = g.length();
  if (!(length > 0.0) || !std::isfinite(length)) return std::nullopt;
  return g / length;
}

// Builds the periodic normal equations or collocation system: the four basis
// values of parameter t go to the columns (span - 3 + w) mod period.
void add_periodic_row(std::span<const double> knots, std::size_t period, double t, std::array<double, 4>& basis,
                      std::array<std::size_t, 4>& columns) {
  // The end of the period belongs to the last span. The modulo wraps the columns: with period 5,
  // span 3 uses 0, 1, 2, 3 and span 7 uses 4, 0, 1, 2. With period 3 the first and fourth columns
  // coincide, so callers must add the values rather than overwrite.
  const std::size_t span = t >= knots[period + 3] ? period + 2 : detail::find_span(knots, t, 3, period + 3);
  bspline_basis(span, 3, knots, t, basis);
  for (std::size_t w = 0; w < 4; ++w) columns[w] = (span - 3 + w) % period;
}

// Control points of a closed cubic: the solved points, then the first three again.
std::vector<Vec2> wrap_controls(std::vector<Vec2> solved) {
  // The input must not be empty, since its size is the divisor. With three or more solved points,
  // this appends the first three in order.
  for (std::size_t i = 0; i < 3; ++i) solved.push_back(solved[i % solved.size()]);
  return solved;
}

// Expects period + 7 knots for period solved points; wrapping adds three controls, so the record
// again has four more knots than controls.
BSpline closed_cubic(std::span<const Vec2> points, std::vector<double> knots, std::vector<Vec2> solved) {
  BSpline curve;
  curve.degree = 3;
  curve.knots = std::move(knots);
  curve.control_points = wrap_controls(std::move(solved));
  curve.fit_points.assign(points.begin(), points.end());
  curve.closed = true;
  return curve;
}

// Least-squares closed cubic with count distinct control points, accepted only if every fit point
// lies within tolerance. The period is cut at evenly spaced fractional indices into u: for c = 10
// and count = 4 these are 0, 2.5, 5, 7.5 and 10, so base[1] lies halfway between u[2] and u[3].
std::optional<BSpline> closed_approximation_candidate(std::span<const Vec2> points, std::span<const double> u,
                                                      std::size_t count, double tolerance) {
  const std::size_t c = points.size();
  std::vector<double> base(count + 1);
  for (std::size_t i = 0; i <= count; ++i) {
    const double x = static_cast<double>(i) * static_cast<double>(c) / static_cast<double>(count);
    // At i = count, x reaches c; the clamp gives j = c - 1 and f = 1, which reads u[c], the last
    // entry.
    const std::size_t j = std::min(static_cast<std::size_t>(std::floor(x)), c - 1);
    const double f = x - static_cast<double>(j);
    base[i] = (1.0 - f) * u[j] + f * u[j + 1];
    // Breakpoints this close would make an almost empty span, so this count is given up.
    if (i > 0 && std::fabs(base[i] - base[i - 1]) <= 1e-12) return std::nullopt;
  }
  std::vector<double> knots = periodic_knots(base, count, 3, count + 7);
  // Normal equations: each fit point adds the products of its basis values to the matrix, and its
  // coordinates times those values to the right sides.
  RowMatrix a(count);
  std::vector<double> bx(count, 0.0);
  std::vector<double> by(count, 0.0);
  std::array<double, 4> basis{};
  std::array<std::size_t, 4> columns{};
  std::vector<double> row(count, 0.0);
  for (std::size_t i = 0; i < c; ++i) {
    add_periodic_row(knots, count, u[i], basis, columns);
    for (std::size_t w = 0; w < 4; ++w) row[columns[w]] += basis[w];
    // Each distinct column once, in column order (as a dense row would be).
    std::array<std::size_t, 4> distinct = columns;
    std::sort(distinct.begin(), distinct.end());
    const auto end = std::unique(distinct.begin(), distinct.end());
    for (auto ri = distinct.begin(); ri != end; ++ri) {
      const double value = row[*ri];
      if (value == 0.0) continue;
      bx[*ri] += value * points[i].x;
      by[*ri] += value * points[i].y;
      for (auto rj = distinct.begin(); rj != end; ++rj) {
        if (row[*rj] != 0.0) a.add(*ri, *rj, value * row[*rj]);
      }
    }
    // Clears only the touched entries, so the row is zero again for the next point without a pass
    // over all count columns.
    for (std::size_t w = 0; w < 4; ++w) row[columns[w]] = 0.0;
  }
  std::optional<std::vector<Vec2>> solved = solve_points(std::move(a), std::move(bx), std::move(by));
  if (!solved) return std::nullopt;
  BSpline curve = closed_cubic(points, std::move(knots), std::move(*solved));
  const double t0 = curve.knots[3];
  const double t1 = curve.knots[count + 3];
  for (std::size_t i = 0; i < c; ++i) {
    const double d = distance(points[i], detail::evaluate(curve, u[i], t0, t1));
    // The negated test also rejects a NaN distance.
    if (!(d <= tolerance)) return std::nullopt;
  }
  return curve;
}

// The closed-loop methods for c >= 3 distinct points, in order of preference.
BSpline fit_closed_loop(std::span<const Vec2> points, const FitSettings& settings) {
  const std::size_t c = points.size();
  const std::vector<double> u = fit_parameters(points, c, settings.knot_parameterization, true);

  // Needs more than four points, because the search runs from 4 to c - 1 control points.
  if (c <= kMaxClosedApproximationPoints && settings.fit_tolerance > 0.0 && c > 4) {
    std::optional<BSpline> best;
    std::size_t low = 4;
    std::size_t high = c - 1;
    // Bisection for a small control count: a success lowers the upper bound, a failure raises the
    // lower one. For c = 10 it tries 6 first, then 4 after a success or 8 after a failure. It
    // relies on larger counts fitting better, so the result is the smallest success among the
    // counts tried, not a proven minimum.
    while (low <= high) {
      const std::size_t count = (low + high) / 2;
      if (std::optional<BSpline> candidate = closed_approximation_candidate(points, u, count, settings.fit_tolerance)) {
        best = std::move(candidate);
        high = count - 1;
      } else {
        low = count + 1;
      }
    }
    if (best) return std::move(*best);
  }

  // The chord cubic starts and ends at points[0] with one shared tangent, which makes the
  // direction continuous at the seam. A given start tangent wins over the estimated one; the end
  // tangent is not used here.
  if (settings.knot_parameterization == KnotParameterization::Chord && c > 2) {
    std::vector<Vec2> loop(points.begin(), points.end());
    loop.push_back(points[0]);
    std::optional<Vec2> tangent = settings.start_tangent;
    // The loop has at least four entries because c >= 3. For c = 3 the fourth is the first point
    // again.
    if (!tangent) tangent = closed_seam_tangent(loop[0], loop[1], loop[2], loop[3]);
    if (tangent) {
      if (std::optional<BSpline> curve = interpolate_chord_cubic(loop, tangent, tangent)) {
        curve->fit_points.assign(points.begin(), points.end());
        curve->closed = true;
        curve->start_tangent = tangent;
        curve->end_tangent = tangent;
        return std::move(*curve);
      }
    }
  }

  {
    // Periodic interpolation: one equation per point and c unknown control points. The knots
    // continue u by whole periods on both sides, so the curve joins itself smoothly.
    std::vector<double> knots = periodic_knots(u, c, 3, c + 7);
    RowMatrix a(c);
    std::vector<double> bx(c, 0.0);
    std::vector<double> by(c, 0.0);
    std::array<double, 4> basis{};
    std::array<std::size_t, 4> columns{};
    for (std::size_t i = 0; i < c; ++i) {
      add_periodic_row(knots, c, u[i], basis, columns);
      // Uses add because for c = 3 two basis values fall into the same column, and set would lose
      // one.
      for (std::size_t w = 0; w < 4; ++w) a.add(i, columns[w], basis[w]);
      bx[i] = points[i].x;
      by[i] = points[i].y;
    }
    if (std::optional<std::vector<Vec2>> solved = solve_points(std::move(a), std::move(bx), std::move(by))) {
      return closed_cubic(points, std::move(knots), std::move(*solved));
    }
  }
  // Reached when the periodic system has no finite solution; the seam then only closes in
  // position.
  return fit_closed_as_open_run(points, settings.knot_parameterization);
}

}  // namespace

// Compares each point with the last kept one, drops near repeats and marks the kept point as a
// corner. A, A, B, B, C gives A, B, C with marks 1, 1, 0.
std::pair<std::vector<Vec2>, std::vector<std::uint8_t>> dedup_fit_points(std::span<const Vec2> points,
                                                                          bool closed) {
  std::vector<Vec2> kept;
  std::vector<std::uint8_t> marks;
  kept.reserve(points.size());
  marks.reserve(points.size());
  for (const Vec2& p : points) {
    if (!kept.empty() && within(p, kept.back())) {
      marks.back() = 1;
    } else {
      kept.push_back(p);
      marks.push_back(0);
    }
  }
  // A closing point that repeats the first is merged into it, provided at least three points
  // remain. The first takes over the mark of the last, but the closing repeat alone does not make
  // a corner.
  if (closed && kept.size() > 3 && within(kept.back(), kept.front())) {
    marks.front() |= marks.back();
    kept.pop_back();
    marks.pop_back();
  }
  return {std::move(kept), std::move(marks)};
}

// Appends the first point and fits the result as an open run, so the ends meet but no common
// tangent is imposed. Only the parameterization is passed in; tolerance and tangents of the caller
// are not. The stored fit points leave out the appended one.
BSpline fit_closed_as_open_run(std::span<const Vec2> points, KnotParameterization parameterization) {
  std::vector<Vec2> loop(points.begin(), points.end());
  if (!points.empty()) loop.push_back(points[0]);
  FitSettings settings;
  settings.knot_parameterization = parameterization;
  BSpline curve = fit_run(loop, settings);
  curve.fit_points.assign(points.begin(), points.end());
  curve.closed = true;
  return curve;
}

// Scales tangents to unit length, as fit_run expects when it multiplies them by the run length:
// (3, 4) becomes (0.6, 0.8). A tangent that is not finite or not longer than 1e-9 counts as not
// given. A negative or non-finite tolerance becomes 0, which turns approximation off.
FitSettings end_tangents_from_settings(const FitSettings& settings) {
  const auto unit = [](const std::optional<Vec2>& tangent) -> std::optional<Vec2> {
    if (!tangent || !tangent->is_finite()) return std::nullopt;
    const double length = tangent->length();
    if (!(length > 1e-9)) return std::nullopt;
    return *tangent / length;
  };
  FitSettings normalized;
  normalized.start_tangent = unit(settings.start_tangent);
  normalized.end_tangent = unit(settings.end_tangent);
  normalized.fit_tolerance = std::isfinite(settings.fit_tolerance) ? std::fmax(settings.fit_tolerance, 0.0) : 0.0;
  normalized.knot_parameterization = settings.knot_parameterization;
  return normalized;
}

// Tries the corner fit first and falls back to one smooth fit. The settings are used as they come;
// fit_spline and fit_through_open_points normalize them beforehand.
BSpline BSpline::fit_through_points(std::span<const Vec2> points, bool closed, const FitSettings& settings) {
  const std::size_t n = points.size();
  BSpline result;
  bool done = false;
  if (n <= kMaxCornerPoints) {
    auto [kept, marks] = dedup_fit_points(points, closed);
    bool corner = false;
    if (kept.size() >= 2) {
      if (closed) {
        corner = std::find(marks.begin(), marks.end(), 1) != marks.end();
      } else {
        // On an open curve a repeated end point is no corner, so only inner marks count. The size
        // check above keeps this range valid.
        corner = std::find(marks.begin() + 1, marks.end() - 1, 1) != marks.end() - 1;
      }
    }
    if (corner) {
      if (std::optional<BSpline> joined = fit_with_corners(points, std::move(kept), std::move(marks), closed, settings)) {
        result = std::move(*joined);
        done = true;
      }
    }
  }

  if (!done) {
    // Deduplicates again because the first lists may have been moved into the corner fit, or never
    // built for long input. It passes false because the seam repeat is handled separately below.
    std::vector<Vec2> kept = dedup_fit_points(points, false).first;
    if (!closed) {
      result = fit_run(kept, settings);
      // Restores the caller's points, including the repeats left out of the fit.
      if (kept.size() < n) result.fit_points.assign(points.begin(), points.end());
    } else {
      std::size_t c = kept.size();
      if (c > 3 && within(kept.back(), kept.front())) --c;
      const std::span<const Vec2> loop(kept.data(), c);
      if (c >= 3 && c <= kMaxClosedPoints) {
        result = fit_closed_loop(loop, settings);
      } else {
        result = fit_closed_as_open_run(loop, settings.knot_parameterization);
      }
    }
  }

  // A closed result keeps the seam tangents that fit_closed_loop may have set, so only open curves
  // take the caller's.
  if (!closed) {
    result.start_tangent = settings.start_tangent;
    result.end_tangent = settings.end_tangent;
  }
  result.fit_tolerance = settings.fit_tolerance;
  result.knot_parameterization = settings.knot_parameterization;
  result.closed = closed;
  return result;
}

BSpline BSpline::fit_through_open_points(std::span<const Vec2> points, const FitSettings& settings) {
  return fit_through_points(points, false, end_tangents_from_settings(settings));
}

BSpline fit_spline(std::span<const Vec2> points, bool closed, const FitSettings& settings) {
  return BSpline::fit_through_points(points, closed, end_tangents_from_settings(settings));
}

BSpline fit_open_spline(std::span<const Vec2> points) { return BSpline::fit_through_points(points, false, FitSettings{}); }

BSpline spline_to_points(std::span<const Vec2> points, const FitSettings& settings) {
  return BSpline::fit_through_open_points(points, settings);
}

namespace detail {

std::optional<std::vector<Vec2>> solve_points(RowMatrix matrix, std::vector<double> bx, std::vector<double> by) {
  // Passed without a move because the second solve needs the same matrix.
  std::optional<std::vector<double>> x = solve_banded(matrix, std::move(bx));
  if (!x) return std::nullopt;
  std::optional<std::vector<double>> y = solve_banded(std::move(matrix), std::move(by));
  if (!y) return std::nullopt;
  std::vector<Vec2> points(x->size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    points[i] = {(*x)[i], (*y)[i]};
    if (!points[i].is_finite()) return std::nullopt;
  }
  return points;
}

}  // namespace detail

}  // namespace vorn::geom
