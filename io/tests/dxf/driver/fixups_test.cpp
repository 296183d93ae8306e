/*
 * Checks the repairs and the text index that the import makes once the entities of a drawing are
 * in place. Each test builds a drawing by hand, runs one of these passes over it and reads the
 * outcome back by handle or position. Passes that concern entities are tried in model space, on a
 * sheet and inside a block definition, since each keeps its own store. Two tests copy the drawing
 * beforehand, because a copy shares data with it and must not change when the pass writes.
 */
#include <gtest/gtest.h>

#include "dxf/driver/driver_p.h"
#include "dxf/entity_fixture.h"

namespace vorn::io {
namespace {

using testing::entity_of;

doc::Entity viewport(std::uint64_t handle, std::uint32_t id) {
  doc::Viewport vp;
  vp.id = id;
  return entity_of(handle, std::move(vp));
}

// The ids come in the order of the store and other kinds are skipped, so the line in the first
// case leaves two ids, not three.
std::vector<std::uint32_t> viewport_ids(const doc::Layout& layout) {
  std::vector<std::uint32_t> ids;
  for (const doc::SharedEntity& e : layout.store)
    if (const auto* vp = e->get_if<doc::Viewport>()) ids.push_back(vp->id);
  return ids;
}

// Viewports get their position in the sheet, counted from 1, when the first of them has id 0. In
// the first case the line takes position 1 and the viewports become 2 and 3. Nothing changes if
// the first viewport has a number, if one already has id 1, or if the sheet's name is among the
// paper views.
TEST(ImportFixups, ViewportIdsOfSheetsWithoutAPaperView) {
  struct Case {
    const char* name;
    std::vector<doc::Entity> entities;
    bool paper_view;
    std::vector<std::uint32_t> ids;
  } cases[] = {
      // Numbering counts every entity, not only the viewports.
      {"unnumbered", {entity_of(0x10, doc::Line{}), viewport(0x11, 0), viewport(0x12, 0)}, false, {2, 3}},
      {"first unnumbered", {viewport(0x20, 0), viewport(0x21, 2)}, false, {1, 2}},
      {"first is a line", {entity_of(0x30, doc::Line{}), viewport(0x31, 3), viewport(0x32, 4)}, false, {3, 4}},
      {"first numbered", {viewport(0x40, 5), viewport(0x41, 0)}, false, {5, 0}},
      {"has id 1", {viewport(0x50, 0), viewport(0x51, 1)}, false, {0, 1}},
      {"paper view", {entity_of(0x60, doc::Line{}), viewport(0x61, 0), viewport(0x62, 0)}, true, {0, 0}},
  };
  doc::Drawing drawing = doc::Drawing::new_default();
  // The default sheets go, so that the sheet at position i belongs to case i when the results are
  // compared.
  drawing.layouts = {};
  std::set<std::string> paper_views;
  // The entities are moved out of the cases into the sheets; after this loop only the name and the
  // expected ids of a case may be used.
  for (Case& c : cases) {
    doc::Layout sheet(c.name, static_cast<int>(drawing.layouts.size()) + 1);
    for (doc::Entity& e : c.entities) sheet.store.insert(std::move(e));
    drawing.layouts.items_mut().push_back(std::move(sheet));
    if (c.paper_view) paper_views.insert(c.name);
  }
  fix_viewport_ids(drawing, paper_views);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(viewport_ids(drawing.layouts[i]), cases[i].ids) << cases[i].name;
  }
}

// A DIMENSION kept as raw groups, each written as text first and code second. The layer "Dims"
// differs from the "0" expected on the nested block reference, which shows that the reference does
// not copy the record's layer.
doc::Entity kept_dimension(std::uint64_t handle, std::vector<doc::RawGroup> groups) {
  doc::Unsupported raw;
  raw.type_name = "DIMENSION";
  raw.groups = std::move(groups);
  doc::Entity e = entity_of(handle, std::move(raw));
  e.common.layer = "Dims";
  return e;
}

// The block name is the group 2 between the AcDbDimension marker and the next group 100, matched
// trimmed and without regard to case: " *d1 " finds *D1. The records 0x11 to 0x14 each break one
// condition and must stay as they are.
TEST(ImportFixups, KeptDimensionsShowThroughTheirBlocks) {
  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.layouts = {};
  doc::Block shown;
  shown.name = "*D1";
  // A base point away from the origin shows that the reference is inserted at that same point. The
  // two cancel out, so the block's contents appear at the coordinates they were drawn with.
  shown.base_point = {1, 2, 3};
  shown.store.insert(entity_of(0x90, doc::Line{}));
  drawing.blocks.insert(shown);
  doc::Block empty;
  empty.name = "*D2";
  drawing.blocks.insert(empty);
  const std::vector<doc::RawGroup> named_d1 = {{"AcDbEntity", 100}, {"AcDbDimension", 100}, {" *d1 ", 2}};
  drawing.model.insert(kept_dimension(0x10, named_d1));
  drawing.model.insert(kept_dimension(0x11, {{"AcDbDimension", 100}, {"*D2", 2}}));              // empty block
  drawing.model.insert(kept_dimension(0x12, {{"AcDbDimension", 100}, {"*D9", 2}}));              // no such block
  drawing.model.insert(kept_dimension(0x13, {{"*D1", 2}, {"AcDbDimension", 100}}));              // name before the marker
  drawing.model.insert(kept_dimension(0x14, {{"AcDbDimension", 100}, {"X", 100}, {"*D1", 2}}));  // past the next 100
  const std::vector<doc::RawGroup> padded_marker = {{" AcDbDimension\t", 100}, {"*D1", 2}};
  drawing.model.insert(kept_dimension(0x15, padded_marker));  // the marker is compared trimmed
  drawing.layouts.items_mut().emplace_back("Sheet", 1);
  drawing.layouts.items_mut()[0].store.insert(kept_dimension(0x20, named_d1));
  doc::Block holder;
  holder.name = "HOLDER";
  holder.store.insert(kept_dimension(0x30, named_d1));
  drawing.blocks.insert(holder);
  // Taken after the last insert and before the pass, the copy serves both as the reference for
  // untouched records and as the check on shared data.
  const doc::Drawing before = drawing;

  fix_dimension_blocks(drawing);

  // The reference sits on layer "0" with its properties set to ByBlock, which in DXF leaves its
  // look to whatever contains it, here the kept record.
  doc::Insert insert;
  insert.block_name = "*D1";
  insert.insertion = {1, 2, 3};
  doc::Entity expected = entity_of(0x10, insert);
  expected.common.layer = "0";
  expected.common.linetype = "ByBlock";
  expected.common.set_plot_style("ByBlock");
  expected.common.color = doc::Color::by_block();
  expected.common.lineweight = doc::Lineweight::by_block();
  expected.common.transparency = doc::Transparency::by_block();
  // The record keeps its raw tags and carries the block reference as its one
  // nested entity, under its own handle.
  const auto shown_as = [&](const doc::ObjectStore& store, std::uint64_t handle) {
    // The lambda sets the handle of the captured expected entity on each call, so later uses have
    // to set it again. It also insists on the groups of named_d1, which is why record 0x15 with
    // its padded marker is checked separately below.
    doc::Entity record = *store.get(doc::Handle{handle});
    const auto* raw = record.get_if<doc::Unsupported>();
    EXPECT_TRUE(raw != nullptr && raw->groups == named_d1) << handle;
    expected.handle = doc::Handle{handle};
    return raw != nullptr && raw->children == std::vector<doc::Entity>{expected};
  };
  EXPECT_TRUE(shown_as(drawing.model, 0x10));
  {
    const auto* raw = drawing.model.get(doc::Handle{0x15})->get_if<doc::Unsupported>();
    ASSERT_TRUE(raw != nullptr);
    expected.handle = doc::Handle{0x15};
    EXPECT_EQ(raw->children, std::vector<doc::Entity>{expected});
  }
  for (std::uint64_t h : {0x11, 0x12, 0x13, 0x14}) {
    // The whole entity is compared, so a pass that added an empty reference or altered the raw
    // groups would be noticed.
    EXPECT_EQ(*drawing.model.get(doc::Handle{h}), *before.model.get(doc::Handle{h})) << h;
  }
  EXPECT_TRUE(shown_as(drawing.layouts[0].store, 0x20));
  EXPECT_TRUE(shown_as(drawing.blocks.find("HOLDER")->store, 0x30));
  // The block shared with the copy taken before is not changed under it.
  EXPECT_TRUE(before.blocks.find("HOLDER")->store.get(doc::Handle{0x30})->get_if<doc::Unsupported>()->children.empty());
}

// Two table styles whose names differ only in blanks share one key: an MLINE
// of that name takes the later one.
TEST(ImportFixups, MlineTakesTheLaterOfTwoStylesOfOneKey) {
  doc::Drawing drawing;
  doc::MlineStyle first = doc::MlineStyle::standard();
  first.name = "Standard";
  first.description = "first";
  doc::MlineStyle second = doc::MlineStyle::standard();
  second.name = "STANDARD ";
  second.description = "second";
  // Both styles have the element count of the standard one, so the count cannot decide between
  // them and only their order in the table does.
  drawing.mline_styles = {first, second};
  doc::MLine mline;
  mline.style_name = " standard";
  drawing.model.insert(entity_of(0x10, mline));
  fix_mline_styles(drawing);
  EXPECT_EQ(kind_get<doc::MLine>(drawing.model.find(doc::Handle{0x10})->kind).style.description, "second");
}

// Only a table style with as many elements as the MLINE's own copy replaces
// it, in model space, the sheets and the block definitions alike.
TEST(ImportFixups, MlineTakesATableStyleOnlyWithTheSameElementCount) {
  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.layouts = {};
  doc::MlineStyle three = doc::MlineStyle::standard();
  three.name = "STANDARD";
  three.description = "three";
  // Copying the first element gives the style three, one more than the standard style that the
  // MLINE carries.
  three.elements.push_back(three.elements.front());
  doc::MlineStyle pair = doc::MlineStyle::standard();
  pair.name = "Pair";
  pair.description = "pair";
  drawing.mline_styles = {three, pair};
  // The MLINE's own style is left at its default with an empty description, so an empty text
  // afterwards means that no table style was taken.
  const auto mline = [](std::uint64_t handle, const char* style_name) {
    doc::MLine m;
    m.style_name = style_name;
    return entity_of(handle, m);
  };
  drawing.model.insert(mline(0x10, " standard "));
  drawing.model.insert(mline(0x11, "pair"));
  drawing.layouts.items_mut().emplace_back("Sheet", 1);
  drawing.layouts.items_mut()[0].store.insert(mline(0x30, "Pair"));
  doc::Block block;
  block.name = "B";
  block.store.insert(mline(0x20, "PAIR "));
  drawing.blocks.insert(block);

  fix_mline_styles(drawing);

  const auto description = [](const doc::ObjectStore& store, std::uint64_t handle) {
    return kind_get<doc::MLine>(store.find(doc::Handle{handle})->kind).style.description;
  };
  EXPECT_EQ(description(drawing.model, 0x10), "");  // two elements against three: its own style stays
  EXPECT_EQ(description(drawing.model, 0x11), "pair");
  EXPECT_EQ(description(drawing.layouts[0].store, 0x30), "pair");
  EXPECT_EQ(description(drawing.blocks.find("B")->store, 0x20), "pair");
}

// The missing layer is put in front, so "Walls" moves to position 1, and it equals a
// default-constructed layer.
TEST(ImportFixups, LayerZeroLeadsWhenMissingAndStaysWhereItIs) {
  doc::Drawing drawing = doc::Drawing::new_default();
  auto& layers = drawing.layers.items_mut();
  layers.clear();
  doc::Layer walls;
  walls.name = "Walls";
  layers.push_back(walls);
  fix_layer_zero(drawing);
  ASSERT_EQ(drawing.layers.size(), 2u);
  EXPECT_EQ(drawing.layers[0], doc::Layer{});
  EXPECT_EQ(drawing.layers[0].name, "0");
  // The list was edited through items_mut, so the lookup by name is checked as well as the
  // position.
  EXPECT_TRUE(drawing.layers.find("0"));

  // An existing layer "0" keeps its place; a layer named "00" is not it.
  auto& again = drawing.layers.items_mut();
  // The rotation turns "0", "Walls" into "Walls", "0", and "00" then goes in front. A count of
  // three afterwards proves that the layer at the end was recognised and no second one added.
  std::rotate(again.begin(), again.begin() + 1, again.end());
  doc::Layer zeros;
  zeros.name = "00";
  again.insert(again.begin(), zeros);
  fix_layer_zero(drawing);
  ASSERT_EQ(drawing.layers.size(), 3u);
  EXPECT_EQ(drawing.layers[0].name, "00");
  EXPECT_EQ(drawing.layers[2].name, "0");
}

doc::Entity text_entity(std::uint64_t handle, std::uint8_t alignment, const char* value) {
  doc::Text text;
  text.text = value;
  text.horizontal_alignment = alignment;
  return entity_of(handle, text);
}

doc::AttributeRecord attribute(std::uint8_t alignment, const char* value) {
  doc::AttributeRecord record;
  record.text = value;
  record.horizontal_alignment = alignment;
  return record;
}

// Aligned (3) and fit (5) texts are indexed from model space, the sheets and
// the block definitions; an INSERT with one such attribute lists all of its
// attributes; a later entity of the same handle replaces the earlier entry,
// and the new index replaces the old one without touching a shared copy.
TEST(ImportFixups, AlignedAndFitTextIndexCoversEverySpace) {
  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.layouts = {};
  // An entry for a handle that no entity has. It must be gone from the new index, which shows that
  // the index is rebuilt and not merely added to.
  drawing.objects_mut().text_index[doc::Handle{0x99}] = {doc::StyledTextRecord{}};
  drawing.model.insert(text_entity(0x10, 3, "aligned"));
  drawing.model.insert(text_entity(0x11, 1, "centred"));
  drawing.model.insert(text_entity(0x12, 4, "middle"));
  doc::Insert insert;
  insert.attributes = {attribute(0, "left"), attribute(5, "fit")};
  drawing.model.insert(entity_of(0x13, insert));
  doc::Insert plain;
  plain.attributes = {attribute(2, "right")};
  drawing.model.insert(entity_of(0x14, plain));
  drawing.layouts.items_mut().emplace_back("Sheet", 1);
  doc::AttDef attdef;
  // Only the attribute part of the definition is assigned; its other members keep their defaults.
  static_cast<doc::AttributeRecord&>(attdef) = attribute(5, "sheet tag");
  drawing.layouts.items_mut()[0].store.insert(entity_of(0x20, attdef));
  doc::Block block;
  block.name = "B";
  // The handle 0x10 is used in model space too. That this text wins shows that the block
  // definitions are walked after model space.
  block.store.insert(text_entity(0x10, 5, "in block"));
  drawing.blocks.insert(block);
  const doc::Drawing before = drawing;

  build_text_index(drawing);

  const doc::TextIndex& index = drawing.objects->text_index;
  std::vector<std::uint64_t> keys;
  for (const auto& [handle, records] : index) keys.push_back(handle.value);
  // The keys are compared as they come, so the order of the index counts too. Alignments 1, 4 and
  // 2 at 0x11, 0x12 and 0x14 leave no entry.
  EXPECT_EQ(keys, (std::vector<std::uint64_t>{0x10, 0x13, 0x20}));
  ASSERT_EQ(index.at(doc::Handle{0x10}).size(), 1u);
  EXPECT_EQ(index.at(doc::Handle{0x10})[0].record.text, "in block");
  const auto& attributes = index.at(doc::Handle{0x13});
  // The left-aligned attribute would not be indexed by itself; it is listed because the other one
  // is a fit text. Both keep their order in the INSERT.
  ASSERT_EQ(attributes.size(), 2u);
  EXPECT_EQ(attributes[0].record.text, "left");
  EXPECT_EQ(attributes[1].record.text, "fit");
  // The attribute was given no style here, and its entry still carries a complete one named
  // "Standard".
  EXPECT_EQ(attributes[1].style.name, "Standard");
  EXPECT_EQ(index.at(doc::Handle{0x20})[0].record.text, "sheet tag");
  EXPECT_TRUE(before.objects->text_index.contains(doc::Handle{0x99}));
  EXPECT_EQ(before.objects->text_index.size(), 1u);
}

}  // namespace
}  // namespace vorn::io
