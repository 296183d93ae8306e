#include "vorn/doc/drawing.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace vorn::doc {
namespace {

Entity line_entity(std::uint64_t handle, std::string layer = "0") {
  Entity e;
  e.kind = Line{{0, 0, 0}, {1, 0, 0}};
  e.common.layer = std::move(layer);
  e.handle = Handle{handle};
  return e;
}

Drawing small_drawing() {
  Drawing d;
  d.layers.push_back(Layer::named("0"));
  d.layers.push_back(Layer::named("Defpoints"));
  d.layouts.push_back(Layout("Layout1", 1));
  d.layouts.push_back(Layout("Layout2", 2));
  return d;
}

TEST(Drawing, Defaults) {
  const Layer layer;
  EXPECT_EQ(layer.name, "0");
  EXPECT_EQ(layer.color, Color::index(7));
  EXPECT_EQ(layer.linetype, "Continuous");
  EXPECT_EQ(layer.lineweight, Lineweight::default_weight());
  EXPECT_TRUE(layer.on && layer.plot && !layer.frozen && !layer.locked && !layer.vp_freeze_new);
  EXPECT_EQ(layer.plot_style, "Normal");
  const PageSetup page;
  EXPECT_EQ(page.device, "None");
  EXPECT_EQ(page.plot_area, "layout");
  EXPECT_EQ(page.paper_units, 2);
  EXPECT_EQ(page.paper_size[0], 215.9);
  EXPECT_TRUE(page.rotated);
  EXPECT_TRUE(page.print_lineweights);
  const Drawing d;
  EXPECT_EQ(d.handle_seed, 256u);
  EXPECT_FALSE(d.model_page_setup.has_value());
}

TEST(Drawing, NameLookupsIgnoreCaseAndSpacesMatchExactly) {
  Drawing d = small_drawing();
  ASSERT_NE(d.layers.find("DEFPOINTS"), nullptr);
  EXPECT_EQ(d.layers.find("DEFPOINTS")->name, "Defpoints");
  EXPECT_EQ(d.space_store_mut(Space::paper("layout1")), nullptr);
  EXPECT_EQ(d.space_store_mut(Space::paper("Layout1")), &d.layouts.items_mut()[0].store);
  EXPECT_EQ(d.space_store_mut(Space::model()), &d.model);
}

TEST(NameTable, BuildsIndexOnlyWhenLargeAndBusy) {
  NameTable<Layer> small;
  for (int i = 0; i < 127; ++i) small.push_back(Layer::named("L" + std::to_string(i)));
  for (int i = 0; i < 1000; ++i) ASSERT_NE(small.find("l5"), nullptr);
  EXPECT_FALSE(small.index_built());

  NameTable<Layer> big;
  for (int i = 0; i < 128; ++i) big.push_back(Layer::named("L" + std::to_string(i)));
  for (int i = 0; i < 256; ++i) ASSERT_NE(big.find("l5"), nullptr);
  EXPECT_FALSE(big.index_built());
  EXPECT_NE(big.find("l5"), nullptr);  // the 257th lookup builds it
  EXPECT_TRUE(big.index_built());
  NameTable<Layer> copy = big;  // a copy shares the built index
  EXPECT_TRUE(copy.index_built());
  EXPECT_EQ(copy.linear_lookups(), 0u);
  // Assignment does the same and starts the lookup count again.
  NameTable<Layer> assigned;
  for (int i = 0; i < 128; ++i) assigned.push_back(Layer::named("M" + std::to_string(i)));
  for (int i = 0; i < 10; ++i) ASSERT_NE(assigned.find("m1"), nullptr);
  EXPECT_EQ(assigned.linear_lookups(), 10u);
  assigned = copy;
  EXPECT_TRUE(assigned.index_built());
  EXPECT_EQ(assigned.linear_lookups(), 0u);
  EXPECT_NE(assigned.find("L127"), nullptr);
  EXPECT_EQ(assigned.find("m1"), nullptr);
  const NameTable<Layer>& same = assigned;
  assigned = same;
  EXPECT_TRUE(assigned.index_built());
  EXPECT_EQ(assigned.size(), 128u);
  big.push_back(Layer::named("new"));  // mutable access drops it
  EXPECT_FALSE(big.index_built());
  EXPECT_EQ(big.linear_lookups(), 0u);
  EXPECT_NE(big.find("NEW"), nullptr);
}

// The drawing's own changes drop a built index: ensure_layer on the layers,
// space_store_mut of a paper space on the layouts; later lookups scan again.
TEST(Drawing, EditsDropTheNameIndexes) {
  Drawing d;
  for (int i = 0; i < 128; ++i) d.layers.push_back(Layer::named("L" + std::to_string(i)));
  for (int i = 0; i < 128; ++i) d.layouts.push_back(Layout("Sheet" + std::to_string(i), i + 1));
  for (int i = 0; i < 257; ++i) {
    ASSERT_TRUE(d.layer_index("l7").has_value());
    ASSERT_NE(d.layout_by_name("sheet7"), nullptr);
  }
  ASSERT_TRUE(d.layers.index_built());
  ASSERT_TRUE(d.layouts.index_built());

  EXPECT_FALSE(d.ensure_layer("L7"));  // present: nothing changes
  EXPECT_TRUE(d.layers.index_built());
  EXPECT_TRUE(d.ensure_layer("Walls"));
  EXPECT_FALSE(d.layers.index_built());
  EXPECT_EQ(d.layers.linear_lookups(), 0u);
  EXPECT_EQ(d.layer_index("WALLS"), 128u);
  EXPECT_FALSE(d.layers.index_built());

  EXPECT_NE(d.space_store_mut(Space::paper("Sheet3")), nullptr);
  EXPECT_FALSE(d.layouts.index_built());
  EXPECT_EQ(d.layouts.linear_lookups(), 0u);
  EXPECT_NE(d.space_store_mut(Space::model()), nullptr);
}

TEST(NameTable, FirstOfTwoCaseVariantsWinsBeforeAndAfterIndex) {
  NameTable<Layer> table;
  table.push_back(Layer::named("walls"));
  table.push_back(Layer::named("WALLS"));
  for (int i = 0; i < 200; ++i) table.push_back(Layer::named("x" + std::to_string(i)));
  EXPECT_EQ(table.find_index("Walls"), 0u);
  for (int i = 0; i < 300; ++i) (void)table.find("x1");
  ASSERT_TRUE(table.index_built());
  EXPECT_EQ(table.find_index("Walls"), 0u);
}

TEST(NameTable, ConcurrentLookupsBuildOneIndex) {
  NameTable<Layer> table;
  for (int i = 0; i < 500; ++i) table.push_back(Layer::named("Layer" + std::to_string(i)));
  std::vector<std::thread> threads;
  std::atomic<int> misses{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        if (table.find_index("LAYER" + std::to_string(i)) != static_cast<std::size_t>(i)) ++misses;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(misses.load(), 0);
  EXPECT_TRUE(table.index_built());
}

TEST(BlockTable, ExactNameFirstThenCaseInsensitive) {
  BlockTable blocks;
  Block door;
  door.name = "DOOR";
  blocks.insert(door);
  EXPECT_EQ(blocks.find("door")->name, "DOOR");
  Block lower;
  lower.name = "door";
  blocks.insert(lower);
  EXPECT_EQ(blocks.find("door")->name, "door");
  EXPECT_EQ(blocks.find("Door")->name, "DOOR");  // "DOOR" sorts before "door"
  EXPECT_EQ(blocks.block_by_name("Door"), nullptr);
  EXPECT_EQ(blocks.find("window"), nullptr);
}

// The case-folded block index: built on the 257th lookup that is not an exact
// match once 128 blocks are stored, first in key order wins, dropped on change.
TEST(BlockTable, IndexWhenLargeAndBusy) {
  BlockTable blocks;
  for (int i = 0; i < 127; ++i) {
    Block b;
    b.name = "B" + std::to_string(i);
    blocks.insert(b);
  }
  Block upper;
  upper.name = "DOOR";
  blocks.insert(upper);
  Block mixed;
  mixed.name = "Door";
  blocks.insert(mixed);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(blocks.find("door")->name, "DOOR");
  EXPECT_FALSE(blocks.index_built());
  EXPECT_EQ(blocks.find("door")->name, "DOOR");  // "DOOR" sorts before "Door"
  EXPECT_TRUE(blocks.index_built());
  EXPECT_EQ(blocks.find("dOOR")->name, "DOOR");
  EXPECT_EQ(blocks.find("Door")->name, "Door");  // the exact name first
  Block added;
  added.name = "NEW";
  blocks.insert(added);
  EXPECT_FALSE(blocks.index_built());
  EXPECT_EQ(blocks.find("new")->name, "NEW");

  // Assigned over another table, a copy holds the same blocks and none of its
  // own, and changes to it leave the source alone; assigning a table to itself
  // keeps it.
  for (int i = 0; i < 257; ++i) blocks.find("door");
  ASSERT_TRUE(blocks.index_built());
  BlockTable copy;
  Block own;
  own.name = "OWN";
  copy.insert(own);
  copy = blocks;
  EXPECT_EQ(copy.find("dOOR")->name, "DOOR");
  EXPECT_EQ(copy.find("b5")->name, "B5");
  EXPECT_NE(copy.block_by_name("B5"), nullptr);
  EXPECT_EQ(copy.block_by_name("OWN"), nullptr);
  EXPECT_EQ(copy.find("own"), nullptr);
  copy.insert(own);
  EXPECT_EQ(copy.find("own")->name, "OWN");
  EXPECT_EQ(blocks.find("own"), nullptr);
  const BlockTable& same = blocks;
  blocks = same;
  EXPECT_EQ(blocks.find("dOOR")->name, "DOOR");
}

// Page setups are equal only when every plot setting is.
TEST(PageSetup, EqualityLooksAtEverySetting) {
  const std::pair<const char*, std::function<void(PageSetup&)>> changes[] = {
      {"device", [](PageSetup& p) { p.device = "Plotter"; }},
      {"paper_name", [](PageSetup& p) { p.paper_name = "ISO A4"; }},
      {"plot_area", [](PageSetup& p) { p.plot_area = "extents"; }},
      {"plot_style_table", [](PageSetup& p) { p.plot_style_table = "monochrome.ctb"; }},
      {"paper_size", [](PageSetup& p) { p.paper_size[1] = 297.0; }},
      {"margins", [](PageSetup& p) { p.margins[3] = 10.0; }},
      {"window", [](PageSetup& p) { p.window[2] = 5.0; }},
      {"scale", [](PageSetup& p) { p.scale = 0.5; }},
      {"rotated", [](PageSetup& p) { p.rotated = false; }},
      {"fit_to_paper", [](PageSetup& p) { p.fit_to_paper = true; }},
      {"centered", [](PageSetup& p) { p.centered = true; }},
      {"print_lineweights", [](PageSetup& p) { p.print_lineweights = false; }},
      {"show_plot_styles", [](PageSetup& p) { p.show_plot_styles = true; }},
      {"plot_transparency", [](PageSetup& p) { p.plot_transparency = true; }},
      {"paper_units", [](PageSetup& p) { p.paper_units = 1; }},
      {"layout_flags", [](PageSetup& p) { p.layout_flags = 4; }},
      {"image_origin", [](PageSetup& p) { p.image_origin = std::pair<double, double>{1.0, 2.0}; }},
  };
  for (const auto& [field, change] : changes) {
    PageSetup changed;
    change(changed);
    EXPECT_FALSE(changed == PageSetup{}) << field;
    EXPECT_TRUE(changed == changed) << field;
  }
}

// A block written through block_mut is copied first when another table
// (a snapshot) still holds it, so the snapshot keeps the old block; a block
// held by one table only is written in place.
TEST(BlockTable, BlockMutCopiesASharedBlockOnly) {
  BlockTable blocks;
  Block door;
  door.name = "DOOR";
  door.base_point = {1, 2, 0};
  blocks.insert(door);
  const BlockTable snapshot = blocks;
  Block* writable = blocks.block_mut("DOOR");
  ASSERT_NE(writable, nullptr);
  writable->base_point = {5, 6, 0};
  writable->description = "edited";
  EXPECT_EQ(blocks.find("DOOR")->base_point, (Point3{5, 6, 0}));
  EXPECT_EQ(blocks.find("DOOR")->description, "edited");
  EXPECT_EQ(snapshot.find("DOOR")->base_point, (Point3{1, 2, 0}));
  EXPECT_EQ(snapshot.find("DOOR")->description, "");
  EXPECT_NE(snapshot.block_by_name("DOOR"), blocks.block_by_name("DOOR"));
  // Now held by this table alone: a second write keeps the same block.
  const Block* before = blocks.block_by_name("DOOR").get();
  EXPECT_EQ(blocks.block_mut("DOOR"), before);
  EXPECT_EQ(blocks.block_mut("door"), nullptr);  // exact names only
}

TEST(Drawing, AllocateHandle) {
  Drawing d = small_drawing();
  d.handle_seed = 0;
  EXPECT_EQ(d.allocate_handle().value, 1u);

  d.handle_seed = 5;
  d.objects_mut().record_handles[Handle{5}] = {"BLOCK_RECORD", "A"};
  d.objects_mut().record_handles[Handle{6}] = {"BLOCK_RECORD", "B"};
  EXPECT_EQ(d.allocate_handle().value, 7u);
  // A handle that model space uses is never handed out again.
  d.model.insert(line_entity(7));
  EXPECT_EQ(d.allocate_handle().value, 8u);
  // Nor one a block definition uses.
  Block block;
  block.name = "B";
  block.store.insert(line_entity(8));
  d.blocks.insert(std::move(block));
  EXPECT_EQ(d.allocate_handle().value, 9u);
  EXPECT_EQ(d.handle_seed, 5u);  // allocation alone does not move the seed
}

TEST(Drawing, AllocateHandleWrapsInTopRange) {
  Drawing d = small_drawing();
  d.handle_seed = UINT64_MAX;
  d.layouts.items_mut()[0].store.insert(line_entity(UINT64_MAX));
  const Handle h = d.allocate_handle();
  EXPECT_EQ(h.value, 0xFFFFFFFF00000000ull);
  d.advance_handle_seed(h);
  EXPECT_EQ(d.handle_seed, 0xFFFFFFFF00000001ull);
  d.advance_handle_seed(Handle{UINT64_MAX});
  EXPECT_EQ(d.handle_seed, 0xFFFFFFFF00000000ull);
  d.reserved_handles.insert(Handle{0xFFFFFFFF00000000ull});
  EXPECT_EQ(d.allocate_handle().value, 0xFFFFFFFF00000001ull);
}

TEST(Drawing, AddObjectWithNewHandle) {
  Drawing d = small_drawing();
  EntityCommon common;
  common.layer = "walls";
  auto added = d.add_object_with_new_handle(Space::paper("Layout2"), common, Line{});
  ASSERT_TRUE(std::holds_alternative<Handle>(added));
  EXPECT_EQ(std::get<Handle>(added).value, 256u);
  EXPECT_EQ(d.handle_seed, 257u);
  EXPECT_NE(d.layers.find("WALLS"), nullptr);
  EXPECT_EQ(d.space_of_handle(Handle{256}), Space::paper("Layout2"));
  EXPECT_NE(d.find_object(Handle{256}), nullptr);

  // A record already stored at the seed is never replaced.
  d.model.insert(line_entity(257));
  auto second = d.add_object_with_new_handle(Space::model(), EntityCommon{}, Circle{});
  ASSERT_TRUE(std::holds_alternative<Handle>(second));
  EXPECT_EQ(std::get<Handle>(second).value, 258u);
  EXPECT_TRUE(d.model.get(Handle{257})->is<Line>());

  auto missing = d.add_object_with_new_handle(Space::paper("Nowhere"), EntityCommon{}, Line{});
  ASSERT_TRUE(std::holds_alternative<EditError>(missing));
  EXPECT_EQ(std::get<EditError>(missing).to_string(), "no such space Paper(\"Nowhere\")");
  EXPECT_EQ(d.handle_seed, 260u);  // the seed moved on anyway
}

TEST(Drawing, FindAndModifyObjects) {
  Drawing d = small_drawing();
  d.model.insert(line_entity(10));
  d.layouts.items_mut()[1].store.insert(line_entity(20));
  Block block;
  block.name = "B";
  block.store.insert(line_entity(30));
  d.blocks.insert(std::move(block));

  EXPECT_EQ(d.space_of_handle(Handle{10}), Space::model());
  EXPECT_EQ(d.space_of_handle(Handle{20}), Space::paper("Layout2"));
  EXPECT_EQ(d.find_object(Handle{30}), nullptr);
  EXPECT_EQ(d.space_of_handle(Handle{30}), std::nullopt);

  const Drawing snapshot = d;
  EXPECT_EQ(d.modify_object(Handle{20}, [](Entity& e) { e.common.layer = "moved"; }), std::nullopt);
  EXPECT_EQ(d.find_object(Handle{20})->common.layer, "moved");
  EXPECT_EQ(snapshot.find_object(Handle{20})->common.layer, "0");

  bool called = false;
  const auto error = d.modify_object(Handle{26}, [&](Entity&) { called = true; });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->to_string(), "no such entity Handle(26)");
  EXPECT_FALSE(called);
}

// The first layout in table order that holds a handle, both below the layout
// count where the stores are walked and above it where an index answers; a
// change to the layouts drops the index, and a copy answers as the original.
TEST(Drawing, LayoutHoldingAnswersTheFirstLayoutInTableOrder) {
  for (const std::size_t count : {std::size_t{3}, std::size_t{40}}) {
    SCOPED_TRACE(count);
    Drawing d;
    for (std::size_t i = 0; i < count; ++i) {
      Layout layout("L" + std::to_string(i), static_cast<std::int32_t>(i + 1));
      layout.store.insert(line_entity(1000 + i));
      d.layouts.push_back(std::move(layout));
    }
    const std::size_t last = count - 1;
    // 7 is held by the last layout and by the second; 8 only by the model.
    d.layouts.items_mut()[last].store.insert(line_entity(7));
    d.layouts.items_mut()[1].store.insert(line_entity(7));
    d.model.insert(line_entity(8));
    const struct {
      std::uint64_t handle;
      std::optional<std::size_t> layout;
    } cases[] = {{1000, 0}, {1000 + last, last}, {7, 1}, {8, std::nullopt}, {9, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(d.layout_holding(Handle{c.handle}), c.layout) << c.handle;

    const Drawing copy = d;
    EXPECT_EQ(copy.layout_holding(Handle{7}), std::optional<std::size_t>{1});
    // Taken from the second layout and added to the first: the answer follows.
    d.layouts.items_mut()[1].store.take(Handle{7});
    EXPECT_EQ(d.layout_holding(Handle{7}), std::optional<std::size_t>{last});
    d.layouts.items_mut()[0].store.insert(line_entity(7));
    EXPECT_EQ(d.layout_holding(Handle{7}), std::optional<std::size_t>{0});
    d.layouts.items_mut()[last].store.insert(line_entity(9));
    EXPECT_EQ(d.layout_holding(Handle{9}), std::optional<std::size_t>{last});
    EXPECT_EQ(copy.layout_holding(Handle{7}), std::optional<std::size_t>{1});
    EXPECT_EQ(copy.layout_holding(Handle{9}), std::nullopt);
  }
}

TEST(Drawing, EditErrorTexts) {
  EXPECT_EQ(EditError::no_such_layer("a").to_string(), "no such layer `a`");
  EXPECT_EQ(EditError::no_such_block("b").to_string(), "no such block `b`");
  EXPECT_EQ(EditError::message("text").to_string(), "text");
  EXPECT_EQ(debug_string(Space::model()), "Model");
  EXPECT_EQ(debug_string(Space::paper(std::string("a\"b\\c\n\t\x01\x1b\x7f\0\xC3\xA9\r", 14))),
            "Paper(\"a\\\"b\\\\c\\n\\t\\u{1}\\u{1b}\\u{7f}\\0\xC3\xA9\\r\")");
}

TEST(Drawing, SnapshotSharesObjectsUntilWritten) {
  Drawing d;
  const Drawing snapshot = d;
  EXPECT_EQ(d.objects, snapshot.objects);
  d.objects_mut().class_names.push_back("x");
  EXPECT_NE(d.objects, snapshot.objects);
  EXPECT_TRUE(snapshot.objects->class_names.empty());
  // An assigned drawing shares them the same way.
  Drawing assigned;
  assigned = d;
  EXPECT_EQ(assigned.objects, d.objects);
  assigned.objects_mut().class_names.push_back("y");
  EXPECT_EQ(d.objects->class_names, std::vector<std::string>{"x"});
  // A drawing without the part gets an empty one on its first write.
  assigned.objects = nullptr;
  assigned.objects_mut().class_names.push_back("z");
  ASSERT_TRUE(assigned.objects);
  EXPECT_EQ(assigned.objects->class_names, std::vector<std::string>{"z"});
}

}  // namespace
}  // namespace vorn::doc
