#include <gtest/gtest.h>

#include <cmath>

#include "vorn/svg/reader.h"

namespace vorn::svg {
namespace {

const LineTo& line(const Segment& s) { return std::get<LineTo>(s); }
const CubicTo& cubic(const Segment& s) { return std::get<CubicTo>(s); }

TEST(PathData, AbsoluteAndRelativeLinesHorizontalAndVertical) {
  auto p = parse_path_data("M10 20 l5 0 H30 v-5 h-10 V 0 Z");
  ASSERT_TRUE(p.ok()) << p.error().message;
  ASSERT_EQ(p->subpaths.size(), 1u);
  const Subpath& sp = p->subpaths[0];
  EXPECT_EQ(sp.start, (Point{10, 20}));
  EXPECT_TRUE(sp.closed);
  ASSERT_EQ(sp.segments.size(), 5u);
  EXPECT_EQ(line(sp.segments[0]).end, (Point{15, 20}));
  EXPECT_EQ(line(sp.segments[1]).end, (Point{30, 20}));
  EXPECT_EQ(line(sp.segments[2]).end, (Point{30, 15}));
  EXPECT_EQ(line(sp.segments[3]).end, (Point{20, 15}));
  EXPECT_EQ(line(sp.segments[4]).end, (Point{20, 0}));
}

TEST(PathData, ImplicitLinetoAfterMovetoAndCompactNumbers) {
  auto p = parse_path_data("m1,1 2,2-1-1");
  ASSERT_TRUE(p.ok()) << p.error().message;
  const Subpath& sp = p->subpaths.at(0);
  ASSERT_EQ(sp.segments.size(), 2u);
  EXPECT_EQ(line(sp.segments[0]).end, (Point{3, 3}));
  EXPECT_EQ(line(sp.segments[1]).end, (Point{2, 2}));
  auto q = parse_path_data("M0 0L-1.5.5");
  ASSERT_TRUE(q.ok());
  EXPECT_EQ(line(q->subpaths[0].segments[0]).end, (Point{-1.5, 0.5}));
}

TEST(PathData, QuadraticAndSmoothCurvesBecomeCubics) {
  auto p = parse_path_data("M0 0 Q 3 3 6 0 T 12 0 C 12 1 13 1 14 0 S 16 -1 18 0");
  ASSERT_TRUE(p.ok());
  const auto& seg = p->subpaths[0].segments;
  ASSERT_EQ(seg.size(), 4u);
  EXPECT_DOUBLE_EQ(cubic(seg[0]).control1.x, 2.0);
  EXPECT_DOUBLE_EQ(cubic(seg[0]).control1.y, 2.0);
  EXPECT_DOUBLE_EQ(cubic(seg[0]).control2.x, 4.0);
  // T reflects the quadratic control point (3,3) about (6,0): (9,-3).
  EXPECT_DOUBLE_EQ(cubic(seg[1]).control1.x, 6.0 + 2.0 / 3.0 * 3.0);
  EXPECT_DOUBLE_EQ(cubic(seg[1]).control1.y, -2.0);
  // S reflects (13,1) about (14,0): (15,-1).
  EXPECT_EQ(cubic(seg[3]).control1, (Point{15, -1}));
}

TEST(PathData, ArcsWithCompactFlagsAndDegenerateArcs) {
  auto p = parse_path_data("M0 0 a5 5 0 1010 0 A0 5 0 0 1 20 0 A 3 3 0 0 0 20 0");
  ASSERT_TRUE(p.ok()) << p.error().message;
  const auto& seg = p->subpaths[0].segments;
  ASSERT_EQ(seg.size(), 2u);  // the arc to its own start point is omitted
  const ArcTo& a = std::get<ArcTo>(seg[0]);
  EXPECT_TRUE(a.large_arc);
  EXPECT_FALSE(a.sweep);
  EXPECT_EQ(a.end, (Point{10, 0}));
  EXPECT_EQ(line(seg[1]).end, (Point{20, 0}));  // zero radius: a straight line
}

TEST(PathData, CloseAfterCurveAddsClosingLineAndNextCommandStartsAtStart) {
  auto p = parse_path_data("M0 0 C1 1 2 1 3 0 z l1 1");
  ASSERT_TRUE(p.ok());
  ASSERT_EQ(p->subpaths.size(), 2u);
  ASSERT_EQ(p->subpaths[0].segments.size(), 2u);
  EXPECT_EQ(line(p->subpaths[0].segments[1]).end, (Point{0, 0}));
  EXPECT_EQ(p->subpaths[1].start, (Point{0, 0}));
  EXPECT_EQ(line(p->subpaths[1].segments[0]).end, (Point{1, 1}));
}

TEST(PathData, Errors) {
  struct Case {
    const char* data;
    const char* message;
  } cases[] = {
      {"10 10 L 5 5", "SVG: path data does not start with a command"},
      {"M 10", "SVG: path command is missing coordinates"},
      {"M 0 0 L", "SVG: path command is missing coordinates"},
      {"M 0 0 L 5 #", "SVG: invalid path token"},
      {"M 0 0 # 1 1", "SVG: invalid path token"},
      {"M 0 0 X 1 1", "SVG: unknown path command `X`"},
      {"M 0 0 R 1 1 2 2", "SVG: unsupported path command"},
      {"M 0 0 A 1 1 0 2 0 3 3", "SVG: invalid path token"},
  };
  for (const Case& c : cases) {
    auto p = parse_path_data(c.data);
    ASSERT_FALSE(p.ok()) << c.data;
    EXPECT_EQ(p.error().message, c.message) << c.data;
  }
  EXPECT_TRUE(parse_path_data("   ").ok());
}

TEST(PathData, TooManySegments) {
  std::string d = "M0 0";
  d.reserve(kMaxPathSegments * 4 + 16);
  for (std::size_t i = 0; i <= kMaxPathSegments; ++i) d += " h1";
  auto p = parse_path_data(d);
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error().message, "SVG: path has too many segments");
}

TEST(Transform, ParsesEveryFormAndComposesLeftToRight) {
  auto t = parse_transform("translate(10,20) scale(2)");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->apply({1, 1}), (Point{12, 22}));
  auto r = parse_transform("rotate(90 1 1)");
  ASSERT_TRUE(r);
  Point p = r->apply({2, 1});
  EXPECT_NEAR(p.x, 1, 1e-12);
  EXPECT_NEAR(p.y, 2, 1e-12);
  auto m = parse_transform("matrix(1 0 0 -1 0 5)");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->apply({1, 1}), (Point{1, 4}));
  EXPECT_TRUE(parse_transform(""));
  EXPECT_FALSE(parse_transform("scale(1,2,3)"));
  EXPECT_FALSE(parse_transform("wobble(1)"));
  EXPECT_FALSE(parse_transform("translate(1"));
}

TEST(ArcEndpointToCenter, HalfCircleAndEnlargedRadii) {
  auto a = arc_endpoint_to_center({0, 0}, 5, 5, 0, false, true, {10, 0});
  ASSERT_TRUE(a);
  EXPECT_NEAR(a->center.x, 5, 1e-12);
  EXPECT_NEAR(a->center.y, 0, 1e-12);
  EXPECT_NEAR(std::fabs(a->delta), 3.141592653589793, 1e-12);
  EXPECT_GT(a->delta, 0);
  // Radii too small for the chord are enlarged: the centre is the midpoint.
  auto b = arc_endpoint_to_center({0, 0}, 1, 1, 0, false, false, {10, 0});
  ASSERT_TRUE(b);
  EXPECT_NEAR(b->center.x, 5, 1e-9);
  EXPECT_LT(b->delta, 0);
  EXPECT_FALSE(arc_endpoint_to_center({0, 0}, 0, 1, 0, false, false, {1, 0}));
  EXPECT_FALSE(arc_endpoint_to_center({0, 0}, 1, -1, 0, false, false, {1, 0}));
}

}  // namespace
}  // namespace vorn::svg
