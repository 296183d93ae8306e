#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "vorn/geom/polyline.h"

namespace vorn::geom {
namespace {

constexpr std::uint64_t kFreshBudget = 4'000'000;

Polyline2 make(std::initializer_list<PolylineVertex> vertices, bool closed) { return {vertices, closed}; }

TEST(ArcFromBulge, HalfCircles) {
  const std::optional<Arc2> lower = Arc2::from_bulge({0, 0}, {2, 0}, 1);
  ASSERT_TRUE(lower);
  EXPECT_EQ(lower->center, (Vec2{1, -6.123233995736766e-17}));
  EXPECT_EQ(lower->radius, 1.0);
  EXPECT_EQ(lower->start_angle, kPi);
  EXPECT_EQ(lower->end_angle, 6.123233995736766e-17);
  EXPECT_TRUE(lower->ccw);

  const std::optional<Arc2> upper = Arc2::from_bulge({0, 0}, {2, 0}, -1);
  ASSERT_TRUE(upper);
  EXPECT_EQ(upper->center, (Vec2{1, 6.123233995736766e-17}));
  EXPECT_EQ(upper->radius, 1.0);
  EXPECT_EQ(upper->start_angle, 0.0);
  EXPECT_EQ(upper->end_angle, kPi);
  EXPECT_FALSE(upper->ccw);
}

TEST(ArcFromBulge, MinorAndMajorArcs) {
  const std::optional<Arc2> minor = Arc2::from_bulge({0, 0}, {2, 0}, 0.5);
  ASSERT_TRUE(minor);
  EXPECT_NEAR(minor->center.x, 1.0, 1e-15);
  EXPECT_NEAR(minor->center.y, 0.75, 1e-15);
  EXPECT_NEAR(minor->radius, 1.25, 1e-15);
  EXPECT_TRUE(minor->ccw);

  const std::optional<Arc2> major = Arc2::from_bulge({0, 0}, {2, 0}, 2);
  ASSERT_TRUE(major);
  EXPECT_NEAR(major->center.y, -0.75, 1e-15);
  EXPECT_NEAR(major->radius, 1.25, 1e-15);
  const double sweep_degrees = arc_sweep(major->start_angle, major->end_angle) * 180 / kPi;
  EXPECT_NEAR(sweep_degrees, 253.74, 0.01);
}

TEST(ArcFromBulge, StraightCases) {
  EXPECT_FALSE(Arc2::from_bulge({0, 0}, {2, 0}, 1e-13));
  EXPECT_FALSE(Arc2::from_bulge({0, 0}, {2, 0}, 1e-10));
  // Bulge 1e-9: the included angle 4e-9 is above 1e-9, so it is a (very flat) arc.
  const std::optional<Arc2> flat = Arc2::from_bulge({0, 0}, {2, 0}, 1e-9);
  ASSERT_TRUE(flat);
  EXPECT_NEAR(flat->radius, 1.0 / std::sin(2e-9), 1.0);
  EXPECT_FALSE(Arc2::from_bulge({0, 0}, {2, 0}, NAN));
  EXPECT_FALSE(Arc2::from_bulge({0, 0}, {2, 0}, INFINITY));
  EXPECT_FALSE(Arc2::from_bulge({1, 1}, {1, 1}, 0.5));
  EXPECT_FALSE(Arc2::from_bulge({0, 0}, {1e-9, 0}, 1));  // a chord of 1e-9 is still a point
  EXPECT_TRUE(Arc2::from_bulge({0, 0}, {2e-9, 0}, 1));
}

TEST(ArcFromBulge, HugeCoordinatesDoNotOverflowTheMidpoint) {
  const double big = 1.5e308;
  const std::optional<Arc2> arc = Arc2::from_bulge({big, 0}, {big, 1}, -1);
  ASSERT_TRUE(arc);
  EXPECT_TRUE(std::isfinite(arc->center.x));
}

TEST(PolylineSegments, DropsDegenerateSegments) {
  EXPECT_TRUE(polyline_segments(make({{0, 0}, {0, 0}, {1, 0}}, false)).size() == 1);
  const std::vector<PolylineSegment> bulged = polyline_segments(make({{0, 0, 0.5}, {0, 0}, {1, 0}}, false));
  ASSERT_EQ(bulged.size(), 2u);
  EXPECT_EQ(std::get<Line>(bulged[0]), (Line{{0, 0}, {0, 0}}));
  EXPECT_TRUE(polyline_segments(make({}, true)).empty());
}

struct PointsCase {
  const char* name;
  Polyline2 polyline;
  std::vector<Vec2> expected;
};

TEST(PolylineToPoints, StraightPolylines) {
  const PointsCase cases[] = {
      {"closed square", make({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true), {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}},
      {"one vertex", make({{3, 4}}, false), {{3, 4}}},
      {"one closed vertex", make({{3, 4}}, true), {{3, 4}}},
      {"one closed bulged vertex", make({{3, 4, 0.5}}, true), {{3, 4}, {3, 4}}},
      {"empty", make({}, false), {}},
      {"open unless marked closed", Polyline2{{{0, 0}, {1, 0}, {1, 1}}}, {{0, 0}, {1, 0}, {1, 1}}},
      // The left-out segment's far end lies exactly 1e-9 from the last point: it is not repeated.
      {"start within 1e-9 of the last point", make({{-1, 0}, {0, 0}, {1e-9, 0}, {1e-9, 1}}, false),
       {{-1, 0}, {0, 0}, {1e-9, 1}}},
  };
  for (const PointsCase& c : cases) {
    std::uint64_t budget = kFreshBudget;
    EXPECT_EQ(polyline_to_points(c.polyline, 0.01, budget), c.expected) << c.name;
  }
}

TEST(PolylineToPoints, ClockwiseArcRunsFromFirstVertexToSecond) {
  std::uint64_t budget = kFreshBudget;
  const std::vector<Vec2> points = polyline_to_points(make({{0, 0, -1}, {2, 0}}, false), 0.01, budget);
  ASSERT_GT(points.size(), 3u);
  EXPECT_NEAR(points.front().x, 0.0, 1e-15);
  EXPECT_NEAR(points.back().x, 2.0, 1e-15);
  EXPECT_GT(points[points.size() / 2].y, 0.9);  // the upper half circle
  EXPECT_EQ(budget, kFreshBudget - (points.size()));
}

TEST(PolylineToPoints, ExhaustedBudgetDrawsChords) {
  const Polyline2 bulged = make({{0, 0, 1}, {2, 0, 1}, {2, 2, 1}}, true);
  std::uint64_t none = 0;
  const std::vector<Vec2> chords = polyline_to_points(bulged, 0.01, none);
  ASSERT_EQ(chords.size(), 4u);
  EXPECT_NEAR(chords[0].x, 0, 1e-15);
  EXPECT_NEAR(chords[1].x, 2, 1e-15);
  EXPECT_NEAR(chords[2].y, 2, 1e-15);
  EXPECT_NEAR(chords[3].x, 0, 1e-15);
  EXPECT_EQ(none, 0u);

  // Clockwise arcs under an exhausted budget also run in travel order: each
  // chord goes from its first vertex to its second, so the points are the
  // vertices in order.
  std::uint64_t empty = 0;
  const std::vector<Vec2> cw = polyline_to_points(make({{0, 0, -1}, {2, 0, -0.5}, {2, 2}}, false), 0.01, empty);
  ASSERT_EQ(cw.size(), 3u);
  const Vec2 expected[] = {{0, 0}, {2, 0}, {2, 2}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(cw[i].x, expected[i].x, 1e-12) << i;
    EXPECT_NEAR(cw[i].y, expected[i].y, 1e-12) << i;
  }

  // A budget of one point left still draws the next arc in full.
  std::uint64_t one = 1;
  const std::vector<Vec2> last = polyline_to_points(make({{0, 0, 1}, {2, 0}}, false), 0.01, one);
  EXPECT_GT(last.size(), 2u);
  EXPECT_EQ(one, 0u);
  // A budget of 10 draws the first arc (about 30 points) in full, then chords.
  std::uint64_t ten = 10;
  const std::vector<Vec2> mixed = polyline_to_points(bulged, 0.001, ten);
  std::vector<Vec2> first_arc;
  segment_to_points(polyline_segments(bulged)[0], first_arc, 0.001);
  EXPECT_GT(first_arc.size(), 10u);
  EXPECT_EQ(mixed.size(), first_arc.size() + 2);
  EXPECT_EQ(ten, 0u);
}

// Two closed vertices with bulge 1 each make two half circles, the full
// circle of radius 1 about (1, 0): the closing segment is not lost.
TEST(PolylineToPoints, TwoClosedBulgedVerticesMakeACircle) {
  const Polyline2 circle = make({{0, 0, 1}, {2, 0, 1}}, true);
  ASSERT_EQ(polyline_segments(circle).size(), 2u);
  std::uint64_t budget = kFreshBudget;
  const std::vector<Vec2> points = polyline_to_points(circle, 0.01, budget);
  ASSERT_GT(points.size(), 4u);
  EXPECT_NEAR(points.back().x, 0.0, 1e-12);
  EXPECT_NEAR(points.back().y, 0.0, 1e-12);
  const Extents box = polyline_extents(circle);
  EXPECT_NEAR(box.min_y, -1.0, 1e-15);
  EXPECT_NEAR(box.max_y, 1.0, 1e-15);
}

TEST(PolylineExtents, ArcsWidenTheVertexBox) {
  const Extents lower = polyline_extents(make({{0, 0, 1}, {2, 0}}, false));
  EXPECT_EQ(lower.min_x, 0.0);
  EXPECT_NEAR(lower.min_y, -1.0, 1e-15);
  EXPECT_EQ(lower.max_x, 2.0);
  EXPECT_NEAR(lower.max_y, 0.0, 1e-15);

  EXPECT_EQ(polyline_extents(make({}, false)), Extents::empty());
  // A lone vertex has no segment, but its point is the box.
  EXPECT_EQ(polyline_extents(make({{3, 4}}, false)), (Extents{3, 4, 3, 4}));
  EXPECT_EQ(polyline_extents(make({{NAN, 0}, {NAN, 1}}, false)), Extents::empty());

  const double inf = std::numeric_limits<double>::infinity();
  const Extents infinite = polyline_extents(make({{inf, 0}, {0, 0}}, false));
  EXPECT_EQ(infinite.max_x, inf);  // straight segments are not filtered
}

}  // namespace
}  // namespace vorn::geom
