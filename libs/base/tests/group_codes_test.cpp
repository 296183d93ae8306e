// The value type of every DXF group code, swept over the whole range of codes
// so that each range's first and last code and its neighbours are checked.
#include "vorn/base/group_codes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace vorn {
namespace {

TEST(GroupCodes, EveryCodeHasTheTypeOfItsRange) {
  using K = GroupValueKind;
  struct Range {
    std::int32_t first;
    std::int32_t last;
    GroupValueKind kind;
  };
  const Range ranges[] = {
      {0, 9, K::String},        {10, 59, K::Double},      {60, 79, K::Int16},       {90, 99, K::Int32},
      {100, 109, K::String},    {110, 149, K::Double},    {160, 169, K::Int64},     {170, 179, K::Int16},
      {210, 239, K::Double},    {270, 279, K::Int16},     {280, 289, K::Int8},      {290, 299, K::Bool},
      {300, 309, K::String},    {310, 319, K::Binary},    {320, 369, K::Handle},    {370, 389, K::Int16},
      {390, 399, K::Handle},    {400, 409, K::Int16},     {410, 419, K::String},    {420, 429, K::Int32},
      {430, 439, K::String},    {440, 459, K::Int32},     {460, 469, K::Double},    {470, 479, K::String},
      {480, 481, K::Handle},    {999, 999, K::String},    {1000, 1003, K::String},  {1004, 1004, K::Binary},
      {1005, 1005, K::Handle},  {1006, 1009, K::String},  {1010, 1059, K::Double},  {1060, 1070, K::Int16},
      {1071, 1071, K::Int32},
  };
  for (std::int32_t code = -2; code <= 1100; ++code) {
    GroupValueKind expected = K::Unknown;
    for (const Range& range : ranges)
      if (code >= range.first && code <= range.last) expected = range.kind;
    EXPECT_EQ(group_value_kind(code), expected) << code;
  }
  EXPECT_EQ(group_value_kind(INT32_MIN), K::Unknown);
  EXPECT_EQ(group_value_kind(INT32_MAX), K::Unknown);
  static_assert(group_value_kind(1071) == K::Int32);
  // The binary pair readers switch on the numbers.
  const std::pair<GroupValueKind, int> numbers[] = {
      {K::Unknown, 0}, {K::String, 1}, {K::Bool, 2},   {K::Int8, 3},    {K::Int16, 4},
      {K::Int32, 5},   {K::Int64, 6},  {K::Double, 7}, {K::Binary, 9}, {K::Handle, 10},
  };
  for (const auto& [kind, number] : numbers) EXPECT_EQ(static_cast<int>(kind), number);
}

}  // namespace
}  // namespace vorn
