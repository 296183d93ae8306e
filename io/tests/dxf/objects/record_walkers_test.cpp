/*
 * Checks helpers that walk DXF records, keep handles in sets and turn names into lookup keys. Some
 * tests go from tag text through index_sections to the records, others build a drawing and pass
 * its entity lists on. Collectors add to a set that the caller supplies. The helpers do not share
 * one rule for blanks and letter case, so many expected values turn on just that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dxf/blocks/record_links_p.h"
#include "dxf/objects/record_walkers_p.h"
#include "dxf/tag_fixture.h"

namespace vorn::io {
namespace {

using Set = std::unordered_set<std::string>;

TEST(RecordWalkers, EntitiesSectionsGiveTheirHandles) {
  // The first group 5 of a record decides: 1A is taken without 2B, and the bad zz is not replaced
  // by 3C. A sign is refused, and so is 1 followed by sixteen F, which needs 65 bits. Section
  // names are compared exactly, so 4D is not reached, while blanks and leading zeros in 00ff still
  // give 0xFF.
  const auto tags = testing::tags_of(
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n1A\n5\n2B\n0\nLINE\n5\n-1F\n0\nLINE\n5\n1FFFFFFFFFFFFFFFF\n"
      "0\nLINE\n5\nzz\n5\n3C\n0\nLINE\n8\n0\n0\nENDSEC\n"
      "0\nSECTION\n2\nentities\n0\nLINE\n5\n4D\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n5\n 00ff \n0\nENDSEC\n0\nEOF\n");
  const auto sections = dxf::index_sections(tags);
  std::unordered_set<std::uint64_t> handles;
  std::vector<std::string> types;
  for_each_entities_record(sections, [&](const dxf::DxfRecordView& r) {
    types.emplace_back(r.type_name);
    collect_record_handle(r, handles);
  });
  EXPECT_EQ(types, (std::vector<std::string>{"LINE", "LINE", "LINE", "LINE", "LINE", "CIRCLE"}));
  EXPECT_EQ(handles, (std::unordered_set<std::uint64_t>{0x1A, 0xFF}));
}

TEST(HandleSets, TableKeepsEveryValueOnceThroughGrowth) {
  HandleTable table{0, 5};
  EXPECT_FALSE(table.insert(0).second);
  EXPECT_FALSE(table.insert(5).second);
  // Multiples of 0x100 from 0x100 upwards never meet the seeds 0 and 5, so the size ends at 5000 +
  // 2 = 5002.
  for (std::uint64_t v = 1; v <= 5000; ++v) EXPECT_EQ(table.insert(v * 0x100).second, v * 0x100 != 5) << v;
  EXPECT_EQ(table.size(), 5002u);
  EXPECT_TRUE(table.contains(0));
  EXPECT_TRUE(table.contains(5));
  EXPECT_TRUE(table.contains(0x100 * 5000));
  EXPECT_FALSE(table.contains(0x101));
  EXPECT_TRUE(table.insert(UINT64_MAX).second);
  EXPECT_TRUE(table.contains(UINT64_MAX));
}

// Runs of handles share slot groups: sequential handles, strides that land
// every handle on one slot of its group, and values in the top bits must all
// stay distinct and findable, whether the table was sized first or grew.
TEST(HandleSets, TableKeepsRunsAndStridesApart) {
  struct Pattern {
    const char* name;
    std::uint64_t first;
    std::uint64_t step;
  };
  // No run wraps around 64 bits: even 2^40 + 20,000 * 2^44 stays below 2^59, so the values of a
  // run are distinct.
  const Pattern patterns[] = {
      {"sequential", 1, 1}, {"group stride", 0x40, 16}, {"wide stride", 0x10, std::uint64_t{1} << 20},
      {"top bits", std::uint64_t{1} << 40, std::uint64_t{1} << 44}, {"odd stride", 7, 1'000'003}};
  for (const Pattern& pattern : patterns) {
    for (const bool reserved : {false, true}) {
      HandleTable table;
      if (reserved) table.reserve(20'000);
      for (std::uint64_t i = 0; i < 20'000; ++i) {
        ASSERT_TRUE(table.insert(pattern.first + i * pattern.step).second) << pattern.name << " " << i;
      }
      // This pass starts after all growth is over, so a value lost while the table grew would be
      // inserted again and return true.
      for (std::uint64_t i = 0; i < 20'000; ++i) {
        ASSERT_FALSE(table.insert(pattern.first + i * pattern.step).second) << pattern.name << " " << i;
      }
      EXPECT_EQ(table.size(), 20'000u) << pattern.name;
      EXPECT_FALSE(table.contains(pattern.first + 20'000 * pattern.step)) << pattern.name;
      EXPECT_FALSE(table.contains(0)) << pattern.name;
    }
  }
}

TEST(HandleSets, SortedSetDropsRepeats) {
  SortedHandleSet set;
  for (std::uint64_t v : {9u, 3u, 9u, 0u, 7u}) set.add(v);
  // Sealing comes after the last add and before the first query; five adds with 9 given twice
  // leave 0, 3, 7 and 9.
  set.seal();
  EXPECT_EQ(set.size(), 4u);
  EXPECT_TRUE(set.contains(0));
  EXPECT_TRUE(set.contains(9));
  EXPECT_FALSE(set.contains(4));
  EXPECT_TRUE(SortedHandleSet{}.empty());
}

TEST(RecordWalkers, LayoutNamesFromOwnersAndPaperSpaceBlocks) {
  const HandleNames owners{
      {"1F", "*Paper_Space0"}, {"20", "*Model_Space"}, {"21", "*Paper_Space"}};
  const std::unordered_map<std::string, std::string> layouts{
      {"*PAPER_SPACE0", "Sheet A"}, {"*PAPER_SPACE7X", "Sheet 7"}, {"*PAPER_SPACE7", "Exact"}};
  // An owner handle is normalised before the lookup: 001f becomes 1F, whose block *Paper_Space0 is
  // upper-cased to find Sheet A. A paper space block without a layout in the table gives the
  // fallback Layout1. With a missing owner or a model space owner, the bool decides between
  // Layout1 and nothing. A block entry is matched as written, so the mixed-case *Paper_Space7
  // finds nothing.
  const LayoutNameTables tables{owners, layouts, "Layout1"};
  struct Case {
    LayoutNameEntry entry;
    Set expected;
  } cases[] = {
      {OwnedLayoutEntry{" 001f ", false}, {"Sheet A"}},
      {OwnedLayoutEntry{"20", false}, {}},
      {OwnedLayoutEntry{"20", true}, {"Layout1"}},
      {OwnedLayoutEntry{"21", false}, {"Layout1"}},
      {OwnedLayoutEntry{std::nullopt, false}, {}},
      {OwnedLayoutEntry{std::nullopt, true}, {"Layout1"}},
      {OwnedLayoutEntry{"99", true}, {"Layout1"}},
      {BlockLayoutEntry{"*PAPER_SPACE7"}, {"Exact"}},
      {BlockLayoutEntry{"*PAPER_SPACE8"}, {"Layout1"}},
      {BlockLayoutEntry{"*Paper_Space7"}, {}},
      {BlockLayoutEntry{"*MODEL_SPACE"}, {}},
  };
  for (const Case& c : cases) {
    Set names;
    collect_layout_names(std::span<const LayoutNameEntry>(&c.entry, 1), tables, names);
    EXPECT_EQ(names, c.expected) << c.entry.index();
  }
}

// The marker becomes the text of the entity's only group, so a test can tell from the groups it
// gets back which entity they came from.
doc::Entity kept(std::uint64_t handle, std::string type, std::string marker) {
  doc::Unsupported u;
  u.type_name = std::move(type);
  u.groups.push_back({std::move(marker), 100});
  return doc::Entity{u, {}, doc::Handle{handle}};
}

TEST(RecordWalkers, UnmodelledTypeNamesAndProxySearch) {
  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.model.insert(kept(1, " acad_proxy_entity ", "first"));
  drawing.model.insert(doc::Entity{doc::Line{}, {}, doc::Handle{2}});
  doc::Layout layout("L", 1);
  layout.store.insert(kept(3, "ACAD_PROXY_OBJECTX", "not a proxy"));
  drawing.layouts.push_back(std::move(layout));
  doc::Block block;
  block.name = "B";
  block.store.insert(kept(4, "ACAD_PROXY_OBJECT", "second"));
  drawing.blocks.insert(std::move(block));

  const auto lists = entity_lists_of(drawing);
  Set names;
  // Names are reported trimmed and in upper case. The line has a model of its own and gives none;
  // ACAD_PROXY_OBJECTX gives one, yet the proxy search below passes over it because the whole name
  // must match.
  collect_unmodelled_type_names(lists, names);
  EXPECT_EQ(names, (Set{"ACAD_PROXY_ENTITY", "ACAD_PROXY_OBJECTX", "ACAD_PROXY_OBJECT"}));

  // The search keeps its place between calls, going through the model before the block, and stays
  // empty when asked again after its end.
  ProxyRecordSearch search = find_proxy_record(lists);
  std::vector<std::string> found;
  while (auto groups = search.next()) found.push_back(groups->front().text);
  EXPECT_EQ(found, (std::vector<std::string>{"first", "second"}));
  EXPECT_FALSE(search.next());
}

TEST(RecordWalkers, DrawOrderKeyPutsZeroSortHandlesLast) {
  const std::unordered_map<doc::Handle, doc::Handle> table{{doc::Handle{0xA}, doc::Handle{0}},
                                                           {doc::Handle{0xB}, doc::Handle{5}}};
  std::vector<doc::Entity> entities{doc::Entity{doc::Line{}, {}, doc::Handle{0xA}},
                                    doc::Entity{doc::Line{}, {}, doc::Handle{0xB}},
                                    doc::Entity{doc::Line{}, {}, doc::Handle{3}}};
  std::vector<std::pair<std::pair<bool, doc::Handle>, std::size_t>> keys;
  // Entity 3 is not in the table and sorts by its own handle, 0xB sorts by 5, and 0xA has sort
  // handle 0, which as a plain number would come first. The index comes last in the pair, so equal
  // keys would keep the entities' order.
  for (std::size_t i = 0; i < entities.size(); ++i) keys.push_back({draw_order_key(entities[i], table), i});
  std::sort(keys.begin(), keys.end());
  std::vector<std::uint64_t> order;
  for (const auto& k : keys) order.push_back(entities[k.second].handle.value);
  EXPECT_EQ(order, (std::vector<std::uint64_t>{3, 0xB, 0xA}));
}

TEST(RecordWalkers, NameIndexesAndSplitTexts) {
  std::vector<doc::MlineStyle> styles(2);
  styles[0].name = "Standard";
  styles[0].description = "first";
  styles[1].name = "STANDARD ";
  styles[1].description = "second";
  // Both names give the key STANDARD once trimmed and upper-cased, and the later style replaces
  // the earlier one.
  const auto mline = index_mline_styles(styles);
  ASSERT_EQ(mline.size(), 1u);
  EXPECT_EQ(mline.at("STANDARD").description, "second");

  doc::BlockTable blocks;
  for (const char* name : {"Door", "DOOR", " door"}) {
    doc::Block b;
    b.name = name;
    blocks.insert(std::move(b));
  }
  // Here the first spelling stays for DOOR, and blanks are not trimmed, so the third name has a
  // key of its own.
  EXPECT_EQ(index_block_names_by_upper_name(blocks),
            (std::unordered_map<std::string, std::string>{{"DOOR", "Door"}, {" DOOR", " door"}}));

  std::vector<doc::Layer> layers{doc::Layer::named(" walls "), doc::Layer::named("Walls")};
  Set keys;
  gather_record_name_keys<doc::Layer>(layers, keys);
  EXPECT_EQ(keys, (Set{"WALLS"}));

  const auto tags = testing::tags_of("3\nab\n1\nx\n3\ncd\n2\nef\n");
  // Texts of groups 2 and 3 are joined in record order; the group 1 between them neither adds its
  // text nor ends the join.
  EXPECT_EQ(concat_group_texts(tags, 2, 3), "abcdef");
  EXPECT_EQ(concat_group_texts(tags, 302, 303), "");
}

}  // namespace
}  // namespace vorn::io
