// Construction of B-splines: the clamped uniform curve's partners, fit
// parameters and the knot-vector rules of interpolation, approximation and
// periodic (closed) curves.
#include <algorithm>
#include <cmath>

#include "vorn/geom/spline_fit.h"

namespace vorn::geom {

// Accumulates steps from point to point and divides by the last sum, so the values run from 0 to
// 1. A closed loop gets one extra value, for the way back to points[0]: three points at equal
// distances give 0, 1/3, 2/3, 1. A single open point gives just 0.
std::vector<double> fit_parameters(std::span<const Vec2> points, std::size_t count,
                                   KnotParameterization parameterization, bool closed) {
  count = std::min(count, points.size());
  const std::size_t total = closed ? count + 1 : count;
  std::vector<double> u;
  if (total == 0) return u;
  u.reserve(total);
  u.push_back(0.0);
  for (std::size_t i = 1; i < total; ++i) {
    const double d = distance(points[i - 1], points[i % count]);
    double step = 1.0;
    switch (parameterization) {
      case KnotParameterization::Chord:
        // The floor keeps coincident points at increasing parameters, and fmax also replaces a NaN
        // distance.
        step = std::fmax(d, 1e-12);
        break;
      case KnotParameterization::SquareRoot:
        step = std::fmax(std::sqrt(d), 1e-12);
        break;
      case KnotParameterization::Uniform:
        step = 1.0;
        break;
    }
    u.push_back(u.back() + step);
  }
  // With one value the last sum is 0; the floor avoids 0/0.
  const double scale = std::fmax(u.back(), 1e-300);
  for (double& value : u) value /= scale;
  return u;
}

// Averages p neighbouring parameters for each interior knot. A given tangent repeats the parameter
// at its end, which adds one control point for the extra equation. Parameters 0, 0.25, 0.5, 0.75,
// 1 without tangents give p = 3 and one interior knot, (0.25 + 0.5 + 0.75) / 3 = 0.5.
std::pair<std::uint64_t, std::vector<double>> interpolation_knots(std::span<const double> parameters,
                                                                  bool start_tangent_given,
                                                                  bool end_tangent_given) {
  std::vector<double> extended;
  extended.reserve(parameters.size() + 2);
  if (start_tangent_given && !parameters.empty()) extended.push_back(parameters.front());
  extended.insert(extended.end(), parameters.begin(), parameters.end());
  if (end_tangent_given && !parameters.empty()) extended.push_back(parameters.back());

  const std::size_t control_count = extended.size();
  // Degree is one less than the control-point count, held within 1 to 3: two parameters give 1,
  // three give 2, four or more give 3.
  const std::size_t p = std::min<std::size_t>(std::max<std::size_t>(control_count > 0 ? control_count - 1 : 0, 1), 3);
  std::vector<double> knots;
  knots.reserve(control_count + p + 1);
  knots.assign(p + 1, 0.0);
  for (std::size_t j = 1; j + p + 1 <= control_count; ++j) {
    double sum = 0.0;
    for (std::size_t i = j; i < j + p; ++i) sum += extended[i];
    knots.push_back(sum / static_cast<double>(p));
  }
  knots.insert(knots.end(), p + 1, 1.0);
  return {p, std::move(knots)};
}

// Spreads the interior knots evenly over the parameter indices. With m = 10, six control points
// and degree 3, d = 10/3; for j = 1, a = 3.33, i = 3 and alpha = 0.33, so the knot is 0.67 * u[2]
// + 0.33 * u[3].
std::vector<double> approximation_knots(std::span<const double> parameters, std::size_t control_count,
                                        std::uint64_t degree) {
  const std::size_t m = parameters.size();
  const std::size_t p = static_cast<std::size_t>(degree);
  const double divisor = control_count > p ? static_cast<double>(control_count - p) : 1.0;
  const double d = static_cast<double>(m) / divisor;
  std::vector<double> knots;
  knots.reserve(control_count + p + 1);
  knots.assign(p + 1, 0.0);
  const std::size_t upper = std::max<std::size_t>(m > 0 ? m - 1 : 0, 1);
  for (std::size_t j = 1; j + p + 1 <= control_count; ++j) {
    const double a = static_cast<double>(j) * d;
    const double floored = std::floor(a);
    std::size_t i = floored < 1.0 ? 1 : (floored > static_cast<double>(upper) ? upper : static_cast<std::size_t>(floored));
    const double alpha = a - static_cast<double>(i);
    const double before = i - 1 < m ? parameters[i - 1] : 0.0;
    // Past the last parameter, alpha itself stands for alpha * u[i].
    const double after = i < m ? alpha * parameters[i] : alpha;
    knots.push_back((1.0 - alpha) * before + after);
  }
  knots.insert(knots.end(), p + 1, 1.0);
  return knots;
}

// Repeats base with a shift of 1 per period, so base must cover a period of length 1. With period
// 4 and offset 3, knot 0 is base[1] - 1, knot 3 is base[0] and knot 7 is base[0] + 1.
std::vector<double> periodic_knots(std::span<const double> base, std::size_t period, std::int64_t offset,
                                   std::size_t count) {
  std::vector<double> knots(count, 0.0);
  if (period == 0) return knots;
  const auto signed_period = static_cast<std::int64_t>(period);
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t k = static_cast<std::int64_t>(i) - offset;
    std::int64_t q = k / signed_period;
    std::int64_t r = k - q * signed_period;
    // Integer division truncates toward zero, so a negative k needs its remainder moved into [0,
    // period): k = -3 with period 4 turns q = 0, r = -3 into q = -1, r = 1.
    if (r < 0) {
      r += signed_period;
      q -= 1;
    }
    const auto index = static_cast<std::size_t>(r);
    knots[i] = static_cast<double>(q) + (index < base.size() ? base[index] : 0.0);
  }
  return knots;
}

}  // namespace vorn::geom
