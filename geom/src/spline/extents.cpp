// B-spline extents (control box, refined by sampling within a fixed budget)
// and the affine transform of a B-spline record.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "spline/spline_p.h"
#include "vorn/geom/spline.h"

namespace vorn::geom {

namespace {

// floor(value) as an unsigned count: saturates when too large, NaN gives 0.
std::uint64_t floor_count(double value) {
  const double f = std::floor(value);
  if (!(f > 0.0)) return 0;
  if (f >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(f);
}

constexpr std::uint64_t kSampleBudget = 4000;

}  // namespace

Extents BSpline::extents() const {
  Extents control_box;
  for (const Vec2& p : control_points) control_box.include(p);
  const double diagonal = std::hypot(control_box.max_x - control_box.min_x, control_box.max_y - control_box.min_y);

  const bool finite_controls =
      std::all_of(control_points.begin(), control_points.end(), [](const Vec2& p) { return p.is_finite(); });
  const bool finite_weights = std::all_of(weights.begin(), weights.end(), [](double w) { return std::isfinite(w); });
  if (!finite_controls || !finite_weights || !is_valid()) return control_box;
  const bool non_positive_weight = std::any_of(weights.begin(), weights.end(), [](double w) { return !(w > 0.0); });
  // Positive weights and degree 1, or all control points together: the control
  // box is exact.
  const bool needs_sampling = non_positive_weight || (std::isfinite(diagonal) && diagonal > 0.0 && degree != 1);
  if (!needs_sampling) return control_box;

  const std::size_t p = static_cast<std::size_t>(degree);
  const std::size_t n = control_points.size();
  const double t0 = knots[p];
  const double t1 = knots[n];
  std::uint64_t spans = 0;
  for (std::size_t i = p; i < n; ++i) {
    if (knots[i + 1] > knots[i]) ++spans;
  }
  if (spans == 0) return control_box;

  // Every sample is the curve's point over its own domain [t0, t1].
  const auto include_point = [&](Extents& target, double t) {
    if (const std::optional<Vec2> point = point_at(t, t0, t1)) target.include(*point);
  };
  Extents box;
  if (spans > 2000) {
    if (!non_positive_weight) return control_box;
    for (std::uint64_t i = 0; i <= kSampleBudget; ++i) {
      const double t = (static_cast<double>(i) * (t1 - t0)) / static_cast<double>(kSampleBudget) + t0;
      include_point(box, t);
    }
    return box;
  }

  const std::uint64_t per_span_minimum = std::min<std::uint64_t>(kSampleBudget / spans, 8);
  const double length = detail::polygon_length(control_points);
  const double q_raw = std::clamp(2.0 * std::sqrt(length / (diagonal * 0.001)), 8.0, 2000.0);
  const std::uint64_t q = std::isnan(q_raw) ? 0 : static_cast<std::uint64_t>(q_raw);
  const std::uint64_t total = std::min<std::uint64_t>(std::max<std::uint64_t>(p, 1) * q, kSampleBudget);

  const double domain = t1 - t0;
  const auto span_count = [&](double u, double v, double scale) {
    return std::min<std::uint64_t>(std::max(floor_count((v - u) / domain * scale), per_span_minimum), kSampleBudget);
  };
  std::uint64_t planned = 0;
  for (std::size_t i = p; i < n; ++i) {
    if (knots[i + 1] > knots[i]) planned += span_count(knots[i], knots[i + 1], static_cast<double>(total));
  }
  // Over budget: shrink the scale so the proportional shares plus the
  // per-span minimums stay within the budget.
  const std::uint64_t scale = planned <= kSampleBudget ? total : kSampleBudget - spans * per_span_minimum;

  for (std::size_t i = p; i < n; ++i) {
    const double u = knots[i];
    const double v = knots[i + 1];
    if (!(v > u)) continue;
    const std::uint64_t count = span_count(u, v, static_cast<double>(scale));
    for (std::uint64_t k = 0; k < count; ++k) {
      const double t = (static_cast<double>(k) * (v - u)) / static_cast<double>(count) + u;
      include_point(box, t);
    }
  }
  include_point(box, t1);
  return box;
}

void BSpline::transform(const Affine2& affine) {
  for (Vec2& p : control_points) p = affine.apply_point(p);
  for (Vec2& p : fit_points) p = affine.apply_point(p);
  const double scale = std::fmax(std::hypot(affine.a, affine.b), std::hypot(affine.c, affine.d));
  const auto map_tangent = [&](std::optional<Vec2>& tangent) {
    if (!tangent) return;
    const Vec2 mapped = affine.apply_vector(*tangent);
    const double old_length = tangent->length();
    const double new_length = mapped.length();
    // A map that collapses the direction drops the tangent.
    if (!std::isfinite(new_length) || !(new_length > 1e-9 * scale * old_length)) {
      tangent.reset();
      return;
    }
    tangent = (mapped / new_length) * old_length;
  };
  map_tangent(start_tangent);
  map_tangent(end_tangent);
}

}  // namespace vorn::geom
