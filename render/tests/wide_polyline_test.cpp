#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "wide_polyline_p.h"

namespace vorn::render {
namespace {

doc::LwPolyline wide_of(std::vector<geom::PolylineVertex> vertices, double width, bool closed) {
  doc::LwPolyline polyline;
  polyline.vertices = std::move(vertices);
  polyline.constant_width = width;
  polyline.closed = closed;
  return polyline;
}

constexpr double kDeg15 = 15.0 * geom::kPi / 180.0;
constexpr double kDeg8 = 8.0 * geom::kPi / 180.0;

// The phase of a closed outline's dash pattern: the flattened length of the
// segment from vertex 0 to vertex 1 under vertex 0's bulge (a bulge of 1 on a
// chord of 2 is a half circle of radius 1, length pi); later vertices and
// their bulges do not enter.
TEST(FirstSegmentLength, FlattenedLengthOfTheFirstSegment) {
  struct Case {
    const char* what;
    std::vector<geom::PolylineVertex> vertices;
    double length;
  };
  const Case cases[] = {
      {"no segment", {{1, 1}}, 0.0},
      {"straight", {{0, 0}, {3, 4}, {10, 0, 1}}, 5.0},
      {"half circle", {{0, 0, 1}, {2, 0}, {2, 5}}, geom::kPi},
      {"quarter circle the other way", {{0, 0, -(std::sqrt(2.0) - 1)}, {1, 1}}, geom::kPi / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(first_segment_length(wide_of(c.vertices, 0.0, true), 1e-4), c.length, 1e-3);
  }
}

// Two triangles per straight segment, then the corner wedges: a mitre (two
// triangles) at a square corner, a bevel (one) at a hairpin, none where the
// segments run on straight or have no width.
TEST(FillWidePolyline, CornerWedges) {
  const std::vector<geom::PolylineVertex> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct Case {
    const char* what;
    doc::LwPolyline polyline;
    std::size_t triangles;
  };
  const Case cases[] = {
      {"closed square: four mitres", wide_of(square, 1.0, true), 8 + 4 * 2},
      {"open square: two mitres", wide_of(square, 1.0, false), 6 + 2 * 2},
      {"collinear", wide_of({{0, 0}, {5, 0}, {10, 0}}, 1.0, false), 4},
      {"hairpin: a bevel", wide_of({{0, 0}, {10, 0}, {0, 0.5}}, 1.0, false), 4 + 1},
      // The first segment narrows to nothing; the second starts 2 wide, and
      // its half width decides that the corner gets a wedge (here a bevel).
      {"tapered to a point, then wide", wide_of({{0, 0, 0, 1, 0}, {10, 0, 0, 2, 2}, {10, 10}}, 0.0, false), 4 + 1},
      // The second segment's start width (not its end width, 0) sets g.
      {"tapered to a point, then narrowing", wide_of({{0, 0, 0, 1, 0}, {10, 0, 0, 2, 0}, {10, 10}}, 0.0, false),
       4 + 1},
      // Equal widths: the mitre point lies g / sin(θ / 2) from the vertex for an
      // inner angle θ: 7.66 g at 15° (a mitre), 14.3 g at 8° (past 10 g: a bevel).
      {"sharp 15° turn: a mitre", wide_of({{0, 0}, {10, 0}, {10 - 10 * std::cos(kDeg15), 10 * std::sin(kDeg15)}}, 1.0, false),
       4 + 2},
      {"sharper 8° turn: a bevel", wide_of({{0, 0}, {10, 0}, {10 - 10 * std::cos(kDeg8), 10 * std::sin(kDeg8)}}, 1.0, false),
       4 + 1},
      {"no width", wide_of({{0, 0}, {10, 0}, {10, 10}}, 0.0, false), 4},
      {"single vertex", wide_of({{0, 0}}, 1.0, false), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fill_wide_polyline(c.polyline, 0.01).size(), c.triangles * 3);
  }
  // The mitre of the open square's first corner reaches the outer corner (10.5, -0.5).
  const auto tris = fill_wide_polyline(wide_of(square, 1.0, false), 0.01);
  EXPECT_NE(std::find(tris.begin(), tris.end(), Vec2{10.5, -0.5}), tris.end());
}

// Widths: the constant width wins over vertex widths; vertex widths run from
// start to end by point index; a dropped zero-length segment still uses up
// its vertex.
TEST(FillWidePolyline, WidthsOfEachSegment) {
  struct Case {
    const char* what;
    doc::LwPolyline polyline;
    Vec2 first_left;
    Vec2 last_left;
  };
  const Case cases[] = {
      {"constant width", wide_of({{0, 0, 0, 1, 2}, {10, 0}}, 0.5, false), {0, 0.25}, {10, 0.25}},
      {"tapered", wide_of({{0, 0, 0, 1, 3}, {10, 0}}, 0.0, false), {0, 0.5}, {10, 1.5}},
      {"repeated vertex",
       wide_of({{0, 0, 0, 5, 5}, {0, 0, 0, 1, 1}, {10, 0}}, 0.0, false),
       {0, 0.5},
       {10, 0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto tris = fill_wide_polyline(c.polyline, 0.01);
    ASSERT_EQ(tris.size(), 6u);
    EXPECT_EQ(tris[0], c.first_left);  // (left 0, right 0, right 1)
    EXPECT_EQ(tris[5], c.last_left);   // (left 0, right 1, left 1)
  }
}

// Dots of a dashed wide polyline: a cross line across the strip where it has
// width, a single point where it has none.
TEST(DashedWidePolyline, DotsAcrossTheStrip) {
  const doc::Linetype dots = doc::Linetype::simple("Dots", "", {0.0, -2.0});
  for (const double width : {2.0, 0.0}) {
    SCOPED_TRACE(width);
    const auto graphics =
        build_dashed_wide_polyline(wide_of({{0, 0}, {10, 0}}, width, false), dots, 0.01, 1.0, 0.0);
    ASSERT_FALSE(graphics.dots.empty());
    const auto& dot = graphics.dots.front();
    if (width > 0.0) {
      ASSERT_EQ(dot.size(), 2u);
      EXPECT_NEAR(distance(dot[0], dot[1]), 2.0, 1e-12);
      EXPECT_NEAR(dot[0].x, dot[1].x, 1e-12);  // perpendicular to the strip
    } else {
      EXPECT_EQ(dot.size(), 1u);
    }
  }
}

// Linetype generation: off, each segment starts the pattern again at its own
// first vertex; on, the segments form one strip and the pattern runs through
// the middle vertex.
TEST(DashedWidePolyline, LinetypeGenerationRunsThePatternThroughVertices) {
  const doc::Linetype dashed = doc::Linetype::simple("Dashed", "", {3.0, -1.0});
  for (const bool generation : {false, true}) {
    SCOPED_TRACE(generation);
    doc::LwPolyline polyline = wide_of({{0, 0}, {5, 0}, {10, 0}}, 1.0, false);
    polyline.linetype_generation = generation;
    const auto graphics = build_dashed_wide_polyline(polyline, dashed, 0.01, 1.0, 0.0);
    std::vector<double> starts;
    for (const auto& line : graphics.centre_lines) starts.push_back(line.front().x);
    const bool restarts_at_vertex = std::any_of(starts.begin(), starts.end(), [](double x) {
      return std::fabs(x - 5.0) < 1e-9;
    });
    EXPECT_EQ(restarts_at_vertex, !generation);
    EXPECT_FALSE(graphics.fill.empty());
    EXPECT_EQ(graphics.fill.size() % 3, 0u);
  }
}

// A closed polyline with linetype generation is dashed as one strip in
// closed mode, shifted by its first segment's length: for the 10 × 10 square
// and the pattern 3, -1 (L = 40, ten repetitions, phase 10 ≡ 2), the dashes
// run [0, 1], [2, 5], … [38, 40]. Open, the same path runs [0, 1.5],
// [2.5, 5.5], … [38.5, 40], the leftover shared by the two end dashes.
TEST(DashedWidePolyline, ClosedStripWithGenerationIsShiftedByTheFirstSegment) {
  const doc::Linetype dashed = doc::Linetype::simple("Dashed", "", {3.0, -1.0});
  struct Case {
    const char* what;
    bool closed;
    std::size_t dashes;
    Vec2 first_end;
    Vec2 second_start;
  };
  const Case cases[] = {
      {"closed", true, 11, {1, 0}, {2, 0}},
      {"open", false, 11, {1.5, 0}, {2.5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc::LwPolyline polyline = wide_of({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0.5, c.closed);
    if (!c.closed) polyline.vertices.push_back({0, 0});  // the same path, open
    polyline.linetype_generation = true;
    const auto graphics = build_dashed_wide_polyline(polyline, dashed, 0.01, 1.0, 0.0);
    ASSERT_EQ(graphics.centre_lines.size(), c.dashes);
    const auto& first = graphics.centre_lines.front();
    EXPECT_EQ(first.front(), (Vec2{0, 0}));
    EXPECT_NEAR(distance(first.back(), c.first_end), 0.0, 1e-9);
    EXPECT_NEAR(distance(graphics.centre_lines[1].front(), c.second_start), 0.0, 1e-9);
    const auto& last = graphics.centre_lines.back();
    EXPECT_NEAR(distance(last.back(), Vec2{0, 0}), 0.0, 1e-9);
  }
}

// Without a pattern to apply the strip is one range: its two triangles take
// each sample's left point P + h (-dy, dx) and right point P + h (dy, -dx),
// the half widths running from the start width to the end width. The segment
// (1, 2) -> (7, 10) is 10 long with direction (0.6, 0.8).
TEST(DashedWidePolyline, UndashedStripTakesLeftAndRightPointsOfEachSample) {
  doc::LwPolyline polyline = wide_of({{1, 2, 0, 1, 3}, {7, 10}}, 0.0, false);
  const auto graphics = build_dashed_wide_polyline(polyline, doc::Linetype{}, 0.01, 1.0, 0.0);
  const Vec2 a_left{0.6, 2.3}, a_right{1.4, 1.7}, b_right{8.2, 9.1}, b_left{5.8, 10.9};
  const Vec2 expected[] = {a_left, a_right, b_right, a_left, b_right, b_left};
  ASSERT_EQ(graphics.fill.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(distance(graphics.fill[i], expected[i]), 0.0, 1e-12);
  }
  ASSERT_EQ(graphics.centre_lines.size(), 1u);
  EXPECT_EQ(graphics.centre_lines[0], (std::vector<Vec2>{{1, 2}, {7, 10}}));
}

// Once the shared point budget is spent, a piece gives only its two ends: a
// line from start to end, an arc in the order of its direction flag.
TEST(FlattenCurvePiece, EndsOnlyOnceTheBudgetIsSpent) {
  const double quarter = std::acos(0.0);
  const geom::Arc2 ccw{{0, 0}, 2.0, 0.0, quarter, true};
  geom::Arc2 cw = ccw;
  cw.ccw = false;
  struct Case {
    const char* what;
    geom::PolylineSegment segment;
    std::vector<Vec2> ends;
  };
  const Case cases[] = {
      {"line", geom::Line{{1, 2}, {3, 4}}, {{1, 2}, {3, 4}}},
      {"counter-clockwise arc", ccw, {{2, 0}, {0, 2}}},
      {"clockwise arc", cw, {{0, 2}, {2, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::uint64_t budget = 0;
    std::vector<Vec2> points{{9, 9}};
    flatten_curve_piece(c.segment, budget, points, 1e-4);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], (Vec2{9, 9}));
    for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(distance(points[i + 1], c.ends[i]), 0.0, 1e-12) << i;
    EXPECT_EQ(budget, 0u);
  }
  // While it lasts the budget falls by the points appended, stopping at 0.
  std::uint64_t budget = 1000;
  std::vector<Vec2> points;
  flatten_curve_piece(geom::Line{{0, 0}, {1, 0}}, budget, points, 1e-4);
  EXPECT_EQ(budget, 1000u - points.size());
  budget = 3;
  points.clear();
  flatten_curve_piece(ccw, budget, points, 1e-4);
  EXPECT_GT(points.size(), 3u);
  EXPECT_EQ(budget, 0u);
}

// A long joined strip cut into many dashes: each dash finds its inner samples
// by search, so the work stays linear (a scan of the whole strip per dash took
// tens of seconds here).
TEST(DashedWidePolyline, ManyDashesOnALongStripStayLinear) {
  const doc::Linetype dashed = doc::Linetype::simple("Dashed", "", {0.5, -0.5});
  doc::LwPolyline polyline;
  constexpr int kVertices = 100'000;
  for (int i = 0; i < kVertices; ++i) polyline.vertices.push_back({static_cast<double>(i), 0.0});
  polyline.constant_width = 1.0;
  polyline.linetype_generation = true;
  const auto start = std::chrono::steady_clock::now();
  const auto graphics = build_dashed_wide_polyline(polyline, dashed, 0.01, 1.0, 0.0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_GE(graphics.centre_lines.size(), static_cast<std::size_t>(kVertices - 2));
  // Each dash holds its own stretch of the strip and nothing beyond it.
  const auto& middle = graphics.centre_lines[graphics.centre_lines.size() / 2];
  EXPECT_LE(middle.back().x - middle.front().x, 0.5 + 1e-9);
  EXPECT_LT(seconds, 5.0);
}

}  // namespace
}  // namespace vorn::render
