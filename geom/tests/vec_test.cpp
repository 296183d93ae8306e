#include <gtest/gtest.h>

#include <cmath>

#include "vorn/geom/affine.h"
#include "vorn/geom/vec.h"

namespace vorn::geom {
namespace {

void expect_column(const Mat4& m, int column, Point3 expected) {
  EXPECT_NEAR(m(0, column), expected.x, 1e-15);
  EXPECT_NEAR(m(1, column), expected.y, 1e-15);
  EXPECT_NEAR(m(2, column), expected.z, 1e-15);
}

TEST(ArbitraryAxis, WorldZAndMissingDirectionsGiveIdentity) {
  for (const Point3 normal : {Point3{0, 0, 1}, Point3{0, 0, 5}, Point3{1e-13, 0, 1}, Point3{0, 1e-13, 1}, Point3{0, 0, 0},
                              Point3{NAN, 0, 1}, Point3{1e-10, 0, 0}, Point3{INFINITY, 0, 0},
                              Point3{INFINITY, NAN, 1}}) {
    EXPECT_EQ(arbitrary_axis(normal), Mat4::identity()) << normal.x << " " << normal.y << " " << normal.z;
  }
}

TEST(ArbitraryAxis, NegativeZFlipsX) {
  const Mat4 m = arbitrary_axis({0, 0, -1});
  expect_column(m, 0, {-1, 0, 0});
  expect_column(m, 1, {0, 1, 0});
  expect_column(m, 2, {0, 0, -1});
  EXPECT_EQ(m(3, 3), 1.0);
}

// A short direction of length 1e-7 (above 1e-9) is normalised, not taken as missing.
TEST(ArbitraryAxis, ShortNegativeZStillFlipsX) {
  const Mat4 m = arbitrary_axis({0, 0, -1e-7});
  expect_column(m, 0, {-1, 0, 0});
  expect_column(m, 2, {0, 0, -1});
}

TEST(ArbitraryAxis, XDirectionUsesWorldZ) {
  const Mat4 m = arbitrary_axis({1, 0, 0});
  expect_column(m, 0, {0, 1, 0});
  expect_column(m, 1, {0, 0, 1});
  expect_column(m, 2, {1, 0, 0});
}

TEST(ArbitraryAxis, PoleThresholdChoosesTheHelperAxis) {
  // |N.x| and |N.y| below 1/64 use Wy x N, whose x axis has no y component.
  const double below = std::nextafter(0.015625, 0.0);
  const Mat4 near_pole = arbitrary_axis({below, below, std::sqrt(1 - 2 * below * below)});
  EXPECT_EQ(near_pole(1, 0), 0.0);
  // At 1/64 exactly, Wz x N: the x axis has no z component.
  const double n = 0.015625;
  const Mat4 at_limit = arbitrary_axis({n, 0, std::sqrt(1 - n * n)});
  EXPECT_EQ(at_limit(2, 0), 0.0);
  EXPECT_NE(at_limit(1, 0), 0.0);
}

TEST(ArbitraryAxis, AppliesWithHomogeneousDivide) {
  Mat4 m = Mat4::identity();
  m(3, 3) = 0.0;  // a degenerate projective row divides by 1
  const Point3 p = m.apply_point({1, 2, 3});
  EXPECT_EQ(p, (Point3{1, 2, 3}));
}

TEST(Point3Arithmetic, ComponentWise) {
  const Point3 p{1, 2, 3};
  const Point3 q{10, 20, 40};
  EXPECT_EQ(p + q, (Point3{11, 22, 43}));
  EXPECT_EQ(q - p, (Point3{9, 18, 37}));
  EXPECT_EQ(p * 2.0, (Point3{2, 4, 6}));
  EXPECT_EQ(0.5 * q, (Point3{5, 10, 20}));
}

TEST(Vec3Length, UsesHypot) {
  EXPECT_EQ(vec3_length(Point3{3, 4, 12}), 13.0);
  EXPECT_EQ(vec3_length(3, 4, 12), 13.0);
  EXPECT_EQ(vec3_length(Point3{1e300, 1e300, 0}), std::hypot(1e300, 1e300));
}

TEST(Affine2, RotationAboutPointFixesTheCentre) {
  const Affine2 r = Affine2::rotation_about_point({1, 1}, 3.141592653589793 / 2);
  const Vec2 p = r.apply_point({2, 1});
  EXPECT_NEAR(p.x, 1.0, 1e-15);
  EXPECT_NEAR(p.y, 2.0, 1e-15);
  const Vec2 c = r.apply_point({1, 1});
  EXPECT_NEAR(c.x, 1.0, 1e-15);
  EXPECT_NEAR(c.y, 1.0, 1e-15);

  // A centre off the diagonal moves both offsets.
  const Affine2 q = Affine2::rotation_about_point({3, 1}, 3.141592653589793 / 2);
  EXPECT_NEAR(q.tx, 4.0, 1e-15);
  EXPECT_NEAR(q.ty, -2.0, 1e-15);
  const Vec2 moved = q.apply_point({4, 1});
  EXPECT_NEAR(moved.x, 3.0, 1e-15);
  EXPECT_NEAR(moved.y, 2.0, 1e-15);
}

TEST(Affine2, MirrorAboutLine) {
  const Affine2 diagonal = Affine2::mirror_about_line({0, 0}, {1, 1});
  EXPECT_NEAR(diagonal.a, 0.0, 1e-15);
  EXPECT_NEAR(diagonal.b, 1.0, 1e-15);
  EXPECT_NEAR(diagonal.c, 1.0, 1e-15);
  EXPECT_NEAR(diagonal.d, 0.0, 1e-15);
  EXPECT_NEAR(diagonal.tx, 0.0, 1e-15);
  EXPECT_NEAR(diagonal.ty, 0.0, 1e-15);

  const Vec2 p = Affine2::mirror_about_line({0, 1}, {1, 1}).apply_point({5, 3});
  EXPECT_NEAR(p.x, 5.0, 1e-15);
  EXPECT_NEAR(p.y, -1.0, 1e-15);

  // Points 1e-7 apart are close but more than 1e-9 apart: still a mirror
  // about the x axis, (5, 3) going to (5, -3).
  const Vec2 q = Affine2::mirror_about_line({0, 0}, {1e-7, 0}).apply_point({5, 3});
  EXPECT_NEAR(q.x, 5.0, 1e-12);
  EXPECT_NEAR(q.y, -3.0, 1e-12);
}

TEST(Affine2, MirrorAboutCoincidentPointsIsIdentity) {
  EXPECT_EQ(Affine2::mirror_about_line({2, 3}, {2, 3}), Affine2::identity());
  EXPECT_EQ(Affine2::mirror_about_line({2, 3}, {2 + 5e-10, 3}), Affine2::identity());
  EXPECT_EQ(Affine2::mirror_about_line({2, 3}, {NAN, 3}), Affine2::identity());
}

TEST(Affine2, ComposeAppliesFirstThenSecond) {
  const Affine2 scale{2, 0, 0, 2, 0, 0};
  const Affine2 move = Affine2::translation(1, 0);
  EXPECT_EQ(compose(scale, move).apply_point({1, 1}), (Vec2{3, 2}));
  EXPECT_EQ(compose(move, scale).apply_point({1, 1}), (Vec2{4, 2}));
  EXPECT_EQ(move.apply_vector({1, 1}), (Vec2{1, 1}));
}

// Rows give x, y, z and w in turn (row-major storage), the last column is the
// translation, and the result is divided by w.
TEST(Mat4, ApplyPointUsesEachRowAndDividesByW) {
  Mat4 m;
  m.m = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 0, 0, 1};
  // x = 1 - 4 + 9 + 4 = 10, y = 5 - 12 + 21 + 8 = 22, z = 9 - 20 + 33 + 12 = 34, w = 1 + 1 = 2.
  EXPECT_EQ(m.apply_point({1, -2, 3}), (Point3{5, 11, 17}));
  EXPECT_EQ(Mat4::identity().apply_point({-7, 0.5, 9}), (Point3{-7, 0.5, 9}));
  // Only a w below 1e-300 in magnitude is replaced by 1; a small w of 2^-40
  // still divides (exactly, being a power of two).
  const struct {
    double w;
    Point3 expected;
  } cases[] = {{std::ldexp(1.0, -40), {std::ldexp(1.0, 40), std::ldexp(1.0, 41), 3 * std::ldexp(1.0, 40)}},
               {0.0, {1, 2, 3}},
               {1e-301, {1, 2, 3}}};
  for (const auto& c : cases) {
    Mat4 projective = Mat4::identity();
    projective.m[15] = c.w;
    EXPECT_EQ(projective.apply_point({1, 2, 3}), c.expected) << c.w;
  }
}

}  // namespace
}  // namespace vorn::geom
