#include <gtest/gtest.h>

#include "dispatch_p.h"
#include "scene_fixture.h"

namespace vorn::render {
namespace {

// A drawing with block "U" holding the unit line (0, 0)-(1, 0) on layer 0,
// and layer "Walls" with 30 % transparency, locked.
doc::Drawing gate_drawing() {
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::Block block;
  block.name = "U";
  block.store.insert(
      doc::Entity{doc::EntityKind{testing::line(0, 0, 1, 0)}, testing::common_on(), doc::Handle{0x10}});
  drawing.blocks.insert(std::move(block));
  doc::Layer walls = doc::Layer::named("Walls");
  walls.transparency = 30;
  walls.locked = true;
  drawing.layers.push_back(walls);
  drawing.header.remove("ANNOALLVISIBLE");
  return drawing;
}

doc::Entity unit_reference(std::vector<doc::AnnoScale> scales,
                           doc::EntityCommon common = testing::common_on()) {
  doc::Insert insert;
  insert.block_name = "U";
  common.set_annotation_scales(std::move(scales));
  return doc::Entity{doc::EntityKind{std::move(insert)}, std::move(common), doc::Handle{0x200}};
}

struct Rig {
  BuildContext context{SceneOptions::svg_plot(true)};
  std::atomic<std::uint64_t> counter{0};
  SceneBuilder make(const doc::Drawing& drawing, std::uint8_t mode = kModeScreen) {
    return SceneBuilder(context, drawing, counter, nullptr, nullptr, mode);
  }
};

// Annotative records drawn without a source record: the view's scale picks the
// matching entry; without a match ANNOALLVISIBLE shows the first entry or hides.
TEST(AnnotationGate, ScaleOfTheViewPicksTheEntry) {
  const doc::AnnoScale one{"1:1", 1, 1};
  const doc::AnnoScale half{"1:2", 1, 2};
  const doc::AnnoScale twice{"2:1", 2, 1};
  struct Case {
    const char* what;
    std::vector<doc::AnnoScale> scales;
    std::optional<std::int64_t> all_visible;
    std::optional<double> view_scale;
    std::uint64_t depth;
    double length;  // drawn length of the unit line; 0 = hidden
    std::uint64_t source = 0;
  };
  const Case cases[] = {
      {"1:1 matches scale 1", {one, half}, std::nullopt, std::nullopt, 0, 1.0},
      {"no match, all visible off", {half}, 0, std::nullopt, 0, 0.0},
      {"no match, all visible missing", {half}, std::nullopt, std::nullopt, 0, 2.0},
      {"no match, all visible on", {twice, half}, 1, std::nullopt, 0, 0.5},
      {"the view's annotation scale", {one, twice}, 0, 0.5, 0, 0.5},
      {"nested content is drawn as is", {half}, 0, std::nullopt, 1, 1.0},
      // With a source record the drawing's current scale (1:1) decides, not the view's.
      {"a source record: the drawing's scale", {one, twice}, 0, 0.5, 0, 1.0, 1},
      {"a source record, no match, all visible off", {half}, 0, std::nullopt, 0, 0.0, 1},
      {"a source record, no match, all visible missing", {half}, std::nullopt, std::nullopt, 0, 2.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc::Drawing drawing = gate_drawing();
    if (c.all_visible) drawing.header.set("ANNOALLVISIBLE", doc::HeaderValue::integer(*c.all_visible));
    Rig rig;
    SceneBuilder builder = rig.make(drawing);
    EntityContext ctx = default_entity_context(drawing, c.source);
    ctx.annotation_scale = c.view_scale;
    ctx.depth = c.depth;
    build_record(builder, ctx, unit_reference(c.scales));
    if (c.length == 0.0) {
      EXPECT_TRUE(builder.scene.items.empty());
      continue;
    }
    ASSERT_EQ(builder.scene.items.size(), 1u);
    EXPECT_EQ(testing::points_of(builder.scene, 0).back(), (Vec2{c.length, 0}));
  }
}

// The not-drawn set is honoured at the single door, so it holds for records
// inside a block reference too.
TEST(DispatcherGates, HiddenHandleInsideABlockIsNotDrawn) {
  for (const bool hidden : {false, true}) {
    doc::Drawing drawing = gate_drawing();
    if (hidden) drawing.hidden_handles.insert(doc::Handle{0x10});
    Rig rig;
    SceneBuilder builder = rig.make(drawing);
    build_record(builder, default_entity_context(drawing, 0), unit_reference({}));
    EXPECT_EQ(builder.scene.items.size(), hidden ? 0u : 1u) << hidden;
  }
}

// Mode 1: every item of a record gets the layer number of its layer (that of
// the reference for layer 0 content); without a source record the number is
// written into the items' source too.
TEST(DispatcherLayers, ItemsOfARecordCarryItsLayerNumber) {
  doc::Drawing drawing = gate_drawing();
  Rig rig;
  SceneBuilder builder = rig.make(drawing, kModePlot);
  EntityContext ctx = default_entity_context(drawing, 0);
  ctx.block_layer = "WALLS";
  build_record(
      builder, ctx,
      doc::Entity{doc::EntityKind{testing::line(0, 0, 1, 0)}, testing::common_on(), doc::Handle{0x20}});
  build_record(builder, ctx,
               doc::Entity{doc::EntityKind{testing::line(0, 0, 1, 0)}, testing::common_on("Nowhere"),
                           doc::Handle{0x21}});
  const std::uint32_t walls = static_cast<std::uint32_t>(*drawing.layers.find_index("Walls"));
  EXPECT_EQ(builder.scene.item_layers, (std::vector<std::uint32_t>{walls, kNoLayer}));
  EXPECT_EQ(builder.scene.items[0].source, walls);
  EXPECT_EQ(builder.scene.items[1].source, kNoLayer);
}

// A rotated text whose extended data names the annotation application is
// drawn unrotated, whatever value follows the name; other applications keep
// the rotation.
TEST(DispatcherText, AnnotativeByExtendedDataDrawsUnrotated) {
  const doc::Drawing drawing = doc::Drawing::new_default();
  auto drawn_size = [&](double rotation, std::vector<doc::RawGroup> xdata, bool multiline = false) {
    doc::EntityKind kind;
    if (multiline) {
      doc::MText mtext;
      mtext.content = "ABCD";
      mtext.height = 2;
      mtext.rotation = rotation;
      kind = std::move(mtext);
    } else {
      doc::Text text;
      text.text = "ABCD";
      text.height = 2;
      text.rotation = rotation;
      kind = std::move(text);
    }
    doc::EntityCommon common = testing::common_on();
    common.set_xdata(std::move(xdata));
    Rig rig;
    SceneBuilder builder = rig.make(drawing);
    build_record(builder, default_entity_context(drawing, 0),
                 doc::Entity{std::move(kind), std::move(common), doc::Handle{0x30}});
    const SceneBounds& b = builder.scene.bounds;
    return Vec2{b.max_x - b.min_x, b.max_y - b.min_y};
  };
  const Vec2 flat = drawn_size(0.0, {});
  ASSERT_GT(flat.x, flat.y);
  const Vec2 turned = drawn_size(geom::kPi / 2, {});
  EXPECT_LT(turned.x, turned.y);
  const struct {
    const char* label;
    std::vector<doc::RawGroup> xdata;
    bool unrotated;
  } cases[] = {
      {"flag 1", {{"AcadAnnoPO", 1001}, {"1", 1070}}, true},
      {"flag 0", {{"AcadAnnoPO", 1001}, {"0", 1070}}, true},
      {"name only, lower case", {{"acadannopo", 1001}}, true},
      {"other application", {{"OtherApp", 1001}, {"1", 1070}}, false},
  };
  for (const auto& c : cases) {
    const Vec2 size = drawn_size(geom::kPi / 2, c.xdata);
    EXPECT_EQ(size.x > size.y, c.unrotated) << c.label;
    // Multi-line text follows the same rule.
    ASSERT_GT(drawn_size(0.0, {}, true).x, drawn_size(0.0, {}, true).y);
    const Vec2 multiline = drawn_size(geom::kPi / 2, c.xdata, true);
    EXPECT_EQ(multiline.x > multiline.y, c.unrotated) << c.label << ", multi-line";
  }
}

TEST(DispatcherTransparency, EntityLayerBlockAndLockedFade) {
  struct Case {
    const char* what;
    doc::Transparency transparency;
    bool show;
    bool fade_locked;
    std::uint8_t expected;
  };
  const Case cases[] = {
      {"by layer", doc::Transparency::by_layer(), true, false, 30},
      {"own value capped at 90", doc::Transparency::percentage(95), true, false, 90},
      {"by block", doc::Transparency::by_block(), true, false, 40},
      {"transparency off", doc::Transparency::percentage(20), false, false, 0},
      {"locked fade is larger", doc::Transparency::by_layer(), true, true, 60},
      {"own value is larger than the fade", doc::Transparency::percentage(80), true, true, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc::Drawing drawing = gate_drawing();
    drawing.header.set("LAYLOCKFADECTL", doc::HeaderValue::integer(60));
    Rig rig;
    rig.context.options.show_transparency = c.show;
    rig.context.options.fade_locked_layers = c.fade_locked;
    SceneBuilder builder = rig.make(drawing);
    builder.transparency = 7;
    EntityContext ctx = default_entity_context(drawing, 1);
    ctx.block_transparency = 40;
    doc::EntityCommon common = testing::common_on("Walls");
    common.transparency = c.transparency;
    build_record(builder, ctx,
                 doc::Entity{doc::EntityKind{testing::line(0, 0, 1, 0)}, common, doc::Handle{0x20}});
    ASSERT_EQ(builder.scene.items.size(), 1u);
    EXPECT_EQ(builder.scene.items[0].transparency, c.expected);
    EXPECT_EQ(builder.transparency, 7u);  // restored after the record
  }
}

// Builds one model-space record in screen mode and gives the scene.
Scene dispatched_scene(const doc::Drawing& drawing, doc::EntityKind kind) {
  Rig rig;
  SceneBuilder builder = rig.make(drawing);
  build_record(builder, default_entity_context(drawing, 0),
               doc::Entity{std::move(kind), testing::common_on(), doc::Handle{0x40}});
  return std::move(builder.scene);
}

// A RAY and an XLINE become construction lines: the base point, the unit
// direction, and the ray flag only for the RAY.
TEST(DispatcherCurvePath, RaysAndConstructionLines) {
  const doc::Drawing drawing = doc::Drawing::new_default();
  const Scene ray = dispatched_scene(drawing, doc::Ray{{1, 2, 0}, {0, 3, 0}});
  ASSERT_EQ(ray.items.size(), 1u);
  EXPECT_EQ(ray.items[0].kind, SceneItemKind::ConstructionLine);
  EXPECT_EQ(ray.items[0].construction_flags, 1);
  EXPECT_EQ(testing::points_of(ray, 0), (std::vector<Vec2>{{1, 2}, {0, 1}}));
  const Scene xline = dispatched_scene(drawing, doc::XLine{{1, 2, 0}, {-4, 0, 0}});
  ASSERT_EQ(xline.items.size(), 1u);
  EXPECT_EQ(xline.items[0].kind, SceneItemKind::ConstructionLine);
  EXPECT_EQ(xline.items[0].construction_flags, 0);
  EXPECT_EQ(testing::points_of(xline, 0), (std::vector<Vec2>{{1, 2}, {-1, 0}}));
}

// Inside a reference scaled by (2, 5) and moved by (10, 20) a ray's base
// point is mapped and its direction (0.6, 0.8) becomes (1.2, 4) made unit.
TEST(DispatcherCurvePath, RayDirectionStaysUnitUnderAScaledReference) {
  testing::DrawingBuilder b;
  doc::Block block;
  block.name = "R";
  block.store.insert(doc::Entity{doc::EntityKind{doc::Ray{{1, 2, 0}, {3, 4, 0}}}, testing::common_on(), doc::Handle{0x10}});
  b.drawing.blocks.insert(std::move(block));
  doc::Insert insert;
  insert.block_name = "R";
  insert.insertion = {10, 20, 0};
  insert.scale = {2, 5, 1};
  b.add(insert);
  const Scene scene = testing::build_model(b.drawing);
  ASSERT_EQ(scene.items.size(), 1u);
  ASSERT_EQ(scene.items[0].kind, SceneItemKind::ConstructionLine);
  const auto pts = testing::points_of(scene, 0);
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_NEAR(pts[0].x, 12.0, 1e-12);
  EXPECT_NEAR(pts[0].y, 30.0, 1e-12);
  const double l = std::hypot(1.2, 4.0);
  EXPECT_NEAR(pts[1].x, 1.2 / l, 1e-12);
  EXPECT_NEAR(pts[1].y, 4.0 / l, 1e-12);
}

// The chord tolerance is in sheet units: a unit circle in a reference scaled
// by 100 is cut into as many chords as a circle of radius 100 drawn directly.
TEST(DispatcherCurvePath, ChordToleranceFollowsTheReferenceScale) {
  auto points_of_circle = [](double radius, double scale) {
    testing::DrawingBuilder b;
    doc::Circle circle;
    circle.center = {0, 0, 0};
    circle.radius = radius;
    doc::Block block;
    block.name = "C";
    block.store.insert(doc::Entity{doc::EntityKind{circle}, testing::common_on(), doc::Handle{0x10}});
    b.drawing.blocks.insert(std::move(block));
    doc::Insert insert;
    insert.block_name = "C";
    insert.scale = {scale, scale, 1};
    b.add(insert);
    const Scene scene = testing::build_model(b.drawing, SceneOptions::plot(0.01, false, false));
    std::size_t n = 0;
    for (const SceneItem& item : scene.items) n += item.count;
    return n;
  };
  const std::size_t direct = points_of_circle(100, 1);
  EXPECT_GT(direct, 100u);
  EXPECT_EQ(points_of_circle(1, 100), direct);
}

// An MPOLYGON without its fill flag draws each loop as a closed outline; with
// it, it is filled like a solid hatch.
TEST(DispatcherMPolygon, OutlineLoopsOrSolidFill) {
  const doc::Drawing drawing = doc::Drawing::new_default();
  doc::BoundaryLoop square;
  square.vertices = {{0, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {2, 2, 0, 0, 0}, {0, 2, 0, 0, 0}};
  doc::BoundaryLoop inner;
  inner.vertices = {{0.5, 0.5, 0, 0, 0}, {1, 0.5, 0, 0, 0}, {1, 1, 0, 0, 0}};
  doc::MPolygon mpolygon;
  mpolygon.loops = {square, inner};
  const Scene outline = dispatched_scene(drawing, mpolygon);
  ASSERT_EQ(outline.items.size(), 2u);
  EXPECT_EQ(outline.items[0].kind, SceneItemKind::Polyline);
  const auto ring = testing::points_of(outline, 0);
  ASSERT_EQ(ring.size(), 5u);
  EXPECT_EQ(ring.front(), ring.back());
  EXPECT_EQ(ring[2], (Vec2{2, 2}));
  EXPECT_EQ(testing::points_of(outline, 1).size(), 4u);

  mpolygon.solid = true;
  const Scene filled = dispatched_scene(drawing, mpolygon);
  ASSERT_FALSE(filled.items.empty());
  EXPECT_EQ(filled.items[0].kind, SceneItemKind::Triangles);
  // The even-odd fill leaves the inner triangle out: area 4 - 0.125.
  double area = 0.0;
  for (const SceneItem& item : filled.items) {
    if (item.kind != SceneItemKind::Triangles) continue;
    const auto tris = filled.item_points(item);
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
      const Vec2 a = tris[i], b = tris[i + 1], c = tris[i + 2];
      area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
  }
  EXPECT_NEAR(area, 3.875, 1e-9);
}

// An OLE frame without nested entities draws the rectangle of its corner
// groups 10/20 and 11/21 (those inside an application group do not count);
// without all four corners it draws nothing.
TEST(DispatcherOtherEntity, OleFrameDrawsTheRectangleOfItsCorners) {
  const doc::Drawing drawing = doc::Drawing::new_default();
  const doc::Unsupported frame{
      "Ole2Frame",
      {{"{ACAD_XDICTIONARY", 102}, {"9", 10}, {"}", 102}, {"0", 10}, {"3", 20}, {"4", 11}, {"0", 21}},
      {}};
  const Scene drawn = dispatched_scene(drawing, frame);
  ASSERT_EQ(drawn.items.size(), 1u);
  EXPECT_EQ(testing::points_of(drawn, 0), (std::vector<Vec2>{{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}}));
  const doc::Unsupported partial{"OLE2FRAME", {{"0", 10}, {"3", 20}, {"4", 11}}, {}};
  EXPECT_TRUE(dispatched_scene(drawing, partial).items.empty());
}

}  // namespace
}  // namespace vorn::render
