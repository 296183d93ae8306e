// The document passes of the DWG builder: names given by handle, block
// entity handles and the handle seed, and the root dictionary.
#include "io/dwg/dwg_builder_passes.h"

#include <gtest/gtest.h>

namespace kestrand {
namespace {

Dictionary dictionary(std::uint64_t handle, std::uint64_t owner, std::vector<DictionaryEntry> entries) {
  Dictionary d;
  d.common.handle = handle;
  d.common.owner = owner;
  d.entries = std::move(entries);
  return d;
}

BlockRecord block(std::string name, std::uint64_t handle, std::uint64_t begin, std::uint64_t end) {
  BlockRecord record;
  record.name = std::move(name);
  record.handle = handle;
  record.block_entity = begin;
  record.end_block_entity = end;
  return record;
}

TEST(BuilderPasses, GroupsAndXrecordsTakeTheirDictionaryNames) {
  CadDocument document;
  Group group;
  group.common.handle = 0x40;
  document.objects.insert(0x40, group);
  XRecord xrecord;
  xrecord.common.handle = 0x41;
  document.objects.insert(0x41, xrecord);
  document.objects.insert(0x30, dictionary(0x30, 0x0C, {{"DOORS", 0x40}, {"DATA", 0x41}, {"MISSING", 0x99}}));
  link_object_names(document);
  EXPECT_EQ(document.objects.find_as<Group>(0x40)->name, "DOORS");
  EXPECT_EQ(document.objects.find_as<XRecord>(0x41)->name, "DATA");
}

TEST(BuilderPasses, BlockHandlesAndSeed) {
  CadDocument document;
  document.header.handseed = 0x100;
  document.block_records.insert(block("A", 0x10, 0x20, 0x21));
  document.block_records.insert(block("B", 0x11, 0x20, 0));  // shares A's BLOCK handle, lacks an ENDBLK
  Scale scale;
  scale.common.handle = 0x1F5;
  document.objects.insert(0x1F5, scale);  // takes the first handle above the file's
  settle_block_handles(document, 0x1F4);
  const BlockRecord* a = document.block_records.get("A");
  const BlockRecord* b = document.block_records.get("B");
  EXPECT_EQ(a->block_entity, 0x20u);
  EXPECT_EQ(a->end_block_entity, 0x21u);
  EXPECT_EQ(b->block_entity, 0x1F6u);
  EXPECT_EQ(b->end_block_entity, 0x1F7u);
  EXPECT_EQ(document.header.handseed, 0x1F8u);

  CadDocument empty;
  empty.header.handseed = 0;
  settle_block_handles(empty, std::nullopt);
  EXPECT_EQ(empty.header.handseed, 1u);
}

TEST(BuilderPasses, RootDictionaryKeptOrSubstituted) {
  CadDocument document;
  document.header.named_objects_dictionary = 0x0C;
  document.objects.insert(0x0C, dictionary(0x0C, 0, {}));
  settle_root_dictionary(document);
  EXPECT_EQ(document.header.named_objects_dictionary, 0x0Cu);

  // The root was lost: the unowned dictionary with the most entries stands in.
  CadDocument lost;
  lost.header.named_objects_dictionary = 0x0C;
  std::vector<DictionaryEntry> twelve(12, DictionaryEntry{"X", 0x70});
  lost.objects.insert(0x50, dictionary(0x50, 0, twelve));
  lost.objects.insert(0x51, dictionary(0x51, 0, {{"A", 1}, {"B", 2}, {"C", 3}}));
  lost.objects.insert(0x52, dictionary(0x52, 0x50, twelve));
  const std::size_t before = lost.objects.size();
  settle_root_dictionary(lost);
  EXPECT_EQ(lost.header.named_objects_dictionary, 0x50u);
  EXPECT_EQ(lost.objects.size(), before);
}

TEST(BuilderPasses, RootDictionaryRebuilt) {
  CadDocument document;
  document.header.named_objects_dictionary = 0x0C;
  document.header.handseed = 0x200;
  document.next_handle = 0x10;
  Layout layout;
  layout.common.handle = 0x60;
  document.objects.insert(0x60, layout);
  Group group;
  group.common.handle = 0x61;
  document.objects.insert(0x61, group);
  // The header's layout dictionary, and two orphans of the lost root: one
  // holding a layout (the name is taken, so it is recovered by handle), one
  // holding a group and a layout.
  document.header.layout_dictionary = 0x1A;
  document.objects.insert(0x1A, dictionary(0x1A, 0x0C, {{"Model", 0x60}}));
  document.objects.insert(0x2A, dictionary(0x2A, 0x0C, {{"Layout2", 0x60}}));
  document.objects.insert(0x2B, dictionary(0x2B, 0, {{"G", 0x61}, {"L", 0x60}}));
  document.objects.insert(0x2C, dictionary(0x2C, 0x0C, {}));
  for (std::uint64_t handle : {0x1A, 0x2A, 0x2B, 0x2C}) document.record_reactors[handle] = {0x0C};
  // Everything unowned would stand in as root: give 0x2B an owner that is
  // not a dictionary, so a root must be built.
  document.objects.find_mut_as<Dictionary>(0x2B)->common.owner = 0x0C;
  settle_root_dictionary(document);
  const std::uint64_t root = document.header.named_objects_dictionary;
  EXPECT_EQ(root, 0x200u);
  EXPECT_EQ(document.header.handseed, 0x201u);
  const Dictionary* rebuilt = document.objects.find_as<Dictionary>(root);
  ASSERT_NE(rebuilt, nullptr);
  const std::vector<DictionaryEntry> expected = {
      {"ACAD_LAYOUT", 0x1A}, {"RECOVERED_2A", 0x2A}, {"RECOVERED_2B", 0x2B}, {"RECOVERED_2C", 0x2C}};
  EXPECT_EQ(rebuilt->entries, expected);
  EXPECT_EQ(rebuilt->cloning, 1);
  EXPECT_EQ(document.objects.find_as<Dictionary>(0x2A)->common.owner, root);
  EXPECT_EQ(document.record_reactors[0x2A], std::vector<std::uint64_t>{root});
}

TEST(BuilderPasses, OrphanNamesFollowRuleOrder) {
  CadDocument document;
  Layout layout;
  document.objects.insert(0x60, layout);
  Group group;
  document.objects.insert(0x61, group);
  Scale scale;
  document.objects.insert(0x62, scale);
  struct Case {
    std::vector<DictionaryEntry> entries;
    const char* name;
  };
  const Case cases[] = {
      {{{"G", 0x61}, {"L", 0x60}}, "ACAD_LAYOUT"},
      {{{"S", 0x62}, {"G", 0x61}}, "ACAD_SCALELIST"},
      {{{"acdsrecords", 0x99}}, "ACAD_ACDSRECORDS"},
      {{{"cannoscale", 0x99}}, "AcDbVariableDictionary"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(orphan_dictionary_name(document, dictionary(0x70, 0, c.entries)), c.name) << c.name;
  }
}

}  // namespace
}  // namespace kestrand
