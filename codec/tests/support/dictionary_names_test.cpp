// Dictionary name lookups and the sort-entities table update.
#include <gtest/gtest.h>

#include "support/dictionary_names.h"

namespace kestrand {
namespace {

TEST(DictionaryNames, AcadFieldName) {
  const std::pair<const char*, bool> cases[] = {
      {"ACAD_FIELD", true}, {"acad_field", true}, {"Acad_Field", true},
      {"ACAD_FIELDS", false}, {"ACAD_FIEL", false}, {"", false},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(is_acad_field_name(name), expected) << name;
}

TEST(DictionaryNames, LookupTakesTheFirstMatch) {
  Dictionary dictionary;
  dictionary.entries = {{"Alpha", 0x10}, {"ALPHA", 0x11}, {"\xC3\xA9t\xC3\xA9", 0x12}, {"beta", 0x13}};
  EXPECT_EQ(lookup_handle_by_name(dictionary, "alpha"), 0x10u);
  EXPECT_EQ(lookup_handle_by_name(dictionary, "BETA"), 0x13u);
  // Only ASCII letters fold, and lengths must agree.
  EXPECT_EQ(lookup_handle_by_name(dictionary, "\xC3\x89T\xC3\x89"), std::nullopt);
  EXPECT_EQ(lookup_handle_by_name(dictionary, "\xC3\xA9T\xC3\xA9"), 0x12u);
  EXPECT_EQ(lookup_handle_by_name(dictionary, "alph"), std::nullopt);
  EXPECT_EQ(lookup_handle_by_name(Dictionary{}, "alpha"), std::nullopt);
}

TEST(DictionaryNames, HardOwnedNamesStayASet) {
  Dictionary dictionary;
  dictionary.hard_owned_names = {"Alpha", "beta", "ALPHA"};
  EXPECT_TRUE(contains_name_ignoring_case(dictionary, "alpha"));
  EXPECT_FALSE(contains_name_ignoring_case(dictionary, "alph"));
  set_name_flag(dictionary, "alpha", true);  // every copy goes, one comes back
  EXPECT_EQ(dictionary.hard_owned_names, (std::vector<std::string>{"beta", "alpha"}));
  set_name_flag(dictionary, "BETA", false);
  EXPECT_EQ(dictionary.hard_owned_names, (std::vector<std::string>{"alpha"}));
  set_name_flag(dictionary, "gamma", false);
  EXPECT_EQ(dictionary.hard_owned_names, (std::vector<std::string>{"alpha"}));
}

// Setting a list of names in one pass leaves what setting them one by one
// leaves: each name once, in its last spelling, at the place of its last setting.
TEST(DictionaryNames, NamesSetInTurnMatchSettingOneByOne) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"a"},
      {"Alpha", "beta", "ALPHA"},
      {"x", "X", "x", "y", "Y", "z"},
      {"\xC3\xA9", "\xC3\x89", "e", "E"},
      {"same", "same", "same"},
  };
  for (const auto& names : cases) {
    Dictionary one_by_one;
    for (const std::string& name : names) set_name_flag(one_by_one, name, true);
    EXPECT_EQ(names_as_set_in_turn(names), one_by_one.hard_owned_names) << names.size();
  }
}

TEST(DictionaryNames, SetSortHandleKeepsOnePair) {
  SortEntsTable table;
  SortEntryIndex index;
  EXPECT_EQ(set_sort_handle(table, index, 0x30, 0x31), std::nullopt);
  EXPECT_EQ(set_sort_handle(table, index, 0x40, 0x41), std::nullopt);
  EXPECT_EQ(set_sort_handle(table, index, 0x30, 0x50), 0x31u);
  EXPECT_EQ(set_sort_handle(table, index, 0x30, 0x60), 0x50u);
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected{{0x30, 0x60}, {0x40, 0x41}};
  EXPECT_EQ(table.entries, expected);
}

TEST(DictionaryNames, SetSortHandleIndexesPairsAlreadyListed) {
  // A table that already holds pairs is indexed from them on the first update.
  SortEntsTable table;
  table.entries = {{0x30, 0x31}, {0x40, 0x41}};
  SortEntryIndex index;
  EXPECT_EQ(set_sort_handle(table, index, 0x40, 0x52), 0x41u);
  EXPECT_EQ(set_sort_handle(table, index, 0x60, 0x61), std::nullopt);
  EXPECT_EQ(set_sort_handle(table, index, 0x30, 0x53), 0x31u);
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected{{0x30, 0x53}, {0x40, 0x52}, {0x60, 0x61}};
  EXPECT_EQ(table.entries, expected);
}

}  // namespace
}  // namespace kestrand
