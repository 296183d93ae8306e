// Fit-point splines of a DWG file get the control points and knots of the
// cubic that passes through their fit points.
//
// A DWG file stores a spline drawn through fit points by those points and its
// end tangents alone; the program that wrote it rebuilds the curve when it
// reads the file, and its DXF files carry the rebuilt control points and
// knots next to the fit points. The curve is the cubic interpolant over the
// cumulative chord lengths of the fit points (clamped knots 0 .. total chord
// length), with n + 2 control points for n fit points: at each end the first
// derivative equals the stored tangent, or, without a tangent, the second
// derivative is zero.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "document_steps_p.h"

namespace vorn::dwg {
namespace {

using kestrand::Vector3;

// The knots of a clamped cubic over the cumulative chord lengths of the fit
// points, or nothing when two neighbouring points coincide (the knots would
// not increase).
bool chord_length_knots(const std::vector<Vector3>& fit, std::vector<double>& knots) {
  std::vector<double> at(fit.size(), 0.0);
  for (std::size_t i = 1; i < fit.size(); ++i) {
    const double step = fit[i].distance(fit[i - 1]);
    if (!(step > 0.0) || !std::isfinite(step)) return false;
    at[i] = at[i - 1] + step;
  }
  knots.assign(3, 0.0);
  knots.insert(knots.end(), at.begin(), at.end());
  knots.insert(knots.end(), 3, at.back());
  return std::isfinite(at.back());
}

// The four cubic basis values at `u` in the knot span starting at `span`
// (the functions span-3 .. span).
void cubic_basis_at(const std::vector<double>& knots, std::size_t span, double u, double (&values)[4]) {
  double left[4] = {};
  double right[4] = {};
  values[0] = 1.0;
  for (std::size_t j = 1; j <= 3; ++j) {
    left[j] = u - knots[span + 1 - j];
    right[j] = knots[span + j] - u;
    double saved = 0.0;
    for (std::size_t r = 0; r < j; ++r) {
      const double term = values[r] / (right[r + 1] + left[j - r]);
      values[r] = saved + right[r + 1] * term;
      saved = left[j - r] * term;
    }
    values[j] = saved;
  }
}

// One row of the interpolation system: at most three neighbouring
// coefficients around the diagonal and the right-hand side.
struct FitRow {
  double below = 0.0;
  double diagonal = 0.0;
  double above = 0.0;
  Vector3 value;
};

// Solves the tridiagonal system in place (the values become the unknowns);
// false when a pivot vanishes or a result is not finite.
bool solve_fit_rows(std::vector<FitRow>& rows) {
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const double pivot = rows[i - 1].diagonal;
    if (pivot == 0.0 || !std::isfinite(pivot)) return false;
    const double factor = rows[i].below / pivot;
    rows[i].diagonal -= factor * rows[i - 1].above;
    rows[i].value -= rows[i - 1].value * factor;
  }
  for (std::size_t i = rows.size(); i-- > 0;) {
    if (rows[i].diagonal == 0.0 || !std::isfinite(rows[i].diagonal)) return false;
    Vector3 v = rows[i].value;
    if (i + 1 < rows.size()) v -= rows[i + 1].value * rows[i].above;
    rows[i].value = v / rows[i].diagonal;
    if (!rows[i].value.is_finite()) return false;
  }
  return true;
}

bool is_set(const Vector3& v) { return !(v.x == 0.0 && v.y == 0.0 && v.z == 0.0); }

// Every point within a small distance of the plane through the first point
// with the normal of the spread of the points (collinear points count as
// planar).
bool points_are_planar(const std::vector<Vector3>& points) {
  if (points.size() < 4) return true;
  double size = 0.0;
  for (const Vector3& p : points) size = std::max(size, p.distance(points.front()));
  Vector3 normal;
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    const Vector3 n = (points[i] - points.front()).cross(points[i + 1] - points.front());
    normal += n.dot(normal) < 0.0 ? -n : n;
  }
  const double length = normal.length();
  if (!(length > 1e-12 * size * size)) return true;
  normal = normal / length;
  for (const Vector3& p : points) {
    if (std::fabs((p - points.front()).dot(normal)) > 1e-9 * std::max(size, 1.0)) return false;
  }
  return true;
}

// The control points and knots of an open cubic fit-point spline spaced by
// chord length, or false (the spline unchanged) when it is of another kind or
// its system can't be solved.
bool fill_fit_spline(kestrand::Spline& spline) {
  const std::vector<Vector3>& fit = spline.fit_points;
  if (!spline.control_points.empty() || fit.size() < 2 || spline.degree != 3 || spline.closed ||
      spline.periodic || spline.knot_parameterization != 0) {
    return false;
  }
  for (const Vector3& p : fit) {
    if (!p.is_finite()) return false;
  }
  std::vector<double> knots;
  if (!chord_length_knots(fit, knots)) return false;
  const std::size_t n = fit.size();
  const std::size_t count = n + 2;
  const std::size_t last = knots.size() - 1;
  std::vector<FitRow> rows(count);
  rows.front() = FitRow{0.0, 1.0, 0.0, fit.front()};
  rows.back() = FitRow{0.0, 1.0, 0.0, fit.back()};
  if (is_set(spline.start_tangent) && spline.start_tangent.is_finite()) {
    const double scale = 3.0 / (knots[4] - knots[0]);
    rows[1] = FitRow{-scale, scale, 0.0, spline.start_tangent};
  } else {
    const double a = knots[4] - knots[1];
    const double c = knots[5] - knots[2];
    rows[1] = FitRow{1.0 / a, -(1.0 / a + 1.0 / c), 1.0 / c, Vector3{}};
  }
  if (is_set(spline.end_tangent) && spline.end_tangent.is_finite()) {
    const double scale = 3.0 / (knots[last] - knots[last - 4]);
    rows[count - 2] = FitRow{0.0, -scale, scale, spline.end_tangent};
  } else {
    const double a = knots[last - 1] - knots[last - 4];
    const double c = knots[last - 2] - knots[last - 5];
    rows[count - 2] = FitRow{1.0 / c, -(1.0 / a + 1.0 / c), 1.0 / a, Vector3{}};
  }
  // Interior fit point k sits on knot k + 3, where the functions k .. k + 2
  // are the non-zero ones.
  for (std::size_t k = 1; k + 1 < n; ++k) {
    double values[4];
    cubic_basis_at(knots, k + 3, knots[k + 3], values);
    rows[k + 1] = FitRow{values[0], values[1], values[2], fit[k]};
  }
  if (!solve_fit_rows(rows)) return false;
  spline.control_points.clear();
  spline.control_points.reserve(count);
  for (const FitRow& row : rows) spline.control_points.push_back(row.value);
  spline.knots = std::move(knots);
  spline.weights.clear();
  spline.rational = false;
  spline.planar = points_are_planar(spline.control_points);
  // The tolerances the control form is written with; the file stores none
  // for a spline kept by its fit points.
  if (spline.knot_tolerance == 0.0) spline.knot_tolerance = 1e-9;
  if (spline.control_tolerance == 0.0) spline.control_tolerance = 1e-10;
  return true;
}

}  // namespace

void fill_fit_spline_control_points(kestrand::CadDocument& document) {
  for (kestrand::SharedEntity& slot : document.entities) {
    if (!slot) continue;
    const auto* view = std::as_const(*slot).get_if<kestrand::Spline>();
    if (view == nullptr || !view->control_points.empty() || view->fit_points.size() < 2) continue;
    kestrand::Spline filled = *view;
    if (!fill_fit_spline(filled)) continue;
    *kestrand::make_entity_unique(slot).get_if<kestrand::Spline>() = std::move(filled);
  }
}

}  // namespace vorn::dwg
