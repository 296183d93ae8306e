#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "vorn/geom/clip.h"
#include "vorn/geom/curves.h"
#include "vorn/geom/even_odd_fill.h"

namespace vorn::geom {
namespace {

const std::vector<Vec2> kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(ClipRing, SanitizeRejectsDegenerateRingsAndDropsTheRepeat) {
  EXPECT_FALSE(sanitize_clip_ring({{0, 0}, {1, 1}}));
  EXPECT_FALSE(sanitize_clip_ring({{0, 0}, {1, 1}, {2, 2}}));             // collinear
  EXPECT_FALSE(sanitize_clip_ring({{0, 0}, {1e-13, 1}, {0, 2}}));        // too thin
  const auto ring = sanitize_clip_ring({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->size(), 4u);
  std::vector<Vec2> many;
  for (int i = 0; i < 10'000; ++i) many.push_back({std::cos(i * kTwoPi / 10'000), std::sin(i * kTwoPi / 10'000)});
  EXPECT_EQ(sanitize_clip_ring(many)->size(), 3334u);  // every third point
}

TEST(ClipRect, PolylinesInsideAreCopiedAndCrossingOnesCut) {
  const ClipRect rect{0, 0, 10, 10};
  const std::vector<Vec2> inside{{1, 1}, {2, 3}, {0, 10}};
  const auto copied = clip_polyline_to_rect(inside, rect);
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_EQ(copied[0], inside);
  const std::vector<Vec2> across{{-5, 5}, {5, 5}, {5, 20}, {7, 20}, {7, 5}};
  const auto pieces = clip_polyline_to_rect(across, rect);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], (std::vector<Vec2>{{0, 5}, {5, 5}, {5, 10}}));
  EXPECT_EQ(pieces[1], (std::vector<Vec2>{{7, 10}, {7, 5}}));
  const auto corner = clip_polyline_to_rect(std::vector<Vec2>{{-1, 11}, {1, 9}}, ClipRect{0, 10, 5, 15});
  ASSERT_EQ(corner.size(), 1u);
  EXPECT_EQ(corner[0][0], corner[0][1]);  // touches in one corner
}

// A polyline that leaves the rectangle and comes back through the same
// point gives two pieces: the run ends where a segment leaves.
TEST(ClipRect, LeavingAndReturningThroughOnePointGivesTwoPieces) {
  const auto pieces =
      clip_polyline_to_rect(std::vector<Vec2>{{5, 5}, {15, 5}, {5, 5}}, ClipRect{0, 0, 10, 10});
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], (std::vector<Vec2>{{5, 5}, {10, 5}}));
  EXPECT_EQ(pieces[1], (std::vector<Vec2>{{10, 5}, {5, 5}}));
}

// A segment with a non-finite end point ends the run and gives nothing, also
// when its other end is inside; the finite segments after it still give a piece.
TEST(ClipRect, SegmentsWithANonFiniteEndEndTheRun) {
  const ClipRect rect{0, 0, 10, 10};
  const double nan = std::nan("");
  const double inf = HUGE_VAL;
  const std::vector<Vec2> lines[] = {{{1, 1}, {nan, 5}, {5, 5}, {8, 8}}, {{1, 1}, {5, inf}, {5, 5}, {8, 8}},
                                     {{1, 1}, {2, 2}, {nan, nan}, {5, 5}, {8, 8}}};
  for (const auto& line : lines) {
    const auto pieces = clip_polyline_to_rect(line, rect);
    ASSERT_FALSE(pieces.empty());
    for (const auto& piece : pieces)
      for (const Vec2 p : piece) EXPECT_TRUE(p.is_finite()) << p.x << " " << p.y;
    EXPECT_EQ(pieces.back(), (std::vector<Vec2>{{5, 5}, {8, 8}}));
  }
}

// The bounds of four corners take only the corners whose two coordinates are
// finite; with none, min is +infinity and max -infinity.
TEST(ClipRect, QuadBoundsOfTheFiniteCorners) {
  const double nan = std::nan("");
  const ClipRect some = quad_bounds({3, -1}, {nan, 50}, {-2, 4}, {HUGE_VAL, -HUGE_VAL});
  EXPECT_EQ(some.min_x, -2.0);
  EXPECT_EQ(some.min_y, -1.0);
  EXPECT_EQ(some.max_x, 3.0);
  EXPECT_EQ(some.max_y, 4.0);
  // Every corner counts, the last one too.
  const ClipRect last = quad_bounds({0, 0}, {1, 1}, {2, 2}, {5, -3});
  EXPECT_EQ(last.min_y, -3.0);
  EXPECT_EQ(last.max_x, 5.0);
  const ClipRect none = quad_bounds({nan, 0}, {0, nan}, {HUGE_VAL, 0}, {0, -HUGE_VAL});
  EXPECT_EQ(none.min_x, HUGE_VAL);
  EXPECT_EQ(none.min_y, HUGE_VAL);
  EXPECT_EQ(none.max_x, -HUGE_VAL);
  EXPECT_EQ(none.max_y, -HUGE_VAL);
}

TEST(ClipRect, PolygonContainingTheRectangleGivesItsCorners) {
  const auto poly = clip_polygon_to_rect(std::vector<Vec2>{{-100, -100}, {100, -100}, {0, 100}}, ClipRect{0, 0, 1, 1});
  ASSERT_EQ(poly.size(), 4u);
  // The points are the rectangle's corners (up to the rounding of the
  // intersection), each once.
  auto near_bound = [](double v) { return std::fabs(v) <= 1e-12 || std::fabs(v - 1.0) <= 1e-12; };
  int seen[2][2] = {};
  for (const Vec2 p : poly) {
    ASSERT_TRUE(near_bound(p.x) && near_bound(p.y)) << p.x << " " << p.y;
    ++seen[p.x > 0.5][p.y > 0.5];
  }
  EXPECT_EQ(seen[0][0] + seen[0][1] + seen[1][0] + seen[1][1], 4);
  EXPECT_TRUE(seen[0][0] == 1 && seen[0][1] == 1 && seen[1][0] == 1 && seen[1][1] == 1);
}

TEST(ClipRect, ConstructionLines) {
  const ClipRect rect{0, 0, 10, 10};
  const auto line = clip_line_to_rect(false, rect, {5, 5}, {1, 0});
  ASSERT_TRUE(line);
  EXPECT_EQ((*line)[0].x, 0.0);
  EXPECT_EQ((*line)[1].x, 10.0);
  EXPECT_FALSE(clip_line_to_rect(true, rect, {20, 5}, {1, 0}));  // a ray pointing away
}

// A horizontal or vertical segment lying on a side of the rectangle is
// inside (the bounds are inclusive); one just past the side is not.
TEST(ClipRect, SegmentsAlongASideAreKept) {
  const ClipRect rect{0, 0, 10, 10};
  EXPECT_EQ(clip_polyline_to_rect(std::vector<Vec2>{{-5, 0}, {5, 0}}, rect), (Pieces{std::vector<Vec2>{{0, 0}, {5, 0}}}));
  EXPECT_EQ(clip_polyline_to_rect(std::vector<Vec2>{{10, 5}, {10, 15}}, rect),
            (Pieces{std::vector<Vec2>{{10, 5}, {10, 10}}}));
  EXPECT_TRUE(clip_polyline_to_rect(std::vector<Vec2>{{-5, -1e-9}, {5, -1e-9}}, rect).empty());
  // A segment that just reaches the left side keeps the one parameter t = 1.
  const auto touch = clip_param_range(rect, {-5, 0}, {5, 0}, 0.0, 1.0);
  ASSERT_TRUE(touch);
  EXPECT_EQ(*touch, (std::pair<double, double>{1.0, 1.0}));
}

// A segment that runs out of the square and one that comes back along the
// same line: the one wholly outside yields no piece and so ends the run, even
// though the next piece starts where the last one ended.
TEST(ClipRegion, ASegmentOutsideEndsTheRun) {
  const auto region = build_clip_region(kSquare);
  ASSERT_TRUE(region);
  const std::vector<Vec2> out_and_back{{5, 5}, {15, 5}, {10, 5}, {5, 5}};
  EXPECT_EQ(clip_polyline_to_region(*region, out_and_back),
            (Pieces{std::vector<Vec2>{{5, 5}, {10, 5}}, std::vector<Vec2>{{10, 5}, {5, 5}}}));
}

TEST(ClipRegion, EvenOddContainmentAndCrossings) {
  const auto region = build_clip_region(kSquare);
  ASSERT_TRUE(region);
  EXPECT_TRUE(region_contains(*region, 5, 5));
  EXPECT_FALSE(region_contains(*region, 15, 5));
  const auto t = region_crossings(*region, {-5, 5}, {15, 5});
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NEAR(t[0], 0.25, 1e-12);
  // A ring that runs twice around a hole: the inner square is outside.
  const auto frame = build_clip_region(std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {3, 3}, {3, 7}, {7, 7}, {7, 3}, {3, 3}});
  ASSERT_TRUE(frame);
  EXPECT_TRUE(region_contains(*frame, 1, 5));
  EXPECT_FALSE(region_contains(*frame, 5, 5));
}

// A point on a vertical edge toggles only for crossings strictly to its
// right: the left edge of the square counts as inside, the right edge not.
// Crossings are strictly inside the segment and listed once even where two
// ring edges meet at a corner.
TEST(ClipRegion, BoundaryPointsAndCornerCrossings) {
  const auto region = build_clip_region(kSquare);
  ASSERT_TRUE(region);
  EXPECT_TRUE(region_contains(*region, 0, 5));
  EXPECT_FALSE(region_contains(*region, 10, 5));
  // From a point on the left edge to x = 20: only the right edge at t = 1/2.
  const auto from_edge = region_crossings(*region, {0, 5}, {20, 5});
  ASSERT_EQ(from_edge.size(), 1u);
  EXPECT_NEAR(from_edge[0], 0.5, 1e-12);
  // The diagonal through the corners (0, 0) and (10, 10): t = 1/4 and 3/4.
  const auto diagonal = region_crossings(*region, {-5, -5}, {15, 15});
  ASSERT_EQ(diagonal.size(), 2u);
  EXPECT_NEAR(diagonal[0], 0.25, 1e-12);
  EXPECT_NEAR(diagonal[1], 0.75, 1e-12);
}

// The part of the triangle (5,5), (15,5), (5,6) left of x = 10 has area
// 5 - 1.25 = 3.75, whichever way the clip ring runs.
TEST(ClipRegion, StraddlingTriangleCutByAClockwiseRing) {
  const std::vector<Vec2> straddling{{5, 5}, {15, 5}, {5, 6}};
  for (const bool clockwise : {false, true}) {
    std::vector<Vec2> ring = kSquare;
    if (clockwise) std::reverse(ring.begin(), ring.end());
    const auto region = build_clip_region(ring);
    ASSERT_TRUE(region);
    const auto cut = clip_triangles_to_region(*region, straddling);
    double area = 0.0;
    for (std::size_t i = 0; i + 2 < cut.size(); i += 3)
      area += std::fabs(cross(cut[i + 1] - cut[i], cut[i + 2] - cut[i])) / 2.0;
    EXPECT_NEAR(area, 3.75, 1e-9) << (clockwise ? "clockwise" : "counter-clockwise");
  }
}

// Clipping follows the even-odd rule too: a line across a ring that runs
// twice around a hole keeps the frame and loses the hole, and its outside
// form keeps the hole and what lies beyond the ring.
TEST(ClipRegion, PolylineClipsSkipTheHoleOfAnEvenOddRing) {
  const auto frame = build_clip_region(
      std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {3, 3}, {3, 7}, {7, 7}, {7, 3}, {3, 3}});
  ASSERT_TRUE(frame);
  const std::vector<Vec2> across{{-5, 5}, {15, 5}};
  const auto inside = clip_polyline_to_region(*frame, across);
  ASSERT_EQ(inside.size(), 2u);
  EXPECT_NEAR(inside[0].front().x, 0.0, 1e-9);
  EXPECT_NEAR(inside[0].back().x, 3.0, 1e-9);
  EXPECT_NEAR(inside[1].front().x, 7.0, 1e-9);
  EXPECT_NEAR(inside[1].back().x, 10.0, 1e-9);
  const auto outside = clip_polyline_outside_region(*frame, across);
  ASSERT_EQ(outside.size(), 3u);
  EXPECT_NEAR(outside[1].front().x, 3.0, 1e-9);
  EXPECT_NEAR(outside[1].back().x, 7.0, 1e-9);
  // A segment that misses the region's bounds stays whole outside and gives nothing inside.
  const std::vector<Vec2> far{{20, 20}, {30, 25}};
  EXPECT_TRUE(clip_polyline_to_region(*frame, far).empty());
  const auto whole = clip_polyline_outside_region(*frame, far);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0], far);
  // A point that is not finite ends the run, inside and outside alike: the
  // segments on either side of it make pieces of their own.
  const std::vector<Vec2> broken{{1, 1}, {2, 1}, {std::nan(""), 1}, {8, 1}, {9, 1}};
  EXPECT_EQ(clip_polyline_to_region(*frame, broken),
            (Pieces{std::vector<Vec2>{{1, 1}, {2, 1}}, std::vector<Vec2>{{8, 1}, {9, 1}}}));
  const std::vector<Vec2> broken_far{{20, 20}, {21, 20}, {HUGE_VAL, 20}, {22, 20}, {23, 20}};
  EXPECT_EQ(clip_polyline_outside_region(*frame, broken_far),
            (Pieces{std::vector<Vec2>{{20, 20}, {21, 20}}, std::vector<Vec2>{{22, 20}, {23, 20}}}));
}

TEST(ClipRegion, TrianglesInsideAreKeptAndStraddlingOnesCut) {
  const auto region = build_clip_region(kSquare);
  const std::vector<Vec2> inside{{1, 1}, {2, 1}, {1, 2}};
  EXPECT_EQ(clip_triangles_to_region(*region, inside), inside);
  EXPECT_TRUE(clip_triangles_outside_region(*region, inside).empty());
  const std::vector<Vec2> straddling{{5, 5}, {15, 5}, {5, 6}};
  EXPECT_EQ(clip_triangles_outside_region(*region, straddling), straddling);
  const auto cut = clip_triangles_to_region(*region, straddling);
  ASSERT_FALSE(cut.empty());
  for (const Vec2 p : cut) EXPECT_LE(p.x, 10.0 + 1e-9);
}

TEST(ClipRegion, OutsideLineOfAnInvertedClip) {
  const auto region = build_clip_region(kSquare);
  const auto pieces = clip_line_outside_region(*region, false, {-5, 5}, {1, 0});
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_NEAR(pieces[0].back().x, 0.0, 1e-9);
  EXPECT_NEAR(pieces[1].front().x, 10.0, 1e-9);
  const auto ray = clip_polyline_to_region(*region, std::vector<Vec2>{{5, 5}, {50, 5}});
  ASSERT_EQ(ray.size(), 1u);
  EXPECT_EQ(ray[0].front(), (Vec2{5, 5}));
}

TEST(EvenOddFill, SquaresHolesOverlapsAndBowTies) {
  auto area = [](const std::vector<Vec2>& t) {
    double a = 0.0;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) a += std::fabs(cross(t[i + 1] - t[i], t[i + 2] - t[i])) / 2.0;
    return a;
  };
  const std::vector<std::vector<Vec2>> one{kSquare};
  const auto square = fill_rings_even_odd(one);
  EXPECT_EQ(square.size(), 6u);
  // One band (0, 10), the pair (left edge, right edge): (xa(s), s), (xb(s), s),
  // (xb(r), r), then (xa(s), s), (xb(r), r), (xa(r), r).
  EXPECT_EQ(square, (std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 0}, {10, 10}, {0, 10}}));
  EXPECT_NEAR(area(square), 100.0, 1e-9);
  const std::vector<std::vector<Vec2>> holed{kSquare, {{3, 3}, {7, 3}, {7, 7}, {3, 7}}};
  EXPECT_NEAR(area(fill_rings_even_odd(holed)), 84.0, 1e-9);
  const std::vector<std::vector<Vec2>> overlap{kSquare, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}};
  EXPECT_NEAR(area(fill_rings_even_odd(overlap)), 150.0, 1e-9);
  const std::vector<std::vector<Vec2>> bow{{{0, 0}, {10, 10}, {10, 0}, {0, 10}}};
  EXPECT_NEAR(area(fill_rings_even_odd(bow)), 50.0, 1e-9);
  // The band is split at the crossing height 5 and the lower half comes first.
  const auto bow_fill = fill_rings_even_odd(bow);
  ASSERT_FALSE(bow_fill.empty());
  EXPECT_EQ(bow_fill.front().y, 0.0);
  EXPECT_EQ(bow_fill.back().y, 10.0);
  // A two-point ring is no ring at all.
  const std::vector<std::vector<Vec2>> two{{{0, 0}, {1, 1}}};
  EXPECT_TRUE(fill_rings_even_odd(two).empty());
  const std::vector<std::vector<Vec2>> flat{{{0, 0}, {1, 0}, {2, 0}}};
  EXPECT_TRUE(fill_rings_even_odd(flat).empty());
  // Only the edges that touch the NaN point are lost.
  const std::vector<std::vector<Vec2>> nan_ring{{{0, 0}, {10, 0}, {10, 10}, {std::nan(""), 15}, {0, 10}}};
  EXPECT_NEAR(area(fill_rings_even_odd(nan_ring)), 100.0, 1e-9);
}

// More than 200,000 non-horizontal edges fill nothing; 200,000 still fill.
TEST(EvenOddFill, EdgeLimit) {
  // An odd number of points zigzagging between y = 0 and y = 1: one edge
  // fewer than points, the closing edge being flat.
  auto zigzag = [](std::size_t points) {
    std::vector<Vec2> ring;
    for (std::size_t i = 0; i < points; ++i)
      ring.push_back({static_cast<double>(i), static_cast<double>(i % 2)});
    return ring;
  };
  const std::vector<std::vector<Vec2>> at_limit{zigzag(200'001)};
  EXPECT_FALSE(fill_rings_even_odd(at_limit).empty());
  const std::vector<Vec2> triangle{{-10, 0}, {-9, 0.5}, {-9.5, 1}};  // three edges
  const std::vector<std::vector<Vec2>> over{zigzag(199'999), triangle};
  EXPECT_TRUE(fill_rings_even_odd(over).empty());
}

double triangles_area(std::span<const Vec2> t) {
  double a = 0.0;
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) a += std::fabs(cross(t[i + 1] - t[i], t[i + 2] - t[i])) / 2.0;
  return a;
}

// One call splits bands at most 100,000 times. A group below is one ring
// whose four edges span one band and cross each other pairwise at six
// distinct heights (six splits; the first look at its band finds three of
// them); an hourglass is two edges crossing once (one split). Each sits in a
// band of its own, taken from the bottom up, and a last hourglass is
// measured: while a split is left it is cut at its crossing and fills its two
// lobes (area 50); once they are spent its band is paired as it stands and
// covers 100. A band that finds more crossings than splits are left uses
// only what is left.
TEST(EvenOddFill, CrossingSplitsStopAtTheBudgetOfOneCall) {
  struct Case {
    std::size_t groups;
    std::size_t hourglasses;
    std::size_t groups_after;
    double area;
  };
  const Case cases[] = {
      {16'666, 3, 0, 50.0},   // 99,999 splits before it: it takes the last one
      {16'666, 4, 0, 100.0},  // all 100,000 spent
      {16'666, 3, 1, 100.0},  // the group after wants three and gets the last one
  };
  for (const Case& c : cases) {
    std::vector<std::vector<Vec2>> rings;
    double y = 0.0;
    auto group = [&] {
      // Bottom ends at x 0, 1, 2, 3 and top ends at 3, 2.3, 1.2, 0.
      const double y1 = y + 0.001;
      rings.push_back({{0, y}, {3, y1}, {2.3, y1}, {1, y}, {2, y}, {1.2, y1}, {0, y1}, {3, y}});
      y += 0.002;
    };
    auto hourglass = [&](double size) {
      rings.push_back({{0, y}, {size, y + size}, {0, y + size}, {size, y}});
      y += size + 0.001;
    };
    for (std::size_t i = 0; i < c.groups; ++i) group();
    for (std::size_t i = 0; i < c.hourglasses; ++i) hourglass(0.001);
    for (std::size_t i = 0; i < c.groups_after; ++i) group();
    const double base = y;
    hourglass(10.0);
    const auto triangles = fill_rings_even_odd(rings);
    std::vector<Vec2> last;
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
      if (triangles[i].y >= base && triangles[i + 1].y >= base && triangles[i + 2].y >= base)
        last.insert(last.end(), triangles.begin() + static_cast<std::ptrdiff_t>(i),
                    triangles.begin() + static_cast<std::ptrdiff_t>(i + 3));
    EXPECT_NEAR(triangles_area(last), c.area, 1e-6)
        << c.groups << " groups, " << c.hourglasses << " hourglasses, " << c.groups_after << " groups after";
  }
}

// The output stops as soon as it holds more than 6,000,000 points. The 1500
// rectangles start at rising heights and end together, so band k pairs k + 1
// of them: 1,125,750 trapezoids in all, more than the cap allows.
TEST(EvenOddFill, OutputStopsPastSixMillionPoints) {
  std::vector<std::vector<Vec2>> rings;
  for (int i = 0; i < 1500; ++i) {
    const double x = 2.0 * i;
    const double y = 1e-3 * i;
    rings.push_back({{x, y}, {x + 1, y}, {x + 1, 2}, {x, 2}});
  }
  EXPECT_EQ(fill_rings_even_odd(rings).size(), 6'000'006u);
}

// Construction lines clipped to a rectangle whose four bounds all differ,
// with slanted directions that are not unit vectors, and with base points
// far outside: a line (both ways) or a ray (forward only) still reaches it.
TEST(ClipRect, ConstructionLinesAcrossAnOffsetRectangle) {
  const ClipRect rect{2, -3, 12, 5};
  struct Case {
    const char* name;
    bool ray;
    Vec2 p;
    Vec2 d;
    std::optional<std::array<Vec2, 2>> expected;
  };
  const Case cases[] = {
      {"slanted line", false, {4, 1}, {1, 2}, std::array<Vec2, 2>{Vec2{2, -3}, Vec2{6, 5}}},
      {"slanted ray", true, {4, 1}, {1, 2}, std::array<Vec2, 2>{Vec2{4, 1}, Vec2{6, 5}}},
      {"line from far away", false, {1000, 1}, {-1, 0}, std::array<Vec2, 2>{Vec2{12, 1}, Vec2{2, 1}}},
      {"ray from far away", true, {-500, 4}, {3, 0}, std::array<Vec2, 2>{Vec2{2, 4}, Vec2{12, 4}}},
      {"ray from far away pointing away", true, {-500, 4}, {-3, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto line = clip_line_to_rect(c.ray, rect, c.p, c.d);
    ASSERT_EQ(line.has_value(), c.expected.has_value()) << c.name;
    if (!line) continue;
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR((*line)[i].x, (*c.expected)[i].x, 1e-9) << c.name << " " << i;
      EXPECT_NEAR((*line)[i].y, (*c.expected)[i].y, 1e-9) << c.name << " " << i;
    }
  }
}

// The reach of a construction line is measured from the rectangle's own
// centre: a base point that lies where the centre would be if one of its
// coordinates came from the other axis is 1000 units from the real centre, so
// the line must still reach the rectangle 995 to 1005 units away. Rectangle
// 1000..1010 x 0..10 has centre (1005, 5); 0..10 x 1000..1010 has (5, 1005).
TEST(ClipRect, ConstructionLineReachIsMeasuredFromTheRectangleCentre) {
  struct Case {
    const char* name;
    ClipRect rect;
    bool ray;
    Vec2 d;
    std::array<Vec2, 2> expected;
  };
  const Vec2 p{1005, 1005};
  const Case cases[] = {
      {"line down through a rectangle far along x", ClipRect{1000, 0, 1010, 10}, false, {0, -1},
       {Vec2{1005, 10}, Vec2{1005, 0}}},
      {"ray down through a rectangle far along x", ClipRect{1000, 0, 1010, 10}, true, {0, -2},
       {Vec2{1005, 10}, Vec2{1005, 0}}},
      {"line left through a rectangle far along y", ClipRect{0, 1000, 10, 1010}, false, {-1, 0},
       {Vec2{10, 1005}, Vec2{0, 1005}}},
      {"ray left through a rectangle far along y", ClipRect{0, 1000, 10, 1010}, true, {-4, 0},
       {Vec2{10, 1005}, Vec2{0, 1005}}},
  };
  for (const Case& c : cases) {
    const auto line = clip_line_to_rect(c.ray, c.rect, p, c.d);
    ASSERT_TRUE(line) << c.name;
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR((*line)[i].x, c.expected[i].x, 1e-9) << c.name << " " << i;
      EXPECT_NEAR((*line)[i].y, c.expected[i].y, 1e-9) << c.name << " " << i;
    }
  }
}

// Polygons cut by the sides of a rectangle whose four bounds all differ:
// each side cuts against its own bound.
TEST(ClipRect, PolygonsCutByEachSideOfAnOffsetRectangle) {
  const ClipRect rect{2, -3, 12, 5};
  struct Case {
    const char* name;
    std::vector<Vec2> polygon;
    std::vector<Vec2> corners;
  };
  const Case cases[] = {
      {"across the bottom", {{4, -6}, {8, 0}, {4, 0}}, {{4, -3}, {6, -3}, {8, 0}, {4, 0}}},
      {"across the left and the top", {{0, 0}, {6, 0}, {6, 8}}, {{2, 0}, {6, 0}, {6, 5}, {3.75, 5}, {2, 8.0 / 3.0}}},
      {"across the right", {{10, 0}, {16, 0}, {10, 4}}, {{10, 0}, {12, 0}, {12, 8.0 / 3.0}, {10, 4}}},
  };
  for (const Case& c : cases) {
    const std::vector<Vec2> poly = clip_polygon_to_rect(c.polygon, rect);
    ASSERT_EQ(poly.size(), c.corners.size()) << c.name;
    for (const Vec2 corner : c.corners) {
      const bool found = std::any_of(poly.begin(), poly.end(), [&](Vec2 p) { return distance(p, corner) <= 1e-9; });
      EXPECT_TRUE(found) << c.name << ": " << corner.x << " " << corner.y;
    }
  }
}

// A triangle with one corner outside is cut, not kept whole: what is left is
// the part below the top side (the triangle of area 36 less the tip of area 4
// above y = 10).
TEST(ClipRect, TriangleWithOneCornerOutsideIsCut) {
  const std::vector<Vec2> tri{{2, 2}, {8, 2}, {5, 14}};
  const std::vector<Vec2> cut = clip_triangles_to_rect(tri, ClipRect{0, 0, 10, 10});
  ASSERT_FALSE(cut.empty());
  ASSERT_EQ(cut.size() % 3, 0u);
  double area = 0.0;
  for (std::size_t i = 0; i + 2 < cut.size(); i += 3)
    area += std::fabs(cross(cut[i + 1] - cut[i], cut[i + 2] - cut[i])) / 2.0;
  EXPECT_NEAR(area, 32.0, 1e-9);
  for (const Vec2 p : cut) EXPECT_LE(p.y, 10.0 + 1e-12);
}

// The outside of a clip along a ray starts at the ray's base point; a line
// runs far out on both sides.
TEST(ClipRegion, OutsideRayStartsAtItsBasePoint) {
  const auto region = build_clip_region(kSquare);
  ASSERT_TRUE(region);
  const auto ray = clip_line_outside_region(*region, true, {-5, 3}, {2, 0});
  ASSERT_EQ(ray.size(), 2u);
  EXPECT_EQ(ray[0].front(), (Vec2{-5, 3}));
  EXPECT_NEAR(ray[0].back().x, 0.0, 1e-9);
  EXPECT_NEAR(ray[1].front().x, 10.0, 1e-9);
  EXPECT_GT(ray[1].back().x, 1000.0);
  const auto line = clip_line_outside_region(*region, false, {-5, 3}, {2, 0});
  ASSERT_EQ(line.size(), 2u);
  EXPECT_LT(line[0].front().x, -1000.0);
}

// The line runs out by L = (distance to the bounds' centre + width + height) * 4
// + 1,000,000 on each side: both the width and the height of a long, thin region
// count. Through the centre of a 1 by 1e8 region (either way round), L is
// (0 + 1 + 1e8) * 4 + 1e6 = 401000004.
TEST(ClipRegion, OutsideLineRunsPastBothSidesOfALongThinRegion) {
  const struct {
    std::vector<Vec2> ring;
    Vec2 base;
    Vec2 direction;
  } cases[] = {
      {{{0, 0}, {1, 0}, {1, 1e8}, {0, 1e8}}, {0.5, 5e7}, {0, 1}},
      {{{0, 0}, {1e8, 0}, {1e8, 1}, {0, 1}}, {5e7, 0.5}, {1, 0}},
  };
  for (const auto& c : cases) {
    const auto region = build_clip_region(c.ring);
    ASSERT_TRUE(region);
    const auto pieces = clip_line_outside_region(*region, false, c.base, c.direction);
    ASSERT_EQ(pieces.size(), 2u);
    const double along_start = dot(pieces[0].front() - c.base, c.direction);
    const double along_end = dot(pieces[1].back() - c.base, c.direction);
    EXPECT_NEAR(along_start, -401000004.0, 1e-3);
    EXPECT_NEAR(dot(pieces[0].back() - c.base, c.direction), -5e7, 1e-3);
    EXPECT_NEAR(dot(pieces[1].front() - c.base, c.direction), 5e7, 1e-3);
    EXPECT_NEAR(along_end, 401000004.0, 1e-3);
  }
}

}  // namespace
}  // namespace vorn::geom
