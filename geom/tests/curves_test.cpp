#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vorn/geom/curves.h"

namespace vorn::geom {
namespace {

constexpr double kHalfPi = kPi / 2;

TEST(NormalizeAngle, ReducesIntoOneTurn) {
  EXPECT_EQ(normalize_angle(-1e-17), 0.0);
  EXPECT_EQ(normalize_angle(kTwoPi), 0.0);
  EXPECT_EQ(normalize_angle(-kHalfPi), kTwoPi - kHalfPi);
  EXPECT_EQ(normalize_angle(1.0), 1.0);
  EXPECT_EQ(normalize_angle(2 * kTwoPi + 1.0), std::fmod(2 * kTwoPi + 1.0, kTwoPi));
  EXPECT_TRUE(std::isnan(normalize_angle(INFINITY)));
}

TEST(ArcSweep, WrapsCounterClockwiseAndTreatsEqualEndsAsFullTurn) {
  EXPECT_EQ(arc_sweep(6.0, 0.5), 0.7831853071795862);
  EXPECT_EQ(arc_sweep(1.0, 1.0), kTwoPi);
  EXPECT_EQ(arc_sweep(1.0, NAN), kTwoPi);
  // Only a sweep of 1e-9 or less means the full turn; a tiny real sweep stays.
  EXPECT_EQ(arc_sweep(0.0, 1e-7), 1e-7);
}

TEST(AngleInSweep, LimitsAndFullTurns) {
  EXPECT_TRUE(angle_in_sweep(6.0, 0.5, 0.0));
  EXPECT_FALSE(angle_in_sweep(6.0, 0.5, kPi));
  EXPECT_TRUE(angle_in_sweep(1.0, 1.0, 4.0));  // equal ends: the full turn
  EXPECT_TRUE(angle_in_sweep(kHalfPi + 1e-13, kPi, kHalfPi));
  EXPECT_FALSE(angle_in_sweep(kHalfPi + 1e-10, kPi, kHalfPi));
  EXPECT_TRUE(angle_in_sweep(0.0, 1.0, 1.0 + 5e-13));
  EXPECT_TRUE(angle_in_sweep(0.0, NAN, 3.0));
}

struct CircleCountCase {
  double radius;
  double tolerance;
  std::size_t points;
};

TEST(CircleToPoints, PointCountFollowsTheTolerance) {
  const CircleCountCase cases[] = {
      {1, 0.01, 24}, {1, 0, 2223},   {1, 1e-6, 2223}, {1, 0.001, 72}, {1, 0.5, 4}, {1, 1, 3},
      {1, 5, 3},     {1, -3, 2223},  {1, NAN, 2223},  {0, 1, 2},      {1e-9, 0.001, 2}, {-1, 0.01, 24},
      {INFINITY, 1, 2},
  };
  for (const CircleCountCase& c : cases) {
    std::vector<Vec2> points;
    circle_to_points({{0, 0}, c.radius}, points, c.tolerance);
    EXPECT_EQ(points.size(), c.points) << "radius " << c.radius << " tolerance " << c.tolerance;
  }
}

TEST(CircleToPoints, AppendsCounterClockwiseFromAngleZero) {
  std::vector<Vec2> points{{9, 9}};
  circle_to_points({{1, 2}, 1}, points, 5);
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points[0], (Vec2{9, 9}));  // the caller's points stay
  EXPECT_EQ(points[1], (Vec2{2, 2}));
  EXPECT_NEAR(points[2].x, 0.0, 1e-15);
  EXPECT_NEAR(points[2].y, 2.0, 1e-15);
  EXPECT_EQ(points[3].x, 2.0);
  EXPECT_EQ(points[3].y, 2.0 + std::sin(kTwoPi));  // computed, not copied

  std::vector<Vec2> zero;
  circle_to_points({{3, 4}, 0}, zero, 1);
  EXPECT_EQ(zero, (std::vector<Vec2>{{3, 4}, {3, 4}}));

  std::vector<Vec2> negative;
  circle_to_points({{0, 0}, -1}, negative, 5);
  EXPECT_EQ(negative.front(), (Vec2{-1, 0}));
}

TEST(ArcToPoints, SweepAndCount) {
  std::vector<Vec2> quarter;
  arc_to_points({{0, 0}, 1, 0, kHalfPi}, quarter, 0.01);
  EXPECT_EQ(quarter.size(), 7u);
  EXPECT_EQ(quarter.front(), (Vec2{1, 0}));

  std::vector<Vec2> wrap;
  arc_to_points({{0, 0}, 1, 6.0, 0.5}, wrap, 0.01);
  EXPECT_EQ(wrap.front(), (Vec2{std::cos(6.0), std::sin(6.0)}));
  const double end = 6.0 + 0.7831853071795862;
  EXPECT_EQ(wrap.back(), (Vec2{std::cos(end), std::sin(end)}));

  // Equal angles, and a non-finite end angle, draw the full circle.
  for (const double end_angle : {1.0, static_cast<double>(NAN)}) {
    std::vector<Vec2> full;
    arc_to_points({{0, 0}, 1, 1.0, end_angle}, full, 0.01);
    EXPECT_EQ(full.size(), 24u);
    EXPECT_EQ(full.front(), (Vec2{std::cos(1.0), std::sin(1.0)}));
  }

  std::vector<Vec2> bad_start;
  arc_to_points({{0, 0}, 1, NAN, 1.0}, bad_start, 0.01);
  EXPECT_FALSE(bad_start.front().is_finite());
}

TEST(EllipseArcToPoints, AtLeastEightChords) {
  std::vector<Vec2> tiny;
  ellipse_arc_to_points({{0, 0}, {100, 0}, 0.5, 0.0, 1e-3}, tiny, 0.01);
  EXPECT_EQ(tiny.size(), 9u);

  std::vector<Vec2> degenerate;
  ellipse_arc_to_points({{2, 3}, {0, 0}, 0.5, 0.0, 1.0}, degenerate, 0.01);
  ASSERT_EQ(degenerate.size(), 9u);
  for (const Vec2& p : degenerate) EXPECT_EQ(p, (Vec2{2, 3}));

  std::vector<Vec2> full;
  ellipse_arc_to_points({{0, 0}, {1, 0}, 0.5, 0.0, kTwoPi}, full, 0.01);
  EXPECT_EQ(full.size(), 24u);  // the count follows the major-axis circle
  EXPECT_EQ(full.front(), (Vec2{1, 0}));
  EXPECT_NEAR(full[6].x, std::cos(6 * kTwoPi / 23), 1e-15);
  EXPECT_NEAR(full[6].y, 0.5 * std::sin(6 * kTwoPi / 23), 1e-15);
}

TEST(ArcSegmentCount, CapsAndDegenerateCounts) {
  EXPECT_EQ(arc_segment_count(1e12, kTwoPi, 1e-9, CurveKind::Arc), 2222u);
  EXPECT_EQ(arc_segment_count(1, NAN, 0.01, CurveKind::Ellipse), 8u);
  EXPECT_EQ(arc_segment_count(NAN, 1, 0.01, CurveKind::Circle), 1u);
  EXPECT_EQ(arc_segment_count(1, 1e300, 0.01, CurveKind::Arc), 4096u);
}

TEST(CircleThroughPoints, CentreAndRadiusOrNone) {
  const std::optional<Circle2> circle = circle_through_points({0, 0}, {2, 0}, {0, 2});
  ASSERT_TRUE(circle);
  EXPECT_EQ(circle->center, (Vec2{1, 1}));
  EXPECT_EQ(circle->radius, std::sqrt(2.0));
  // No chord along an axis: both squared lengths feed the centre.
  const std::optional<Circle2> tilted = circle_through_points({-3, 3}, {5, 7}, {2, -2});
  ASSERT_TRUE(tilted);
  EXPECT_EQ(tilted->center, (Vec2{2, 3}));
  EXPECT_EQ(tilted->radius, 5.0);

  EXPECT_FALSE(circle_through_points({0, 0}, {1, 1}, {2, 2}));
  EXPECT_FALSE(circle_through_points({0, 0}, {0, 0}, {2, 2}));
  EXPECT_FALSE(circle_through_points({0, 0}, {1, NAN}, {2, 0}));
  EXPECT_FALSE(circle_through_points({0, 0}, {1e300, 1}, {-1e300, 1e300}));
  // Nearly collinear: twice the area 2e-9 is above 2 * 1e-12, so the circle
  // exists, centred on x = 0.5 with y = (4 - 2) / 2e-9 = 1e9; twice the area
  // 2e-13 is below that limit and gives none.
  const auto flat = circle_through_points({0, 0}, {1, 0}, {2, 1e-9});
  ASSERT_TRUE(flat);
  EXPECT_NEAR(flat->center.x, 0.5, 1e-6);
  EXPECT_NEAR(flat->center.y, 1e9, 1.0);
  EXPECT_FALSE(circle_through_points({0, 0}, {1, 0}, {2, 1e-13}));
}

TEST(EllipseParamAtPoint, EccentricAngle) {
  const Ellipse2 e{{1, 1}, {0, 2}, 0.5, 0, kTwoPi};  // major axis along +y, minor m = (-1, 0)
  EXPECT_NEAR(ellipse_param_at_point(e, {0, 1}), kHalfPi, 1e-15);
  EXPECT_NEAR(ellipse_param_at_point(e, {1, -1}), kPi, 1e-15);
  EXPECT_EQ(ellipse_param_at_point(e, {1, 3}), 0.0);
  EXPECT_EQ(ellipse_param_at_point({{0, 0}, {0, 0}, 1, 0, 1}, {1, 1}), 0.0);
  // A major axis of 1e-7 is short but not below 1e-9: the parameter is still found.
  EXPECT_NEAR(ellipse_param_at_point({{0, 0}, {1e-7, 0}, 1, 0, 1}, {0, 1e-7}), kHalfPi, 1e-12);
  EXPECT_EQ(ellipse_param_at_point(e, {NAN, 0}), 0.0);
  // A zero ratio divides by 1e-9 instead of 0.
  EXPECT_NEAR(ellipse_param_at_point({{0, 0}, {1, 0}, 0, 0, 1}, {1, 1e-9}), kPi / 4, 1e-12);
}

struct ArcExtentsCase {
  Arc2 arc;
  Extents expected;
};

TEST(ArcExtents, EndPointsAndQuadrantsInsideTheSweep) {
  const ArcExtentsCase cases[] = {
      {{{0, 0}, 1, 0, kHalfPi}, {6.123233995736766e-17, 0, 1, 1}},
      {{{0, 0}, 1, 3 * kHalfPi, kHalfPi}, {-1.8369701987210297e-16, -1, 1, 1}},
      {{{0, 0}, 1, 2.0, 2.0}, {-1, -1, 1, 1}},
      {{{5, 5}, 0, 0, 1}, {5, 5, 5, 5}},
      // Between two quadrant angles: the box is that of the two end points.
      {{{1, -1}, 2, 0.3, 1.2},
       {1 + 2 * std::cos(1.2), -1 + 2 * std::sin(0.3), 1 + 2 * std::cos(0.3), -1 + 2 * std::sin(1.2)}},
  };
  for (const ArcExtentsCase& c : cases) {
    EXPECT_EQ(arc_extents(c.arc), c.expected) << c.arc.start_angle << " " << c.arc.end_angle;
  }
  // An angle a hair before the start counts as inside.
  // Its x (the residue of cos pi/2) is above the start point's, so only the
  // quadrant point gives this maximum.
  const Extents hair = arc_extents({{0, 0}, 1, kHalfPi + 1e-13, kPi});
  EXPECT_EQ(hair.max_y, 1.0);
  EXPECT_EQ(hair.max_x, 6.123233995736766e-17);
  EXPECT_EQ(arc_extents({{NAN, 0}, 1, 0, 1}), Extents::empty());
}

TEST(EllipseExtents, AxisExtremesInsideTheSweep) {
  const Extents full = ellipse_extents({{0, 0}, {2, 0}, 0.5, 0, kTwoPi});
  EXPECT_NEAR(full.min_x, -2, 1e-15);
  EXPECT_NEAR(full.min_y, -1, 1e-15);
  EXPECT_NEAR(full.max_x, 2, 1e-15);
  EXPECT_NEAR(full.max_y, 1, 1e-15);

  // A rotated ellipse: the extremes come from the rotated axes.
  const double s = std::sqrt(0.5);
  const Extents rotated = ellipse_extents({{0, 0}, {2 * s, 2 * s}, 0.5, 0, kTwoPi});
  EXPECT_NEAR(rotated.max_x, std::sqrt(4 * 0.5 + 1 * 0.5), 1e-12);
  EXPECT_NEAR(rotated.min_y, -std::sqrt(2.5), 1e-12);

  // A small arc away from the extremes: just its end points.
  const Ellipse2 small{{0, 0}, {2, 0}, 0.5, 0.5, 0.6};
  Extents ends;
  ends.include(small.point_at(0.5));
  ends.include(small.point_at(0.6));
  EXPECT_EQ(ellipse_extents(small), ends);
}

// A tilted ellipse arc that starts off angle 0: its points are
// centre + major cos t + minor sin t, the minor axis being the major axis
// turned a quarter counter-clockwise and scaled by the ratio, for t running
// from the start parameter to the end one.
TEST(EllipseArcToPoints, TiltedArcFromItsStartParameter) {
  const Ellipse2 e{{1, 2}, {3, 4}, 0.5, 1.0, 2.5};
  std::vector<Vec2> points;
  ellipse_arc_to_points(e, points, 0.01);
  ASSERT_EQ(points.size(), 13u);  // ceil(1.5 / (2 acos(1 - 0.01 / 5))) = 12 chords
  const Vec2 minor{-0.5 * 4, 0.5 * 3};
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double t = 1.0 + 1.5 * static_cast<double>(i) / 12.0;
    EXPECT_NEAR(points[i].x, 1 + 3 * std::cos(t) + minor.x * std::sin(t), 1e-12) << i;
    EXPECT_NEAR(points[i].y, 2 + 4 * std::cos(t) + minor.y * std::sin(t), 1e-12) << i;
  }
}

}  // namespace
}  // namespace vorn::geom
