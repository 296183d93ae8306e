#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "vorn/geom/spline.h"

namespace vorn::geom {
namespace {

BSpline cubic_arc() {
  BSpline s;
  s.degree = 3;
  s.control_points = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
  s.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  return s;
}

TEST(BSplineValidity, RejectedRecordsTessellateToTheirControlPoints) {
  struct Case {
    const char* name;
    void (*change)(BSpline&);
  };
  const Case cases[] = {
      {"knot count", [](BSpline& s) { s.knots.pop_back(); }},
      {"decreasing knots", [](BSpline& s) { s.knots[4] = -1; }},
      {"NaN knot", [](BSpline& s) { s.knots[0] = NAN; }},
      {"degree 0", [](BSpline& s) { s.degree = 0; }},
      {"degree 65", [](BSpline& s) { s.degree = 65; }},
      {"too few control points", [](BSpline& s) { s.degree = 4; s.knots.push_back(1); }},
      {"one knot too many", [](BSpline& s) { s.knots.push_back(1); }},
  };
  for (const Case& c : cases) {
    BSpline s = cubic_arc();
    c.change(s);
    EXPECT_FALSE(s.is_valid()) << c.name;
    EXPECT_EQ(s.tessellate(0.01), s.control_points) << c.name;
  }
  BSpline empty;
  EXPECT_TRUE(empty.tessellate(0.01).empty());
}

TEST(BSplineValidity, Degree64IsValid) {
  BSpline s;
  s.degree = 64;
  for (int i = 0; i < 65; ++i) s.control_points.push_back({static_cast<double>(i), static_cast<double>(i % 2)});
  s.knots.assign(65, 0.0);
  s.knots.insert(s.knots.end(), 65, 1.0);
  EXPECT_TRUE(s.is_valid());
  const std::vector<Vec2> points = s.tessellate(1e-3);
  EXPECT_EQ(points.size(), 4001u);
  EXPECT_NEAR(points.back().x, 64.0, 1e-9);
}

TEST(BSplinePointAt, EvaluatesAndClamps) {
  const BSpline s = cubic_arc();
  // Bezier form: the midpoint is (P0 + 3 P1 + 3 P2 + P3) / 8.
  EXPECT_EQ(*s.point_at(0.5, 0, 1), (Vec2{2, 1.5}));
  EXPECT_EQ(*s.point_at(-3, 0, 1), (Vec2{0, 0}));
  EXPECT_EQ(*s.point_at(7, 0, 1), (Vec2{4, 0}));
  EXPECT_FALSE(s.point_at(0.5, NAN, 1));
  EXPECT_FALSE(s.point_at(0.5, 0, NAN));
  EXPECT_FALSE(s.point_at(0.5, 1, 0));
  // An empty domain is allowed: every t clamps to it.
  EXPECT_EQ(*s.point_at(0.7, 1, 1), (Vec2{4, 0}));
  // Two control points cannot carry degree 2, whatever the knots.
  BSpline short_of_points;
  short_of_points.degree = 2;
  short_of_points.control_points = {{0, 0}, {1, 1}};
  short_of_points.knots = {0, 0, 0, 1, 1};
  EXPECT_FALSE(short_of_points.point_at(0.5, 0, 1));
  BSpline broken = s;
  broken.knots.resize(3);
  EXPECT_FALSE(broken.point_at(0.5, 0, 1));
}

TEST(BSplinePointAt, RepeatedKnotsAndWeights) {
  BSpline s;
  s.degree = 2;
  s.control_points = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
  s.knots = {0, 0, 0, 0.5, 1, 1, 1};
  EXPECT_EQ(*s.point_at(1, 0, 1), (Vec2{3, 1}));
  s.knots = {0, 0, 0, 1, 1, 1, 1};  // a zero-length span never divides by zero
  EXPECT_TRUE(s.point_at(0.5, 0, 1)->is_finite());

  BSpline rational = cubic_arc();
  rational.weights = {0, 0, 0, 0};
  EXPECT_EQ(*rational.point_at(0.5, 0, 1), (Vec2{0, 0}));  // the unnormalised sum
  rational.weights = {1, 3};  // missing weights act as 1.0
  const Vec2 p = *rational.point_at(0.5, 0, 1);
  EXPECT_NEAR(p.x, (9.0 + 9.0 + 4.0) / 14.0, 1e-15);
}

TEST(BSplineBasis, PartitionOfUnity) {
  const std::vector<double> knots{0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1};
  const std::vector<double> basis = bspline_basis(4, 3, knots, 0.4);
  ASSERT_EQ(basis.size(), 4u);
  double sum = 0;
  for (const double b : basis) sum += b;
  EXPECT_NEAR(sum, 1.0, 1e-15);
}

// On a single Bezier span the basis is the Bernstein one: at t = 1/2 the
// binomial coefficients over 2^p, for degrees within and beyond the ten that
// work on the stack.
TEST(BSplineBasis, BernsteinValuesAtTheMiddle) {
  for (const std::size_t degree : {3u, 10u, 11u, 14u}) {
    SCOPED_TRACE(degree);
    std::vector<double> knots(degree + 1, 0.0);
    knots.insert(knots.end(), degree + 1, 1.0);
    const std::vector<double> basis = bspline_basis(degree, degree, knots, 0.5);
    ASSERT_EQ(basis.size(), degree + 1);
    double binomial = 1.0;
    for (std::size_t i = 0; i <= degree; ++i) {
      EXPECT_NEAR(basis[i], binomial / std::ldexp(1.0, static_cast<int>(degree)), 1e-14) << i;
      binomial = binomial * static_cast<double>(degree - i) / static_cast<double>(i + 1);
    }
  }
}

struct TessellationCase {
  const char* name;
  std::vector<Vec2> control_points;
  std::uint64_t degree;
  double tolerance;
  std::size_t points;
};

TEST(BSplineTessellate, SegmentCounts) {
  const TessellationCase cases[] = {
      {"zero-length polygon", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 3, 0.01, 25},
      {"degree 1 sampled", {{0, 0}, {1, 0}}, 1, 1000, 9},
      {"tolerance 0 acts as 1e-9", {{0, 0}, {1, 0}}, 1, 0, 2001},
      {"negative tolerance", {{0, 0}, {1, 0}}, 1, -5, 2001},
      {"NaN tolerance", {{0, 0}, {1, 0}}, 1, NAN, 2001},
      {"huge polygon", {{0, 0}, {1e9, 0}, {2e9, 1}, {3e9, 0}}, 3, 1e-3, 4001},
      {"moderate", {{0, 0}, {1, 0}}, 1, 0.01, 21},
      // Length 2^-20 over tolerance 2^-26 (below 1e-6, above 1e-9): 2 * sqrt(64) = 16 segments.
      {"small tolerance", {{0, 0}, {std::ldexp(1.0, -20), 0}}, 1, std::ldexp(1.0, -26), 17},
  };
  for (const TessellationCase& c : cases) {
    const BSpline s = BSpline::clamped_uniform(c.control_points, c.degree);
    const std::vector<Vec2> points = s.tessellate(c.tolerance);
    EXPECT_EQ(points.size(), c.points) << c.name;
  }
  const std::vector<Vec2> arc = cubic_arc().tessellate(0.01);
  EXPECT_EQ(arc.front(), (Vec2{0, 0}));
  EXPECT_EQ(arc.back(), (Vec2{4, 0}));
  // The same curve over the knot domain [2, 5]: the samples run over that
  // domain, so the points are those of [0, 1].
  BSpline shifted = cubic_arc();
  shifted.knots = {2, 2, 2, 2, 5, 5, 5, 5};
  const std::vector<Vec2> moved = shifted.tessellate(0.01);
  ASSERT_EQ(moved.size(), arc.size());
  for (std::size_t i = 0; i < arc.size(); ++i) {
    EXPECT_NEAR(moved[i].x, arc[i].x, 1e-12) << i;
    EXPECT_NEAR(moved[i].y, arc[i].y, 1e-12) << i;
  }
}

TEST(BSplineClampedUniform, KnotVectors) {
  const std::vector<Vec2> four{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
  EXPECT_EQ(BSpline::clamped_uniform(four, 3).knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
  const std::vector<Vec2> six{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
  EXPECT_EQ(BSpline::clamped_uniform(six, 3).knots, (std::vector<double>{0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1}));
  const BSpline raised = BSpline::clamped_uniform(four, 7);
  EXPECT_EQ(raised.degree, 3u);
  const BSpline linear = BSpline::clamped_uniform(four, 0);
  EXPECT_EQ(linear.degree, 1u);
  EXPECT_EQ(linear.knots, (std::vector<double>{0, 0, 1.0 / 3, 2.0 / 3, 1, 1}));
  const BSpline single = BSpline::clamped_uniform({{5, 5}}, 3);
  EXPECT_EQ(single.knots, (std::vector<double>{0, 0, 1, 1}));
  EXPECT_FALSE(single.is_valid());
  EXPECT_EQ(single.tessellate(0.1), (std::vector<Vec2>{{5, 5}}));
}

TEST(BSplineExtents, ControlBoxOrSamples) {
  // Degree 1 without weights: the control box exactly.
  const BSpline line = BSpline::clamped_uniform({{0, 0}, {4, 1}, {2, 3}}, 1);
  EXPECT_EQ(line.extents(), (Extents{0, 0, 4, 3}));

  // A cubic: the sampled box inside the control box, touching the ends.
  const Extents arc = cubic_arc().extents();
  EXPECT_EQ(arc.min_x, 0.0);
  EXPECT_EQ(arc.max_x, 4.0);
  EXPECT_NEAR(arc.max_y, 1.5, 1e-6);
  EXPECT_LT(arc.max_y, 2.0);

  // A non-positive weight: sampled even for degree 1.
  BSpline weighted = line;
  weighted.weights = {1, 0, 1};
  const Extents w = weighted.extents();
  EXPECT_LT(w.max_x, 4.0);

  BSpline point = BSpline::clamped_uniform({{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 3);
  EXPECT_EQ(point.extents(), (Extents{1, 1, 1, 1}));

  BSpline invalid = cubic_arc();
  invalid.knots.pop_back();
  EXPECT_EQ(invalid.extents(), (Extents{0, 0, 4, 2}));

  BSpline infinite = cubic_arc();
  infinite.control_points[1] = {std::numeric_limits<double>::infinity(), 2};
  EXPECT_EQ(infinite.extents(), (Extents{0, 0, 4, 2}));

  BSpline infinite_weight = cubic_arc();
  infinite_weight.weights = {1, std::numeric_limits<double>::infinity(), 1, 1};
  EXPECT_EQ(infinite_weight.extents(), (Extents{0, 0, 4, 2}));
}

// A quadratic zigzag between y = 0 and y = 1 never rises above 0.75: up to
// 2000 spans it is sampled to that box, past them the control box stands.
TEST(BSplineExtents, SpanLimitForSampling) {
  struct Case {
    std::size_t spans;
    bool sampled;
  };
  for (const Case c : {Case{1000, true}, Case{2000, true}, Case{2001, false}}) {
    std::vector<Vec2> points;
    for (std::size_t i = 0; i < c.spans + 2; ++i) points.push_back({static_cast<double>(i), i % 2 == 1 ? 1.0 : 0.0});
    points.back().y = 0.0;
    const BSpline zigzag = BSpline::clamped_uniform(points, 2);
    ASSERT_TRUE(zigzag.is_valid());
    const Extents box = zigzag.extents();
    EXPECT_EQ(box.min_y, 0.0) << c.spans;
    if (c.sampled) {
      EXPECT_NEAR(box.max_y, 0.75, 1e-3) << c.spans;
    } else {
      EXPECT_EQ(box.max_y, 1.0) << c.spans;
    }
  }
}

TEST(BSplineExtents, SamplesDoNotDependOnTheKnotScale) {
  // The same curve over knots 0..1 and 0..3: the samples fall at the same
  // places, so the boxes agree up to rounding.
  BSpline unit = cubic_arc();
  unit.control_points = {{0, 0}, {1, 3}, {3, 1}, {4, 0}};
  BSpline scaled = unit;
  scaled.knots = {0, 0, 0, 0, 3, 3, 3, 3};
  const Extents a = unit.extents();
  const Extents b = scaled.extents();
  EXPECT_NEAR(b.min_x, a.min_x, 1e-12);
  EXPECT_NEAR(b.max_x, a.max_x, 1e-12);
  EXPECT_NEAR(b.min_y, a.min_y, 1e-12);
  EXPECT_NEAR(b.max_y, a.max_y, 1e-12);
  EXPECT_LT(a.max_y, 3.0);
}

// Spans too short for a proportional share of the samples still get the
// per-span minimum of 8: here a spike lives entirely in four short uneven
// spans, and its peak lies inside one of them, not at a knot.
TEST(BSplineExtents, ShortSpansGetTheMinimumSamples) {
  BSpline s;
  s.degree = 3;
  const double e = 1e-5;
  s.knots = {0, 0, 0, 0, 0.5, 0.5 + e, 0.5 + 3 * e, 0.5 + 3.5 * e, 0.5 + 6 * e, 1, 1, 1, 1};
  s.control_points = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 100}, {5, 0}, {6, 0}, {7, 0}, {8, 0}};
  ASSERT_TRUE(s.is_valid());
  double peak = 0;
  for (int i = 0; i <= 60000; ++i) {
    const double t = 0.5 + 6 * e * i / 60000.0;
    peak = std::max(peak, s.point_at(t, 0, 1)->y);
  }
  const Extents box = s.extents();
  EXPECT_LE(box.max_y, peak + 1e-9);
  EXPECT_GT(box.max_y, peak * 0.995);
}

TEST(BSplineExtents, ManySpansUseTheControlBoxOrUniformSamples) {
  std::vector<Vec2> zigzag;
  for (int i = 0; i <= 2100; ++i) zigzag.push_back({static_cast<double>(i), static_cast<double>(i % 2)});
  BSpline many = BSpline::clamped_uniform(zigzag, 3);
  EXPECT_EQ(many.extents(), (Extents{0, 0, 2100, 1}));
  many.weights.assign(zigzag.size(), 1.0);
  many.weights[5] = 0.0;
  const Extents sampled = many.extents();
  EXPECT_EQ(sampled.min_x, 0.0);
  EXPECT_EQ(sampled.max_x, 2100.0);
  EXPECT_LT(sampled.max_y, 1.0);
}

TEST(BSplineTransform, ScaleMirrorAndCollapse) {
  BSpline s = cubic_arc();
  s.fit_points = {{0, 0}, {4, 0}};
  s.start_tangent = Vec2{0, 3};
  s.end_tangent = Vec2{1, 0};
  BSpline scaled = s;
  scaled.transform({2, 0, 0, 2, 1, 0});
  EXPECT_EQ(scaled.control_points[1], (Vec2{3, 4}));
  EXPECT_EQ(scaled.fit_points[1], (Vec2{9, 0}));
  EXPECT_EQ(scaled.start_tangent, (Vec2{0, 3}));
  EXPECT_EQ(scaled.knots, s.knots);

  BSpline mirrored = s;
  mirrored.transform(Affine2::mirror_about_line({0, 0}, {0, 1}));
  EXPECT_EQ(mirrored.end_tangent, (Vec2{-1, 0}));
  EXPECT_EQ(mirrored.knots, s.knots);

  BSpline projected = s;
  projected.transform({1, 0, 0, 0, 0, 0});  // onto the x axis
  EXPECT_FALSE(projected.start_tangent);
  EXPECT_EQ(projected.end_tangent, (Vec2{1, 0}));
}

TEST(BSplineTransform, CollapseIsJudgedRelativeToTheTangentLength) {
  struct Case {
    const char* name;
    double tangent_length;
    double squash;  // the y scale of the map
    bool kept;
  };
  const Case cases[] = {
      {"long tangent, nearly collapsed", 1000, 1e-13, false},
      {"short tangent, squashed but not collapsed", 1e-3, 1e-5, true},
  };
  for (const Case& c : cases) {
    BSpline s = cubic_arc();
    s.start_tangent = Vec2{0, c.tangent_length};
    s.transform({1, 0, 0, c.squash, 0, 0});
    ASSERT_EQ(s.start_tangent.has_value(), c.kept) << c.name;
    if (c.kept) {
      EXPECT_NEAR(s.start_tangent->y, c.tangent_length, 1e-15) << c.name;
    }
  }
}

}  // namespace
}  // namespace vorn::geom
