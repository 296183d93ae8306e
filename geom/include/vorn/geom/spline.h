// BSpline: the plane B-spline record that every free-form curve of a drawing
// is kept as, with evaluation, tessellation, extents, transform and fitting.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vorn/geom/affine.h"
#include "vorn/geom/extents.h"
#include "vorn/geom/vec.h"

namespace vorn::geom {

// How fit points are spaced in parameter when a curve is fitted through them.
enum class KnotParameterization : std::uint8_t {
  Chord = 0,       // step = distance between neighbouring fit points
  SquareRoot = 1,  // step = square root of that distance
  Uniform = 2,     // step = 1
};

// What a caller asks of fitting.
struct FitSettings {
  std::optional<Vec2> start_tangent;
  std::optional<Vec2> end_tangent;
  // Largest distance allowed between the curve and a fit point; 0 means the
  // curve passes through the fit points.
  double fit_tolerance = 0.0;
  KnotParameterization knot_parameterization = KnotParameterization::Chord;

  friend bool operator==(const FitSettings&, const FitSettings&) = default;
};

struct BSpline {
  // Fitting settings of the curve (how it was, or is to be, fitted).
  std::optional<Vec2> start_tangent;
  std::optional<Vec2> end_tangent;
  double fit_tolerance = 0.0;
  KnotParameterization knot_parameterization = KnotParameterization::Chord;

  std::vector<double> knots;
  std::vector<Vec2> control_points;
  // Rational weights; empty for a non-rational curve. An index at or past the
  // end counts as weight 1.0.
  std::vector<double> weights;
  std::vector<Vec2> fit_points;
  std::uint64_t degree = 0;
  // The curve was fitted as a closed loop.
  bool closed = false;

  // A usable curve: 1 <= degree <= 64, more control points than the degree,
  // knot count = control points + degree + 1, knots never decreasing (a NaN
  // knot fails).
  bool is_valid() const;

  // The point at parameter t, clamped into [t0, t1]; callers pass the curve's
  // own domain [knots[degree], knots[n]] of a valid curve. None when either
  // bound is not a number, t0 > t1, or the degree, control-point count and knot
  // count do not fit together (the knot order is not checked here).
  std::optional<Vec2> point_at(double t, double t0, double t1) const;

  // The polyline of the curve (at most 4001 points); for an invalid record a
  // copy of its control points.
  std::vector<Vec2> tessellate(double tolerance) const;

  // The box of points sampled on the curve (at most 4001); the box of the
  // finite control points when sampling is not needed or not possible.
  Extents extents() const;

  // Maps control and fit points as points and the tangents as directions
  // (kept with their old length, dropped when the map collapses them).
  void transform(const Affine2& affine);

  // The knot parameterization that reproduces the stored knots from the fit
  // points; the record's own with fewer than three fit points, else Chord
  // when none matches.
  KnotParameterization detect_knot_parameterization() const;

  // A clamped uniform curve on the given control points; the degree is limited
  // to 1 .. max(points - 1, 1).
  static BSpline clamped_uniform(std::vector<Vec2> points, std::uint64_t degree);

  // Fits a curve through fit points (repeated points mark corners; closed
  // loops are smooth across the seam). Never fails.
  static BSpline fit_through_points(std::span<const Vec2> points, bool closed, const FitSettings& settings);

  // end_tangents_from_settings, then an open fit.
  static BSpline fit_through_open_points(std::span<const Vec2> points, const FitSettings& settings);

  friend bool operator==(const BSpline&, const BSpline&) = default;
};

// The non-zero basis values N[0..p] at t for a knot span (Cox-de Boor). Writes
// p + 1 values into `out`, which must hold at least p + 1 entries.
void bspline_basis(std::size_t span, std::size_t degree, std::span<const double> knots, double t,
                   std::span<double> out);
std::vector<double> bspline_basis(std::size_t span, std::size_t degree, std::span<const double> knots,
                                  double t);

// Normalises the tangents of the settings: each survives only when present,
// finite and longer than 1e-9, and becomes a unit vector. The tolerance
// becomes max(tolerance, 0) when finite, else 0.
FitSettings end_tangents_from_settings(const FitSettings& settings);

// Names the document model and the DXF readers use for the fitting entries.
// fit_spline: BSpline::fit_through_points with end_tangents_from_settings
// applied first (short or non-finite tangents are ignored).
BSpline fit_spline(std::span<const Vec2> points, bool closed, const FitSettings& settings);
// fit_open_spline: an open fit with no tangents and no tolerance.
BSpline fit_open_spline(std::span<const Vec2> points);
// spline_to_points: an open fit of the points with normalised settings
// (BSpline::fit_through_open_points).
BSpline spline_to_points(std::span<const Vec2> points, const FitSettings& settings);

}  // namespace vorn::geom
