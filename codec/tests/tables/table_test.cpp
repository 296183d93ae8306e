#include "tables/table.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include <string>
#include <vector>

using kestrand::Table;

namespace {

struct Rec {
  std::string name;
  uint64_t handle = 0;
};

}  // namespace

TEST(NameKey, FullUnicodeUpperCase) {
  EXPECT_EQ(kestrand::name_key("Straße"), "STRASSE");
  EXPECT_EQ(kestrand::name_key("abc-1_z"), "ABC-1_Z");
  EXPECT_EQ(kestrand::name_key("слой"), "СЛОЙ");
  EXPECT_EQ(kestrand::name_key(""), "");
  // Ill-formed UTF-8 never fails.
  EXPECT_FALSE(kestrand::name_key(std::string("a\xff\xfe")).empty());
}

TEST(Table, LookupIgnoresUnicodeCaseAndRefusesDuplicates) {
  Table<Rec> table;
  ASSERT_TRUE(table.add({"Straße", 1}).ok());
  ASSERT_NE(table.get("STRASSE"), nullptr);
  ASSERT_NE(table.get("strasse"), nullptr);
  EXPECT_EQ(table.get("strasse")->handle, 1u);
  auto refused = table.add({"STRASSE", 2});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "Entry 'STRASSE' already exists in table");
  EXPECT_EQ(table.size(), 1u);

  ASSERT_TRUE(table.add({"ABC", 3}).ok());
  auto abc = table.add({"abc", 4});
  ASSERT_FALSE(abc.ok());
  EXPECT_EQ(abc.error().message, "Entry 'abc' already exists in table");
  EXPECT_EQ(table.get("Abc")->handle, 3u);
  EXPECT_TRUE(table.contains("aBc"));
  EXPECT_FALSE(table.contains("abcd"));
}

TEST(Table, AddDisambiguatedSuffixes) {
  Table<Rec> table;
  table.add_disambiguated({"*Active", 1});
  table.add_disambiguated({"*Active", 0x2A});
  table.add_disambiguated({"*Active", 0x2A});
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table.entries()[1].first, std::string("*ACTIVE\0" "2A", 10));
  EXPECT_EQ(table.entries()[2].first, std::string("*ACTIVE\0" "42-1", 12));
  EXPECT_EQ(table.get("*active")->handle, 1u);

  Table<Rec> five;
  for (int i = 0; i < 5; ++i) five.add_disambiguated({"N" + std::to_string(i), 0});
  five.add_disambiguated({"n0", 0});
  EXPECT_EQ(five.entries()[5].first, std::string("N0\0" "5", 4));
  EXPECT_FALSE(five.has_stale_keys());
}

// Many records of one name and one handle (a damaged file's viewports): each
// takes the lowest free numbered key, also after keys were removed or taken
// out, and filing them stays linear in the records.
TEST(Table, ManyRecordsOfOneNameAndHandleTakeTheLowestFreeSuffix) {
  constexpr std::size_t kRecords = 10'000;
  Table<Rec> table;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < kRecords; ++i) table.add_disambiguated({"*Active", 0x2A});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(table.size(), kRecords);
  const auto numbered = [](std::size_t n) { return std::string("*ACTIVE\0" "42-", 11) + std::to_string(n); };
  EXPECT_EQ(table.entries()[0].first, "*ACTIVE");
  EXPECT_EQ(table.entries()[1].first, std::string("*ACTIVE\0" "2A", 10));
  for (const std::size_t i : {std::size_t{2}, std::size_t{3}, kRecords - 1}) EXPECT_EQ(table.entries()[i].first, numbered(i - 1));
  EXPECT_LT(seconds, 3.0);

  // A removed key is free again for the next record.
  ASSERT_TRUE(table.remove_key(numbered(5)));
  table.add_disambiguated({"*active", 0x2A});
  EXPECT_EQ(table.entries().back().first, numbered(5));
  table.add_disambiguated({"*active", 0x2A});
  EXPECT_EQ(table.entries().back().first, numbered(kRecords - 1));
  // So are the keys of a table emptied.
  Table<Rec> refiled;
  for (int i = 0; i < 4; ++i) refiled.add_disambiguated({"V", 7});
  EXPECT_EQ(refiled.entries().back().first, std::string("V\0" "7-2", 5));
  refiled.take_entries();
  refiled.add_disambiguated({"V", 7});
  refiled.add_disambiguated({"V", 7});
  refiled.add_disambiguated({"V", 7});
  EXPECT_EQ(refiled.entries().back().first, std::string("V\0" "7-1", 5));
}

// Random adds of a few names and handles mixed with every operation that
// frees or re-keys entries: each added record gets the key a search from the
// plain key and then from number 1 over the keys held at that moment gives.
TEST(Table, AddDisambiguatedTakesTheKeyASearchFromOneGives) {
  const auto searched_key = [](const Table<Rec>& table, const Rec& record) {
    std::string key = kestrand::name_key(record.name);
    if (!table.contains_key(key)) return key;
    const std::string base = key + '\0';
    std::string candidate = base + (record.handle != 0 ? kestrand::table_detail::hex_upper(record.handle)
                                                       : std::to_string(table.size()));
    for (uint64_t n = 1; table.contains_key(candidate); ++n) {
      candidate = base + std::to_string(record.handle) + "-" + std::to_string(n);
    }
    return candidate;
  };
  const std::vector<Rec> kinds = {{"Vp", 5}, {"VP", 5}, {"vp", 0x2A}, {"Vp", 0}, {"W", 5}};
  std::mt19937 random(531);
  Table<Rec> table;
  for (int step = 0; step < 4000; ++step) {
    const unsigned op = random() % 100;
    if (op < 70 || table.empty()) {
      const Rec record = kinds[random() % kinds.size()];
      const std::string expected = searched_key(table, record);
      table.add_disambiguated(record);
      ASSERT_EQ(table.entries().back().first, expected) << "step " << step;
    } else if (op < 85) {
      ASSERT_TRUE(table.remove_key(table.entries()[random() % table.size()].first));
    } else if (op < 90) {
      table.file_all({kinds[random() % kinds.size()]});
    } else if (op < 94) {
      // Rename one plain-keyed record, then re-key the stale entries.
      if (Rec* record = table.get_mut(random() % 2 != 0 ? "Vp" : "W")) record->name = random() % 2 != 0 ? "W" : "Vp";
      table.rebuilt();
    } else if (op < 97) {
      // Empty the table and file every other record again.
      std::vector<Table<Rec>::Entry> taken = table.take_entries();
      for (std::size_t i = 0; i < taken.size(); i += 2) {
        const std::string expected = searched_key(table, taken[i].second);
        table.add_disambiguated(taken[i].second);
        ASSERT_EQ(table.entries().back().first, expected) << "step " << step;
      }
    } else {
      // A copy goes on as the table would.
      Table<Rec> copy = table;
      table = std::move(copy);
    }
  }
}

TEST(Table, InsertReplacesInPlaceOrAppends) {
  Table<Rec> table;
  table.insert({"A", 1});
  table.insert({"B", 2});
  table.insert({"a", 3});
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table.entries()[0].first, "A");
  EXPECT_EQ(table.entries()[0].second.name, "a");
  EXPECT_EQ(table.entries()[0].second.handle, 3u);
}

TEST(Table, RenameThroughGetMutAndRebuild) {
  Table<Rec> table;
  ASSERT_TRUE(table.add({"X", 9}).ok());
  ASSERT_TRUE(table.add({"A", 1}).ok());
  table.get_mut("a")->name = "B";
  EXPECT_EQ(table.get("B"), nullptr);
  EXPECT_NE(table.get("A"), nullptr);
  EXPECT_TRUE(table.has_stale_keys());
  auto renamed = table.rebuilt();
  ASSERT_EQ(renamed.size(), 1u);
  EXPECT_EQ(renamed[0].first, "A");
  EXPECT_EQ(renamed[0].second, "B");
  EXPECT_EQ(table.get("b")->handle, 1u);
  EXPECT_EQ(table.entries()[1].second.handle, 1u);
  EXPECT_FALSE(table.has_stale_keys());
  EXPECT_TRUE(table.rebuilt().empty());
  EXPECT_TRUE(Table<Rec>().rebuilt().empty());
}

TEST(Table, RebuildChainedRenamesDisambiguates) {
  Table<Rec> table;
  ASSERT_TRUE(table.add({"A", 0x10}).ok());
  ASSERT_TRUE(table.add({"B", 0x11}).ok());
  table.entries_mut()[0].second.name = "B";
  table.entries_mut()[1].second.name = "C";
  auto renamed = table.rebuilt();
  ASSERT_EQ(renamed.size(), 2u);
  EXPECT_EQ(table.entries()[0].first, std::string("B\0" "10", 4));
  EXPECT_EQ(table.entries()[1].first, "C");
  EXPECT_FALSE(table.has_stale_keys());
  // The record now named B sits under a disambiguated key: reachable by iteration only.
  EXPECT_EQ(table.get("b"), nullptr);
}

TEST(Table, StalenessRules) {
  Table<Rec> table;
  table.add_disambiguated({"abc", 1});
  table.add_disambiguated({"abc", 2});
  EXPECT_FALSE(table.has_stale_keys());  // ABC, NUL, 2 counts as current

  Table<Rec> other;
  ASSERT_TRUE(other.add({"abcd", 1}).ok());
  other.entries_mut()[0].second.name = "abc";  // key ABCD without NUL is stale
  EXPECT_TRUE(other.has_stale_keys());

  Table<Rec> empty_name;
  ASSERT_TRUE(empty_name.add({"", 1}).ok());
  EXPECT_EQ(empty_name.entries()[0].first, "");
  EXPECT_NE(empty_name.get(""), nullptr);
}

TEST(Table, RemoveKeyKeepsOrder) {
  Table<Rec> table;
  for (const char* n : {"A", "B", "C"}) ASSERT_TRUE(table.add({n, 0}).ok());
  EXPECT_TRUE(table.remove_key("B"));
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table.entries()[1].second.name, "C");
  EXPECT_NE(table.get("c"), nullptr);
}

// Filing records together gives the table that removing each one's key and
// adding it in turn gives: entries, keys, order and look-ups alike.
TEST(Table, FileAllMatchesFilingOneByOne) {
  const struct {
    std::vector<Rec> existing;
    bool disambiguate_last;  // the last existing record goes in under a key of its own
    std::vector<Rec> filed;
  } cases[] = {
      {{{"A", 1}, {"B", 2}}, false, {}},
      {{{"A", 1}, {"B", 2}, {"C", 3}}, false, {{"b", 10}, {"D", 11}, {"a", 12}}},
      {{{"A", 1}, {"B", 2}}, false, {{"X", 10}, {"x", 11}, {"B", 12}, {"X", 13}, {"b", 14}, {"Y", 15}}},
      {{{"A", 1}, {"A", 2}}, true, {{"a", 10}}},
      {{}, false, {{"", 10}, {"Straße", 11}, {"", 12}, {"STRASSE", 13}}},
  };
  for (const auto& c : cases) {
    Table<Rec> one_by_one, together;
    for (Table<Rec>* table : {&one_by_one, &together})
      for (std::size_t i = 0; i < c.existing.size(); ++i) {
        if (c.disambiguate_last && i + 1 == c.existing.size()) table->add_disambiguated(c.existing[i]);
        else ASSERT_TRUE(table->add(c.existing[i]).ok());
      }
    for (const Rec& record : c.filed) {
      one_by_one.remove_key(kestrand::name_key(record.name));
      ASSERT_TRUE(one_by_one.add(record).ok());
    }
    together.file_all(c.filed);
    ASSERT_EQ(together.size(), one_by_one.size());
    for (std::size_t i = 0; i < together.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(together.entries()[i].first, one_by_one.entries()[i].first);
      EXPECT_EQ(together.entries()[i].second.name, one_by_one.entries()[i].second.name);
      EXPECT_EQ(together.entries()[i].second.handle, one_by_one.entries()[i].second.handle);
      const Rec* found = together.get(together.entries()[i].second.name);
      const Rec* expected = one_by_one.get(one_by_one.entries()[i].second.name);
      ASSERT_EQ(found != nullptr, expected != nullptr);
      if (found != nullptr) {
        EXPECT_EQ(found->handle, expected->handle);
      }
    }
  }
}
