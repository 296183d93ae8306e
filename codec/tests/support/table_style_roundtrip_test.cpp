// Table-style round-trip records: the cell-style map and the row-format run
// written for old releases, and their restore after a read.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "document/cad_document.h"
#include "support/table_style_roundtrip.h"

namespace kestrand {
namespace {

// Builds documents with table styles in memory, files their round-trip records and checks both
// what was written and what a restore brings back. A style leads to its extension dictionary,
// which names a map holding the cell styles and an XRECORD holding the row formats as a run of
// values. Which of the two is written depends on the release and on whether the style has cell
// styles. The tests share one helper that finds the map and one that spells out the run for the
// standard style, so a change to that style's row formats has to be matched in the expected run.
constexpr std::uint64_t kStyle = 0x40;

CadDocument document_with_style(DwgVersion version, bool with_cell_styles, std::uint64_t handle = kStyle) {
  CadDocument document;
  // Starts above the style handles used with this helper (0x40, 0x41 and 0x45), so a handle given
  // out later cannot fall on a style.
  document.next_handle = 0x100;
  document.version = version;
  CadTableStyle style = CadTableStyle::make("Standard");
  style.common.handle = handle;
  style.cell_styles[0].data_type = 4;   // data
  style.cell_styles[0].format = "%lu2";
  style.cell_styles[1].unit_type = 8;   // header
  style.cell_styles[2].format = "%pr3";  // title
  if (with_cell_styles) {
    CellStyle named = CellStyle::make_default();
    named.text_height = 0.5;
    style.named_cell_styles = {named};
  }
  document.objects.insert(handle, CadObject(style));
  return document;
}

// Follows the style's extension dictionary to its map entry. Null means that there is no
// dictionary, no entry of that name, or an entry whose handle finds no object of the wanted type.
// Callers must have ruled null out before they dereference the result.
const MiscObject* cell_style_map(const CadDocument& document, std::uint64_t style) {
  const auto dictionary_handle = document.extension_dictionary_handle(style);
  if (!dictionary_handle) return nullptr;
  const auto* dictionary = document.objects.find_as<Dictionary>(*dictionary_handle);
  if (dictionary == nullptr) return nullptr;
  std::size_t found = 0;
  const MiscObject* map = nullptr;
  for (const DictionaryEntry& entry : dictionary->entries) {
    if (entry.name != kTableStyleCellStyleMapKey) continue;
    ++found;
    map = document.objects.find_as<MiscObject>(entry.handle);
  }
  // Counting goes on after the first match so that a duplicate entry fails the calling test
  // instead of hiding behind the one returned.
  EXPECT_LE(found, 1u);
  return map;
}

// After the marker come three groups of three values: data type, unit type, format. The groups run
// data, title, header, while the style's array runs data, header, title, so the second group
// belongs to index 2 and the third to index 1. That is why the header's unit type 8 stands under
// code 95 and the title's format under code 2. In the items, the groups start at positions 1, 4
// and 7.
std::vector<DataItem> expected_run() {
  return {{102, std::string(kTableStyleRunMarker)},
          {90, std::int32_t{4}},
          {91, std::int32_t{0}},
          {1, std::string("%lu2")},
          {92, std::int32_t{512}},
          {93, std::int32_t{0}},
          {2, std::string("%pr3")},
          {94, std::int32_t{512}},
          {95, std::int32_t{8}},
          {3, std::string()}};
}

TEST(TableStyleRoundtrip, RecordsDependOnTheRelease) {
  struct Case {
    DwgVersion version;
    bool cell_styles;
    bool map;
    bool run;
  };
  // AC1024 gets neither record, AC1021 only the map and AC1018 both. The last case shows that the
  // release alone is not enough: without cell styles AC1018 gets neither.
  const Case cases[] = {
      {DwgVersion::AC1024, true, false, false},
      {DwgVersion::AC1021, true, true, false},
      {DwgVersion::AC1018, true, true, true},
      {DwgVersion::AC1018, false, false, false},
  };
  for (const Case& c : cases) {
    CadDocument document = document_with_style(c.version, c.cell_styles);
    build_table_style_roundtrip_records(document);
    const MiscObject* map = cell_style_map(document, kStyle);
    EXPECT_EQ(map != nullptr, c.map) << static_cast<int>(c.version);
    if (map != nullptr) {
      EXPECT_EQ(map->kind, MiscObject::Kind::CellStyleMap);
      EXPECT_EQ(map->cell_styles.size(), 1u);
      // Dereferencing is allowed here because the map was found through this very dictionary.
      const std::uint64_t dictionary = *document.extension_dictionary_handle(kStyle);
      EXPECT_EQ(map->common.owner, dictionary);
      // The dictionary must appear both as owner and as the one reactor.
      EXPECT_EQ(map->common.reactors, std::vector<std::uint64_t>{dictionary});
      EXPECT_TRUE(document.classes.contains("CELLSTYLEMAP"));
    }
    const XRecord* record = document.extension_record(kStyle, kRoundtripXRecordKey);
    EXPECT_EQ(record != nullptr, c.run) << static_cast<int>(c.version);
    if (record != nullptr) {
      EXPECT_EQ(record->items, expected_run());
    }
  }
}

TEST(TableStyleRoundtrip, SecondWriteRefillsAndReplacesInPlace) {
  CadDocument document = document_with_style(DwgVersion::AC1018, true);
  build_table_style_roundtrip_records(document);
  const std::uint64_t record_handle = document.extension_record(kStyle, kRoundtripXRecordKey)->common.handle;
  // Another run before and after the table-style run keeps its place.
  auto* record = document.objects.find_mut_as<XRecord>(record_handle);
  // With two values in front, the run's marker moves from position 0 to 2, so the second write has
  // to find the run by its marker and not by a fixed place.
  record->items.insert(record->items.begin(), {{102, std::string("OTHER_BEFORE")}, {70, std::int16_t{1}}});
  record->items.push_back({102, std::string("OTHER_AFTER")});
  const std::uint64_t map_handle = cell_style_map(document, kStyle)->common.handle;
  // A second cell style makes the refill visible: the map must go from one to two under the same
  // handle.
  document.objects.find_mut_as<CadTableStyle>(kStyle)->named_cell_styles.push_back(CellStyle::make_default());
  // Taken after the first write, so the count includes the dictionary, record and map; a second
  // write that created any of them anew would raise it.
  const std::size_t objects = document.objects.size();
  build_table_style_roundtrip_records(document);
  EXPECT_EQ(document.objects.size(), objects);
  EXPECT_EQ(cell_style_map(document, kStyle)->common.handle, map_handle);
  EXPECT_EQ(cell_style_map(document, kStyle)->cell_styles.size(), 2u);
  std::vector<DataItem> expected{{102, std::string("OTHER_BEFORE")}, {70, std::int16_t{1}}};
  for (const DataItem& item : expected_run()) expected.push_back(item);
  expected.push_back({102, std::string("OTHER_AFTER")});
  EXPECT_EQ(document.objects.find_as<XRecord>(record_handle)->items, expected);
}

// An entry of the map's name that names no CELLSTYLEMAP is replaced, so the
// dictionary names the new map once.
TEST(TableStyleRoundtrip, StaleMapEntryIsReplaced) {
  CadDocument document = document_with_style(DwgVersion::AC1021, true);
  const std::uint64_t dictionary_handle = document.ensure_extension_dictionary(kStyle);
  // No object has the handle 0x77, so the entry leads nowhere. If the build added its own entry
  // beside this one, cell_style_map would count two and fail the test.
  document.objects.find_mut_as<Dictionary>(dictionary_handle)
      ->entries.push_back({std::string(kTableStyleCellStyleMapKey), 0x77});
  build_table_style_roundtrip_records(document);
  const MiscObject* map = cell_style_map(document, kStyle);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->kind, MiscObject::Kind::CellStyleMap);
  EXPECT_NE(map->common.handle, 0x77u);
}

// The maps are needed while a style with cell styles has none filed, or one
// whose cell styles differ from the style's own; a style without cell styles
// needs none.
TEST(TableStyleRoundtrip, MapsAreNeededUntilTheyHoldTheStylesCellStyles) {
  EXPECT_FALSE(cell_style_maps_needed(document_with_style(DwgVersion::AC1018, false)));
  CadDocument document = document_with_style(DwgVersion::AC1018, true);
  EXPECT_TRUE(cell_style_maps_needed(document));
  build_cell_style_maps(document);
  ASSERT_NE(cell_style_map(document, kStyle), nullptr);
  EXPECT_FALSE(cell_style_maps_needed(document));
  // A single changed number, 0.5 to 0.75, is enough to make the filed map outdated.
  document.objects.find_mut_as<CadTableStyle>(kStyle)->named_cell_styles[0].text_height = 0.75;
  EXPECT_TRUE(cell_style_maps_needed(document));
  build_cell_style_maps(document);
  EXPECT_FALSE(cell_style_maps_needed(document));
  // The rebuild replaces the map's contents; appending would give two cell styles.
  ASSERT_EQ(cell_style_map(document, kStyle)->cell_styles.size(), 1u);
  EXPECT_EQ(cell_style_map(document, kStyle)->cell_styles[0].text_height, 0.75);
}

TEST(TableStyleRoundtrip, RunIsAppendedToARecordWithoutIt) {
  CadDocument document = document_with_style(DwgVersion::AC1018, true);
  const std::uint64_t record_handle = document.ensure_extension_record(kStyle, kRoundtripXRecordKey);
  // The record already exists but holds no marker, so the run must go after the value 70 and leave
  // it untouched.
  document.objects.find_mut_as<XRecord>(record_handle)->items = {{70, std::int16_t{7}}};
  build_table_style_roundtrip_records(document);
  std::vector<DataItem> expected{{70, std::int16_t{7}}};
  for (const DataItem& item : expected_run()) expected.push_back(item);
  EXPECT_EQ(document.objects.find_as<XRecord>(record_handle)->items, expected);
}

TEST(TableStyleRoundtrip, NewHandlesFollowStyleOrder) {
  // The style with the higher handle goes in first, so handing out map handles in insertion order
  // would fail the comparison below.
  CadDocument document = document_with_style(DwgVersion::AC1021, true, 0x45);
  CadDocument second = document_with_style(DwgVersion::AC1021, true, 0x41);
  // Only the style object is copied over; the second document serves just to build it.
  document.objects.insert(0x41, *second.objects.find(0x41));
  build_table_style_roundtrip_records(document);
  EXPECT_LT(cell_style_map(document, 0x41)->common.handle, cell_style_map(document, 0x45)->common.handle);
}

TEST(TableStyleRoundtrip, RestoreFillsStylesReadWithoutCellStyles) {
  CadDocument written = document_with_style(DwgVersion::AC1018, true);
  build_table_style_roundtrip_records(written);

  // Simulates a read: copies the written document, strips the style of what the records should
  // bring back, lets the caller edit the record's items, then restores. The style is returned by
  // value because the copied document ends with the lambda.
  const auto restored_after = [&written](auto change) {
    CadDocument read = written;
    CadTableStyle* style = read.objects.find_mut_as<CadTableStyle>(kStyle);
    // Without this the restore would skip the style, since one that has cell styles is left alone.
    style->named_cell_styles.clear();
    // Resetting the rows makes sure that the values checked afterwards come from the record and
    // not from the copied style.
    for (CellStyle& row : style->cell_styles) row = CellStyle::make_default();
    XRecord* record = read.objects.find_mut_as<XRecord>(read.extension_record(kStyle, kRoundtripXRecordKey)->common.handle);
    change(record->items);
    restore_table_style_roundtrip(read);
    return *read.objects.find_as<CadTableStyle>(kStyle);
  };
  // With the record unedited, the row formats come from the run and the one cell style from the
  // map.
  const CadTableStyle full = restored_after([](std::vector<DataItem>&) {});
  EXPECT_EQ(full.named_cell_styles.size(), 1u);
  EXPECT_EQ(full.cell_styles[0].data_type, 4);
  EXPECT_EQ(full.cell_styles[0].format, "%lu2");
  EXPECT_EQ(full.cell_styles[2].format, "%pr3");
  EXPECT_EQ(full.cell_styles[1].unit_type, 8);

  // A second group starting with a 16-bit integer leaves row style 2 (title)
  // alone and still fills row style 3 (header).
  const CadTableStyle skipped = restored_after([](std::vector<DataItem>& items) { items[4].value = std::int16_t{512}; });
  // Position 4 is the title group's data type. With that value of the wrong integer width the
  // whole group is dropped, so the format keeps its default, yet reading goes on at position 7.
  EXPECT_EQ(skipped.cell_styles[2].format, "");
  EXPECT_EQ(skipped.cell_styles[1].unit_type, 8);

  // A 102 value after the first group stops the run.
  const CadTableStyle cut = restored_after([](std::vector<DataItem>& items) { items[4] = {102, std::string("NEXT")}; });
  // The data group at positions 1 to 3 was complete before the stop, so its format stays restored
  // while the header group is never reached.
  EXPECT_EQ(cut.cell_styles[0].format, "%lu2");
  EXPECT_EQ(cut.cell_styles[1].unit_type, 0);
  // So does a 102 value in the third place of a group: that group and the
  // ones after it fill nothing.
  const CadTableStyle cut_late =
      restored_after([](std::vector<DataItem>& items) { items[6] = {102, std::string("NEXT")}; });
  EXPECT_EQ(cut_late.cell_styles[0].format, "%lu2");
  // Positions 4 and 5 still hold usable values here, but a group counts only as a whole.
  EXPECT_EQ(cut_late.cell_styles[2].format, "");
  EXPECT_EQ(cut_late.cell_styles[1].unit_type, 0);

  // A style that has cell styles is left alone.
  CadDocument read = written;
  // The record still says %lu2 for this row, so a restore that touched the style would overwrite
  // the text.
  read.objects.find_mut_as<CadTableStyle>(kStyle)->cell_styles[0].format = "mine";
  restore_table_style_roundtrip(read);
  EXPECT_EQ(read.objects.find_as<CadTableStyle>(kStyle)->cell_styles[0].format, "mine");
}

// Many table styles naming one dictionary whose XRECORD holds many other
// values before and after the table-style run: the run ends as that of the
// style written last (the highest handle), the other values keep their
// places, and the map holds that style's cell styles; write and restore take
// time linear in the record, not styles times its values.
// A text as long as the run's key that differs from it only at its end.
DataItem other_value(std::int32_t i) {
  std::string text(kTableStyleRunMarker);
  // The letter cycles with i, 0 giving a and 27 giving b, so the test can rebuild the value
  // expected at a given position.
  text.back() = static_cast<char>('a' + i % 26);
  return DataItem{1, std::move(text)};
}

// Lays out the record as other_values texts, the ten values of the run, one 102 marker, then
// other_values integers. The styles take consecutive handles from 0x1000 and all use dictionary
// 0x50. Passing false for the last argument gives styles as they look after a read, which the
// restore will fill.
CadDocument styles_sharing_one_large_record(std::uint64_t styles, std::int32_t other_values, bool with_cell_styles) {
  CadDocument document;
  document.version = DwgVersion::AC1018;
  // Lies well above the style handles, which reach 0x2387 for 5000 styles, so new objects do not
  // collide with them.
  document.next_handle = 0x100000;
  Dictionary dictionary;
  dictionary.common.handle = 0x50;
  dictionary.entries.push_back({std::string(kRoundtripXRecordKey), 0x51});
  document.objects.insert(0x50, CadObject(dictionary));
  XRecord record;
  record.common.handle = 0x51;
  record.common.owner = 0x50;
  // Other values before the run make finding it cost the record's length;
  // another run after it makes replacing it move them all.
  for (std::int32_t i = 0; i < other_values; ++i) record.items.push_back(other_value(i));
  // This run starts with data type 4 and format %lu2, so a write is seen to replace it and a
  // restore is seen to copy it into the styles.
  for (const DataItem& item : expected_run()) record.items.push_back(item);
  record.items.push_back(DataItem{102, std::string("OTHER_AFTER")});
  // Code 91 also occurs inside the run, so these values must be told apart from it by position,
  // after the closing 102.
  for (std::int32_t i = 0; i < other_values; ++i) record.items.push_back(DataItem{91, i});
  document.objects.insert(0x51, CadObject(record));
  for (std::uint64_t i = 0; i < styles; ++i) {
    CadTableStyle style = CadTableStyle::make("S" + std::to_string(i));
    style.common.handle = 0x1000 + i;
    // The index goes into the data type, the format and the text height, so the result tells which
    // style was written last.
    style.cell_styles[0].data_type = static_cast<std::int32_t>(i);
    style.cell_styles[0].format = "%lu" + std::to_string(i);
    style.cell_styles[1].unit_type = 8;
    style.cell_styles[2].format = "%pr3";
    if (with_cell_styles) {
      CellStyle named = CellStyle::make_default();
      named.text_height = static_cast<double>(i);
      style.named_cell_styles = {named};
    }
    document.objects.insert(style.common.handle, CadObject(std::move(style)));
    // Links the style straight to the shared dictionary, so every style resolves to the same
    // record and the same map.
    document.record_xdictionaries[0x1000 + i] = 0x50;
  }
  return document;
}

TEST(TableStyleRoundtrip, StylesSharingOneLargeRecordWriteAndRestoreInLinearTime) {
  constexpr std::uint64_t kStyles = 5000;
  constexpr std::int32_t kOtherValues = 60000;
  CadDocument document = styles_sharing_one_large_record(kStyles, kOtherValues, true);
  // The clock starts once the document is built, so only the write itself is timed.
  auto start = std::chrono::steady_clock::now();
  build_table_style_roundtrip_records(document);
  const double write_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const XRecord* written = document.objects.find_as<XRecord>(0x51);
  ASSERT_NE(written, nullptr);
  const auto other = static_cast<std::size_t>(kOtherValues);
  // 60000 texts, 10 run values, 1 marker and 60000 integers make 120011, the same as before the
  // write: the run was replaced and not added once per style.
  ASSERT_EQ(written->items.size(), 2 * other + 11);
  std::vector<DataItem> last_run = expected_run();
  // The last style has index 4999, so the data type becomes 4999 and the format %lu4999; the other
  // eight values are the same for all styles here.
  last_run[1].value = static_cast<std::int32_t>(kStyles - 1);
  last_run[3].value = "%lu" + std::to_string(kStyles - 1);
  for (std::int32_t i = 0; i < kOtherValues; ++i) {
    const auto at = static_cast<std::size_t>(i);
    ASSERT_EQ(written->items[at], other_value(i));
    // The offset 11 skips the ten run values and the OTHER_AFTER marker.
    ASSERT_EQ(written->items[other + 11 + at], (DataItem{91, i}));
  }
  EXPECT_TRUE(std::equal(last_run.begin(), last_run.end(), written->items.begin() + kOtherValues));
  EXPECT_EQ(written->items[other + 10], (DataItem{102, std::string("OTHER_AFTER")}));
  // Asking through the first style gives the shared map, which must hold the text height 4999 of
  // the last one.
  const MiscObject* map = cell_style_map(document, 0x1000);
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->cell_styles.size(), 1u);
  EXPECT_EQ(map->cell_styles[0].text_height, static_cast<double>(kStyles - 1));
  // Going through the 120011 values once for each of 5000 styles would mean about 600 million
  // steps; the limit is there to catch that. It measures elapsed time, so a loaded machine counts
  // against it.
  EXPECT_LT(write_seconds, 1.0);

  // Read back: every style takes the shared run's row formats.
  CadDocument read = styles_sharing_one_large_record(kStyles, kOtherValues, false);
  start = std::chrono::steady_clock::now();
  restore_table_style_roundtrip(read);
  const double restore_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (std::uint64_t i = 0; i < kStyles; ++i) {
    const CadTableStyle* style = read.objects.find_as<CadTableStyle>(0x1000 + i);
    ASSERT_NE(style, nullptr);
    // Style i started with data type i and format %lu followed by i, so finding 4 and %lu2
    // throughout shows that the shared run reached them.
    ASSERT_EQ(style->cell_styles[0].data_type, 4) << i;
    ASSERT_EQ(style->cell_styles[0].format, "%lu2") << i;
    ASSERT_EQ(style->cell_styles[2].format, "%pr3") << i;
    ASSERT_EQ(style->cell_styles[1].unit_type, 8) << i;
  }
  EXPECT_LT(restore_seconds, 0.2);
}

}  // namespace
}  // namespace kestrand
