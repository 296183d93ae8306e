/*
 * Cuts short DXF texts into records and checks the look-up tables that build_handle_kinds makes
 * from them, keyed by handle: record names, object positions, hard owners and extension
 * dictionaries. The drawing passed along counts as well as the text, because a handle that one of
 * its entities holds gets no object position. The later tests turn to EntityHandles, which tells
 * whether a handle belongs to an entity and whether that entity is unmodelled. It is filled by add
 * and seal, by borrow, or by scan_drawing_entities, and searched after that.
 */
#include <gtest/gtest.h>

#include <optional>

#include "retention_fixture.h"

namespace vorn::io::testing {
namespace {

// The group 0 tag that opens a record gives its type_name and is not among its tags, so A holds
// just the 5, B nothing and C just the 8. start counts from the beginning of the whole list: the
// skipped 5 is tag 0, so A starts at 1.
TEST(HandleKinds, SplitsRecordsAndSkipsLeadingTags) {
  const auto tags = tags_of("5\n1\n0\nA\n5\n2\n0\nB\n0\nC\n8\n0\n");
  const auto records = split_section_records(tags);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].type_name, "A");
  EXPECT_EQ(records[0].start, 1u);
  EXPECT_EQ(records[0].tags.size(), 1u);
  EXPECT_TRUE(records[1].tags.empty());
  EXPECT_EQ(records[2].tags.size(), 1u);
  EXPECT_TRUE(split_section_records(tags_of("5\n1\n")).empty());
}

TEST(HandleKinds, RecordIndexOfTablesBlocksAndNamedDictionary) {
  // An ENDBLK takes the name of the BLOCK before it, so the one with handle 20, which precedes the
  // first BLOCK, has an empty name. In OBJECTS the first dictionary, C, names the others: D is
  // listed there as ACAD_GROUP, which makes D's entry g1 a NOD/ACAD_GROUP record.
  const SectionsFixture f(
      section("TABLES",
              "0\nTABLE\n2\nLAYER\n5\n2\n0\nLAYER\n5\n10\n2\n Walls \n0\nLAYER\n5\n11\n2\n\n0\nLAYER\n2\nNoHandle\n"
              "0\nENDTAB\n") +
      section("BLOCKS",
              "0\nENDBLK\n5\n20\n0\nBLOCK\n5\n21\n2\nDoor\n0\nLINE\n5\n22\n0\nENDBLK\n5\n23\n"
              "0\nBLOCK\n5\n24\n2\n Gate \n0\nENDBLK\n5\n25\n") +
      section("OBJECTS",
              "0\nDICTIONARY\n5\nC\n3\nACAD_GROUP\n350\nD\n3\nMy Dict\n350\n0E\n"
              "0\nDICTIONARY\n5\nD\n330\nC\n3\n g1 \n350\n40\n"
              "0\nDICTIONARY\n5\nE\n330\nC\n"));
  doc::Drawing d;
  const HandleKinds kinds = build_handle_kinds(d, cut_retention_records(f.sections));
  const auto kind = [&](std::string_view key) {
    auto it = kinds.records.find(std::string(key));
    // A dash means the handle is not in the map; a result such as ENDBLK| means it is there with
    // an empty name.
    return it == kinds.records.end() ? std::string("-") : it->second.type_name + "|" + it->second.name;
  };
  EXPECT_EQ(kind("2"), "TABLE|LAYER");
  EXPECT_EQ(kind("10"), "LAYER|WALLS");
  EXPECT_EQ(kind("11"), "-");  // empty name
  EXPECT_EQ(kind("20"), "ENDBLK|");
  EXPECT_EQ(kind("21"), "BLOCK|DOOR");
  EXPECT_EQ(kind("22"), "-");
  EXPECT_EQ(kind("23"), "ENDBLK|DOOR");
  // Block names are upper-cased as written, not trimmed (the block table keeps them so).
  EXPECT_EQ(kind("24"), "BLOCK| GATE ");
  EXPECT_EQ(kind("25"), "ENDBLK| GATE ");
  EXPECT_EQ(kind("C"), "NOD|");
  EXPECT_EQ(kind("D"), "NOD|ACAD_GROUP");
  // C points to this dictionary as 0E while the record itself says E; both spellings make one key.
  EXPECT_EQ(kind("E"), "NOD|MY DICT");
  EXPECT_EQ(kind("40"), "NOD/ACAD_GROUP|G1");
  EXPECT_EQ(kinds.named_dictionary, std::optional<std::string>("C"));
  // Unlike records, which holds names in capitals, named_entries keeps the spelling of the file.
  EXPECT_EQ(kinds.named_entries.at("E"), "My Dict");
}

// The named dictionary has to be the first record of OBJECTS. Here an XRECORD precedes C, so C is
// not recognised, its entry X is not read and no record is indexed.
TEST(HandleKinds, NoNamedDictionaryWhenTheFirstObjectIsNotOne) {
  const SectionsFixture f(section("OBJECTS", "0\nXRECORD\n5\nB\n0\nDICTIONARY\n5\nC\n3\nX\n350\nD\n"));
  doc::Drawing d;
  const HandleKinds kinds = build_handle_kinds(d, cut_retention_records(f.sections));
  EXPECT_FALSE(kinds.named_dictionary);
  EXPECT_TRUE(kinds.named_entries.empty());
  EXPECT_TRUE(kinds.records.empty());
}

TEST(HandleKinds, PositionsHardOwnersAndExtensionDictionaries) {
  const SectionsFixture f(
      section("ENTITIES", "0\nLINE\n5\n30\n102\n{ACAD_XDICTIONARY\n360\n31\n102\n}\n") +
      section("OBJECTS",
              "0\nDICTIONARY\n5\n31\n330\n30\n360\n40\n360\n40\n"
              "0\nXRECORD\n5\n40\n0\nXRECORD\n5\n040\n0\nXRECORD\n5\n30\n0\nXRECORD\n5\n0\n0\nXRECORD\n5\nZZ\n"
              "0\nDICTIONARY\n5\n41\n360\n40\n1001\nAPP\n360\n99\n"));
  doc::Drawing d;
  d.model.insert(entity_with(0x30));
  const HandleKinds kinds = build_handle_kinds(d, cut_retention_records(f.sections));
  EXPECT_EQ(kinds.extension_dictionaries.at("30"), "31");
  EXPECT_EQ(kinds.positions.at("40"), 1u);  // the first record of a handle
  EXPECT_EQ(kinds.positions.count("30"), 0u);  // an entity's handle
  EXPECT_EQ(kinds.positions.count("0"), 0u);
  EXPECT_EQ(kinds.positions.count("ZZ"), 0u);
  // 31 names 40 twice but is listed once; the owners stand in file order.
  EXPECT_EQ(kinds.hard_owners.at("40"), (std::vector<HandleKey>{"31", "41"}));
  EXPECT_EQ(kinds.hard_owners.count("99"), 0u);  // extended data is not read
  ASSERT_NE(kinds.entities.find("30"), nullptr);
  // find gives null when no entity has the handle, otherwise a pointer to its unmodelled flag,
  // which is false for this LINE.
  EXPECT_FALSE(*kinds.entities.find("30"));

  const RetentionRecords records = cut_retention_records(f.sections);
  const auto by_handle = objects_by_handle(records.objects);
  // The map holds addresses of elements of records.objects, so records has to outlive it. Index 1
  // is the record written 40, index 2 the one written 040.
  EXPECT_EQ(by_handle.at("40"), &records.objects[1]);  // of two records with one handle, the first
}

// Entities listed in handle order and out of it find the same answers; of two
// entities with one handle the one added first wins.
TEST(HandleKinds, EntityHandlesInAnyOrderKeepTheFirstOfAHandle) {
  struct Added {
    std::uint64_t handle;
    bool unmodelled;
  };
  // 0x11 comes twice in each list, first as unmodelled, so its flag has to read true. The first
  // list rises, the second jumps about with another handle between the two, and the third falls
  // once, right after the pair.
  const std::vector<std::vector<Added>> cases = {
      {{0x10, false}, {0x11, true}, {0x11, false}, {0x20, true}},
      {{0x20, true}, {0x11, true}, {0x10, false}, {0x11, false}},
      {{0x11, true}, {0x11, false}, {0x10, false}, {0x20, true}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EntityHandles entities;
    entities.reserve(cases[i].size());
    for (const Added& a : cases[i]) entities.add(doc::Handle{a.handle}, a.unmodelled);
    entities.seal();
    ASSERT_NE(entities.find(0x10), nullptr) << i;
    EXPECT_FALSE(*entities.find(0x10)) << i;
    ASSERT_NE(entities.find(0x11), nullptr) << i;
    EXPECT_TRUE(*entities.find(0x11)) << i;
    ASSERT_NE(entities.find(0x20), nullptr) << i;
    EXPECT_TRUE(*entities.find(0x20)) << i;
    EXPECT_EQ(entities.find(0x12), nullptr) << i;
    // count takes the text form of the handle and gives 1 although 0x11 was added twice.
    EXPECT_EQ(entities.count(HandleKey("11")), 1u) << i;
  }
}

// A set indexed again answers from its new lists only: nothing of the list
// it held before is searched.
TEST(HandleKinds, EntityHandlesIndexedAgainForgetTheFormerLists) {
  EntityHandles entities;
  entities.add(doc::Handle{0x10}, false);
  entities.add(doc::Handle{0x30}, true);
  entities.seal();
  ASSERT_NE(entities.find(0x30), nullptr);

  const std::vector<std::uint64_t> first = {0x20, 0x40};
  const std::vector<std::uint64_t> second = {0x08, 0x50};
  entities.borrow({first, second}, {1, 2}, {true, false, false, true});
  // An empty optional means the handle must not be found. 0x10 and 0x30 belong to the former list,
  // and 0x41 lies just past a handle that is held. The other kinds follow the four flags laid end
  // to end over both lists: 0x20 true, 0x40 false, 0x08 false, 0x50 true.
  const struct {
    std::uint64_t value;
    std::optional<bool> unmodelled;
  } cases[] = {{0x10, std::nullopt}, {0x30, std::nullopt}, {0x20, true}, {0x40, false},
               {0x08, false},        {0x50, true},         {0x41, std::nullopt}};
  for (const auto& c : cases) {
    const bool* found = entities.find(c.value);
    ASSERT_EQ(found != nullptr, c.unmodelled.has_value()) << c.value;
    if (found) {
      EXPECT_EQ(*found, *c.unmodelled) << c.value;
    }
  }
}

// The entities' handles searched where the stores keep them answer as a list
// of every entity added in drawing order and sealed does: rising stores,
// stores that start below the one before, the same handle in two stores with
// different kinds, handles that fall inside a store and more fallbacks than
// are searched in place.
TEST(HandleKinds, StoreHandlesAnswerAsTheSealedListOfEveryEntity) {
  struct StoreEntity {
    std::uint64_t handle;
    bool unmodelled;
  };
  struct DrawingCase {
    const char* name;
    std::vector<StoreEntity> model;
    std::vector<std::vector<StoreEntity>> blocks;  // named B00, B01, ... in this order
  };
  // Handles go up in steps of two, which leaves a gap after each one for a search that must fail.
  // The first entity and every unmodelled_every-th after it are unmodelled, so that argument must
  // not be 0: rising(0x9000, 5, 2) gives 0x9000 to 0x9008 with true, false, true, false, true.
  const auto rising = [](std::uint64_t first, std::size_t n, std::size_t unmodelled_every) {
    std::vector<StoreEntity> list;
    for (std::size_t i = 0; i < n; ++i) list.push_back({first + 2 * i, i % unmodelled_every == 0});
    return list;
  };
  std::vector<std::vector<StoreEntity>> many_blocks;
  // Each of the twelve blocks starts 0x100 below the one before, from 0x9000 down to 0x8500.
  for (std::uint64_t b = 0; b < 12; ++b) many_blocks.push_back(rising(0x9000 - 0x100 * b, 5, 2));
  const std::vector<DrawingCase> cases = {
      {"empty", {}, {}},
      {"model over several chunks", rising(0x100, 2500, 7), {}},
      {"blocks below the model",
       rising(0x1000, 1500, 5),
       {{{0x20, false}, {0x1000, false}, {0x1002, true}}, {{0x10, true}, {0x20, true}, {0x5000, false}}}},
      {"falling inside a store",
       {{0x30, false}, {0x10, true}, {0x20, false}},
       {{{0x10, false}, {0x40, true}}}},
      {"more fallbacks than searched in place", rising(0x100, 10, 3), many_blocks},
  };
  for (const DrawingCase& c : cases) {
    doc::Drawing d;
    std::vector<doc::Entity> model;
    for (const StoreEntity& e : c.model) model.push_back(entity_with(e.handle, e.unmodelled));
    for (doc::Entity& e : model) d.model.insert(std::move(e));
    for (std::size_t b = 0; b < c.blocks.size(); ++b) {
      doc::Block block;
      // Compared as text, B2 would come after B10; with the zero, B02 comes before B10 and the
      // names keep the order of the list.
      block.name = "B" + std::string(b < 10 ? "0" : "") + std::to_string(b);
      for (const StoreEntity& e : c.blocks[b]) block.store.insert(entity_with(e.handle, e.unmodelled));
      d.blocks.insert(std::move(block));
    }
    EntityHandles expected;
    std::vector<std::uint64_t> asked = {0, 1, ~std::uint64_t{0}};
    all_entities(d, [&](const doc::Entity& e) {
      expected.add(e.handle, e.is<doc::Unsupported>());
      // Asking for both neighbours of a handle tests the gaps and the ends of the stores as well
      // as the hits.
      asked.insert(asked.end(), {e.handle.value - 1, e.handle.value, e.handle.value + 1});
    });
    expected.seal();
    const EntityFacts facts = scan_drawing_entities(d);
    for (std::uint64_t value : asked) {
      const bool* want = expected.find(value);
      const bool* got = facts.handles.find(value);
      // Presence is compared first, since the flags can be read only when both pointers are set.
      ASSERT_EQ(got == nullptr, want == nullptr) << c.name << " " << value;
      if (want != nullptr) {
        EXPECT_EQ(*got, *want) << c.name << " " << value;
      }
    }
  }
}

}  // namespace
}  // namespace vorn::io::testing
