#include <gtest/gtest.h>

#include <cmath>

#include "dim/graphics_p.h"
#include "dimension_p.h"
#include "scene_fixture.h"

namespace vorn::render {
namespace {

constexpr double kPi = 3.14159265358979323846;

DimensionTextFont stroke_font() {
  DimensionTextFont font;
  font.style.name = "Standard";
  font.style.font = "Vorn Stroke";
  return font;
}

doc::Dimension dimension_of(doc::DimensionKind kind, Vec2 p10, Vec2 p13, Vec2 p14, Vec2 p15 = {}) {
  doc::Dimension d;
  d.kind = kind;
  d.definition_point = {p10.x, p10.y, 0.0};
  d.point13 = {p13.x, p13.y, 0.0};
  d.point14 = {p14.x, p14.y, 0.0};
  d.point15 = {p15.x, p15.y, 0.0};
  return d;
}

void expect_near(Vec2 got, Vec2 expected, double tolerance = 1e-9) {
  EXPECT_NEAR(got.x, expected.x, tolerance);
  EXPECT_NEAR(got.y, expected.y, tolerance);
}

bool has_segment(const DimensionGraphics& g, Vec2 a, Vec2 b, double tolerance = 1e-9) {
  for (const auto& line : g.polylines)
    if (line.size() == 2 && distance(line[0], a) < tolerance && distance(line[1], b) < tolerance) return true;
  return false;
}

TEST(DimensionGraphics, HorizontalLinearWithTextOnTheLine) {
  const doc::DimStyle style = doc::DimStyle::standard();
  const auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
  const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_EQ(g.text, "10.0000");
  EXPECT_EQ(g.measurement, 10.0);
  EXPECT_TRUE(has_segment(g, {0, style.extOffset}, {0, 3 + style.extExtend}));
  EXPECT_TRUE(has_segment(g, {10, style.extOffset}, {10, 3 + style.extExtend}));
  EXPECT_EQ(g.ext2_lines.size(), 1u);
  expect_near(g.text_position, {5, 3});
  EXPECT_EQ(g.text_angle, 0.0);
  // The dimension line is broken around the text: two pieces on y = 3.
  int pieces = 0;
  for (std::size_t i = 0; i < g.polylines.size(); ++i)
    if (g.polyline_classes[i] == 0 && g.polylines[i].size() == 2 && g.polylines[i][0].y == 3.0 &&
        g.polylines[i][1].y == 3.0)
      ++pieces;
  EXPECT_EQ(pieces, 2);
  EXPECT_FALSE(g.fills.empty());  // two filled arrowheads
  EXPECT_FALSE(g.text_layout.empty());
}

TEST(DimensionGraphics, RotatedVerticalAndTicks) {
  doc::DimStyle style = doc::DimStyle::standard();
  style.textInsideHorizontal = false;
  const auto d = dimension_of(doc::DimensionKind::rotated(kPi / 2), {-3, 5}, {0, 0}, {0, 10});
  const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_EQ(g.measurement, 10.0);
  EXPECT_NEAR(g.text_angle, kPi / 2, 1e-12);
  style.tickSize = 0.1;
  const DimensionGraphics ticks = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_TRUE(ticks.fills.empty());
  const double h = 0.1 / std::sqrt(2.0);
  EXPECT_TRUE(has_segment(ticks, Vec2{-3, 0} - Vec2{-h, h}, Vec2{-3, 0} + Vec2{-h, h}, 1e-9) ||
              has_segment(ticks, Vec2{-3, 0} - Vec2{h, h}, Vec2{-3, 0} + Vec2{h, h}, 1e-9));
}

TEST(DimensionGraphics, AngularAndArcLength) {
  const doc::DimStyle style = doc::DimStyle::standard();
  auto angular = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Angular3Point), {1, 1}, {1, 0},
                              {0, 1}, {0, 0});
  EXPECT_NEAR(build_dimension(angular, style, stroke_font(), 1.0).measurement, kPi / 2, 1e-12);
  angular.definition_point = {-1, -1, 0};
  const DimensionGraphics other = build_dimension(angular, style, stroke_font(), 1.0);
  EXPECT_NEAR(other.measurement, 3 * kPi / 2, 1e-12);
  EXPECT_EQ(other.fills.size() % 3, 0u);

  auto arc = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::ArcLength), {12, 12}, {10, 0}, {0, 10},
                          {0, 0});
  const DimensionGraphics g = build_dimension(arc, style, stroke_font(), 1.0);
  EXPECT_NEAR(g.measurement, 5 * kPi, 1e-9);
  EXPECT_EQ(g.text.rfind("\u2312", 0), 0u);
  doc::DimStyle symbol_above = style;
  symbol_above.arcSymbol = 1;
  symbol_above.suppressExt1 = true;  // not consulted for arc lengths
  const DimensionGraphics above = build_dimension(arc, symbol_above, stroke_font(), 1.0);
  EXPECT_EQ(above.text.find("\u2312"), std::string::npos);
  EXPECT_EQ(above.over_mask.size(), 1u);  // the arc symbol
  int extension_lines = 0;
  for (const std::uint8_t c : above.polyline_classes) extension_lines += c;
  EXPECT_EQ(extension_lines, 2);
}

TEST(DimensionGraphics, RadiusLeaderArrowTextAndCentreMarks) {
  doc::DimStyle style = doc::DimStyle::standard();
  style.textOutsideHorizontal = false;
  style.centerMark = 0.0;
  auto d = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Radius), {0, 0}, {}, {}, {5, 0});
  const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_TRUE(has_segment(g, {5, 0}, {5.54, 0}));
  EXPECT_EQ(g.text_angle, 0.0);
  EXPECT_EQ(g.text, "R5.0000");
  ASSERT_FALSE(g.fills.empty());
  for (const Vec2 p : g.fills) EXPECT_LE(p.x, 5.0 + 1e-9);  // the arrowhead points +x with its tip at (5, 0)
  EXPECT_GT(g.text_position.x, 5.54 + 0.09);

  style.centerMark = -0.09;
  const DimensionGraphics marked = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_TRUE(has_segment(marked, {-0.09, 0}, {0.09, 0}));
  EXPECT_TRUE(has_segment(marked, {0.18, 0}, {5.09, 0}));
  EXPECT_TRUE(has_segment(marked, {0, -0.18}, {0, -5.09}));

  // A text placed inside the circle: a line from past the text to the circle, no centre mark.
  d.text_user_position = true;
  d.text_midpoint = {2, 0, 0};
  const DimensionGraphics inside = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_FALSE(has_segment(inside, {-0.09, 0}, {0.09, 0}));
  bool reaches_circle = false;
  for (const auto& line : inside.polylines)
    if (line.size() == 2 && distance(line[1], {5, 0}) < 1e-9 && line[0].x > 2.0) reaches_circle = true;
  EXPECT_TRUE(reaches_circle);
  expect_near(inside.text_position, {2, 0});
}

TEST(DimensionGraphics, OrdinateDirectionBreaksAndFrames) {
  doc::DimStyle style = doc::DimStyle::standard();
  auto d = dimension_of(doc::DimensionKind::ordinate(true), {0, 0}, {3, 4}, {3, 8});
  const DimensionGraphics g = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_EQ(g.measurement, 3.0);
  EXPECT_NEAR(g.text_angle, kPi / 2, 1e-15);
  EXPECT_GT(g.text_position.y, 8.0);
  EXPECT_EQ(g.text_position.x, 3.0);
  EXPECT_TRUE(g.fills.empty());

  style.textDirection = 1;
  EXPECT_NEAR(build_dimension(d, style, stroke_font(), 1.0).text_angle, 3 * kPi / 2, 1e-12);

  style.textDirection = 0;
  style.textGap = -0.09;
  EXPECT_EQ(build_dimension(d, style, stroke_font(), 1.0).over_mask.size(), 4u);  // a frame around the text
  style.textGap = 0.09;

  // A break in the middle of the leader splits it in two.
  d.breaks.push_back({{}, {3, 6, 0}, 1.0, false});
  const DimensionGraphics broken = build_dimension(d, style, stroke_font(), 1.0);
  EXPECT_TRUE(has_segment(broken, {3, 4}, {3, 5.5}));
  EXPECT_TRUE(has_segment(broken, {3, 6.5}, {3, 8}));
}

TEST(DimensionScene, WithoutBlockDrawsLinesArrowsAndText) {
  testing::DrawingBuilder b;
  auto d = dimension_of(doc::DimensionKind::of(doc::DimensionKind::Tag::Aligned), {5, 3}, {0, 0}, {10, 0});
  b.add(d);
  SceneOptions options = SceneOptions::svg_plot(true);
  options.show_lineweights = true;
  const Scene scene = testing::build_model(b.drawing, options);
  std::size_t lines = 0, triangles = 0;
  for (const SceneItem& item : scene.items) {
    if (item.kind == SceneItemKind::Polyline) ++lines;
    if (item.kind == SceneItemKind::Triangles) ++triangles;
  }
  EXPECT_GE(lines, 4u + 2u);  // two extension lines, two dimension line pieces, text strokes
  EXPECT_EQ(triangles, 1u);   // the arrowheads
  EXPECT_FALSE(scene.truncated);
}

TEST(DimensionScene, BlockTextGetsItsFillBeforeTheText) {
  for (const std::uint8_t fill : {std::uint8_t{1}, std::uint8_t{2}}) {
    for (const bool wipeout : {false, true}) {
      testing::DrawingBuilder b;
      doc::DimStyle style = doc::DimStyle::standard();
      style.name = "Filled";
      style.textFill = fill;
      style.textFillColor = doc::Color::index(3);
      b.drawing.dim_styles.push_back(style);
      doc::BlockDef block;
      block.name = "*D1";
      block.store.insert(doc::Entity{doc::EntityKind{testing::line(0, 0, 10, 0)}, testing::common_on(), doc::Handle{0x10}});
      doc::Text text;
      text.text = "10";
      text.insertion = {4, 0.5, 0};
      block.store.insert(doc::Entity{doc::EntityKind{text}, testing::common_on(), doc::Handle{0x11}});
      if (wipeout) block.store.insert(doc::Entity{doc::EntityKind{doc::Wipeout{}}, testing::common_on(), doc::Handle{0x12}});
      b.drawing.blocks.insert(block);
      auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
      d.style_name = "Filled";
      d.block_name = "*D1";
      b.add(d);
      const Scene scene = testing::build_model(b.drawing);
      ASSERT_GE(scene.items.size(), 2u);
      std::size_t fills = 0;
      for (const SceneItem& item : scene.items) fills += item.uses_fill_pool() ? 1 : 0;
      if (fill == 1 && wipeout) {
        EXPECT_EQ(fills, 0u);
        continue;
      }
      ASSERT_EQ(fills, 1u) << int{fill} << wipeout;
      // The block's line first, then the mask, then the text strokes.
      EXPECT_EQ(scene.items[0].kind, SceneItemKind::Polyline);
      EXPECT_EQ(scene.items[1].kind, fill == 1 ? SceneItemKind::Mask : SceneItemKind::Triangles);
      if (fill == 2) {
        EXPECT_EQ(scene.items[1].rgb, (std::array<std::uint8_t, 3>{0, 255, 0}));
      }
    }
  }
}

TEST(DimensionScene, LinetypeNames) {
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::Linetype dashed = doc::Linetype::simple("Dashed", "", {0.5, -0.25});
  drawing.linetypes.push_back(dashed);
  drawing.linetypes.push_back(doc::Linetype{"Continuous", "", {}});
  doc::Layer layer;
  layer.name = "Dims";
  layer.linetype = "DASHED";
  drawing.layers.push_back(layer);
  const doc::Linetype own = doc::Linetype::simple("Own", "", {1.0, -1.0});
  EXPECT_EQ(dimension_linetype_by_name(&own, "Dims", drawing, "ByBlock"), &own);
  ASSERT_NE(dimension_linetype_by_name(&own, "Dims", drawing, "BYLAYER"), nullptr);
  EXPECT_EQ(dimension_linetype_by_name(&own, "Dims", drawing, "BYLAYER")->name, "Dashed");
  EXPECT_EQ(dimension_linetype_by_name(&own, "Dims", drawing, "Continuous"), nullptr);
  EXPECT_EQ(dimension_linetype_by_name(&own, "Dims", drawing, "missing"), nullptr);
  EXPECT_EQ(dimension_linetype_by_name(&own, "Nowhere", drawing, "ByLayer"), nullptr);
}

// Dimension lines take DIMCLRD against the dimension's own colour and DIMLWD
// (-3 the LWDEFAULT rule, -2 the dimension's lineweight, a width, or 0 with
// lineweights off); extension lines keep their own colour.
TEST(DimensionScene, DimensionLineColourAndLineweight) {
  struct Case {
    const char* what;
    std::int16_t dimlwd;
    std::optional<std::int64_t> lwdefault;
    bool show;
    float weight;
  };
  const Case cases[] = {
      {"default from LWDEFAULT", -3, 35, true, 0.35f},
      {"default without LWDEFAULT", -3, std::nullopt, true, 0.25f},
      {"lineweights off", -3, 35, false, 0.0f},
      {"a width", 50, std::nullopt, true, 0.5f},
      {"by block: the dimension's", -2, std::nullopt, true, 0.7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::DrawingBuilder b;
    b.drawing.header.remove("LWDEFAULT");
    if (c.lwdefault) b.drawing.header.set("LWDEFAULT", doc::HeaderValue::integer(*c.lwdefault));
    doc::DimStyle style = doc::DimStyle::standard();
    style.name = "Lw";
    style.dimLineweight = c.dimlwd;
    style.dimLineColor = doc::Color::by_block();
    style.extLineColor = doc::Color::index(5);
    b.drawing.dim_styles.push_back(style);
    auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
    d.style_name = "Lw";
    doc::EntityCommon red = testing::common_on();
    red.color = doc::Color::index(1);
    red.lineweight = doc::Lineweight::value(70);
    b.add(d, red);
    SceneOptions options = SceneOptions::svg_plot(true);
    options.show_lineweights = c.show;
    options.draw_text = false;
    const Scene scene = testing::build_model(b.drawing, options);
    std::size_t red_lines = 0, blue_lines = 0;
    for (const SceneItem& item : scene.items) {
      if (item.kind != SceneItemKind::Polyline) continue;
      if (item.rgb == std::array<std::uint8_t, 3>{255, 0, 0}) {
        ++red_lines;
        EXPECT_FLOAT_EQ(item.lineweight, c.weight);
      }
      if (item.rgb == std::array<std::uint8_t, 3>{0, 0, 255}) ++blue_lines;
    }
    EXPECT_GT(red_lines, 0u);
    EXPECT_GT(blue_lines, 0u);
  }
}

// DIMSCALE stored as text counts when the style's own scale is not positive.
TEST(DimensionScene, DimensionScaleFromTheHeader) {
  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.header.set("DIMSCALE", doc::HeaderValue::text("2.5"));
  doc::DimStyle style = doc::DimStyle::standard();
  style.scale = 0.0;
  EXPECT_EQ(dimension_scale(drawing, &style), 2.5);
  style.scale = 3.0;
  EXPECT_EQ(dimension_scale(drawing, &style), 3.0);
  drawing.header.set("DIMSCALE", doc::HeaderValue::text("big"));
  style.scale = -1.0;
  EXPECT_EQ(dimension_scale(drawing, &style), 1.0);
}

// A dimension draws its block while nested less than 16 deep, and its
// definition points at depth 16.
TEST(DimensionScene, DeepDimensionsAreDrawnFromTheirPoints) {
  for (const int levels : {15, 16}) {
    SCOPED_TRACE(levels);
    testing::DrawingBuilder b;
    doc::BlockDef dim_block;  // a marker line far from the definition points
    dim_block.name = "*D1";
    dim_block.store.insert(doc::Entity{doc::EntityKind{testing::line(100, 100, 101, 100)},
                                       testing::common_on(), doc::Handle{0x10}});
    b.drawing.blocks.insert(dim_block);
    auto d = dimension_of(doc::DimensionKind::rotated(0.0), {5, 3}, {0, 0}, {10, 0});
    d.block_name = "*D1";
    for (int level = levels; level >= 1; --level) {
      doc::BlockDef block;
      block.name = "L" + std::to_string(level);
      if (level == levels) {
        block.store.insert(doc::Entity{doc::EntityKind{d}, testing::common_on(), doc::Handle{0x20}});
      } else {
        doc::Insert inner;
        inner.block_name = "L" + std::to_string(level + 1);
        block.store.insert(doc::Entity{doc::EntityKind{inner}, testing::common_on(), doc::Handle{0x20}});
      }
      b.drawing.blocks.insert(block);
    }
    doc::Insert top;
    top.block_name = "L1";
    b.add(top);
    const Scene scene = testing::build_model(b.drawing);
    ASSERT_FALSE(scene.items.empty());
    EXPECT_EQ(scene.bounds.max_x > 50.0, levels == 15);  // the block's marker line
  }
}

}  // namespace
}  // namespace vorn::render
