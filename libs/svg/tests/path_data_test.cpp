#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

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

TEST(PathData, CubicCurvetoKeepsEachControlPointsOwnCoordinates) {
  // Every coordinate of C/c lands in its own place: x and y of both controls
  // and of the end differ, so a swapped or repeated argument shows.
  struct Case {
    const char* data;
    Point control1, control2, end;
  };
  const Case cases[] = {
      {"M10 20 C1 2 3 4 5 6", {1, 2}, {3, 4}, {5, 6}},
      {"M10 20 c1 2 3 4 5 6", {11, 22}, {13, 24}, {15, 26}},
  };
  for (const Case& c : cases) {
    auto p = parse_path_data(c.data);
    ASSERT_TRUE(p.ok()) << c.data;
    const CubicTo& seg = cubic(p->subpaths.at(0).segments.at(0));
    EXPECT_EQ(seg.control1, c.control1) << c.data;
    EXPECT_EQ(seg.control2, c.control2) << c.data;
    EXPECT_EQ(seg.end, c.end) << c.data;
  }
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
      // At most one comma between two numbers.
      {"M 0 0 L 1,,2", "SVG: invalid path token"},
      {"M 0 0 L 1, ,2", "SVG: invalid path token"},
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

TEST(ArcEndpointToCenter, FailsOnlyForRadiiThatAreNotPositive) {
  // An end point that overflowed to infinity still gives a result, whose
  // centre is not finite: the caller decides what such a shape is.
  const double inf = std::numeric_limits<double>::infinity();
  for (Point end : {Point{inf, 0}, Point{0, -inf}, Point{inf, inf}}) {
    auto a = arc_endpoint_to_center({0, 0}, 5, 10, 0.5, false, true, end);
    ASSERT_TRUE(a) << end.x << " " << end.y;
    EXPECT_FALSE(std::isfinite(a->center.x) && std::isfinite(a->center.y)) << end.x << " " << end.y;
  }
  for (double r : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_FALSE(arc_endpoint_to_center({0, 0}, r, 1, 0, false, true, {1, 0})) << r;
    EXPECT_FALSE(arc_endpoint_to_center({0, 0}, 1, r, 0, false, true, {1, 0})) << r;
  }
}

TEST(PathData, SmoothCurvesReflectOnlyAControlOfTheirOwnKind) {
  // S reflects only a cubic's second control point and T only a quadratic's
  // control point; after any other command (lines, arcs, an arc to its own
  // start that is omitted, closepath, moveto) the first control point is the
  // current point.
  struct Case {
    const char* data;
    std::size_t subpath, segment;
    Point control1;
  } cases[] = {
      {"M0 0 Q1 1 2 0 S4 1 5 0", 0, 1, {2, 0}},
      {"M0 0 C1 1 2 1 3 0 T5 0", 0, 1, {3, 0}},
      {"M0 0 Q1 1 2 0 C3 0 4 0 5 0 T7 0", 0, 2, {5, 0}},
      {"M0 0 C1 1 2 1 3 0 L4 0 S6 1 7 0", 0, 2, {4, 0}},
      {"M0 0 Q1 1 2 0 L4 0 T6 0", 0, 2, {4, 0}},
      {"M0 0 C1 1 2 1 3 0 A1 1 0 0 0 5 0 S7 1 8 0", 0, 2, {5, 0}},
      {"M0 0 Q1 1 2 0 A1 1 0 0 0 4 0 T6 0", 0, 2, {4, 0}},
      {"M0 0 C1 1 2 1 3 0 A1 1 0 0 0 3 0 S5 1 6 0", 0, 1, {3, 0}},
      {"M0 0 Q1 1 2 0 A1 1 0 0 0 2 0 T4 0", 0, 1, {2, 0}},
      {"M0 0 C1 1 2 1 3 0 Z S1 1 2 0", 1, 0, {0, 0}},
      {"M0 0 Q1 1 2 0 Z T2 0", 1, 0, {0, 0}},
      {"M0 0 C1 1 2 1 3 0 M5 5 S6 6 7 5", 1, 0, {5, 5}},
      {"M0 0 Q1 1 2 0 M5 5 T7 5", 1, 0, {5, 5}},
  };
  for (const Case& c : cases) {
    auto p = parse_path_data(c.data);
    ASSERT_TRUE(p.ok()) << c.data << ": " << p.error().message;
    ASSERT_GT(p->subpaths.size(), c.subpath) << c.data;
    const auto& seg = p->subpaths[c.subpath].segments;
    ASSERT_GT(seg.size(), c.segment) << c.data;
    EXPECT_EQ(cubic(seg[c.segment]).control1, c.control1) << c.data;
  }
}

TEST(PathData, NumbersWithExponentsAndOutOfRangeValues) {
  // A number too long for a double without an exponent is an infinity too.
  const std::string data = "M1e-3 2E+2 L-1.5e1,3e0 L1e999 -1e-999 L-1e999 1e-999 L" + std::string(400, '9') + " 0";
  auto p = parse_path_data(data);
  ASSERT_TRUE(p.ok()) << p.error().message;
  const Subpath& sp = p->subpaths.at(0);
  EXPECT_EQ(sp.start, (Point{0.001, 200}));
  ASSERT_EQ(sp.segments.size(), 4u);
  EXPECT_EQ(line(sp.segments[0]).end, (Point{-15, 3}));
  const Point big = line(sp.segments[1]).end;
  EXPECT_TRUE(std::isinf(big.x) && big.x > 0);
  EXPECT_EQ(big.y, 0.0);
  EXPECT_TRUE(std::signbit(big.y));
  const Point neg = line(sp.segments[2]).end;
  EXPECT_TRUE(std::isinf(neg.x) && neg.x < 0);
  EXPECT_EQ(neg.y, 0.0);
  EXPECT_FALSE(std::signbit(neg.y));
  EXPECT_TRUE(std::isinf(line(sp.segments[3]).end.x) && line(sp.segments[3]).end.x > 0);
}

TEST(PathData, EveryDrawingCommandAfterClosepathStartsANewSubpathAtTheStart) {
  for (const char* cmd : {"L7 7", "H7", "V7", "C7 7 8 8 9 9", "S8 8 9 9", "Q8 8 9 9", "T9 9", "A1 1 0 0 1 9 9"}) {
    const std::string data = std::string("M5 5 L6 6 Z ") + cmd;
    auto p = parse_path_data(data);
    ASSERT_TRUE(p.ok()) << data << ": " << p.error().message;
    ASSERT_EQ(p->subpaths.size(), 2u) << data;
    EXPECT_TRUE(p->subpaths[0].closed) << data;
    EXPECT_EQ(p->subpaths[1].start, (Point{5, 5})) << data;
    EXPECT_FALSE(p->subpaths[1].closed) << data;
    EXPECT_EQ(p->subpaths[1].segments.size(), 1u) << data;
  }
}

TEST(PathData, QuadraticControlPointsAndANumberAtTheEndOfTheData) {
  // Q (3,3) from (0,0) to (6,0): cubic controls at 2/3 towards the control point.
  auto p = parse_path_data("M0 0 Q3 3 6 0");
  ASSERT_TRUE(p.ok());
  const CubicTo& c = cubic(p->subpaths.at(0).segments.at(0));
  EXPECT_EQ(c.control1, (Point{2, 2}));
  EXPECT_EQ(c.control2, (Point{4, 2}));
  EXPECT_EQ(c.end, (Point{6, 0}));
  // Data that ends in a number is read without touching the byte after it
  // (a buffer with no terminator, as the address sanitizer sees it).
  const std::string_view text = "M0 0 L1 2";
  const std::vector<char> exact(text.begin(), text.end());
  auto v = parse_path_data(std::string_view(exact.data(), exact.size()));
  ASSERT_TRUE(v.ok()) << v.error().message;
  EXPECT_EQ(line(v->subpaths.at(0).segments.at(0)).end, (Point{1, 2}));
}

TEST(ArcEndpointToCenter, ArcToItsOwnStartSweepsNothingOrAFullTurn) {
  // Without the large-arc flag the sweep stays next to zero; with it the arc
  // is a full turn. The sweep flag gives the sign.
  constexpr double kTwoPi = 6.283185307179586;
  struct Case {
    bool large, sweep;
    double delta;
  } cases[] = {
      {false, true, 2.220446049250313e-16},
      {false, false, -2.220446049250313e-16},
      {true, true, kTwoPi},
      {true, false, -kTwoPi},
  };
  for (const Case& c : cases) {
    auto a = arc_endpoint_to_center({1, 1}, 1, 1, 0, c.large, c.sweep, {1, 1});
    ASSERT_TRUE(a) << c.large << c.sweep;
    EXPECT_DOUBLE_EQ(a->delta, c.delta) << c.large << c.sweep;
    EXPECT_EQ(a->center, (Point{1, 1})) << c.large << c.sweep;
  }
}

TEST(ArcEndpointToCenter, RecoversARotatedEllipseFromItsEndPoints) {
  // End points taken on a known ellipse, centre (3,4), radii 5 and 2 rotated
  // by 30 degrees, starting at parameter 0.3; the conversion must give back
  // the centre, the start angle and the signed sweep.
  const double phi = 30.0 * 3.141592653589793 / 180.0;
  const Point centre{3, 4};
  auto on_ellipse = [&](double t) {
    const double x = 5 * std::cos(t), y = 2 * std::sin(t);
    return Point{centre.x + std::cos(phi) * x - std::sin(phi) * y, centre.y + std::sin(phi) * x + std::cos(phi) * y};
  };
  for (double delta : {2.0, -2.0, 4.0, -4.0}) {
    const bool large = std::fabs(delta) > 3.141592653589793, sweep = delta > 0;
    auto a = arc_endpoint_to_center(on_ellipse(0.3), 5, 2, phi, large, sweep, on_ellipse(0.3 + delta));
    ASSERT_TRUE(a) << delta;
    EXPECT_NEAR(a->center.x, centre.x, 1e-9) << delta;
    EXPECT_NEAR(a->center.y, centre.y, 1e-9) << delta;
    EXPECT_NEAR(a->theta1, 0.3, 1e-9) << delta;
    EXPECT_NEAR(a->delta, delta, 1e-9) << delta;
  }
}

TEST(PathData, EachCommandEndsAtItsOwnEndPoint) {
  // The end point of the last segment, after a command that leaves other
  // numbers behind, so that a command reading another argument shows.
  struct Case {
    const char* data;
    Point end;
  } cases[] = {
      {"M0 0 L3 4 V9", {3, 9}},
      {"M0 0 L3 4 v5", {3, 9}},
      {"M0 0 L3 4 H8", {8, 4}},
      {"M0 0 L3 4 h5", {8, 4}},
      {"M0 0 C1 1 2 1 3 0 S5 1 6 2", {6, 2}},
      {"M0 0 C1 1 2 1 3 0 s2 1 3 2", {6, 2}},
      {"M0 0 C1 1 2 1 3 0 Q4 5 6 7", {6, 7}},
      {"M0 0 C1 1 2 1 3 0 T6 7", {6, 7}},
  };
  auto end_of = [](const Segment& s) { return std::visit([](const auto& g) { return g.end; }, s); };
  for (const Case& c : cases) {
    auto p = parse_path_data(c.data);
    ASSERT_TRUE(p.ok()) << c.data << ": " << p.error().message;
    ASSERT_EQ(p->subpaths.size(), 1u) << c.data;
    EXPECT_EQ(end_of(p->subpaths[0].segments.back()), c.end) << c.data;
  }
  // S: the second control point is its first pair, the end point its second.
  auto s = parse_path_data("M0 0 C1 1 2 1 3 0 S5 1 6 2");
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(cubic(s->subpaths[0].segments.at(1)).control2, (Point{5, 1}));
}

TEST(PathData, ArcCutShortAtItsFlagsIsMissingCoordinates) {
  // The data ends where a flag should be; held in a buffer with no
  // terminator so that a read past its end shows under the address sanitizer.
  for (std::string_view text : {"M0 0 A1 1 0", "M0 0 A1 1 0 1", "M0 0 A1 1 0 1,"}) {
    const std::vector<char> exact(text.begin(), text.end());
    auto p = parse_path_data(std::string_view(exact.data(), exact.size()));
    ASSERT_FALSE(p.ok()) << text;
    EXPECT_EQ(p.error().message, "SVG: path command is missing coordinates") << text;
  }
}

TEST(Transform, ComposesAFullMatrixList) {
  // A list applies its last transform to the point first: the result is the
  // product of the two matrices, every coefficient checked.
  auto t = parse_transform("matrix(1 2 3 4 5 6) matrix(7 8 9 10 11 12)");
  ASSERT_TRUE(t);
  EXPECT_EQ(*t, (Transform{31, 46, 39, 58, 52, 76}));
  // rotate then scale: (1, 0) -> scaled (2, 0) -> rotated a quarter turn (0, 2).
  auto r = parse_transform("rotate(90) scale(2)");
  ASSERT_TRUE(r);
  const Point p = r->apply({1, 0});
  EXPECT_NEAR(p.x, 0, 1e-12);
  EXPECT_NEAR(p.y, 2, 1e-12);
}

TEST(PathData, SignsAndSeparatorsAroundNumbers) {
  // A leading '+' is part of the number, in the mantissa and in the
  // exponent; white space may follow a comma.
  struct Case {
    const char* data;
    Point end;
  } cases[] = {
      {"M0 0 L+1 +2", {1, 2}},
      {"M0 0 L+1.5e+1,-2", {15, -2}},
      {"M0 0 L1, 2", {1, 2}},
      {"M0 0 L1 ,  2", {1, 2}},
      {"M0 0 L1,\t\n2", {1, 2}},
  };
  for (const Case& c : cases) {
    auto p = parse_path_data(c.data);
    ASSERT_TRUE(p.ok()) << c.data << ": " << p.error().message;
    ASSERT_EQ(p->subpaths.size(), 1u) << c.data;
    ASSERT_EQ(p->subpaths[0].segments.size(), 1u) << c.data;
    EXPECT_EQ(line(p->subpaths[0].segments[0]).end, c.end) << c.data;
  }
  // A comma may also stand between two repetitions of a command.
  auto p = parse_path_data("M0 0 L1 2,3 4 , 5 6");
  ASSERT_TRUE(p.ok()) << p.error().message;
  const auto& seg = p->subpaths.at(0).segments;
  ASSERT_EQ(seg.size(), 3u);
  EXPECT_EQ(line(seg[0]).end, (Point{1, 2}));
  EXPECT_EQ(line(seg[1]).end, (Point{3, 4}));
  EXPECT_EQ(line(seg[2]).end, (Point{5, 6}));
}

TEST(PathData, QuadraticControlsLieTwoThirdsTowardsTheControlPoint) {
  // From (0,0) through the control point (3,3) to (6,6): the cubic controls
  // are P0 + 2/3 (Q - P0) = (2,2) and P2 + 2/3 (Q - P2) = (4,4). The end point
  // differs from the start in both x and y, so a control mixing the two shows.
  auto p = parse_path_data("M0 0 Q3 3 6 6");
  ASSERT_TRUE(p.ok());
  const CubicTo& c = cubic(p->subpaths.at(0).segments.at(0));
  EXPECT_EQ(c.control1, (Point{2, 2}));
  EXPECT_EQ(c.control2, (Point{4, 4}));
  auto q = parse_path_data("M0 6 Q3 0 6 3");
  ASSERT_TRUE(q.ok());
  const CubicTo& d = cubic(q->subpaths.at(0).segments.at(0));
  EXPECT_EQ(d.control1, (Point{2, 2}));
  EXPECT_EQ(d.control2, (Point{4, 1}));
}

TEST(PathData, ArcKeepsEachOfItsArguments) {
  // rx, ry, x-axis rotation and both flags land in their own fields; negative
  // radii count as positive; a zero radius of either kind makes a line.
  struct Case {
    const char* data;
    double rx, ry, rotation;
    bool large, sweep;
    Point end;
  } cases[] = {
      {"M0 0 A5 3 30 1 0 10 2", 5, 3, 30, true, false, {10, 2}},
      {"M0 0 A-5 -3 30 0 1 10 2", 5, 3, 30, false, true, {10, 2}},
      {"M0 0 a5 -3 -45 0 0 10 2", 5, 3, -45, false, false, {10, 2}},
  };
  for (const Case& c : cases) {
    auto p = parse_path_data(c.data);
    ASSERT_TRUE(p.ok()) << c.data << ": " << p.error().message;
    const auto& seg = p->subpaths.at(0).segments;
    ASSERT_EQ(seg.size(), 1u) << c.data;
    const ArcTo* a = std::get_if<ArcTo>(&seg[0]);
    ASSERT_NE(a, nullptr) << c.data;
    EXPECT_EQ(a->rx, c.rx) << c.data;
    EXPECT_EQ(a->ry, c.ry) << c.data;
    EXPECT_EQ(a->rotation_degrees, c.rotation) << c.data;
    EXPECT_EQ(a->large_arc, c.large) << c.data;
    EXPECT_EQ(a->sweep, c.sweep) << c.data;
    EXPECT_EQ(a->end, c.end) << c.data;
  }
  for (const char* data : {"M0 0 A5 0 0 0 1 10 2", "M0 0 A0 3 0 0 1 10 2"}) {
    auto p = parse_path_data(data);
    ASSERT_TRUE(p.ok()) << data;
    const auto& seg = p->subpaths.at(0).segments;
    ASSERT_EQ(seg.size(), 1u) << data;
    ASSERT_TRUE(std::holds_alternative<LineTo>(seg[0])) << data;
    EXPECT_EQ(line(seg[0]).end, (Point{10, 2})) << data;
  }
}

TEST(PathData, CloseAfterACurveBackAtTheStartAddsNoLine) {
  auto p = parse_path_data("M0 0 C1 1 2 1 0 0 Z");
  ASSERT_TRUE(p.ok());
  ASSERT_EQ(p->subpaths.size(), 1u);
  EXPECT_TRUE(p->subpaths[0].closed);
  ASSERT_EQ(p->subpaths[0].segments.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<CubicTo>(p->subpaths[0].segments[0]));
}

TEST(PathData, MovetosWithoutSegmentsMakeNoSubpath) {
  struct Case {
    const char* data;
    std::size_t subpaths;
  } cases[] = {{"M1 1", 0}, {"M1 1 M2 2", 0}, {"M1 1 L2 2 M5 5", 1}, {"M1 1 M2 2 L3 3", 1}, {"M1 1 Z", 0}};
  for (const Case& c : cases) {
    auto p = parse_path_data(c.data);
    ASSERT_TRUE(p.ok()) << c.data;
    EXPECT_EQ(p->subpaths.size(), c.subpaths) << c.data;
  }
}

TEST(PathData, APathOfExactlyTheSegmentLimitReads) {
  std::string d = "M0 0";
  d.reserve(kMaxPathSegments * 3 + 16);
  for (std::size_t i = 0; i < kMaxPathSegments; ++i) d += "h1";
  auto p = parse_path_data(d);
  ASSERT_TRUE(p.ok()) << p.error().message;
  ASSERT_EQ(p->subpaths.size(), 1u);
  EXPECT_EQ(p->subpaths[0].segments.size(), kMaxPathSegments);
}

TEST(Transform, EveryFormGivesItsMatrix) {
  // Matrices (a b c d e f) of each form: translate(tx [ty]) with ty 0,
  // scale(sx [sy]) with sy = sx, rotate(a) = (cos a, sin a, -sin a, cos a),
  // skewX(a) puts tan a in c and skewY(a) in b; white space may come before
  // the parenthesis.
  const double r = std::sqrt(0.5);
  struct Case {
    const char* text;
    Transform m;
  } cases[] = {
      {"translate(5)", {1, 0, 0, 1, 5, 0}},
      {"translate(5 -7)", {1, 0, 0, 1, 5, -7}},
      {"scale(2)", {2, 0, 0, 2, 0, 0}},
      {"scale(2,3)", {2, 0, 0, 3, 0, 0}},
      {"rotate(45)", {r, r, -r, r, 0, 0}},
      {"skewX(45)", {1, 0, 1, 1, 0, 0}},
      {"skewY(45)", {1, 1, 0, 1, 0, 0}},
      {"skewX(-30)", {1, 0, -std::tan(3.141592653589793 / 6), 1, 0, 0}},
      {"scale (2)", {2, 0, 0, 2, 0, 0}},
      {" translate ( 1 , 2 ) ", {1, 0, 0, 1, 1, 2}},
      // About (1, 2): p -> R (p - c) + c, so e, f = c - R c = (1, 2) - (-2, 1).
      {"rotate(90 1 2)", {0, 1, -1, 0, 3, 1}},
  };
  for (const Case& c : cases) {
    auto t = parse_transform(c.text);
    ASSERT_TRUE(t) << c.text;
    EXPECT_NEAR(t->a, c.m.a, 1e-12) << c.text;
    EXPECT_NEAR(t->b, c.m.b, 1e-12) << c.text;
    EXPECT_NEAR(t->c, c.m.c, 1e-12) << c.text;
    EXPECT_NEAR(t->d, c.m.d, 1e-12) << c.text;
    EXPECT_NEAR(t->e, c.m.e, 1e-12) << c.text;
    EXPECT_NEAR(t->f, c.m.f, 1e-12) << c.text;
  }
}

TEST(Transform, WrongArgumentCountsAreRefused) {
  for (const char* text : {"matrix(1 2 3 4 5 6 7)", "matrix(1 2 3 4 5)", "matrix()", "translate()", "translate(1 2 3)",
                           "scale()", "rotate(1 2)", "rotate(1 2 3 4)", "skewX()", "skewX(1 2)", "skewY(1 2)",
                           "translate(1) scale(1 2 3)"}) {
    EXPECT_FALSE(parse_transform(text)) << text;
  }
}

}  // namespace
}  // namespace vorn::svg
