#include <gtest/gtest.h>

#include <cmath>

#include "dispatch_p.h"
#include "scene_fixture.h"
#include "vorn/doc/tolerance_frame.h"
#include "vorn/fonts/style_font.h"
#include "vorn/fonts/text_line.h"

namespace vorn::render {
namespace {

using Bytes = std::array<std::uint8_t, 3>;

TEST(ToleranceFrame, PiecePoints) {
  const std::vector<Vec2> dot = frame_piece_points(doc::FrameCircle{0.0, {2, 3}}, 0.01);
  EXPECT_EQ(dot, (std::vector<Vec2>{{2, 3}, {2, 3}}));
  // Radius 1 at chord tolerance 0.01: a half angle of acos(0.99), so ceil(pi / acos(0.99)) = 23 segments.
  const std::vector<Vec2> circle = frame_piece_points(doc::FrameCircle{-1.0, {0, 0}}, 0.01);
  ASSERT_EQ(circle.size(), 24u);
  EXPECT_NEAR(circle.front().x, 1.0, 1e-12);
  EXPECT_NEAR(circle.back().x, 1.0, 1e-12);
  EXPECT_NEAR(circle.back().y, 0.0, 1e-12);
  // Arc angles are brought into one turn: -pi/2 is 3pi/2.
  const std::vector<Vec2> arc = frame_piece_points(doc::FrameArc{1.0, -geom::kPi / 2, 0.0, {0, 0}}, 0.01);
  ASSERT_GE(arc.size(), 2u);
  EXPECT_NEAR(arc.front().y, -1.0, 1e-12);
  EXPECT_NEAR(arc.back().x, 1.0, 1e-12);
  for (const Vec2 p : arc) EXPECT_GE(p.x, -1e-12);
  const std::vector<Vec2> triangle = frame_piece_points(doc::FrameTriangle{{Vec2{0, 0}, Vec2{1, 0}, Vec2{0, 1}}}, 0.01);
  EXPECT_EQ(triangle, (std::vector<Vec2>{{0, 0}, {1, 0}, {0, 1}}));
}

doc::Tolerance tolerance_record(Vec2 direction) {
  doc::Tolerance t;
  t.style = "Missing";
  t.text = "{\\Fgdt;j}%%v0.05%%vA";
  t.direction = {direction.x, direction.y, 0.0};
  return t;
}

SceneBounds bounds_of(const Scene& scene) {
  SceneBounds box;
  for (const SceneItem& item : scene.items)
    for (const Vec2 p : scene.item_points(item)) box.add(p);
  return box;
}

TEST(ToleranceFrame, DirectionTextSwitchAndColours) {
  testing::DrawingBuilder b;
  doc::DimStyle style = doc::DimStyle::standard();
  style.name = "Gdt";
  style.dimLineColor = doc::Color::by_layer();
  style.textColor = doc::Color::true_color(10, 20, 30);
  b.drawing.dim_styles.push_back(style);
  doc::Layer layer;
  layer.name = "L";
  layer.color = doc::Color::index(3);
  b.drawing.layers.push_back(layer);

  // A frame on layer 0 in a block inserted on layer L takes L's colour for its frame lines.
  doc::Block block;
  block.name = "F";
  doc::Tolerance styled = tolerance_record({1, 0});
  styled.style = "GDT";
  block.store.insert(doc::Entity{doc::EntityKind{styled}, testing::common_on("0"), doc::Handle{0x10}});
  b.drawing.blocks.insert(block);
  doc::Insert insert;
  insert.block_name = "F";
  b.add(insert, testing::common_on("L"));

  SceneOptions lines_only = SceneOptions::svg_plot(true);
  lines_only.draw_text = false;
  const Scene frame_lines = testing::build_model(b.drawing, lines_only);
  ASSERT_FALSE(frame_lines.items.empty());
  for (const SceneItem& item : frame_lines.items) {
    EXPECT_EQ(item.kind, SceneItemKind::Polyline);
    EXPECT_EQ(item.rgb, (Bytes{0, 255, 0}));
  }
  const Scene full = testing::build_model(b.drawing);
  bool text_colour = false;
  for (const SceneItem& item : full.items) {
    if (item.rgb == Bytes{10, 20, 30}) {
      text_colour = true;
      EXPECT_EQ(item.contrast, 0);
    }
  }
  EXPECT_TRUE(text_colour);

  // A missing style draws with the standard one; a zero or non-finite direction is rotation 0.
  auto built = [](Vec2 direction) {
    testing::DrawingBuilder one;
    one.add(tolerance_record(direction));
    return bounds_of(testing::build_model(one.drawing));
  };
  const SceneBounds along_x = built({1, 0});
  ASSERT_TRUE(along_x.valid());
  EXPECT_GT(along_x.max_x - along_x.min_x, along_x.max_y - along_x.min_y);
  for (const Vec2 d : {Vec2{0, 0}, Vec2{NAN, 1}}) {
    const SceneBounds box = built(d);
    EXPECT_EQ(box.min_x, along_x.min_x);
    EXPECT_EQ(box.max_y, along_x.max_y);
  }
  const SceneBounds along_y = built({0, 2});
  EXPECT_GT(along_y.max_y - along_y.min_y, along_y.max_x - along_y.min_x);
  // The frames run from the insertion point (0, 0) along their direction: +x, +y.
  EXPECT_GT(along_x.min_x + along_x.max_x, 0.0);
  EXPECT_GT(along_y.min_y + along_y.max_y, 0.0);
}

// A layer the drawing lacks counts as colour index 7: by-layer frame lines and
// by-block texts of an entity on it draw in the contrast colour.
TEST(ToleranceFrame, MissingLayerCountsAsIndexSeven) {
  testing::DrawingBuilder b;
  doc::DimStyle style = doc::DimStyle::standard();
  style.name = "Gdt";
  style.dimLineColor = doc::Color::by_layer();
  style.textColor = doc::Color::by_block();
  b.drawing.dim_styles.push_back(style);
  doc::Tolerance record = tolerance_record({1, 0});
  record.style = "Gdt";
  b.add(record, testing::common_on("Ghost"));
  const Scene scene = testing::build_model(b.drawing);
  ASSERT_FALSE(scene.items.empty());
  for (const SceneItem& item : scene.items) {
    EXPECT_EQ(item.rgb, (Bytes{255, 255, 255}));
    EXPECT_EQ(item.contrast, 1);
  }
}

// Inside a red block reference, a by-block frame colour of a by-block TOLERANCE
// is the reference's red, and a by-layer text colour the colour of the
// TOLERANCE's own layer (green), not the reference's.
TEST(ToleranceFrame, ByBlockEntityTakesTheReferenceColour) {
  testing::DrawingBuilder b;
  doc::DimStyle style = doc::DimStyle::standard();
  style.name = "Gdt";
  style.dimLineColor = doc::Color::by_block();
  style.textColor = doc::Color::by_layer();
  b.drawing.dim_styles.push_back(style);
  for (const auto& [name, index] : {std::pair{"L", 5}, std::pair{"Green", 3}}) {
    doc::Layer layer;
    layer.name = name;
    layer.color = doc::Color::index(static_cast<std::uint8_t>(index));
    b.drawing.layers.push_back(layer);
  }
  doc::Block block;
  block.name = "F";
  doc::Tolerance record = tolerance_record({1, 0});
  record.style = "Gdt";
  doc::EntityCommon by_block = testing::common_on("Green");
  by_block.color = doc::Color::by_block();
  block.store.insert(doc::Entity{doc::EntityKind{record}, by_block, doc::Handle{0x10}});
  b.drawing.blocks.insert(block);
  doc::Insert insert;
  insert.block_name = "F";
  doc::EntityCommon red = testing::common_on("L");
  red.color = doc::Color::index(1);
  b.add(insert, red);

  const Scene scene = testing::build_model(b.drawing);
  bool frame = false;
  bool text = false;
  for (const SceneItem& item : scene.items) {
    if (item.kind == SceneItemKind::Polyline && item.rgb == Bytes{255, 0, 0}) frame = true;
    else if (item.rgb == Bytes{0, 255, 0}) text = true;
    else ADD_FAILURE() << "an item in " << int{item.rgb[0]} << " " << int{item.rgb[1]} << " " << int{item.rgb[2]};
  }
  EXPECT_TRUE(frame);
  EXPECT_TRUE(text);
}

// The frame is laid out with text widths measured in the text style's font at the
// style's own width factor, a mirrored (negative) one included: the boxes must fit
// the texts as they are drawn.
TEST(ToleranceFrame, MeasuresWithTheTextStyleWidthFactor) {
  class StrokeMeasurer final : public doc::TextMeasurer {
   public:
    explicit StrokeMeasurer(double width_factor) : m_width_factor(width_factor) {}
    double width(std::string_view text, double height) const override {
      return fonts::measure_text_run(fonts::resolve_style_font("Vorn Stroke", "", false), text, height,
                                     m_width_factor);
    }

   private:
    double m_width_factor;
  };
  for (const double width_factor : {2.0, 0.5, -1.0}) {
    SCOPED_TRACE(width_factor);
    testing::DrawingBuilder b;
    doc::TextStyle narrow;
    narrow.name = "Narrow";
    narrow.font = "Vorn Stroke";
    narrow.width_factor = width_factor;
    b.drawing.text_styles.push_back(narrow);
    doc::DimStyle style = doc::DimStyle::standard();
    style.name = "Gdt";
    style.textStyle = "Narrow";
    b.drawing.dim_styles.push_back(style);
    doc::Tolerance record = tolerance_record({1, 0});
    record.style = "Gdt";
    record.text = "AB%%vCDE";
    const auto [height, gap] = doc::tolerance_text_metrics(record, b.drawing);
    const doc::ToleranceGeometry expected =
        doc::tolerance_frame_geometry(record.text, StrokeMeasurer(width_factor), 0.0, 0.0, 0.0, height, gap);
    const doc::ToleranceGeometry frame = tolerance_frame_for_entity(b.drawing, record);
    EXPECT_EQ(frame.texts, expected.texts);
    EXPECT_EQ(frame.lines, expected.lines);
  }
}

// The drawn texts take the text style's width factor and slant: an "HH"
// twice as wide, or leaning by its height times tan 30 degrees.
TEST(ToleranceFrame, TextsAreDrawnWithTheStylesWidthAndSlant) {
  auto text_ink = [](double width_factor, double oblique) {
    testing::DrawingBuilder b;
    doc::TextStyle look;
    look.name = "Look";
    look.font = "Vorn Stroke";
    look.width_factor = width_factor;
    look.oblique_angle = oblique;
    b.drawing.text_styles.push_back(look);
    doc::DimStyle style = doc::DimStyle::standard();
    style.name = "Gdt";
    style.textStyle = "Look";
    style.dimLineColor = doc::Color::index(1);
    style.textColor = doc::Color::true_color(10, 20, 30);
    b.drawing.dim_styles.push_back(style);
    doc::Tolerance record = tolerance_record({1, 0});
    record.style = "Gdt";
    record.text = "HH";
    b.add(record);
    const Scene scene = testing::build_model(b.drawing);
    SceneBounds ink;
    for (const SceneItem& item : scene.items)
      if (item.rgb == Bytes{10, 20, 30})
        for (const Vec2 p : scene.item_points(item)) ink.add(p);
    return ink;
  };
  const SceneBounds plain = text_ink(1.0, 0.0);
  ASSERT_TRUE(plain.valid());
  const double w = plain.max_x - plain.min_x, h = plain.max_y - plain.min_y;
  ASSERT_GT(w, 0.0);
  const SceneBounds wide = text_ink(2.0, 0.0);
  EXPECT_NEAR(wide.max_x - wide.min_x, 2.0 * w, 1e-9);
  const SceneBounds slanted = text_ink(1.0, geom::kPi / 6);
  EXPECT_NEAR(slanted.max_x - slanted.min_x, w + h * std::tan(geom::kPi / 6), 1e-9);
}

}  // namespace
}  // namespace vorn::render
