#include <tbb/global_control.h>

#include <algorithm>
#include <cstdint>

#include "blocks_fixture.h"
#include "dxf/payloads/payload_json_p.h"

namespace vorn::io::testing {
namespace {

LayoutNames one_layout(BlockImport& im, std::string name = "Layout1") {
  im.drawing.layouts.push_back(doc::Layout(name, 1));
  return LayoutNames{{}, std::move(name)};
}

TEST(Blocks, StraysBeforeTheFirstBlockAreCountedAndLoneEndblkIsNot) {
  BlockImport im;
  auto blocks = im.blocks("0\nLINE\n0\nCIRCLE\n0\nENDBLK\n0\nBLOCK\n2\nA\n0\nLINE\n0\nENDBLK\n");
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].store.len(), 1u);
  EXPECT_EQ(im.unread_records.at("BLOCKS"), 2u);
}

TEST(Blocks, UnreadTallyAddsSaturatingAndSkipsZeroCounts) {
  StrayCounts tally;
  add_unread_records(tally, "BLOCKS", 0);
  EXPECT_TRUE(tally.empty());  // a count of 0 creates no entry
  add_unread_records(tally, "BLOCKS", 3);
  add_unread_records(tally, "BLOCKS", 4);
  add_unread_records(tally, "ENTITIES", UINT64_MAX - 1);
  add_unread_records(tally, "ENTITIES", 5);
  EXPECT_EQ(tally, (StrayCounts{{"BLOCKS", 7}, {"ENTITIES", UINT64_MAX}}));
}

TEST(Blocks, BlockWithoutEndblkTakesTheNextBlocksContent) {
  BlockImport im;
  auto blocks = im.blocks("0\nBLOCK\n2\nA\n0\nLINE\n0\nBLOCK\n2\nB\n0\nCIRCLE\n0\nENDBLK\n");
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].name, "A");
  EXPECT_EQ(blocks[0].store.len(), 2u);
  EXPECT_EQ(im.unread_records.count("BLOCKS"), 0u);
}

// Filing the blocks checks the array parameters of their block records: a
// block holding the array's three items keeps them, one with two drops them.
TEST(Blocks, FilingKeepsArrayParamsOnlyOnBlocksHoldingTheItems) {
  BlockImport im;
  const LayoutNames layouts = one_layout(im);
  const auto params = decode_array_params(
      R"({"source":"Bolt","kind":{"cols":3,"rows":1,"colSpacing":10,"rowSpacing":5,"type":"rect"}})");
  ASSERT_TRUE(params);
  im.tables.block_arrays.insert_or_assign("*U7", *params);
  im.tables.block_arrays.insert_or_assign("*U8", *params);
  const std::string item = "0\nINSERT\n2\nBolt\n10\n";
  auto blocks = im.blocks("0\nBLOCK\n2\n*U7\n" + item + "0\n" + item + "10\n" + item + "20\n0\nENDBLK\n" +
                          "0\nBLOCK\n2\n*U8\n" + item + "0\n" + item + "10\n0\nENDBLK\n");
  store_block_definitions(im.drawing, std::move(blocks), im, layouts);
  const doc::SharedBlock u7 = im.drawing.blocks.block_by_name("*U7");
  ASSERT_TRUE(u7);
  ASSERT_TRUE(u7->array_params);
  EXPECT_EQ(u7->array_params->source, "Bolt");
  const doc::SharedBlock u8 = im.drawing.blocks.block_by_name("*U8");
  ASSERT_TRUE(u8);
  EXPECT_FALSE(u8->array_params);
}

TEST(Blocks, HeaderFieldsAndExternalReferences) {
  struct Case {
    std::string_view text;
    std::optional<std::string> path;
    bool overlay;
    std::uint64_t entities;
  };
  const Case cases[] = {
      {"0\nBLOCK\n2\nX\n70\n4\n1\nc:\\a.dwg\n0\nLINE\n0\nENDBLK\n", "c:\\a.dwg", false, 0},
      {"0\nBLOCK\n2\nX\n70\n12\n1\nb.dwg\n0\nENDBLK\n", "b.dwg", true, 0},
      {"0\nBLOCK\n2\nX\n70\n4\n0\nENDBLK\n", "", false, 0},
      // The overlay bit without the external-reference bit is no overlay.
      {"0\nBLOCK\n2\nX\n70\n8\n0\nLINE\n0\nENDBLK\n", std::nullopt, false, 1},
      {"0\nBLOCK\n2\nX\n70\n2\n1\nignored\n0\nLINE\n0\nENDBLK\n", std::nullopt, false, 1},
  };
  for (const Case& c : cases) {
    BlockImport im;
    const LayoutNames layouts = one_layout(im);
    store_block_definitions(im.drawing, im.blocks(c.text), im, layouts);
    const doc::SharedBlock block = im.drawing.blocks.block_by_name("X");
    ASSERT_TRUE(block) << c.text;
    EXPECT_EQ(block->xref_path, c.path) << c.text;
    EXPECT_EQ(block->is_xref_overlay(), c.overlay) << c.text;
    EXPECT_EQ(block->store.len(), c.entities) << c.text;
  }
}

// The paths of external references are kept by upper-cased name for the whole
// import: the first block of that name to be filed takes the path of the last
// external reference of the name, whichever BLOCKS section held it.
TEST(Blocks, ExternalReferencePathsAreSharedByEveryBlocksSection) {
  BlockImport im;
  const LayoutNames layouts = one_layout(im);
  auto blocks = im.blocks("0\nBLOCK\n2\nSite\n70\n4\n0\nENDBLK\n");
  auto later = im.blocks("0\nBLOCK\n2\nSITE\n70\n4\n1\nsite.dwg\n0\nENDBLK\n");
  std::move(later.begin(), later.end(), std::back_inserter(blocks));
  store_block_definitions(im.drawing, std::move(blocks), im, layouts);
  ASSERT_TRUE(im.drawing.blocks.block_by_name("Site"));
  ASSERT_TRUE(im.drawing.blocks.block_by_name("SITE"));
  EXPECT_EQ(im.drawing.blocks.block_by_name("Site")->xref_path, "site.dwg");
  EXPECT_EQ(im.drawing.blocks.block_by_name("SITE")->xref_path, "");  // the entry was taken
  EXPECT_TRUE(im.state.xref_paths.empty());
}

// The flags of the block record (found by the upper-cased name) give the
// insertion units and the explodable flag; without a record they are 0 and true.
TEST(Blocks, BaseDescriptionAndLaterDefinitionWins) {
  BlockImport im;
  const LayoutNames layouts = one_layout(im);
  im.tables.block_record_flags["DOOR"] = {5, false};
  auto blocks = im.blocks(
      "0\nBLOCK\n2\nDoor\n4\nfirst\n0\nENDBLK\n0\nBLOCK\n2\nDoor\n4\nsecond\n10\n1\n20\n2\n30\n3\n0\nLINE\n0\nENDBLK\n"
      "0\nBLOCK\n2\nDOOR\n0\nENDBLK\n0\nBLOCK\n2\n*U3\n0\nENDBLK\n");
  store_block_definitions(im.drawing, std::move(blocks), im, layouts);
  ASSERT_EQ(im.drawing.blocks.size(), 3u);
  const doc::SharedBlock door = im.drawing.blocks.block_by_name("Door");
  ASSERT_TRUE(door);
  EXPECT_EQ(door->description, "second");
  EXPECT_EQ(door->base_point, (geom::Point3{1, 2, 3}));
  EXPECT_EQ(door->store.len(), 1u);
  EXPECT_EQ(door->insert_units, 5);
  EXPECT_EQ(door->explodable, 0);
  EXPECT_FALSE(door->is_anonymous());
  const doc::SharedBlock anonymous = im.drawing.blocks.block_by_name("*U3");
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(anonymous->insert_units, 0);
  EXPECT_EQ(anonymous->explodable, 1);
  EXPECT_TRUE(anonymous->is_anonymous());
}

TEST(Blocks, ModelSpaceContentCreatesMissingLayersOnce) {
  BlockImport im;
  const LayoutNames layouts = one_layout(im);
  auto blocks = im.blocks(
      "0\nBLOCK\n2\n*Model_Space\n0\nLINE\n8\nWalls\n0\nLINE\n8\nWALLS\n0\nENDBLK\n"
      "0\nBLOCK\n2\n*Paper_Space\n0\nLINE\n8\nSheet\n0\nENDBLK\n");
  const std::size_t layers_before = im.drawing.layers.size();
  store_block_definitions(im.drawing, std::move(blocks), im, layouts);
  EXPECT_EQ(im.drawing.model.len(), 2u);
  EXPECT_EQ(im.drawing.layers.size(), layers_before + 1);
  EXPECT_EQ(im.drawing.layers.items().back().name, "Walls");
  EXPECT_EQ(im.drawing.layouts[0].store.len(), 1u);
  EXPECT_EQ(im.drawing.blocks.size(), 0u);
}

TEST(Blocks, NumberedPaperSpaceGoesToItsLayoutOrTheDefault) {
  BlockImport im;
  im.drawing.layouts.push_back(doc::Layout("A", 1));
  im.drawing.layouts.push_back(doc::Layout("B", 2));
  const LayoutNames layouts{{{"*PAPER_SPACE0", "B"}}, "A"};
  auto blocks = im.blocks(
      "0\nBLOCK\n2\n*Paper_Space0\n0\nLINE\n0\nENDBLK\n0\nBLOCK\n2\n*Paper_Space7\n0\nLINE\n0\nLINE\n0\nENDBLK\n");
  store_block_definitions(im.drawing, std::move(blocks), im, layouts);
  EXPECT_EQ(im.drawing.layouts[0].store.len(), 2u);
  EXPECT_EQ(im.drawing.layouts[1].store.len(), 1u);
  EXPECT_EQ(im.drawing.blocks.size(), 0u);
}

// A table's block is kept with its records: scene building draws the table
// from it.
TEST(Blocks, TableBlocksAreKept) {
  BlockImport im;
  const LayoutNames layouts = one_layout(im);
  im.state.completion.table_block_names.insert("*T1");
  auto blocks = im.blocks("0\nBLOCK\n2\n*t1\n0\nLINE\n0\nENDBLK\n0\nBLOCK\n2\n*U2\n0\nENDBLK\n");
  store_block_definitions(im.drawing, std::move(blocks), im, layouts);
  const doc::SharedBlock table_block = im.drawing.blocks.block_by_name("*t1");
  ASSERT_TRUE(table_block);
  EXPECT_EQ(table_block->store.len(), 1u);
  EXPECT_TRUE(im.drawing.blocks.block_by_name("*U2"));
}

// The records of many small blocks come from the worker's one arena, not from
// an arena per block: each of those kept a 64 KiB block alive for one line.
TEST(Blocks, SmallBlocksShareTheEntityArena) {
  const tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
  BlockImport im;
  std::string text;
  constexpr int kBlocks = 200;
  for (int i = 0; i < kBlocks; ++i)
    text += "0\nBLOCK\n2\nB" + std::to_string(i) + "\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDBLK\n";
  const auto blocks = im.blocks(text);
  ASSERT_EQ(blocks.size(), static_cast<std::size_t>(kBlocks));
  std::vector<std::uintptr_t> places;
  for (const RawBlock& block : blocks) {
    ASSERT_EQ(block.store.len(), 1u);
    places.push_back(reinterpret_cast<std::uintptr_t>((*block.store.begin()).get()));
  }
  // Records of one arena lie side by side; a jump of 16 KiB or more starts
  // another arena block (the arena takes a few, growing, for 200 lines).
  int jumps = 0;
  for (std::size_t i = 1; i < places.size(); ++i) {
    const std::uintptr_t gap = places[i] > places[i - 1] ? places[i] - places[i - 1] : places[i - 1] - places[i];
    if (gap >= (std::uintptr_t{16} << 10)) ++jumps;
  }
  EXPECT_LE(jumps, 8);
}

// A copy of a built-in arrowhead (an empty "_None" equals the built-in "none")
// is left out unless an INSERT or a MULTILEADER uses it; the name matches in
// any letter case, and a block whose geometry differs is always kept.
constexpr std::string_view kOblique =
    "0\nBLOCK\n2\n_Oblique\n0\nLINE\n5\n2A\n8\n0\n62\n0\n"
    "10\n-0.35355339059327373\n20\n-0.35355339059327373\n30\n0\n"
    "11\n0.35355339059327373\n21\n0.35355339059327373\n31\n0\n0\nENDBLK\n";
constexpr std::string_view kObliqueByLayer =
    "0\nBLOCK\n2\n_Oblique\n0\nLINE\n8\n0\n62\n256\n"
    "10\n-0.35355339059327373\n20\n-0.35355339059327373\n"
    "11\n0.35355339059327373\n21\n0.35355339059327373\n0\nENDBLK\n";

TEST(Blocks, UnusedArrowheadCopiesAreLeftOut) {
  struct Case {
    const char* what;
    std::string_view text;
    const char* referenced;  // upper-cased name an INSERT uses, or empty
    const char* name;
    bool kept;
  };
  const Case cases[] = {
      {"unused copy", "0\nBLOCK\n2\n_none\n0\nENDBLK\n", "", "_none", false},
      {"copy used by an INSERT", "0\nBLOCK\n2\n_NoNe\n0\nENDBLK\n", "_NONE", "_NoNe", true},
      {"unused block of other geometry", "0\nBLOCK\n2\n_None\n0\nLINE\n11\n1\n0\nENDBLK\n", "", "_None", true},
      {"unused empty block of another name", "0\nBLOCK\n2\n_Nonex\n0\nENDBLK\n", "", "_Nonex", true},
      // The built-in oblique stroke (tip at the origin, along +x, size 1) on
      // layer "0" in colour ByBlock, as a file writes it.
      {"unused oblique copy", kOblique, "", "_Oblique", false},
      {"oblique copy used by an INSERT", kOblique, "_OBLIQUE", "_Oblique", true},
      {"oblique copy in colour ByLayer", kObliqueByLayer, "", "_Oblique", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BlockImport im;
    const LayoutNames layouts = one_layout(im);
    if (*c.referenced != '\0') im.refs.referenced_block_names.insert(c.referenced);
    store_block_definitions(im.drawing, im.blocks(c.text), im, layouts);
    EXPECT_EQ(im.drawing.blocks.block_by_name(c.name) != nullptr, c.kept);
  }
}

TEST(Blocks, ArrowheadNames) {
  EXPECT_TRUE(is_builtin_arrowhead_name("_Open"));
  EXPECT_TRUE(is_builtin_arrowhead_name("_oPEN30"));
  EXPECT_FALSE(is_builtin_arrowhead_name("_Open45"));
  EXPECT_FALSE(is_builtin_arrowhead_name("Open"));
}

}  // namespace
}  // namespace vorn::io::testing
