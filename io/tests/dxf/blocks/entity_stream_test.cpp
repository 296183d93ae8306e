#include "blocks_fixture.h"

namespace vorn::io::testing {
namespace {

TEST(EntityStream, DuplicateHandleGetsAFreshOne) {
  BlockImport im;
  im.drawing.handle_seed = 0x100;
  std::uint64_t unread = 0;
  auto list = im.entities("0\nLINE\n5\n1A\n0\nLINE\n5\n01a\n", true, unread);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].entity->handle.value, 0x1Au);
  EXPECT_NE(list[1].entity->handle.value, 0x1Au);
  EXPECT_GE(list[1].entity->handle.value, 0x100u);
  EXPECT_EQ(unread, 0u);
}

// The stream charges the import's hatch point budget in file order: with the
// budget spent, every hatch with curved edges counts once as read coarsely;
// with points left, the curved edges draw the budget down.
TEST(EntityStream, HatchesChargeTheImportsPointBudget) {
  const std::string hatch =
      "0\nHATCH\n91\n1\n92\n1\n93\n2\n72\n3\n10\n0\n20\n0\n11\n2\n21\n0\n40\n0.5\n50\n0\n51\n180\n73\n1\n"
      "72\n3\n10\n0\n20\n0\n11\n2\n21\n0\n40\n0.5\n50\n180\n51\n360\n73\n1\n";
  std::uint64_t unread = 0;
  BlockImport spent;
  spent.refs.hatch_points = HatchPointBudget{0, 0};
  spent.entities(hatch + "0\nLINE\n" + hatch, true, unread);
  EXPECT_EQ(spent.refs.hatch_points.coarse_hatches, 2u);
  EXPECT_EQ(spent.refs.hatch_points.remaining, 0u);

  BlockImport full;
  full.entities(hatch, true, unread);
  EXPECT_EQ(full.refs.hatch_points.coarse_hatches, 0u);
  EXPECT_LT(full.refs.hatch_points.remaining, kBoundaryPointBudget);
}

// The stream charges the import's table cell budget in file order: with room
// for ten cells a 2 x 3 table reads, a second one is left empty, and a 2 x 2
// table after it takes the four cells left.
TEST(EntityStream, TablesChargeTheImportsCellBudgetInFileOrder) {
  const auto table = [](int rows, int columns) {
    std::string s = "0\nACAD_TABLE\n2\n*T1\n100\nAcDbTable\n91\n" + std::to_string(rows) + "\n92\n" +
                    std::to_string(columns) + "\n";
    for (int i = 0; i < rows * columns; ++i) s += "171\n1\n1\nc" + std::to_string(i) + "\n";
    return s;
  };
  BlockImport im;
  im.state.table_cells = 10;
  std::uint64_t unread = 0;
  auto list = im.entities(table(2, 3) + table(2, 3) + table(2, 2), true, unread);
  ASSERT_EQ(list.size(), 3u);
  std::vector<std::size_t> rows;
  for (const auto& pending : list) rows.push_back(pending.entity->get_if<doc::Table>()->rows.size());
  EXPECT_EQ(rows, (std::vector<std::size_t>{2, 0, 2}));
  EXPECT_EQ(im.state.table_cells, 0u);
}

// Arc points of outlines brought to world coordinates come from the import's
// entity point budget in file order: with room for about one tilted
// polyline's arc, the budget runs down to zero, later polylines keep their
// arcs as chords, and the budget never wraps below zero.
TEST(EntityStream, TiltedOutlinesChargeTheEntityPointBudgetInFileOrder) {
  const std::string tilted = "0\nLWPOLYLINE\n10\n1\n20\n0\n42\n1\n10\n3\n20\n0\n220\n0.6\n230\n-0.8\n";
  std::uint64_t unread = 0;
  BlockImport one;
  one.entities(tilted, true, unread);
  const std::uint64_t used = kEntityPointBudget - one.entity_point_budget;
  ASSERT_GT(used, 0u);

  BlockImport im;
  im.entity_point_budget = used + 1;
  auto list = im.entities(tilted + tilted + tilted, true, unread);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_GT(list[0].entity->get_if<doc::LwPolyline>()->vertices.size(), 2u);
  EXPECT_EQ(list[2].entity->get_if<doc::LwPolyline>()->vertices.size(), 2u);
  EXPECT_EQ(im.entity_point_budget, 0u);
}

TEST(EntityStream, BlockEntityWithAnEntitiesHandleGetsAFreshOne) {
  BlockImport im;
  im.handle_sets.reserved_handles = {0x30};
  std::uint64_t unread = 0;
  auto in_block = im.entities("0\nLINE\n5\n30\n", false, unread);
  auto top = im.entities("0\nLINE\n5\n30\n", true, unread);
  ASSERT_EQ(in_block.size(), 1u);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_NE(in_block[0].entity->handle.value, 0x30u);
  EXPECT_EQ(top[0].entity->handle.value, 0x30u);
}

TEST(EntityStream, HandleSeedMovesPastFileHandlesBelowTheTopRange) {
  BlockImport im;
  im.drawing.handle_seed = 0x10;
  std::uint64_t unread = 0;
  im.entities("0\nLINE\n5\n10\n", true, unread);  // a handle at the seed moves it too
  EXPECT_EQ(im.drawing.handle_seed, 0x11u);
  im.entities("0\nLINE\n5\n40\n0\nLINE\n5\nFFFFFFFF00000010\n0\nLINE\n5\n8\n", true, unread);
  EXPECT_EQ(im.drawing.handle_seed, 0x41u);
  auto fresh = im.entities("0\nLINE\n", true, unread);
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0].entity->handle.value, 0x41u);
  EXPECT_EQ(im.drawing.handle_seed, 0x42u);
}

TEST(EntityStream, InsertTakesItsAttributesOnlyWithGroup66) {
  const std::string_view attribs = "0\nATTRIB\n2\nA\n1\nx\n0\nATTRIB\n2\nB\n1\ny\n0\nSEQEND\n";
  {
    BlockImport im;
    std::uint64_t unread = 0;
    auto list = im.entities(std::string("0\nINSERT\n2\nDOOR\n66\n1\n").append(attribs), true, unread);
    ASSERT_EQ(list.size(), 1u);
    const auto* insert = list[0].entity->get_if<doc::Insert>();
    ASSERT_NE(insert, nullptr);
    EXPECT_EQ(insert->attributes.size(), 2u);
    EXPECT_EQ(unread, 0u);
    EXPECT_TRUE(im.refs.referenced_block_names.contains("DOOR"));
  }
  {
    BlockImport im;
    std::uint64_t unread = 0;
    auto list = im.entities(std::string("0\nINSERT\n2\nDOOR\n").append(attribs), true, unread);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].entity->get_if<doc::Insert>()->attributes.empty());
    EXPECT_EQ(unread, 2u);
  }
}

TEST(EntityStream, StraySequenceRecordsAndFailedRecords) {
  BlockImport im;
  std::uint64_t unread = 0;
  auto list = im.entities("0\nVERTEX\n10\n0\n0\nSEQEND\n0\nPOLYLINE\n70\n64\n0\nSEQEND\n0\nLINE\n", true, unread);
  // The polyface mesh without faces gives no entity: one unread record; the
  // stray VERTEX another; the SEQEND records nothing.
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(unread, 2u);
  // Structure records (an ENDBLK out of place) give no entity and are not counted.
  unread = 0;
  list = im.entities("0\nENDBLK\n0\nBLOCK\n0\nLINE\n", true, unread);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(unread, 0u);
  // A HATCH whose boundary is malformed (no 91) gives no entity and is counted.
  unread = 0;
  list = im.entities("0\nHATCH\n2\nSOLID\n0\nLINE\n", true, unread);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(unread, 1u);
}

TEST(EntityStream, OwnerAndPaperSpaceFlag) {
  BlockImport im;
  std::uint64_t unread = 0;
  auto list = im.entities(
      "0\nLINE\n102\n{ACAD_REACTORS\n330\n99\n102\n}\n330\n 01f \n67\n1\n0\nLINE\n67\n0\n", true, unread);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].owner, "1F");
  EXPECT_TRUE(list[0].in_paper_space);
  EXPECT_EQ(list[1].owner, "");
  EXPECT_FALSE(list[1].in_paper_space);
  // Only the value 1 marks paper space.
  list = im.entities("0\nLINE\n67\n2\n", true, unread);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].in_paper_space);
}

TEST(EntityStream, UnderlayLinkIsTrimmedAndUpperCased) {
  BlockImport im;
  std::uint64_t unread = 0;
  im.entities("0\nPDFUNDERLAY\n5\n2B\n340\n  3c4  \n", true, unread);
  ASSERT_TRUE(im.state.underlay_links.contains(doc::Handle{0x2B}));
  EXPECT_EQ(im.state.underlay_links.at(doc::Handle{0x2B}), "3C4");
}

// Two underlays with one handle: the second gets a fresh handle and its link
// goes with it, so neither takes the other's definition.
TEST(EntityStream, UnderlayLinkFollowsTheHandleTheUnderlayKeeps) {
  BlockImport im;
  std::uint64_t unread = 0;
  auto list = im.entities("0\nPDFUNDERLAY\n5\n2B\n340\nD1\n0\nPDFUNDERLAY\n5\n2B\n340\nD2\n", true, unread);
  ASSERT_EQ(list.size(), 2u);
  const doc::Handle first = list[0].entity->handle;
  const doc::Handle second = list[1].entity->handle;
  EXPECT_EQ(first, doc::Handle{0x2B});
  ASSERT_NE(second, first);
  EXPECT_EQ(im.state.underlay_links.size(), 2u);
  EXPECT_EQ(im.state.underlay_links.at(first), "D1");
  EXPECT_EQ(im.state.underlay_links.at(second), "D2");
}

// A polygon mesh of three quads: three entities in a row with the POLYLINE's
// properties, owner and paper-space flag; the first keeps the record's handle,
// the others get new ones.
TEST(EntityStream, PolygonMeshQuadsBecomeEntitiesOfTheirOwn) {
  BlockImport im;
  im.drawing.handle_seed = 0x100;
  std::uint64_t unread = 0;
  std::string text = "0\nLINE\n5\n40\n0\nPOLYLINE\n5\n50\n330\n1F\n8\nMesh\n67\n1\n70\n17\n71\n3\n72\n2\n";
  for (int i = 0; i < 6; ++i) text += "0\nVERTEX\n70\n64\n10\n" + std::to_string(i) + "\n";
  text += "0\nSEQEND\n0\nLINE\n5\n60\n";
  auto list = im.entities(text, true, unread);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(unread, 0u);
  const std::vector<std::uint64_t> handles = handles_of(list);
  EXPECT_EQ(handles[0], 0x40u);
  EXPECT_EQ(handles[1], 0x50u);
  EXPECT_EQ(handles[4], 0x60u);
  for (std::size_t i = 1; i <= 3; ++i) {
    EXPECT_TRUE(list[i].entity->is<doc::Face3d>()) << i;
    EXPECT_EQ(list[i].entity->common.layer, "Mesh") << i;
    EXPECT_EQ(list[i].owner, "1F") << i;
    EXPECT_TRUE(list[i].in_paper_space) << i;
  }
  EXPECT_GE(handles[2], 0x100u);
  EXPECT_GE(handles[3], 0x100u);
  EXPECT_NE(handles[2], handles[3]);
}

// The plot-style name of a POLYLINE record survives the sequence that replaces
// its entity, like that of any other record.
TEST(EntityStream, PolylineKeepsItsPlotStyleName) {
  BlockImport im;
  std::uint64_t unread = 0;
  auto list = im.entities(
      "0\nPOLYLINE\n100\nAcDbEntity\n380\n1\n100\nAcDb2dPolyline\n70\n0\n"
      "0\nVERTEX\n10\n0\n20\n0\n0\nVERTEX\n10\n1\n20\n0\n0\nSEQEND\n"
      "0\nLINE\n100\nAcDbEntity\n380\n1\n",
      true, unread);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].entity->common.plot_style(), "ByBlock");
  EXPECT_EQ(list[1].entity->common.plot_style(), "ByBlock");
}

TEST(EntityStream, PaperviewViewportIsListed) {
  // The marked viewport makes no entity: it is listed by where it was read
  // (owner, paper-space flag, the block being read), with or without a handle.
  BlockImport im;
  std::uint64_t unread = 0;
  im.entities("0\nVIEWPORT\n5\n2C\n330\n 01f \n67\n1\n1001\nVORN\n1000\nPaperView\n", true, unread);
  im.state.current_block = "*PAPER_SPACE0";
  im.entities("0\nVIEWPORT\n1001\nVORN\n1000\npaperview\n", false, unread);
  const std::vector<PaperviewViewport> expected{{"1F", true, std::nullopt}, {"", false, "*PAPER_SPACE0"}};
  EXPECT_EQ(im.refs.paperview_viewports, expected);
}

TEST(EntityStream, FreshHandlesSkipReservedAndUsedOnes) {
  BlockImport im;
  im.drawing.handle_seed = 5;
  std::unordered_set<std::uint64_t> used{5};
  const std::unordered_set<std::uint64_t> reserved{6};
  EXPECT_EQ(assign_entity_handle(im.drawing, used, reserved).value, 7u);
  EXPECT_TRUE(used.contains(7));
  EXPECT_EQ(im.drawing.handle_seed, 8u);
}

}  // namespace
}  // namespace vorn::io::testing
