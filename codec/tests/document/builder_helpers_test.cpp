/*
 * Checks the helpers that turn objects, tables and decoded records into lookup maps keyed by
 * handle, along with the class and merge helpers used beside them. The cases build a small
 * ObjectMap, Table or document by hand, call a helper and compare the result. Several helpers
 * write into a container the caller passes in, so such cases start with entries already there: a
 * stale value the helper must replace, or an unrelated one that has to survive. Handles without an
 * object, such as 0x99, must give no entry.
 */
#include "document/builder_helpers.h"

#include <gtest/gtest.h>

using namespace kestrand;

// Both dictionaries name the group 0x10 and the name from 0x21 stands, so a later dictionary
// overrides an earlier one. An entry that leads to a Layout or to no object gives no name, which
// is why the map holds one element.
TEST(BuilderHelpers, GroupNames) {
  ObjectMap objects;
  Group group;
  objects.insert(0x10, group);
  objects.insert(0x11, Layout{});
  Dictionary first;
  first.entries = {{"FIRST", 0x10}, {"LAYOUT", 0x11}, {"MISSING", 0x99}};
  Dictionary second;
  second.entries = {{"SECOND", 0x10}};
  objects.insert(0x20, first);
  objects.insert(0x21, second);
  auto names = collect_group_names(objects);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names.at(0x10), "SECOND");
}

// The group names go into the caller's map: a group already there takes the
// collected name, other entries stay.
TEST(BuilderHelpers, OwnedHandlesCollectGroupNamesIntoTheMap) {
  ObjectMap objects;
  Group group;
  objects.insert(0x10, group);
  Dictionary dictionary;
  dictionary.entries = {{"DOORS", 0x10}, {"NOTHING", 0x99}};
  objects.insert(0x20, dictionary);
  std::unordered_map<uint64_t, std::string> names = {{0x10, "OLD"}, {0x30, "KEPT"}};
  collect_owned_handles(names, objects);
  const std::unordered_map<uint64_t, std::string> expected = {{0x10, "DOORS"}, {0x30, "KEPT"}};
  EXPECT_EQ(names, expected);
}

// Viewport lists keep the order of the block's entity_handles: of 0x10, 0x11, 0x99, 0x12 the line
// and the handle without an entity drop out, leaving 0x11, 0x12.
TEST(BuilderHelpers, ViewportsOfBlockRecords) {
  CadDocument doc;
  BlockRecord with = BlockRecord::named("A");
  with.handle = 0x1;
  with.entity_handles = {0x10, 0x11, 0x99, 0x12};
  BlockRecord without = BlockRecord::named("B");
  without.handle = 0x2;
  ASSERT_TRUE(doc.block_records.add(with).ok());
  ASSERT_TRUE(doc.block_records.add(without).ok());
  Line line;
  line.common.handle = 0x10;
  doc.push_entity(CadEntity(line));
  for (uint64_t h : {0x11, 0x12}) {
    Viewport viewport;
    viewport.common.handle = h;
    doc.push_entity(CadEntity(viewport));
  }
  auto map = viewports_by_block_record(doc);
  EXPECT_EQ(map.at(0x1), (std::vector<uint64_t>{0x11, 0x12}));
  // A block without viewports still has a key with an empty list; at() would throw if the key were
  // absent.
  EXPECT_TRUE(map.at(0x2).empty());
}

TEST(BuilderHelpers, VxNumbersAndAnonymousBlocks) {
  Table<VxRecord> vx;
  VxRecord r1;
  r1.handle = 0xA1;
  r1.viewport_entity = 0x100;
  VxRecord r3;
  r3.handle = 0xA3;
  r3.viewport_entity = 0x300;
  r3.dwg_flag_1 = true;
  vx.add_disambiguated(r1);
  vx.add_disambiguated(r3);
  // The first number is the place in the handle list, counted from 0. 0xA2 has no record yet still
  // takes place 1, so 0xA3 gets 2. The second number is 1 for the record that sets dwg_flag_1.
  auto numbers = vx_viewport_numbers({0xA1, 0xA2, 0xA3}, 0, vx);
  EXPECT_EQ(numbers.at(0x100), std::make_pair(uint16_t{0}, uint8_t{0}));
  EXPECT_EQ(numbers.at(0x300), std::make_pair(uint16_t{2}, uint8_t{1}));

  std::unordered_map<uint64_t, std::string> names = {{1, "*U"}, {2, "MYBLOCK"}, {3, "*D"}, {5, "*U7"}};
  // The suffix is the place in the list, not a count of anonymous blocks: *U stands at 0 and *D at
  // 2. An ordinary name, a handle without a name (4) and a name that already has its number (*U7)
  // are left out of the result.
  auto renamed = number_anonymous_blocks({1, 2, 3, 4, 5}, names, 0);
  EXPECT_EQ(renamed.at(1), "*U0");
  EXPECT_EQ(renamed.count(2), 0u);
  EXPECT_EQ(renamed.at(3), "*D2");
  EXPECT_EQ(renamed.count(5), 0u);
  EXPECT_EQ(renamed.size(), 2u);
  // A handle the control lists twice keeps the number of its first place, and
  // its second place still counts.
  auto repeated = number_anonymous_blocks({1, 2, 1, 3}, names, 0);
  EXPECT_EQ(repeated.at(1), "*U0");
  // The places run 1, 2, 1, 3, so block 3 stands at place 3; passing over the repeat would give
  // *D2.
  EXPECT_EQ(repeated.at(3), "*D3");
}

TEST(BuilderHelpers, RecordHandlesAndNumbers) {
  struct Case {
    const char* text;
    std::optional<uint64_t> expected;
  };
  // Value, not length, sets the limit: 17 digits pass when the first are zeros, while 17
  // significant digits exceed 64 bits and give nothing. A leading plus is skipped, a minus is
  // refused, and one bad digit such as g rejects the whole text.
  const Case cases[] = {{"+1F", 0x1F}, {"-1F", std::nullopt}, {"+", std::nullopt}, {"", std::nullopt},
                        {"0000000000000001F", 0x1F}, {"1234567890ABCDEF1", std::nullopt}, {"1g", std::nullopt},
                        {"FFFFFFFFFFFFFFFF", UINT64_MAX}, {"1f", 0x1F}, {"abcdef", 0xABCDEF}};
  for (const Case& c : cases) EXPECT_EQ(parse_record_handle(c.text), c.expected) << c.text;

  TextRecord dimstyle{"DIMSTYLE", {{5, "10"}}, 4};
  TextRecord dimstyle_105{"DIMSTYLE", {{105, "11"}}, 5};
  TextRecord layer{"LAYER", {{5, "12"}}, 6};
  TextRecord unnumbered{"LAYER", {{5, "13"}}, std::nullopt};
  // A DIMSTYLE in a table has its handle under code 105, so the value 10 under code 5 is not taken
  // as one. LAYER uses code 5. A record without a number adds no entry, though its handle 13 is
  // readable.
  auto table_numbers = table_record_numbers_by_handle({dimstyle}, {{dimstyle_105, layer}}, {unnumbered});
  EXPECT_EQ(table_numbers.count(0x10), 0u);
  EXPECT_EQ(table_numbers.at(0x11), 5);
  EXPECT_EQ(table_numbers.at(0x12), 6);
  EXPECT_EQ(table_numbers.count(0x13), 0u);
  // This walk reads code 5 for a DIMSTYLE too, so the record passed over above gives 0x10 here.
  auto numbers = record_numbers_by_handle({dimstyle, layer});
  EXPECT_EQ(numbers.at(0x10), 4);

  std::vector<std::optional<DecodedRecordKey>> run = {DecodedRecordKey{7, 0}, std::nullopt, DecodedRecordKey{8, 1},
                                                      DecodedRecordKey{9, 0}};
  // Ordinals run on across the lists and count the keys taken: 7 gets 0, the empty slot and key 8
  // with its second value 1 use up no number, 9 gets 1, and 10 from the last list gets 2.
  auto ordinals = record_ordinals(run, {}, {DecodedRecordKey{10, 0}}, 0);
  EXPECT_EQ(ordinals.at(7), 0u);
  EXPECT_EQ(ordinals.at(9), 1u);
  EXPECT_EQ(ordinals.at(10), 2u);
  EXPECT_EQ(ordinals.count(8), 0u);
}

TEST(BuilderHelpers, ClassesInUseAndMerging) {
  ClassCollection classes;
  insert_class(classes, DxfClass::make("ACDBPLACEHOLDER", "AcDbPlaceHolder"));
  std::unordered_set<std::string> used;
  // The set remembers names already given out, so a class comes back once; the lower-case repeat
  // finds the same class and returns nothing.
  auto first = first_use_of_class("ACDBPLACEHOLDER", classes, used);
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(first_use_of_class("acdbplaceholder", classes, used).has_value());
  EXPECT_FALSE(first_use_of_class("UNKNOWN", classes, used).has_value());
  // The copy carries its name in upper case, whatever case the class was stored in.
  insert_class(classes, DxfClass::make("spdsLevelMark", "mcsDbObjectLevelMark"));
  auto mixed = first_use_of_class("SPDSLEVELMARK", classes, used);
  ASSERT_TRUE(mixed.has_value());
  EXPECT_EQ(mixed->dxf_name, "SPDSLEVELMARK");
  EXPECT_EQ(mixed->cpp_class_name, "mcsDbObjectLevelMark");
  EXPECT_EQ(classes.find("spdsLevelMark")->dxf_name, "spdsLevelMark");
  EXPECT_FALSE(first_use_of_class("spdslevelmark", classes, used).has_value());

  std::unordered_map<uint64_t, std::string> into = {{1, "a"}, {2, "b"}};
  std::unordered_map<uint64_t, std::string> from = {{2, "c"}, {3, "d"}};
  // On a shared key the incoming value wins: key 2 turns from b to c, and the keys 1, 2, 3 remain.
  merge_decoded_map(into, std::move(from));
  EXPECT_EQ(into.at(2), "c");
  EXPECT_EQ(into.size(), 3u);
  // A worker's list of pairs: the entry moved last under a key stands.
  std::vector<std::pair<uint64_t, std::string>> listed = {{3, "e"}, {4, "f"}, {3, "g"}};
  merge_decoded_map(into, std::move(listed));
  EXPECT_EQ(into.at(3), "g");
  EXPECT_EQ(into.at(4), "f");
  // std::move by itself empties nothing; the list is empty because the call took its contents
  // over.
  EXPECT_TRUE(listed.empty());
  auto names = layer_names_by_handle(Table<LayerRecord>{});
  EXPECT_TRUE(names.empty());
}

TEST(BuilderHelpers, ListedObjectsAreCopiedWhole) {
  ObjectMap objects;
  Scale scale;
  scale.common.handle = 0x40;
  scale.name = "1:50";
  objects.insert(0x40, scale);
  Scale other;
  other.common.handle = 0x41;
  objects.insert(0x41, other);
  ObjectMap copies;
  Scale stale;
  stale.name = "old";
  copies.insert(0x40, stale);
  // 0x41 is in the source but not listed, and 0x99 is listed but has no object, so one copy
  // remains, and it replaces the stale entry under 0x40.
  const std::unordered_map<std::uint64_t, RawRecordEntry> selected{{0x40, {}}, {0x99, {}}};
  copy_listed_objects(objects, selected, copies);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies.find_as<Scale>(0x40)->name, "1:50");

  ObjectMap empty;
  copy_listed_objects(ObjectMap{}, selected, empty);
  EXPECT_TRUE(empty.empty());
}

TEST(BuilderHelpers, StandardMultilineStyleAndNameWalks) {
  ObjectMap objects;
  EXPECT_EQ(min_standard_mlinestyle_handle(objects), std::nullopt);
  std::unordered_map<uint64_t, std::string> names;
  collect_mlinestyle_names(objects, names);
  EXPECT_TRUE(names.empty());

  const auto style = [&objects](uint64_t key, uint64_t own, const char* name) {
    MLineStyle s;
    s.common.handle = own;
    s.name = name;
    objects.insert(key, s);
  };
  style(0x50, 0x50, "Standard ");  // a trailing blank is another name
  style(0x51, 0x51, "STANDARD");
  style(0x52, 0, "Standard");      // no own handle
  style(0x53, 0x53, "Standard");
  ImageDefinition image;
  image.file_name = "site.png";
  objects.insert(0x60, image);
  // Case is ignored, so STANDARD at 0x51 comes before Standard at 0x53. The style whose own handle
  // is 0 must be passed over, or 0 would be the smallest.
  EXPECT_EQ(min_standard_mlinestyle_handle(objects), std::optional<uint64_t>(0x51));

  collect_mlinestyle_names(objects, names);
  EXPECT_EQ(names.size(), 4u);
  EXPECT_EQ(names.at(0x50), "Standard ");
  std::unordered_map<uint64_t, std::string> paths{{0x60, "old.png"}};
  collect_image_def_paths(objects, paths);
  EXPECT_EQ(paths, (std::unordered_map<uint64_t, std::string>{{0x60, "site.png"}}));
  std::unordered_set<uint64_t> handles{0x1};
  collect_object_handles(objects, handles);
  // 0x52 shows that the key in the map is collected, not the object's own handle, which is 0
  // there.
  EXPECT_EQ(handles, (std::unordered_set<uint64_t>{0x1, 0x50, 0x51, 0x52, 0x53, 0x60}));
}

TEST(BuilderHelpers, LayoutNamesAndHandleSetUnion) {
  std::unordered_map<uint64_t, std::string> names;
  collect_layout_names(ObjectMap{}, names);
  EXPECT_TRUE(names.empty());

  ObjectMap objects;
  Layout model;
  model.name = "Model";
  objects.insert(0x22, model);
  Layout sheet;
  sheet.name = "Sheet A";
  objects.insert(0x23, sheet);
  MLineStyle style;
  style.name = "Standard";
  objects.insert(0x24, style);
  objects.insert(0x25, Group{});
  names = {{0x23, "stale"}, {0x7, "kept"}};
  collect_layout_names(objects, names);
  EXPECT_EQ(names, (std::unordered_map<uint64_t, std::string>{{0x7, "kept"}, {0x22, "Model"}, {0x23, "Sheet A"}}));

  std::unordered_set<uint64_t> into{0x1, 0x2};
  const std::unordered_set<uint64_t> from{0x2, 0x3, 0x4};
  union_handle_sets(from, into);
  EXPECT_EQ(into, (std::unordered_set<uint64_t>{0x1, 0x2, 0x3, 0x4}));
  EXPECT_EQ(from.size(), 3u);
  union_handle_sets({}, into);
  EXPECT_EQ(into.size(), 4u);
}

// Attribute texts come from the first "ACAD_MLATT" entry of each dictionary,
// under the dictionary's owner: any cloning flag will do as long as the
// record's data decoded completely; a target that is missing, an item of code
// 1 before the code-2 text, or data that did not decode completely give none.
TEST(BuilderHelpers, MultilineAttributeTextsTakeTheFirstEntryOfCompleteRecords) {
  ObjectMap objects;
  const auto xrecord = [&objects](uint64_t handle, uint8_t cloning, bool complete, std::vector<DataItem> items) {
    XRecord record;
    record.common.handle = handle;
    record.record_flag = cloning;
    record.has_only_known_codes = complete;
    record.items = std::move(items);
    objects.insert(handle, record);
  };
  const auto dictionary = [&objects](uint64_t handle, uint64_t owner, std::vector<DictionaryEntry> entries) {
    Dictionary d;
    d.common.handle = handle;
    d.common.owner = owner;
    d.entries = std::move(entries);
    objects.insert(handle, d);
  };
  // An item of another code, here 70, may come before the code-2 text. The lower-case key matches
  // as well, and the text goes under the owner 0xA0, not under the dictionary's handle 0x10.
  xrecord(0x40, 2, true, {{70, int16_t{1}}, {2, std::string("Line one")}});
  dictionary(0x10, 0xA0, {{"acad_mlatt", 0x40}});
  xrecord(0x41, 1, false, {{2, std::string("partial")}});
  dictionary(0x11, 0xA1, {{"ACAD_MLATT", 0x41}});
  xrecord(0x42, 1, true, {{1, std::string("first")}, {2, std::string("late")}});
  dictionary(0x12, 0xA2, {{"ACAD_MLATT", 0x42}});
  xrecord(0x43, 1, true, {{2, std::string("never")}});
  // The first matching entry decides: since 0x99 has no record, the complete record 0x43 after it
  // is not tried.
  dictionary(0x13, 0xA3, {{"ACAD_MLATT", 0x99}, {"ACAD_MLATT", 0x43}});
  xrecord(0x44, 1, true, {});
  dictionary(0x14, 0xA4, {{"ACAD_MLATT", 0x44}});

  std::unordered_map<uint64_t, std::string> texts;
  collect_mlatt_texts(objects, objects, texts);
  EXPECT_EQ(texts, (std::unordered_map<uint64_t, std::string>{{0xA0, "Line one"}}));
}
