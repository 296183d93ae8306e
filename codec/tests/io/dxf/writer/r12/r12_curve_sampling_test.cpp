// Hatch boundary loops and ellipse points for release 12 output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "io/dxf/writer/r12/r12_curve_sampling.h"

namespace kestrand {
namespace {

constexpr double kPi = std::numbers::pi;

Hatch r12_hatch_of(std::vector<HatchEdge> edges) {
  Hatch hatch;
  HatchBoundaryPath path;
  path.edges = std::move(edges);
  hatch.boundary_paths.push_back(std::move(path));
  return hatch;
}

std::vector<Point2d> r12_loop_points(std::vector<HatchEdge> edges) {
  const std::vector<BoundaryLoop> loops = hatch_boundary_loops(r12_hatch_of(std::move(edges)));
  return loops.empty() ? std::vector<Point2d>{} : loops.front().points;
}

TEST(R12CurveSampling, AngleNormalisationTakesOneStep) {
  EXPECT_EQ(r12_normalized_end_angle(0.0, 1.0), 1.0);
  EXPECT_DOUBLE_EQ(*r12_normalized_end_angle(5.0, 1.0), 1.0 + 2 * kPi);
  EXPECT_DOUBLE_EQ(*r12_normalized_end_angle(1.0, 1.0), 1.0 + 2 * kPi);
  EXPECT_DOUBLE_EQ(*r12_normalized_end_angle(2 * kPi, 0.0), 4 * kPi) << "the end must pass the start";
  const auto far = r12_normalized_end_angle(1e12, 0.0);
  ASSERT_TRUE(far);
  EXPECT_GT(*far, 1e12);
  EXPECT_LE(*far - 1e12, 2 * kPi + 1e-3);
  EXPECT_FALSE(r12_normalized_end_angle(std::numeric_limits<double>::quiet_NaN(), 1.0));
  EXPECT_FALSE(r12_normalized_end_angle(0.0, std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(r12_normalized_end_angle(1e17, 0.0)) << "a turn no longer changes the angle";
}

TEST(R12CurveSampling, CircularArcEdges) {
  // Equal angles: a full circle of 96 steps, 97 points; the last is not the first exactly.
  const std::vector<Point2d> full = r12_loop_points({CircularArcEdge{{0, 0}, 1.0, 0.0, 0.0, true}});
  EXPECT_EQ(full.size(), 97u);
  // 5.0 to 1.0 radians, counter-clockwise: 35 steps.
  EXPECT_EQ(r12_loop_points({CircularArcEdge{{0, 0}, 1.0, 5.0, 1.0, true}}).size(), 36u);
  // Clockwise from 0 to pi/2 runs from (1, 0) down to (0, -1).
  const std::vector<Point2d> cw = r12_loop_points({CircularArcEdge{{0, 0}, 1.0, 0.0, kPi / 2, false}});
  ASSERT_FALSE(cw.empty());
  EXPECT_NEAR(cw.front().x, 1.0, 1e-15);
  EXPECT_NEAR(cw.back().x, 0.0, 1e-15);
  EXPECT_NEAR(cw.back().y, -1.0, 1e-15);
  for (const Point2d& p : cw) EXPECT_LE(p.y, 1e-15);
  // Away from the origin the clockwise arc turns about its own centre (2, 5):
  // from (3, 5) down to (2, 4).
  const std::vector<Point2d> cw_off = r12_loop_points({CircularArcEdge{{2, 5}, 1.0, 0.0, kPi / 2, false}});
  ASSERT_FALSE(cw_off.empty());
  EXPECT_NEAR(cw_off.front().x, 3.0, 1e-12);
  EXPECT_NEAR(cw_off.front().y, 5.0, 1e-12);
  EXPECT_NEAR(cw_off.back().x, 2.0, 1e-12);
  EXPECT_NEAR(cw_off.back().y, 4.0, 1e-12);
  for (const Point2d& p : cw_off) EXPECT_NEAR(std::hypot(p.x - 2.0, p.y - 5.0), 1.0, 1e-12);
  // A tiny arc still has two steps: three points, the middle one on the arc.
  const std::vector<Point2d> tiny = r12_loop_points({CircularArcEdge{{0, 0}, 1.0, 0.0, 0.001, true}});
  ASSERT_EQ(tiny.size(), 3u);
  EXPECT_NEAR(tiny[1].x, std::cos(0.0005), 1e-15);
  EXPECT_NEAR(tiny[1].y, std::sin(0.0005), 1e-15);
  // An arc with a NaN angle is left out; the rest of the path stays.
  const std::vector<Point2d> rest = r12_loop_points({LineEdge{{0, 0}, {1, 0}},
                                                 CircularArcEdge{{0, 0}, 1.0, std::nan(""), 1.0, true},
                                                 LineEdge{{1, 1}, {0, 1}}});
  EXPECT_EQ(rest.size(), 4u);
}

// p = c + m cos t + k (-m.y, m.x) sin t, with t negated for a clockwise edge; a
// quarter turn takes 24 steps; a NaN angle leaves the edge out.
TEST(R12CurveSampling, EllipticArcEdges) {
  const std::vector<Point2d> quarter = r12_loop_points({EllipticArcEdge{{1, 2}, {2, 0}, 0.5, 0.0, kPi / 2, true}});
  ASSERT_EQ(quarter.size(), 25u);
  EXPECT_NEAR(quarter.front().x, 3.0, 1e-15);
  EXPECT_NEAR(quarter.front().y, 2.0, 1e-15);
  EXPECT_NEAR(quarter[12].x, 1.0 + std::sqrt(2.0), 1e-14);
  EXPECT_NEAR(quarter[12].y, 2.0 + std::sqrt(0.5), 1e-14);
  EXPECT_NEAR(quarter.back().x, 1.0, 1e-15);
  EXPECT_NEAR(quarter.back().y, 3.0, 1e-15);

  const std::vector<Point2d> clockwise =
      r12_loop_points({EllipticArcEdge{{1, 2}, {2, 0}, 0.5, 0.0, kPi / 2, false}});
  ASSERT_EQ(clockwise.size(), 25u);
  EXPECT_NEAR(clockwise.back().y, 1.0, 1e-15);

  // A major axis along Y: the minor axis points to -X.
  const std::vector<Point2d> upright = r12_loop_points({EllipticArcEdge{{0, 0}, {0, 2}, 0.5, 0.0, kPi / 2, true}});
  ASSERT_EQ(upright.size(), 25u);
  EXPECT_NEAR(upright.front().y, 2.0, 1e-15);
  EXPECT_NEAR(upright.back().x, -1.0, 1e-15);
  EXPECT_NEAR(upright.back().y, 0.0, 1e-15);

  const std::vector<Point2d> rest = r12_loop_points({LineEdge{{0, 0}, {1, 0}},
                                                 EllipticArcEdge{{0, 0}, {1, 0}, 0.5, std::nan(""), 1.0, true},
                                                 LineEdge{{1, 1}, {0, 1}}});
  EXPECT_EQ(rest.size(), 4u);
}

TEST(R12CurveSampling, BulgesMergingAndShortPaths) {
  PolylineEdge half;
  half.vertices = {{0, 0, 1.0}, {2, 0, 0.0}};
  half.closed = true;
  const std::vector<Point2d> points = r12_loop_points({half});
  ASSERT_EQ(points.size(), 49u) << "two vertices and 47 interior points";
  for (const Point2d& p : points) {
    EXPECT_LE(p.y, 1e-12);
    EXPECT_NEAR(std::hypot(p.x - 1.0, p.y), 1.0, 1e-12);
  }
  // The same half circle away from the origin: centre (11, 5), every point on it.
  PolylineEdge shifted;
  shifted.vertices = {{10, 5, 1.0}, {12, 5, 0.0}};
  shifted.closed = true;
  const std::vector<Point2d> moved = r12_loop_points({shifted});
  ASSERT_EQ(moved.size(), 49u);
  for (const Point2d& p : moved) {
    EXPECT_LE(p.y, 5.0 + 1e-12);
    EXPECT_NEAR(std::hypot(p.x - 11.0, p.y - 5.0), 1.0, 1e-12);
  }
  // A small bulge over a long chord is still an arc: 0.0005 over 1000 units
  // sags 0.0005 x 1000 / 2 = 0.25 below the chord.
  PolylineEdge shallow;
  shallow.vertices = {{0, 0, 0.0005}, {1000, 0, 0.0}};
  shallow.closed = true;
  const std::vector<Point2d> sagging = r12_loop_points({shallow});
  ASSERT_GT(sagging.size(), 2u);
  double lowest = 0.0;
  for (const Point2d& p : sagging) lowest = std::min(lowest, p.y);
  EXPECT_LT(lowest, -0.2);
  EXPECT_GE(lowest, -0.25 - 1e-9);
  PolylineEdge flat;
  flat.vertices = {{0, 0, 1e-13}, {2, 0, 0.0}, {2, 2, 0.0}};
  flat.closed = true;
  EXPECT_EQ(r12_loop_points({flat}).size(), 3u);
  // Shared end points and near points are merged; a lone line gives no loop.
  const std::vector<Point2d> merged = r12_loop_points(
      {LineEdge{{0, 0}, {1, 0}}, LineEdge{{1, 1e-13}, {1, 1}}, LineEdge{{1, 1}, {0, 0}}});
  EXPECT_EQ(merged.size(), 3u);
  EXPECT_TRUE(r12_loop_points({LineEdge{{0, 0}, {1, 0}}}).empty());
  SplineEdge one_point;
  one_point.control_points = {{1, 1, 1}};
  EXPECT_EQ(r12_loop_points({LineEdge{{0, 0}, {1, 0}}, one_point, LineEdge{{1, 0}, {0, 1}}}).size(), 3u);
  SplineEdge degree0;
  degree0.degree = 0;
  degree0.control_points = {{0, 0, 1}, {4, 0, 1}, {4, 4, 1}};
  const std::vector<Point2d> linear = r12_loop_points({degree0});
  ASSERT_FALSE(linear.empty());
  for (const Point2d& p : linear) EXPECT_TRUE(p.y == 0.0 || std::fabs(p.x - 4.0) < 1e-12) << "sampled as degree 1";
}

TEST(R12CurveSampling, SegmentsCloseEveryLoop) {
  const std::vector<BoundarySegment> segments =
      collect_boundary_segments({BoundaryLoop{{{0, 0}, {1, 0}, {1, 1}}}, BoundaryLoop{{{5, 5}, {6, 5}, {6, 6}}}});
  ASSERT_EQ(segments.size(), 6u);
  EXPECT_EQ(segments[2].xa, 1.0);
  EXPECT_EQ(segments[2].xb, 0.0);
  EXPECT_EQ(segments[3].xa, 5.0);
}

TEST(R12CurveSampling, EllipsePoints) {
  Ellipse ellipse;
  ellipse.major_axis = {2, 0, 0};
  ellipse.ratio = 0.5;
  ellipse.start_parameter = 0.0;
  ellipse.end_parameter = 2 * kPi;
  const std::vector<Vector3> full = ellipse_polyline_points(ellipse);
  ASSERT_EQ(full.size(), 97u);
  EXPECT_NEAR(full[24].y, 1.0, 1e-15);
  ellipse.end_parameter = 0.01;
  EXPECT_EQ(ellipse_polyline_points(ellipse).size(), 9u);
  ellipse.normal = {0, 0, 0};
  for (const Vector3& p : ellipse_polyline_points(ellipse)) EXPECT_EQ(p.y, 0.0);
  ellipse.start_parameter = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(ellipse_polyline_points(ellipse).empty());
}

// A spline edge of a negative degree is sampled as a cubic; a rational edge
// follows its weights, so a heavy middle point pulls the curve towards it.
TEST(R12CurveSampling, SplineEdgeDegreeDefaultAndWeights) {
  const auto spline = [](std::int32_t degree, bool rational, double middle_weight) {
    SplineEdge edge;
    edge.degree = degree;
    edge.rational = rational;
    edge.control_points = {{0, 0, 1}, {2, 4, middle_weight}, {4, 4, middle_weight}, {6, 0, 1}};
    return r12_loop_points({edge, LineEdge{{6, 0}, {0, 0}}});
  };
  const std::vector<Point2d> cubic = spline(3, false, 1.0);
  ASSERT_GT(cubic.size(), 4u);
  EXPECT_EQ(spline(-1, false, 1.0), cubic);
  EXPECT_NE(spline(2, false, 1.0), cubic);
  EXPECT_EQ(spline(3, true, 1.0), cubic) << "unit weights change nothing";
  const std::vector<Point2d> heavy = spline(3, true, 5.0);
  ASSERT_FALSE(heavy.empty());
  double cubic_top = 0.0;
  double heavy_top = 0.0;
  for (const Point2d& p : cubic) cubic_top = std::max(cubic_top, p.y);
  for (const Point2d& p : heavy) heavy_top = std::max(heavy_top, p.y);
  EXPECT_GT(heavy_top, cubic_top + 0.1);
}

}  // namespace
}  // namespace kestrand
