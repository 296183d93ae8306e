#include <gtest/gtest.h>

#include "scene_fixture.h"

namespace vorn::render {
namespace {

doc::Block block_with(std::string name, std::vector<doc::Entity> entities) {
  doc::Block block;
  block.name = std::move(name);
  for (auto& e : entities) block.store.insert(std::move(e));
  return block;
}

doc::Entity entity(doc::EntityKind kind, doc::EntityCommon common, std::uint64_t handle) {
  return doc::Entity{std::move(kind), std::move(common), doc::Handle{handle}};
}

// An attribute definition and an attribute one unit high.
doc::AttDef attdef_of(std::string tag, std::string text) {
  doc::AttDef def;
  def.tag = std::move(tag);
  def.text = std::move(text);
  def.height = 1.0;
  return def;
}
doc::AttributeRecord attribute_of(std::string tag, std::string text) {
  doc::AttributeRecord attribute;
  attribute.tag = std::move(tag);
  attribute.text = std::move(text);
  attribute.height = 1.0;
  return attribute;
}

TEST(BlockReference, DrawsContentUnderTheTransformWithByBlockColour) {
  testing::DrawingBuilder b;
  doc::EntityCommon by_block = testing::common_on();
  by_block.color = doc::Color::by_block();
  b.drawing.blocks.insert(block_with("B", {entity(testing::line(0, 0, 1, 0), by_block, 0x10)}));
  doc::Insert insert;
  insert.block_name = "b";
  insert.insertion = {10, 0, 0};
  insert.scale = {2, 2, 1};
  insert.rotation = geom::kPi / 2;
  doc::EntityCommon red = testing::common_on();
  red.color = doc::Color::index(1);
  b.add(insert, red);
  const Scene scene = testing::build_model(b.drawing);
  ASSERT_EQ(scene.items.size(), 1u);
  const auto pts = testing::points_of(scene, 0);
  EXPECT_NEAR(pts[1].x, 10.0, 1e-12);
  EXPECT_NEAR(pts[1].y, 2.0, 1e-12);
  // The block's base point (3, 1) goes to the insertion point: it is scaled
  // and turned with the content, so (0, 0) lands at (10, 0) + R(2 * (-3, -1)).
  doc::Block moved = *b.drawing.blocks.find("B");
  moved.base_point = {3, 1, 0};
  b.drawing.blocks.insert(std::move(moved));
  const Scene based = testing::build_model(b.drawing);
  ASSERT_EQ(based.items.size(), 1u);
  const auto at = testing::points_of(based, 0);
  EXPECT_NEAR(at[0].x, 12.0, 1e-12);
  EXPECT_NEAR(at[0].y, -6.0, 1e-12);
  EXPECT_NEAR(at[1].x, 12.0, 1e-12);
  EXPECT_NEAR(at[1].y, -4.0, 1e-12);
  EXPECT_EQ(scene.items[0].rgb, (std::array<std::uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(scene.items[0].source, 0x100u);
}

TEST(BlockReference, ArrayCellsAreOffsetByRotatedSpacing) {
  testing::DrawingBuilder b;
  b.drawing.blocks.insert(block_with("B", {entity(doc::Point{}, testing::common_on(), 0x10)}));
  doc::Insert insert;
  insert.block_name = "B";
  insert.columns = 3;
  insert.rows = 2;
  insert.column_spacing = 10;
  insert.row_spacing = 20;
  insert.rotation = geom::kPi / 2;
  insert.scale = {5, 7, 1};
  b.add(insert);
  const Scene scene = testing::build_model(b.drawing);
  ASSERT_EQ(scene.items.size(), 6u);
  const Vec2 first = testing::points_of(scene, 0)[0];
  const Vec2 last = testing::points_of(scene, 5)[0];  // row 1, column 2
  EXPECT_NEAR(last.x - first.x, -20.0, 1e-9);
  EXPECT_NEAR(last.y - first.y, 20.0, 1e-9);
}

// Content with ByBlock transparency takes the reference's own value, in every
// cell of an array reference.
TEST(BlockReference, ByBlockTransparencyTakesTheReferenceValue) {
  testing::DrawingBuilder b;
  doc::EntityCommon by_block = testing::common_on();
  by_block.transparency = doc::Transparency::by_block();
  b.drawing.blocks.insert(block_with("B", {entity(testing::line(0, 0, 1, 0), by_block, 0x10)}));
  doc::Insert insert;
  insert.block_name = "B";
  insert.columns = 2;
  insert.column_spacing = 5;
  doc::EntityCommon half = testing::common_on();
  half.transparency = doc::Transparency::percentage(50);
  b.add(insert, half);
  const Scene scene = testing::build_model(b.drawing);
  ASSERT_EQ(scene.items.size(), 2u);
  EXPECT_EQ(scene.items[0].transparency, 50u);
  EXPECT_EQ(scene.items[1].transparency, 50u);
}

TEST(BlockReference, SelfReferenceStopsAtDepthSixteen) {
  testing::DrawingBuilder b;
  doc::Insert inner;
  inner.block_name = "Loop";
  b.drawing.blocks.insert(block_with("Loop", {entity(doc::Point{}, testing::common_on(), 0x10),
                                              entity(inner, testing::common_on(), 0x11)}));
  b.add(inner);
  const Scene scene = testing::build_model(b.drawing);
  EXPECT_EQ(scene.items.size(), 16u);
}

TEST(BlockReference, ClipKeepsInsideOrOutside) {
  testing::DrawingBuilder b;
  b.drawing.blocks.insert(block_with("B", {entity(testing::line(-10, 0, 10, 0), testing::common_on(), 0x10)}));
  doc::Insert insert;
  insert.block_name = "B";
  doc::InsertClip clip;
  clip.points = {{-1, -1}, {1, 1}};
  clip.enabled = true;
  insert.clip = clip;
  b.add(insert);
  b.drawing.header.set("XCLIPFRAME", doc::HeaderValue::integer(0));
  Scene scene = testing::build_model(b.drawing);
  ASSERT_EQ(scene.items.size(), 1u);
  EXPECT_EQ(testing::points_of(scene, 0), (std::vector<Vec2>{{-1, 0}, {1, 0}}));
  // Inverted: the two outer parts.
  auto* entity_kind = b.drawing.model.writable_record(doc::Handle{0x100});
  doc::kind_get<doc::Insert>(entity_kind->kind).clip->inverted = true;
  scene = testing::build_model(b.drawing);
  EXPECT_EQ(scene.items.size(), 2u);
  // Disabled: everything.
  doc::kind_get<doc::Insert>(entity_kind->kind).clip->enabled = false;
  scene = testing::build_model(b.drawing);
  ASSERT_EQ(scene.items.size(), 1u);
  EXPECT_EQ(scene.items[0].count, 2u);
}

TEST(BlockReference, ClipFrameFollowsXclipframe) {
  testing::DrawingBuilder b;
  b.drawing.blocks.insert(block_with("B", {entity(testing::line(-10, 0, 10, 0), testing::common_on(), 0x10)}));
  doc::Insert insert;
  insert.block_name = "B";
  doc::InsertClip clip;
  clip.points = {{-1, -1}, {1, 1}};
  clip.enabled = true;
  insert.clip = clip;
  b.add(insert);
  EXPECT_EQ(testing::build_model(b.drawing, SceneOptions::svg_plot(true), kModeScreen).items.size(), 2u);
  EXPECT_EQ(testing::build_model(b.drawing, SceneOptions::plot(0.001, true, true), kModePlot).items.size(), 1u);
  b.drawing.header.set("XCLIPFRAME", doc::HeaderValue::integer(1));
  const Scene framed = testing::build_model(b.drawing, SceneOptions::plot(0.001, true, true), kModePlot);
  EXPECT_EQ(framed.items.size(), 2u);
  // The frame is the clip boundary closed: four corners and the first again.
  bool closed = false;
  for (const SceneItem& item : framed.items) {
    if (item.kind != SceneItemKind::Polyline || item.count != 5) continue;
    closed = framed.points[item.first].x == framed.points[item.first + 4].x &&
             framed.points[item.first].y == framed.points[item.first + 4].y;
  }
  EXPECT_TRUE(closed);
}

TEST(BlockReference, MissingBlockStillDrawsAttributes) {
  testing::DrawingBuilder b;
  doc::Insert insert;
  insert.block_name = "Nowhere";
  doc::AttributeRecord attribute = attribute_of("T", "AB");
  insert.attributes.push_back(attribute);
  b.add(insert);
  EXPECT_FALSE(testing::build_model(b.drawing).items.empty());
  b.drawing.header.set("ATTMODE", doc::HeaderValue::integer(0));
  EXPECT_TRUE(testing::build_model(b.drawing).items.empty());
}

TEST(BlockReference, LayerZeroContentTakesTheReferenceLayer) {
  testing::DrawingBuilder b;
  doc::Layer walls = doc::Layer::named("Walls");
  walls.color = doc::Color::index(3);
  b.drawing.layers.push_back(walls);
  b.drawing.blocks.insert(block_with("B", {entity(testing::line(0, 0, 1, 0), testing::common_on("0"), 0x10)}));
  doc::Insert insert;
  insert.block_name = "B";
  b.add(insert, testing::common_on("Walls"));
  const Scene scene = testing::build_model(b.drawing, SceneOptions::plot(0.001, true, true), kModePlot);
  ASSERT_EQ(scene.items.size(), 1u);
  EXPECT_EQ(scene.items[0].rgb, (std::array<std::uint8_t, 3>{0, 255, 0}));
  EXPECT_EQ(scene.item_layers[0], *b.drawing.layers.find_index("Walls"));
}

// Constant definitions of the block and the reference's own attributes, by
// ATTMODE: a definition whose tag the reference carries (any case) gives way
// to the attribute, which takes the definition's properties; invisible ones
// show with ATTMODE 2 only; 0 shows none.
TEST(BlockReference, AttributesAndConstantDefinitionsFollowAttmode) {
  auto definition = [](const char* tag, bool invisible, double x) {
    doc::AttDef def;
    def.insertion = {x, 0, 0};
    def.tag = tag;
    def.text = "C";
    def.height = 1.0;
    def.constant = true;
    def.invisible = invisible;
    return def;
  };
  doc::EntityCommon red = testing::common_on();
  red.color = doc::Color::index(1);
  doc::EntityCommon blue = testing::common_on();
  blue.color = doc::Color::index(5);
  using Rgb3 = std::array<std::uint8_t, 3>;
  const Rgb3 kRed{255, 0, 0}, kBlue{0, 0, 255}, kMagenta{255, 0, 255};
  struct Case {
    std::int64_t attmode;
    std::vector<Rgb3> shown;
  };
  const Case cases[] = {
      {1, {kRed}},
      {2, {kBlue, kRed, kMagenta}},
      {0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attmode);
    testing::DrawingBuilder b;
    // A definition that is not constant is never drawn, whatever ATTMODE says.
    doc::AttDef variable = definition("N", false, 200);
    variable.constant = false;
    b.drawing.blocks.insert(block_with("B", {entity(definition("K", false, 100), red, 0x10),
                                             entity(definition("H", true, 0), blue, 0x11),
                                             entity(variable, red, 0x12)}));
    doc::Insert insert;
    insert.block_name = "B";
    doc::AttributeRecord visible = attribute_of("k", "A");
    doc::AttributeRecord hidden = visible;
    hidden.tag = "I";
    hidden.invisible = true;
    hidden.color_override = doc::Color::index(6);
    insert.attributes = {visible, hidden};
    doc::EntityCommon green = testing::common_on();
    green.color = doc::Color::index(3);
    b.add(insert, green);
    b.drawing.header.set("ATTMODE", doc::HeaderValue::integer(c.attmode));
    const Scene scene = testing::build_model(b.drawing);
    std::vector<Rgb3> shown;
    for (const SceneItem& item : scene.items)
      if (shown.empty() || shown.back() != item.rgb) shown.push_back(item.rgb);
    EXPECT_EQ(shown, c.shown);
    EXPECT_FALSE(scene.bounds.max_x > 50.0);  // definitions K and N stay undrawn
  }
}

// An attribute without overrides takes the properties of the block's
// definition of its tag, the tags compared ignoring case (the red definition);
// with no definition of its tag it is drawn in the reference's green.
TEST(BlockReference, AttributeFindsItsDefinitionWhateverTheCaseOfItsTag) {
  using Rgb3 = std::array<std::uint8_t, 3>;
  const Rgb3 kRed{255, 0, 0}, kGreen{0, 255, 0};
  struct Case {
    const char* definition_tag;
    const char* attribute_tag;
    Rgb3 shown;
  };
  const Case cases[] = {
      {"name", "NAME", kRed},
      {"Name", "nAmE", kRed},
      {"NAME", "name", kRed},
      {"name", "name", kRed},
      {"name", "NAMES", kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.definition_tag) + " / " + c.attribute_tag);
    testing::DrawingBuilder b;
    doc::AttDef def = attdef_of(c.definition_tag, "D");
    doc::EntityCommon red = testing::common_on();
    red.color = doc::Color::index(1);
    b.drawing.blocks.insert(block_with("B", {entity(def, red, 0x10)}));
    doc::Insert insert;
    insert.block_name = "B";
    doc::AttributeRecord attribute = attribute_of(c.attribute_tag, "A");
    insert.attributes = {attribute};
    doc::EntityCommon green = testing::common_on();
    green.color = doc::Color::index(3);
    b.add(insert, green);
    const Scene scene = testing::build_model(b.drawing);
    ASSERT_FALSE(scene.items.empty());
    for (const SceneItem& item : scene.items) EXPECT_EQ(item.rgb, c.shown);
  }

  // Of two definitions of one tag the first counts: red, not the later blue.
  testing::DrawingBuilder b;
  doc::AttDef first = attdef_of("Name", "D");
  doc::AttDef second = first;
  second.tag = "NAME";
  doc::EntityCommon red = testing::common_on();
  red.color = doc::Color::index(1);
  doc::EntityCommon blue = testing::common_on();
  blue.color = doc::Color::index(5);
  b.drawing.blocks.insert(block_with("B", {entity(first, red, 0x10), entity(second, blue, 0x11)}));
  doc::Insert insert;
  insert.block_name = "B";
  doc::AttributeRecord attribute = attribute_of("name", "A");
  insert.attributes = {attribute};
  b.add(insert, testing::common_on());
  const Scene scene = testing::build_model(b.drawing);
  ASSERT_FALSE(scene.items.empty());
  for (const SceneItem& item : scene.items) EXPECT_EQ(item.rgb, kRed);
}

// A visible constant definition whose tag no attribute carries is drawn
// with ATTMODE 1 and 2 and left out with ATTMODE 0.
TEST(BlockReference, ConstantDefinitionsHideWithAttmodeZero) {
  for (const std::int64_t attmode : {0, 1, 2}) {
    SCOPED_TRACE(attmode);
    testing::DrawingBuilder b;
    doc::AttDef def = attdef_of("V", "C");
    def.constant = true;
    b.drawing.blocks.insert(block_with("B", {entity(def, testing::common_on(), 0x10)}));
    doc::Insert insert;
    insert.block_name = "B";
    b.add(insert);
    b.drawing.header.set("ATTMODE", doc::HeaderValue::integer(attmode));
    const Scene scene = testing::build_model(b.drawing);
    EXPECT_EQ(scene.items.empty(), attmode == 0);
  }
}

// A multi-line attribute whose value no longer matches its stored MTEXT form
// is drawn with its value; so is a constant definition of the same kind.
TEST(BlockReference, MultilineAttributesShowTheirCurrentValue) {
  auto width = [](bool definition, const std::string& value) {
    testing::DrawingBuilder b;
    doc::AttributeRecord attribute = attribute_of("T", value);
    doc::MTextData form;
    form.content = "X";
    form.height = 1.0;
    attribute.multiline = std::pair<doc::MTextData, std::string>{form, "X"};
    doc::Insert insert;
    insert.block_name = "B";
    if (definition) {
      doc::AttDef def;
      static_cast<doc::AttributeRecord&>(def) = attribute;
      def.constant = true;
      b.drawing.blocks.insert(block_with("B", {entity(def, testing::common_on(), 0x10)}));
    } else {
      b.drawing.blocks.insert(block_with("B", {}));
      insert.attributes.push_back(attribute);
    }
    b.add(insert);
    const Scene scene = testing::build_model(b.drawing);
    return scene.bounds.valid() ? scene.bounds.max_x - scene.bounds.min_x : 0.0;
  };
  for (const bool definition : {false, true}) {
    SCOPED_TRACE(definition);
    const double stored = width(definition, "X");
    EXPECT_GT(stored, 0.0);
    EXPECT_GT(width(definition, "XXXXXXXX"), 4.0 * stored);
  }
}

// A constant multi-line definition whose value matches its stored form is
// drawn as that MTEXT: at the form's own insertion point (50, 0), not the
// definition's (0, 0), and in its two lines.
TEST(BlockReference, ConstantMultilineDefinitionDrawsItsMtextForm) {
  testing::DrawingBuilder b;
  doc::AttDef def = attdef_of("T", "AB");
  def.constant = true;
  doc::MTextData form;
  form.content = "A\\PB";
  form.height = 1.0;
  form.insertion = {50, 0, 0};
  def.multiline = std::pair<doc::MTextData, std::string>{form, "AB"};
  b.drawing.blocks.insert(block_with("B", {entity(def, testing::common_on(), 0x10)}));
  doc::Insert insert;
  insert.block_name = "B";
  b.add(insert);
  const Scene scene = testing::build_model(b.drawing);
  ASSERT_TRUE(scene.bounds.valid());
  EXPECT_GT(scene.bounds.min_x, 49.0);
  EXPECT_GT(scene.bounds.max_y - scene.bounds.min_y, 1.5);
}

// A clipped reference clips its attributes by the same boundary, placed with
// the reference: at (100, 0) the boundary (-1, -1)-(1, 1) covers x 99 to 101.
TEST(BlockReference, ClipAppliesToAttributes) {
  for (const double x : {150.0, 99.5}) {
    SCOPED_TRACE(x);
    testing::DrawingBuilder b;
    b.drawing.blocks.insert(block_with("B", {entity(doc::Point{}, testing::common_on(), 0x10)}));
    b.drawing.header.set("XCLIPFRAME", doc::HeaderValue::integer(0));
    doc::Insert insert;
    insert.block_name = "B";
    insert.insertion = {100, 0, 0};
    doc::InsertClip clip;
    clip.points = {{-1, -1}, {1, 1}};
    clip.enabled = true;
    insert.clip = clip;
    doc::AttributeRecord attribute;
    attribute.tag = "T";
    attribute.text = "AB";
    attribute.height = 0.5;
    attribute.insertion = {x, 0, 0};
    insert.attributes.push_back(attribute);
    b.add(insert);
    const Scene scene = testing::build_model(b.drawing);
    EXPECT_LE(scene.bounds.max_x, 101.0);
    EXPECT_EQ(scene.items.size() > 1, x < 101.0);  // the point, and the text only when inside
  }
}

// A column count of 0 draws one column; a huge one is capped at 10,000.
TEST(BlockReference, ColumnCountsOfZeroAndAboveTheCap) {
  struct Case {
    std::uint32_t columns;
    std::size_t items;
  };
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{50'000, 10'000}}) {
    SCOPED_TRACE(c.columns);
    testing::DrawingBuilder b;
    b.drawing.blocks.insert(block_with("B", {entity(doc::Point{}, testing::common_on(), 0x10)}));
    doc::Insert insert;
    insert.block_name = "B";
    insert.columns = c.columns;
    insert.column_spacing = 1;
    b.add(insert);
    const Scene scene = testing::build_model(b.drawing);
    EXPECT_EQ(scene.items.size(), c.items);
    EXPECT_FALSE(scene.truncated);
  }
}

// An attribute without overrides and without a definition is drawn in the
// reference's colour and transparency, also when an attribute before it set
// its own; one with a colour override is drawn in that colour. Clipped or
// not, the result is the same.
TEST(BlockReference, PlainAttributesTakeTheReferenceColourAndTransparency) {
  for (const bool clipped : {false, true}) {
    SCOPED_TRACE(clipped);
    testing::DrawingBuilder b;
    b.drawing.blocks.insert(block_with("B", {}));
    b.drawing.header.set("XCLIPFRAME", doc::HeaderValue::integer(0));
    doc::Insert insert;
    insert.block_name = "B";
    if (clipped) {
      doc::InsertClip clip;
      clip.points = {{-100, -100}, {100, 100}};
      clip.enabled = true;
      insert.clip = clip;
    }
    doc::AttributeRecord own = attribute_of("A", "A");
    own.color_override = doc::Color::index(5);
    doc::AttributeRecord plain = own;
    plain.tag = "B";
    plain.color_override.reset();
    plain.insertion = {10, 0, 0};
    // Only a lineweight of its own: its colour stays ByBlock, the reference's.
    doc::AttributeRecord weighted = plain;
    weighted.tag = "C";
    weighted.insertion = {20, 0, 0};
    weighted.lineweight_override = doc::Lineweight::value(30);
    insert.attributes = {own, plain, weighted};
    doc::EntityCommon red = testing::common_on();
    red.color = doc::Color::index(1);
    red.transparency = doc::Transparency::percentage(30);
    red.lineweight = doc::Lineweight::value(50);
    b.add(insert, red);
    SceneOptions options = SceneOptions::svg_plot(true);
    options.show_lineweights = true;
    const Scene scene = testing::build_model(b.drawing, options);
    ASSERT_FALSE(scene.items.empty());
    bool saw_own = false, saw_plain = false;
    for (std::size_t i = 0; i < scene.items.size(); ++i) {
      const SceneItem& item = scene.items[i];
      const auto pts = testing::points_of(scene, i);
      if (pts.empty()) continue;
      if (pts.front().x < 5.0) {
        saw_own = true;
        EXPECT_EQ(item.rgb, (std::array<std::uint8_t, 3>{0, 0, 255}));
        EXPECT_EQ(item.transparency, 0u);
      } else if (pts.front().x < 15.0) {
        saw_plain = true;
        EXPECT_EQ(item.rgb, (std::array<std::uint8_t, 3>{255, 0, 0}));
        EXPECT_EQ(item.transparency, 30u);
        EXPECT_FLOAT_EQ(item.lineweight, 0.5f);  // the reference's lineweight
      } else {
        EXPECT_EQ(item.rgb, (std::array<std::uint8_t, 3>{255, 0, 0}));
        EXPECT_FLOAT_EQ(item.lineweight, 0.3f);
      }
    }
    EXPECT_TRUE(saw_own);
    EXPECT_TRUE(saw_plain);
  }
}

// The vertex budget ends a reference's drawing: between cells of an array and
// between the records of one cell, clipped or not, with the scene marked
// truncated and what was drawn before kept.
TEST(BlockReference, VertexBudgetEndsTheCellsAndTheirRecords) {
  struct Case {
    const char* what;
    std::size_t lines;     // lines in the block
    std::uint32_t columns; // cells of the array
    bool clipped;
    std::size_t items;
    bool truncated;
  };
  const Case cases[] = {
      {"within the budget", 2, 1, false, 2, false},
      {"budget spent between cells", 1, 5, false, 2, true},
      {"budget spent inside a cell", 3, 1, false, 2, true},
      {"budget spent inside a clipped cell", 3, 1, true, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::DrawingBuilder b;
    std::vector<doc::Entity> lines;
    for (std::size_t i = 0; i < c.lines; ++i)
      lines.push_back(entity(testing::line(0, double(i), 1, double(i)), testing::common_on(), 0x10 + i));
    b.drawing.blocks.insert(block_with("B", std::move(lines)));
    b.drawing.header.set("XCLIPFRAME", doc::HeaderValue::integer(0));
    doc::Insert insert;
    insert.block_name = "B";
    insert.columns = c.columns;
    insert.column_spacing = 10;
    if (c.clipped) {
      doc::InsertClip clip;
      clip.points = {{-100, -100}, {100, 100}};
      clip.enabled = true;
      insert.clip = clip;
    }
    b.add(insert);
    SceneOptions options = SceneOptions::svg_plot(true);
    options.vertex_budget = 4;  // two lines
    const Scene scene = testing::build_model(b.drawing, options);
    EXPECT_EQ(scene.items.size(), c.items);
    EXPECT_EQ(scene.truncated, c.truncated);
  }
}

// With transparency shown, an attribute with a definition takes the
// definition's transparency: by layer the layer's, by block the reference's,
// its own percent otherwise, capped at 90.
TEST(BlockReference, DefinedAttributeTransparencyFollowsItsKind) {
  struct Case {
    const char* what;
    doc::Transparency transparency;
    std::uint32_t shown;
  };
  const Case cases[] = {
      {"by layer", doc::Transparency::by_layer(), 20},
      {"by block", doc::Transparency::by_block(), 40},
      {"own percent", doc::Transparency::percentage(25), 25},
      {"own percent above the cap", doc::Transparency::percentage(95), 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::DrawingBuilder b;
    doc::Layer glass = doc::Layer::named("Glass");
    glass.transparency = 20;
    b.drawing.layers.push_back(glass);
    doc::AttDef def = attdef_of("T", "D");
    doc::EntityCommon common = testing::common_on("Glass");
    common.transparency = c.transparency;
    b.drawing.blocks.insert(block_with("B", {entity(def, common, 0x10)}));
    doc::Insert insert;
    insert.block_name = "B";
    doc::AttributeRecord attribute = attribute_of("t", "AB");
    insert.attributes.push_back(attribute);
    doc::EntityCommon reference = testing::common_on();
    reference.transparency = doc::Transparency::percentage(40);
    b.add(insert, reference);
    const Scene scene = testing::build_model(b.drawing);
    ASSERT_FALSE(scene.items.empty());
    for (const SceneItem& item : scene.items) EXPECT_EQ(item.transparency, c.shown);
  }
}

}  // namespace
}  // namespace vorn::render
