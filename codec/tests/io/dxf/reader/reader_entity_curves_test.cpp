/*
 * Feeds short hand-written lists of DXF group codes and text values to the curve entity readers
 * and checks the fields of the entities that come back. Each case builds a PairSource, hands its
 * stream to one read function, takes the entity through read_ok and compares fields. The order of
 * the pairs matters: a 10 opens a new point or vertex, later groups attach to it, and in a helix
 * the last 100 marker decides where shared codes go. Some tests give each field a value of its own
 * to catch swapped groups; others leave groups out, repeat them or put them out of range to pin
 * down defaults and what is dropped.
 */
#include <gtest/gtest.h>

#include "io/dxf/reader/section_reader/entity_readers.h"
#include "reader_entity_test_support.h"

namespace kestrand {
namespace {

using reader_test::PairSource;
using reader_test::read_ok;

TEST(ReaderEntityCurves, SplineListsHoldWhatTheFileLists) {
  // The counts disagree with the data on purpose: 73 announces 4 control points and 72 announces 8
  // knots, but 3 points and 6 knots follow.
  PairSource source({{73, "4"},  {72, "8"},  {40, "0"},  {40, "0"},  {40, "1"}, {40, "1"}, {40, "2"}, {40, "2"},
                     {10, "1"},  {20, "2"},  {10, "3"},  {20, "4"},  {30, "5"}, {10, "6"}, {20, "7"}, {11, "9"},
                     {21, "8"},  {41, "0.5"}, {12, "1"}, {22, "0"},  {71, "2"}});
  const Spline spline = read_ok(read_spline(source.stream()));
  // Six 40 groups give six knots, repeated values included, so the list is neither padded to the
  // announced 8 nor stripped of duplicates.
  EXPECT_EQ(spline.knots.size(), 6u);
  // The first and third points have no 30 and get z 0. The third shows that the 5.0 of the point
  // before it does not carry over.
  EXPECT_EQ(spline.control_points,
            (std::vector<Vector3>{{1.0, 2.0, 0.0}, {3.0, 4.0, 5.0}, {6.0, 7.0, 0.0}}));
  EXPECT_EQ(spline.fit_points, (std::vector<Vector3>{{9.0, 8.0, 0.0}}));
  // A single 41 gives a single weight even though there are three control points; the reader does
  // not even out the lists.
  EXPECT_EQ(spline.weights, (std::vector<double>{0.5}));
  EXPECT_EQ(spline.start_tangent, (Vector3{1.0, 0.0, 0.0}));
  EXPECT_EQ(spline.degree, 2);
}

// Every SPLINE, HELIX and CIRCLE group at once, each with a value of its own
// that differs from the field's default and from its neighbours; the five
// flag bits of 70 in three patterns so each differs from every other in one.
TEST(ReaderEntityCurves, EveryGroupLandsInItsField) {
  // 0x15 sets 1, 4 and 16, 0x06 sets 2 and 4, and 0x18 sets 8 and 16. Over the three rounds closed
  // reads 1,0,0, periodic 0,1,0, rational 1,1,0, planar 0,0,1 and linear 1,0,1, so two swapped
  // flags fail in at least one round.
  for (const int bits : {0x15, 0x06, 0x18}) {
    // The same checks run three times, so a failure message needs the pattern to tell the rounds
    // apart.
    SCOPED_TRACE(bits);
    // Bit 512 is added in every round, so 0x15 is sent as 533. Its flag is therefore expected to
    // be true each time.
    PairSource source({{8, "Curves"}, {62, "3"},   {370, "35"},  {10, "1"},   {20, "2"},   {30, "3"},
                       {11, "4"},     {21, "5"},   {31, "6"},    {12, "7"},   {22, "8"},   {32, "9"},
                       {13, "10"},    {23, "11"},  {33, "12"},   {40, "0.25"}, {41, "0.75"}, {42, "1.5"},
                       {43, "2.5"},   {44, "3.5"}, {70, std::to_string(bits | 512)},      {71, "5"},
                       {210, "0"},    {220, "1"},  {230, "0"}});
    const Spline spline = read_ok(read_spline(source.stream()));
    EXPECT_EQ(spline.common.layer.view(), "Curves");
    EXPECT_EQ(spline.common.color, CadColor::index(3));
    EXPECT_EQ(spline.common.line_weight, LineWeight::of(35));
    // The inner parentheses are needed: the preprocessor splits macro arguments at commas inside
    // braces, but not at commas inside parentheses.
    EXPECT_EQ(spline.control_points, std::vector<Vector3>{(Vector3{1, 2, 3})});
    EXPECT_EQ(spline.fit_points, std::vector<Vector3>{(Vector3{4, 5, 6})});
    EXPECT_EQ(spline.start_tangent, (Vector3{7, 8, 9}));
    EXPECT_EQ(spline.end_tangent, (Vector3{10, 11, 12}));
    EXPECT_EQ(spline.knots, std::vector<double>{0.25});
    EXPECT_EQ(spline.weights, std::vector<double>{0.75});
    // The decimals used here, such as 0.25 and 1.5, are exact in binary, so plain equality on
    // doubles works without a tolerance.
    EXPECT_EQ(spline.knot_tolerance, 1.5);
    EXPECT_EQ(spline.control_tolerance, 2.5);
    EXPECT_EQ(spline.fit_tolerance, 3.5);
    EXPECT_EQ(spline.closed, (bits & 1) != 0);
    EXPECT_EQ(spline.periodic, (bits & 2) != 0);
    EXPECT_EQ(spline.rational, (bits & 4) != 0);
    EXPECT_EQ(spline.planar, (bits & 8) != 0);
    EXPECT_EQ(spline.linear, (bits & 16) != 0);
    EXPECT_TRUE(spline.flag_bit512);
    EXPECT_EQ(spline.degree, 5);
    EXPECT_EQ(spline.normal, (Vector3{0, 1, 0}));
  }

  // The AcDbHelix marker has to come first. After it 10, 11, 12, 40, 41 and 42 fill the helix's
  // own fields, where a spline would take them as control point, fit point, start tangent, knot,
  // weight and knot tolerance.
  PairSource helix_source({{100, "AcDbHelix"}, {10, "1"},  {20, "2"},  {30, "3"},  {11, "4"},  {21, "5"},
                           {31, "6"},  {12, "0"},  {22, "1"},  {32, "0"},  {40, "2.5"}, {41, "4.5"},
                           {42, "0.5"}, {90, "31"}, {91, "7"},  {280, "1"}, {290, "0"}, {13, "8"},
                           {23, "9"},   {33, "10"}, {43, "1.5"}, {44, "2.5"}, {71, "2"},  {210, "1"},
                           {220, "0"},  {230, "0"}});
  const Helix helix = read_ok(read_helix(helix_source.stream()));
  EXPECT_EQ(helix.axis_base_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(helix.start_point, (Vector3{4, 5, 6}));
  EXPECT_EQ(helix.axis_vector, (Vector3{0, 1, 0}));
  EXPECT_EQ(helix.radius, 2.5);
  EXPECT_EQ(helix.turns, 4.5);
  EXPECT_EQ(helix.turn_height, 0.5);
  EXPECT_EQ(helix.major_release, 31);
  EXPECT_EQ(helix.maintenance_release, 7);
  EXPECT_EQ(helix.constraint, 1);
  EXPECT_FALSE(helix.handedness);
  // The spline groups a helix takes in both modes.
  EXPECT_EQ(helix.spline.end_tangent, (Vector3{8, 9, 10}));
  EXPECT_EQ(helix.spline.control_tolerance, 1.5);
  EXPECT_EQ(helix.spline.fit_tolerance, 2.5);
  EXPECT_EQ(helix.spline.degree, 2);
  EXPECT_EQ(helix.spline.normal, (Vector3{1, 0, 0}));

  // The normal points down because (0, 0, 1) is what a circle has without any 210 group, so a
  // reader that ignored these groups would fail.
  PairSource circle_source({{8, "Rings"}, {62, "4"}, {370, "13"}, {10, "1"}, {20, "2"}, {30, "3"}, {39, "0.5"},
                            {40, "2.5"}, {210, "0"}, {220, "0"}, {230, "-1"}});
  const Circle circle = read_ok(read_circle(circle_source.stream()));
  EXPECT_EQ(circle.common.layer.view(), "Rings");
  EXPECT_EQ(circle.common.color, CadColor::index(4));
  EXPECT_EQ(circle.common.line_weight, LineWeight::of(13));
  EXPECT_EQ(circle.center, (Vector3{1, 2, 3}));
  EXPECT_EQ(circle.thickness, 0.5);
  EXPECT_EQ(circle.radius, 2.5);
  EXPECT_EQ(circle.normal, (Vector3{0, 0, -1}));
}

TEST(ReaderEntityCurves, SplinePointWithoutYIsDropped) {
  // The last 10 never gets its 20, so the point it opened does not reach the list; the complete
  // point before it stays.
  PairSource source({{10, "1"}, {20, "2"}, {10, "3"}});
  EXPECT_EQ(read_ok(read_spline(source.stream())).control_points, (std::vector<Vector3>{{1.0, 2.0, 0.0}}));
}

TEST(ReaderEntityCurves, SplineFlags) {
  struct Case {
    const char* value;
    bool closed;
    // Compared with the low four bits of method_flags only, so a change in the higher bits does
    // not show here.
    std::uint32_t method;
    std::uint32_t parameterization;
  };
  // In the method column 1024 alone gives 9, adding 1 gives 13 and adding 512 gives 11, so closing
  // contributes 4 and bit 512 contributes 2. In the parameterization column 64 alone gives 1 and
  // 256 gives 15, but 64 together with 128 (192) or with 32 (96) gives 0.
  const Case cases[] = {
      {"1025", true, 13, 0}, {"1024", false, 9, 0}, {"192", false, 0, 0},
      {"256", false, 0, 15}, {"64", false, 0, 1},   {"1536", false, 11, 0}, {"96", false, 0, 0},
  };
  for (const Case& c : cases) {
    PairSource source({{70, c.value}});
    const Spline spline = read_ok(read_spline(source.stream()));
    EXPECT_EQ(spline.closed, c.closed) << c.value;
    EXPECT_EQ(spline.method_flags & 15u, c.method) << c.value;
    EXPECT_EQ(spline.knot_parameterization, c.parameterization) << c.value;
  }
}

// Each 11 starts a fit point of its own, as each 10 starts a control point.
TEST(ReaderEntityCurves, EachXGroupStartsAFitPoint) {
  PairSource source({{11, "1"}, {21, "2"}, {11, "3"}, {21, "4"}, {31, "5"}});
  const Spline spline = read_ok(read_spline(source.stream()));
  EXPECT_EQ(spline.fit_points, (std::vector<Vector3>{{1.0, 2.0, 0.0}, {3.0, 4.0, 5.0}}));
}

TEST(ReaderEntityCurves, HelixModes) {
  // The first 40 comes before any marker and becomes a knot, the 40 after AcDbHelix is the radius,
  // and the 40 after AcDbSpline is a knot again. Knots from both stretches end up in one list, 5.0
  // then 6.0.
  PairSource source({{40, "5.0"}, {90, "7"}, {100, "AcDbHelix"}, {40, "2.0"}, {41, "4"}, {10, "1"}, {20, "1"},
                     {90, "31"}, {280, "3"}, {290, "0"}, {100, "AcDbSpline"}, {40, "6.0"}});
  const Helix helix = read_ok(read_helix(source.stream()));
  EXPECT_EQ(helix.spline.knots, (std::vector<double>{5.0, 6.0}));
  EXPECT_EQ(helix.radius, 2.0);
  EXPECT_EQ(helix.turns, 4.0);
  EXPECT_EQ(helix.axis_base_point, (Vector3{1.0, 1.0, 0.0}));
  EXPECT_EQ(helix.major_release, 31);
  // The 280 value 3 ends as 0, whereas 1 and 2 are kept as they are in the other helix cases.
  EXPECT_EQ(helix.constraint, 0);
  EXPECT_FALSE(helix.handedness);

  // Without an AcDbHelix marker the 90 is not taken and the major release keeps its default of 29,
  // yet 280 still sets the constraint.
  PairSource outside({{90, "7"}, {280, "2"}});
  const Helix plain = read_ok(read_helix(outside.stream()));
  EXPECT_EQ(plain.major_release, 29);
  EXPECT_EQ(plain.constraint, 2);
}

TEST(ReaderEntityCurves, CircleDefaultsAndNormal) {
  PairSource bare({{10, "1"}, {20, "2"}});
  const Circle circle = read_ok(read_circle(bare.stream()));
  EXPECT_EQ(circle.radius, 1.0);
  EXPECT_EQ(circle.normal, (Vector3{0.0, 0.0, 1.0}));
  // With 210 and 220 but no 230, z becomes 0 instead of keeping the default 1, and the resulting
  // zero vector is stored unchanged.
  PairSource zero({{210, "0"}, {220, "0"}, {40, "3"}});
  const Circle flat = read_ok(read_circle(zero.stream()));
  EXPECT_EQ(flat.normal, Vector3{});
  EXPECT_EQ(flat.radius, 3.0);
}

TEST(ReaderEntityCurves, LwPolylineVerticesFollowThePairs) {
  // The leading 40 and 20 have no vertex to belong to and are dropped. The 10 of value 1 is
  // followed by another 10 before any 20, so it yields no vertex, and neither does the final 10.
  // That leaves (2, 3) and (4, 5), whatever count 90 gives. The first 91 does not fit a signed
  // 32-bit integer; the 91 after it still sets the id.
  PairSource source({{90, "5"}, {40, "0.5"}, {20, "3"}, {10, "1"}, {10, "2"}, {20, "3"}, {10, "4"}, {20, "5"},
                     {40, "0.5"}, {91, "3000000000"}, {91, "7"}, {43, "2"}, {70, "129"}, {210, "0"}, {220, "1"},
                     {10, "9"}});
  const LwPolyline polyline = read_ok(read_lwpolyline_entity(source.stream()));
  ASSERT_EQ(polyline.vertices.size(), 2u);
  EXPECT_EQ(polyline.vertices[0].x, 2.0);
  EXPECT_EQ(polyline.vertices[0].y, 3.0);
  EXPECT_EQ(polyline.vertices[0].start_width, 0.0);
  EXPECT_EQ(polyline.vertices[1].start_width, 0.5);
  EXPECT_EQ(polyline.vertices[1].id, 7);
  EXPECT_EQ(polyline.vertices[1].end_width, 0.0);
  EXPECT_EQ(polyline.constant_width, 2.0);
  // 129 is 128 + 1, so both flags are set.
  EXPECT_TRUE(polyline.closed);
  EXPECT_TRUE(polyline.plinegen);
  EXPECT_EQ(polyline.normal, (Vector3{0.0, 1.0, 0.0}));

  // Value 2 holds neither bit 1 nor bit 128. A 230 without a 210 does not start a normal, so the
  // default stays in spite of the -1.
  PairSource flags({{70, "2"}, {230, "-1"}});
  const LwPolyline open = read_ok(read_lwpolyline_entity(flags.stream()));
  EXPECT_FALSE(open.closed);
  EXPECT_FALSE(open.plinegen);
  EXPECT_EQ(open.normal, (Vector3{0.0, 0.0, 1.0}));
}

// Group 70 of an LWPOLYLINE is a 16-bit value: one outside -32768..32767
// changes neither flag, even when its low bits would set them, and leaves what
// an earlier 70 gave.
TEST(ReaderEntityCurves, LwPolylineFlagsOutsideSixteenBitsChangeNothing) {
  struct Case {
    // A list instead of one value, so that a row can put a valid 70 ahead of one that is out of
    // range. It must not be empty, since the failure message reads its last element.
    std::vector<reader_test::GroupPair> pairs;
    bool closed;
    bool plinegen;
  };
  const Case cases[] = {
      {{{70, "-32767"}}, true, false},                // 0x8001 fits: bit value 1 is set
      {{{70, "32767"}}, true, true},                  // 0x7FFF fits: both bits
      {{{70, "32769"}}, false, false},                // one past the top, low bits 0x8001
      {{{70, "-32769"}}, false, false},               // one past the bottom, low bits 0x7FFF
      {{{70, "1"}, {70, "65664"}}, true, false},      // 65536 + 128 keeps the earlier value
      {{{70, "128"}, {70, "-65535"}}, false, true},   // low bits 0x0001 keep the earlier value
  };
  for (const Case& c : cases) {
    PairSource source(c.pairs);
    const LwPolyline polyline = read_ok(read_lwpolyline_entity(source.stream()));
    EXPECT_EQ(polyline.closed, c.closed) << c.pairs.back().value;
    EXPECT_EQ(polyline.plinegen, c.plinegen) << c.pairs.back().value;
  }
}

// Every LWPOLYLINE, ELLIPSE and TOLERANCE group at once, each with a value of
// its own that differs from the field's default and from its neighbours; the
// two flag bits of 70 one at a time.
TEST(ReaderEntityCurves, EveryLwPolylineEllipseAndToleranceGroupLandsInItsField) {
  // Groups 40, 41, 42 and 91 follow the 10 and 20 because they describe the latest vertex. The 43
  // is a width for the whole polyline and stays apart from the vertex widths.
  PairSource lw_source({{8, "Outline"}, {62, "3"},   {370, "35"},  {38, "1.5"},  {39, "2.5"},  {43, "3.5"},
                        {10, "1"},      {20, "2"},   {40, "0.25"}, {41, "0.75"}, {42, "-0.5"}, {91, "9"},
                        {210, "1"},     {220, "0"},  {230, "0"},   {70, "1"}});
  const LwPolyline lw = read_ok(read_lwpolyline_entity(lw_source.stream()));
  EXPECT_EQ(lw.common.layer.view(), "Outline");
  EXPECT_EQ(lw.common.color, CadColor::index(3));
  EXPECT_EQ(lw.common.line_weight, LineWeight::of(35));
  EXPECT_EQ(lw.elevation, 1.5);
  EXPECT_EQ(lw.thickness, 2.5);
  EXPECT_EQ(lw.constant_width, 3.5);
  ASSERT_EQ(lw.vertices.size(), 1u);
  EXPECT_EQ(lw.vertices[0].x, 1.0);
  EXPECT_EQ(lw.vertices[0].y, 2.0);
  EXPECT_EQ(lw.vertices[0].start_width, 0.25);
  EXPECT_EQ(lw.vertices[0].end_width, 0.75);
  EXPECT_EQ(lw.vertices[0].bulge, -0.5);
  EXPECT_EQ(lw.vertices[0].id, 9);
  EXPECT_EQ(lw.normal, (Vector3{1, 0, 0}));
  EXPECT_TRUE(lw.closed);
  EXPECT_FALSE(lw.plinegen);
  // Bit 128 without bit 1 shows that the two flags are read independently.
  PairSource generated({{70, "128"}});
  const LwPolyline continuous = read_ok(read_lwpolyline_entity(generated.stream()));
  EXPECT_FALSE(continuous.closed);
  EXPECT_TRUE(continuous.plinegen);

  PairSource ellipse_source({{8, "Ovals"}, {62, "4"},   {370, "13"},  {10, "1"},   {20, "2"},   {30, "3"},
                             {11, "4"},    {21, "5"},   {31, "6"},    {40, "0.25"}, {41, "0.5"}, {42, "1.5"},
                             {210, "0"},   {220, "1"},  {230, "0"}});
  const Ellipse ellipse = read_ok(read_ellipse_entity(ellipse_source.stream()));
  EXPECT_EQ(ellipse.common.layer.view(), "Ovals");
  EXPECT_EQ(ellipse.common.color, CadColor::index(4));
  EXPECT_EQ(ellipse.common.line_weight, LineWeight::of(13));
  EXPECT_EQ(ellipse.center, (Vector3{1, 2, 3}));
  EXPECT_EQ(ellipse.major_axis, (Vector3{4, 5, 6}));
  EXPECT_EQ(ellipse.ratio, 0.25);
  EXPECT_EQ(ellipse.start_parameter, 0.5);
  EXPECT_EQ(ellipse.end_parameter, 1.5);
  EXPECT_EQ(ellipse.normal, (Vector3{0, 1, 0}));

  PairSource tolerance_source({{1, "frame"}, {3, "ISO"}, {8, "Gdt"}, {62, "5"}, {10, "1"}, {20, "2"}, {30, "3"},
                               {11, "0"},    {21, "2"}, {31, "0"}, {210, "0"}, {220, "0"}, {230, "-1"}});
  const Tolerance tolerance = read_ok(read_tolerance_entity(tolerance_source.stream()));
  EXPECT_EQ(tolerance.text, "frame");
  EXPECT_EQ(tolerance.dimension_style_name, "ISO");
  EXPECT_EQ(tolerance.common.layer.view(), "Gdt");
  EXPECT_EQ(tolerance.common.color, CadColor::index(5));
  EXPECT_EQ(tolerance.insertion_point, (Vector3{1, 2, 3}));
  // The length of 2 is kept: the direction is stored as given, not scaled to a unit vector.
  EXPECT_EQ(tolerance.x_direction, (Vector3{0, 2, 0}));
  EXPECT_EQ(tolerance.normal, (Vector3{0, 0, -1}));
}

TEST(ReaderEntityCurves, EllipseAndTolerance) {
  // Three inputs are incomplete or unusable: the center has no 30, the major axis has 11 and 31
  // but no 21, and the ratio is not a number.
  PairSource ellipse_source({{10, "3"}, {20, "4"}, {11, "2"}, {31, "1"}, {40, "ratio"}, {370, "-3"}, {420, "255"},
                             {62, "5"}});
  const Ellipse ellipse = read_ok(read_ellipse_entity(ellipse_source.stream()));
  EXPECT_EQ(ellipse.center, (Vector3{3.0, 4.0, 0.0}));
  // A missing z counts as 0, but a missing y discards the whole vector, so neither the 2 nor the 1
  // gets through and the default axis remains.
  EXPECT_EQ(ellipse.major_axis, (Vector3{1.0, 0.0, 0.0}));
  EXPECT_EQ(ellipse.ratio, 0.5);
  // No 42 is given, so the end parameter is the default of a full turn, 2 pi.
  EXPECT_EQ(ellipse.end_parameter, 6.283185307179586);
  EXPECT_EQ(ellipse.common.line_weight, LineWeight::by_default());
  // The true color in 420 comes first and the index in 62 after it; in this order the index is
  // what remains.
  EXPECT_EQ(ellipse.common.color, CadColor::index(5));

  PairSource tolerance_source({{1, "{\\Fgdt;j}%%v0.1"}, {3, "ISO"}, {11, "0"}, {21, "2"}});
  const Tolerance tolerance = read_ok(read_tolerance_entity(tolerance_source.stream()));
  // The formatting codes stay in the text exactly as read; the doubled backslash is one character
  // in the value.
  EXPECT_EQ(tolerance.text, "{\\Fgdt;j}%%v0.1");
  EXPECT_EQ(tolerance.dimension_style_name, "ISO");
  EXPECT_EQ(tolerance.x_direction, (Vector3{0.0, 2.0, 0.0}));
}

}  // namespace
}  // namespace kestrand
