/*
 * Checks the position that is kept while DXF pairs are read: the current record's type and handle,
 * and the byte offset and line where the pair starts. A pair with code 0 opens a record and clears
 * the handle, and a later handle pair fills it in. The first two tests drive the tracking function
 * directly and advance the line counter themselves before each call; the last lets the text reader
 * do both.
 */
#include "io/dxf/dxf_record_context.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrand {
namespace {

TEST(DxfRecordContext, FollowsRecordsAndTheirHandles) {
  struct Step {
    std::int32_t code;
    std::string text;
    std::optional<std::string> type;
    std::optional<std::uint64_t> handle;
  };
  // The steps share one cursor, so their order matters. An unreadable handle clears the previous
  // one, as XYZ does after 1F. In DIMSTYLE the handle comes from 105 and code 5 is ignored; the
  // match is case-sensitive, so in dimstyle code 5 counts again.
  const std::vector<Step> steps = {
      {0, "LINE", "LINE", std::nullopt},
      {5, "2A", "LINE", 0x2A},
      {8, "0", "LINE", 0x2A},
      {0, "CIRCLE", "CIRCLE", std::nullopt},
      {5, " +1f ", "CIRCLE", 0x1F},
      {5, "XYZ", "CIRCLE", std::nullopt},
      {0, "DIMSTYLE", "DIMSTYLE", std::nullopt},
      {105, "1F", "DIMSTYLE", 0x1F},
      {5, "77", "DIMSTYLE", 0x1F},
      {0, "dimstyle", "dimstyle", std::nullopt},
      {5, "77", "dimstyle", 0x77},
      {105, "FFFFFFFFFFFFFFFFF", "dimstyle", std::nullopt},
  };
  DxfTextCursor reader;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    reader.line_counter += 2;
    const DxfPair pair = parse_group_value(steps[i].code, steps[i].text);
    track_record_context(reader, pair, 100 * i);
    EXPECT_EQ(reader.position.record_type, steps[i].type);
    EXPECT_EQ(reader.position.handle, steps[i].handle);
    EXPECT_EQ(reader.position.byte_offset, 100 * i);
    EXPECT_EQ(reader.position.line, reader.line_counter - 1);
  }
}

TEST(DxfRecordContext, LineCountsFromTheGroupCodeLine) {
  DxfTextCursor reader;
  reader.line_counter = 2;
  track_record_context(reader, parse_group_value(0, "SECTION"), 0);
  EXPECT_EQ(reader.position.line, 1u);
  reader.line_counter = 0;
  track_record_context(reader, parse_group_value(2, "HEADER"), 9);
  EXPECT_EQ(reader.position.line, 0u);
  EXPECT_EQ(reader.position.byte_offset, 9u);
  EXPECT_EQ(reader.position.record_type, "SECTION");
}

// The ASCII reader keeps the context as it reads: after each pair its
// position names the pair's code line and start byte, the record and handle.
TEST(DxfRecordContext, TheTextReaderTracksEachPair) {
  const std::string text = "0\nLINE\n5\n2A\n0\nDIMSTYLE\n105\n1F\n5\n77\n";
  DxfTextReader reader(text);
  struct Expected {
    std::uint64_t byte_offset;
    std::uint64_t line;
    std::string type;
    std::optional<std::uint64_t> handle;
  };
  // Each offset adds the bytes of the pairs before it, line ends included: "0\nLINE\n" has 7 bytes
  // and "5\n2A\n" has 5, so the third pair starts at 12.
  const Expected expected[] = {
      {0, 1, "LINE", std::nullopt}, {7, 3, "LINE", 0x2A}, {12, 5, "DIMSTYLE", std::nullopt},
      {23, 7, "DIMSTYLE", 0x1F},    {30, 9, "DIMSTYLE", 0x1F},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.byte_offset);
    PairResult pair = reader.next_group_pair();
    ASSERT_TRUE(pair.ok());
    ASSERT_TRUE(pair.value().has_value());
    const ReaderPosition position = reader.position();
    EXPECT_EQ(position.byte_offset, e.byte_offset);
    EXPECT_EQ(position.line, e.line);
    EXPECT_EQ(position.record_type, e.type);
    EXPECT_EQ(position.handle, e.handle);
  }
}

}  // namespace
}  // namespace kestrand
