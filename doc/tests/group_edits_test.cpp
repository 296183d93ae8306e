// Kept-group edits: identity stripping, dropping grip records, grip records.
#include "vorn/doc/group_edits.h"

#include <gtest/gtest.h>

#include <tuple>

namespace vorn::doc {
namespace {

using Groups = std::vector<RawGroup>;

// strip_identity_groups edits the list in place. It drops the handle (code 5), the 330 references
// and whole 102 brace blocks, and keeps the other groups in order.
TEST(GroupEdits, StripIdentityGroups) {
  struct Case {
    bool inside_before;
    Groups in;
    Groups out;
    bool inside_after;
  };
  // An empty 102 text closes a block just like "}". Blocks do not nest: when already inside, "{B"
  // opens no second level, so one "}" is enough.
  const Case cases[] = {
      {false,
       {{"1A", 5},
        {"{ACAD_REACTORS", 102},
        {"2B", 330},
        {"}", 102},
        {"AcDbXrecord", 100},
        {"3C", 330},
        {"x", 1}},
       {{"AcDbXrecord", 100}, {"x", 1}},
       false},
      {false, {{"{A", 102}, {"x", 1}, {"", 102}, {"y", 1}}, {{"y", 1}}, false},
      {true, {{"x", 1}, {"{B", 102}, {"y", 1}, {"}", 102}, {"z", 1}}, {{"z", 1}}, false},
      {false, {{"{OPEN", 102}, {"x", 1}, {"y", 2}}, {}, true},
  };
  for (const Case& c : cases) {
    Groups groups = c.in;
    bool inside = c.inside_before;
    // The flag goes in and comes out, so a block left open in one list carries on into the next.
    strip_identity_groups(groups, inside);
    EXPECT_EQ(groups, c.out);
    EXPECT_EQ(inside, c.inside_after);
  }
}

TEST(GroupEdits, DropRecordsWithIds) {
  std::vector<Groups> records = {
      {{" 12 ", 1071}, {"a", 1}},
      {{"+12", 1071}},
      {{"12.0", 1071}},
      {{"012x", 1071}},
      {{"2147483648", 1071}},
      {{"12", 1070}},
      {},
      {{"13", 1071}},
  };
  std::vector<Groups> kept = records;
  const std::int32_t ids[] = {12};
  drop_records_with_ids(kept, ids);
  // Just the first two records go: " 12 " and "+12" both read as 12. Text that is no 32-bit
  // integer, another group code or an empty record never matches, and the survivors keep their
  // order.
  ASSERT_EQ(kept.size(), 6u);
  EXPECT_EQ(kept[0], records[2]);
  EXPECT_EQ(kept[5], records[7]);

  std::vector<Groups> untouched = records;
  drop_records_with_ids(untouched, {});
  EXPECT_EQ(untouched, records);
}

TEST(GroupEdits, GripLocationRecord) {
  // Coordinates this close to zero give no groups, but the id is still returned.
  auto [id, groups] = grip_location_record(-3, 1e-10, 0, -5e-10);
  EXPECT_EQ(id, -3);
  EXPECT_TRUE(groups.empty());
  auto [id2, groups2] = grip_location_record(-3, 1.5, 0, 2);
  EXPECT_EQ(id2, -3);
  Groups expected = {{"-3", 1071}, {"GRIPLOC", 300}, {"1.5", 11}, {"0", 21}, {"2", 31}};
  EXPECT_EQ(groups2, expected);
  auto [id3, groups3] = grip_location_record(7, 1e21, 1e-7, 0.1);
  // Numbers are written as plain decimals without an exponent. Index 2 is the first coordinate,
  // after the id and the tag.
  EXPECT_EQ(groups3[2].text, "1000000000000000000000");
  EXPECT_EQ(groups3[3].text, "0.0000001");
  EXPECT_EQ(groups3[4].text, "0.1");
  // One coordinate off zero is enough, whichever it is.
  for (const auto& [x, y, z] :
       {std::tuple{2e-9, 0.0, 0.0}, std::tuple{0.0, -2e-9, 0.0}, std::tuple{0.0, 0.0, 5.0}}) {
    SCOPED_TRACE(testing::Message() << x << " " << y << " " << z);
    EXPECT_EQ(grip_location_record(1, x, y, z).second.size(), 5u);
  }
}

}  // namespace
}  // namespace vorn::doc
