// B-spline validity, evaluation (Cox-de Boor with rational weights),
// tessellation and the clamped uniform construction.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "spline/spline_p.h"
#include "vorn/geom/spline.h"

namespace vorn::geom {

namespace {

constexpr std::size_t kMaxDegree = 64;
// Degrees up to this use fixed storage and allocate nothing.
constexpr std::size_t kFixedDegree = 10;

// Cox-de Boor with caller-provided scratch of at least p + 1 entries each.
void basis_into(std::size_t span, std::size_t p, std::span<const double> knots, double t, double* out,
                double* left, double* right) {
  // Raises the degree one step per pass of j, overwriting out in place; saved carries the share
  // that the current term passes to the next one. With knots 0, 0, 1, 1, span 1, p = 1 and t =
  // 0.25, left[1] is 0.25 and right[1] is 0.75, so out becomes 0.75, 0.25. Knots from span + 1 - p
  // to span + p must exist.
  out[0] = 1.0;
  for (std::size_t j = 1; j <= p; ++j) {
    left[j] = t - knots[span + 1 - j];
    right[j] = knots[span + j] - t;
    double saved = 0.0;
    for (std::size_t r = 0; r < j; ++r) {
      const double d = right[r + 1] + left[j - r];
      // Zero-length spans give zero basis terms instead of a division by zero.
      const double temp = std::fabs(d) > 1e-300 ? out[r] / d : 0.0;
      out[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    out[j] = saved;
  }
}

}  // namespace

namespace detail {

// Bisects for the index i with knots[i] <= t < knots[i + 1], expecting t to be no lower than
// knots[low]. A t at or past knots[high] gets high - 1, so the end of the domain still has a span.
// The round limit ends the search even when the knots are out of order.
std::size_t find_span(std::span<const double> knots, double t, std::size_t low, std::size_t high) {
  if (t >= knots[high]) return high - 1;
  std::size_t mid = (low + high) / 2;
  for (int round = 0; round < 200; ++round) {
    if (knots[mid] > t) {
      high = mid;
    } else if (t >= knots[mid + 1]) {
      low = mid;
    } else {
      break;
    }
    mid = (low + high) / 2;
  }
  return mid;
}

// Checks only what evaluate needs to stay within its arrays. Unlike is_valid, it accepts surplus
// knots and does not look at their order.
bool has_evaluable_shape(const BSpline& spline) {
  const std::uint64_t p = spline.degree;
  const std::size_t n = spline.control_points.size();
  return p >= 1 && p <= kMaxDegree && n > p && spline.knots.size() >= n + p + 1;
}

// Callers must have checked has_evaluable_shape and that t0 <= t1. The clamp turns a parameter
// outside the domain into the nearer end point.
Vec2 evaluate(const BSpline& spline, double t, double t0, double t1) {
  t = std::min(std::max(t, t0), t1);
  const std::size_t p = static_cast<std::size_t>(spline.degree);
  const std::size_t n = spline.control_points.size();
  const std::span<const double> knots(spline.knots);
  const std::size_t span = find_span(knots, t, p, n);

  std::array<double, kFixedDegree + 1> fixed_basis;
  std::array<double, kFixedDegree + 1> fixed_left;
  std::array<double, kFixedDegree + 1> fixed_right;
  double* basis = fixed_basis.data();
  double* left = fixed_left.data();
  double* right = fixed_right.data();
  if (p > kFixedDegree) {
    // High degrees reuse one scratch buffer per thread instead of allocating
    // for every point of a tessellation.
    thread_local std::vector<double> heap;
    // Pointers are taken after the resize because it may move the buffer, which is then cut into
    // three runs of p + 1 entries.
    heap.resize(3 * (p + 1));
    basis = heap.data();
    left = basis + (p + 1);
    right = left + (p + 1);
  }
  basis_into(span, p, knots, t, basis, left, right);

  double sum = 0.0;
  Vec2 point{0.0, 0.0};
  // Only control points span - p to span affect this span. find_span was given p and n as limits,
  // so these indices stay within the control points.
  const std::size_t first = span - p;
  for (std::size_t k = 0; k <= p; ++k) {
    const std::size_t i = first + k;
    // A missing weight counts as 1, so an empty weight list gives a plain, non-rational curve.
    const double w = i < spline.weights.size() ? spline.weights[i] : 1.0;
    const double c = basis[k] * w;
    sum += c;
    point.x += c * spline.control_points[i].x;
    point.y += c * spline.control_points[i].y;
  }
  // When the weighted basis sums to practically zero, the undivided point is returned to avoid a
  // division by zero.
  if (std::fabs(sum) > 1e-300) return {point.x / sum, point.y / sum};
  return point;
}

double polygon_length(std::span<const Vec2> points) {
  double length = -0.0;
  for (std::size_t i = 1; i < points.size(); ++i) length += distance(points[i - 1], points[i]);
  return length;
}

}  // namespace detail

// The caller's out must hold at least degree + 1 entries; its size is not checked here.
void bspline_basis(std::size_t span, std::size_t degree, std::span<const double> knots, double t,
                   std::span<double> out) {
  if (degree <= kFixedDegree) {
    std::array<double, kFixedDegree + 1> left;
    std::array<double, kFixedDegree + 1> right;
    basis_into(span, degree, knots, t, out.data(), left.data(), right.data());
    return;
  }
  std::vector<double> scratch(2 * (degree + 1));
  basis_into(span, degree, knots, t, out.data(), scratch.data(), scratch.data() + degree + 1);
}

std::vector<double> bspline_basis(std::size_t span, std::size_t degree, std::span<const double> knots,
                                  double t) {
  std::vector<double> out(degree + 1);
  bspline_basis(span, degree, knots, t, out);
  return out;
}

bool BSpline::is_valid() const {
  const std::size_t n = control_points.size();
  if (degree < 1 || degree > kMaxDegree) return false;
  if (n <= degree) return false;
  if (knots.size() != n + degree + 1) return false;
  for (std::size_t i = 1; i < knots.size(); ++i) {
    // Written as a negated >= so that a NaN knot fails too; equal neighbours are allowed, since
    // repeated knots are normal.
    if (!(knots[i] >= knots[i - 1])) return false;
  }
  return !std::isnan(knots.front());
}

std::optional<Vec2> BSpline::point_at(double t, double t0, double t1) const {
  // A NaN or reversed domain, or knots too few for the degree, has no point:
  // a broken precondition gives none instead of reading past the knots.
  if (std::isnan(t0) || std::isnan(t1) || t0 > t1) return std::nullopt;
  if (!detail::has_evaluable_shape(*this)) return std::nullopt;
  return detail::evaluate(*this, t, t0, t1);
}

std::vector<Vec2> BSpline::tessellate(double tolerance) const {
  // A spline that cannot be evaluated is drawn as its control polygon.
  if (!is_valid()) return control_points;
  const std::size_t p = static_cast<std::size_t>(degree);
  const std::size_t n = control_points.size();
  const double t0 = knots[p];
  const double t1 = knots[n];

  const double length = detail::polygon_length(control_points);
  const double effective = std::isnan(tolerance) ? 1e-9 : std::max(tolerance, 1e-9);
  // The segment count grows with the square root of length over tolerance. A control polygon 100
  // long at tolerance 0.01 gives q = 200, so degree 3 yields 600 segments and 601 points. The cap
  // on m holds high degrees to 4000 segments.
  const double q_raw = std::clamp(2.0 * std::sqrt(length / effective), 8.0, 2000.0);
  const std::uint64_t q = std::isnan(q_raw) ? 0 : static_cast<std::uint64_t>(q_raw);
  const std::uint64_t m = std::min<std::uint64_t>(q * p, 4000);

  std::vector<Vec2> points;
  points.reserve(m + 1);
  const double count = static_cast<double>(m);
  for (std::uint64_t i = 0; i <= m; ++i) {
    const double t = (static_cast<double>(i) * (t1 - t0)) / count + t0;
    points.push_back(detail::evaluate(*this, t, t0, t1));
  }
  return points;
}

BSpline BSpline::clamped_uniform(std::vector<Vec2> points, std::uint64_t degree) {
  const std::size_t n = points.size();
  // A degree needs at least one more control point than its value, so degree 5 with 3 points
  // becomes 2. With fewer than two points the degree is still 1, and is_valid rejects the result.
  const std::uint64_t q =
      degree == 0 ? 1 : std::min<std::uint64_t>(degree, std::max<std::uint64_t>(n > 0 ? n - 1 : 0, 1));
  BSpline spline;
  spline.knots.reserve(n + q + 1 > 4 ? n + q + 1 : 4);
  // The q + 1 equal knots at each end make the curve start and end on its outer control points.
  // Five points at degree 2 give 0, 0, 0, 1/3, 2/3, 1, 1, 1, which is n + q + 1 = 8 knots.
  spline.knots.assign(q + 1, 0.0);
  if (n > q + 1) {
    const std::size_t interior = n - q - 1;
    for (std::size_t j = 1; j <= interior; ++j) {
      spline.knots.push_back(static_cast<double>(j) / static_cast<double>(interior + 1));
    }
  }
  spline.knots.insert(spline.knots.end(), q + 1, 1.0);
  spline.control_points = std::move(points);
  spline.degree = q;
  return spline;
}

}  // namespace vorn::geom
