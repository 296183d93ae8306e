/*
 * Checks two steps that turn an arrowhead's name into drawable points: a lookup from name to kind,
 * and a generator that takes kind, tip, direction and size. The generator's result has two parts,
 * open or closed point runs in polylines and a flat list in triangles where three points in a row
 * make one triangle. Point order is checked as well as position, so reordering a shape's points
 * breaks tests even when the picture stays the same. The tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "vorn/geom/arrowhead.h"

namespace vorn::geom {
namespace {

// The lookup ignores letter case, leading underscores, blanks around and inside the name, and
// hyphens, so these spellings meet in one table entry. A name that is not in the table gives
// ClosedFilled and not an error.
TEST(Arrowhead, NamesNormalise) {
  EXPECT_EQ(arrowhead_kind_by_name("__dotsmall"), ArrowheadKind::DotSmall);
  EXPECT_EQ(arrowhead_kind_by_name("  DotSmall  "), ArrowheadKind::DotSmall);
  EXPECT_EQ(arrowhead_kind_by_name("Dot Small"), ArrowheadKind::DotSmall);
  EXPECT_EQ(arrowhead_kind_by_name("_ClosedBlank"), ArrowheadKind::ClosedBlank);
  EXPECT_EQ(arrowhead_kind_by_name("closed-blank"), ArrowheadKind::ClosedBlank);
  EXPECT_EQ(arrowhead_kind_by_name("_Open 90"), ArrowheadKind::Open90);
  // The bare word means the blank box; the filled one must be named in full.
  EXPECT_EQ(arrowhead_kind_by_name("BOX"), ArrowheadKind::BoxBlank);
  EXPECT_EQ(arrowhead_kind_by_name("BoxFilled"), ArrowheadKind::BoxFilled);
  EXPECT_EQ(arrowhead_kind_by_name(""), ArrowheadKind::ClosedFilled);
  EXPECT_EQ(arrowhead_kind_by_name("something"), ArrowheadKind::ClosedFilled);
}

// Every name of the lookup table, in the writing a drawing may give it.
TEST(Arrowhead, EveryTableNameGivesItsKind) {
  // Several names may share a kind, as _Tick and Architectural Tick do. The last two rows are edge
  // cases: a no-break space and an ideographic space are stripped like plain blanks, and _Open 45
  // must fall back to ClosedFilled, which shows that a known beginning such as _Open is not enough
  // for a match.
  const std::pair<const char*, ArrowheadKind> cases[] = {
      {"_ClosedFilled", ArrowheadKind::ClosedFilled},
      {"_Filled", ArrowheadKind::ClosedFilled},
      {"_ClosedBlank", ArrowheadKind::ClosedBlank},
      {"_Blank", ArrowheadKind::ClosedBlank},
      {"_Closed", ArrowheadKind::Closed},
      {"_Dot", ArrowheadKind::Dot},
      {"_DotSmall", ArrowheadKind::DotSmall},
      {"_DotBlank", ArrowheadKind::DotBlank},
      {"_Oblique", ArrowheadKind::Oblique},
      {"_ArchTick", ArrowheadKind::ArchTick},
      {"_Tick", ArrowheadKind::ArchTick},
      {"Architectural Tick", ArrowheadKind::ArchTick},
      {"_Open", ArrowheadKind::Open},
      {"_Open90", ArrowheadKind::Open90},
      {"Right Angle", ArrowheadKind::Open90},
      {"_Open30", ArrowheadKind::Open30},
      {"_Origin", ArrowheadKind::Origin},
      {"Origin Indicator", ArrowheadKind::Origin},
      {"_Origin2", ArrowheadKind::Origin2},
      {"Origin Indicator 2", ArrowheadKind::Origin2},
      {"_Small", ArrowheadKind::Small},
      {"_BoxFilled", ArrowheadKind::BoxFilled},
      {"_BoxBlank", ArrowheadKind::BoxBlank},
      {"_DatumFilled", ArrowheadKind::DatumFilled},
      {"Datum Triangle Filled", ArrowheadKind::DatumFilled},
      {"_DatumBlank", ArrowheadKind::DatumBlank},
      {"Datum Triangle", ArrowheadKind::DatumBlank},
      {"_Integral", ArrowheadKind::Integral},
      {"_None", ArrowheadKind::None},
      {"\u00A0_None\u3000", ArrowheadKind::None},
      {"_Open 45", ArrowheadKind::ClosedFilled},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(arrowhead_kind_by_name(name), kind) << name;
}

TEST(Arrowhead, ClosedFilledTriangle) {
  const auto g = arrowhead_geometry(ArrowheadKind::ClosedFilled, {0, 0}, {1, 0}, 6.0);
  EXPECT_TRUE(g.polylines.empty());
  // The order is tip, then the base corner left of the direction, then the right one. Size 6 puts
  // the base 6 behind the tip and each corner 6/6 = 1 off the shaft.
  EXPECT_EQ(g.triangles, (std::vector<Vec2>{{0, 0}, {-6, 1}, {-6, -1}}));
  // The sign of the size is dropped, and a zero, infinite or NaN direction is replaced by +x, so
  // these four calls must give exactly the triangle above.
  EXPECT_EQ(arrowhead_geometry(ArrowheadKind::ClosedFilled, {0, 0}, {1, 0}, -6.0).triangles, g.triangles);
  EXPECT_EQ(arrowhead_geometry(ArrowheadKind::ClosedFilled, {0, 0}, {0, 0}, 6.0).triangles, g.triangles);
  EXPECT_EQ(arrowhead_geometry(ArrowheadKind::ClosedFilled, {0, 0}, {INFINITY, 0}, 6.0).triangles, g.triangles);
  EXPECT_EQ(arrowhead_geometry(ArrowheadKind::ClosedFilled, {0, 0}, {0, NAN}, 6.0).triangles, g.triangles);
}

TEST(Arrowhead, ObliqueAndNone) {
  const auto g = arrowhead_geometry(ArrowheadKind::Oblique, {0, 0}, {1, 0}, 2.0);
  ASSERT_EQ(g.polylines.size(), 1u);
  const double k = 1.0 / std::sqrt(2.0);
  // The stroke reaches s/2 = 1 to each side of the tip along the shaft direction turned by 45
  // degrees, so it runs from (-k, -k) to (k, k).
  EXPECT_NEAR(g.polylines[0][0].x, -k, 1e-12);
  EXPECT_NEAR(g.polylines[0][1].y, k, 1e-12);
  const auto none = arrowhead_geometry(ArrowheadKind::None, {0, 0}, {1, 0}, 2.0);
  EXPECT_TRUE(none.polylines.empty() && none.triangles.empty());
}

TEST(Arrowhead, ShapesHaveTheirPointCounts) {
  // 72 points are 24 triangles of three points, one for each step around the disc.
  EXPECT_EQ(arrowhead_geometry(ArrowheadKind::Dot, {0, 0}, {1, 0}, 1).triangles.size(), 72u);
  // The filled discs: radius s/4 for dot, s/8 for dot small, centred on the tip.
  for (const auto& [kind, radius] : {std::pair{ArrowheadKind::Dot, 2.0}, std::pair{ArrowheadKind::DotSmall, 1.0}}) {
    const auto disc = arrowhead_geometry(kind, {1, 2}, {0, 1}, 8).triangles;
    ASSERT_EQ(disc.size(), 72u);
    // Each fan triangle needs the centre, so the list opens with the tip, followed by the rim
    // point at angle 0. That rim point lies towards +x although the direction is +y: discs do not
    // turn with the arrow.
    EXPECT_EQ(disc[0], (Vec2{1, 2}));
    EXPECT_EQ(disc[1], (Vec2{1 + radius, 2}));
  }
  EXPECT_EQ(arrowhead_geometry(ArrowheadKind::Origin2, {0, 0}, {1, 0}, 1).polylines.size(), 2u);
  EXPECT_EQ(arrowhead_geometry(ArrowheadKind::BoxBlank, {0, 0}, {1, 0}, 1).polylines[0].size(), 5u);
  // The blank box: half side s/4 about the tip, closed back at its first corner.
  EXPECT_EQ(arrowhead_geometry(ArrowheadKind::BoxBlank, {0, 0}, {1, 0}, 1).polylines[0],
            (std::vector<Vec2>{{-0.25, -0.25}, {0.25, -0.25}, {0.25, 0.25}, {-0.25, 0.25}, {-0.25, -0.25}}));
  EXPECT_EQ(arrowhead_geometry(ArrowheadKind::Integral, {0, 0}, {1, 0}, 1).polylines[0].size(), 17u);
  const auto open = arrowhead_geometry(ArrowheadKind::Open, {0, 0}, {1, 0}, 1);
  EXPECT_LT(open.polylines[0][0].y, 0.0);  // back and down first
  EXPECT_GT(open.polylines[0][2].y, 0.0);
}

TEST(Arrowhead, OpenArmsScaleWithTheSize) {
  // Both arms of an open arrow are as long as the size, mirrored about the shaft.
  const auto open = arrowhead_geometry(ArrowheadKind::Open30, {1, 1}, {1, 0}, 4);
  ASSERT_EQ(open.polylines.size(), 1u);
  ASSERT_EQ(open.polylines[0].size(), 3u);
  const std::vector<Vec2>& arms = open.polylines[0];
  // The two factors are the cosine and sine of 15 degrees, half the opening angle of 30. The arm
  // end is thus at about (-2.864, -0.035), which is 4 away from the tip (1, 1).
  EXPECT_NEAR(arms[0].x, 1 - 4 * 0.9659258262890683, 1e-12);
  EXPECT_NEAR(arms[0].y, 1 - 4 * 0.25881904510252074, 1e-12);
  EXPECT_EQ(arms[1], (Vec2{1, 1}));
  EXPECT_NEAR(arms[2].x, 1 - 4 * 0.9659258262890683, 1e-12);
  EXPECT_NEAR(arms[2].y, 1 + 4 * 0.25881904510252074, 1e-12);
}

// Each shape's points at the tip, from the shape table; directions and sizes
// chosen so that the expected points can be read off by hand.
TEST(Arrowhead, ShapePointsAtTheTip) {
  const double k = 1.0 / std::sqrt(2.0);
  using Points = std::vector<Vec2>;
  // Both point lists are compared for every case, so a list left empty here states that the shape
  // must not produce that kind of output.
  struct Case {
    const char* name;
    ArrowheadKind kind;
    Vec2 direction;
    double size;
    std::vector<Points> polylines;
    Points triangles;
  };
  // Worked rows: small at size 6 is drawn as size 3, so its corners are 3/6 = 0.5 off the shaft.
  // For the oblique row, (-k, -k) turned by 45 degrees is (0, -1); the stroke must still start at
  // (0, -1) and end at (0, 1), so the axis used is the opposite one, (0, 1). The filled box does
  // turn with the arrow: with direction +y its first corner, behind and to the right, is (1, -1).
  const Case cases[] = {
      {"small is closed filled at half the size", ArrowheadKind::Small, {1, 0}, 6, {}, {{0, 0}, {-3, 0.5}, {-3, -0.5}}},
      {"closed adds the shaft from the base to the tip", ArrowheadKind::Closed, {1, 0}, 6,
       {{{0, 0}, {-6, 1}, {-6, -1}, {0, 0}}, {{-6, 0}, {0, 0}}}, {}},
      {"oblique along -x-y takes the axis whose sign rule flips it", ArrowheadKind::Oblique, {-k, -k}, 2,
       {{{0, -1}, {0, 1}}}, {}},
      {"open 90 has arms of size/sqrt 2 at 45 degrees", ArrowheadKind::Open90, {1, 0}, 2,
       {{{-1, -1}, {0, 0}, {-1, 1}}}, {}},
      {"box filled is a square of side size/2 centred on the tip", ArrowheadKind::BoxFilled, {0, 1}, 4, {},
       {{1, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, 1}, {-1, -1}}},
      {"datum triangle filled stands on the tip", ArrowheadKind::DatumFilled, {1, 0}, 2, {},
       {{0, 1}, {0, -1}, {-2, 0}}},
      {"datum triangle blank closes its three points", ArrowheadKind::DatumBlank, {1, 0}, 2,
       {{{0, 1}, {0, -1}, {-2, 0}, {0, 1}}}, {}},
      {"a bad size puts every point on the tip", ArrowheadKind::ClosedFilled, {1, 0}, std::nan(""), {},
       {{0, 0}, {0, 0}, {0, 0}}},
  };
  // Compares in order and rejects a different number of points first, which also keeps the
  // indexing in range. The tolerance absorbs the rounding from the factors of 1/sqrt 2.
  auto near = [](const Points& got, const Points& want) {
    if (got.size() != want.size()) return false;
    for (std::size_t i = 0; i < got.size(); ++i)
      if (std::fabs(got[i].x - want[i].x) > 1e-12 || std::fabs(got[i].y - want[i].y) > 1e-12) return false;
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto g = arrowhead_geometry(c.kind, {0, 0}, c.direction, c.size);
    // Must stop the test on a mismatch, because the loop below indexes both lists by the expected
    // count.
    ASSERT_EQ(g.polylines.size(), c.polylines.size());
    for (std::size_t i = 0; i < c.polylines.size(); ++i) EXPECT_TRUE(near(g.polylines[i], c.polylines[i])) << i;
    EXPECT_TRUE(near(g.triangles, c.triangles));
  }

  // The architectural tick is a bar of length s and thickness s/8 along the
  // oblique axis: two triangles of total area s * s/8.
  const auto tick = arrowhead_geometry(ArrowheadKind::ArchTick, {0, 0}, {1, 0}, 16);
  ASSERT_EQ(tick.triangles.size(), 6u);
  double area = 0.0;
  // Half the cross product of two edges is a triangle's area; the absolute value makes the sum
  // independent of the winding. For size 16 the bar is 16 by 2, hence 32.
  for (std::size_t i = 0; i < 6; i += 3)
    area += std::fabs(cross(tick.triangles[i + 1] - tick.triangles[i], tick.triangles[i + 2] - tick.triangles[i])) / 2;
  EXPECT_NEAR(area, 32.0, 1e-9);
  // The area alone would not fix the bar's place. F is half the length along the axis, 8 * (k, k)
  // = (4, 4) * sqrt 2, and K half the thickness across it, (-0.5, 0.5) * sqrt 2. Taking both from
  // the tip at the origin gives (-3.5, -4.5) * sqrt 2.
  EXPECT_NEAR(tick.triangles[0].x, -3.5 * std::sqrt(2.0), 1e-12);  // T - F - K
  EXPECT_NEAR(tick.triangles[0].y, -4.5 * std::sqrt(2.0), 1e-12);

  // The integral sign runs from T - (s/2)w to T + (s/2)w and bulges 0.12 s
  // across the axis at a quarter of its length.
  const auto integral = arrowhead_geometry(ArrowheadKind::Integral, {0, 0}, {1, 0}, 2);
  ASSERT_EQ(integral.polylines.size(), 1u);
  const Points& curve = integral.polylines[0];
  ASSERT_EQ(curve.size(), 17u);
  // Of the 16 steps, index 8 is the middle and must pass through the tip, and index 12 is halfway
  // from there to the end. There the axis gives (0.5k, 0.5k) and the bulge 0.12 * 2 = 0.24 across
  // it adds (-0.24k, 0.24k), together (0.26k, 0.74k).
  EXPECT_TRUE(near({curve.front(), curve[8], curve[12], curve.back()},
                   {{-k, -k}, {0, 0}, {0.26 * k, 0.74 * k}, {k, k}}));

  // Circles: 24 segments from angle 0 back to it.
  const auto blank = arrowhead_geometry(ArrowheadKind::DotBlank, {1, 2}, {1, 0}, 4);
  ASSERT_EQ(blank.polylines.size(), 1u);
  ASSERT_EQ(blank.polylines[0].size(), 25u);
  // The radius is 4/4 = 1, so the start is one unit to the right of the tip (1, 2).
  EXPECT_EQ(blank.polylines[0].front(), (Vec2{2, 2}));
  EXPECT_EQ(blank.polylines[0].back(), blank.polylines[0].front());
}

// Origin indicator and origin indicator 2: circles of radius s/2, then s/4,
// centred on the tip; each starts at angle 0 and closes on itself.
TEST(Arrowhead, OriginIndicatorCirclesAndTheirRadii) {
  struct Case {
    ArrowheadKind kind;
    std::vector<double> radii;
  };
  // Size 6 gives radii 6/2 = 3 and 6/4 = 1.5, and the outer circle must come first.
  const Case cases[] = {{ArrowheadKind::Origin, {3.0}}, {ArrowheadKind::Origin2, {3.0, 1.5}}};
  for (const Case& c : cases) {
    // The slanted direction and the off-origin tip show that the start point follows the tip but
    // not the direction: the outer circle begins at (-2 + 3, 5) = (1, 5).
    const auto g = arrowhead_geometry(c.kind, {-2, 5}, {0.6, 0.8}, 6);
    ASSERT_EQ(g.polylines.size(), c.radii.size());
    EXPECT_TRUE(g.triangles.empty());
    for (std::size_t i = 0; i < c.radii.size(); ++i) {
      const std::vector<Vec2>& circle = g.polylines[i];
      ASSERT_EQ(circle.size(), 25u);
      EXPECT_EQ(circle.front(), (Vec2{-2 + c.radii[i], 5}));
      // Exact equality is wanted here, since the outline is closed only by its last point
      // repeating the first.
      EXPECT_EQ(circle.back(), circle.front());
      for (const Vec2 p : circle) EXPECT_NEAR(distance(p, {-2, 5}), c.radii[i], 1e-12);
    }
  }
}

}  // namespace
}  // namespace vorn::geom
