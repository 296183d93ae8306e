/*
 * Covers the POINT, SHAPE, SOLID and XLINE readers with short lists of group pairs. Each test
 * hands the stream of a PairSource to one reader and compares the entity's fields, and in places
 * calls next() to see what the reader left behind. Besides the plain mapping of groups to fields,
 * the tests fix the rules for incomplete points, missing corners, unit directions and numbers that
 * are out of range. The readers do not agree on colour: SOLID and XLINE let 420 beat 62 in either
 * order, while POINT takes the later pair.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "io/dxf/reader/section_reader/entity_readers.h"
#include "reader_entity_test_support.h"

namespace kestrand {
namespace {

using reader_test::PairSource;
using reader_test::read_ok;

TEST(ReaderEntityPoint, PointNeedsXAndYAndTakesItsAngleInRadians) {
  // Group 50 is in degrees and is stored in radians, so 90 becomes pi/2. No 30 is given, and z
  // stays 0.
  PairSource both({{10, "1.5"}, {20, "2.5"}, {50, "90"}, {39, "3"}, {8, "Walls"}, {0, "LINE"}});
  const Point point = read_ok(read_point_entity(both.stream()));
  EXPECT_EQ(point.location, (Vector3{1.5, 2.5, 0.0}));
  EXPECT_DOUBLE_EQ(point.x_axis_angle, M_PI / 2.0);
  EXPECT_EQ(point.thickness, 3.0);
  EXPECT_EQ(point.common.layer.view(), "Walls");
  // The 0 pair that ends the entity is left for the dispatcher.
  const std::optional<DxfPair> after = both.next();
  ASSERT_TRUE(after);
  EXPECT_EQ(after->code, 0);
  EXPECT_EQ(after->text, "LINE");

  // Without a 20 the x of 4 and the z of 5 are both dropped, leaving the location at the origin
  // instead of half filled.
  PairSource x_only({{10, "4"}, {30, "5"}, {210, "0"}, {230, "1"}});
  const Point lone = read_ok(read_point_entity(x_only.stream()));
  EXPECT_EQ(lone.location, Vector3{});
  EXPECT_EQ(lone.normal, (Vector3{0.0, 0.0, 1.0}));
  // With no 0 pair to stop at, the reader runs to the end of the stream and still succeeds.
  EXPECT_FALSE(x_only.next());
}

TEST(ReaderEntityPoint, ShapeAnglesAreRadiansAndScalesDefaultToOne) {
  // 40 and 41 are left out on purpose to show that size and width_factor default to 1. A 62 of 0
  // means by_block, not an index.
  PairSource source({{2, "BOX"}, {10, "1"}, {20, "2"}, {30, "3"}, {50, "90"}, {51, "45"}, {62, "0"}});
  const Shape shape = read_ok(read_shape_entity(source.stream()));
  EXPECT_EQ(shape.shape_name, "BOX");
  EXPECT_EQ(shape.insertion_point, (Vector3{1.0, 2.0, 3.0}));
  EXPECT_DOUBLE_EQ(shape.rotation, M_PI / 2.0);
  EXPECT_DOUBLE_EQ(shape.oblique_angle, M_PI / 4.0);
  EXPECT_EQ(shape.size, 1.0);
  EXPECT_EQ(shape.width_factor, 1.0);
  EXPECT_EQ(shape.common.color, CadColor::by_block());
}

// Every POINT, SHAPE, SOLID and XLINE group at once, each with a value of its
// own that differs from the field's default and from its neighbours.
TEST(ReaderEntityPoint, EveryGroupLandsInItsField) {
  PairSource point_source({{8, "Marks"}, {62, "2"},  {370, "18"},  {10, "1"},   {20, "2"},   {30, "3"},
                           {39, "0.5"},  {50, "45"}, {210, "0"},   {220, "1"},  {230, "0"}});
  const Point point = read_ok(read_point_entity(point_source.stream()));
  EXPECT_EQ(point.common.layer.view(), "Marks");
  EXPECT_EQ(point.common.color, CadColor::index(2));
  EXPECT_EQ(point.common.line_weight, LineWeight::of(18));
  EXPECT_EQ(point.location, (Vector3{1, 2, 3}));
  EXPECT_EQ(point.thickness, 0.5);
  EXPECT_DOUBLE_EQ(point.x_axis_angle, M_PI / 4.0);
  EXPECT_EQ(point.normal, (Vector3{0, 1, 0}));

  PairSource shape_source({{2, "BOX"},   {8, "Shapes"}, {62, "3"},   {10, "1"},   {20, "2"},   {30, "3"},
                           {39, "0.25"}, {40, "2.5"},   {41, "0.75"}, {50, "30"},  {51, "15"},  {210, "0"},
                           {220, "0"},   {230, "-1"}});
  const Shape shape = read_ok(read_shape_entity(shape_source.stream()));
  EXPECT_EQ(shape.shape_name, "BOX");
  EXPECT_EQ(shape.common.layer.view(), "Shapes");
  EXPECT_EQ(shape.common.color, CadColor::index(3));
  EXPECT_EQ(shape.insertion_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(shape.thickness, 0.25);
  EXPECT_EQ(shape.size, 2.5);
  EXPECT_EQ(shape.width_factor, 0.75);
  EXPECT_DOUBLE_EQ(shape.rotation, 30 * 0.017453292519943295);
  EXPECT_DOUBLE_EQ(shape.oblique_angle, 15 * 0.017453292519943295);
  EXPECT_EQ(shape.normal, (Vector3{0, 0, -1}));

  // The second digit of the code picks the corner and the first digit the axis: 12, 22 and 32 are
  // x, y and z of corner3.
  PairSource solid_source({{8, "Fills"}, {62, "4"},   {370, "25"},  {10, "1"},   {20, "2"},   {30, "3"},
                           {11, "4"},    {21, "5"},   {31, "6"},    {12, "7"},   {22, "8"},   {32, "9"},
                           {13, "10"},   {23, "11"},  {33, "12"},   {39, "1.5"}, {210, "1"},  {220, "0"},
                           {230, "0"}});
  const Solid solid = read_ok(read_solid_entity(solid_source.stream()));
  EXPECT_EQ(solid.common.layer.view(), "Fills");
  EXPECT_EQ(solid.common.color, CadColor::index(4));
  EXPECT_EQ(solid.common.line_weight, LineWeight::of(25));
  EXPECT_EQ(solid.corner1, (Vector3{1, 2, 3}));
  EXPECT_EQ(solid.corner2, (Vector3{4, 5, 6}));
  EXPECT_EQ(solid.corner3, (Vector3{7, 8, 9}));
  EXPECT_EQ(solid.corner4, (Vector3{10, 11, 12}));
  EXPECT_EQ(solid.thickness, 1.5);
  EXPECT_EQ(solid.normal, (Vector3{1, 0, 0}));

  // The direction (0, 3, 4) has length 5 and is stored divided by it, as (0, 0.6, 0.8).
  PairSource xline_source({{8, "Guides"}, {62, "5"}, {10, "1"}, {20, "2"}, {30, "3"}, {11, "0"}, {21, "3"},
                           {31, "4"}});
  const XLine xline = read_ok(read_xline_entity(xline_source.stream()));
  EXPECT_EQ(xline.common.layer.view(), "Guides");
  EXPECT_EQ(xline.common.color, CadColor::index(5));
  EXPECT_EQ(xline.base_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(xline.direction, (Vector3{0, 0.6, 0.8}));
}

TEST(ReaderEntityPoint, SolidWithThreeCornersRepeatsTheThird) {
  // 13 comes without 23, so its 9 is dropped and the fourth corner counts as missing. It then
  // copies corner3, (4, 3, 0), which turns the solid into a triangle. The layer falls back to "0"
  // because there is no group 8.
  PairSource source({{10, "0"}, {20, "0"}, {11, "4"}, {21, "0"}, {12, "4"}, {22, "3"}, {13, "9"}, {370, "-3"}});
  const Solid solid = read_ok(read_solid_entity(source.stream()));
  EXPECT_EQ(solid.corner3, (Vector3{4.0, 3.0, 0.0}));
  EXPECT_EQ(solid.corner4, solid.corner3);
  EXPECT_EQ(solid.common.line_weight, LineWeight::by_default());
  EXPECT_EQ(solid.common.layer.view(), "0");
  EXPECT_FALSE(solid.is_trace);
}

// A true colour (420) wins over 62 in the readers that hold 62 apart; in the
// others the later of the two decides.
TEST(ReaderEntityPoint, TrueColourAgainstColourNumber) {
  // Matches the 420 value used below: 16711680 is 0xFF0000, with red in the high byte.
  const CadColor red = CadColor::rgb(255, 0, 0);
  {
    PairSource source({{62, "1"}, {420, "16711680"}});
    EXPECT_EQ(read_ok(read_solid_entity(source.stream())).common.color, red);
  }
  {
    PairSource source({{420, "16711680"}, {62, "1"}});
    EXPECT_EQ(read_ok(read_solid_entity(source.stream())).common.color, red);
  }
  {
    PairSource source({{62, "1"}, {420, "16711680"}});
    EXPECT_EQ(read_ok(read_point_entity(source.stream())).common.color, red);
  }
  {
    // The same pairs as for the solid above give the opposite result, since POINT lets the later
    // 62 replace the true colour.
    PairSource source({{420, "16711680"}, {62, "1"}});
    EXPECT_EQ(read_ok(read_point_entity(source.stream())).common.color, CadColor::index(1));
  }
  {
    PairSource source({{420, "16711680"}, {62, "3"}});
    EXPECT_EQ(read_ok(read_xline_entity(source.stream())).common.color, red);
  }
}

TEST(ReaderEntityPoint, ColourAndLineWeightNumbers) {
  struct Case {
    const char* value;
    std::optional<CadColor> color;  // none: the pair is dropped
  };
  // Negative numbers lose their sign, so -5 becomes 5, and -300 becomes 300 and is then cut to
  // 255. A positive 300 takes a different path and gives index 7. 70000, too large for 16 bits,
  // and "7.0", not written as a whole number, are dropped.
  const Case cases[] = {
      {"-300", CadColor::index(255)}, {"300", CadColor::index(7)}, {"0", CadColor::by_block()},
      {"256", CadColor::by_layer()},  {"257", CadColor::special()}, {"-5", CadColor::index(5)},
      {"70000", std::nullopt},        {"7.0", std::nullopt},
  };
  for (const Case& c : cases) {
    // The leading 62 of 2 tells a dropped pair from one that resets the colour: after "7.0" the
    // colour must still be index 2.
    PairSource source({{62, "2"}, {62, c.value}});
    EXPECT_EQ(read_ok(read_point_entity(source.stream())).common.color, c.color.value_or(CadColor::index(2)))
        << c.value;
  }
  struct WeightCase {
    const char* value;
    LineWeight weight;
  };
  // -1, -2 and -3 are markers with meanings of their own, while 25 is taken as an actual weight.
  const WeightCase weights[] = {{"-1", LineWeight::by_layer()}, {"-2", LineWeight::by_block()},
                                {"-3", LineWeight::by_default()}, {"25", LineWeight::of(25)}};
  for (const WeightCase& c : weights) {
    PairSource source({{370, c.value}});
    EXPECT_EQ(read_ok(read_solid_entity(source.stream())).common.line_weight, c.weight) << c.value;
  }
}

TEST(ReaderEntityPoint, XLineDirectionIsUnitLengthUnlessZero) {
  struct Case {
    std::vector<reader_test::GroupPair> pairs;
    Vector3 direction;
  };
  // The three cases are a vector of length 5 that gets scaled, a zero vector that must stay zero
  // because it has no length to divide by, and a line without 11 and 21 that keeps the default x
  // axis.
  const Case cases[] = {
      {{{11, "0"}, {21, "3"}, {31, "4"}}, {0.0, 0.6, 0.8}},
      {{{11, "0"}, {21, "0"}, {31, "0"}}, {0.0, 0.0, 0.0}},
      {{{10, "1"}, {20, "1"}}, {1.0, 0.0, 0.0}},
  };
  for (const Case& c : cases) {
    PairSource source(c.pairs);
    const XLine xline = read_ok(read_xline_entity(source.stream()));
    // Scaling to unit length can round in the last bit, hence the small tolerance instead of exact
    // equality.
    EXPECT_NEAR(xline.direction.x, c.direction.x, 1e-15);
    EXPECT_NEAR(xline.direction.y, c.direction.y, 1e-15);
    EXPECT_NEAR(xline.direction.z, c.direction.z, 1e-15);
  }
}

TEST(ReaderEntityPoint, StreamErrorEndsTheReader) {
  // A valid 10 pair comes first, so the error strikes in the middle of the entity. The reader must
  // then report failure and not return the point read so far.
  PairSource source("10\n1\n" + reader_test::kBrokenPair);
  EXPECT_FALSE(read_point_entity(source.stream()).ok());
}

}  // namespace
}  // namespace kestrand
