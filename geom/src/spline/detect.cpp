// Inferring how a stored spline's fit points were spaced in parameter, by
// rebuilding the knots each parameterization would give and comparing.
#include <cmath>

#include "vorn/geom/spline.h"
#include "vorn/geom/spline_fit.h"

namespace vorn::geom {

namespace {

bool knots_match(std::span<const double> candidate, std::span<const double> normalized) {
  if (candidate.size() != normalized.size()) return false;
  for (std::size_t i = 0; i < candidate.size(); ++i) {
    // The negated comparison makes a NaN on either side count as a mismatch.
    if (!(std::fabs(candidate[i] - normalized[i]) < 1e-6)) return false;
  }
  return true;
}

// Every interior parameter finds a knot within 1e-6, walking both in order.
bool parameters_in_knots(std::span<const double> u, std::span<const double> normalized) {
  // Without an interior parameter there is nothing to compare, and the loop below would report a
  // match for any knots.
  if (u.size() <= 2) return false;
  std::size_t cursor = 0;
  for (std::size_t i = 1; i + 1 < u.size(); ++i) {
    const double v = u[i];
    // The cursor stops on the matching knot without passing it, so equal parameters can share one
    // knot.
    while (cursor < normalized.size() && normalized[cursor] < v && !(std::fabs(normalized[cursor] - v) < 1e-6)) {
      ++cursor;
    }
    if (cursor >= normalized.size()) return false;
    if (!(std::fabs(normalized[cursor] - v) < 1e-6)) return false;
  }
  return true;
}

}  // namespace

// Returns the first method whose rebuilt knots fit, so Chord wins when several agree, as it does
// when nothing fits. Fewer than three fit points tell nothing, and the stored value is kept.
KnotParameterization BSpline::detect_knot_parameterization() const {
  const std::size_t m = fit_points.size();
  if (m < 3) return knot_parameterization;
  const std::size_t p = static_cast<std::size_t>(degree);
  const std::size_t n = control_points.size();
  if (degree >= knots.size() || n >= knots.size()) return KnotParameterization::Chord;
  const double width = knots[n] - knots[p];
  if (!std::isfinite(width) || !(width > 1e-300)) return KnotParameterization::Chord;

  std::vector<double> normalized(knots.size());
  // Maps the domain to 0..1 to compare with rebuilt knots: 2, 2, 2, 4, 6, 6, 6 with p = 2 and n =
  // 4 becomes 0, 0, 0, 0.5, 1, 1, 1.
  for (std::size_t i = 0; i < knots.size(); ++i) normalized[i] = (knots[i] - knots[p]) / width;

  for (const KnotParameterization method :
       {KnotParameterization::Chord, KnotParameterization::SquareRoot, KnotParameterization::Uniform}) {
    if (closed) {
      std::size_t count = m;
      // A last point repeating the first is left out, so that it does not count as a separate
      // point of the loop.
      if (m > 3 && distance(fit_points.back(), fit_points.front()) <= 1e-12) count = m - 1;
      const std::vector<double> u = fit_parameters(fit_points, count, method, true);
      const std::vector<double> candidate =
          periodic_knots(u, count, static_cast<std::int64_t>(p), count + 2 * p + 1);
      if (knots_match(candidate, normalized)) return method;
      if (parameters_in_knots(fit_parameters(fit_points, m, method, true), normalized)) return method;
    } else {
      const std::vector<double> u = fit_parameters(fit_points, m, method, false);
      if (knots_match(interpolation_knots(u, start_tangent.has_value(), end_tangent.has_value()).second, normalized)) {
        return method;
      }
      if (p < n && n < m && knots_match(approximation_knots(u, n, degree), normalized)) return method;
      // This looser test ignores the number of knots, so it runs after the full comparisons for
      // the same method.
      if (parameters_in_knots(u, normalized)) return method;
    }
  }
  return KnotParameterization::Chord;
}

}  // namespace vorn::geom
