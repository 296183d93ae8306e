// Internal helpers of the B-spline code shared by evaluation and fitting.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "vorn/geom/spline.h"
#include "vorn/geom/spline_fit.h"

namespace vorn::geom::detail {

// The knot span of t: high - 1 when t >= knots[high]; otherwise a bisection
// over [low, high) of at most 200 rounds (a NaN t stops at the first middle).
// Requires low < high and high < knots.size().
std::size_t find_span(std::span<const double> knots, double t, std::size_t low, std::size_t high);

// Evaluates a record whose degree, control-point count and knot count fit
// together (n > p >= 1, knots >= n + p + 1), t clamped into [t0, t1].
Vec2 evaluate(const BSpline& spline, double t, double t0, double t1);

// Whether the record's sizes allow evaluation without reading out of bounds.
bool has_evaluable_shape(const BSpline& spline);

// Length of the polyline through the points, starting from -0.0.
double polygon_length(std::span<const Vec2> points);

// Solves A [x y] = [bx by] and gathers the points; none when the system is
// singular or a solved point is not finite.
std::optional<std::vector<Vec2>> solve_points(RowMatrix matrix, std::vector<double> bx, std::vector<double> by);

}  // namespace vorn::geom::detail
