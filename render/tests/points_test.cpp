#include <gtest/gtest.h>

#include <cmath>

#include "scene_fixture.h"

namespace vorn::render {
namespace {

// The size of a point figure: PDSIZE as an absolute size, a percentage of the
// reference size (negative), or 5 % of it (zero, unreadable text).
TEST(PointSize, AbsoluteRelativeAndTextSizes) {
  struct Case {
    const char* what;
    doc::HeaderValue pdsize;
    double angle;
    double half;  // the cross of PDMODE 3 starts at (-half, -half)
  };
  using HV = doc::HeaderValue;
  const Case cases[] = {
      {"absolute", HV::real(4.0), 0.0, 2.0},
      {"ten percent of 200", HV::real(-10.0), 0.0, 10.0},
      {"zero: five percent", HV::integer(0), 0.0, 5.0},
      {"text between blanks", HV::text(" 3.5 "), 0.0, 1.75},
      {"text of letters: five percent", HV::text("big"), 0.0, 5.0},
      {"angle not finite: unrotated", HV::real(4.0), std::nan(""), 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::DrawingBuilder b;
    doc::Point point;
    point.x_axis_angle = c.angle;
    b.add(point);
    b.drawing.header.set("PDMODE", HV::integer(3));
    b.drawing.header.set("PDSIZE", c.pdsize);
    SceneOptions options = SceneOptions::svg_plot(true);
    options.point_reference_size = 200.0;
    const Scene scene = testing::build_model(b.drawing, options);
    ASSERT_EQ(scene.items.size(), 2u);
    const auto first = testing::points_of(scene, 0);
    EXPECT_NEAR(first[0].x, -c.half, 1e-12);
    EXPECT_NEAR(first[0].y, -c.half, 1e-12);
    EXPECT_NEAR(first[1].x, c.half, 1e-12);
  }
}

// A relative size is a share of the sheet's reference size: inside a
// reference scaled by 4 the cross still spans 10 % of 200 on the sheet.
TEST(PointSize, RelativeSizeStaysOnTheSheetUnderAScaledReference) {
  testing::DrawingBuilder b;
  doc::Block block;
  block.name = "P";
  block.store.insert(doc::Entity{doc::EntityKind{doc::Point{}}, testing::common_on(), doc::Handle{0x10}});
  b.drawing.blocks.insert(std::move(block));
  doc::Insert insert;
  insert.block_name = "P";
  insert.insertion = {30, 40, 0};
  insert.scale = {4, 4, 1};
  b.add(insert);
  b.drawing.header.set("PDMODE", doc::HeaderValue::integer(3));
  b.drawing.header.set("PDSIZE", doc::HeaderValue::real(-10.0));
  SceneOptions options = SceneOptions::svg_plot(true);
  options.point_reference_size = 200.0;
  const Scene scene = testing::build_model(b.drawing, options);
  ASSERT_EQ(scene.items.size(), 2u);
  const auto first = testing::points_of(scene, 0);
  EXPECT_NEAR(first[0].x, 30 - 10.0, 1e-9);
  EXPECT_NEAR(first[0].y, 40 - 10.0, 1e-9);
  EXPECT_NEAR(first[1].x, 30 + 10.0, 1e-9);
}

// Without a reference size, relative point sizes follow the sheet: its
// height, or a thousandth of its width when that is larger.
TEST(PointSize, ReferenceFromTheSheetExtents) {
  struct Case {
    double line_length;
    double half;  // 5 % of the reference, halved
  };
  for (const Case c : {Case{100.0, 0.25}, Case{100'000.0, 2.5}}) {
    SCOPED_TRACE(c.line_length);
    testing::DrawingBuilder b;
    b.add(doc::Point{});
    b.add(testing::line(0, 0, c.line_length, 10));
    b.drawing.header.set("PDMODE", doc::HeaderValue::integer(3));
    b.drawing.header.set("PDSIZE", doc::HeaderValue::integer(0));
    const Scene scene = testing::build_model(b.drawing);
    ASSERT_EQ(scene.items.size(), 3u);
    EXPECT_NEAR(testing::points_of(scene, 0)[1].x, c.half, 1e-12);
  }
}

// A figure that is only a frame (PDMODE 65: no mark, a square; PDMODE 33: no
// mark, a circle) is sized relative to the sheet like the marks 2, 3 and 4.
TEST(PointSize, FramesAloneTakeTheReferenceFromTheSheet) {
  for (const std::int64_t pdmode : {65, 33}) {
    SCOPED_TRACE(pdmode);
    testing::DrawingBuilder b;
    b.add(doc::Point{});
    b.add(testing::line(0, 0, 100, 10));
    b.drawing.header.set("PDMODE", doc::HeaderValue::integer(pdmode));
    b.drawing.header.set("PDSIZE", doc::HeaderValue::integer(0));
    const Scene scene = testing::build_model(b.drawing);
    ASSERT_EQ(scene.items.size(), 2u);
    // 5 % of the sheet height 10, halved: the square's half side, the circle's radius.
    for (const Vec2& p : testing::points_of(scene, 0)) {
      const double reach = pdmode == 65 ? std::max(std::fabs(p.x), std::fabs(p.y)) : std::hypot(p.x, p.y);
      EXPECT_NEAR(reach, 0.25, 1e-9);
    }
  }
  // So is the tick of PDMODE 4: it ends half of 5 % of the height above the point.
  testing::DrawingBuilder b;
  b.add(doc::Point{});
  b.add(testing::line(0, 0, 100, 10));
  b.drawing.header.set("PDMODE", doc::HeaderValue::integer(4));
  b.drawing.header.set("PDSIZE", doc::HeaderValue::integer(0));
  const Scene scene = testing::build_model(b.drawing);
  ASSERT_EQ(scene.items.size(), 2u);
  const auto tick = testing::points_of(scene, 0);
  ASSERT_EQ(tick.size(), 2u);
  EXPECT_NEAR(tick[1].x, 0.0, 1e-12);
  EXPECT_NEAR(tick[1].y, 0.25, 1e-9);
}

// The tick of PDMODE 4 runs from the point one half size along the point's
// turned y axis; the square of bit 64 turns with it.
TEST(PointTurning, TickAndSquareTurnWithThePoint) {
  testing::DrawingBuilder b;
  doc::Point point;
  point.position = {1, 1, 0};
  point.x_axis_angle = geom::kPi / 2;
  b.add(point);
  b.drawing.header.set("PDMODE", doc::HeaderValue::integer(68));
  b.drawing.header.set("PDSIZE", doc::HeaderValue::real(2.0));
  const Scene scene = testing::build_model(b.drawing);
  ASSERT_EQ(scene.items.size(), 2u);
  const auto tick = testing::points_of(scene, 0);
  EXPECT_NEAR(tick[1].x, 0.0, 1e-12);  // turned a quarter: up becomes left
  EXPECT_NEAR(tick[1].y, 1.0, 1e-12);
  const auto square = testing::points_of(scene, 1);
  ASSERT_EQ(square.size(), 5u);
  EXPECT_NEAR(square[0].x, 2.0, 1e-12);  // corner (-h, -h) turned a quarter
  EXPECT_NEAR(square[0].y, 0.0, 1e-12);
}

// The circle of bit 32 has the half size as its radius, around the point.
TEST(PointFigure, CircleRadiusIsTheHalfSize) {
  testing::DrawingBuilder b;
  b.add(doc::Point{});
  b.drawing.header.set("PDMODE", doc::HeaderValue::integer(34));
  b.drawing.header.set("PDSIZE", doc::HeaderValue::real(2.0));
  const Scene scene = testing::build_model(b.drawing);
  ASSERT_EQ(scene.items.size(), 3u);
  const auto circle = testing::points_of(scene, 2);
  ASSERT_GT(circle.size(), 5u);
  for (const Vec2& p : circle) EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-9);
}

// A figure part the vertex budget refuses is left out with the scene marked
// truncated; the strokes pushed before it stay, and nothing after it follows.
TEST(PointFigure, BudgetKeepsTheStrokesBeforeTheRefusedCircle) {
  testing::DrawingBuilder b;
  b.add(doc::Point{});
  b.drawing.header.set("PDMODE", doc::HeaderValue::integer(98));
  b.drawing.header.set("PDSIZE", doc::HeaderValue::real(2.0));
  SceneOptions options = SceneOptions::svg_plot(true);
  options.vertex_budget = 9;  // the two strokes (4 points) and the square (5) would fit, the circle not
  const Scene scene = testing::build_model(b.drawing, options);
  EXPECT_TRUE(scene.truncated);
  ASSERT_EQ(scene.items.size(), 2u);
  EXPECT_EQ(scene.items[0].count, 2u);
  EXPECT_EQ(scene.items[1].count, 2u);
}

}  // namespace
}  // namespace vorn::render
