/*
 * Feeds group pairs to read_hatch_entity and checks the Hatch it builds, from single fields
 * through pattern lines, seeds and gradient to boundary paths with their edges. The same code
 * means different things by position: a 10 pair can belong to the elevation point, a seed or an
 * edge, so the order of the pairs in each list is part of the test. The reader's second argument
 * selects the MPOLYGON variant. Reading ends at a 0 pair, which stays in the stream, or at the end
 * of the pairs. Edges are variants, so std::get also checks the edge kind and throws on a wrong
 * one.
 */
#include <gtest/gtest.h>

#include <variant>

#include "io/dxf/reader/section_reader/entity_readers.h"
#include "reader_entity_test_support.h"

namespace kestrand {
namespace {

using reader_test::PairSource;
using reader_test::read_ok;

// The first pair already belongs to the next record, so the hatch is made of defaults alone. The
// last check shows that this 0 pair is left for the caller to read.
TEST(ReaderEntityHatch, EmptyRecordKeepsTheDefaults) {
  PairSource source({{0, "LINE"}});
  const Hatch hatch = read_ok(read_hatch_entity(source.stream(), true));
  EXPECT_TRUE(hatch.is_mpolygon);
  EXPECT_EQ(hatch.pattern_name, "SOLID");
  EXPECT_TRUE(hatch.solid_fill);
  EXPECT_EQ(hatch.pattern_type, 1);
  EXPECT_TRUE(hatch.boundary_paths.empty());
  EXPECT_EQ(source.next()->text, "LINE");
}

// The first case gives 75 and 76 values that are not accepted: style 3 becomes 0 and type 7
// becomes 1. In the second, 70 is 5, and this nonzero value counts as solid just as 1 would.
TEST(ReaderEntityHatch, SingleFields) {
  struct Case {
    std::vector<reader_test::GroupPair> pairs;
    bool solid;
    std::uint8_t style;
    std::uint8_t type;
  };
  const Case cases[] = {
      {{{70, "0"}, {75, "3"}, {76, "7"}}, false, 0, 1},
      {{{70, "5"}, {75, "2"}, {76, "0"}}, true, 2, 0},
  };
  for (const Case& c : cases) {
    PairSource source(c.pairs);
    const Hatch hatch = read_ok(read_hatch_entity(source.stream(), false));
    EXPECT_EQ(hatch.solid_fill, c.solid);
    EXPECT_EQ(hatch.hatch_style, c.style);
    EXPECT_EQ(hatch.pattern_type, c.type);
  }
  PairSource source({{52, "45"}, {10, "0"}, {20, "0"}, {30, "5"}, {62, "1"}, {420, "255"}});
  const Hatch hatch = read_ok(read_hatch_entity(source.stream(), false));
  // The angle is given in degrees and stored in radians: 45 becomes pi/4.
  EXPECT_EQ(hatch.pattern_angle, 0.7853981633974483);
  EXPECT_EQ(hatch.elevation, 5.0);
  // The true colour in 420 wins over the index in the 62 before it; 255 is 0x0000FF, which is pure
  // blue.
  EXPECT_EQ(hatch.common.color, CadColor::rgb(0, 0, 255));
  // A 30 pair counts as the elevation only as part of a point opened by 10; alone it leaves the
  // elevation at 0.
  PairSource z_only({{30, "5"}});
  EXPECT_EQ(read_ok(read_hatch_entity(z_only.stream(), false)).elevation, 0.0);
}

// The record's single fields at once, each with a value of its own and none at
// its default, so a group read into a neighbouring field shows.
TEST(ReaderEntityHatch, EveryRecordGroupLandsInItsField) {
  PairSource source({{8, "Fill"},   {62, "6"},     {370, "30"},    {10, "1"},     {20, "2"},     {30, "3.5"},
                     {210, "0"},    {220, "1"},    {230, "0"},     {2, "ANSI31"}, {70, "0"},     {71, "1"},
                     {75, "1"},     {76, "2"},     {52, "90"},     {41, "2.5"},   {77, "1"},     {47, "0.125"},
                     {450, "1"},    {451, "9"},    {452, "1"},     {460, "0.5"},  {461, "0.25"}, {462, "0.75"},
                     {463, "0.375"}, {63, "4"},    {463, "0.625"}, {421, "65280"}, {470, "CYLINDER"}});
  // The pairs mix two angle units: 52 is in degrees, so 90 becomes pi/2 below, while the gradient
  // angle in 460 is stored as it stands.
  const Hatch hatch = read_ok(read_hatch_entity(source.stream(), false));
  EXPECT_EQ(hatch.common.layer.view(), "Fill");
  EXPECT_EQ(hatch.common.color, CadColor::index(6));
  EXPECT_EQ(hatch.common.line_weight, LineWeight::of(30));
  EXPECT_EQ(hatch.elevation, 3.5);
  EXPECT_EQ(hatch.normal, (Vector3{0.0, 1.0, 0.0}));
  EXPECT_EQ(hatch.pattern_name, "ANSI31");
  EXPECT_FALSE(hatch.solid_fill);
  EXPECT_TRUE(hatch.associative);
  EXPECT_EQ(hatch.hatch_style, 1);
  EXPECT_EQ(hatch.pattern_type, 2);
  EXPECT_EQ(hatch.pattern_angle, 1.5707963267948966);
  EXPECT_EQ(hatch.pattern_scale, 2.5);
  EXPECT_TRUE(hatch.pattern_double);
  EXPECT_EQ(hatch.pixel_size, 0.125);
  EXPECT_TRUE(hatch.is_gradient);
  EXPECT_EQ(hatch.gradient_reserved, 9u);
  EXPECT_TRUE(hatch.single_color_gradient);
  EXPECT_EQ(hatch.gradient_angle, 0.5);
  EXPECT_EQ(hatch.gradient_shift, 0.25);
  EXPECT_EQ(hatch.gradient_tint, 0.75);
  // Each 463 pair opens a new gradient colour, and the 63 or 421 after it colours that entry. So
  // 0.375 goes with index 4, and 0.625 with 65280, which is 0x00FF00 or green.
  ASSERT_EQ(hatch.gradient_colors.size(), 2u);
  EXPECT_EQ(hatch.gradient_colors[0].value, 0.375);
  EXPECT_EQ(hatch.gradient_colors[0].color, CadColor::index(4));
  EXPECT_EQ(hatch.gradient_colors[1].value, 0.625);
  EXPECT_EQ(hatch.gradient_colors[1].color, CadColor::rgb(0, 255, 0));
  EXPECT_EQ(hatch.gradient_name, "CYLINDER");
  EXPECT_FALSE(hatch.is_mpolygon);
}

// The counts promise more than the pairs deliver: 79 announces three dashes and two follow, 98
// announces three seeds and two follow. A list must end at the first code that is not its own, so
// that the next group is still read.
TEST(ReaderEntityHatch, PatternLinesAndSeeds) {
  PairSource source({{78, "2"}, {53, "90"}, {43, "1"}, {44, "2"}, {45, "3"}, {46, "4"}, {79, "3"}, {49, "0.5"},
                     {49, "-0.25"}, {98, "3"}, {10, "1"}, {20, "2"}, {10, "3"}, {20, "4"}, {450, "1"}, {451, "7"},
                     {452, "1"}, {460, "0.5"}, {461, "0.25"}, {462, "0.75"}, {463, "0"}, {421, "16711680"}, {63, "5"}, {463, "1"}, {63, "5"}, {470, "LINEAR"}, {0, "ENDSEC"}});
  const Hatch hatch = read_ok(read_hatch_entity(source.stream(), false));
  // 78 announces two lines but has pairs for just one; the second is kept with no dashes.
  ASSERT_EQ(hatch.pattern_lines.size(), 2u);
  EXPECT_EQ(hatch.pattern_lines[0].angle, 1.5707963267948966);
  EXPECT_EQ(hatch.pattern_lines[0].base_point, (Point2d{1.0, 2.0}));
  EXPECT_EQ(hatch.pattern_lines[0].offset, (Point2d{3.0, 4.0}));
  EXPECT_EQ(hatch.pattern_lines[0].dashes, (std::vector<double>{0.5, -0.25}));
  EXPECT_TRUE(hatch.pattern_lines[1].dashes.empty());
  EXPECT_EQ(hatch.seed_points, (std::vector<Point2d>{{1.0, 2.0}, {3.0, 4.0}}));
  EXPECT_TRUE(hatch.is_gradient);
  EXPECT_EQ(hatch.gradient_reserved, 7u);
  EXPECT_TRUE(hatch.single_color_gradient);
  // The gradient angle, shift and tint are each kept in their own field.
  EXPECT_EQ(hatch.gradient_angle, 0.5);
  EXPECT_EQ(hatch.gradient_shift, 0.25);
  EXPECT_EQ(hatch.gradient_tint, 0.75);
  ASSERT_EQ(hatch.gradient_colors.size(), 2u);
  // The first entry has both 421 and a later 63. The true colour wins whatever the order: 16711680
  // is 0xFF0000, red, and the index 5 after it is ignored. The second entry has only the index.
  EXPECT_EQ(hatch.gradient_colors[0].color, CadColor::rgb(255, 0, 0));
  EXPECT_EQ(hatch.gradient_colors[1].color, CadColor::index(5));
  EXPECT_EQ(hatch.gradient_name, "LINEAR");
  EXPECT_EQ(source.next()->text, "ENDSEC");
}

// The dash list ends a pattern line: the groups after it start the next one.
// 450 with 0 reads the gradient group without making the hatch a gradient.
TEST(ReaderEntityHatch, DashesEndTheirPatternLine) {
  // The first line has no 44, 45 or 46, so only the end of its single dash can tell the reader
  // that the next 53 opens a new line.
  PairSource source({{78, "2"}, {53, "45"}, {43, "1"}, {79, "1"}, {49, "0.5"}, {53, "135"}, {43, "2"}, {44, "3"},
                     {79, "2"}, {49, "0.25"}, {49, "-0.25"}, {450, "0"}, {470, "SOLID"}, {0, "ENDSEC"}});
  const Hatch hatch = read_ok(read_hatch_entity(source.stream(), false));
  ASSERT_EQ(hatch.pattern_lines.size(), 2u);
  // The degree conversion may round in the last bits, hence the comparison with a small tolerance.
  EXPECT_DOUBLE_EQ(hatch.pattern_lines[0].angle, M_PI / 4.0);
  // Without a 44 pair y stays 0; the 3 of the second line must not end up here.
  EXPECT_EQ(hatch.pattern_lines[0].base_point, (Point2d{1.0, 0.0}));
  EXPECT_EQ(hatch.pattern_lines[0].dashes, (std::vector<double>{0.5}));
  EXPECT_DOUBLE_EQ(hatch.pattern_lines[1].angle, 3.0 * M_PI / 4.0);
  EXPECT_EQ(hatch.pattern_lines[1].base_point, (Point2d{2.0, 3.0}));
  EXPECT_EQ(hatch.pattern_lines[1].dashes, (std::vector<double>{0.25, -0.25}));
  EXPECT_FALSE(hatch.is_gradient);
  EXPECT_EQ(hatch.gradient_name, "SOLID");
}

TEST(ReaderEntityHatch, PolylinePath) {
  // The 92 value of 2 makes this a polyline path, where 72 says whether bulges follow, 73 whether
  // it is closed and 93 how many vertices to expect. In an edge path 72 would give the kind of the
  // edge instead.
  PairSource source({{91, "1"}, {92, "2"}, {72, "1"}, {73, "1"}, {93, "3"}, {10, "0"}, {20, "0"}, {42, "0.5"},
                     {10, "1"}, {20, "0"}, {42, "0"}, {10, "1"}, {20, "1"}, {42, "-1"}, {97, "0"}});
  const Hatch hatch = read_ok(read_hatch_entity(source.stream(), false));
  ASSERT_EQ(hatch.boundary_paths.size(), 1u);
  EXPECT_EQ(hatch.boundary_paths[0].flags, 2u);
  ASSERT_EQ(hatch.boundary_paths[0].edges.size(), 1u);
  const auto& edge = std::get<PolylineEdge>(hatch.boundary_paths[0].edges[0]);
  EXPECT_TRUE(edge.closed);
  ASSERT_EQ(edge.vertices.size(), 3u);
  EXPECT_EQ(edge.vertices[0].bulge, 0.5);
  EXPECT_EQ(edge.vertices[2].bulge, -1.0);

  // Without the bulge flag the first 42 ends the vertex list.
  PairSource flat({{92, "2"}, {72, "0"}, {73, "1"}, {93, "3"}, {10, "0"}, {20, "0"}, {42, "0.5"}, {10, "1"},
                   {20, "0"}});
  const Hatch flat_hatch = read_ok(read_hatch_entity(flat.stream(), false));
  ASSERT_EQ(flat_hatch.boundary_paths.size(), 1u);
  // Three vertices were announced, but the unexpected 42 comes right after the first, so only that
  // one is kept and the read still succeeds.
  EXPECT_EQ(std::get<PolylineEdge>(flat_hatch.boundary_paths[0].edges[0]).vertices.size(), 1u);
}

TEST(ReaderEntityHatch, EdgePathWithSourceHandles) {
  // 97 announces two source handles, but only the 330 pair is one. The 5 pair in the second place
  // is used up without being stored, either as a boundary handle or as the handle of the hatch.
  PairSource source({{92, "1"}, {93, "2"}, {72, "1"}, {10, "0"}, {20, "0"}, {11, "4"}, {21, "0"}, {72, "2"},
                     {10, "2"}, {20, "2"}, {40, "1"}, {50, "90"}, {51, "180"}, {73, "0"}, {97, "2"}, {330, "2F"},
                     {5, "2B"}});
  const Hatch hatch = read_ok(read_hatch_entity(source.stream(), false));
  EXPECT_EQ(hatch.common.handle, 0u);  // the 5 pair belonged to the source-boundary group
  ASSERT_EQ(hatch.boundary_paths.size(), 1u);
  const HatchBoundaryPath& path = hatch.boundary_paths[0];
  ASSERT_EQ(path.edges.size(), 2u);
  EXPECT_EQ(std::get<LineEdge>(path.edges[0]).end, (Point2d{4.0, 0.0}));
  // Arc angles are converted from degrees, 90 to pi/2 and 180 to pi. The clockwise flag leaves
  // them as they are, with no change of sign or order.
  const auto& arc = std::get<CircularArcEdge>(path.edges[1]);
  EXPECT_EQ(arc.start_angle, 1.5707963267948966);
  EXPECT_EQ(arc.end_angle, 3.141592653589793);
  EXPECT_FALSE(arc.counter_clockwise);
  EXPECT_EQ(path.boundary_handles, (std::vector<std::uint64_t>{0x2F}));
}

TEST(ReaderEntityHatch, EllipseAndSplineEdges) {
  // Neither path count nor edge count is given here; the 72 pairs alone start the two edges.
  PairSource source({{92, "1"}, {72, "3"}, {10, "0"}, {20, "0"}, {11, "2"}, {21, "0"}, {40, "0.5"}, {50, "30"},
                     {72, "4"}, {94, "3"}, {73, "0"}, {74, "0"}, {95, "8"}, {96, "4"}, {40, "0"}, {40, "0"},
                     {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"}, {40, "1"}, {10, "0"}, {20, "0"},
                     {10, "1"}, {20, "1"}, {10, "2"}, {20, "1"}, {10, "3"}, {20, "0"}});
  const Hatch hatch = read_ok(read_hatch_entity(source.stream(), false));
  ASSERT_EQ(hatch.boundary_paths.size(), 1u);
  ASSERT_EQ(hatch.boundary_paths[0].edges.size(), 2u);
  const auto& ellipse = std::get<EllipticArcEdge>(hatch.boundary_paths[0].edges[0]);
  // Unlike an arc's angle, an ellipse's start value is stored without conversion, so 30 stays 30.
  // The missing 51 gives an end of two pi, a full turn.
  EXPECT_EQ(ellipse.start_angle, 30.0);
  EXPECT_EQ(ellipse.end_angle, 6.283185307179586);
  const auto& spline = std::get<SplineEdge>(hatch.boundary_paths[0].edges[1]);
  EXPECT_EQ(spline.knots.size(), 8u);
  ASSERT_EQ(spline.control_points.size(), 4u);
  // The control points have no 42 pair, so their weight is 1.
  for (const auto& point : spline.control_points) EXPECT_EQ(point.weight, 1.0);
  EXPECT_EQ(spline.control_points[3].x, 3.0);
}

// Values that are no numbers: the ellipse's ratio falls back to 1 and its end
// to a full turn, the spline's degree to 3, where other fields take 0.
TEST(ReaderEntityHatch, EdgeFallbacksForValuesThatAreNoNumbers) {
  // The letters stand where the ratio (40), the start (50), the end (51) and the degree (94)
  // belong. A bad value still uses up its pair, so the spline after the ellipse is read in step.
  PairSource source({{92, "1"},  {72, "3"},  {10, "8"},  {20, "9"},  {11, "10"}, {21, "11"}, {40, "x"},
                     {50, "y"},  {51, "z"},  {73, "1"},  {72, "4"},  {94, "w"},  {73, "0"},  {74, "0"},
                     {95, "0"},  {96, "0"},  {97, "0"},  {12, "1"},  {22, "2"},  {13, "3"},  {23, "4"}});
  const Hatch hatch = read_ok(read_hatch_entity(source.stream(), false));
  ASSERT_EQ(hatch.boundary_paths.size(), 1u);
  const HatchBoundaryPath& path = hatch.boundary_paths[0];
  ASSERT_EQ(path.edges.size(), 2u);
  const auto& ellipse = std::get<EllipticArcEdge>(path.edges[0]);
  EXPECT_EQ(ellipse.major_axis_end, (Point2d{10.0, 11.0}));
  EXPECT_EQ(ellipse.minor_ratio, 1.0);
  // The start falls back to 0 and only the end to a full turn, so the two together describe a
  // whole ellipse.
  EXPECT_EQ(ellipse.start_angle, 0.0);
  EXPECT_EQ(ellipse.end_angle, 6.283185307179586);
  const auto& spline = std::get<SplineEdge>(path.edges[1]);
  EXPECT_EQ(spline.degree, 3);
  EXPECT_FALSE(spline.rational);
}

// One edge of each kind with every field given a value of its own, so a pair
// read into a neighbouring field of the edge shows.
TEST(ReaderEntityHatch, EveryEdgeGroupLandsInItsField) {
  // Two codes change meaning on the way. 73 is the direction of an arc or ellipse but the rational
  // flag of a spline. The first 97 counts the spline's fit points, while the second, after the
  // tangents, counts the source handles of the whole path.
  PairSource source({{92, "5"},    {72, "1"},    {10, "1"},    {20, "2"},    {11, "3"},    {21, "4"},
                     {72, "2"},    {10, "5"},    {20, "6"},    {40, "7"},    {50, "90"},   {51, "180"},
                     {73, "0"},    {72, "3"},    {10, "8"},    {20, "9"},    {11, "10"},   {21, "11"},
                     {40, "0.5"},  {50, "0.25"}, {51, "0.75"}, {73, "0"},    {72, "4"},    {94, "2"},
                     {73, "1"},    {74, "1"},    {95, "2"},    {96, "1"},    {40, "0.125"}, {40, "0.875"},
                     {10, "12"},   {20, "13"},   {42, "0.375"}, {97, "1"},   {11, "14"},   {21, "15"},
                     {12, "16"},   {22, "17"},   {13, "18"},   {23, "19"},   {97, "1"},    {330, "3C"}});
  const Hatch hatch = read_ok(read_hatch_entity(source.stream(), false));
  ASSERT_EQ(hatch.boundary_paths.size(), 1u);
  const HatchBoundaryPath& path = hatch.boundary_paths[0];
  EXPECT_EQ(path.flags, 5u);
  // The handle comes from the second 97 group; had that been taken for fit points, this list would
  // be empty.
  EXPECT_EQ(path.boundary_handles, (std::vector<std::uint64_t>{0x3C}));
  ASSERT_EQ(path.edges.size(), 4u);
  const auto& line = std::get<LineEdge>(path.edges[0]);
  EXPECT_EQ(line.start, (Point2d{1.0, 2.0}));
  EXPECT_EQ(line.end, (Point2d{3.0, 4.0}));
  const auto& arc = std::get<CircularArcEdge>(path.edges[1]);
  EXPECT_EQ(arc.center, (Point2d{5.0, 6.0}));
  EXPECT_EQ(arc.radius, 7.0);
  EXPECT_EQ(arc.start_angle, 1.5707963267948966);
  EXPECT_EQ(arc.end_angle, 3.141592653589793);
  EXPECT_FALSE(arc.counter_clockwise);
  const auto& ellipse = std::get<EllipticArcEdge>(path.edges[2]);
  EXPECT_EQ(ellipse.center, (Point2d{8.0, 9.0}));
  EXPECT_EQ(ellipse.major_axis_end, (Point2d{10.0, 11.0}));
  EXPECT_EQ(ellipse.minor_ratio, 0.5);
  // 0.25 and 0.75 are stored unchanged, while the arc above had its degrees converted.
  EXPECT_EQ(ellipse.start_angle, 0.25);
  EXPECT_EQ(ellipse.end_angle, 0.75);
  EXPECT_FALSE(ellipse.counter_clockwise);
  const auto& spline = std::get<SplineEdge>(path.edges[3]);
  EXPECT_EQ(spline.degree, 2);
  EXPECT_TRUE(spline.rational);
  EXPECT_TRUE(spline.periodic);
  EXPECT_EQ(spline.knots, (std::vector<double>{0.125, 0.875}));
  ASSERT_EQ(spline.control_points.size(), 1u);
  EXPECT_EQ(spline.control_points[0].x, 12.0);
  EXPECT_EQ(spline.control_points[0].y, 13.0);
  EXPECT_EQ(spline.control_points[0].weight, 0.375);
  EXPECT_EQ(spline.fit_points, (std::vector<Point2d>{{14.0, 15.0}}));
  EXPECT_EQ(spline.start_tangent, (Point2d{16.0, 17.0}));
  EXPECT_EQ(spline.end_tangent, (Point2d{18.0, 19.0}));
}

TEST(ReaderEntityHatch, PathsWithoutEdgesAreDropped) {
  // The line edge comes before the first 92 and still gets a path of its own. The two 92 pairs
  // open paths that receive no edge, so neither is kept.
  PairSource source({{72, "1"}, {10, "5"}, {92, "1"}, {92, "1"}});
  const Hatch hatch = read_ok(read_hatch_entity(source.stream(), false));
  ASSERT_EQ(hatch.boundary_paths.size(), 1u);
  EXPECT_EQ(std::get<LineEdge>(hatch.boundary_paths[0].edges[0]).start.x, 5.0);
}

// The same pairs are read both ways. For a plain hatch the AcDbMPolygon marker changes nothing:
// the second 62 replaces the first and 11/21 are ignored. For an MPOLYGON the pairs after the
// marker have their own fields, so the entity keeps colour 3, the fill takes 4, and 11/21 give the
// x direction.
TEST(ReaderEntityHatch, MPolygonPart) {
  const std::vector<reader_test::GroupPair> pairs{{62, "3"}, {100, "AcDbMPolygon"}, {62, "4"}, {11, "1"}, {21, "0"}};
  PairSource hatch_source(pairs);
  const Hatch hatch = read_ok(read_hatch_entity(hatch_source.stream(), false));
  EXPECT_EQ(hatch.x_direction, (Point2d{0.0, 0.0}));
  EXPECT_EQ(hatch.common.color, CadColor::index(4));
  // Reading uses up a stream, so the second read needs a source of its own.
  PairSource mpolygon_source(pairs);
  const Hatch mpolygon = read_ok(read_hatch_entity(mpolygon_source.stream(), true));
  EXPECT_EQ(mpolygon.x_direction, (Point2d{1.0, 0.0}));
  EXPECT_EQ(mpolygon.common.color, CadColor::index(3));
  EXPECT_EQ(mpolygon.fill_color, CadColor::index(4));
}

}  // namespace
}  // namespace kestrand
