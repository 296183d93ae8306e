// The row-profile matrix and the banded Gaussian elimination that every
// interpolation and least-squares fit solves with.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "vorn/geom/spline_fit.h"

namespace vorn::geom {

namespace {

bool is_nonzero(double value) { return std::bit_cast<std::uint64_t>(value) != 0; }

}  // namespace

RowMatrix RowMatrix::from_rows(const std::vector<std::vector<double>>& rows) {
  const std::size_t n = rows.size();
  RowMatrix matrix(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t length = std::min(rows[i].size(), n);
    std::size_t first = 0;
    while (first < length && !is_nonzero(rows[i][first])) ++first;
    if (first == length) continue;
    std::size_t last = length - 1;
    while (!is_nonzero(rows[i][last])) --last;
    matrix.rows_[i].first = first;
    matrix.rows_[i].values.assign(rows[i].begin() + static_cast<std::ptrdiff_t>(first),
                                  rows[i].begin() + static_cast<std::ptrdiff_t>(last + 1));
  }
  return matrix;
}

double* RowMatrix::ensure(std::size_t row, std::size_t column) {
  Row& r = rows_[row];
  if (r.values.empty()) {
    r.first = column;
    r.values.assign(1, 0.0);
  } else if (column < r.first) {
    r.values.insert(r.values.begin(), r.first - column, 0.0);
    r.first = column;
  } else if (column >= r.first + r.values.size()) {
    r.values.resize(column - r.first + 1, 0.0);
  }
  return &r.values[column - r.first];
}

void RowMatrix::add(std::size_t row, std::size_t column, double value) { *ensure(row, column) += value; }

void RowMatrix::set(std::size_t row, std::size_t column, double value) { *ensure(row, column) = value; }

double RowMatrix::at(std::size_t row, std::size_t column) const {
  const Row& r = rows_[row];
  if (column < r.first || column >= r.first + r.values.size()) return 0.0;
  return r.values[column - r.first];
}

namespace {

// The non-zero patterns of all rows in one flat array: row `order[i]` (the
// i-th row in elimination order) has the sorted columns
// columns[offsets[order[i]] .. offsets[order[i] + 1]).
struct Patterns {
  std::vector<std::size_t> columns;
  std::vector<std::size_t> offsets;
  std::vector<std::size_t> order;

  std::size_t first(std::size_t row) const { return columns[offsets[row]]; }
};

struct BandShape {
  std::size_t border = 0;  // dense columns at the right end
  std::size_t lower = 0;   // kl of the core columns
  std::size_t upper = 0;   // ku of the core columns
};

// Band widths of the core columns [0, n - border) in elimination order.
BandShape band_for_border(const Patterns& patterns, std::size_t n, std::size_t border) {
  BandShape shape;
  shape.border = border;
  const std::size_t core = n - border;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t row = patterns.order[i];
    const auto begin = patterns.columns.begin() + static_cast<std::ptrdiff_t>(patterns.offsets[row]);
    const auto end = patterns.columns.begin() + static_cast<std::ptrdiff_t>(patterns.offsets[row + 1]);
    if (*begin >= core) continue;
    if (i > *begin) shape.lower = std::max(shape.lower, i - *begin);
    const std::size_t last = *(std::lower_bound(begin, end, core) - 1);
    if (last > i) shape.upper = std::max(shape.upper, last - i);
  }
  return shape;
}

double shape_cost(const BandShape& shape, std::size_t n) {
  const double kl = static_cast<double>(shape.lower);
  const double width = static_cast<double>(shape.lower + shape.upper + shape.border + 1);
  return static_cast<double>(n) * (kl + 1.0) * width + static_cast<double>(n) * width;
}

// Bands up to this width are used as they are; wider ones look for a border.
constexpr std::size_t kNarrowBand = 32;
constexpr std::size_t kMaxBorder = 64;

}  // namespace

std::optional<std::vector<double>> solve_banded(RowMatrix matrix, std::vector<double> rhs) {
  const std::size_t n = matrix.size();
  if (n == 0) return std::vector<double>{};
  if (rhs.size() != n) return std::nullopt;

  // Non-zero patterns, rows ordered by their first non-zero column (a stable
  // order keeps the caller's order among equals). A permutation of the rows
  // does not change the solution, and it brings rows that callers append at
  // the bottom (tangent conditions) next to the rows they belong with.
  Patterns patterns;
  patterns.offsets.reserve(n + 1);
  patterns.offsets.push_back(0);
  for (std::size_t i = 0; i < n; ++i) {
    const RowMatrix::Row& row = matrix.rows()[i];
    for (std::size_t j = 0; j < row.values.size() && row.first + j < n; ++j) {
      if (is_nonzero(row.values[j])) patterns.columns.push_back(row.first + j);
    }
    // A row without a non-zero entry makes the system singular.
    if (patterns.columns.size() == patterns.offsets.back()) return std::nullopt;
    patterns.offsets.push_back(patterns.columns.size());
  }
  patterns.order.resize(n);
  std::iota(patterns.order.begin(), patterns.order.end(), std::size_t{0});
  std::stable_sort(patterns.order.begin(), patterns.order.end(),
                   [&](std::size_t p, std::size_t q) { return patterns.first(p) < patterns.first(q); });

  // NaN or huge entries never widen the band to the whole matrix: that would
  // cost O(n^3) time and n^2 memory on hostile input; NaN still spreads to x.
  // Choose how many trailing columns to keep dense: cyclic systems have a few
  // rows that wrap to the far end, which would otherwise widen the band to n.
  BandShape shape = band_for_border(patterns, n, 0);
  if (shape.lower + shape.upper > kNarrowBand) {
    double best_cost = shape_cost(shape, n);
    const std::size_t max_border = std::min(n - 1, kMaxBorder);
    for (std::size_t border = 1; border <= max_border; ++border) {
      const BandShape candidate = band_for_border(patterns, n, border);
      const double cost = shape_cost(candidate, n);
      if (cost < best_cost) {
        best_cost = cost;
        shape = candidate;
      }
    }
  }

  const std::size_t core = n - shape.border;
  const std::size_t kl = shape.lower;
  const std::size_t ku = shape.upper;
  const std::size_t window = std::min(2 * kl + ku + 1, core);
  const std::size_t stride = window + shape.border;
  std::vector<double> band(n * stride, 0.0);
  std::vector<double> b(n);

  const auto window_start = [&](std::size_t i) -> std::size_t {
    if (i < kl) return 0;
    return std::min(i - kl, core - window);
  };
  const auto entry = [&](std::size_t i, std::size_t c) -> double& {
    if (c >= core) return band[i * stride + window + (c - core)];
    return band[i * stride + (c - window_start(i))];
  };

  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t row = patterns.order[i];
    b[i] = rhs[row];
    for (std::size_t j = patterns.offsets[row]; j < patterns.offsets[row + 1]; ++j) {
      const std::size_t c = patterns.columns[j];
      entry(i, c) = matrix.at(row, c);
    }
  }
  matrix = RowMatrix();

  // Elimination with partial pivoting: candidates are the rows that can hold
  // a non-zero in column k; on equal magnitudes the later row wins. "Later" is
  // in the sorted order above, which keeps the bands narrow; where it differs
  // from the caller's order a tie can change only the rounding, not the solution.
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t last_row = k < core ? std::min(k + kl, n - 1) : n - 1;
    const std::size_t last_core = k < core ? std::min(k + kl + ku, core - 1) : 0;
    std::size_t pivot = k;
    for (std::size_t r = k + 1; r <= last_row; ++r) {
      if (std::fabs(entry(r, k)) >= std::fabs(entry(pivot, k))) pivot = r;
    }
    if (std::fabs(entry(pivot, k)) < 1e-14) return std::nullopt;
    if (pivot != k) {
      if (k < core) {
        for (std::size_t c = k; c <= last_core; ++c) std::swap(entry(k, c), entry(pivot, c));
      }
      for (std::size_t c = std::max(k, core); c < n; ++c) std::swap(entry(k, c), entry(pivot, c));
      std::swap(b[k], b[pivot]);
    }
    const double diagonal = entry(k, k);
    for (std::size_t r = k + 1; r <= last_row; ++r) {
      const double f = entry(r, k) / diagonal;
      if (f == 0.0) continue;
      if (k < core) {
        for (std::size_t c = k + 1; c <= last_core; ++c) entry(r, c) -= entry(k, c) * f;
      }
      for (std::size_t c = std::max(k + 1, core); c < n; ++c) entry(r, c) -= entry(k, c) * f;
      b[r] -= f * b[k];
    }
  }

  std::vector<double> x(n, 0.0);
  // The band holds every stored non-zero and its fill-in, so a row's sum never
  // needs a second pass over the columns past the band.
  for (std::size_t u = n; u-- > 0;) {
    double s = -0.0;
    if (u + 1 < core) {
      const std::size_t last_core = std::min(u + kl + ku, core - 1);
      for (std::size_t c = u + 1; c <= last_core; ++c) s += entry(u, c) * x[c];
    }
    for (std::size_t c = std::max(u + 1, core); c < n; ++c) s += entry(u, c) * x[c];
    x[u] = (b[u] - s) / entry(u, u);
  }
  return x;
}

}  // namespace vorn::geom
