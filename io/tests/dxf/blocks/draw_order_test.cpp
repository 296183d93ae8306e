/*
 * Draw order is tested in two steps: a SORTENTSTABLE record is read into an owner handle and a map
 * from entity handle to sort handle, then such maps rearrange entity stores. The pair rules and
 * the sorting are tested on their own, reorder_store working on a bare store. The last two tests
 * run apply_draw_orders, which goes from the owner handle through block_names_by_handle to model
 * space, a layout or a block. The entities carry nothing but a handle, so the order of handles in
 * a store is the whole result.
 */
#include "blocks_fixture.h"

namespace vorn::io::testing {
namespace {

std::optional<SortentsTable> table_of(BlockImport& im, std::string_view text) {
  // The first tag is the record's own 0 group; the reader is given only the groups after it.
  const auto tags = im.keep(text);
  return read_sortents_table(tags.subspan(1));
}

TEST(DrawOrder, ReadingPairs) {
  BlockImport im;
  // 5 before its 331 is not taken; of two 331 groups only the second pairs;
  // a 331 that is no handle drops the entity before it.
  auto t = table_of(im,
                    "0\nSORTENTSTABLE\n5\n99\n100\nAcDbSortentsTable\n330\n 1f \n5\n1\n331\nA\n331\nB\n5\n2\n"
                    "331\nC\n331\nzz\n5\n3\n");
  ASSERT_TRUE(t);
  // The blanks are gone and the letters upper-cased, the form in which block_names_by_handle holds
  // its keys.
  EXPECT_EQ(t->owner, "1F");
  ASSERT_EQ(t->sort_handles.size(), 1u);
  EXPECT_EQ(t->sort_handles.at(doc::Handle{0xB}).value, 2u);
  // Each text lacks just one of marker, owner and pair, so each refusal has a single cause.
  EXPECT_FALSE(table_of(im, "0\nSORTENTSTABLE\n330\n1F\n331\nA\n5\n1\n"));                     // no marker
  EXPECT_FALSE(table_of(im, "0\nSORTENTSTABLE\n100\nAcDbSortentsTable\n331\nA\n5\n1\n"));      // no owner
  EXPECT_FALSE(table_of(im, "0\nSORTENTSTABLE\n100\nAcDbSortentsTable\n330\n1F\n331\nA\n"));  // no pair
}

TEST(DrawOrder, SortHandlesOrderTheStoreAndZeroGoesLast) {
  doc::ObjectStore store;
  for (std::uint64_t h : {0xA, 0xB, 0x7, 0xC, 0x8}) {
    doc::Entity e;
    e.handle = doc::Handle{h};
    store.insert(std::move(e));
  }
  // A -> 10, B -> 5, C -> 0.
  reorder_store(store, {{doc::Handle{0xA}, doc::Handle{0x10}},
                        {doc::Handle{0xB}, doc::Handle{0x5}},
                        {doc::Handle{0xC}, doc::Handle{0}}});
  // 7 and 8 have no entry and sort by their own handles, giving the keys B=5, 7, 8, A=10; C with 0
  // comes after them all.
  EXPECT_EQ(handles_of(store), (std::vector<std::uint64_t>{0xB, 0x7, 0x8, 0xA, 0xC}));
  // Lookup by handle must still work once the entities have moved.
  EXPECT_TRUE(store.get(doc::Handle{0xC}));
}

TEST(DrawOrder, LastTableOfATargetAppliesAndBlocksAreReordered) {
  BlockImport im;
  // 4A names a block the drawing does not hold; its table has to be passed over without harm to
  // the others.
  im.refs.block_names_by_handle = {{"1F", "*Model_Space"}, {"2A", "*Paper_Space"}, {"3A", "Door"}, {"4A", "Gone"}};
  im.drawing.layouts.push_back(doc::Layout("Sheet", 1));
  // With no entry for *Paper_Space, the table owned by 2A goes to the default layout.
  const LayoutNames layouts{{}, "Sheet"};
  auto fill = [](doc::ObjectStore& store) {
    for (std::uint64_t h : {1, 2, 3}) {
      doc::Entity e;
      e.handle = doc::Handle{h};
      store.insert(std::move(e));
    }
  };
  fill(im.drawing.model);
  fill(im.drawing.layouts.items_mut()[0].store);
  doc::Block door;
  door.name = "Door";
  fill(door.store);
  im.drawing.blocks.insert(std::move(door));
  const doc::Drawing snapshot = im.drawing;

  std::vector<SortentsTable> tables = {
      {"1F", {{doc::Handle{1}, doc::Handle{0x30}}}},
      {"1F", {{doc::Handle{2}, doc::Handle{0x30}}}},
      {"2A", {{doc::Handle{3}, doc::Handle{0x0}}, {doc::Handle{1}, doc::Handle{0x5}}}},
      {"3A", {{doc::Handle{1}, doc::Handle{0x9}}}},
      {"4A", {{doc::Handle{1}, doc::Handle{0x9}}}},
  };
  apply_draw_orders(im.drawing, tables, im.refs, layouts);
  // Only the second 1F table counts: 2 sorts as 0x30. Had both been merged, 1 would have moved
  // behind 3 as well.
  EXPECT_EQ(handles_of(im.drawing.model), (std::vector<std::uint64_t>{1, 3, 2}));
  EXPECT_EQ(handles_of(im.drawing.layouts[0].store), (std::vector<std::uint64_t>{2, 1, 3}));
  EXPECT_EQ(handles_of(im.drawing.blocks.block_by_name("Door")->store), (std::vector<std::uint64_t>{2, 3, 1}));
  // The snapshot taken before is unchanged.
  EXPECT_EQ(handles_of(snapshot.blocks.block_by_name("Door")->store), (std::vector<std::uint64_t>{1, 2, 3}));
}

// A layout and a block that share a name are two targets: the table of one
// does not replace the table of the other.
TEST(DrawOrder, LayoutAndBlockOfOneNameAreSeparateTargets) {
  BlockImport im;
  im.refs.block_names_by_handle = {{"2A", "*Paper_Space"}, {"3A", "Door"}};
  // The two names differ only in case, so targets told apart by upper-cased name alone would merge
  // and one store would stay at 1, 2, 3.
  im.drawing.layouts.push_back(doc::Layout("DOOR", 1));
  const LayoutNames layouts{{}, "DOOR"};
  doc::Block door;
  door.name = "Door";
  for (doc::ObjectStore* store : {&im.drawing.layouts.items_mut()[0].store, &door.store}) {
    for (std::uint64_t h : {1, 2, 3}) {
      doc::Entity e;
      e.handle = doc::Handle{h};
      store->insert(std::move(e));
    }
  }
  im.drawing.blocks.insert(std::move(door));
  const std::vector<SortentsTable> tables = {{"2A", {{doc::Handle{1}, doc::Handle{0x30}}}},
                                             {"3A", {{doc::Handle{1}, doc::Handle{0x30}}}}};
  apply_draw_orders(im.drawing, tables, im.refs, layouts);
  EXPECT_EQ(handles_of(im.drawing.layouts[0].store), (std::vector<std::uint64_t>{2, 3, 1}));
  EXPECT_EQ(handles_of(im.drawing.blocks.block_by_name("Door")->store), (std::vector<std::uint64_t>{2, 3, 1}));
}

}  // namespace
}  // namespace vorn::io::testing
