/*
 * Checks the order in which named records are sorted and the map that lists converted entries by
 * handle. A record's rank comes from a list of fixed names first, then from its place in the
 * file's listing, and ties keep the order they had. Names are compared without regard to ASCII
 * case.
 */
#include <gtest/gtest.h>

#include "dxf/tables/table_order_p.h"
#include "retention_fixture.h"

namespace vorn::io::testing {
namespace {

// Sorts its own copy of names and returns it; the last argument of the sort picks the name out of
// a record, which here is the string itself.
std::vector<std::string> ranked(std::vector<std::string> names, std::vector<std::string> fixed,
                                std::vector<std::string> file) {
  sort_by_table_order(names, fixed, build_order_map(file),
                      [](const std::string& s) -> const std::string& { return s; });
  return names;
}

TEST(NameRank, RanksByFixedNamesThenFileListingThenKeepsTheRest) {
  EXPECT_EQ(ranked({"B", "a", "C"}, {}, {"c", "A"}), (std::vector<std::string>{"C", "a", "B"}));
  EXPECT_EQ(ranked({"Dashed", "BYLAYER", "byblock"}, {"ByBlock", "ByLayer"}, {"Dashed"}),
            (std::vector<std::string>{"byblock", "BYLAYER", "Dashed"}));
  const struct {
    std::vector<std::string> records, fixed, file, sorted;
  } cases[] = {
      // The fixed names lead whatever their spelling or listing.
      {{"Continuous", "BYLAYER", "Dashed", "ByBlock"},
       {"ByBlock", "ByLayer"},
       {"Continuous", "BYLAYER", "Dashed", "ByBlock"},
       {"ByBlock", "BYLAYER", "Continuous", "Dashed"}},
      // A name listed twice sorts by its first listing.
      {{"B", "walls"}, {}, {"Walls", "B", "WALLS"}, {"walls", "B"}},
      // Unlisted records follow the listed ones and keep their own order.
      {{"x", "B", "y", "a"}, {}, {"a", "B"}, {"a", "B", "x", "y"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ranked(c.records, c.fixed, c.file), c.sorted);
  // Only ASCII letters fold: an accented capital and its small letter differ.
  const OrderMap map = build_order_map(std::vector<std::string>{"\xC3\x89tage"});
  // The key is a group and a position inside it: 1 for a name the file lists, here at position 0,
  // and 2 for a name found in neither list.
  EXPECT_EQ(table_order_key("\xC3\x89TAGE", {}, map), (TableOrderKey{1, 0}));
  EXPECT_EQ(table_order_key("\xC3\xA9tage", {}, map), (TableOrderKey{2, 0}));
  EXPECT_EQ(table_order_key(" \xC3\x89tage", {}, map), (TableOrderKey{2, 0}));  // not trimmed
}

TEST(NameRank, HandleOrderedMap) {
  // Three of the six entries drop out: FF is excluded, and convert refuses ZZ and 0 because they
  // give no nonzero handle. The rest come out by numeric value, 2, 10, 1A.
  const std::unordered_map<HandleKey, std::string> entries{
      {"1A", "a"}, {"2", "b"}, {"ZZ", "c"}, {"0", "d"}, {"FF", "e"}, {"10", "f"}};
  const std::unordered_set<HandleKey> excluded{"FF"};
  const auto convert = [](const HandleKey& key,
                          const std::string& value) -> std::optional<std::pair<std::uint64_t, std::string>> {
    const auto handle = nonzero_handle(key);
    if (!handle) return std::nullopt;
    return std::pair{*handle, value};
  };
  const auto map = handle_ordered_map(entries, excluded, convert, 100);
  EXPECT_EQ(map, (std::map<doc::Handle, std::string>{{doc::Handle{0x2}, "b"}, {doc::Handle{0x10}, "f"},
                                                      {doc::Handle{0x1A}, "a"}}));
  // The last argument caps the number of entries, so two of the three usable ones remain.
  EXPECT_EQ(handle_ordered_map(entries, excluded, convert, 2).size(), 2u);
}

}  // namespace
}  // namespace vorn::io::testing
