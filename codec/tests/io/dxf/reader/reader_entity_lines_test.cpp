/*
 * Runs the ARC, LINE and RAY readers on short lists of group pairs and compares the resulting
 * fields. The tests pin down the conversion of arc angles from degrees to radians, the defaults
 * for groups that are absent, and the rule that a point or vector counts only when both its x and
 * y are present. They also show where the three readers differ: a ray's direction is scaled to
 * unit length while a line's end is kept as read, and the colour groups take precedence
 * differently.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "io/dxf/reader/section_reader/entity_readers.h"
#include "reader_entity_test_support.h"

namespace kestrand {
namespace {

using reader_test::PairSource;
using reader_test::read_ok;

TEST(ReaderEntityLines, ArcDefaultsAndDegreeAngles) {
  // With 40, 50 and 51 absent, the arc has radius 1 and runs from 0 to pi/2, a quarter circle
  // rather than a full one.
  PairSource bare({{10, "1"}, {20, "2"}});
  const Arc arc = read_ok(read_arc_entity(bare.stream()));
  EXPECT_EQ(arc.center, (Vector3{1.0, 2.0, 0.0}));
  EXPECT_EQ(arc.radius, 1.0);
  EXPECT_EQ(arc.start_angle, 0.0);
  EXPECT_EQ(arc.end_angle, 1.5707963267948966);

  // 400 degrees stays beyond a full turn instead of becoming 40. EXPECT_EQ leaves no room for
  // rounding, so the reader has to multiply by the same pi/180 constant; multiplying by pi and
  // then dividing by 180 may differ in the last bit.
  PairSource angles({{40, "5"}, {50, "90"}, {51, "400"}, {39, "2"}});
  const Arc turned = read_ok(read_arc_entity(angles.stream()));
  EXPECT_EQ(turned.start_angle, 1.5707963267948966);
  EXPECT_EQ(turned.end_angle, 400 * 0.017453292519943295);  // not normalised
  EXPECT_EQ(turned.radius, 5.0);
  EXPECT_EQ(turned.thickness, 2.0);
}

// Every ARC and LINE group at once, each with a value of its own that
// differs from the field's default and from its neighbours.
TEST(ReaderEntityLines, EveryArcAndLineGroupLandsInItsField) {
  PairSource arc_source({{8, "Arcs"},  {62, "3"},   {370, "35"},  {10, "1"},   {20, "2"},   {30, "3"},
                         {39, "1.5"},  {40, "2.5"}, {50, "30"},   {51, "60"},  {210, "0"},  {220, "1"},
                         {230, "0"}});
  const Arc arc = read_ok(read_arc_entity(arc_source.stream()));
  EXPECT_EQ(arc.common.layer.view(), "Arcs");
  EXPECT_EQ(arc.common.color, CadColor::index(3));
  EXPECT_EQ(arc.common.line_weight, LineWeight::of(35));
  EXPECT_EQ(arc.center, (Vector3{1, 2, 3}));
  EXPECT_EQ(arc.thickness, 1.5);
  EXPECT_EQ(arc.radius, 2.5);
  EXPECT_DOUBLE_EQ(arc.start_angle, 30 * 0.017453292519943295);
  EXPECT_DOUBLE_EQ(arc.end_angle, 60 * 0.017453292519943295);
  EXPECT_EQ(arc.normal, (Vector3{0, 1, 0}));

  PairSource line_source({{8, "Lines"}, {62, "4"},   {370, "13"},  {10, "1"},   {20, "2"},   {30, "3"},
                          {11, "4"},    {21, "5"},   {31, "6"},    {39, "0.5"}, {210, "0"},  {220, "0"},
                          {230, "-1"}});
  const Line line = read_ok(read_line_entity(line_source.stream()));
  EXPECT_EQ(line.common.layer.view(), "Lines");
  EXPECT_EQ(line.common.color, CadColor::index(4));
  EXPECT_EQ(line.common.line_weight, LineWeight::of(13));
  EXPECT_EQ(line.start, (Vector3{1, 2, 3}));
  EXPECT_EQ(line.end, (Vector3{4, 5, 6}));
  EXPECT_EQ(line.thickness, 0.5);
  EXPECT_EQ(line.normal, (Vector3{0, 0, -1}));

  // The direction (0, 0, 2) has length 2 and is stored as (0, 0, 1).
  PairSource ray_source({{8, "Rays"}, {62, "5"}, {10, "1"}, {20, "2"}, {30, "3"}, {11, "0"}, {21, "0"}, {31, "2"}});
  const Ray ray = read_ok(read_ray_entity(ray_source.stream()));
  EXPECT_EQ(ray.common.layer.view(), "Rays");
  EXPECT_EQ(ray.common.color, CadColor::index(5));
  EXPECT_EQ(ray.base_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(ray.direction, (Vector3{0, 0, 1}));
}

TEST(ReaderEntityLines, LineEndNeedsXAndY) {
  // 31 arrives without 11 and 21, so its 9 is dropped and the end stays at the origin. The normal
  // has x and y but no 230, which is enough: its z becomes 0, not the 1 of the default normal.
  PairSource source({{10, "1"}, {20, "2"}, {30, "3"}, {31, "9"}, {210, "0"}, {220, "1"}});
  const Line line = read_ok(read_line_entity(source.stream()));
  EXPECT_EQ(line.start, (Vector3{1.0, 2.0, 3.0}));
  EXPECT_EQ(line.end, Vector3{});
  EXPECT_EQ(line.normal, (Vector3{0.0, 1.0, 0.0}));
}

TEST(ReaderEntityLines, RayDirectionAndColour) {
  struct Case {
    std::vector<reader_test::GroupPair> pairs;
    Vector3 direction;
  };
  // (0, 2) is scaled to length 1. A zero vector stays zero, since dividing by its length would
  // give NaN. The last case has no 11 or 21 and expects the x axis.
  const Case cases[] = {
      {{{11, "0"}, {21, "2"}}, {0.0, 1.0, 0.0}},
      {{{11, "0"}, {21, "0"}}, {0.0, 0.0, 0.0}},
      {{{10, "5"}, {20, "5"}, {210, "1"}, {220, "0"}}, {1.0, 0.0, 0.0}},
  };
  for (const Case& c : cases) {
    PairSource source(c.pairs);
    EXPECT_EQ(read_ok(read_ray_entity(source.stream())).direction, c.direction);
  }
  // RAY holds 62 apart, so 420 wins in either order; ARC takes the later one.
  PairSource ray({{420, "255"}, {62, "1"}, {8, "L"}});
  const Ray read_ray = read_ok(read_ray_entity(ray.stream()));
  EXPECT_EQ(read_ray.common.color, CadColor::rgb(0, 0, 255));
  EXPECT_EQ(read_ray.common.layer.view(), "L");
  PairSource arc({{420, "255"}, {62, "1"}});
  EXPECT_EQ(read_ok(read_arc_entity(arc.stream())).common.color, CadColor::index(1));
}

}  // namespace
}  // namespace kestrand
