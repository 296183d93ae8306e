#include <gtest/gtest.h>

#include "io/dxf/reader/section_reader/entity_readers.h"
#include "reader_entity_test_support.h"

namespace kestrand {
namespace {

using reader_test::PairSource;
using reader_test::read_ok;

TEST(ReaderEntityCurves, SplineListsHoldWhatTheFileLists) {
  PairSource source({{73, "4"},  {72, "8"},  {40, "0"},  {40, "0"},  {40, "1"}, {40, "1"}, {40, "2"}, {40, "2"},
                     {10, "1"},  {20, "2"},  {10, "3"},  {20, "4"},  {30, "5"}, {10, "6"}, {20, "7"}, {11, "9"},
                     {21, "8"},  {41, "0.5"}, {12, "1"}, {22, "0"},  {71, "2"}});
  const Spline spline = read_ok(read_spline(source.stream()));
  EXPECT_EQ(spline.knots.size(), 6u);
  EXPECT_EQ(spline.control_points,
            (std::vector<Vector3>{{1.0, 2.0, 0.0}, {3.0, 4.0, 5.0}, {6.0, 7.0, 0.0}}));
  EXPECT_EQ(spline.fit_points, (std::vector<Vector3>{{9.0, 8.0, 0.0}}));
  EXPECT_EQ(spline.weights, (std::vector<double>{0.5}));
  EXPECT_EQ(spline.start_tangent, (Vector3{1.0, 0.0, 0.0}));
  EXPECT_EQ(spline.degree, 2);
}

TEST(ReaderEntityCurves, SplinePointWithoutYIsDropped) {
  PairSource source({{10, "1"}, {20, "2"}, {10, "3"}});
  EXPECT_EQ(read_ok(read_spline(source.stream())).control_points, (std::vector<Vector3>{{1.0, 2.0, 0.0}}));
}

TEST(ReaderEntityCurves, SplineFlags) {
  struct Case {
    const char* value;
    bool closed;
    std::uint32_t method;
    std::uint32_t parameterization;
  };
  const Case cases[] = {
      {"1025", true, 13, 0}, {"1024", false, 9, 0}, {"192", false, 0, 0},
      {"256", false, 0, 15}, {"64", false, 0, 1},   {"1536", false, 11, 0},
  };
  for (const Case& c : cases) {
    PairSource source({{70, c.value}});
    const Spline spline = read_ok(read_spline(source.stream()));
    EXPECT_EQ(spline.closed, c.closed) << c.value;
    EXPECT_EQ(spline.method_flags & 15u, c.method) << c.value;
    EXPECT_EQ(spline.knot_parameterization, c.parameterization) << c.value;
  }
}

TEST(ReaderEntityCurves, HelixModes) {
  PairSource source({{40, "5.0"}, {90, "7"}, {100, "AcDbHelix"}, {40, "2.0"}, {41, "4"}, {10, "1"}, {20, "1"},
                     {90, "31"}, {280, "3"}, {290, "0"}, {100, "AcDbSpline"}, {40, "6.0"}});
  const Helix helix = read_ok(read_helix(source.stream()));
  EXPECT_EQ(helix.spline.knots, (std::vector<double>{5.0, 6.0}));
  EXPECT_EQ(helix.radius, 2.0);
  EXPECT_EQ(helix.turns, 4.0);
  EXPECT_EQ(helix.axis_base_point, (Vector3{1.0, 1.0, 0.0}));
  EXPECT_EQ(helix.major_release, 31);
  EXPECT_EQ(helix.constraint, 0);
  EXPECT_FALSE(helix.handedness);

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
  PairSource zero({{210, "0"}, {220, "0"}, {40, "3"}});
  const Circle flat = read_ok(read_circle(zero.stream()));
  EXPECT_EQ(flat.normal, Vector3{});
  EXPECT_EQ(flat.radius, 3.0);
}

TEST(ReaderEntityCurves, LwPolylineVerticesFollowThePairs) {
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
  EXPECT_TRUE(polyline.closed);
  EXPECT_TRUE(polyline.plinegen);
  EXPECT_EQ(polyline.normal, (Vector3{0.0, 1.0, 0.0}));

  PairSource flags({{70, "2"}, {230, "-1"}});
  const LwPolyline open = read_ok(read_lwpolyline_entity(flags.stream()));
  EXPECT_FALSE(open.closed);
  EXPECT_FALSE(open.plinegen);
  EXPECT_EQ(open.normal, (Vector3{0.0, 0.0, 1.0}));
}

TEST(ReaderEntityCurves, EllipseAndTolerance) {
  PairSource ellipse_source({{10, "3"}, {20, "4"}, {11, "2"}, {31, "1"}, {40, "ratio"}, {370, "-3"}, {420, "255"},
                             {62, "5"}});
  const Ellipse ellipse = read_ok(read_ellipse_entity(ellipse_source.stream()));
  EXPECT_EQ(ellipse.center, (Vector3{3.0, 4.0, 0.0}));
  EXPECT_EQ(ellipse.major_axis, (Vector3{1.0, 0.0, 0.0}));
  EXPECT_EQ(ellipse.ratio, 0.5);
  EXPECT_EQ(ellipse.end_parameter, 6.283185307179586);
  EXPECT_EQ(ellipse.common.line_weight, LineWeight::by_default());
  EXPECT_EQ(ellipse.common.color, CadColor::index(5));

  PairSource tolerance_source({{1, "{\\Fgdt;j}%%v0.1"}, {3, "ISO"}, {11, "0"}, {21, "2"}});
  const Tolerance tolerance = read_ok(read_tolerance_entity(tolerance_source.stream()));
  EXPECT_EQ(tolerance.text, "{\\Fgdt;j}%%v0.1");
  EXPECT_EQ(tolerance.dimension_style_name, "ISO");
  EXPECT_EQ(tolerance.x_direction, (Vector3{0.0, 2.0, 0.0}));
}

}  // namespace
}  // namespace kestrand
