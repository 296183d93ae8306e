// Which block record the entities of the ENTITIES section end up in: the
// model space the file names under another name, paper space by the 67 flag
// when the owner names no record, and owners that follow a re-handled record.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "io/dxf/reader/dxf_document_reader.h"
#include "reader_frame_streams.h"
#include "vorn/base/file.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

using reader_testing::dxf_text;

std::string space_hex(std::uint64_t handle) { return fmt::format("{:X}", handle); }

CadDocument space_read_text(const std::string& text, bool recover = false) {
  CadResult<ReadOutcome> read = read_dxf_sections(reader_testing::request_for(text, recover));
  EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().message());
  return read.ok() ? std::move(read).value().document : new_document();
}

CadDocument space_read_sample(const std::filesystem::path& path, bool recover) {
  auto bytes = vorn::read_file_bounded(path, 64u << 20);
  EXPECT_TRUE(bytes.ok()) << path;
  return bytes.ok() ? space_read_text(*bytes, recover) : new_document();
}

bool space_lists(const BlockRecord* record, std::uint64_t handle) {
  return record != nullptr &&
         std::find(record->entity_handles.begin(), record->entity_handles.end(), handle) != record->entity_handles.end();
}

std::uint64_t space_owner_of(const CadDocument& document, std::uint64_t handle) {
  const CadEntity* entity = document.entity(handle);
  return entity != nullptr ? entity->common().owner_handle : 0;
}

// Every entity a block record lists names that record as its owner.
void expect_owners_match_records(const CadDocument& document) {
  for (const auto& [key, record] : document.block_records.entries()) {
    for (const std::uint64_t handle : record.entity_handles) {
      EXPECT_EQ(space_owner_of(document, handle), record.handle) << record.name << " lists " << std::hex << handle;
    }
  }
}

// A model-space record named "*U" (its true name only in its extended data)
// and no *Model_Space record: the file's model space is that record.
TEST(ReaderSpaceOwner, AnonymousRecordHoldingTheSectionIsModelSpace) {
  const std::string text = dxf_text({
      {0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1014"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"}, {5, "1"},
      {0, "BLOCK_RECORD"}, {5, "1F"}, {100, "AcDbBlockTableRecord"}, {2, "*U"},
      {1001, "ACDBDYNAMICBLOCKTRUENAME2"}, {1000, "*MODEL_SPACE"},
      {0, "BLOCK_RECORD"}, {5, "55"}, {2, "*PAPER_SPACE"}, {0, "ENDTAB"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {5, "20"}, {330, "1F"}, {8, "0"}, {2, "*U"}, {70, "1"},
      {0, "ENDBLK"}, {5, "21"}, {330, "1F"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "ENTITIES"},
      {0, "LINE"}, {5, "8B"}, {330, "1F"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "5"},
      {0, "CIRCLE"}, {5, "8C"}, {330, "1F"}, {8, "0"}, {10, "1"}, {20, "1"}, {40, "2"},
      {0, "ENDSEC"}, {0, "EOF"}});
  const CadDocument document = space_read_text(text);
  const BlockRecord* model = document.block_records.get("*Model_Space");
  ASSERT_TRUE(model);
  EXPECT_EQ(model->handle, 0x1Fu);
  EXPECT_EQ(model->entity_handles, (std::vector<std::uint64_t>{0x8B, 0x8C}));
  EXPECT_FALSE(model->is_anonymous);
  EXPECT_EQ(model->block_entity, 0x20u);
  EXPECT_EQ(document.block_records.get("*U"), nullptr);
  EXPECT_EQ(document.header.model_space_block_handle, 0x1Fu);
  const CadEntity* block = document.entity(0x20);
  ASSERT_TRUE(block && block->is<Block>());
  EXPECT_EQ(block->get_if<Block>()->name, "*Model_Space");
  expect_owners_match_records(document);
}

// Model-space entities of the section whose owner names a block that has
// content of its own go to model space; the block keeps only its content.
TEST(ReaderSpaceOwner, SectionEntityOwnedByABlockGoesToModelSpace) {
  const std::string text = dxf_text({
      {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"},
      {0, "BLOCK_RECORD"}, {5, "1F"}, {2, "*Model_Space"},
      {0, "BLOCK_RECORD"}, {5, "2A"}, {2, "DOOR"}, {0, "ENDTAB"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {5, "2B"}, {330, "2A"}, {2, "DOOR"},
      {0, "LINE"}, {5, "30"}, {330, "2A"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"},
      {0, "ENDBLK"}, {5, "2C"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "ENTITIES"},
      {0, "LINE"}, {5, "8B"}, {330, "2A"}, {10, "0"}, {20, "0"}, {11, "2"}, {21, "2"},
      {0, "LINE"}, {5, "8C"}, {330, "1F"}, {10, "0"}, {20, "0"}, {11, "3"}, {21, "3"},
      {0, "ENDSEC"}, {0, "EOF"}});
  const CadDocument document = space_read_text(text);
  const BlockRecord* model = document.block_records.get("*Model_Space");
  const BlockRecord* door = document.block_records.get("DOOR");
  ASSERT_TRUE(model && door);
  EXPECT_EQ(model->handle, 0x1Fu);
  EXPECT_TRUE(space_lists(model, 0x8B));
  EXPECT_TRUE(space_lists(model, 0x8C));
  EXPECT_EQ(door->entity_handles, (std::vector<std::uint64_t>{0x30}));
  expect_owners_match_records(document);
}

// Owners naming no block record (the file's block records are lost): the 67
// flag decides the space. The default space records collide with the file's
// layer handles, are re-handled, and their entities' owners follow.
TEST(ReaderSpaceOwner, UnknownOwnerTakesTheSpaceOfItsFlag) {
  const CadDocument defaults = new_document();
  const std::string model_default = space_hex(defaults.block_records.get("*Model_Space")->handle);
  const std::string paper_default = space_hex(defaults.block_records.get("*Paper_Space")->handle);
  const std::string text = dxf_text({
      {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
      {0, "LAYER"}, {5, model_default}, {2, "WALLS"}, {0, "LAYER"}, {5, paper_default}, {2, "DOORS"},
      {0, "ENDTAB"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "ENTITIES"},
      {0, "VIEWPORT"}, {5, "10A"}, {330, "109"}, {67, "1"}, {10, "0"}, {20, "0"}, {40, "10"}, {41, "10"},
      {0, "LINE"}, {5, "8B"}, {330, "1F"}, {10, "0"}, {20, "0"}, {11, "2"}, {21, "2"},
      {0, "ENDSEC"}, {0, "EOF"}});
  const CadDocument document = space_read_text(text, true);
  const BlockRecord* model = document.block_records.get("*Model_Space");
  const BlockRecord* paper = document.block_records.get("*Paper_Space");
  ASSERT_TRUE(model && paper);
  EXPECT_TRUE(space_lists(paper, 0x10A));
  EXPECT_FALSE(space_lists(model, 0x10A));
  EXPECT_TRUE(space_lists(model, 0x8B));
  EXPECT_EQ(space_owner_of(document, 0x10A), paper->handle);
  EXPECT_NE(paper->handle, defaults.block_records.get("*Paper_Space")->handle);
  expect_owners_match_records(document);
}

// Blocks whose records the tables lack: the record takes the BLOCK's 330
// when no other record has it, and the block's entities are owned by it.
TEST(ReaderSpaceOwner, BlockWithoutRecordTakesItsOwnerHandle) {
  const std::string text = dxf_text({
      {0, "SECTION"}, {2, "BLOCKS"},
      {0, "BLOCK"}, {5, "104"}, {330, "103"}, {2, "*Paper_Space0"},
      {0, "LINE"}, {5, "105"}, {330, "103"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"},
      {0, "ENDBLK"}, {5, "106"}, {330, "103"},
      {0, "BLOCK"}, {5, "107"}, {330, "103"}, {2, "COPY"},
      {0, "LINE"}, {5, "108"}, {330, "103"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"},
      {0, "ENDBLK"}, {5, "109"}, {0, "ENDSEC"}, {0, "EOF"}});
  const CadDocument document = space_read_text(text);
  const BlockRecord* paper = document.block_records.get("*Paper_Space0");
  const BlockRecord* copy = document.block_records.get("COPY");
  ASSERT_TRUE(paper && copy);
  EXPECT_EQ(paper->handle, 0x103u);
  EXPECT_NE(copy->handle, 0x103u);
  EXPECT_NE(copy->handle, 0u);
  EXPECT_EQ(space_owner_of(document, 0x108), copy->handle);
  expect_owners_match_records(document);
}

TEST(ReaderSpaceOwner, SampleModelSpaceUnderAnonymousName) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const CadDocument document = space_read_sample(vorn::testdata::find_sample(root, "example_r14.dxf"), false);
  const BlockRecord* model = document.block_records.get("*Model_Space");
  ASSERT_TRUE(model);
  EXPECT_EQ(model->handle, 0x1Fu);
  EXPECT_EQ(document.header.model_space_block_handle, 0x1Fu);
  // The section's first entities, a line and a construction line.
  EXPECT_TRUE(space_lists(model, 0x8B));
  EXPECT_TRUE(space_lists(model, 0x8C));
  EXPECT_EQ(document.block_records.get("*U"), nullptr);
  expect_owners_match_records(document);
}

TEST(ReaderSpaceOwner, SamplePaperSpaceViewportsOutsideTheirTable) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const CadDocument document = space_read_sample(vorn::testdata::find_sample(root, "recover02.dxf"), true);
  const BlockRecord* model = document.block_records.get("*Model_Space");
  const BlockRecord* paper = document.block_records.get("*Paper_Space");
  ASSERT_TRUE(model && paper);
  for (const std::uint64_t viewport : {0x10Au, 0x10Bu}) {
    EXPECT_TRUE(space_lists(paper, viewport)) << std::hex << viewport;
    EXPECT_FALSE(space_lists(model, viewport)) << std::hex << viewport;
  }
  // Its layout names it, so the layout binds to it, not to *Paper_Space.
  const BlockRecord* first = document.block_records.get("*Paper_Space0");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->handle, 0x103u);
  EXPECT_EQ(first->layout, 0x102u);
  EXPECT_EQ(paper->layout, 0x108u);
  expect_owners_match_records(document);
}

}  // namespace
}  // namespace kestrand
