// Building blocks of B-spline fitting: fit parameters, knot vectors, the
// banded linear solver, and the fitting steps for one run of fit points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "vorn/geom/spline.h"
#include "vorn/geom/vec.h"

namespace vorn::geom {

// A square matrix stored row by row, each row as the run of columns between
// its first and last stored entry. Banded systems (and cyclic ones, whose few
// wrapping rows reach the far end) thus take memory in proportion to their
// non-zero pattern, never n by n.
class RowMatrix {
 public:
  RowMatrix() = default;
  explicit RowMatrix(std::size_t size) : rows_(size) {}

  // From dense rows; only the first min(row length, rows) entries of a row are
  // taken, and zero entries (+0.0) at either end of a row are not stored.
  static RowMatrix from_rows(const std::vector<std::vector<double>>& rows);

  std::size_t size() const { return rows_.size(); }
  // A[row][column] += value.
  void add(std::size_t row, std::size_t column, double value);
  // A[row][column] = value.
  void set(std::size_t row, std::size_t column, double value);
  double at(std::size_t row, std::size_t column) const;

  struct Row {
    std::size_t first = 0;
    std::vector<double> values;  // columns first .. first + values.size() - 1
  };
  const std::vector<Row>& rows() const { return rows_; }

 private:
  double* ensure(std::size_t row, std::size_t column);
  std::vector<Row> rows_;
};

// Solves A x = b by Gaussian elimination with partial pivoting inside the band
// that the non-zero pattern of A gives (-0.0 counts as non-zero). Rows are
// taken in order of their first non-zero column, and the last few columns may
// be kept as a dense border so that cyclic systems stay banded. Work is
// O(n * kl * (kl + ku + border)). None when a pivot's magnitude is below 1e-14
// (a singular system) or the right-hand side does not have n entries.
std::optional<std::vector<double>> solve_banded(RowMatrix matrix, std::vector<double> rhs);

// Parameters in [0, 1] for `count` points: count + 1 values when closed (the
// last step returns to the first point), else count.
std::vector<double> fit_parameters(std::span<const Vec2> points, std::size_t count,
                                   KnotParameterization parameterization, bool closed);

// The degree (at most 3) and the averaged knots of an interpolation through
// the parameters, with one more control point per given end tangent.
std::pair<std::uint64_t, std::vector<double>> interpolation_knots(std::span<const double> parameters,
                                                                  bool start_tangent_given,
                                                                  bool end_tangent_given);

// Clamped knots of a least-squares fit with `control_count` control points.
std::vector<double> approximation_knots(std::span<const double> parameters, std::size_t control_count,
                                        std::uint64_t degree);

// knot[i] = q + base[r] for k = i - offset = q * period + r, 0 <= r < period.
std::vector<double> periodic_knots(std::span<const double> base, std::size_t period, std::int64_t offset,
                                   std::size_t count);

// Fits one open run of fit points (no repeated points inside): least squares
// within the fit tolerance, else the chord-length cubic, else a general
// interpolation, else the points as control points. Never fails. The result
// carries the run as fit points and default settings.
BSpline fit_run(std::span<const Vec2> points, const FitSettings& settings);

// The cubic interpolating the points with knots at their cumulative chord
// lengths; natural ends unless tangents (derivatives) are given. None for
// fewer than two points, a zero or non-finite chord, or a singular system.
std::optional<BSpline> interpolate_chord_cubic(std::span<const Vec2> points, std::optional<Vec2> start_tangent,
                                               std::optional<Vec2> end_tangent);

// The points as control points of a clamped uniform curve of degree
// min(n - 1, 3), with the points as fit points.
BSpline control_polygon_fallback(std::span<const Vec2> points);

// Drops points within 1e-12 of the last kept point and marks the kept point
// (1) instead; a closed loop also drops a last point equal to the first when
// more than three points remain.
std::pair<std::vector<Vec2>, std::vector<std::uint8_t>> dedup_fit_points(std::span<const Vec2> points,
                                                                          bool closed);

// A closed loop fitted as an open run that returns to its first point.
BSpline fit_closed_as_open_run(std::span<const Vec2> points, KnotParameterization parameterization);

}  // namespace vorn::geom
