// The names block records are written under in DWG: the active layout's
// block is "*Paper_Space", the block that held that name takes the active
// block's old name, and anonymous names lose their numbers.
#include <gtest/gtest.h>

#include <string>

#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

namespace kestrand {
namespace {

BlockRecord block_named(std::string name, std::uint64_t handle, bool anonymous) {
  BlockRecord record = BlockRecord::named(std::move(name));
  record.handle = handle;
  record.is_anonymous = anonymous;
  return record;
}

TEST(DwgBlockRecordName, PaperSpaceSwapAndAnonymousNumbers) {
  Table<BlockRecord> records;
  records.insert(block_named("*Paper_Space3", 0x30, false));
  records.insert(block_named("*PAPER_SPACE", 0x31, false));
  const std::uint64_t active = 0x30;
  struct Case {
    std::string name;
    bool anonymous;
    std::string written;
  };
  const Case cases[] = {
      {"*Paper_Space5", false, "*Paper_Space5"}, {"*U12", true, "*U"},       {"*D7", true, "*D"},
      {"*X", true, "*X"},                         {"*U12A", true, "*U12A"},   {"*A_1", true, "*A_1"},
      {"*123", true, "*"},                        {"*U12", false, "*U12"},    {"Plain", true, "Plain"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dwg_block_record_name(records, block_named(c.name, 0x40, c.anonymous), active), c.written) << c.name;
  }
  EXPECT_EQ(dwg_block_record_name(records, *records.get("*Paper_Space3"), active), "*Paper_Space");
  EXPECT_EQ(dwg_block_record_name(records, *records.get("*PAPER_SPACE"), active), "*Paper_Space3");
  // Without an active layout block the plain name stays.
  EXPECT_EQ(dwg_block_record_name(records, *records.get("*PAPER_SPACE"), 0), "*PAPER_SPACE");
}

}  // namespace
}  // namespace kestrand
