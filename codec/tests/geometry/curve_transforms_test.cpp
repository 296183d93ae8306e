/*
 * Checks the in-place transforms of the curve entities and of points, rays and helices. A round
 * trip through each matrix and its inverse covers the kinds together, and the later tests fix the
 * results of single matrices, where the kinds follow different rules for normals, radii, angles
 * and tolerances. Centers and angles of arcs are relative to the entity's own normal, so a changed
 * normal can change them even where the curve stays in place.
 */
#include "geometry/curve_transforms.h"

#include <gtest/gtest.h>

#include <numbers>

#include "geometry/transform_test_support.h"

namespace kestrand {
namespace {

using std::numbers::pi;
using testing_support::expect_near;
using testing_support::expect_same_angle;
using testing_support::invertible_matrices;

// Each entity is copied, transformed forward and back, and compared with the untouched original.
// The tilted normals bring in object coordinate systems that differ from the world axes, so an
// error in the conversion does not hide behind a +Z normal.
TEST(CurveTransforms, TransformThenInverseRestoresEveryKind) {
  for (const auto& pair : invertible_matrices()) {
    SCOPED_TRACE(pair.name);
    Line line;
    line.start = {1, 2, 3};
    line.end = {-4, 5, 6};
    line.normal = Vector3{0.2, 0.3, 0.9}.normalized_or_self();
    Line l2 = line;
    transform_line(l2, pair.forward);
    transform_line(l2, pair.inverse);
    expect_near(l2.start, line.start);
    expect_near(l2.end, line.end);
    expect_near(l2.normal, line.normal);

    Arc arc;
    arc.center = {1, 2, 3};
    arc.radius = 2.0;
    arc.start_angle = 0.3;
    arc.end_angle = 2.0;
    arc.normal = Vector3{0.1, -0.4, 0.8}.normalized_or_self();
    Arc a2 = arc;
    transform_arc(a2, pair.forward);
    transform_arc(a2, pair.inverse);
    expect_near(a2.center, arc.center);
    EXPECT_NEAR(a2.radius, arc.radius, 1e-9);
    // Angles are compared as directions, not as numbers, since a transform can return a value a
    // full turn away from the one put in; ArcMirrorExamples has an end angle of -3 pi/4 where
    // adding would give 5 pi/4.
    expect_same_angle(a2.start_angle, arc.start_angle);
    expect_same_angle(a2.end_angle, arc.end_angle);
    expect_near(a2.normal, arc.normal);

    Circle circle;
    circle.center = {3, 1, -2};
    circle.radius = 1.5;
    // With a -Z normal the object X axis points along world -X.
    circle.normal = {0, 0, -1};
    Circle c2 = circle;
    transform_circle(c2, pair.forward);
    transform_circle(c2, pair.inverse);
    expect_near(c2.center, circle.center);
    EXPECT_NEAR(c2.radius, circle.radius, 1e-9);
    expect_near(c2.normal, circle.normal);

    Ellipse ellipse;
    ellipse.center = {1, 1, 1};
    ellipse.major_axis = {2, 1, 0};
    ellipse.ratio = 0.4;
    ellipse.start_parameter = 0.5;
    ellipse.end_parameter = 2.5;
    Ellipse e2 = ellipse;
    transform_ellipse(e2, pair.forward);
    transform_ellipse(e2, pair.inverse);
    expect_near(e2.center, ellipse.center);
    expect_near(e2.major_axis, ellipse.major_axis);
    EXPECT_NEAR(e2.ratio, ellipse.ratio, 1e-9);
    expect_same_angle(e2.start_parameter, ellipse.start_parameter);
    // The sweep is checked as a plain difference, 2.5 - 0.5 = 2.0, so the two parameters must come
    // back in the same turn.
    EXPECT_NEAR(e2.end_parameter - e2.start_parameter, 2.0, 1e-9);
    expect_near(e2.normal, ellipse.normal);

    Point point;
    point.location = {7, 8, 9};
    point.x_axis_angle = 0.4;
    Point p2 = point;
    transform_point_entity(p2, pair.forward);
    transform_point_entity(p2, pair.inverse);
    expect_near(p2.location, point.location);
    expect_same_angle(p2.x_axis_angle, point.x_axis_angle);

    Ray ray;
    ray.base_point = {1, 2, 3};
    ray.direction = Vector3{1, 1, 0}.normalized_or_self();
    Ray r2 = ray;
    transform_infinite_line(r2, pair.forward);
    transform_infinite_line(r2, pair.inverse);
    expect_near(r2.base_point, ray.base_point);
    expect_near(r2.direction, ray.direction);

    Helix helix;
    helix.axis_base_point = {0, 0, 0};
    // Lies at distance 2 from the axis base point, in agreement with the radius, because
    // transform_helix computes the radius anew from these two points.
    helix.start_point = {2, 0, 0};
    helix.radius = 2.0;
    helix.spline.control_points = {{2, 0, 0}, {0, 2, 0.5}, {-2, 0, 1}};
    helix.spline.control_tolerance = 1e-3;
    Helix h2 = helix;
    transform_helix(h2, pair.forward);
    transform_helix(h2, pair.inverse);
    expect_near(h2.axis_base_point, helix.axis_base_point);
    expect_near(h2.start_point, helix.start_point);
    expect_near(h2.axis_vector, helix.axis_vector);
    EXPECT_NEAR(h2.radius, helix.radius, 1e-9);
    EXPECT_NEAR(h2.turn_height, helix.turn_height, 1e-9);
    EXPECT_EQ(h2.handedness, helix.handedness);
    for (std::size_t i = 0; i < helix.spline.control_points.size(); ++i)
      expect_near(h2.spline.control_points[i], helix.spline.control_points[i]);
    // The tolerance is a length of 1e-3, so it needs a tighter bound than the coordinates for the
    // check to mean anything.
    EXPECT_NEAR(h2.spline.control_tolerance, helix.spline.control_tolerance, 1e-12);
  }
}

// An arc runs counter-clockwise about its normal, so a transform that reverses the sense has to
// swap the ends to cover the same points.
TEST(CurveTransforms, ArcMirrorExamples) {
  Arc arc;
  arc.center = {1, 0, 0};
  arc.radius = 1;
  arc.start_angle = 0;
  arc.end_angle = pi / 2;
  arc.thickness = 2;
  Arc a = arc;
  transform_arc(a, mirror_x_matrix());
  expect_near(a.center, {-1, 0, 0}, 1e-12);
  // The start direction (1, 0) goes to angle pi, while the end direction (0, 1) stays at pi/2. The
  // arc keeps its +Z normal, so the two are swapped and it runs from pi/2 to pi.
  EXPECT_NEAR(a.start_angle, pi / 2, 1e-12);
  EXPECT_NEAR(a.end_angle, pi, 1e-12);
  expect_near(a.normal, {0, 0, 1}, 1e-12);
  a = arc;
  transform_arc(a, mirror_z_matrix());
  expect_near(a.normal, {0, 0, -1}, 1e-12);
  // The arc does not move in the world, but its normal is now -Z and the object X axis is world
  // -X. The center x therefore changes sign, and the ends, read in the new axes as pi and pi/2,
  // are swapped.
  expect_near(a.center, {-1, 0, 0}, 1e-12);
  EXPECT_NEAR(a.start_angle, pi / 2, 1e-12);
  EXPECT_NEAR(a.end_angle, pi, 1e-12);
  EXPECT_EQ(a.thickness, 2);
  a = arc;
  transform_arc(a, Matrix4::scaling({2, 1, 1}));
  // An arc stays an arc under a non-uniform scale, so one factor has to serve: doubling X doubles
  // the radius, and doubling Y below leaves it at 1. A hatch boundary arc turns into an elliptic
  // edge instead.
  EXPECT_EQ(a.radius, 2);
  a = arc;
  transform_arc(a, Matrix4::scaling({1, 2, 1}));
  EXPECT_EQ(a.radius, 1);
  Arc r = arc;
  r.center = {0, 0, 0};
  transform_arc(r, rotation_about_axis_at_point({0, 0, 1}, {}, 3 * pi / 4));
  EXPECT_NEAR(r.start_angle, 3 * pi / 4, 1e-12);
  // The end is pi/2 + 3 pi/4 = 5 pi/4, which is returned as -3 pi/4. The end angle may thus be
  // smaller than the start angle.
  EXPECT_NEAR(r.end_angle, -3 * pi / 4, 1e-12);
}

// A circle's radius follows the scale of world X only; thickness is kept by
// every kind; a POINT's x-axis angle turns with the matrix.
TEST(CurveTransforms, CircleRadiusThicknessAndPointAngle) {
  Circle circle;
  circle.center = {1, 1, 0};
  circle.radius = 1;
  circle.thickness = 3;
  Circle wide = circle;
  transform_circle(wide, Matrix4::scaling({2, 1, 1}));
  EXPECT_EQ(wide.radius, 2);
  expect_near(wide.center, {2, 1, 0});
  Circle tall = circle;
  transform_circle(tall, Matrix4::scaling({1, 2, 1}));
  EXPECT_EQ(tall.radius, 1);
  expect_near(tall.center, {1, 2, 0});
  EXPECT_EQ(tall.thickness, 3);

  Line line;
  line.end = {1, 0, 0};
  line.thickness = 2;
  transform_line(line, Matrix4::uniform_scaling(5));
  EXPECT_EQ(line.thickness, 2);
  expect_near(line.end, {5, 0, 0});

  Point point;
  point.thickness = 4;
  point.x_axis_angle = 0.4;
  transform_point_entity(point, rotation_about_axis_at_point({0, 0, 1}, {1, 0, 0}, 0.3));
  EXPECT_EQ(point.thickness, 4);
  EXPECT_NEAR(point.x_axis_angle, 0.7, 1e-12);
  // The point starts at the origin, which is (-1, 0) as seen from the center (1, 0); turned by 0.3
  // that is (-cos 0.3, -sin 0.3), and adding the center back gives the expected value.
  expect_near(point.location, {1 - std::cos(0.3), -std::sin(0.3), 0}, 1e-12);
}

// Covers the cases where the axes have to be chosen again, and those where the parameters must be
// left alone: full ellipses and a collapsed axis.
TEST(CurveTransforms, EllipseExamples) {
  Ellipse e;
  e.major_axis = {1, 0, 0};
  e.ratio = 0.5;
  e.start_parameter = 0.2;
  e.end_parameter = 1.0;
  Ellipse s = e;
  transform_ellipse(s, Matrix4::scaling({1, 3, 1}));
  // The minor half axis 1 * 0.5 grows to 1.5 and passes the major one, which stays 1. The two
  // trade places, the ratio becomes 1 / 1.5 = 2/3, and the parameters move back by pi/2 and up by
  // a full turn.
  EXPECT_NEAR(s.major_axis.length(), 1.5, 1e-12);
  EXPECT_NEAR(std::fabs(s.major_axis.y), 1.5, 1e-12);
  EXPECT_NEAR(s.ratio, 2.0 / 3.0, 1e-12);
  expect_near(s.normal, {0, 0, 1}, 1e-12);
  EXPECT_NEAR(s.start_parameter, 0.2 - pi / 2 + 2 * pi, 1e-12);
  EXPECT_NEAR(s.end_parameter - s.start_parameter, 0.8, 1e-12);
  Ellipse mirrored = e;
  transform_ellipse(mirrored, mirror_x_matrix());
  expect_near(mirrored.major_axis, {-1, 0, 0}, 1e-12);
  // Unlike an arc, a mirrored ellipse reverses its normal and keeps its parameters in order: with
  // the major axis on -X and the normal on -Z the minor axis is still +Y, so 0.2 to 1.0 describes
  // the mirrored points.
  expect_near(mirrored.normal, {0, 0, -1}, 1e-12);
  EXPECT_NEAR(mirrored.start_parameter, 0.2, 1e-12);
  EXPECT_NEAR(mirrored.end_parameter, 1.0, 1e-12);
  Ellipse full = e;
  full.start_parameter = 0;
  full.end_parameter = 2 * pi;
  transform_ellipse(full, rotation_about_axis_at_point({0, 0, 1}, {}, 1.0));
  // A full ellipse keeps exactly 0 and 2 pi. Shifting them as for a partial arc, here or in the
  // axis swap below, would move the seam and leave rounding in the closed range.
  EXPECT_EQ(full.start_parameter, 0);
  EXPECT_EQ(full.end_parameter, 2 * pi);
  // Also under a scale that turns the major axis onto the old minor one.
  full = e;
  full.start_parameter = 0;
  full.end_parameter = 2 * pi;
  transform_ellipse(full, Matrix4::scaling({1, 3, 1}));
  EXPECT_NEAR(std::fabs(full.major_axis.y), 1.5, 1e-12);
  EXPECT_EQ(full.start_parameter, 0);
  EXPECT_EQ(full.end_parameter, 2 * pi);
  Ellipse zero_span = e;
  // Equal parameters are read as a full turn, so even a plain translation returns a span of 2 pi.
  zero_span.start_parameter = zero_span.end_parameter = 1.0;
  transform_ellipse(zero_span, Matrix4::translation({1, 0, 0}));
  EXPECT_NEAR(zero_span.end_parameter - zero_span.start_parameter, 2 * pi, 1e-12);
  Ellipse flat = e;
  flat.center = {1, 1, 0};
  // Flattening Y takes the minor axis to zero length, which gives no usable ellipse. The center
  // still moves, but ratio and parameters keep their old values.
  transform_ellipse(flat, Matrix4::scaling({1, 0, 1}));
  expect_near(flat.center, {1, 0, 0}, 1e-12);
  EXPECT_EQ(flat.ratio, 0.5);
  EXPECT_EQ(flat.start_parameter, 0.2);
}

TEST(CurveTransforms, SplineToleranceAndHelixMirror) {
  Spline s;
  s.knot_tolerance = 1;
  s.control_tolerance = 1;
  s.fit_tolerance = 1;
  s.start_tangent = {1, 0, 0};
  s.end_tangent = {0, 3, 0};
  transform_spline(s, Matrix4::uniform_scaling(2));
  // Knots are parameter values, not lengths, so their tolerance does not scale; the control and
  // fit tolerances are distances and do.
  EXPECT_EQ(s.knot_tolerance, 1);
  EXPECT_EQ(s.control_tolerance, 2);
  EXPECT_EQ(s.fit_tolerance, 2);
  expect_near(s.start_tangent, {2, 0, 0});
  expect_near(s.end_tangent, {0, 6, 0});  // a vector, not made unit
  // A shear that makes any one pair of columns non-orthogonal takes the root of
  // all squared entries (here 4) instead of the longest column (sqrt 2).
  for (const int entry : {1, 8, 6}) {
    SCOPED_TRACE(entry);
    Matrix4 shear;
    shear[entry] = 1;
    EXPECT_NEAR(linear_scale_factor(shear), 2.0, 1e-12);
  }

  Helix h;
  h.start_point = {3, 0, 0};
  h.radius = 1;  // stale: the routine recomputes it
  h.turn_height = 2;
  transform_helix(h, mirror_x_matrix());
  // A mirror turns a right-handed screw into a left-handed one, so the flag flips. Turn height
  // stays 2, as the axis keeps its length, and the radius is read from the start point at distance
  // 3.
  EXPECT_FALSE(h.handedness);
  EXPECT_EQ(h.turn_height, 2);
  EXPECT_EQ(h.radius, 3);
  transform_helix(h, Matrix4::uniform_scaling(2));
  EXPECT_EQ(h.radius, 6);
  EXPECT_EQ(h.turn_height, 4);
  // The number of turns is a count and is not scaled; height and radius carry the change of size.
  EXPECT_EQ(h.turns, 3);

  Ray ray;
  ray.base_point = {1, 0, 0};
  transform_infinite_line(ray, Matrix4::scaling({3, 1, 1}));
  // The direction is made unit again after the stretch, so the 3 shows in the base point alone.
  expect_near(ray.direction, {1, 0, 0});
  expect_near(ray.base_point, {3, 0, 0});
}

// Under a non-uniform scale a LINE's normal goes through the 3x3 part and is
// made unit, a SPLINE's through the inverse transpose; fit points move with
// the control points; a HELIX turn height scales by the image of its unit axis.
TEST(CurveTransforms, NormalRulesFitPointsAndHelixAxisLength) {
  const Matrix4 stretch = Matrix4::scaling({2, 1, 1});
  Line line;
  line.normal = {0.6, 0, 0.8};
  transform_line(line, stretch);
  // 0.6 * 2 = 1.2, and 1.44 + 0.64 = 2.08 is the squared length to divide by.
  expect_near(line.normal, Vector3{1.2, 0, 0.8} / std::sqrt(2.08), 1e-12);

  Spline spline;
  spline.normal = {0.6, 0, 0.8};
  spline.fit_points = {{1, 0, 0}, {0, 2, 1}};
  transform_spline(spline, stretch);
  // The inverse transpose halves x instead: 0.6 / 2 = 0.3, with 0.09 + 0.64 = 0.73 as the squared
  // length. Using one rule for both kinds would break one of these two checks.
  expect_near(spline.normal, Vector3{0.3, 0, 0.8} / std::sqrt(0.73), 1e-12);
  ASSERT_EQ(spline.fit_points.size(), 2u);
  expect_near(spline.fit_points[0], {2, 0, 0}, 1e-12);
  expect_near(spline.fit_points[1], {0, 2, 1}, 1e-12);

  Helix helix;
  helix.axis_vector = {0, 0, 2};  // not unit: only its direction counts
  helix.start_point = {1, 0, 0};
  helix.turn_height = 1.5;
  transform_helix(helix, Matrix4::uniform_scaling(2));
  // The unit axis maps to length 2, so 1.5 becomes 3. Measuring the image of the raw axis, of
  // length 4, would give 6.
  EXPECT_NEAR(helix.turn_height, 3, 1e-12);
  expect_near(helix.axis_vector, {0, 0, 1}, 1e-12);
  // The radius is measured from the axis base point, not from the origin.
  Helix offset;
  offset.axis_base_point = {1, 0, 0};
  offset.start_point = {3, 0, 0};
  transform_helix(offset, Matrix4::uniform_scaling(2));
  // The base point goes to x = 2 and the start point to x = 6, a distance of 4; measured from the
  // origin it would be 6.
  EXPECT_NEAR(offset.radius, 4, 1e-12);
}

}  // namespace
}  // namespace kestrand
