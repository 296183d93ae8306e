/*
 * Checks the sentence that tells the user how many records an import left out and in which
 * sections they stood.
 */
#include <gtest/gtest.h>

#include "retention_fixture.h"

namespace vorn::io::testing {
namespace {

TEST(LeftOutRecords, NoticeNamesEveryPlace) {
  EXPECT_FALSE(left_out_records_notice({}));
  // A place with a count of zero gives no notice, just like an empty list.
  EXPECT_FALSE(left_out_records_notice({{"BLOCKS", 0}}));
  EXPECT_EQ(left_out_records_notice({{"ENTITIES", 1}}),
            std::optional<std::string>("DXF: 1 record was out of place or unreadable, so it was left out (1 in ENTITIES)."));
  EXPECT_EQ(left_out_records_notice({{"(no section)", 2}, {"BLOCKS", 3}}),
            std::optional<std::string>("DXF: 5 records were out of place or unreadable, so they were left out (2 "
                                       "outside any section, 3 in BLOCKS)."));
  // Counts saturate instead of wrapping.
  const auto huge = left_out_records_notice({{"BLOCKS", UINT64_MAX}, {"ENTITIES", 2}});
  // UINT64_MAX plus 2 would wrap to 1; the total stays at the maximum instead.
  ASSERT_TRUE(huge);
  EXPECT_NE(huge->find("DXF: 18446744073709551615 records were"), std::string::npos);
}

}  // namespace
}  // namespace vorn::io::testing
