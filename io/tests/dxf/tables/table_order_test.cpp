#include <gtest/gtest.h>

#include "dxf/tables/table_order_p.h"

namespace vorn::io {
namespace {

std::vector<std::string> sorted(std::vector<std::string> records, std::vector<std::string> priority,
                                std::vector<std::string> file) {
  // As the import does: a table the file lists no names for keeps its order.
  if (file.empty()) return records;
  sort_by_table_order(records, priority, build_order_map(file),
                      [](const std::string& s) -> const std::string& { return s; });
  return records;
}

TEST(TableOrder, PriorityNamesThenFileOrderThenTheRest) {
  EXPECT_EQ(sorted({"Continuous", "ByLayer", "ByBlock", "Dashed"}, {"ByBlock", "ByLayer"},
                   {"Continuous", "BYLAYER", "Dashed", "ByBlock"}),
            (std::vector<std::string>{"ByBlock", "ByLayer", "Continuous", "Dashed"}));
  // Priority names match ignoring case, as the table spells them.
  EXPECT_EQ(sorted({"Continuous", "BYLAYER", "byblock", "Dashed"}, {"ByBlock", "ByLayer"},
                   {"Continuous", "BYLAYER", "Dashed", "byblock"}),
            (std::vector<std::string>{"byblock", "BYLAYER", "Continuous", "Dashed"}));
  // A name listed twice sorts by its first listing; unlisted records keep their order after the listed ones.
  EXPECT_EQ(sorted({"Defpoints", "Doors", "0", "Walls", "Extra"}, {}, {"Walls", "0", "Doors", "WALLS"}),
            (std::vector<std::string>{"Walls", "0", "Doors", "Defpoints", "Extra"}));
  // A record matching a name listed twice takes the first listing's place.
  EXPECT_EQ(sorted({"B", "a"}, {}, {"A", "B", "a"}), (std::vector<std::string>{"a", "B"}));
  // Only A to Z fold: a capital E with acute accent is not its small form.
  EXPECT_EQ(sorted({"\xC3\xA9tage", "Zone", "\xC3\x89tage"}, {}, {"Zone", "\xC3\x89TAGE"}),
            (std::vector<std::string>{"Zone", "\xC3\x89tage", "\xC3\xA9tage"}));
  EXPECT_EQ(sorted({"B", "A"}, {}, {}), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(sorted({"B"}, {}, {"A", "B"}), (std::vector<std::string>{"B"}));
}

}  // namespace
}  // namespace vorn::io
