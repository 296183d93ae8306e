// Hatches as release 12 primitives: solid bands, pattern pieces and the
// boundary outline, with the limits that switch to the outline.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "io/dxf/writer/r12/r12_curve_sampling.h"

namespace kestrand {
namespace {

// Builds small hatches, passes them to hatch_to_r12_entities and checks the returned pieces by
// type, count, order and coordinates. The first helpers supply a square boundary and a hatch
// around it; a test then replaces the boundary, the fill flag or the pattern families before the
// call. Fills are expected as Solid pieces, pattern lines as Line pieces, zero dashes as Point
// pieces, and a fill or pattern past the limits as one Line per boundary edge.
HatchBoundaryPath r12_square_path(double lo, double hi) {
  PolylineEdge edge;
  edge.vertices = {{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}};
  edge.closed = true;
  HatchBoundaryPath path;
  path.edges = {edge};
  return path;
}

// The common values are recognisable, so a test can tell what a piece inherits: layer and colour
// carry over, while the handle comes out as 0.
Hatch r12_square_hatch(bool solid) {
  Hatch hatch;
  hatch.common.handle = 0x40;
  hatch.common.layer = "Fill";
  hatch.common.color = CadColor::index(3);
  hatch.solid_fill = solid;
  hatch.pattern_name = solid ? "SOLID" : "USER";
  hatch.boundary_paths = {r12_square_path(0, 10)};
  return hatch;
}

// The angle is in radians and offset is the step from one line of the family to the next. Dashes
// run along the line from base: a positive length draws, a negative one is a gap, 0 is a dot, and
// an empty list is a continuous line.
HatchPatternLine r12_family(double angle, Point2d base, Point2d offset, std::vector<double> dashes) {
  HatchPatternLine line;
  line.angle = angle;
  line.base_point = base;
  line.offset = offset;
  line.dashes = std::move(dashes);
  return line;
}

std::vector<Vector3> r12_corners(const CadEntity& entity) {
  const Solid* s = entity.get_if<Solid>();
  if (s == nullptr) return {};
  return {s->corner1, s->corner2, s->corner3, s->corner4};
}

TEST(R12HatchExplode, SolidBands) {
  Hatch square = r12_square_hatch(true);
  square.elevation = 2.0;
  const std::vector<CadEntity> one = hatch_to_r12_entities(square);
  ASSERT_EQ(one.size(), 1u);
  // The third corner lies above the first and the fourth above the second; a SOLID takes its
  // corners crosswise, and going round the square would draw a bow tie.
  const std::vector<Vector3> expected = {{0, 0, 2}, {10, 0, 2}, {0, 10, 2}, {10, 10, 2}};
  EXPECT_EQ(r12_corners(one[0]), expected);
  EXPECT_EQ(one[0].common().handle, 0u);
  EXPECT_EQ(one[0].common().layer.view(), "Fill");
  EXPECT_EQ(one[0].common().color, CadColor::index(3));
  EXPECT_FALSE(one[0].get_if<Solid>()->is_trace);

  Hatch triangle = r12_square_hatch(true);
  PolylineEdge edge;
  edge.vertices = {{0, 0, 0}, {10, 0, 0}, {5, 10, 0}};
  edge.closed = true;
  triangle.boundary_paths[0].edges = {edge};
  const std::vector<CadEntity> tri = hatch_to_r12_entities(triangle);
  ASSERT_EQ(tri.size(), 1u);
  const std::vector<Vector3> apex = {{0, 0, 0}, {10, 0, 0}, {5, 10, 0}, {5, 10, 0}};
  EXPECT_EQ(r12_corners(tri[0]), apex);

  Hatch holed = r12_square_hatch(true);
  holed.boundary_paths.push_back(r12_square_path(2, 8));
  const std::vector<CadEntity> bands = hatch_to_r12_entities(holed);
  // The hole cuts the square at y = 2 and y = 8. Between these heights one band covers x from 0 to
  // 2 and another x from 8 to 10.
  ASSERT_EQ(bands.size(), 4u) << "bottom, two beside the hole, top";
  EXPECT_EQ(r12_corners(bands[1])[0], (Vector3{0, 2, 0}));
  EXPECT_EQ(r12_corners(bands[1])[1], (Vector3{2, 2, 0}));
  EXPECT_EQ(r12_corners(bands[2])[0], (Vector3{8, 2, 0}));

  Hatch by_name = r12_square_hatch(false);
  by_name.pattern_name = "solid";
  EXPECT_TRUE(hatch_to_r12_entities(by_name)[0].is<Solid>());
  by_name.pattern_lines = {r12_family(0, {0, 0}, {0, 1}, {})};
  EXPECT_TRUE(hatch_to_r12_entities(by_name)[0].is<Line>()) << "pattern lines win over the name";
}

TEST(R12HatchExplode, PatternLinesUseHalfOpenSegments) {
  Hatch hatch = r12_square_hatch(false);
  hatch.pattern_lines = {r12_family(0, {0, 0}, {0, 1}, {})};
  const std::vector<CadEntity> lines = hatch_to_r12_entities(hatch);
  // Lines at y = 0 to 10 meet the square, but those at 0 and 10 run along its edges and give no
  // piece, which leaves y = 1 to 9.
  ASSERT_EQ(lines.size(), 9u);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const Line* line = lines[k].get_if<Line>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->start, (Vector3{0, static_cast<double>(k + 1), 0}));
    EXPECT_EQ(line->end, (Vector3{10, static_cast<double>(k + 1), 0}));
  }
}

TEST(R12HatchExplode, SlantedLinesCrossACircleAsChords) {
  Hatch hatch = r12_square_hatch(false);
  HatchBoundaryPath circle;
  circle.edges = {CircularArcEdge{{0, 0}, 10.0, 0.0, 0.0, true}};
  hatch.boundary_paths = {circle};
  const double c = std::cos(0.7853981633974483);
  const double s = std::sin(0.7853981633974483);
  // The offset is the unit normal of the 45 degree direction, so neighbouring lines are 1 unit
  // apart.
  hatch.pattern_lines = {r12_family(0.7853981633974483, {0, 0}, {-s, c}, {})};
  // The lines 10 units off the centre touch the sampled circle at a vertex,
  // which rounding may turn into a chord of no length.
  const std::vector<CadEntity> pieces = hatch_to_r12_entities(hatch);
  std::vector<const Line*> chords;
  for (const CadEntity& piece : pieces) {
    ASSERT_TRUE(piece.is<Line>());
    if (piece.get_if<Line>()->start.distance(piece.get_if<Line>()->end) > 1e-3) chords.push_back(piece.get_if<Line>());
  }
  ASSERT_EQ(chords.size(), 19u) << "one chord per line 9 units either side of the centre";
  for (std::size_t i = 0; i < chords.size(); ++i) {
    const Line* line = chords[i];
    const double v = static_cast<double>(i) - 9.0;
    // A line v units from the centre has a chord of 20 for v = 0 and about 8.72 for v = 9. The
    // tolerance allows for the circle being sampled into straight segments.
    EXPECT_NEAR(line->start.distance(line->end), 2.0 * std::sqrt(100.0 - v * v), 0.15) << v;
    EXPECT_NEAR(std::hypot(line->start.x, line->start.y), 10.0, 0.01);
  }
}

// Slanted lines over a square far from the family's base point: every line
// that crosses the square gives its chord, whatever the square's x offset.
TEST(R12HatchExplode, SlantedLinesAwayFromTheBasePoint) {
  Hatch hatch = r12_square_hatch(false);
  hatch.boundary_paths = {r12_square_path(100, 110)};
  const double angle = 0.7853981633974483;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // Line k is y - x = k * sqrt(2) + 0.5; the square holds |y - x| < 10, so k = -7..6.
  hatch.pattern_lines = {r12_family(angle, {0, 0.5}, {-s, c}, {})};
  const std::vector<CadEntity> pieces = hatch_to_r12_entities(hatch);
  ASSERT_EQ(pieces.size(), 14u);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Line* line = pieces[i].get_if<Line>();
    ASSERT_NE(line, nullptr) << i;
    // Piece 0 belongs to k = -7, where d is about -9.4; k = -8 would give -10.8 and k = 7 would
    // give 10.4, both outside. The 0.5 in the base point keeps the line k = 0 off the square's
    // corners.
    const double d = std::sqrt(2.0) * (static_cast<double>(i) - 7.0) + 0.5;
    EXPECT_NEAR(line->start.y - line->start.x, d, 1e-9) << i;
    EXPECT_NEAR(line->start.distance(line->end), (10.0 - std::fabs(d)) * std::sqrt(2.0), 1e-9) << i;
  }
}

// One line family along y = 5 over a boundary whose crossings are x = a and x = b.
std::vector<CadEntity> r12_dashes_over(double a, double b, std::vector<double> dashes) {
  Hatch hatch = r12_square_hatch(false);
  PolylineEdge edge;
  edge.vertices = {{a, 0, 0}, {b, 0, 0}, {b, 10, 0}, {a, 10, 0}};
  edge.closed = true;
  hatch.boundary_paths[0].edges = {edge};
  // The spacing of 100 leaves y = 5 as the one line inside the boundary. Dashes are counted from x
  // = 0, the base point, and not from the crossing at a.
  hatch.pattern_lines = {r12_family(0, {0, 5}, {0, 100}, std::move(dashes))};
  return hatch_to_r12_entities(hatch);
}

TEST(R12HatchExplode, DashWalk) {
  const std::vector<CadEntity> dashed = r12_dashes_over(0.5, 7, {2, -1});
  ASSERT_EQ(dashed.size(), 3u);
  // The period is 3, so dashes cover 0 to 2, 3 to 5 and 6 to 8; the crossings at 0.5 and 7 trim
  // the first and the last.
  const double expected[3][2] = {{0.5, 2}, {3, 5}, {6, 7}};
  for (int i = 0; i < 3; ++i) {
    const Line* line = dashed[i].get_if<Line>();
    ASSERT_NE(line, nullptr) << i;
    EXPECT_EQ(line->start.x, expected[i][0]);
    EXPECT_EQ(line->end.x, expected[i][1]);
  }
  const std::vector<CadEntity> dots = r12_dashes_over(0.5, 3.5, {0, -1});
  ASSERT_EQ(dots.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const Point* dot = dots[i].get_if<Point>();
    ASSERT_NE(dot, nullptr) << "a zero length is a dot: " << i;
    EXPECT_EQ(dot->location, (Vector3{i + 1.0, 5, 0}));
  }
}

TEST(R12HatchExplode, OutlineFallbacks) {
  const auto is_outline = [](const std::vector<CadEntity>& pieces) {
    if (pieces.size() != 4) return false;
    for (const CadEntity& piece : pieces) {
      const Line* line = piece.get_if<Line>();
      if (line == nullptr || (line->start.x != line->end.x && line->start.y != line->end.y)) return false;
    }
    return true;
  };
  Hatch plain = r12_square_hatch(false);
  EXPECT_TRUE(is_outline(hatch_to_r12_entities(plain))) << "no fill and no pattern";
  Hatch parallel = r12_square_hatch(false);
  parallel.pattern_lines = {r12_family(0, {0, 0}, {1, 0}, {})};
  EXPECT_TRUE(is_outline(hatch_to_r12_entities(parallel))) << "spacing 0 gives no piece";
  Hatch dense = r12_square_hatch(false);
  dense.pattern_lines = {r12_family(0, {0, 0}, {0, 1e-5}, {})};
  EXPECT_TRUE(is_outline(hatch_to_r12_entities(dense))) << "too many lines";
  Hatch many = r12_square_hatch(false);
  // About 100 lines of 10 units, each with a period of 0.001, come to nearly a million dashes,
  // although the number of lines alone is small.
  many.pattern_lines = {r12_family(0, {0, 0}, {0, 0.1}, {0.0005, -0.0005})};
  EXPECT_TRUE(is_outline(hatch_to_r12_entities(many))) << "too many pieces";
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(is_outline(r12_dashes_over(0.5, 7, {inf, -1}))) << "a period that is not finite";
  EXPECT_TRUE(is_outline(r12_dashes_over(0.5, 7, {nan, -1}))) << "a period that is not a number";
  // Doubles near 1e17 are 16 apart, so adding a dash of 1 leaves the position unchanged and a
  // plain walk along the line would not end.
  EXPECT_TRUE(is_outline(r12_dashes_over(1e17, 1e17 + 64, {1, -1}))) << "dashes that do not move the walk";
  EXPECT_TRUE(is_outline(r12_dashes_over(0.5, 7, {-1e-10}))) << "gaps alone draw nothing";

  // A solid fill of more than 200000 bands: a comb of 100001 teeth.
  Hatch comb = r12_square_hatch(true);
  PolylineEdge edge;
  // Each step of 1 in y starts a new band: the vertices reach from y = 0 to 200003, which makes
  // 200003 bands, just past the limit.
  for (int i = 0; i <= 100001; ++i) {
    edge.vertices.push_back({0.0, static_cast<double>(2 * i), 0});
    edge.vertices.push_back({1.0, static_cast<double>(2 * i) + 1.0, 0});
  }
  edge.vertices.push_back({-1.0, 200003.0, 0});
  edge.vertices.push_back({-1.0, 0.0, 0});
  edge.closed = true;
  comb.boundary_paths[0].edges = {edge};
  const std::vector<CadEntity> teeth = hatch_to_r12_entities(comb);
  ASSERT_FALSE(teeth.empty());
  EXPECT_TRUE(teeth[0].is<Line>()) << "past 200000 SOLIDs the outline is drawn";
  EXPECT_EQ(teeth.size(), edge.vertices.size());
}

TEST(R12HatchExplode, NegativeNormalMapsLinesAndKeepsSolidsInTheOcs) {
  Hatch hatch = r12_square_hatch(false);
  hatch.normal = {0, 0, -1};
  hatch.elevation = 3;
  hatch.pattern_lines = {r12_family(0, {0, 0}, {0, 1}, {})};
  const std::vector<CadEntity> lines = hatch_to_r12_entities(hatch);
  ASSERT_FALSE(lines.empty());
  // For a normal of -Z the OCS x axis points along world -X and y stays, so (10, 1) at elevation 3
  // becomes (-10, 1, -3). The line is in world coordinates, hence its own normal of +Z.
  EXPECT_EQ(lines[0].get_if<Line>()->start, (Vector3{-0.0, 1, -3}));
  EXPECT_EQ(lines[0].get_if<Line>()->end, (Vector3{-10, 1, -3}));
  EXPECT_EQ(lines[0].get_if<Line>()->normal, (Vector3{0, 0, 1}));
  // The pattern lines are still set, so this also shows that the solid flag wins over them, unlike
  // the pattern name SOLID.
  hatch.solid_fill = true;
  const std::vector<CadEntity> solids = hatch_to_r12_entities(hatch);
  ASSERT_EQ(solids.size(), 1u);
  EXPECT_EQ(r12_corners(solids[0])[1], (Vector3{10, 0, 3}));
  EXPECT_EQ(solids[0].get_if<Solid>()->normal, (Vector3{0, 0, -1}));
}

TEST(R12HatchExplode, NoLoopGivesNothing) {
  Hatch hatch = r12_square_hatch(true);
  // One open edge closes no loop, so there is nothing to fill and no outline to fall back on
  // either.
  hatch.boundary_paths[0].edges = {LineEdge{{0, 0}, {1, 0}}};
  EXPECT_TRUE(hatch_to_r12_entities(hatch).empty());
}

}  // namespace
}  // namespace kestrand
