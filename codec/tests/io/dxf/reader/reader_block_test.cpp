/*
 * Drives read_blocks_section over small group code and value lists and checks the block records,
 * entities and handles that result. BlocksRead performs the whole read in its constructor, so a
 * test body only inspects the finished document, the reader's counters and the result. Its added()
 * returns just the entities that the read appended, leaving out those a new document may already
 * hold. Contents of a block come first in that list and its Block entity follows them, which is
 * why the tests index it by position.
 */
#include <gtest/gtest.h>

#include "document/cad_document.h"
#include "io/dxf/reader/section_reader/block_reader.h"
#include "reader_entity_test_support.h"

namespace kestrand {
namespace {

using reader_test::GroupPair;
using reader_test::PairSource;

// Member order matters: reader is built on source.stream(), so source has to be declared, and so
// constructed, before it.
struct BlocksRead {
  CadDocument document = new_document();
  PairSource source;
  DxfSectionReader reader;
  std::size_t first_new = 0;
  CadResult<void> result;

  // Turns the pairs into DXF text and delegates; a test that needs malformed input passes its own
  // text to the other constructor.
  explicit BlocksRead(const std::vector<GroupPair>& pairs, bool recovery = false) : BlocksRead(reader_test::dxf_text(pairs), recovery) {}
  BlocksRead(const std::string& text, bool recovery) : source(text), reader(source.stream(), recovery) {
    // Must be taken before the read, since added() treats everything from this index on as new.
    first_new = document.entities.size();
    result = read_blocks_section(reader, document);
  }
  std::vector<const CadEntity*> added() const {
    std::vector<const CadEntity*> out;
    for (std::size_t i = first_new; i < document.entities.size(); ++i) out.push_back(document.entities[i].get());
    return out;
  }
};

TEST(ReaderBlock, BlockStoresRecordEntitiesAndBlockEntity) {
  const BlocksRead read({{0, "BLOCK"}, {5, "20"}, {2, "DOOR"}, {70, "5"}, {10, "1"}, {20, "2"}, {4, "A door"},
                         {1, "door.dwg"}, {0, "LINE"}, {5, "21"}, {0, "POINT"}, {5, "22"}, {999, "stray"},
                         {0, "ENDBLK"}, {5, "23"}, {0, "ENDSEC"}});
  ASSERT_TRUE(read.result.ok());
  EXPECT_EQ(read.reader.record_count, 1u);
  const BlockRecord* record = read.document.block_records.get("door");
  ASSERT_TRUE(record);
  // Only the contents are listed: the BLOCK handle 20 and the ENDBLK handle 23 go to block_entity
  // and end_block_entity instead.
  EXPECT_EQ(record->entity_handles, (std::vector<std::uint64_t>{0x21, 0x22}));
  EXPECT_TRUE(record->is_anonymous);
  EXPECT_FALSE(record->has_attributes);
  EXPECT_TRUE(record->is_xref);
  EXPECT_FALSE(record->is_overlay);  // flags 5: bits 1 and 4 only
  EXPECT_EQ(record->base_point, (Vector3{1.0, 2.0, 0.0}));
  EXPECT_EQ(record->description, "A door");
  EXPECT_EQ(record->xref_path, "door.dwg");
  EXPECT_EQ(record->block_entity, 0x20u);
  EXPECT_EQ(record->end_block_entity, 0x23u);

  const auto added = read.added();
  ASSERT_EQ(added.size(), 3u);
  EXPECT_TRUE(added[0]->is<Line>());
  EXPECT_TRUE(added[1]->is<Point>());
  const Block* block = added[2]->get_if<Block>();
  ASSERT_TRUE(block);
  EXPECT_EQ(block->name, "DOOR");
  EXPECT_EQ(block->description, "A door");
  EXPECT_EQ(block->xref_path, "door.dwg");
  EXPECT_EQ(block->common.owner_handle, record->handle);
  // Block entities are not listed in model space.
  const BlockRecord* model = read.document.block_records.get("*Model_Space");
  ASSERT_TRUE(model);
  for (std::uint64_t handle : model->entity_handles) EXPECT_NE(handle, 0x21u);
}

TEST(ReaderBlock, UnfinishedBlockLeavesNoTrace) {
  // The first input stops right after BLOCK, the second inside a LINE. Neither reaches ENDBLK, so
  // the read succeeds but stores no record or entity and counts nothing.
  for (const std::vector<GroupPair>& pairs : std::vector<std::vector<GroupPair>>{
           {{0, "BLOCK"}}, {{0, "BLOCK"}, {2, "B"}, {0, "LINE"}, {10, "1"}}}) {
    const BlocksRead read(pairs);
    EXPECT_TRUE(read.result.ok());
    EXPECT_TRUE(read.added().empty());
    EXPECT_FALSE(read.document.block_records.get("B"));
    EXPECT_EQ(read.reader.record_count, 0u);
  }
}

TEST(ReaderBlock, BlockTableIsItsOwn) {
  // Type names match by exact case, so "line" is unknown while "LINE" is read. SEQEND adds nothing
  // and its 8 pair goes with it, leaving three unknown entities, one Line and the Block. With no 2
  // group, the name comes from group 3.
  const BlocksRead read({{0, "BLOCK"}, {3, "ALT"}, {0, "line"}, {0, "LIGHT"}, {0, "LOFTEDSURFACE"}, {0, "SEQEND"},
                         {8, "x"}, {0, "LINE"}, {0, "ENDBLK"}});
  ASSERT_TRUE(read.result.ok());
  ASSERT_TRUE(read.document.block_records.get("ALT"));
  const auto added = read.added();
  ASSERT_EQ(added.size(), 5u);
  EXPECT_EQ(added[0]->get_if<UnknownEntity>()->dxf_name, "line");
  EXPECT_EQ(added[1]->get_if<UnknownEntity>()->dxf_name, "LIGHT");
  EXPECT_EQ(added[2]->get_if<UnknownEntity>()->dxf_name, "LOFTEDSURFACE");
  EXPECT_TRUE(added[3]->is<Line>());
  EXPECT_EQ(added[4]->get_if<Block>()->name, "ALT");
  for (const Notification& n : read.document.notifications.entries) EXPECT_NE(n.kind, 0) << n.message;
}

TEST(ReaderBlock, LayoutBlockNames) {
  // The tables of a new document hold *Model_Space and *Paper_Space.
  const BlocksRead canonical({{0, "BLOCK"}, {2, "$model_space"}, {0, "ENDBLK"}});
  // The $ spelling is matched without regard to case and takes the form *Model_Space.
  EXPECT_EQ(canonical.added().back()->get_if<Block>()->name, "*Model_Space");

  // With both groups present the result is the spelling of group 3, not the table's *Model_Space.
  const BlocksRead second({{0, "BLOCK"}, {2, "$MODEL_SPACE"}, {3, "*MODEL_SPACE"}, {0, "ENDBLK"}});
  EXPECT_EQ(second.added().back()->get_if<Block>()->name, "*MODEL_SPACE");
}

TEST(ReaderBlock, NewHandlesComeFromTheSeeds) {
  CadDocument probe = new_document();
  // Numbering continues from the larger of the two counters. From a seed of s, LINE gets s, CIRCLE
  // s+1, the record s+2 and the Block entity s+3, leaving both counters at s+4.
  const std::uint64_t seed = std::max(probe.next_handle, probe.header.handseed);
  const BlocksRead read({{0, "BLOCK"}, {2, "FRESH"}, {0, "LINE"}, {0, "CIRCLE"}, {0, "ENDBLK"}});
  const auto added = read.added();
  ASSERT_EQ(added.size(), 3u);
  EXPECT_EQ(added[0]->common().handle, seed);
  EXPECT_EQ(added[1]->common().handle, seed + 1);
  const BlockRecord* record = read.document.block_records.get("FRESH");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->handle, seed + 2);
  EXPECT_EQ(added[2]->common().handle, seed + 3);
  EXPECT_EQ(read.document.next_handle, seed + 4);
  EXPECT_EQ(read.document.header.handseed, seed + 4);
}

TEST(ReaderBlock, BasePointAndFlags) {
  const BlocksRead only_x({{0, "BLOCK"}, {2, "X"}, {10, "5"}, {70, "70000"}, {0, "ENDBLK"}});
  const BlockRecord* record = only_x.document.block_records.get("X");
  ASSERT_TRUE(record);
  // A 10 without its 20 is no point, so the X of 5 is not used.
  EXPECT_EQ(record->base_point, Vector3{});
  EXPECT_FALSE(record->is_anonymous);
}

TEST(ReaderBlock, RepeatedNameReplacesTheEntityList) {
  const BlocksRead read({{0, "BLOCK"}, {2, "Twice"}, {0, "LINE"}, {5, "A1"}, {0, "ENDBLK"}, {0, "BLOCK"},
                         {2, "TWICE"}, {0, "LINE"}, {5, "B1"}, {0, "ENDBLK"}});
  const BlockRecord* record = read.document.block_records.get("twice");
  ASSERT_TRUE(record);
  // "Twice" and "TWICE" are one record, and the later block's list replaces A1 rather than
  // extending it.
  EXPECT_EQ(record->entity_handles, (std::vector<std::uint64_t>{0xB1}));
  EXPECT_EQ(read.reader.record_count, 2u);
  // Both blocks' entities stay in the document.
  EXPECT_EQ(read.added().size(), 4u);
}

TEST(ReaderBlock, ReaderErrorsWithAndWithoutRecovery) {
  // The broken pair falls inside BAD's LINE. Without recovery the read fails and adds nothing.
  // With it, one error is counted, BAD is given up together with the LINE and ENDBLK left over
  // from it, and reading resumes at GOOD.
  const std::string text = reader_test::dxf_text({{0, "BLOCK"}, {2, "BAD"}, {0, "LINE"}}) + reader_test::kBrokenPair +
                           reader_test::dxf_text({{0, "LINE"}, {0, "ENDBLK"}, {0, "BLOCK"}, {2, "GOOD"},
                                                  {0, "ENDBLK"}, {0, "ENDSEC"}});
  const BlocksRead strict(text, false);
  EXPECT_FALSE(strict.result.ok());
  EXPECT_TRUE(strict.added().empty());

  const BlocksRead lenient(text, true);
  ASSERT_TRUE(lenient.result.ok());
  EXPECT_EQ(lenient.reader.error_count, 1u);
  EXPECT_FALSE(lenient.document.block_records.get("BAD"));
  EXPECT_TRUE(lenient.document.block_records.get("GOOD"));
  ASSERT_EQ(lenient.added().size(), 1u);
  EXPECT_EQ(lenient.added()[0]->get_if<Block>()->name, "GOOD");
}

TEST(ReaderBlock, EmptySectionChangesNothing) {
  // ENDSEC ends the section at once, so the BLOCK behind it is not part of it.
  const BlocksRead read({{0, "ENDSEC"}, {0, "BLOCK"}});
  EXPECT_TRUE(read.result.ok());
  EXPECT_TRUE(read.added().empty());
}

}  // namespace
}  // namespace kestrand
