#include "geometry/explode_primitives.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <numbers>
#include <utility>

#include "geometry/transform_test_support.h"

namespace kestrand {
namespace {

using std::numbers::pi;
using testing_support::expect_near;

LwPolyline open_polyline(double bulge) {
  LwPolyline p;
  p.vertices = {{0, 0}, {10, 0, bulge}, {10, 10}};
  p.common.layer = "WALLS";
  p.common.handle = 0x2A;
  p.common.owner_handle = 0x1F;
  p.common.color = CadColor::index(3);
  p.common.linetype_scale = 2;
  p.common.reactors = {1, 2};
  p.common.extension_dictionary = 0x33;
  p.common.extended_data.push_record(ExtendedDataRecord("APP", {ExtendedDataItem::point_value({1, 2, 3})}));
  p.common.set_cached_geometry(std::make_shared<CachedGeometry>());
  p.common.reserved_flag = 1;
  p.common.set_proxy_graphics(std::vector<std::uint8_t>{1, 2});
  p.common.set_auxiliary_record(AuxiliaryRecord{{{1, 2}}, 3, 4});
  p.common.set_r12_metadata(R12EntityMetadata{7, {8, std::nullopt}});
  p.common.raw_record = std::make_shared<SourceRecord>();
  p.common.set_color_name("RED BOOK");
  p.common.set_full_visual_style(0x44);
  return p;
}

TEST(ExplodePrimitives, LwPolylineLinesAndArcs) {
  const auto parts = explode_lwpolyline(open_polyline(1));
  ASSERT_EQ(parts.size(), 2u);
  const Line* line = parts[0].get_if<Line>();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->start, Vector3(0, 0, 0));
  EXPECT_EQ(line->end, Vector3(10, 0, 0));
  EXPECT_EQ(line->common.layer, "WALLS");
  EXPECT_EQ(line->common.handle, 0u);
  EXPECT_EQ(line->common.owner_handle, 0x1Fu);
  EXPECT_EQ(line->common.color, CadColor::index(3));
  EXPECT_EQ(line->common.linetype_scale, 2);
  EXPECT_TRUE(line->common.reactors.empty());
  EXPECT_FALSE(line->common.extension_dictionary.has_value());
  EXPECT_TRUE(line->common.extended_data.empty());
  EXPECT_EQ(line->common.cached_geometry(), nullptr);
  EXPECT_EQ(line->common.reserved_flag, 0);
  EXPECT_FALSE(line->common.proxy_graphics().has_value());
  EXPECT_FALSE(line->common.auxiliary_record().has_value());
  EXPECT_FALSE(line->common.r12_metadata().has_value());
  EXPECT_EQ(line->common.raw_record, nullptr);
  EXPECT_EQ(line->common.color_name(), std::optional<std::string>("RED BOOK"));
  EXPECT_EQ(line->common.full_visual_style(), std::optional<std::uint64_t>(0x44));
  const Arc* arc = parts[1].get_if<Arc>();
  ASSERT_TRUE(arc);
  EXPECT_NEAR(arc->radius, 5, 1e-12);
  expect_near(arc->center, {10, 5, 0}, 1e-12);
  EXPECT_NEAR(arc->start_angle, 3 * pi / 2, 1e-12);
  EXPECT_NEAR(arc->end_angle, pi / 2, 1e-12);

  const auto reversed_parts = explode_lwpolyline(open_polyline(-1));
  const Arc* reversed = reversed_parts[1].get_if<Arc>();
  ASSERT_TRUE(reversed);
  expect_near(reversed->center, {10, 5, 0}, 1e-12);
  EXPECT_NEAR(reversed->start_angle, pi / 2, 1e-12);
  EXPECT_NEAR(reversed->end_angle, 3 * pi / 2, 1e-12);

  EXPECT_TRUE(explode_lwpolyline(open_polyline(1e-11))[1].is<Line>());

  LwPolyline closed;
  closed.vertices = {{0, 0}, {1, 0}};
  closed.closed = true;
  EXPECT_EQ(explode_lwpolyline(closed).size(), 2u);

  LwPolyline coincident;
  coincident.vertices = {{2, 3, 0.5}, {2, 3}};
  coincident.thickness = 4;
  const auto point_parts = explode_lwpolyline(coincident);
  const Point* point = point_parts[0].get_if<Point>();
  ASSERT_TRUE(point);
  EXPECT_EQ(point->location, Vector3(2, 3, 0));
  EXPECT_EQ(point->thickness, 4);

  LwPolyline below;
  below.vertices = {{1, 2}, {3, 2}};
  below.normal = {0, 0, -1};
  below.elevation = 3;
  const auto below_parts = explode_lwpolyline(below);
  expect_near(below_parts[0].get_if<Line>()->start, {-1, 2, -3});
  EXPECT_TRUE(explode_lwpolyline(LwPolyline{}).empty());
}

TEST(ExplodePrimitives, OtherPolylinesSolidAndFace) {
  Polyline2D p2;
  p2.vertices = {{{0, 0, 1}}, {{1, 0, 2}}, {{1, 2, 3}}};
  p2.vertices[1].bulge = 1;
  p2.thickness = 2;
  const auto p2_parts = explode_polyline_2d(p2);
  const Line* l2 = p2_parts[0].get_if<Line>();
  EXPECT_EQ(l2->start.z, 1);
  EXPECT_EQ(l2->end.z, 2);
  EXPECT_EQ(l2->thickness, 2);
  // A bulged segment lies at the elevation of its start vertex.
  const Arc* a2 = p2_parts[1].get_if<Arc>();
  ASSERT_TRUE(a2);
  expect_near(a2->center, {1, 1, 2}, 1e-12);
  EXPECT_EQ(a2->thickness, 2);
  // Bit 0 of the flags closes a 2-D polyline: a LINE runs from the last vertex
  // back to the first. Bit 1 alone does not close it.
  for (const auto& [flags, count] : {std::pair<int, std::size_t>{1, 3}, {2, 2}, {3, 3}}) {
    SCOPED_TRACE(flags);
    Polyline2D closed = p2;
    closed.flags = static_cast<decltype(closed.flags)>(flags);
    const auto closed_parts = explode_polyline_2d(closed);
    ASSERT_EQ(closed_parts.size(), count);
    if (count == 3) {
      const Line* back = closed_parts[2].get_if<Line>();
      ASSERT_TRUE(back);
      EXPECT_EQ(back->start, Vector3(1, 2, 3));
      EXPECT_EQ(back->end, Vector3(0, 0, 1));
    }
  }
  Polyline3D p3;
  p3.vertices = {{"", 0, {0, 0, 0}}, {"", 0, {1, 1, 1}}, {"", 0, {2, 0, 0}}};
  p3.closed = true;
  const auto p3_parts = explode_polyline_3d(p3);
  ASSERT_EQ(p3_parts.size(), 3u);
  EXPECT_EQ(p3_parts[2].get_if<Line>()->start, Vector3(2, 0, 0));
  EXPECT_EQ(p3_parts[2].get_if<Line>()->end, Vector3(0, 0, 0));
  Polyline plain;
  plain.vertices = {{{0, 0, 0}}, {{1, 0, 0}}};
  EXPECT_EQ(explode_polyline(plain).size(), 1u);
  plain.flags = 1;  // closed
  EXPECT_EQ(explode_polyline(plain)[1].get_if<Line>()->end, Vector3(0, 0, 0));

  Solid triangle;
  triangle.corner1 = {0, 0, 0};
  triangle.corner2 = {1, 0, 0};
  triangle.corner3 = {0, 1, 0};
  triangle.corner4 = {0, 1, 1e-11};
  EXPECT_EQ(explode_solid(triangle).size(), 3u);
  Solid quad = triangle;
  quad.corner4 = {1, 1, 0};
  const auto edges = explode_solid(quad);
  ASSERT_EQ(edges.size(), 4u);
  EXPECT_EQ(edges[1].get_if<Line>()->start, Vector3(1, 0, 0));
  EXPECT_EQ(edges[1].get_if<Line>()->end, Vector3(1, 1, 0));
  EXPECT_EQ(edges[3].get_if<Line>()->end, Vector3(0, 0, 0));
  Solid below = quad;
  below.normal = {0, 0, -1};
  below.thickness = 3;
  const auto below_edges = explode_solid(below);
  const Line* first_edge = below_edges[0].get_if<Line>();
  EXPECT_EQ(first_edge->end, Vector3(-1, 0, 0));
  EXPECT_EQ(first_edge->thickness, 3);
  EXPECT_EQ(first_edge->normal, Vector3(0, 0, -1));

  Face3D face;
  face.corners = {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{1, 1, 0}, Vector3{0, 1, 0}};
  face.invisible_edges = 5;
  const auto visible = explode_face(face);
  ASSERT_EQ(visible.size(), 2u);
  EXPECT_EQ(visible[0].get_if<Line>()->start, Vector3(1, 0, 0));
  EXPECT_EQ(visible[1].get_if<Line>()->start, Vector3(0, 1, 0));
  face.invisible_edges = 15;
  EXPECT_TRUE(explode_face(face).empty());
  // A triangle's zero-length edge 3-4 is skipped.
  face.corners[3] = face.corners[2];
  face.invisible_edges = 0;
  const auto triangle_edges = explode_face(face);
  ASSERT_EQ(triangle_edges.size(), 3u);
  EXPECT_EQ(triangle_edges[2].get_if<Line>()->start, Vector3(1, 1, 0));
  EXPECT_EQ(triangle_edges[2].get_if<Line>()->end, Vector3(0, 0, 0));
}

TEST(ExplodePrimitives, EllipseAsSpline) {
  Ellipse e;
  e.major_axis = {2, 0, 0};
  const auto full = explode_ellipse(e);
  ASSERT_EQ(full.size(), 1u);
  const Spline* s = full[0].get_if<Spline>();
  EXPECT_TRUE(s->closed);
  EXPECT_EQ(s->control_points.size(), 37u);
  EXPECT_EQ(s->knots.size(), 41u);
  e.end_parameter = pi;
  const auto half_parts = explode_ellipse(e);
  const Spline* half = half_parts[0].get_if<Spline>();
  EXPECT_FALSE(half->closed);
  ASSERT_EQ(half->control_points.size(), 25u);
  expect_near(half->control_points.front(), {2, 0, 0});
  expect_near(half->control_points.back(), {-2, 0, 0});
  e.start_parameter = 5;
  e.end_parameter = 1;
  const auto wrap_parts = explode_ellipse(e);
  const Spline* wrap = wrap_parts[0].get_if<Spline>();
  expect_near(wrap->control_points.back(), {2 * std::cos(1.0), std::sin(1.0), 0});
  // The arc runs counter-clockwise from 5 through 2 pi to 1, a sweep of
  // 2 pi - 4: its middle point lies at 5 + (2 pi - 4) / 2, not at 3.
  ASSERT_EQ(wrap->control_points.size(), 25u);
  const double middle = 5 + (2 * pi - 4) / 2;
  expect_near(wrap->control_points[12], {2 * std::cos(middle), std::sin(middle), 0});
  e.major_axis = {};
  EXPECT_TRUE(explode_ellipse(e).empty());
}

TEST(ExplodePrimitives, SplineKnotsAreUsedOnlyWhenValid) {
  // Degree 2 over four points: the end of the first span is the interior
  // knot a, where the curve is (1 - a) P1 + a P2, so x = 1 + a.
  const std::vector<Vector3> points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<double> knots;
    double x;
  };
  for (const Case& c : {Case{"given", {0, 0, 0, 0.2, 1, 1, 1}, 1.2}, Case{"decreasing", {0, 0, 0, 0.2, 0.1, 1, 1}, 1.5},
                        Case{"nan", {0, 0, 0, nan, 1, 1, 1}, 1.5}, Case{"short", {0, 0, 0, 0.2, 1, 1}, 1.5}}) {
    SCOPED_TRACE(c.name);
    const auto samples = sample_bspline(2, points, {}, c.knots);
    ASSERT_GT(samples.size(), 16u);
    EXPECT_NEAR(samples[16].x, c.x, 1e-12);
  }
}

TEST(ExplodePrimitives, SplineSampling) {
  Spline s;
  s.degree = 3;
  s.control_points = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
  s.knots = {0, 1};
  const auto points = spline_polyline_points(s);
  ASSERT_EQ(points.size(), 17u);
  EXPECT_EQ(points.front(), Vector3(0, 0, 0));
  expect_near(points[8], {1.5, 0.75, 0});  // the Bezier midpoint of the clamped knots
  expect_near(points.back(), {3, 0, 0});
  Spline high;
  high.degree = 5;
  high.control_points = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
  EXPECT_EQ(spline_polyline_points(high), sample_bspline(2, high.control_points, {}, {}));
  Spline closed = s;
  closed.closed = true;
  closed.control_points.back() = {0, 0, 0};
  EXPECT_EQ(spline_polyline_points(closed).size(), 17u);
  closed.control_points.back() = {0, 1e-9, 0};
  EXPECT_EQ(spline_polyline_points(closed).size(), 18u);
  Spline fit;
  fit.fit_points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  fit.closed = true;
  EXPECT_EQ(spline_polyline_points(fit).size(), 4u);
  // Two fit points are not closed back to the first.
  fit.fit_points.pop_back();
  EXPECT_EQ(spline_polyline_points(fit), fit.fit_points);
  // Weights equal to one within 1e-12 are not rational.
  const auto plain = sample_bspline(2, high.control_points, {}, {});
  const auto weighted = sample_bspline(2, high.control_points, {1, 1 + 1e-13, 1}, {});
  EXPECT_EQ(plain, weighted);
  const auto rational = sample_bspline(2, high.control_points, {1, 3, 1}, {});
  EXPECT_GT(rational[8].y, plain[8].y);
  // A non-positive weight counts as 1; a weight list of another length is
  // ignored.
  EXPECT_EQ(sample_bspline(2, high.control_points, {1, -3, 1}, {}), plain);
  EXPECT_EQ(sample_bspline(2, high.control_points, {1, 3}, {}), plain);
  EXPECT_EQ(sample_bspline(2, high.control_points, {}, {0, 0, 0, 0, 0, 0}), high.control_points);
  const auto built = build_explode_entity(3, {{0, 0, 0}, {1, 0, 0}});
  EXPECT_EQ(built.degree, 1);
  EXPECT_EQ(built.knots, (std::vector<double>{0, 0, 1, 1}));
  // A degree below 1 is raised to 1: two zeros, the interior knot 1/2 of the
  // two spans, two ones.
  for (const std::int32_t degree : {0, -2}) {
    const auto linear = build_explode_entity(degree, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}});
    EXPECT_EQ(linear.degree, 1) << degree;
    EXPECT_EQ(linear.knots, (std::vector<double>{0, 0, 0.5, 1, 1})) << degree;
  }
}

// The centre lies on the chord's perpendicular bisector, at the signed
// distance c (1 - b^2) / (4 b) to the left of the direction start to end. On
// the chord from (0, 0) to (0, 2) with bulge 0.5 that is 0.75 towards -X, with
// radius 2 (1 + 0.25) / 2 = 1.25; a negative bulge puts it to the right and
// swaps the angles.
TEST(ExplodePrimitives, BulgedSegmentCentreOnAVerticalChord) {
  struct Case {
    double bulge;
    Vector3 centre;
    double start;
    double end;
  };
  const double a = std::atan2(1.0, 0.75);  // the angle of (0.75, 1) from +X
  for (const Case& c : {Case{0.5, {-0.75, 1, 4}, 2 * pi - a, a}, Case{-0.5, {0.75, 1, 4}, pi - a, pi + a}}) {
    SCOPED_TRACE(c.bulge);
    const CadEntity made = bulge_segment_entity({0, 0, 1}, CadEntityCommon{}, 0, 0, 0, 2, c.bulge, 4, 0);
    const Arc* arc = made.get_if<Arc>();
    ASSERT_TRUE(arc);
    expect_near(arc->center, c.centre, 1e-12);
    EXPECT_NEAR(arc->radius, 1.25, 1e-12);
    EXPECT_NEAR(arc->start_angle, c.start, 1e-12);
    EXPECT_NEAR(arc->end_angle, c.end, 1e-12);
  }
}

// Every LINE, ARC and POINT made from an OCS polyline keeps the polyline's
// normal as stored, not normalised and not reset to +Z.
TEST(ExplodePrimitives, MadeEntitiesKeepTheStoredNormal) {
  const Vector3 stored{0, 0, -2};
  LwPolyline polyline;
  polyline.vertices = {{1, 2}, {3, 2, 0.5}, {5, 4}, {5, 4}};
  polyline.vertices[2].bulge = 0.75;
  polyline.normal = stored;
  polyline.elevation = 3;
  const auto parts = explode_lwpolyline(polyline);
  ASSERT_EQ(parts.size(), 3u);
  ASSERT_TRUE(parts[0].is<Line>());
  ASSERT_TRUE(parts[1].is<Arc>());
  ASSERT_TRUE(parts[2].is<Point>());
  EXPECT_EQ(parts[0].get_if<Line>()->normal, stored);
  EXPECT_EQ(parts[1].get_if<Arc>()->normal, stored);
  EXPECT_EQ(parts[2].get_if<Point>()->normal, stored);
  expect_near(parts[2].get_if<Point>()->location, {-5, 4, -3});
  // Only a chord under 1e-10 gives a POINT: one of 1e-4 is still an ARC.
  LwPolyline tiny;
  tiny.vertices = {{1, 2, 1}, {1.0001, 2}};
  const auto tiny_parts = explode_lwpolyline(tiny);
  ASSERT_EQ(tiny_parts.size(), 1u);
  const Arc* tiny_arc = tiny_parts[0].get_if<Arc>();
  ASSERT_TRUE(tiny_arc);
  EXPECT_NEAR(tiny_arc->radius, 0.00005, 1e-12);
}

// The points of an exploded ellipse lie around its centre; a full ellipse
// starts at parameter 0 whatever its stored start, and the SPLINE takes the
// ellipse's common data.
TEST(ExplodePrimitives, EllipsePointsAroundTheCentre) {
  Ellipse e;
  e.center = {5, 6, 7};
  e.major_axis = {0, 3, 0};
  e.ratio = 0.5;
  e.start_parameter = 1;
  e.end_parameter = 1 + 2 * pi;
  e.common.layer = "CURVES";
  const auto full = explode_ellipse(e);
  ASSERT_EQ(full.size(), 1u);
  const Spline* s = full[0].get_if<Spline>();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->common.layer, "CURVES");
  ASSERT_EQ(s->control_points.size(), 37u);
  expect_near(s->control_points[0], {5, 9, 7});
  // A quarter turn on: the minor axis, normal x major = -X, at 1.5 units.
  expect_near(s->control_points[9], {3.5, 6, 7});
  e.end_parameter = 2;
  const auto part = explode_ellipse(e);
  const Spline* arc = part[0].get_if<Spline>();
  ASSERT_TRUE(arc);
  expect_near(arc->control_points.front(), {5 - 1.5 * std::sin(1.0), 6 + 3 * std::cos(1.0), 7});
}

// A negative stored degree is sampled as cubic, degree 0 as linear.
TEST(ExplodePrimitives, SplineDegreeDefaults) {
  const std::vector<Vector3> points{{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}, {6, 1, 0}};
  struct Case {
    std::int32_t stored;
    std::uint32_t sampled;
  };
  for (const Case& c : {Case{-1, 3}, Case{-7, 3}, Case{0, 1}, Case{2, 2}}) {
    SCOPED_TRACE(c.stored);
    Spline s;
    s.degree = c.stored;
    s.control_points = points;
    EXPECT_EQ(spline_polyline_points(s), sample_bspline(c.sampled, points, {}, {}));
  }
  EXPECT_NE(sample_bspline(3, points, {}, {}), sample_bspline(1, points, {}, {}));
}

// A degree far above any drawing's is evaluated as degree 32, so sampling
// stays linear in the control points: 600 points at degree 400 took 9.5 s
// under the sanitizers before, and take a few milliseconds now.
TEST(ExplodePrimitives, HugeDegreeIsSampledInLinearTime) {
  Spline s;
  s.degree = 400;
  for (int i = 0; i < 600; ++i) s.control_points.push_back({static_cast<double>(i), static_cast<double>(i % 7), 0});
  const auto start = std::chrono::steady_clock::now();
  const auto points = spline_polyline_points(s);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 1.0);
  EXPECT_EQ(points, sample_bspline(32, s.control_points, {}, {}));
  ASSERT_FALSE(points.empty());
  expect_near(points.front(), s.control_points.front());
  expect_near(points.back(), s.control_points.back());
  // Up to the limit the stored degree is used as it is.
  Spline at_limit = s;
  at_limit.degree = 32;
  Spline below = s;
  below.degree = 31;
  EXPECT_EQ(spline_polyline_points(at_limit), points);
  EXPECT_NE(spline_polyline_points(below), points);
}

}  // namespace
}  // namespace kestrand
