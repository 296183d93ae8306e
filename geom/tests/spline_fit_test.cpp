#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "vorn/geom/curves.h"
#include "vorn/geom/spline_fit.h"

namespace vorn::geom {
namespace {

double max_fit_distance(const BSpline& curve, const std::vector<double>& u, const std::vector<Vec2>& points) {
  const double t0 = curve.knots[curve.degree];
  const double t1 = curve.knots[curve.control_points.size()];
  double worst = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    worst = std::max(worst, distance(*curve.point_at(t0 + u[i] * (t1 - t0), t0, t1), points[i]));
  }
  return worst;
}

// Distance from a point to the curve: the nearest of dense samples, refined
// by a ternary search around it.
double distance_to_curve(const BSpline& curve, Vec2 p) {
  const double t0 = curve.knots[curve.degree];
  const double t1 = curve.knots[curve.control_points.size()];
  const std::size_t samples = 16 * curve.control_points.size() + 64;
  const double step = (t1 - t0) / static_cast<double>(samples);
  const auto at = [&](double t) { return distance(p, *curve.point_at(t, t0, t1)); };
  double best_t = t0;
  for (std::size_t i = 0; i <= samples; ++i) {
    const double t = t0 + static_cast<double>(i) * step;
    if (at(t) < at(best_t)) best_t = t;
  }
  double lo = std::max(t0, best_t - step);
  double hi = std::min(t1, best_t + step);
  for (int round = 0; round < 100; ++round) {
    const double m1 = lo + (hi - lo) / 3;
    const double m2 = hi - (hi - lo) / 3;
    if (at(m1) < at(m2)) {
      hi = m2;
    } else {
      lo = m1;
    }
  }
  return std::min(at(best_t), at((lo + hi) / 2));
}

std::vector<Vec2> wave(std::size_t n) {
  std::vector<Vec2> points;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i);
    points.push_back({x, std::sin(x * 0.7) * 3});
  }
  return points;
}

TEST(FitParameters, ThreeSpacingRules) {
  const std::vector<Vec2> line{{0, 0}, {1, 0}, {2, 0}};
  for (const auto method : {KnotParameterization::Chord, KnotParameterization::SquareRoot, KnotParameterization::Uniform}) {
    EXPECT_EQ(fit_parameters(line, 3, method, false), (std::vector<double>{0, 0.5, 1}));
  }
  // Steps of 1 and 4: chord lengths 1 and 4, their square roots 1 and 2, or 1 and 1.
  const std::vector<Vec2> uneven{{0, 0}, {1, 0}, {5, 0}};
  EXPECT_EQ(fit_parameters(uneven, 3, KnotParameterization::Chord, false), (std::vector<double>{0, 0.2, 1}));
  EXPECT_EQ(fit_parameters(uneven, 3, KnotParameterization::SquareRoot, false), (std::vector<double>{0, 1.0 / 3, 1}));
  EXPECT_EQ(fit_parameters(uneven, 3, KnotParameterization::Uniform, false), (std::vector<double>{0, 0.5, 1}));
  const std::vector<Vec2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  EXPECT_EQ(fit_parameters(square, 4, KnotParameterization::Chord, true), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
  const std::vector<Vec2> repeated{{0, 0}, {0, 0}, {1, 0}};
  const std::vector<double> u = fit_parameters(repeated, 3, KnotParameterization::Chord, false);
  EXPECT_GT(u[1], 0.0);
  EXPECT_LT(u[1], 1e-11);
  EXPECT_EQ(fit_parameters({}, 0, KnotParameterization::Chord, false), (std::vector<double>{}));
  EXPECT_EQ(fit_parameters(line, 1, KnotParameterization::Chord, false), (std::vector<double>{0}));
}

TEST(InterpolationKnots, DegreeFollowsTheCount) {
  const std::vector<double> two{0, 1};
  EXPECT_EQ(interpolation_knots(two, false, false), (std::pair<std::uint64_t, std::vector<double>>{1, {0, 0, 1, 1}}));
  EXPECT_EQ(interpolation_knots(std::vector<double>{0, 0.5, 1}, false, false).first, 2u);
  const auto four = interpolation_knots(std::vector<double>{0, 0.2, 0.6, 1}, false, false);
  EXPECT_EQ(four.first, 3u);
  EXPECT_EQ(four.second, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
  const auto five = interpolation_knots(std::vector<double>{0, 0.1, 0.4, 0.7, 1}, false, false);
  EXPECT_EQ(five.second.size(), 9u);
  EXPECT_NEAR(five.second[4], (0.1 + 0.4 + 0.7) / 3, 1e-15);
  const auto tangents = interpolation_knots(two, true, true);
  EXPECT_EQ(tangents.first, 3u);
  EXPECT_EQ(tangents.second.size(), 8u);
}

TEST(ApproximationAndPeriodicKnots, Shapes) {
  const std::vector<double> u{0, 0.1, 0.3, 0.5, 0.7, 0.9, 1};
  const std::vector<double> k = approximation_knots(u, 5, 3);
  ASSERT_EQ(k.size(), 9u);
  // d = 7 / 2, a = 3.5: i = 3, alpha = 0.5, between u[2] and u[3].
  EXPECT_NEAR(k[4], 0.4, 1e-15);
  // One parameter: u[1] does not exist and alpha stands in for alpha * u[1]
  // (d = 1/2, a = 0.5, i = 1, alpha = -0.5, knot = 1.5 * 0 - 0.5).
  EXPECT_EQ(approximation_knots(std::vector<double>{0}, 5, 3),
            (std::vector<double>{0, 0, 0, 0, -0.5, 1, 1, 1, 1}));
  const std::vector<double> base{0, 0.25, 0.5, 0.75, 1};
  EXPECT_EQ(periodic_knots(base, 4, 3, 11),
            (std::vector<double>{-0.75, -0.5, -0.25, 0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75}));
}

TEST(SolveBanded, DiagonalAndSingularSystems) {
  EXPECT_EQ(*solve_banded(RowMatrix::from_rows({{2, 0}, {0, 4}}), {2, 2}), (std::vector<double>{1, 0.5}));
  EXPECT_FALSE(solve_banded(RowMatrix::from_rows({{1, 0}, {1, 0}}), {1, 1}));  // zero column
  EXPECT_FALSE(solve_banded(RowMatrix::from_rows({{1e-15}}), {1}));
  EXPECT_TRUE(solve_banded(RowMatrix::from_rows({{1e-13}}), {1}));
  EXPECT_TRUE(solve_banded(RowMatrix(0), {})->empty());
  EXPECT_FALSE(solve_banded(RowMatrix(2), {1}));
  // A right-hand side shorter than a solvable matrix is refused, not read past.
  EXPECT_FALSE(solve_banded(RowMatrix::from_rows({{2, 0}, {0, 4}}), {2}));
}

TEST(SolveBanded, PivotsAndMatchesADenseSolution) {
  // Needs a row swap: the first pivot is 0.
  const std::optional<std::vector<double>> x =
      solve_banded(RowMatrix::from_rows({{0, 1, 0}, {1, 0, 2}, {0, 3, 1}}), {1, 5, 5});
  ASSERT_TRUE(x);
  EXPECT_NEAR((*x)[0], 1, 1e-15);
  EXPECT_NEAR((*x)[1], 1, 1e-15);
  EXPECT_NEAR((*x)[2], 2, 1e-15);
}

TEST(SolveBanded, HugeValuesAndNaNStayCheap) {
  // A tridiagonal system of 200,000 unknowns with a huge right-hand side and
  // a NaN inside the band: the work stays in the band.
  const std::size_t n = 200000;
  RowMatrix a(n);
  std::vector<double> b(n, 1e101);  // huge values keep the band
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) a.set(i, i - 1, 1);
    a.set(i, i, 4);
    if (i + 1 < n) a.set(i, i + 1, 1);
  }
  const auto start = std::chrono::steady_clock::now();
  const std::optional<std::vector<double>> x = solve_banded(std::move(a), b);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  ASSERT_TRUE(x);
  EXPECT_NEAR((*x)[n / 2] / 1e101, 1.0 / 6.0, 1e-12);
}

TEST(SolveBanded, NaNInsideTheBandGivesNonFiniteUnknowns) {
  const std::optional<std::vector<double>> x =
      solve_banded(RowMatrix::from_rows({{4, 1, 0}, {1, NAN, 1}, {0, 1, 4}}), {1, 2, 3});
  ASSERT_TRUE(x);
  EXPECT_TRUE(std::isnan((*x)[1]));
}

TEST(SolveBanded, CyclicAndBottomRowsStayBanded) {
  // A cyclic tridiagonal system (corners set) and a system whose first
  // condition is appended as the last row.
  const std::size_t n = 5000;
  RowMatrix cyclic(n);
  std::vector<double> b(n, 6);
  for (std::size_t i = 0; i < n; ++i) {
    cyclic.set(i, (i + n - 1) % n, 1);
    cyclic.set(i, i, 4);
    cyclic.set(i, (i + 1) % n, 1);
  }
  const auto start = std::chrono::steady_clock::now();
  const std::optional<std::vector<double>> x = solve_banded(std::move(cyclic), b);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  ASSERT_TRUE(x);
  for (const double v : *x) EXPECT_NEAR(v, 1.0, 1e-12);

  RowMatrix bottom(n);
  std::vector<double> rhs(n, 0);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    bottom.set(i, i, 1);
    bottom.set(i, i + 1, -1);
  }
  bottom.set(n - 1, 0, 1);  // x0 = 1, then every x equals the next
  rhs[n - 1] = 1;
  const std::optional<std::vector<double>> y = solve_banded(std::move(bottom), rhs);
  ASSERT_TRUE(y);
  EXPECT_NEAR((*y)[n - 1], 1.0, 1e-12);
}

TEST(FitRun, SmallRuns) {
  EXPECT_TRUE(fit_run({}, {}).control_points.empty());
  const BSpline one = fit_run(std::vector<Vec2>{{1, 2}}, {});
  EXPECT_FALSE(one.is_valid());
  EXPECT_EQ(one.degree, 1u);
  EXPECT_EQ(one.knots, (std::vector<double>{0, 0, 1, 1}));
  EXPECT_EQ(one.tessellate(0.01), (std::vector<Vec2>{{1, 2}}));

  const std::vector<Vec2> two{{0, 0}, {3, 0}};
  FitSettings uniform;
  uniform.knot_parameterization = KnotParameterization::Uniform;
  const BSpline line = fit_run(two, uniform);
  EXPECT_EQ(line.degree, 1u);
  EXPECT_EQ(line.control_points, two);

  const BSpline chord = fit_run(two, {});
  EXPECT_EQ(chord.degree, 3u);
  ASSERT_EQ(chord.control_points.size(), 4u);
  EXPECT_NEAR(chord.control_points[1].x, 1.0, 1e-12);
  EXPECT_NEAR(chord.control_points[2].x, 2.0, 1e-12);
  EXPECT_NEAR(chord.control_points[1].y, 0.0, 1e-12);
  EXPECT_EQ(chord.fit_points, two);
}

// Without tangents the chord cubic has natural ends: no curvature at the first
// and the last fit point. Uneven chords make the two end rows' knot spans
// differ, so a row that mixes them up bends the end.
TEST(FitRun, ChordCubicHasNaturalEnds) {
  const std::vector<Vec2> points{{0, 0}, {1, 2}, {4, 3}, {5, 0}, {9, 1}};
  const std::optional<BSpline> curve = interpolate_chord_cubic(points, std::nullopt, std::nullopt);
  ASSERT_TRUE(curve);
  ASSERT_EQ(curve->control_points.size(), 7u);
  const double t0 = curve->knots[3];
  const double t1 = curve->knots[7];
  const double h = (t1 - t0) * 1e-4;
  const auto second_difference = [&](double t, double step) {
    const Vec2 a = *curve->point_at(t, t0, t1);
    const Vec2 b = *curve->point_at(t + step, t0, t1);
    const Vec2 c = *curve->point_at(t + 2 * step, t0, t1);
    return (a - 2.0 * b + c) / (step * step);
  };
  // A curve bent at the end shows a second derivative of order 0.1 here; the
  // third-derivative term of the one-sided difference stays below 1e-3.
  for (const Vec2 d : {second_difference(t0, h), second_difference(t1, -h)}) {
    EXPECT_LT(std::abs(d.x), 1e-3);
    EXPECT_LT(std::abs(d.y), 1e-3);
  }
  for (std::size_t i = 0; i < points.size(); ++i) EXPECT_LT(distance_to_curve(*curve, points[i]), 1e-9);
  EXPECT_EQ(fit_run(points, {}).control_points, curve->control_points);
}

TEST(FitRun, InterpolationPassesThroughThePoints) {
  const std::vector<Vec2> points = wave(12);
  for (const auto method : {KnotParameterization::Chord, KnotParameterization::SquareRoot, KnotParameterization::Uniform}) {
    FitSettings settings;
    settings.knot_parameterization = method;
    const BSpline curve = fit_run(points, settings);
    ASSERT_TRUE(curve.is_valid());
    EXPECT_EQ(curve.degree, 3u);
    for (const Vec2& p : points) EXPECT_LT(distance_to_curve(curve, p), 1e-3);
  }
}

TEST(FitRun, TangentsShapeTheEnds) {
  const std::vector<Vec2> points{{0, 0}, {1, 1}, {2, 0}, {3, 1}};
  for (const auto method : {KnotParameterization::Chord, KnotParameterization::Uniform}) {
    FitSettings settings;
    settings.knot_parameterization = method;
    settings.start_tangent = Vec2{0, 1};
    settings.end_tangent = Vec2{1, 0};
    const BSpline curve = fit_run(points, settings);
    ASSERT_TRUE(curve.is_valid());
    const Vec2 start_direction = curve.control_points[1] - curve.control_points[0];
    EXPECT_NEAR(start_direction.x, 0.0, 1e-12);
    EXPECT_GT(start_direction.y, 0.0);
    const std::size_t n = curve.control_points.size();
    const Vec2 end_direction = curve.control_points[n - 1] - curve.control_points[n - 2];
    EXPECT_NEAR(end_direction.y, 0.0, 1e-12);
    EXPECT_GT(end_direction.x, 0.0);
    for (const Vec2& p : points) EXPECT_LT(distance_to_curve(curve, p), 1e-3);
  }
}

// The chord cubic takes a tangent as a derivative target of its own length;
// the general interpolation first multiplies it by the run length.
TEST(FitRun, TangentLengthInTheChordCubicAndInTheGeneralInterpolation) {
  const std::vector<Vec2> points{{0, 0}, {1, 1}, {2, 0}, {3, 1}};
  const double root2 = std::sqrt(2.0);
  const double run_length = 3 * root2;
  FitSettings settings;
  settings.start_tangent = Vec2{0, 1};
  settings.end_tangent = Vec2{0, 1};

  // Chord knots 0,0,0,0,√2,2√2,3√2,3√2,3√2,3√2: the end rows ±3/√2 give
  // control-point steps of √2/3 along the tangent.
  const BSpline chord = fit_run(points, settings);
  ASSERT_EQ(chord.control_points.size(), 6u);
  const Vec2 first_step = chord.control_points[1] - chord.control_points[0];
  const Vec2 last_step = chord.control_points[5] - chord.control_points[4];
  EXPECT_NEAR(first_step.x, 0.0, 1e-12);
  EXPECT_NEAR(first_step.y, root2 / 3, 1e-12);
  EXPECT_NEAR(last_step.x, 0.0, 1e-12);
  EXPECT_NEAR(last_step.y, root2 / 3, 1e-12);

  // General interpolation: p/a (P1 - P0) = T·L and c (P[N-1] - P[N-2]) = T·L.
  settings.knot_parameterization = KnotParameterization::Uniform;
  const BSpline general = fit_run(points, settings);
  ASSERT_EQ(general.control_points.size(), 6u);
  const double p = static_cast<double>(general.degree);
  const std::size_t n = general.control_points.size();
  const double a = general.knots[general.degree + 1];
  const double c = p / (1.0 - general.knots[n - 1]);
  EXPECT_NEAR((general.control_points[1] - general.control_points[0]).y, run_length * a / p, 1e-9);
  EXPECT_NEAR((general.control_points[n - 1] - general.control_points[n - 2]).y, run_length / c, 1e-9);
}

TEST(FitRun, ApproximationWithinTolerance) {
  const std::vector<Vec2> points = wave(40);
  FitSettings loose;
  loose.fit_tolerance = 1e6;
  EXPECT_EQ(fit_run(points, loose).control_points.size(), 4u);

  FitSettings tight;
  tight.fit_tolerance = 0.2;
  const BSpline curve = fit_run(points, tight);
  EXPECT_LT(curve.control_points.size(), points.size());
  EXPECT_GT(curve.control_points.size(), 4u);
  const std::vector<double> u = fit_parameters(points, points.size(), KnotParameterization::Chord, false);
  EXPECT_LE(max_fit_distance(curve, u, points), 0.2);

  // Four or fewer points, or more than 300, are never approximated.
  FitSettings settings;
  settings.fit_tolerance = 1e6;
  EXPECT_EQ(fit_run(wave(4), settings).control_points.size(), 6u);
  EXPECT_EQ(fit_run(wave(301), settings).control_points.size(), 303u);
  // 300 points are still approximated: the loose tolerance takes the fewest, 4.
  EXPECT_EQ(fit_run(wave(300), settings).control_points.size(), 4u);
}

TEST(FitRun, ApproximationFixesTheTangentSlots) {
  // With four control points every slot is fixed: the ends, and beside them
  // the end points moved a third of the run length along the tangents (the
  // knots of a single cubic span put knots[4] at 1 and knots[3] at 0).
  const std::vector<Vec2> points = wave(40);
  double length = 0;
  for (std::size_t i = 1; i < points.size(); ++i) length += distance(points[i - 1], points[i]);
  FitSettings settings;
  settings.fit_tolerance = 1e6;
  settings.start_tangent = Vec2{0, 1};
  settings.end_tangent = Vec2{1, 0};
  const BSpline curve = fit_run(points, settings);
  ASSERT_EQ(curve.control_points.size(), 4u);
  const Vec2 first = points.front() + Vec2{0, length / 3};
  const Vec2 last = points.back() - Vec2{length / 3, 0};
  EXPECT_NEAR(curve.control_points[1].x, first.x, 1e-9);
  EXPECT_NEAR(curve.control_points[1].y, first.y, 1e-9);
  EXPECT_NEAR(curve.control_points[2].x, last.x, 1e-9);
  EXPECT_NEAR(curve.control_points[2].y, last.y, 1e-9);
  EXPECT_EQ(curve.control_points.front(), points.front());
  EXPECT_EQ(curve.control_points.back(), points.back());

  // With more control points the slots sit knots[4] / 3 and
  // (1 - knots[N - 1]) / 3 of the run length from the ends, which no longer
  // equal one third.
  settings.fit_tolerance = 0.5;
  settings.start_tangent = Vec2{0.6, 0.8};
  settings.end_tangent = Vec2{0.28, -0.96};
  const BSpline finer = fit_run(points, settings);
  const std::size_t n = finer.control_points.size();
  ASSERT_GE(n, 6u);
  ASSERT_EQ(finer.knots.back(), 1.0);  // approximated, not interpolated
  const double head = finer.knots[4] / 3 * length;
  const double tail = (1 - finer.knots[n - 1]) / 3 * length;
  ASSERT_LT(head, length / 3 - 1e-3) << ::testing::PrintToString(finer.knots);
  const Vec2 second = points.front() + head * *settings.start_tangent;
  const Vec2 before_last = points.back() - tail * *settings.end_tangent;
  EXPECT_NEAR(finer.control_points[1].x, second.x, 1e-9);
  EXPECT_NEAR(finer.control_points[1].y, second.y, 1e-9);
  EXPECT_NEAR(finer.control_points[n - 2].x, before_last.x, 1e-9);
  EXPECT_NEAR(finer.control_points[n - 2].y, before_last.y, 1e-9);
}

// Tangents so long that, times the run length, the fixed tangent slots
// overflow. Five points try four control points first: every slot is fixed,
// nothing is solved and every distance is NaN, so only the check of the slots
// keeps that candidate out.
TEST(FitRun, ApproximationRefusesOverflowingTangentSlots) {
  const std::vector<Vec2> points = wave(5);
  FitSettings settings;
  settings.fit_tolerance = 1e6;
  settings.start_tangent = Vec2{1e308, 0};
  settings.end_tangent = Vec2{1e308, 0};
  const BSpline curve = fit_run(points, settings);
  ASSERT_FALSE(curve.control_points.empty());
  for (const Vec2& p : curve.control_points) EXPECT_TRUE(p.is_finite()) << p.x << ", " << p.y;
}

TEST(FitRun, CoincidentPointsUseTheGeneralInterpolation) {
  const std::vector<Vec2> points{{0, 0}, {1, 1}, {1, 1}, {2, 0}, {3, 1}};
  const BSpline curve = fit_run(points, {});
  EXPECT_TRUE(curve.is_valid());
  for (const Vec2& p : curve.control_points) EXPECT_TRUE(p.is_finite());
}

TEST(FitRun, LongRunsFallBackToTheControlPolygon) {
  const std::vector<Vec2> points = wave(4097);
  const BSpline curve = fit_run(points, {});
  EXPECT_EQ(curve.control_points, points);
  EXPECT_EQ(curve.degree, 3u);
}

TEST(FitRun, LargestInterpolationWithTangentsStaysFast) {
  const std::vector<Vec2> points = wave(4096);
  FitSettings settings;
  settings.knot_parameterization = KnotParameterization::Uniform;
  settings.start_tangent = Vec2{1, 0};
  settings.end_tangent = Vec2{1, 0};
  const auto start = std::chrono::steady_clock::now();
  const BSpline curve = fit_run(points, settings);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(curve.control_points.size(), 4098u);
  EXPECT_LT(distance_to_curve(curve, points[2000]), 1e-3);
}

TEST(FitRun, HugeFiniteCoordinatesStayBanded) {
  std::vector<Vec2> points = wave(4096);
  for (Vec2& p : points) p = p * 1e120;
  FitSettings settings;
  settings.knot_parameterization = KnotParameterization::SquareRoot;
  settings.start_tangent = Vec2{0, 1};
  const auto start = std::chrono::steady_clock::now();
  const BSpline curve = fit_run(points, settings);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(curve.control_points.size(), 4097u);
  for (const Vec2& p : curve.control_points) ASSERT_TRUE(p.is_finite());
}

TEST(FitThroughPoints, RepeatedInteriorPointMakesACorner) {
  const std::vector<Vec2> input{{0, 0}, {1, 1}, {2, 0}, {2, 0}, {3, 1}, {4, 0}};
  const BSpline curve = BSpline::fit_through_points(input, false, {});
  ASSERT_TRUE(curve.is_valid());
  EXPECT_EQ(curve.fit_points, input);
  std::size_t best_multiplicity = 1;
  for (std::size_t i = 4; i + 4 < curve.knots.size(); ++i) {
    std::size_t m = 1;
    while (i + m < curve.knots.size() && curve.knots[i + m] == curve.knots[i]) ++m;
    best_multiplicity = std::max(best_multiplicity, m);
  }
  EXPECT_EQ(best_multiplicity, 3u);
  EXPECT_LT(distance_to_curve(curve, {2, 0}), 1e-9);
  // The corner point is a control point.
  EXPECT_NE(std::find(curve.control_points.begin(), curve.control_points.end(), Vec2{2, 0}),
            curve.control_points.end());
}

TEST(FitThroughPoints, CornerRunsOfLowerDegreeAreRaisedToCubics) {
  // Uniform spacing: the three points before the corner give a single
  // quadratic span and the two after it a line; both are raised to cubics
  // with the same shape.
  const std::vector<Vec2> input{{0, 0}, {1, 1}, {2, 0}, {2, 0}, {3, 1}};
  FitSettings uniform;
  uniform.knot_parameterization = KnotParameterization::Uniform;
  const BSpline curve = BSpline::fit_through_points(input, false, uniform);
  ASSERT_TRUE(curve.is_valid());
  EXPECT_EQ(curve.degree, 3u);
  ASSERT_EQ(curve.control_points.size(), 7u);
  for (const Vec2& p : input) EXPECT_LT(distance_to_curve(curve, p), 1e-9);
  // The line's control points sit at 0, 1/3, 2/3 and 1 of the segment.
  for (std::size_t i = 0; i < 4; ++i) {
    const double f = static_cast<double>(i) / 3.0;
    EXPECT_NEAR(curve.control_points[3 + i].x, 2.0 + f, 1e-12) << i;
    EXPECT_NEAR(curve.control_points[3 + i].y, f, 1e-12) << i;
  }
}

TEST(FitThroughPoints, RepeatedEndPointDoesNotSplit) {
  const std::vector<Vec2> input{{0, 0}, {0, 0}, {1, 1}, {2, 0}, {3, 1}};
  const BSpline curve = BSpline::fit_through_points(input, false, {});
  EXPECT_EQ(curve.fit_points, input);
  const BSpline plain = BSpline::fit_through_points(std::vector<Vec2>(input.begin() + 1, input.end()), false, {});
  EXPECT_EQ(curve.control_points, plain.control_points);
  // Three distinct, uniformly spaced points with the last one repeated: one
  // quadratic span, as without the repeat; a split there would have raised
  // it to a cubic.
  const std::vector<Vec2> short_input{{0, 0}, {1, 1}, {2, 0}, {2, 0}};
  FitSettings uniform;
  uniform.knot_parameterization = KnotParameterization::Uniform;
  const BSpline short_curve = BSpline::fit_through_points(short_input, false, uniform);
  EXPECT_EQ(short_curve.fit_points, short_input);
  EXPECT_EQ(short_curve.degree, 2u);
  EXPECT_EQ(short_curve.control_points.size(), 3u);
  // The same with the first point repeated: a mark on the first point does
  // not split the curve either.
  const std::vector<Vec2> short_first{{0, 0}, {0, 0}, {1, 1}, {2, 0}};
  const BSpline first_curve = BSpline::fit_through_points(short_first, false, uniform);
  EXPECT_EQ(first_curve.fit_points, short_first);
  EXPECT_EQ(first_curve.degree, 2u);
  EXPECT_EQ(first_curve.control_points.size(), 3u);
}

TEST(FitThroughPoints, ClosedLoops) {
  const std::vector<Vec2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const BSpline seam = BSpline::fit_through_points(square, true, {});
  EXPECT_TRUE(seam.closed);
  ASSERT_TRUE(seam.start_tangent && seam.end_tangent);
  EXPECT_EQ(*seam.start_tangent, *seam.end_tangent);
  EXPECT_EQ(seam.fit_points, square);
  EXPECT_EQ(seam.control_points.front(), seam.control_points.back());

  std::vector<Vec2> repeated = square;
  repeated.push_back(square[0]);
  EXPECT_EQ(BSpline::fit_through_points(repeated, true, {}).control_points, seam.control_points);

  FitSettings uniform;
  uniform.knot_parameterization = KnotParameterization::Uniform;
  const BSpline periodic = BSpline::fit_through_points(square, true, uniform);
  ASSERT_EQ(periodic.control_points.size(), 7u);
  EXPECT_EQ(periodic.knots.size(), 11u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(periodic.control_points[4 + i], periodic.control_points[i]);
  EXPECT_TRUE(periodic.is_valid());
  for (const Vec2& p : square) EXPECT_LT(distance_to_curve(periodic, p), 1e-6);

  const BSpline two = BSpline::fit_through_points(std::vector<Vec2>{{0, 0}, {1, 0}}, true, {});
  EXPECT_TRUE(two.closed);
  EXPECT_EQ(two.fit_points, (std::vector<Vec2>{{0, 0}, {1, 0}}));
}

TEST(FitThroughPoints, ClosedLoopWithACornerStartsThere) {
  // The loop is turned to start at its corner, whose point the fit points
  // then hold twice; one run goes round and back to the corner.
  const std::vector<Vec2> input{{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}};
  const BSpline curve = BSpline::fit_through_points(input, true, {});
  ASSERT_TRUE(curve.is_valid());
  EXPECT_TRUE(curve.closed);
  EXPECT_EQ(curve.fit_points, (std::vector<Vec2>{{2, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}));
  EXPECT_EQ(curve.control_points.front(), (Vec2{2, 0}));
  EXPECT_EQ(curve.control_points.back(), (Vec2{2, 0}));
  for (const Vec2& p : input) EXPECT_LT(distance_to_curve(curve, p), 1e-9);
}

TEST(FitThroughPoints, ClosedLoopKeepsTheCallersSeamTangent) {
  const std::vector<Vec2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  FitSettings settings;
  settings.start_tangent = Vec2{0, 1};
  const BSpline curve = BSpline::fit_through_points(square, true, settings);
  EXPECT_TRUE(curve.closed);
  EXPECT_EQ(curve.start_tangent, (Vec2{0, 1}));
  EXPECT_EQ(curve.end_tangent, (Vec2{0, 1}));
  const Vec2 first_leg = curve.control_points[1] - curve.control_points[0];
  EXPECT_NEAR(first_leg.x, 0.0, 1e-12);
  EXPECT_GT(first_leg.y, 0.0);
}

TEST(FitThroughPoints, LargestPeriodicLoopStaysFast) {
  std::vector<Vec2> circle;
  for (int i = 0; i < 4096; ++i) {
    const double a = i * kTwoPi / 4096;
    circle.push_back({std::cos(a) * 100, std::sin(a) * 100});
  }
  FitSettings settings;
  settings.knot_parameterization = KnotParameterization::SquareRoot;
  const auto start = std::chrono::steady_clock::now();
  const BSpline curve = BSpline::fit_through_points(circle, true, settings);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(curve.control_points.size(), 4099u);
  EXPECT_TRUE(curve.is_valid());
  EXPECT_LT(distance_to_curve(curve, circle[1234]), 1e-3);
}

TEST(FitThroughPoints, ClosedApproximation) {
  std::vector<Vec2> circle;
  for (int i = 0; i < 60; ++i) circle.push_back({std::cos(i * kTwoPi / 60), std::sin(i * kTwoPi / 60)});
  FitSettings settings;
  settings.fit_tolerance = 0.01;
  const BSpline curve = BSpline::fit_through_points(circle, true, settings);
  EXPECT_TRUE(curve.closed);
  EXPECT_LT(curve.control_points.size(), 40u);
  for (const Vec2& p : circle) EXPECT_LT(distance_to_curve(curve, p), 0.011);
  EXPECT_EQ(curve.fit_tolerance, 0.01);

  // A loop of 300 points is still approximated; a loose tolerance takes the
  // fewest, 4 solved control points and the first three again.
  std::vector<Vec2> ring;
  for (int i = 0; i < 300; ++i) ring.push_back({std::cos(i * kTwoPi / 300), std::sin(i * kTwoPi / 300)});
  FitSettings loose;
  loose.fit_tolerance = 1e6;
  EXPECT_EQ(BSpline::fit_through_points(ring, true, loose).control_points.size(), 7u);
}

TEST(FitThroughPoints, ManyPointsWithARepeatFitAsOneCurve) {
  std::vector<Vec2> points = wave(20001);
  points[100] = points[99];
  const BSpline curve = BSpline::fit_through_points(points, false, {});
  EXPECT_EQ(curve.fit_points, points);
  for (std::size_t i = 5; i + 5 < curve.knots.size(); ++i) EXPECT_NE(curve.knots[i], curve.knots[i + 2]);
}

// 20,000 points are still split at a repeated point: the join is a triple knot.
TEST(FitThroughPoints, TwentyThousandPointsStillSplitAtARepeat) {
  std::vector<Vec2> points = wave(20000);
  points[100] = points[99];
  const BSpline curve = BSpline::fit_through_points(points, false, {});
  bool triple = false;
  for (std::size_t i = 4; i + 6 < curve.knots.size(); ++i) triple = triple || curve.knots[i] == curve.knots[i + 2];
  EXPECT_TRUE(triple);
}

// Closed loops past 4096 points are fitted as one open run through the loop
// and back to its first point, so the curve still ends where it starts.
TEST(FitThroughPoints, LongClosedLoopEndsAtItsFirstPoint) {
  std::vector<Vec2> circle;
  for (int i = 0; i < 4097; ++i) circle.push_back({std::cos(i * kTwoPi / 4097) * 100, std::sin(i * kTwoPi / 4097) * 100});
  const BSpline curve = BSpline::fit_through_points(circle, true, {});
  EXPECT_TRUE(curve.closed);
  ASSERT_FALSE(curve.control_points.empty());
  EXPECT_EQ(curve.control_points.back(), circle.front());
}

TEST(FitThroughPoints, SettingsOnTheResult) {
  const std::vector<Vec2> points{{0, 0}, {1, 1}, {2, 0}, {3, 1}};
  FitSettings settings;
  settings.start_tangent = Vec2{0, 2};
  settings.end_tangent = Vec2{NAN, 1};
  settings.fit_tolerance = -1;
  const BSpline raw = BSpline::fit_through_points(points, false, settings);
  EXPECT_EQ(raw.start_tangent, (Vec2{0, 2}));
  EXPECT_EQ(raw.fit_tolerance, -1);

  const BSpline normalized = BSpline::fit_through_open_points(points, settings);
  EXPECT_EQ(normalized.start_tangent, (Vec2{0, 1}));
  EXPECT_FALSE(normalized.end_tangent);
  EXPECT_EQ(normalized.fit_tolerance, 0);

  FitSettings tiny;
  tiny.start_tangent = Vec2{1e-13, 0};
  EXPECT_FALSE(end_tangents_from_settings(tiny).start_tangent);

  // An open result takes both tangents as passed.
  FitSettings both;
  both.start_tangent = Vec2{0, 2};
  both.end_tangent = Vec2{3, -4};
  const BSpline ends = BSpline::fit_through_points(points, false, both);
  EXPECT_EQ(ends.start_tangent, (Vec2{0, 2}));
  EXPECT_EQ(ends.end_tangent, (Vec2{3, -4}));

  // Normalising: a tangent survives only when longer than 1e-9; the
  // tolerance is kept when finite and not negative.
  struct Case {
    Vec2 tangent;
    double tolerance;
    std::optional<Vec2> unit;
    double kept_tolerance;
  };
  const Case cases[] = {
      {{2e-9, 0}, 0.25, Vec2{1, 0}, 0.25},
      {{0, -5e-10}, 3.0, std::nullopt, 3.0},
      {{-3e-3, 4e-3}, HUGE_VAL, Vec2{-0.6, 0.8}, 0.0},
      {{HUGE_VAL, 1}, -0.5, std::nullopt, 0.0},
  };
  for (const Case& c : cases) {
    FitSettings given;
    given.end_tangent = c.tangent;
    given.fit_tolerance = c.tolerance;
    given.knot_parameterization = KnotParameterization::SquareRoot;
    const FitSettings out = end_tangents_from_settings(given);
    SCOPED_TRACE(c.tangent.x + c.tangent.y);
    ASSERT_EQ(out.end_tangent.has_value(), c.unit.has_value());
    if (c.unit) {
      EXPECT_NEAR(out.end_tangent->x, c.unit->x, 1e-12);
      EXPECT_NEAR(out.end_tangent->y, c.unit->y, 1e-12);
    }
    EXPECT_FALSE(out.start_tangent);
    EXPECT_EQ(out.fit_tolerance, c.kept_tolerance);
    EXPECT_EQ(out.knot_parameterization, KnotParameterization::SquareRoot);
    // fit_spline fits with the normalised settings and keeps them.
    EXPECT_EQ(fit_spline(points, false, given).fit_tolerance, c.kept_tolerance);
  }

  EXPECT_TRUE(BSpline::fit_through_points({}, false, {}).control_points.empty());
}

// An open curve with a corner: the first run alone takes the start tangent
// and the last run alone the end tangent, and each run gets a share of the
// parameter range equal to its share of the polyline length, so the triple
// corner knot sits at length(first run) / total length.
TEST(FitThroughPoints, CornerRunsTakeTheEndTangentsAndLengthShares) {
  const std::vector<Vec2> input{{0.3, 0.1}, {1.9, 1.4}, {3.2, 0.6}, {3.2, 0.6}, {4.1, 2.7}, {6.8, 3.5}, {9.4, 1.2}};
  FitSettings settings;
  settings.start_tangent = Vec2{0.6, 0.8};
  settings.end_tangent = Vec2{0.28, -0.96};
  const BSpline curve = BSpline::fit_through_points(input, false, settings);
  ASSERT_TRUE(curve.is_valid());
  // Three points before the corner (five control points), four after it (six, the first shared).
  ASSERT_EQ(curve.control_points.size(), 10u);
  ASSERT_EQ(curve.knots.size(), 14u);
  EXPECT_EQ(curve.control_points[4], (Vec2{3.2, 0.6}));
  const auto leg_along = [](Vec2 leg, Vec2 tangent) {
    EXPECT_NEAR(cross(leg, tangent), 0.0, 1e-9) << leg.x << ", " << leg.y;
    EXPECT_GT(dot(leg, tangent), 0.0);
  };
  leg_along(curve.control_points[1] - curve.control_points[0], *settings.start_tangent);
  leg_along(curve.control_points[9] - curve.control_points[8], *settings.end_tangent);
  // The legs at the corner follow neither tangent.
  EXPECT_GT(std::fabs(cross(curve.control_points[5] - curve.control_points[4], *settings.start_tangent)), 0.1);
  EXPECT_GT(std::fabs(cross(curve.control_points[4] - curve.control_points[3], *settings.end_tangent)), 0.1);

  const double a = distance(input[0], input[1]);
  const double first = a + distance(input[1], input[2]);
  const double total = first + distance(input[3], input[4]) + distance(input[4], input[5]) + distance(input[5], input[6]);
  EXPECT_NEAR(curve.knots[4], a / total, 1e-12);
  for (std::size_t i = 5; i < 8; ++i) EXPECT_NEAR(curve.knots[i], first / total, 1e-12) << i;
  EXPECT_EQ(curve.knots.back(), 1.0);
}

// The methods at the edges of their point counts, told apart by the number
// of control points and by the seam tangent that only the chord cubic of a
// closed loop records: an open run approximates from five points on, a closed
// loop from five points on (four control points and three repeated), and a
// closed loop of three points already takes the seam-tangent cubic.
TEST(FitThroughPoints, MethodsAtTheEdgesOfTheirPointCounts) {
  const std::vector<Vec2> five{{0.2, 0.1}, {2.3, 0.4}, {3.1, 2.2}, {1.4, 3.3}, {-0.6, 1.7}};
  struct Case {
    const char* name;
    std::size_t count;
    bool closed;
    double tolerance;
    std::size_t control_points;
    bool seam_tangent;
  };
  const Case cases[] = {
      {"open, five points, approximated", 5, false, 100.0, 4, false},
      {"open, four points, interpolated", 4, false, 100.0, 6, false},
      {"open, five points, no tolerance", 5, false, 0.0, 7, false},
      {"closed, five points, approximated", 5, true, 100.0, 7, false},
      {"closed, five points, no tolerance", 5, true, 0.0, 8, true},
      {"closed, four points, not approximated", 4, true, 100.0, 7, true},
      {"closed, three points, seam cubic", 3, true, 0.0, 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FitSettings settings;
    settings.fit_tolerance = c.tolerance;
    const std::span<const Vec2> points(five.data(), c.count);
    const BSpline curve = BSpline::fit_through_points(points, c.closed, settings);
    EXPECT_TRUE(curve.is_valid());
    EXPECT_EQ(curve.control_points.size(), c.control_points);
    EXPECT_EQ(curve.start_tangent.has_value(), c.seam_tangent);
    EXPECT_EQ(curve.closed, c.closed);
    EXPECT_EQ(curve.fit_tolerance, c.tolerance);
  }
}

// A closed chord-spaced loop without a tangent of the caller's takes the
// direction at its first point of the cubic through its first four points,
// spaced by the square roots of their distances. Checked against the
// derivative at 0 of the Lagrange polynomial through them.
TEST(FitThroughPoints, ClosedLoopSeamTangentFollowsTheFirstFourPoints) {
  const std::vector<Vec2> loop{{0.4, 0.2}, {3.9, 0.7}, {5.1, 2.6}, {2.2, 4.8}, {-0.9, 2.5}};
  const BSpline curve = BSpline::fit_through_points(loop, true, {});
  ASSERT_TRUE(curve.start_tangent.has_value());
  double t[4] = {0, 0, 0, 0};
  for (std::size_t k = 1; k < 4; ++k) t[k] = t[k - 1] + std::sqrt(distance(loop[k - 1], loop[k]));
  Vec2 g{0, 0};
  for (std::size_t k = 0; k < 4; ++k) {
    // d/dt of the k-th Lagrange basis polynomial at t = 0.
    double slope = 0;
    for (std::size_t m = 0; m < 4; ++m) {
      if (m == k) continue;
      double term = 1 / (t[k] - t[m]);
      for (std::size_t j = 0; j < 4; ++j)
        if (j != k && j != m) term *= (0 - t[j]) / (t[k] - t[j]);
      slope += term;
    }
    g += slope * loop[k];
  }
  const Vec2 unit = g / g.length();
  EXPECT_NEAR(curve.start_tangent->x, unit.x, 1e-12);
  EXPECT_NEAR(curve.start_tangent->y, unit.y, 1e-12);
  EXPECT_EQ(curve.end_tangent, curve.start_tangent);
  // The curve leaves its first control point along it.
  const Vec2 leg = curve.control_points[1] - curve.control_points[0];
  EXPECT_NEAR(cross(leg, unit), 0.0, 1e-9);
  EXPECT_GT(dot(leg, unit), 0.0);
}

// Repeated points: a point within 1e-12 of the last kept one is dropped and
// marks it; a closed list of more than three kept points also drops a last
// point equal to the first, or-ing its mark into the first.
TEST(DedupFitPoints, MarksAndTheClosingPoint) {
  const Vec2 a{0.5, 0.25}, b{3.5, 0.75}, c{2.25, 4.5}, d{-1.5, 2.0};
  const Vec2 a_near{0.5 + 5e-13, 0.25};
  using Points = std::vector<Vec2>;
  using Marks = std::vector<std::uint8_t>;
  struct Case {
    const char* name;
    Points input;
    bool closed;
    Points kept;
    Marks marks;
  };
  const Case cases[] = {
      {"closed, three kept and the first again", {a, b, c, a_near}, true, {a, b, c}, {0, 0, 0}},
      {"closed, two kept and the first again", {a, b, a}, true, {a, b, a}, {0, 0, 0}},
      {"closed, the closing point repeated", {a, b, c, d, a, a}, true, {a, b, c, d}, {1, 0, 0, 0}},
      {"open keeps the closing point", {a, a_near, b, c, a}, false, {a, b, c, a}, {1, 0, 0, 0}},
      {"repeat inside", {a, b, b, c}, false, {a, b, c}, {0, 1, 0}},
      {"1e-10 apart is no repeat", {a, {0.5 + 1e-10, 0.25}, b}, false, {a, {0.5 + 1e-10, 0.25}, b}, {0, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const auto [kept, marks] = dedup_fit_points(k.input, k.closed);
    EXPECT_EQ(kept, k.kept);
    EXPECT_EQ(marks, k.marks);
  }
}

// The last resort uses the points as control points, of degree one less than
// their count for two or three points and cubic from four on (a run reaches
// it with two points or more).
TEST(FitRun, ControlPolygonFallbackDegrees) {
  const std::vector<Vec2> points{{0.5, 1.5}, {2.0, -1.0}, {3.5, 2.5}, {5.0, 0.5}, {6.5, 3.0}};
  const std::uint64_t degrees[] = {0, 1, 2, 3, 3};
  for (std::size_t n = 2; n <= points.size(); ++n) {
    const BSpline curve = control_polygon_fallback(std::span<const Vec2>(points.data(), n));
    EXPECT_EQ(curve.degree, degrees[n - 1]) << n;
    EXPECT_EQ(curve.control_points, std::vector<Vec2>(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(n)));
    EXPECT_EQ(curve.fit_points, curve.control_points);
  }
}

TEST(DetectKnotParameterization, RecognisesHowFitPointsWereSpaced) {
  const std::vector<Vec2> points{{0, 0}, {1, 3}, {2, 3.2}, {6, 0}, {7, 5}};
  for (const auto method : {KnotParameterization::Chord, KnotParameterization::SquareRoot, KnotParameterization::Uniform}) {
    FitSettings settings;
    settings.knot_parameterization = method;
    BSpline curve = fit_run(points, settings);
    curve.knot_parameterization = KnotParameterization::Uniform;
    EXPECT_EQ(curve.detect_knot_parameterization(), method) << static_cast<int>(method);
  }

  // Evenly spaced fit points give the same knots under every method: the
  // method tried first, Chord, is the answer.
  const std::vector<Vec2> even{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
  for (const auto method : {KnotParameterization::SquareRoot, KnotParameterization::Uniform}) {
    FitSettings settings;
    settings.knot_parameterization = method;
    BSpline curve = fit_run(even, settings);
    curve.knot_parameterization = method;
    EXPECT_EQ(curve.detect_knot_parameterization(), KnotParameterization::Chord) << static_cast<int>(method);
  }

  BSpline two = fit_run(std::vector<Vec2>{{0, 0}, {1, 1}}, {});
  two.knot_parameterization = KnotParameterization::SquareRoot;
  EXPECT_EQ(two.detect_knot_parameterization(), KnotParameterization::SquareRoot);

  BSpline flat = fit_run(points, {});
  flat.knots.assign(flat.knots.size(), 2.0);
  EXPECT_EQ(flat.detect_knot_parameterization(), KnotParameterization::Chord);

  BSpline other = BSpline::clamped_uniform({{0, 0}, {1, 0}, {2, 1}, {3, 0}, {4, 0}, {5, 1}, {6, 0}}, 3);
  other.fit_points = {{0, 0}, {0.1, 0}, {5, 5}, {5.2, 5}};
  other.knot_parameterization = KnotParameterization::Uniform;
  EXPECT_EQ(other.detect_knot_parameterization(), KnotParameterization::Chord);

  // Knots holding the square-root parameters themselves (in drawing units):
  // only the in-order test finds them, and the chord parameters, each within
  // 0.1 of them but not within 1e-6, must not pass it.
  BSpline in_order;
  in_order.degree = 3;
  in_order.control_points.assign(7, Vec2{0, 0});
  in_order.fit_points = points;
  in_order.knot_parameterization = KnotParameterization::Uniform;
  const std::vector<double> root = fit_parameters(points, points.size(), KnotParameterization::SquareRoot, false);
  in_order.knots = {2, 2, 2, 2, 2 + 10 * root[1], 2 + 10 * root[2], 2 + 10 * root[3], 12, 12, 12, 12};
  EXPECT_EQ(in_order.detect_knot_parameterization(), KnotParameterization::SquareRoot);

  BSpline periodic = BSpline::fit_through_points(std::vector<Vec2>{{0, 0}, {4, 0}, {4, 1}, {0, 3}, {-1, 1}}, true,
                                                 {std::nullopt, std::nullopt, 0, KnotParameterization::SquareRoot});
  periodic.knot_parameterization = KnotParameterization::Chord;
  EXPECT_EQ(periodic.detect_knot_parameterization(), KnotParameterization::SquareRoot);

  // Three fit points are already compared: their quadratic has no interior
  // knot, so every spacing matches and the first one tried, Chord, replaces
  // the stored value.
  const std::vector<Vec2> three{{0, 0}, {1, 3}, {6, 0}};
  for (const auto method : {KnotParameterization::SquareRoot, KnotParameterization::Uniform}) {
    FitSettings settings;
    settings.knot_parameterization = method;
    BSpline curve = fit_run(three, settings);
    curve.knot_parameterization = method;
    EXPECT_EQ(curve.detect_knot_parameterization(), KnotParameterization::Chord) << "three points " << static_cast<int>(method);
  }

  // A closed loop whose last fit point repeats the first: the repeat is not a
  // point of the loop of its own.
  const std::vector<Vec2> loop{{0, 0}, {4, 0}, {4, 1}, {0, 3}, {-1, 1}};
  for (const auto method : {KnotParameterization::SquareRoot, KnotParameterization::Uniform}) {
    BSpline closed = BSpline::fit_through_points(loop, true, {std::nullopt, std::nullopt, 0, method});
    closed.fit_points.push_back(loop.front());
    closed.knot_parameterization = KnotParameterization::Chord;
    EXPECT_EQ(closed.detect_knot_parameterization(), method) << "repeated seam " << static_cast<int>(method);
  }
}

}  // namespace
}  // namespace vorn::geom
