/*
 * Exercises the updates that change one stored entity, addressed by its handle, on a single object
 * store, on a whole drawing whose spaces are searched, or through an index over those spaces. The
 * store forms return a bool that tells whether the handle was found, not whether anything changed;
 * the drawing and index forms return a result that carries an error when no space holds the
 * handle. Most tests insert records built by entity_of, apply an update and read the record back
 * by handle. The later ones hold the index and the table height lookup against the plain walks,
 * first by answer, then by running time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <unordered_map>

#include "dxf/entity_fixture.h"
#include "dxf/entities/entity_updates_p.h"

namespace vorn::io {
namespace {

using testing::entity_of;

// Sets nothing but the name, which is all the position test needs to tell blocks apart.
doc::InsertData block_named(std::string name) {
  doc::InsertData block;
  block.block_name = std::move(name);
  return block;
}

// The handle must be in the store and name a MultiLeader: both lookups are dereferenced without a
// check. The names come back in stored order, which is what the position test compares.
std::vector<std::string> block_names(const doc::ObjectStore& store, std::uint64_t handle) {
  std::vector<std::string> names;
  for (const auto& b : store.get(doc::Handle{handle})->get_if<doc::MultiLeader>()->blocks)
    names.push_back(b.block_name);
  return names;
}

TEST(EntityUpdates, RecordOfAnotherKindIsFoundButUnchanged) {
  doc::ObjectStore store;
  store.insert(entity_of(0x10, doc::Line{}));
  // Taken as a value, not as a shared record, so the comparison at the end is of contents and does
  // not depend on whether the store swapped in an equal record.
  const doc::Entity before = *store.get(doc::Handle{0x10});
  const doc::Handle h{0x10};

  // Each call from here on aims at a kind other than Line, so the true results mean only that the
  // handle was found. The retention and whole-multileader forms are left out because they act on a
  // record of any kind.
  EXPECT_TRUE(update_entity_for_annotation_scales(store, h, {{"1:2", 1, 2}}, {{"1:2", {1, 1}}}));
  EXPECT_TRUE(update_entity_for_multileader_blocks(store, h, block_named("B"), 0));
  EXPECT_TRUE(update_entity_after_import(store, h, entity_of(0x10, doc::Insert{})));
  EXPECT_TRUE(update_entity_for_underlay_defs(store, h, "a.pdf", "a", 3, true));
  EXPECT_TRUE(update_entity_for_xdict(store, h, doc::InsertClip{{{0, 0}, {1, 1}}}));
  EXPECT_TRUE(update_entity_for_image_defs(store, h, ImageDefinition{geom::Vec2{4, 5}, "n", "p", 2}, true));
  EXPECT_TRUE(update_entities_after_import(store, h, std::map<std::string, doc::MlineStyle>{}));
  EXPECT_EQ(*store.get(h), before);

  // A handle the store does not hold is not found, for every form.
  const doc::Handle missing{0x11};
  EXPECT_FALSE(update_entity_for_retention(store, missing, {{"x", 1000}}));
  EXPECT_FALSE(update_entity_for_multileader(store, missing, doc::MultiLeader{}));
  EXPECT_FALSE(update_entity_for_xdict(store, missing, doc::InsertClip{}));
}

TEST(EntityUpdates, SpaceFormChangesTheLayoutHoldingTheHandleOnly) {
  doc::Drawing drawing = doc::Drawing::new_default();
  // Both spaces hold a Dimension, so an update that reached the wrong one would take effect and be
  // noticed instead of being passed over as a record of another kind.
  drawing.model.insert(entity_of(0x20, doc::Dimension{}));
  doc::Layout sheet("Sheet", 1);
  sheet.store.insert(entity_of(0x21, doc::Dimension{}));
  // The sheet goes behind whatever layouts the default drawing has, which is why the check below
  // reads it through back().
  drawing.layouts.items_mut().push_back(std::move(sheet));
  const doc::ObjectStore model_before = drawing.model;

  doc::DimAssoc assoc;
  assoc.point = "p13";
  assoc.handle = doc::Handle{0x99};
  EXPECT_TRUE(update_entity_for_dimassoc(drawing, doc::Handle{0x21}, {assoc}).ok());
  const auto* dim = drawing.layouts.items().back().store.get(doc::Handle{0x21})->get_if<doc::Dimension>();
  // Stops the test here if the count is wrong, since the next line indexes element 0.
  ASSERT_EQ(dim->association.size(), 1u);
  EXPECT_EQ(dim->association[0].handle, doc::Handle{0x99});
  // The copy was taken before the update, so an equal first chunk shows that an edit in a layout
  // leaves model space storage alone.
  EXPECT_EQ(drawing.model.chunks()[0], model_before.chunks()[0]);
  EXPECT_TRUE(drawing.model.get(doc::Handle{0x20})->get_if<doc::Dimension>()->association.empty());

  // The not-found error carries the handle.
  const EntityUpdateResult missing = update_entity_for_annotation(drawing, doc::Handle{0x77}, "1:1");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), doc::EditError::no_such_entity(doc::Handle{0x77}));
  EXPECT_FALSE(update_space_entity_for_xdict(drawing, doc::Handle{0x77}, doc::InsertClip{}).ok());
  EXPECT_FALSE(update_space_entity_for_multileader(drawing, doc::Handle{0x77}, doc::MultiLeader{}).ok());
}

// Copying a store shares its records, so an update has to put a new record into a new chunk.
// Writing in place would change each earlier copy as well, and a snapshot would no longer show the
// old state.
TEST(EntityUpdates, SnapshotKeepsTheOldChunkAndRecord) {
  doc::ObjectStore store;
  store.insert(entity_of(0x30, doc::Viewport{}));
  // A second record beside the viewport shows how far the copying goes: the chunk is replaced, but
  // the neighbour's record is carried over.
  store.insert(entity_of(0x31, doc::Line{}));
  const doc::ObjectStore snapshot = store;
  const doc::SharedEntity old_record = snapshot.get(doc::Handle{0x30});

  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.model = store;
  ASSERT_TRUE(update_entity_for_annotation(drawing, doc::Handle{0x30}, "1:50").ok());
  EXPECT_EQ(drawing.model.get(doc::Handle{0x30})->get_if<doc::Viewport>()->annotation_scale, "1:50");
  EXPECT_FALSE(snapshot.get(doc::Handle{0x30})->get_if<doc::Viewport>()->annotation_scale.has_value());
  // The snapshot must return the very record fetched before the update, not merely one whose scale
  // is still unset.
  EXPECT_EQ(snapshot.get(doc::Handle{0x30}), old_record);
  EXPECT_NE(drawing.model.chunks()[0], snapshot.chunks()[0]);
  // The untouched record is still shared between the two.
  EXPECT_EQ(drawing.model.get(doc::Handle{0x31}), snapshot.get(doc::Handle{0x31}));
}

TEST(EntityUpdates, MultileaderBlockInsertionPositions) {
  struct Case {
    std::size_t position;
    std::vector<std::string> expected;
  };
  // Positions count from 0 in a list of three. Position 1 puts N before B, 3 equals the size and
  // appends, and 99 lies past the end, where it also appends and is not refused.
  const Case cases[] = {
      {0, {"N", "A", "B", "C"}},
      {1, {"A", "N", "B", "C"}},
      {3, {"A", "B", "C", "N"}},
      {99, {"A", "B", "C", "N"}},
  };
  for (const Case& c : cases) {
    doc::MultiLeader leader;
    for (const char* name : {"A", "B", "C"}) leader.blocks.push_back(block_named(name));
    // A new leader and store for each case keep insertions from piling up; with a shared store the
    // second case would start from four blocks.
    doc::ObjectStore store;
    store.insert(entity_of(0x40, std::move(leader)));
    EXPECT_TRUE(update_entity_for_multileader_blocks(store, doc::Handle{0x40}, block_named("N"), c.position));
    EXPECT_EQ(block_names(store, 0x40), c.expected) << "position " << c.position;
  }
}

TEST(EntityUpdates, MlineStyleFoundByTrimmedUpperCaseNameWhenElementCountsAgree) {
  doc::MlineStyle wide = doc::MlineStyle::standard();
  wide.name = "WIDE";
  wide.description = "two lines far apart";
  // Together with the name and description, the changed offset makes this style differ from the
  // standard one, so the equality check below can pass only if the style was really replaced. The
  // element count stays the same.
  wide.elements[0].offset = 3.0;
  doc::MlineStyle triple = doc::MlineStyle::standard();
  triple.name = "TRIPLE";
  // One element more than the standard style makes the counts disagree. The vector allows pushing
  // a copy of its own element even when it has to grow.
  triple.elements.push_back(triple.elements[0]);
  const std::unordered_map<std::string, doc::MlineStyle> styles{{"WIDE", wide}, {"TRIPLE", triple}};

  doc::ObjectStore store;
  doc::MLine matching;
  // Trimmed and put in upper case this becomes "WIDE", the form in which the map's keys are
  // written.
  matching.style_name = "  wide ";
  store.insert(entity_of(0x50, matching));
  doc::MLine other_count;
  other_count.style_name = "triple";
  store.insert(entity_of(0x51, other_count));

  EXPECT_TRUE(update_entities_after_import(store, doc::Handle{0x50}, styles));
  // The name does find "TRIPLE", but that style has one element too many, so the line keeps its
  // standard style. The result is still true because the handle exists.
  EXPECT_TRUE(update_entities_after_import(store, doc::Handle{0x51}, styles));
  EXPECT_EQ(store.get(doc::Handle{0x50})->get_if<doc::MLine>()->style, wide);
  EXPECT_EQ(store.get(doc::Handle{0x51})->get_if<doc::MLine>()->style, doc::MlineStyle::standard());

  // A map of style pointers is accepted too.
  const std::map<std::string, const doc::MlineStyle*> by_pointer{{"TRIPLE", &wide}};
  // The style is chosen by the map's key, not by its own name: "TRIPLE" leads to the style called
  // "WIDE". The same record now accepts it because the element counts agree, which shows that the
  // count caused the earlier refusal.
  EXPECT_TRUE(update_entities_after_import(store, doc::Handle{0x51}, by_pointer));
  EXPECT_EQ(store.get(doc::Handle{0x51})->get_if<doc::MLine>()->style, wide);
}

TEST(EntityUpdates, TableStyleNameAndTextHeight) {
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::TableStyle big;
  big.name = "Big";
  big.text_height = 2.5;
  // Replaces the whole list, so that at first there is no "Standard" style to fall back on.
  drawing.table_styles = {big};
  doc::Table table;
  table.style = "Kept";
  table.text_height = 9.0;
  drawing.model.insert(entity_of(0x60, table));
  const doc::Handle h{0x60};
  // Looks the table up anew and copies it on each call, because an update may replace the record
  // and a pointer kept from before would show the old one.
  auto current = [&] { return *drawing.model.get(h)->get_if<doc::Table>(); };

  // Unresolved style handle, no "Standard" style: the name stays, height 0.18.
  ASSERT_TRUE(update_entity_from_header(drawing, h, std::nullopt).ok());
  EXPECT_EQ(current().style, "Kept");
  EXPECT_EQ(current().text_height, 0.18);

  // Unresolved with a "standard" style present (case ignored): its height.
  doc::TableStyle standard;
  standard.name = "standard";
  standard.text_height = 0.3;
  drawing.table_styles.push_back(standard);
  ASSERT_TRUE(update_entity_from_header(drawing, h, std::nullopt).ok());
  EXPECT_EQ(current().style, "Kept");
  EXPECT_EQ(current().text_height, 0.3);

  // A resolved name replaces the style name, matched ignoring case.
  ASSERT_TRUE(update_entity_from_header(drawing, h, std::string("BIG")).ok());
  EXPECT_EQ(current().style, "BIG");
  EXPECT_EQ(current().text_height, 2.5);
  // A name that matches no style is still stored, and the height becomes 0.18 even though
  // "standard" with 0.3 is present: that style serves only an unresolved handle.
  ASSERT_TRUE(update_entity_from_header(drawing, h, std::string("Nowhere")).ok());
  EXPECT_EQ(current().style, "Nowhere");
  EXPECT_EQ(current().text_height, 0.18);
}

TEST(EntityUpdates, NestedRecordEndsWithExactlyTheGivenEntity) {
  doc::Unsupported raw;
  raw.type_name = "DIMENSION";
  // Three children tell replacing from its near misses: appending would leave four, swapping a
  // single one would leave three, and the expected result is one.
  raw.children = {entity_of(1, doc::Line{}), entity_of(2, doc::Circle{}), entity_of(3, doc::Arc{})};
  doc::ObjectStore store;
  store.insert(entity_of(0x70, std::move(raw)));
  doc::Insert insert;
  insert.block_name = "*D1";
  EXPECT_TRUE(update_entity_after_import(store, doc::Handle{0x70}, entity_of(0x70, insert)));
  const auto* after = store.get(doc::Handle{0x70})->get_if<doc::Unsupported>();
  // The outer record must stay Unsupported and take the insert as its child, rather than turn into
  // an Insert itself.
  ASSERT_NE(after, nullptr);
  ASSERT_EQ(after->children.size(), 1u);
  EXPECT_EQ(after->children[0].get_if<doc::Insert>()->block_name, "*D1");
}

TEST(EntityUpdates, KindSpecificChanges) {
  doc::ObjectStore store;
  store.insert(entity_of(0x80, doc::Text{}));
  store.insert(entity_of(0x81, doc::Underlay{}));
  store.insert(entity_of(0x82, doc::Image{}));
  store.insert(entity_of(0x83, doc::Insert{}));
  store.insert(entity_of(0x84, doc::Line{}));

  EXPECT_TRUE(update_entity_for_annotation_scales(store, doc::Handle{0x80}, {{"1:2", 1, 2}}, {{"1:2", {3, 4}}}));
  // Refers into the record held by the store, so both checks are made before anything updates this
  // handle again.
  const auto& common = store.get(doc::Handle{0x80})->common;
  EXPECT_EQ(common.annotation_scales(), (std::vector<doc::AnnoScale>{{"1:2", 1, 2}}));
  EXPECT_EQ(common.annotation_offsets(), (std::vector<doc::AnnoOffset>{{"1:2", {3, 4}}}));
  // Every annotative kind takes them; a line does not.
  const doc::EntityKind annotative[] = {doc::MText{}, doc::Insert{}, doc::Dimension{}, doc::MultiLeader{}, doc::Hatch{}};
  for (std::size_t i = 0; i < std::size(annotative); ++i) {
    // A store for each kind lets every round use the same handle. The empty offset list also shows
    // that scales are taken without offsets.
    doc::ObjectStore kinds;
    kinds.insert(entity_of(0x90, annotative[i]));
    EXPECT_TRUE(update_entity_for_annotation_scales(kinds, doc::Handle{0x90}, {{"1:4", 1, 4}}, {}));
    EXPECT_EQ(kinds.get(doc::Handle{0x90})->common.annotation_scales(), (std::vector<doc::AnnoScale>{{"1:4", 1, 4}}))
        << i;
  }
  // True because the line is found, although its scales stay empty.
  EXPECT_TRUE(update_entity_for_annotation_scales(store, doc::Handle{0x84}, {{"1:4", 1, 4}}, {}));
  EXPECT_TRUE(store.get(doc::Handle{0x84})->common.annotation_scales().empty());

  // Texts only within the pass's budget; the page in every case.
  EXPECT_TRUE(update_entity_for_underlay_defs(store, doc::Handle{0x81}, "plan.pdf", "Plan", 4, false));
  // This is a copy, so it has to be read again after the second update below; otherwise the checks
  // would see page 4 and the empty file name.
  auto underlay = *store.get(doc::Handle{0x81})->get_if<doc::Underlay>();
  EXPECT_EQ(underlay.file_name, "");
  EXPECT_EQ(underlay.page, 4u);
  EXPECT_TRUE(update_entity_for_underlay_defs(store, doc::Handle{0x81}, "plan.pdf", "Plan", 2, true));
  underlay = *store.get(doc::Handle{0x81})->get_if<doc::Underlay>();
  EXPECT_EQ(underlay.file_name, "plan.pdf");
  EXPECT_EQ(underlay.name, "Plan");
  EXPECT_EQ(underlay.page, 2u);

  // With the flag false the file text is not stored, but the units are. A definition without a
  // pixel size leaves the image at 1 by 1.
  EXPECT_TRUE(update_entity_for_image_defs(store, doc::Handle{0x82}, ImageDefinition{std::nullopt, "n", "p.png", 5},
                                           false));
  auto image = *store.get(doc::Handle{0x82})->get_if<doc::Image>();
  EXPECT_EQ(image.image, "");
  EXPECT_EQ(image.pixel_size, (geom::Vec2{1, 1}));
  EXPECT_EQ(image.resolution_units, 5);
  EXPECT_TRUE(update_entity_for_image_defs(store, doc::Handle{0x82},
                                           ImageDefinition{geom::Vec2{640, 480}, "n", "p.png", 2}, true));
  image = *store.get(doc::Handle{0x82})->get_if<doc::Image>();
  EXPECT_EQ(image.image, "p.png");
  EXPECT_EQ(image.image_name, "n");
  EXPECT_EQ(image.pixel_size, (geom::Vec2{640, 480}));
  EXPECT_EQ(image.size, (geom::Vec2{1, 1}));  // the image's own pixel count is not the definition's
  EXPECT_EQ(image.resolution_units, 2);

  doc::InsertClip clip;
  clip.points = {{0, 0}, {2, 3}};
  clip.show_frame = false;
  clip.inverted = true;
  EXPECT_TRUE(update_entity_for_xdict(store, doc::Handle{0x83}, clip));
  const auto& stored = *store.get(doc::Handle{0x83})->get_if<doc::Insert>()->clip;
  EXPECT_EQ(stored.points, clip.points);
  // The test never sets this flag on the clip it passes in, yet the stored clip must have it on.
  EXPECT_TRUE(stored.enabled);
  EXPECT_TRUE(stored.inverted);
  EXPECT_FALSE(stored.show_frame);

  // Retention replaces the kept groups of any kind; the multileader change
  // turns any kind into a multileader.
  EXPECT_TRUE(update_entity_for_retention(store, doc::Handle{0x84}, {{"APP", 1001}}));
  EXPECT_EQ(store.get(doc::Handle{0x84})->common.xdata(), (std::vector<doc::RawGroup>{{"APP", 1001}}));
  doc::MultiLeader leader;
  leader.style = "Callout";
  // Runs after the retention update on purpose: the kind is replaced, but the data common to all
  // kinds has to survive, which the last check confirms by the one kept group.
  EXPECT_TRUE(update_entity_for_multileader(store, doc::Handle{0x84}, leader));
  EXPECT_EQ(store.get(doc::Handle{0x84})->get_if<doc::MultiLeader>()->style, "Callout");
  EXPECT_EQ(store.get(doc::Handle{0x84})->common.xdata().size(), 1u);
}

// The pass index answers as the drawing's walks do: model space first, then the
// first layout holding the handle, whose store is that of the first layout of
// its name; a record taken out since the index was built is looked for again.
TEST(EntityUpdates, SpaceIndexAgreesWithTheWalk) {
  doc::Drawing drawing = doc::Drawing::new_default();
  // Drops the default layouts so that the four added below sit at positions 0 to 3, which the
  // checks use as indexes.
  drawing.layouts.items_mut().clear();
  drawing.model.insert(entity_of(0x1, doc::Line{}));
  auto add_layout = [&](std::string name, std::vector<std::uint64_t> handles) {
    doc::Layout layout(std::move(name), static_cast<int>(drawing.layouts.size()) + 1);
    for (std::uint64_t h : handles) layout.store.insert(entity_of(h, doc::Line{}));
    drawing.layouts.items_mut().push_back(std::move(layout));
  };
  add_layout("A", {0x1, 0x2, 0x3});  // 0x1 is in model space too
  add_layout("B", {0x3, 0x4, 0x7});  // 0x3 is in A first
  add_layout("A", {0x5});            // a second layout named A
  add_layout("C", {0x6, 0x7});       // 0x7 is taken out of B below

  SpaceStores spaces(drawing);
  drawing.model.insert(entity_of(0x8, doc::Line{}));             // filed after the index object
  drawing.layouts.items_mut()[3].store.insert(entity_of(0x9, doc::Line{}));  // before its first use
  // This first lookup builds the index, so it already covers 0x8 and 0x9 but not the changes that
  // follow.
  ASSERT_EQ(spaces.holding(doc::Handle{0x2}), &drawing.layouts.items()[0].store);
  // The index still places 0x7 in B at this point. A lookup has to notice that the record is gone
  // and search again, which leads to C.
  ASSERT_NE(drawing.layouts.items_mut()[1].store.take(doc::Handle{0x7}), nullptr);
  drawing.model.insert(entity_of(0xA, doc::Line{}));             // filed after the index is built

  // Covers every handle filed above, plus 0xB, which no space holds. Pointers are compared, so an
  // equal record from another space would not pass.
  for (std::uint64_t h : {0x1, 0x2, 0x3, 0x4, 0x5, 0x6, 0x7, 0x8, 0x9, 0xA, 0xB}) {
    const doc::Handle handle{h};
    EXPECT_EQ(spaces.holding(handle), store_of_space_holding(drawing, handle)) << "handle " << h;
    EXPECT_EQ(spaces.find(handle), drawing.find_object(handle).get()) << "handle " << h;
  }
  // Spelt out for the cases the walk itself decides.
  EXPECT_EQ(spaces.holding(doc::Handle{0x1}), &drawing.model);
  EXPECT_EQ(spaces.holding(doc::Handle{0x3}), &drawing.layouts.items()[0].store);
  // The two lookups differ for 0x5: holding resolves the layout by its name and so gives the store
  // of the first A, at position 0, while find returns the record itself from the second A, at
  // position 2.
  EXPECT_EQ(spaces.holding(doc::Handle{0x5}), &drawing.layouts.items()[0].store);
  EXPECT_EQ(spaces.find(doc::Handle{0x5}), drawing.layouts.items()[2].store.find(doc::Handle{0x5}));
  EXPECT_EQ(spaces.holding(doc::Handle{0x7}), &drawing.layouts.items()[3].store);
  EXPECT_EQ(spaces.holding(doc::Handle{0x9}), &drawing.layouts.items()[3].store);
  EXPECT_EQ(spaces.holding(doc::Handle{0xA}), &drawing.model);
  EXPECT_EQ(spaces.holding(doc::Handle{0xB}), nullptr);
  EXPECT_EQ(spaces.find(doc::Handle{0xB}), nullptr);

  // The space forms built on the index report a missing handle as the walk does.
  const EntityUpdateResult missing = update_entity_for_annotation(spaces, doc::Handle{0xB}, "1:1");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), doc::EditError::no_such_entity(doc::Handle{0xB}));
  EXPECT_FALSE(update_space_entity_for_xdict(spaces, doc::Handle{0xB}, doc::InsertClip{}).ok());
}

TEST(EntityUpdates, TableStyleHeightsMatchTheScan) {
  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.table_styles.clear();
  // "Big" and "BIG" differ only in case, so the first in the list has to win: "bIg" gives 2.5, not
  // 7.0.
  for (const auto& [name, height] : std::vector<std::pair<std::string, double>>{
           {"Big", 2.5}, {"BIG", 7.0}, {"standard", 0.3}, {"Small", 0.1}}) {
    doc::TableStyle style;
    style.name = name;
    style.text_height = height;
    drawing.table_styles.push_back(style);
  }
  // Built after the last style is added, so that it covers the full list.
  const TableStyleHeights heights(drawing);
  for (const std::optional<std::string>& name : std::vector<std::optional<std::string>>{
           std::nullopt, "big", "BIG", "Small", "Nowhere", ""}) {
    EXPECT_EQ(heights.of(name), table_style_text_height(drawing, name)) << name.value_or("(none)");
  }
  EXPECT_EQ(heights.of(std::string("bIg")), 2.5);
  EXPECT_EQ(heights.of(std::nullopt), 0.3);
  EXPECT_EQ(heights.of(std::string("Nowhere")), 0.18);
}

// Many layouts, each with entities updated by handle through the space forms of
// the passes: each lookup is a hash probe, not a walk over every layout.
TEST(EntityUpdates, ManyLayoutsUpdatedByHandleInLinearTime) {
  // Large enough for a walk to show: each round makes five lookups by handle, 100000 in all, and a
  // walk passing 10000 layouts on average would make about a thousand million layout visits.
  constexpr std::uint64_t kLayouts = 20000;
  doc::Drawing drawing = doc::Drawing::new_default();
  auto& layouts = drawing.layouts.items_mut();
  layouts.clear();
  for (std::uint64_t i = 0; i < kLayouts; ++i) {
    doc::Layout layout("Sheet" + std::to_string(i), static_cast<int>(i) + 1);
    // Four handles for each layout without overlap: layout 0 has 0x1000 to 0x1003, layout 1 has
    // 0x1004 to 0x1007.
    const std::uint64_t base = 0x1000 + 4 * i;
    layout.store.insert(entity_of(base, doc::Viewport{}));
    layout.store.insert(entity_of(base + 1, doc::Dimension{}));
    layout.store.insert(entity_of(base + 2, doc::Table{}));
    layout.store.insert(entity_of(base + 3, doc::Insert{}));
    layouts.push_back(std::move(layout));
    doc::TableStyle style;
    style.name = "Style" + std::to_string(i);
    // A height equal to the layout's number lets the final check tell exactly which style a table
    // was given.
    style.text_height = static_cast<double>(i);
    drawing.table_styles.push_back(style);
  }

  // The clock starts once the drawing is complete but before the two lookup objects are made, so
  // the cost of building them counts too.
  const auto start = std::chrono::steady_clock::now();
  SpaceStores spaces(drawing);
  const TableStyleHeights heights(drawing);
  doc::DimAssoc assoc;
  assoc.point = "p13";
  for (std::uint64_t i = 0; i < kLayouts; ++i) {
    const std::uint64_t base = 0x1000 + 4 * i;
    ASSERT_NE(spaces.find(doc::Handle{base}), nullptr);
    ASSERT_TRUE(update_entity_for_annotation(spaces, doc::Handle{base}, "1:" + std::to_string(i)).ok());
    assoc.handle = doc::Handle{i};
    ASSERT_TRUE(update_entity_for_dimassoc(spaces, doc::Handle{base + 1}, {assoc}).ok());
    // The lower-case "style" differs from the stored "Style", so the fast lookup must ignore case
    // as well.
    ASSERT_TRUE(update_entity_from_header(spaces, heights, doc::Handle{base + 2}, "style" + std::to_string(i)).ok());
    ASSERT_TRUE(update_space_entity_for_xdict(spaces, doc::Handle{base + 3}, doc::InsertClip{{{0, 0}, {1, 1}}}).ok());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A wide bound on elapsed time, meant to catch growth with the square of the layout count rather
  // than to measure speed.
  EXPECT_LT(seconds, 20.0);

  // Samples the first, middle and last layout. For i = 10000 the base is 4096 + 40000 = 44096 and
  // the table's height must be 10000. The typed zero gives the list a single element type, which
  // the loop needs.
  for (std::uint64_t i : {std::uint64_t{0}, kLayouts / 2, kLayouts - 1}) {
    const doc::ObjectStore& store = drawing.layouts.items()[i].store;
    const std::uint64_t base = 0x1000 + 4 * i;
    EXPECT_EQ(store.get(doc::Handle{base})->get_if<doc::Viewport>()->annotation_scale, "1:" + std::to_string(i));
    EXPECT_EQ(store.get(doc::Handle{base + 1})->get_if<doc::Dimension>()->association[0].handle, doc::Handle{i});
    EXPECT_EQ(store.get(doc::Handle{base + 2})->get_if<doc::Table>()->text_height, static_cast<double>(i));
    EXPECT_TRUE(store.get(doc::Handle{base + 3})->get_if<doc::Insert>()->clip.has_value());
  }
}

}  // namespace
}  // namespace vorn::io
