#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include <fmt/format.h>

#include "retention_fixture.h"

namespace vorn::io::testing {
namespace {

// The handles of the kept OBJECTS records of a file whose model space holds
// a LINE 30 and an unmodelled entity 50.
std::set<std::string> kept_handles(const std::string& entities, const std::string& objects) {
  const SectionsFixture f(section("ENTITIES", entities) + section("OBJECTS", objects));
  doc::Drawing d;
  d.model.insert(entity_with(0x30));
  d.model.insert(entity_with(0x50, true));
  const RetentionRecords records = cut_retention_records(f.sections);
  const HandleKinds kinds = build_handle_kinds(d, records);
  const KeptPositions kept = decide_kept_objects({records.objects, kinds});
  EXPECT_EQ(kept.size(), records.objects.size());
  std::set<std::string> out;
  for (const auto& [p, keep] : kept)
    if (keep) out.insert(scan_record_links(records.objects[p].tags).handle.value_or(HandleKey("?")).text());
  return out;
}

const std::string kRoot =
    "0\nDICTIONARY\n5\nC\n3\n acad_group \n350\nD\n3\nMATERIALS\n350\nE\n3\nVORN_STATE\n350\nF\n3\nTOLVERIN\n350\n"
    "A1\n";

TEST(KeptObjects, NamedDictionaryEntriesAndTheirChildren) {
  const std::string objects = kRoot +
                              "0\nDICTIONARY\n5\nD\n330\nC\n"
                              "0\nDICTIONARY\n5\nE\n330\nC\n"
                              "0\nXRECORD\n5\nF\n330\nC\n"
                              "0\nXRECORD\n5\nA1\n330\nC\n"
                              "0\nXRECORD\n5\nA2\n330\nE\n"
                              "0\nXRECORD\n5\nA3\n330\nA2\n"
                              "0\nXRECORD\n5\nA4\n330\nD\n";
  EXPECT_EQ(kept_handles("", objects), (std::set<std::string>{"E", "A2", "A3"}));
}

TEST(KeptObjects, ExtensionDictionariesOfModelledEntities) {
  const std::string line = "0\nLINE\n5\n30\n102\n{ACAD_XDICTIONARY\n360\n31\n102\n}\n";
  struct Case {
    const char* entries;
    std::set<std::string> kept;
  };
  const Case cases[] = {
      {"3\nACAD_DIMASSOC\n360\n32\n3\nACAD_SORTENTS\n360\n33\n", {}},
      {"3\nACAD_DIMASSOC\n360\n32\n3\nACAD_SORTENTS\n360\n33\n3\nOTHER\n360\n34\n", {"31", "34"}},
      // A blank name counts as another entry; 32, not filed under a modelled name, follows 31.
      {"3\nACAD_SORTENTS\n360\n33\n3\n  \n360\n34\n", {"31", "32", "34"}},
  };
  for (const Case& c : cases) {
    const std::string objects = "0\nDICTIONARY\n5\nC\n0\nDICTIONARY\n5\n31\n330\n30\n" + std::string(c.entries) +
                                "0\nXRECORD\n5\n32\n330\n31\n0\nSORTENTSTABLE\n5\n33\n330\n31\n"
                                "0\nXRECORD\n5\n34\n330\n31\n0\nXRECORD\n5\n35\n330\n33\n";
    EXPECT_EQ(kept_handles(line, objects), c.kept) << c.entries;
  }
}

TEST(KeptObjects, DirectOwnersDuplicatesCyclesAndMissingHandles) {
  const std::string objects = kRoot +
                              "0\nXRECORD\n5\n60\n330\n50\n"   // owned by an unmodelled entity
                              "0\nXRECORD\n5\n61\n330\n30\n"   // owned directly by a LINE
                              "0\nXRECORD\n5\n63\n330\n99\n"   // owned by a handle no record has
                              "0\nDICTIONARY\n5\nE\n330\nC\n"
                              "0\nXRECORD\n5\n62\n330\nE\n"
                              "0\nXRECORD\n5\n62\n330\nE\n"    // the same handle again
                              "0\nXRECORD\n5\n70\n330\n71\n"
                              "0\nXRECORD\n5\n71\n330\n70\n"   // a cycle
                              "0\nXRECORD\n330\nE\n"           // no handle
                              "0\nXRECORD\n5\n72\n330\n0\n"    // owner 0, no hard owner
                              "0\nXRECORD\n5\n73\n";           // no owner at all
  EXPECT_EQ(kept_handles("", objects), (std::set<std::string>{"60", "E", "62"}));
}

TEST(KeptObjects, HardOwnersAreFollowedAndRepeatedPassesSettle) {
  // 80 has no owner; the orphan 81 names it first, the kept E second.
  const std::string objects = kRoot +
                              "0\nXRECORD\n5\n80\n"
                              "0\nDICTIONARY\n5\n81\n360\n80\n"
                              "0\nDICTIONARY\n5\nE\n330\nC\n360\n80\n"
                              "0\nXRECORD\n5\n82\n"
                              "0\nDICTIONARY\n5\n83\n330\nE\n360\n82\n";
  EXPECT_EQ(kept_handles("", objects), (std::set<std::string>{"E", "80", "82", "83"}));
  // Two levels: 80 is found kept through E in the second pass, so 84, named
  // first by the orphan 85 and then by 80, only in the third.
  const std::string nested = kRoot +
                             "0\nDICTIONARY\n5\n85\n360\n84\n"
                             "0\nDICTIONARY\n5\n81\n360\n80\n"
                             "0\nDICTIONARY\n5\n80\n360\n84\n"
                             "0\nDICTIONARY\n5\nE\n330\nC\n360\n80\n"
                             "0\nXRECORD\n5\n84\n";
  EXPECT_EQ(kept_handles("", nested), (std::set<std::string>{"E", "80", "84"}));
}

// One pass starts from the previous pass's kept positions and decides every
// other position again, the ones found not kept included.
TEST(KeptObjects, OnePassKeepsThePreviousKeptAndDecidesTheRestAgain) {
  const SectionsFixture f(section("OBJECTS",
                                  "0\nXRECORD\n5\n61\n330\n30\n"    // owned directly by a LINE: not kept
                                  "0\nXRECORD\n5\n60\n330\n50\n"    // owned by an unmodelled entity: kept
                                  "0\nXRECORD\n5\n62\n330\n61\n"));  // below 61
  doc::Drawing d;
  d.model.insert(entity_with(0x30));
  d.model.insert(entity_with(0x50, true));
  const RetentionRecords records = cut_retention_records(f.sections);
  const HandleKinds kinds = build_handle_kinds(d, records);
  ExtensionDictionaryMemo memo;
  const KeepInputs inputs{records.objects, kinds};
  EXPECT_EQ(keep_pass(memo, inputs, {}), (KeptPositions{{0, false}, {1, true}, {2, false}}));
  // A kept 61 carries over and decides its child; a 60 found not kept is decided again.
  EXPECT_EQ(keep_pass(memo, inputs, {{0, true}, {1, false}}), (KeptPositions{{0, true}, {1, true}, {2, true}}));
  EXPECT_EQ(seed_with_kept({{0, true}, {1, false}, {4, true}}), (KeptPositions{{0, true}, {4, true}}));
}

TEST(KeptObjects, ChainsAreWalkedToSixtyFourRecords) {
  // A chain written child first: the walk from the deepest record gives up
  // after 64 records; the records nearer the root are decided on their own.
  std::string reversed;
  for (int i = 70; i >= 1; --i)
    reversed += "0\nXRECORD\n5\n" + std::to_string(100 + i) + "\n330\n" + (i == 1 ? std::string("E") : std::to_string(100 + i - 1)) + "\n";
  const auto kept = kept_handles("", kRoot + "0\nDICTIONARY\n5\nE\n330\nC\n" + reversed);
  EXPECT_EQ(kept.count("E"), 1u);
  EXPECT_EQ(kept.count("170"), 0u);
  EXPECT_EQ(kept.count("101"), 1u);
  std::string forward;
  for (int i = 1; i <= 70; ++i)
    forward += "0\nXRECORD\n5\n" + std::to_string(100 + i) + "\n330\n" + (i == 1 ? std::string("E") : std::to_string(100 + i - 1)) + "\n";
  EXPECT_EQ(kept_handles("", kRoot + "0\nDICTIONARY\n5\nE\n330\nC\n" + forward).size(), 71u);
}

// An extension dictionary of many entries and a record that many records own
// are decided with a look-up per record: the children filed under other
// names are kept, the one under a modelled name is not, and the orphan that
// every child names is kept through the first of them.
TEST(KeptObjects, ManyChildrenOfOneDictionaryAreDecidedInLinearTime) {
  constexpr int kCount = 100'000;
  const std::string line = "0\nLINE\n5\n30\n102\n{ACAD_XDICTIONARY\n360\n31\n102\n}\n";
  std::string objects = kRoot + "0\nDICTIONARY\n5\n31\n330\n30\n3\nACAD_SORTENTS\n360\n33\n";
  std::string children;
  std::set<std::string> expected{"31", "99"};
  for (int i = 0; i < kCount; ++i) {
    const std::string handle = fmt::format("{:X}", 0x100000 + i);
    objects += fmt::format("3\nE{}\n360\n{}\n", i, handle);
    children += fmt::format("0\nXRECORD\n5\n{}\n330\n31\n360\n99\n", handle);
    expected.insert(handle);
  }
  objects += "0\nSORTENTSTABLE\n5\n33\n330\n31\n" + children + "0\nXRECORD\n5\n99\n";
  const auto started = std::chrono::steady_clock::now();
  const std::set<std::string> kept = kept_handles(line, objects);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(40));
  EXPECT_TRUE(kept == expected) << kept.size();
}

}  // namespace
}  // namespace vorn::io::testing
