// The size range checks of the DWG file structures.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "io/dwg/dwg_file_structure.h"

namespace kestrand {
namespace {

// Checks that a size within its range comes back as the value, and that one outside becomes an
// error naming the size and the range. Both ends of a range belong to it: 4194304 passes against
// an upper end of 4194304 and 4194305 does not. The 64-bit check also puts its last argument in
// place of the {} in the label.
TEST(SizeChecks, SixtyFourBitSizes) {
  EXPECT_EQ(check_size_in_range_u64("AC18 section '{}' page size", 4194304, {0, 4194304}, "X").value(), 4194304u);
  EXPECT_EQ(check_size_in_range_u64("AC18 section '{}' page size", 4194305, {0, 4194304}, "X").error().text(),
            "AC18 section 'X' page size 4194305 is outside the accepted range 0..=4194304 bytes");
  EXPECT_EQ(check_size_in_range_u64("AC21 section '{}' page total", UINT64_MAX, {0, 1073741824}, "S").error().text(),
            "AC21 section 'S' page total 18446744073709551615 is outside the accepted range 0..=1073741824 bytes");
  EXPECT_EQ(check_size_in_range_u64("AC21 page map compressed size", 0, {1, 16777216}).error().text(),
            "AC21 page map compressed size 0 is outside the accepted range 1..=16777216 bytes");
  EXPECT_TRUE(check_size_in_range_u64("AC21 section '{}' page total", 0, {0, 1073741824}, "Empty").ok());
}

TEST(SizeChecks, ThirtyTwoBitSizes) {
  EXPECT_EQ(check_size_in_range_i32("AC18 page map decompressed size", 16777216, {1, 16777216}).value(), 16777216u);
  EXPECT_EQ(check_size_in_range_i32("AC18 section map decompressed size", 0, {1, 16777216}).error().text(),
            "AC18 section map decompressed size 0 is outside the accepted range 1..=16777216 bytes");
  // The sign has to survive into the message: read as unsigned, -1 would print as 4294967295.
  EXPECT_EQ(check_size_in_range_i32("size", -1, {0, 10}).error().text(),
            "size -1 is outside the accepted range 0..=10 bytes");
  // message() adds the error category before the wording that text() gives.
  EXPECT_EQ(check_size_in_range_i32("size", -1, {0, 10}).error().message(),
            "Invalid file format: size -1 is outside the accepted range 0..=10 bytes");
}

}  // namespace
}  // namespace kestrand
