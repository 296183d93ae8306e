// LAYOUTPRINTCONFIG read from hand-written pairs.
#include <gtest/gtest.h>

#include "io/dxf/reader/section_reader/object_sub_readers.h"

namespace kestrand {
namespace {

ExtendedEntity read_config(std::string_view text) {
  auto opened = open_dxf_pair_stream(text);
  EXPECT_TRUE(opened.ok());
  auto stream = std::move(opened).value();
  CadResult<ExtendedEntity> read = read_layout_print_config(*stream);
  EXPECT_TRUE(read.ok());
  return read.ok() ? std::move(read).value() : ExtendedEntity();
}

TEST(ObjectLayoutPrintConfig, FlagWordAndCommonGroups) {
  const ExtendedEntity entity = read_config("5\n2A\n8\nSheets\n100\nAcDbLayoutPrintConfig\n93\n5\n0\nNEXT\n");
  EXPECT_EQ(entity.kind(), ExtendedEntity::Kind::LayoutPrintConfig);
  EXPECT_EQ(std::get<ExtendedLayoutPrintConfig>(entity.payload).value_93, 5);
  EXPECT_EQ(entity.common.handle, 0x2Au);
  EXPECT_EQ(entity.common.layer.view(), "Sheets");
  // A 93 whose text is no integer sets the flag word to 0.
  const ExtendedEntity reset = read_config("93\n5\n93\nx\n");
  EXPECT_EQ(std::get<ExtendedLayoutPrintConfig>(reset.payload).value_93, 0);
  // The flag word keeps all sixteen bits.
  const ExtendedEntity wide = read_config("93\n-24000\n");
  EXPECT_EQ(std::get<ExtendedLayoutPrintConfig>(wide.payload).value_93, -24000);
}

}  // namespace
}  // namespace kestrand
