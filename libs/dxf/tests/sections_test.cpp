#include "vorn/dxf/sections.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace vorn::dxf {
namespace {

using namespace vorn::dxf::testing;

TEST(IndexSections, FindsNamesAndBodies) {
  const std::vector<DxfTag> tags = {
      text(0, "SECTION"), text(2, "HEADER"),   text(9, "$ACADVER"), text(1, "AC1015"),
      text(0, "ENDSEC"),  text(0, "SECTION"),  text(2, "ENTITIES"), text(0, "LINE"),
      text(8, "0"),       text(0, "ENDSEC"),   text(0, "EOF"),
  };
  const auto sections = index_sections(tags);
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].name, "HEADER");
  ASSERT_EQ(sections[0].tags.size(), 2u);
  EXPECT_EQ(sections[0].tags[0], text(9, "$ACADVER"));
  EXPECT_EQ(sections[1].name, "ENTITIES");
  ASSERT_EQ(sections[1].tags.size(), 2u);
  EXPECT_EQ(sections[1].tags[1], text(8, "0"));
}

TEST(IndexSections, OddNamesAndEndings) {
  // Name under group 3: empty name, the body still starts after that tag.
  const std::vector<DxfTag> group3 = {text(0, "SECTION"), text(3, "X"), text(1, "a"), text(0, "ENDSEC")};
  auto sections = index_sections(group3);
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].name, "");
  EXPECT_EQ(sections[0].tags.size(), 1u);

  // A numeric name tag gives the empty name too.
  const std::vector<DxfTag> numeric = {text(0, "SECTION"), real(2, 1.0), text(0, "ENDSEC")};
  sections = index_sections(numeric);
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].name, "");

  // A last section without ENDSEC runs to EOF, or to the end of the list.
  const std::vector<DxfTag> to_eof = {text(0, "SECTION"), text(2, "BLOCKS \t"), text(0, "BLOCK"), text(0, "EOF"),
                                      text(0, "JUNK")};
  sections = index_sections(to_eof);
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].name, "BLOCKS");
  EXPECT_EQ(sections[0].tags.size(), 1u);
  // Only trailing white space leaves the name.
  const std::vector<DxfTag> leading = {text(0, "SECTION"), text(2, " \xC2\xA0NAME \t"), text(0, "ENDSEC")};
  sections = index_sections(leading);
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].name, " \xC2\xA0NAME");
  const std::vector<DxfTag> to_end = {text(0, "SECTION"), text(2, "BLOCKS"), text(0, "BLOCK"), text(0, "ENDBLK")};
  sections = index_sections(to_end);
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].tags.size(), 2u);

  // Trailing space still opens a section, a leading one does not; nothing nests.
  const std::vector<DxfTag> spaced = {text(0, "SECTION "), text(2, "A"),      text(0, "SECTION"), text(2, "B"),
                                      text(0, "ENDSEC"),   text(0, " SECTION"), text(2, "C"),       text(0, "ENDSEC")};
  sections = index_sections(spaced);
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].name, "A");
  EXPECT_EQ(sections[0].tags.size(), 2u);

  // A SECTION as the last tag gives an empty body.
  const std::vector<DxfTag> lone = {text(0, "SECTION")};
  sections = index_sections(lone);
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_TRUE(sections[0].tags.empty());
  EXPECT_TRUE(index_sections({}).empty());
}

TEST(SplitRecords, RecordsRunToTheNextCodeZero) {
  const std::vector<DxfTag> tags = {text(5, "1A"), text(0, "LINE"), text(8, "0"), text(0, "CIRCLE")};
  const auto starts = record_starts(tags);
  EXPECT_EQ(starts, (std::vector<std::size_t>{1, 3}));
  const auto records = split_records(tags, starts);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].type_name, "LINE");
  ASSERT_EQ(records[0].tags.size(), 1u);
  EXPECT_EQ(records[0].tags[0], text(8, "0"));
  EXPECT_EQ(records[1].type_name, "CIRCLE");
  EXPECT_TRUE(records[1].tags.empty());

  EXPECT_TRUE(record_starts({}).empty());
  EXPECT_TRUE(split_records({}, {}).empty());
  // Starts that do not fit the tags give empty records instead of reading past them.
  const std::vector<std::size_t> stale = {3, 9};
  const auto odd = split_records(std::span<const DxfTag>(tags).first(2), stale);
  ASSERT_EQ(odd.size(), 2u);
  EXPECT_EQ(odd[0].type_name, "");
  EXPECT_TRUE(odd[0].tags.empty());
  EXPECT_TRUE(odd[1].tags.empty());
}

TEST(SplitRecords, TypeNameIsUntrimmed) {
  const std::vector<DxfTag> tags = {text(0, " LINE \t"), text(8, "0")};
  const auto records = split_records(tags, record_starts(tags));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].type_name, " LINE \t");
}

TEST(SplitRecords, NumericCodeZeroTagsStartRecordsToo) {
  const std::vector<DxfTag> tags = {integer(0, 7), text(1, "x")};
  const auto records = split_records(tags, record_starts(tags));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].type_name, "7");
  EXPECT_EQ(records[0].tags.size(), 1u);
}

}  // namespace
}  // namespace vorn::dxf
