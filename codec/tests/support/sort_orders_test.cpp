// The orderings handed to stable sorts.
#include "support/sort_orders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kestrand {
namespace {

// Checks four comparison functions, three by running them through std::stable_sort and one by
// direct calls in both directions. Items that compare equal must keep their input order, so the
// expected results depend on how the inputs are listed. For the direct calls, false both ways
// means that two names tie.
CadObject scale(std::uint64_t handle) {
  Scale s;
  s.common.handle = handle;
  return s;
}

TEST(SortOrders, ObjectsByHandlePosition) {
  // 0x30 and 0x40 have no position, so they go after the placed objects in their input order.
  const std::unordered_map<std::uint64_t, std::uint64_t> positions = {{0x20, 0}, {0x10, 1}};
  std::vector<CadObject> objects = {scale(0x10), scale(0x30), scale(0x20), scale(0x40)};
  std::stable_sort(objects.begin(), objects.end(),
                   [&](const CadObject& a, const CadObject& b) { return order_by_handle_position(positions, a, b); });
  std::vector<std::uint64_t> handles;
  for (const CadObject& o : objects) handles.push_back(o.handle());
  EXPECT_EQ(handles, (std::vector<std::uint64_t>{0x20, 0x10, 0x30, 0x40}));
}

TEST(SortOrders, MappedValuesKeepUnkeyedItemsLast) {
  const std::unordered_map<std::uint32_t, std::uint64_t> values = {{7, 5}, {8, 1}};
  using Item = std::pair<int, std::optional<std::uint32_t>>;
  std::vector<Item> items = {{0, std::nullopt}, {1, 7}, {2, 99}, {3, 8}, {4, std::nullopt}};
  std::stable_sort(items.begin(), items.end(),
                   [&](const Item& a, const Item& b) { return order_by_mapped_value(values, a.second, b.second); });
  std::vector<int> order;
  for (const Item& item : items) order.push_back(item.first);
  // Key 8 maps to 1 and key 7 to 5, so item 3 precedes item 1; key 99 has no mapping and ties with
  // the items that have no key.
  EXPECT_EQ(order, (std::vector<int>{3, 1, 0, 2, 4}));
}

TEST(SortOrders, KeyThenName) {
  using Pair = std::pair<std::uint64_t, std::string>;
  std::vector<Pair> pairs = {{1, "B"}, {1, "AB"}, {0, "Z"}, {1, "A"}, {1, "\xC3\x84"}};
  std::stable_sort(pairs.begin(), pairs.end(), order_by_key_then_name);
  // Names compare as unsigned bytes: 0xC3 sorts after B, and A comes before AB as its prefix.
  EXPECT_EQ(pairs, (std::vector<Pair>{{0, "Z"}, {1, "A"}, {1, "AB"}, {1, "B"}, {1, "\xC3\x84"}}));
}

TEST(SortOrders, DirectoryEntries) {
  // The shorter name goes first, 4 units against 6, even though alpha1 would lead alphabetically.
  EXPECT_TRUE(order_directory_entries("Zeta", "alpha1"));
  EXPECT_FALSE(order_directory_entries("alpha1", "Zeta"));
  // Names that differ only in case tie, so neither direction is true.
  EXPECT_FALSE(order_directory_entries("abc", "ABC"));
  EXPECT_FALSE(order_directory_entries("ABC", "abc"));
  EXPECT_TRUE(order_directory_entries("abc", "abd"));
  // A character of two UTF-8 bytes (e acute) is one unit, so it sorts before "ab".
  EXPECT_TRUE(order_directory_entries("\xC3\xA9", "ab"));
  EXPECT_FALSE(order_directory_entries("ab", "\xC3\xA9"));
  // A character above U+FFFF counts two units.
  EXPECT_TRUE(order_directory_entries("ab", "a\xF0\x9F\x98\x80"));
  EXPECT_FALSE(order_directory_entries("a\xF0\x9F\x98\x80", "ab"));
}

}  // namespace
}  // namespace kestrand
