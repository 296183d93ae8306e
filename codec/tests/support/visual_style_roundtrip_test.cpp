// Visual-style properties kept in "ACAD_XREC_ROUNDTRIP" for AC1018 and AC1021
// files and put back on reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "document/cad_document.h"
#include "objects/stub_objects/visual_style_properties.h"
#include "support/visual_style_roundtrip.h"

namespace kestrand {
namespace {

// This lies below the next_handle of 0x100 set in document_with_style, so a handle given out later
// cannot collide with the style's own.
constexpr std::uint64_t kVisualStyleHandle = 0x40;

// The 58 properties of a style in the full layout.
std::vector<VisualStyleProperty> full_properties() {
  // The two lists are joined in this order because a property's position is the number used in the
  // item names: list[28] is written as "RTVSPost2010Prop28".
  VisualStyle style;
  std::vector<VisualStyleProperty> list = visual_style_properties(style);
  const auto extended = visual_style_extended_properties(style);
  list.insert(list.end(), extended.begin(), extended.end());
  return list;
}

CadDocument document_with_style(DwgVersion version, std::vector<VisualStyleProperty> properties) {
  CadDocument document;
  document.version = version;
  // A fixed starting value lets a test see whether a handle was taken, by comparing next_handle
  // afterwards.
  document.next_handle = 0x100;
  VisualStyle style;
  style.common.handle = kVisualStyleHandle;
  style.properties = std::move(properties);
  document.objects.insert(kVisualStyleHandle, CadObject(std::move(style)));
  return document;
}

// The result is null when the style has no such record, which the tests use as the sign that
// nothing was written.
const XRecord* roundtrip_record(const CadDocument& document, std::uint64_t handle = kVisualStyleHandle) {
  return document.extension_record(handle, kXrecRoundtripKey);
}

std::vector<std::string> names_of(const std::vector<DataItem>& items) {
  std::vector<std::string> names;
  for (const DataItem& item : items) {
    // Code 102 marks a name, and the item after it carries the value. std::get throws if a 102
    // item holds something other than a string.
    if (item.code == 102) names.push_back(std::get<std::string>(item.value));
  }
  return names;
}

TEST(VisualStyleRoundtrip, OnlyAc1018AndAc1021WithFullLists) {
  // Each version is paired with whether a record is expected. The properties are the same in each
  // row, so the version alone decides.
  const std::pair<DwgVersion, bool> versions[] = {
      {DwgVersion::AC1015, false}, {DwgVersion::AC1018, true},  {DwgVersion::AC1021, true},
      {DwgVersion::AC1024, false}, {DwgVersion::AC1032, false},
  };
  for (const auto& [version, written] : versions) {
    CadDocument document = document_with_style(version, full_properties());
    build_visual_style_roundtrip_records(document);
    EXPECT_EQ(roundtrip_record(document) != nullptr, written) << static_cast<int>(version);
  }
  std::vector<VisualStyleProperty> short_list = full_properties();
  // One property short of the full 58 is enough to write nothing. The unchanged next_handle shows
  // that no dictionary or record was begun and then dropped.
  short_list.resize(57);
  CadDocument document = document_with_style(DwgVersion::AC1018, short_list);
  build_visual_style_roundtrip_records(document);
  EXPECT_EQ(roundtrip_record(document), nullptr);
  EXPECT_EQ(document.next_handle, 0x100u) << "no handle taken";
}

TEST(VisualStyleRoundtrip, SixtyPropertiesGiveIndices28To57AndOperationsTo62) {
  std::vector<VisualStyleProperty> list = full_properties();
  // These become properties 58 and 59, past the full layout. They get no "Post2010" items, but
  // their flags 5 and 6 still belong in the operation list.
  list.push_back({std::int32_t{1}, 5});
  list.push_back({std::int32_t{2}, 6});
  const std::vector<DataItem> items = visual_style_roundtrip_items(list);
  const std::vector<std::string> names = names_of(items);
  EXPECT_EQ(names.front(), "RTVSPost2010Prop28");
  EXPECT_EQ(std::count(names.begin(), names.end(), "RTVSPost2010Prop58"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "RTVSPost2010PropOp57"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "RTVSPost2010PropOp58"), 0);
  // The operation items close the list: 0 to 62, the missing ones carry 1.
  ASSERT_GE(items.size(), 126u);
  // Operations 0 to 62 are 63 names with one value each, so 126 items counted back from the end.
  // The name of operation i is then at first_op + 2 * i and its value one further on.
  const std::size_t first_op = items.size() - 126;
  EXPECT_EQ(std::get<std::string>(items[first_op].value), "RTVSPropertyOp0");
  EXPECT_EQ(std::get<std::string>(items[items.size() - 2].value), "RTVSPropertyOp62");
  EXPECT_EQ(items[first_op + 2 * 58 + 1], (DataItem{70, std::int16_t{5}}));  // index 58
  // The list ends at index 59, so operations 60 to 62 have no property behind them and show the
  // filler value 1.
  for (std::size_t i : {60, 61, 62}) EXPECT_EQ(items[first_op + 2 * i + 1], (DataItem{70, std::int16_t{1}})) << i;
}

TEST(VisualStyleRoundtrip, ValueKindsAndColours) {
  std::vector<VisualStyleProperty> list = full_properties();
  // One property of each value kind is set, because the kind picks the group code of its item: 280
  // for a flag, 90 for an integer, 140 for a real and 1 for a text. The second member of each pair
  // goes out separately as a 70.
  list[28] = {true, 3};
  list[37] = {std::int32_t{77}, 1};
  list[38] = {2.5, 1};
  list[41] = {CadColor::rgb(10, 20, 30), 1};
  list[51] = {CadColor::by_layer(), 0};
  list[54] = {std::string("x.tif"), 1};
  const std::vector<DataItem> items = visual_style_roundtrip_items(list);
  // Returns the item that follows the first match of a name. The i + 1 bound keeps a name at the
  // very end from reading past the list, and the code -1 returned for a missing name equals none
  // of the codes compared below.
  const auto after = [&](const std::string& name) {
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
      if (items[i].code == 102 && std::get<std::string>(items[i].value) == name) return items[i + 1];
    }
    return DataItem{-1, std::string("missing")};
  };
  EXPECT_EQ(after("RTVSPost2010Prop28"), (DataItem{280, std::uint8_t{1}}));
  EXPECT_EQ(after("RTVSPost2010PropOp28"), (DataItem{70, std::int16_t{3}}));
  EXPECT_EQ(after("RTVSPost2010Prop37"), (DataItem{90, std::int32_t{77}}));
  EXPECT_EQ(after("RTVSPost2010Prop38"), (DataItem{140, 2.5}));
  EXPECT_EQ(after("RTVSPost2010Prop54"), (DataItem{1, std::string("x.tif")}));
  EXPECT_EQ(after("RTVSPost2010Prop41ColorIndex"),
            (DataItem{90, std::int32_t{cad_color_to_number(CadColor::rgb(10, 20, 30))}}));
  // The bytes are red, green and blue from the top down: 10, 20 and 30 are 0x0A, 0x14 and 0x1E.
  EXPECT_EQ(after("RTVSPost2010Prop41ColorRGB"), (DataItem{90, std::int32_t{0x000A141E}}));
  EXPECT_EQ(after("RTVSPost2010Prop51ColorIndex"), (DataItem{90, std::int32_t{256}}));
  // As a signed 32-bit number, -16777216 is 0xFF000000. The set top byte tells a colour without
  // RGB parts from black, which would be 0.
  EXPECT_EQ(after("RTVSPost2010Prop51ColorRGB"), (DataItem{90, std::int32_t{-16777216}}));
  EXPECT_EQ(after("RTVSPost2010Prop41").code, -1) << "a colour has no plain value item";
}

TEST(VisualStyleRoundtrip, WritingTwiceKeepsOneSetAndOtherValues) {
  CadDocument document = document_with_style(DwgVersion::AC1021, full_properties());
  // The record exists before the first write, so the writer has to reuse it; the handle comparison
  // below would catch a second one.
  const std::uint64_t record_handle = document.ensure_extension_record(kVisualStyleHandle, kXrecRoundtripKey);
  auto* record = document.objects.find_mut_as<XRecord>(record_handle);
  // The stale name has the "RTVS" prefix, so it goes together with the 9 that follows it. "OTHER"
  // with its 5 and the unnamed tail belong to someone else and must keep their order.
  record->items = {DataItem{102, std::string("OTHER")}, DataItem{90, std::int32_t{5}},
                   DataItem{102, std::string("RTVSStale")}, DataItem{90, std::int32_t{9}},
                   DataItem{1, std::string("tail")}};
  build_visual_style_roundtrip_records(document);
  // The second write has to remove the set left by the first, or the size check below would find
  // two sets.
  build_visual_style_roundtrip_records(document);
  const XRecord* written = roundtrip_record(document);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->common.handle, record_handle);
  ASSERT_GE(written->items.size(), 3u);
  EXPECT_EQ(written->items[0], (DataItem{102, std::string("OTHER")}));
  EXPECT_EQ(written->items[1], (DataItem{90, std::int32_t{5}}));
  EXPECT_EQ(written->items[2], (DataItem{1, std::string("tail")}));
  EXPECT_EQ(written->items.size() - 3, visual_style_roundtrip_items(full_properties()).size());
}

// Styles are visited in handle order, so the records made for them take
// their handles in that order from one write to the next.
TEST(VisualStyleRoundtrip, NewRecordsFollowTheStylesHandleOrder) {
  CadDocument document;
  document.version = DwgVersion::AC1018;
  document.next_handle = 0x100;
  // The handles go in unsorted, so visiting the styles in insertion order would give record
  // handles that do not rise with the style handles.
  const std::uint64_t handles[] = {0x50, 0x20, 0x40, 0x30, 0x10, 0x60};
  for (const std::uint64_t handle : handles) {
    VisualStyle style;
    style.common.handle = handle;
    style.properties = full_properties();
    document.objects.insert(handle, CadObject(std::move(style)));
  }
  build_visual_style_roundtrip_records(document);
  std::uint64_t previous = 0;
  for (const std::uint64_t handle : {0x10, 0x20, 0x30, 0x40, 0x50, 0x60}) {
    const XRecord* record = roundtrip_record(document, handle);
    ASSERT_NE(record, nullptr) << handle;
    // Record handles must rise strictly along with the style handles. Starting previous at 0 also
    // requires the first one to be non-zero.
    EXPECT_GT(record->common.handle, previous) << handle;
    previous = record->common.handle;
  }
}

// Styles that share one record leave it holding its other values and the
// items of the style written last (the highest handle), and a large shared
// record is rewritten once rather than once per style.
TEST(VisualStyleRoundtrip, StylesSharingOneRecordWriteItOnceInLinearTime) {
  constexpr std::uint64_t kStyles = 1000;
  constexpr std::int32_t kOtherValues = 120000;
  CadDocument document;
  document.version = DwgVersion::AC1021;
  // The styles occupy 0x1000 to 0x13E7, so handles given out from here on stay clear of them.
  document.next_handle = 0x100000;
  Dictionary dictionary;
  dictionary.common.handle = 0x50;
  dictionary.entries.push_back({kXrecRoundtripKey, 0x51});
  document.objects.insert(0x50, CadObject(dictionary));
  XRecord record;
  record.common.handle = 0x51;
  // This old pair at the front has to disappear, which moves the first of the other values to
  // index 0.
  record.items.push_back(DataItem{102, std::string("RTVSPropertyOp0")});
  record.items.push_back(DataItem{70, std::int16_t{9}});
  for (std::int32_t i = 0; i < kOtherValues; ++i) record.items.push_back(DataItem{90, i});
  document.objects.insert(0x51, CadObject(record));
  std::vector<VisualStyleProperty> last_list;
  for (std::uint64_t i = 0; i < kStyles; ++i) {
    VisualStyle style;
    style.common.handle = 0x1000 + i;
    style.common.extension_dictionary = 0x50;
    style.properties = full_properties();
    // Giving every style a different real makes their item sets differ, so the comparison below
    // shows whose set ended up in the record: 999 for the last style.
    style.properties[38] = {static_cast<double>(i), 1};
    // The copy has to come before the insert below, which moves the style away.
    if (i + 1 == kStyles) last_list = style.properties;
    document.objects.insert(style.common.handle, CadObject(std::move(style)));
  }
  // The clock covers the build call alone. Rewriting 120,000 values for each of 1,000 styles would
  // mean about 1.2e8 item moves, against a single pass when the record is written once.
  const auto start = std::chrono::steady_clock::now();
  build_visual_style_roundtrip_records(document);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const XRecord* written = document.objects.find_as<XRecord>(0x51);
  ASSERT_NE(written, nullptr);
  const std::vector<DataItem> items = visual_style_roundtrip_items(last_list);
  ASSERT_EQ(written->items.size(), static_cast<std::size_t>(kOtherValues) + items.size());
  // ASSERT stops at the first mismatch, where EXPECT could report up to 120,000 of them.
  for (std::int32_t i = 0; i < kOtherValues; ++i) ASSERT_EQ(written->items[static_cast<std::size_t>(i)], (DataItem{90, i}));
  EXPECT_TRUE(std::equal(items.begin(), items.end(), written->items.begin() + kOtherValues));
  EXPECT_LT(seconds, 1.0);
}

TEST(VisualStyleRoundtrip, RoundTripThroughTheLegacyList) {
  std::vector<VisualStyleProperty> list = full_properties();
  // Index 5 lies below 28, where no value item is written, so its flag can come back through
  // "RTVSPropertyOp5" alone.
  list[5].flag = 0;
  list[28] = {true, 3};
  list[37] = {std::int32_t{77}, 1};
  list[38] = {2.5, 1};
  list[41] = {CadColor::rgb(10, 20, 30), 1};
  list[44] = {CadColor::index(3), 1};
  list[51] = {CadColor::by_layer(), 0};
  list[54] = {std::string("x.tif"), 2};
  CadDocument document = document_with_style(DwgVersion::AC1018, list);
  build_visual_style_roundtrip_records(document);

  // What an AC1018 file brings back: the 24 legacy properties.
  auto* style = document.objects.find_mut_as<VisualStyle>(kVisualStyleHandle);
  // Cutting the list down drops what only the record still holds, so a correct result afterwards
  // must come from the record.
  style->properties = visual_style_legacy_properties(*style);
  ASSERT_EQ(style->properties.size(), 24u);
  restore_visual_style_roundtrip(document);
  const auto& restored = document.objects.find_as<VisualStyle>(kVisualStyleHandle)->properties;
  ASSERT_EQ(restored.size(), 58u);
  // From index 28 on, both value and flag are restored. Below that the record holds operations
  // only, and the values come from the style itself.
  for (std::size_t i = 28; i < 58; ++i) EXPECT_EQ(restored[i], list[i]) << i;
  EXPECT_EQ(restored[5].flag, 0);
}

TEST(VisualStyleRoundtrip, RestoreReadsNamesStrictly) {
  struct Case {
    const char* what;
    std::vector<DataItem> values;
    // Names the one entry compared after a change. When changed is false the test looks at the
    // size of the list and not at this entry.
    std::size_t index;
    VisualStyleProperty expected;  // of the candidate at index
    bool changed;
  };
  VisualStyle plain;
  plain.properties.resize(24);
  // These are the 58 candidates for a style with 24 default properties. An expected entry is one
  // of them with a single part replaced, so a reader that touched the other part would fail.
  std::vector<VisualStyleProperty> base = visual_style_properties(plain);
  const auto ext = visual_style_extended_properties(plain);
  base.insert(base.end(), ext.begin(), ext.end());
  const auto with_flag = [&](std::size_t i, std::int16_t flag) {
    VisualStyleProperty p = base[i];
    p.flag = flag;
    return p;
  };
  const auto with_value = [&](std::size_t i, VisualStyleProperty::Value v) {
    VisualStyleProperty p = base[i];
    p.value = std::move(v);
    return p;
  };
  // Items are read as a name and the value after it. A colour number is held until its RGB item
  // arrives: 18 then 0x000A141E gives rgb(10, 20, 30), while a number of 256, or none at all,
  // gives ByLayer. Reals stored in an integer property are clamped, so 1e12 becomes 2147483647.
  // The lower limit is written as -2147483647 - 1 because 2147483648 does not fit an int.
  const std::vector<Case> cases = {
      {"RGB without index gives ByLayer",
       {DataItem{102, std::string("RTVSPost2010Prop30ColorRGB")}, DataItem{90, std::int32_t{0x000A141E}}},
       30, with_value(30, CadColor::by_layer()), true},
      {"index then RGB gives the true colour",
       {DataItem{102, std::string("RTVSPost2010Prop41ColorIndex")}, DataItem{90, std::int32_t{18}},
        DataItem{102, std::string("RTVSPost2010Prop41ColorRGB")}, DataItem{90, std::int32_t{0x000A141E}}},
       41, with_value(41, CadColor::rgb(10, 20, 30)), true},
      {"index 256 wins over RGB",
       {DataItem{102, std::string("RTVSPost2010Prop41ColorIndex")}, DataItem{90, std::int32_t{256}},
        DataItem{102, std::string("RTVSPost2010Prop41ColorRGB")}, DataItem{90, std::int32_t{0x000A141E}}},
       41, with_value(41, CadColor::by_layer()), true},
      {"plus sign accepted",
       {DataItem{102, std::string("RTVSPropertyOp+5")}, DataItem{70, std::int16_t{0}}}, 5, with_flag(5, 0), true},
      {"minus sign ignored",
       {DataItem{102, std::string("RTVSPropertyOp-5")}, DataItem{70, std::int16_t{0}}}, 5, base[5], false},
      {"bare name ignored", {DataItem{102, std::string("RTVSPropertyOp")}, DataItem{70, std::int16_t{0}}}, 5,
       base[5], false},
      {"32-bit operation ignored",
       {DataItem{102, std::string("RTVSPropertyOp5")}, DataItem{70, std::int32_t{0}}}, 5, base[5], false},
      {"index past the list ignored",
       {DataItem{102, std::string("RTVSPost2010PropOp58")}, DataItem{70, std::int16_t{0}}}, 57, base[57], false},
      {"overflowing index ignored",
       {DataItem{102, std::string("RTVSPropertyOp99999999999999999999")}, DataItem{70, std::int16_t{0}}}, 5,
       base[5], false},
      // 2^64 + 5: a reading that wrapped past 64 bits would name candidate 5.
      {"index one past 64 bits ignored",
       {DataItem{102, std::string("RTVSPropertyOp18446744073709551621")}, DataItem{70, std::int16_t{0}}}, 5,
       base[5], false},
      {"integer property takes a saturated real",
       {DataItem{102, std::string("RTVSPost2010Prop37")}, DataItem{140, 1e12}}, 37,
       with_value(37, std::int32_t{2147483647}), true},
      // A real RGB value saturates to 64 bits first: 1e30 becomes the largest
      // value, whose bits 0xFF000000 are set, so the pending number decides;
      // -1e30 becomes the smallest, whose low 32 bits are all 0: black.
      {"huge RGB real falls back to the colour number",
       {DataItem{102, std::string("RTVSPost2010Prop41ColorIndex")}, DataItem{90, std::int32_t{18}},
        DataItem{102, std::string("RTVSPost2010Prop41ColorRGB")}, DataItem{140, 1e30}},
       41, with_value(41, CadColor::index(18)), true},
      {"hugely negative RGB real is black",
       {DataItem{102, std::string("RTVSPost2010Prop41ColorIndex")}, DataItem{90, std::int32_t{18}},
        DataItem{102, std::string("RTVSPost2010Prop41ColorRGB")}, DataItem{140, -1e30}},
       41, with_value(41, CadColor::rgb(0, 0, 0)), true},
      {"integer property takes a saturated negative real",
       {DataItem{102, std::string("RTVSPost2010Prop37")}, DataItem{140, -1e12}}, 37,
       with_value(37, std::int32_t{-2147483647 - 1}), true},
      {"flag property takes a non-zero number",
       {DataItem{102, std::string("RTVSPost2010Prop28")}, DataItem{70, std::int16_t{4}}}, 28, with_value(28, true),
       true},
      {"flag property takes a negative number as set",
       {DataItem{102, std::string("RTVSPost2010Prop28")}, DataItem{70, std::int16_t{-1}}}, 28, with_value(28, true),
       true},
      {"text property refuses a number",
       {DataItem{102, std::string("RTVSPost2010Prop54")}, DataItem{90, std::int32_t{1}}}, 54, base[54], false},
      {"text property takes a text, and that alone replaces the list",
       {DataItem{102, std::string("RTVSPost2010Prop54")}, DataItem{1, std::string("y.tif")}}, 54,
       with_value(54, std::string("y.tif")), true},
      {"unknown suffix ignored",
       {DataItem{102, std::string("RTVSPost2010Prop38X")}, DataItem{140, 9.0}}, 38, base[38], false},
  };
  for (const Case& c : cases) {
    CadDocument document;
    document.version = DwgVersion::AC1018;
    // The copy keeps plain at its 24 defaults, so no case sees what an earlier one restored.
    VisualStyle style = plain;
    style.common.handle = kVisualStyleHandle;
    style.common.extension_dictionary = 0x50;
    document.objects.insert(kVisualStyleHandle, CadObject(style));
    Dictionary dictionary;
    dictionary.common.handle = 0x50;
    dictionary.entries.push_back({kXrecRoundtripKey, 0x51});
    document.objects.insert(0x50, CadObject(dictionary));
    XRecord record;
    record.common.handle = 0x51;
    record.items = c.values;
    document.objects.insert(0x51, CadObject(record));

    restore_visual_style_roundtrip(document);
    const auto& properties = document.objects.find_as<VisualStyle>(kVisualStyleHandle)->properties;
    // A list still at 24 shows that nothing in the record was accepted: one usable item is enough
    // to replace the whole list with 58 entries.
    if (!c.changed) {
      EXPECT_EQ(properties.size(), 24u) << c.what;
      continue;
    }
    // The size has to be asserted first, since c.index can be as high as 54 and would run past a
    // list of 24.
    ASSERT_EQ(properties.size(), 58u) << c.what;
    EXPECT_EQ(properties[c.index], c.expected) << c.what;
  }
}

// Many styles naming one large record are each restored from it, in time
// linear in styles and values (a walk per style went over every value once
// per style) and without a copy of the values per style.
TEST(VisualStyleRoundtrip, StylesSharingOneLargeRecordRestoreInLinearTime) {
  constexpr std::uint64_t kStyles = 4000;
  // Each pair is two items, so the record holds about 50,000. Walking them once per style would
  // take 4,000 * 50,000 = 2e8 visits.
  constexpr std::size_t kFillerPairs = 25000;
  CadDocument document;
  Dictionary dictionary;
  dictionary.common.handle = 0x50;
  dictionary.entries.push_back({kXrecRoundtripKey, 0x51});
  document.objects.insert(0x50, CadObject(dictionary));
  XRecord record;
  record.common.handle = 0x51;
  for (std::size_t i = 0; i < kFillerPairs; ++i) {
    // The prefix matches but the rest names no property, so these pairs cost reading time and
    // change nothing.
    record.items.push_back(DataItem{102, std::string("RTVSUnknown")});
    record.items.push_back(DataItem{90, std::int32_t{1}});
  }
  record.items.push_back(DataItem{102, std::string("RTVSPost2010Prop54")});
  record.items.push_back(DataItem{1, std::string("y.tif")});
  record.items.push_back(DataItem{102, std::string("RTVSPropertyOp5")});
  record.items.push_back(DataItem{70, std::int16_t{0}});
  document.objects.insert(0x51, CadObject(record));
  for (std::uint64_t i = 0; i < kStyles; ++i) {
    VisualStyle style;
    style.common.handle = 0x1000 + i;
    style.common.extension_dictionary = 0x50;
    style.properties.resize(24);
    // This member reappears as property 0 of the restored list, which makes the styles differ
    // although they share a record. Handing one finished list to all of them would fail the check
    // on properties[0].
    style.value_71 = static_cast<std::int16_t>(i % 7);
    document.objects.insert(style.common.handle, CadObject(style));
  }
  const auto start = std::chrono::steady_clock::now();
  restore_visual_style_roundtrip(document);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (std::uint64_t i = 0; i < kStyles; ++i) {
    // Both a value (54) and an operation (5) from the end of the record must reach every style, so
    // reading may not stop in the filler.
    const auto& properties = document.objects.find_as<VisualStyle>(0x1000 + i)->properties;
    ASSERT_EQ(properties.size(), 58u) << i;
    ASSERT_EQ(properties[54].value, (VisualStyleProperty::Value{std::string("y.tif")})) << i;
    ASSERT_EQ(properties[5].flag, 0) << i;
    ASSERT_EQ(properties[0].value, (VisualStyleProperty::Value{std::int32_t(i % 7)})) << "each keeps its own values";
  }
  EXPECT_LT(seconds, 2.0);
}

TEST(VisualStyleRoundtrip, RestoreSelection) {
  // One valid operation is enough for a restore to replace the list, so the list size alone tells
  // whether the record was selected.
  const std::vector<DataItem> values{DataItem{102, std::string("RTVSPropertyOp1")}, DataItem{70, std::int16_t{0}}};
  struct Case {
    const char* what;
    std::size_t property_count;
    const char* entry_name;
    bool expected;
  };
  // Each of the last three rows differs from the first in one respect. The property count must be
  // 24, and the entry name must match in full and in case.
  const Case cases[] = {
      {"24 properties", 24, kXrecRoundtripKey, true},
      {"25 properties", 25, kXrecRoundtripKey, false},
      {"name in another case", 24, "acad_xrec_roundtrip", false},
      {"another record", 24, "ACAD_XREC_ROUNDTRIP2", false},
  };
  for (const Case& c : cases) {
    CadDocument document;
    VisualStyle style;
    style.common.handle = kVisualStyleHandle;
    style.common.extension_dictionary = 0x50;
    style.properties.resize(c.property_count);
    document.objects.insert(kVisualStyleHandle, CadObject(style));
    Dictionary dictionary;
    dictionary.common.handle = 0x50;
    dictionary.entries.push_back({c.entry_name, 0x51});
    document.objects.insert(0x50, CadObject(dictionary));
    XRecord record;
    record.common.handle = 0x51;
    record.items = values;
    document.objects.insert(0x51, CadObject(record));
    // The selection is queried before the restore, because a restore changes the property count
    // that it depends on. Both calls must then agree.
    const auto selected = visual_style_roundtrip_values(document, kVisualStyleHandle, *document.objects.find(kVisualStyleHandle));
    EXPECT_EQ(selected.has_value(), c.expected) << c.what;
    restore_visual_style_roundtrip(document);
    // A style that is not selected keeps its own count, so the row with 25 properties must still
    // have 25.
    EXPECT_EQ(document.objects.find_as<VisualStyle>(kVisualStyleHandle)->properties.size(), c.expected ? 58u : c.property_count)
        << c.what;
  }
}

}  // namespace
}  // namespace kestrand
