#include "io/dxf/dxf_record_context.h"

#include <gtest/gtest.h>

namespace kestrand {
namespace {

TEST(DxfRecordContext, FollowsRecordsAndTheirHandles) {
  struct Step {
    std::int32_t code;
    std::string text;
    std::optional<std::string> type;
    std::optional<std::uint64_t> handle;
  };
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
  DxfRecordContext context;
  std::uint64_t lines = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    lines += 2;
    const DxfPair pair = parse_group_value(steps[i].code, steps[i].text);
    track_record_context(context, lines, pair, 100 * i);
    EXPECT_EQ(context.record_type, steps[i].type);
    EXPECT_EQ(context.record_handle, steps[i].handle);
    EXPECT_EQ(context.position, 100 * i);
    EXPECT_EQ(context.line, lines - 1);
  }
}

TEST(DxfRecordContext, LineCountsFromTheGroupCodeLine) {
  DxfRecordContext context;
  track_record_context(context, 2, parse_group_value(0, "SECTION"), 0);
  EXPECT_EQ(context.line, 1u);
  track_record_context(context, 0, parse_group_value(2, "HEADER"), 9);
  EXPECT_EQ(context.line, 0u);
  EXPECT_EQ(context.position, 9u);
  EXPECT_EQ(context.record_type, "SECTION");
}

}  // namespace
}  // namespace kestrand
