// The objects adapted to an older target before writing: viewport entity
// headers of R13 and R14, the style dictionaries older releases cannot carry,
// and redundant round-trip records of newer targets.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "document/cad_document.h"
#include "document/export_view.h"
#include "io/dwg/dwg_reader.h"
#include "io/dwg/dwg_writer.h"
#include "io/dwg/dwg_writer/down_level.h"
#include "io/dwg/dwg_writer/roundtrip_pruning.h"
#include "io/dwg/sample_dxf.h"
#include "io/dwg/version_info.h"
#include "vorn/base/text.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

// Adds a default viewport whose two status bits are set as given and returns its handle. Index 15
// carries `always_enabled` and index 17 carries `off`. A failed add fails the test through EXPECT
// and returns 0, the same number the first table record uses for its viewport, so a 0 must not be
// read as a real entity.
std::uint64_t add_viewport(CadDocument& document, bool always_enabled, bool off) {
  Viewport viewport = Viewport::new_default();
  viewport.status_flags[15] = always_enabled;
  viewport.status_flags[17] = off;
  auto added = document.add_entity(CadEntity(viewport));
  EXPECT_TRUE(added.ok());
  return added.ok() ? added.value() : 0;
}

// Copies the table's records in its iteration order. The tests index the result by position, so
// they check that order along with the contents.
std::vector<VxRecord> vx_records(const CadDocument& document) {
  std::vector<VxRecord> out;
  for (const auto& entry : document.vx_table) out.push_back(entry.second);
  return out;
}

// Three viewports cover the flag combinations that decide the on flag. Bit 15 alone gives on; bits
// 15 and 17 together give off, so bit 17 wins; neither bit also gives off.
TEST(DownLevelObjects, ViewportEntityHeadersOfR14) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1014;
  // Cleared so that the later comparison with the first viewport's record can pass only if the
  // preparation step filled the field in.
  document.header.viewport_header_handle = 0;
  const std::uint64_t first = add_viewport(document, true, false);
  const std::uint64_t second = add_viewport(document, true, true);
  const std::uint64_t third = add_viewport(document, false, false);
  // Taken before the preparation runs, because new records are numbered from the larger of the two
  // counters. With seed S the four records get S to S + 3, and the header's seed ends at S + 4.
  const std::uint64_t seed = std::max(document.next_handle, document.header.handseed);
  // Both copies are made after the viewports are added and before the first run. They therefore
  // share the viewport handles with `document` but start without any of its generated records.
  CadDocument as_r2000 = document;
  as_r2000.version = DwgVersion::AC1015;
  CadDocument as_r13 = document;
  as_r13.version = DwgVersion::AC1012;

  prepare_down_level_objects(document);
  const std::vector<VxRecord> records = vx_records(document);
  // Three viewports give four records, since the list opens with one that has an empty name and
  // viewport 0.
  ASSERT_EQ(records.size(), 4u);
  struct Expected {
    std::string name;
    std::uint64_t viewport;
    bool on;
  };
  // Only the first viewport's record is named "1". The two after it have empty names like the
  // leading record, so the name cannot be used to tell records apart.
  const Expected expected[] = {{"", 0, false}, {"1", first, true}, {"", second, false}, {"", third, false}};
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].name, expected[i].name);
    EXPECT_EQ(records[i].viewport_entity, expected[i].viewport);
    EXPECT_EQ(records[i].dwg_flag_1, expected[i].on);
    EXPECT_EQ(records[i].handle, seed + i);
  }
  // The header points at the first viewport's record, at index 1, and not at the leading record
  // that belongs to no viewport.
  EXPECT_EQ(document.header.viewport_header_handle, records[1].handle);
  EXPECT_EQ(document.header.handseed, seed + 4);

  // A second run finds every viewport listed and adds nothing.
  prepare_down_level_objects(document);
  EXPECT_EQ(vx_records(document).size(), 4u);

  // From the same starting content, the AC1015 target gets no records at all, so the generation
  // depends on the target version.
  prepare_down_level_objects(as_r2000);
  EXPECT_TRUE(as_r2000.vx_table.empty());

  // R13 files keep the same records.
  prepare_down_level_objects(as_r13);
  const std::vector<VxRecord> r13_records = vx_records(as_r13);
  ASSERT_EQ(r13_records.size(), 4u);
  EXPECT_EQ(r13_records[1].name, "1");
  // `first` is also valid in this copy, as the copy was taken once the viewport already had its
  // handle.
  EXPECT_EQ(r13_records[1].viewport_entity, first);
  EXPECT_EQ(as_r13.header.viewport_header_handle, r13_records[1].handle);
}

// Written as R14, each viewport's record comes back from the file with its
// on flag, and the header names the record of the first viewport.
TEST(DownLevelObjects, ViewportEntityHeadersReadBack) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1014;
  document.header.viewport_header_handle = 0;
  // One viewport of each kind, so that the on flag has to survive the file in both states and a
  // constant value would fail.
  const std::uint64_t on = add_viewport(document, true, false);
  const std::uint64_t off = add_viewport(document, false, false);
  auto written = write_dwg_file(document);
  ASSERT_TRUE(written.ok()) << written.error().message();
  EXPECT_TRUE(document.vx_table.empty()) << "the caller's document is not changed";
  DwgReadOptions options;
  options.input = written.value();
  auto read = read_dwg_file_entry(options);
  ASSERT_TRUE(read.ok()) << read.error().message();
  const CadDocument& back = read.value().document;
  // Both pointers refer to records inside `read`, so they are usable only while `read` lives. They
  // stay null if no record names the viewport, which the assertions below catch before either is
  // dereferenced.
  const VxRecord* of_on = nullptr;
  const VxRecord* of_off = nullptr;
  for (const auto& entry : back.vx_table) {
    // Records are matched by the viewport's handle and not by position or name. This relies on the
    // viewports keeping their handles through writing and reading.
    if (entry.second.viewport_entity == on) of_on = &entry.second;
    if (entry.second.viewport_entity == off) of_off = &entry.second;
  }
  ASSERT_NE(of_on, nullptr);
  ASSERT_NE(of_off, nullptr);
  EXPECT_TRUE(of_on->dwg_flag_1);
  EXPECT_FALSE(of_off->dwg_flag_1);
  EXPECT_EQ(back.header.viewport_header_handle, of_on->handle);
}

// Stores an object under a fresh handle and returns that handle. The handle and owner are set
// before the object is moved into the document. Only the child's side of the link is made here:
// when the owner is a dictionary, the caller must still push an entry for the returned handle.
std::uint64_t insert_object(CadDocument& document, CadObject object, std::uint64_t owner) {
  const std::uint64_t handle = document.take_handle();
  object.set_handle(handle);
  object.set_owner(owner);
  document.objects.insert(handle, std::move(object));
  return handle;
}

// The fixture's document with the handles needed to check what is left after preparation. `listed`
// holds the two table styles at indexes 0 and 1 and the multileader style at index 2; the
// assertions depend on that order.
struct StyleDictionaries {
  CadDocument document;
  std::uint64_t table_styles = 0;
  std::uint64_t mleader_styles = 0;
  std::uint64_t lower_case = 0;
  std::vector<std::uint64_t> listed;
};

// A root dictionary with "ACAD_TABLESTYLE" (two styles), "ACAD_MLEADERSTYLE"
// (one style) and an "acad_tablestyle" entry spelled in lower case.
StyleDictionaries style_dictionaries(DwgVersion version, bool mleader_class) {
  StyleDictionaries out;
  out.document = new_document();
  CadDocument& document = out.document;
  document.version = version;
  const std::uint64_t root_handle = document.header.named_objects_dictionary_handle;
  Dictionary* root = document.objects.find_mut_as<Dictionary>(root_handle);
  EXPECT_NE(root, nullptr);
  // Drops entries of these names that the new document may already have, so that a later search by
  // name can find only the fixture's own. Just the entries are erased; the objects they pointed to
  // stay in the document.
  std::erase_if(root->entries, [](const DictionaryEntry& e) { return e.name == "ACAD_TABLESTYLE" || e.name == "ACAD_MLEADERSTYLE"; });
  out.table_styles = insert_object(document, CadObject(Dictionary{}), root_handle);
  out.mleader_styles = insert_object(document, CadObject(Dictionary{}), root_handle);
  out.lower_case = insert_object(document, CadObject(Dictionary{}), root_handle);
  Dictionary* tables = document.objects.find_mut_as<Dictionary>(out.table_styles);
  for (const char* name : {"One", "Two"}) {
    const std::uint64_t style = insert_object(document, CadObject(CadTableStyle::make(name)), out.table_styles);
    // Looked up again after the insert, so that the code does not depend on a pointer staying
    // valid while `document.objects` grows. The same holds for `root` further down.
    tables = document.objects.find_mut_as<Dictionary>(out.table_styles);
    tables->entries.push_back({name, style});
    out.listed.push_back(style);
  }
  const std::uint64_t mleader = insert_object(document, CadObject(MLeaderStyle{}), out.mleader_styles);
  document.objects.find_mut_as<Dictionary>(out.mleader_styles)->entries.push_back({"Standard", mleader});
  out.listed.push_back(mleader);
  root = document.objects.find_mut_as<Dictionary>(root_handle);
  root->entries.push_back({"ACAD_TABLESTYLE", out.table_styles});
  root->entries.push_back({"ACAD_MLEADERSTYLE", out.mleader_styles});
  // Pushed last on purpose: the test expects this entry to be still at the back once the others
  // have been removed.
  root->entries.push_back({"acad_tablestyle", out.lower_case});
  // Makes the presence of the class definite both ways. Without it the whole collection is
  // emptied; with it the class is added only if the new document lacks it, which avoids a
  // duplicate.
  if (!mleader_class) document.classes = ClassCollection{};
  if (mleader_class && find_class(document.classes, "MLEADERSTYLE") == nullptr) {
    insert_class(document.classes, DxfClass::make("MLEADERSTYLE", "AcDbMLeaderStyle"));
  }
  return out;
}

TEST(DownLevelObjects, StyleDictionariesByTarget) {
  struct Case {
    DwgVersion version;
    bool mleader_class;
    bool table_styles_kept;
    bool mleader_styles_kept;
  };
  // The table styles depend on the version alone and are kept from AC1018 on. The multileader
  // styles also depend on the class at AC1018: kept with it, dropped without it. From AC1021 they
  // stay even without the class, and at AC1012 and AC1015 even the class does not save them.
  const Case cases[] = {
      {DwgVersion::AC1012, true, false, false}, {DwgVersion::AC1015, true, false, false},
      {DwgVersion::AC1018, true, true, true},   {DwgVersion::AC1018, false, true, false},
      {DwgVersion::AC1021, false, true, true},  {DwgVersion::AC1024, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(dwg_version_name(c.version)) + (c.mleader_class ? " with class" : " without class"));
    StyleDictionaries fixture = style_dictionaries(c.version, c.mleader_class);
    CadDocument& document = fixture.document;
    prepare_down_level_objects(document);
    // Fetched after the preparation, so the checks see the dictionary as it was left and hold no
    // pointer from before the change.
    const Dictionary* root = document.objects.find_as<Dictionary>(document.header.named_objects_dictionary_handle);
    ASSERT_NE(root, nullptr);
    auto has_entry = [root](const std::string& name) {
      for (const DictionaryEntry& entry : root->entries) {
        if (entry.name == name) return true;
      }
      return false;
    };
    EXPECT_EQ(has_entry("ACAD_TABLESTYLE"), c.table_styles_kept);
    EXPECT_EQ(document.objects.contains(fixture.table_styles), c.table_styles_kept);
    // A dropped dictionary takes its styles with it. Checking the children as well as the
    // dictionary catches styles left behind with no owner.
    EXPECT_EQ(document.objects.contains(fixture.listed[0]), c.table_styles_kept);
    EXPECT_EQ(document.objects.contains(fixture.listed[1]), c.table_styles_kept);
    EXPECT_EQ(has_entry("ACAD_MLEADERSTYLE"), c.mleader_styles_kept);
    EXPECT_EQ(document.objects.contains(fixture.mleader_styles), c.mleader_styles_kept);
    EXPECT_EQ(document.objects.contains(fixture.listed[2]), c.mleader_styles_kept);
    // The comparison is byte-exact: the lower-case entry always stays, last.
    ASSERT_FALSE(root->entries.empty());
    EXPECT_EQ(root->entries.back().name, "acad_tablestyle");
    EXPECT_TRUE(document.objects.contains(fixture.lower_case));
  }
}

// Builds a record with one group 102 item for each marker, in the given order, followed by a group
// 90 integer. Because of that last item, an empty marker list still gives a record that has
// content but no marker.
XRecord marker_record(std::vector<std::string> markers) {
  XRecord record;
  for (std::string& marker : markers) record.items.push_back({102, std::move(marker)});
  record.items.push_back({90, std::int32_t{7}});
  return record;
}

// Handles of a three-level chain: the style owns the extension dictionary, which owns the
// round-trip record.
struct StyleWithRoundTrip {
  CadDocument document;
  std::uint64_t style = 0;
  std::uint64_t dictionary = 0;
  std::uint64_t record = 0;
};

// A visual style of `properties` stored properties whose extension dictionary
// holds only an "ACAD_XREC_ROUNDTRIP" record with the given markers.
StyleWithRoundTrip visual_style_with(std::size_t properties, std::vector<std::string> markers) {
  StyleWithRoundTrip out;
  out.document = new_document();
  CadDocument& document = out.document;
  document.version = DwgVersion::AC1032;
  VisualStyle style;
  style.name = "Vorn";
  // The properties are default values, as the tests vary only how many there are.
  style.properties.resize(properties);
  out.style = insert_object(document, CadObject(style), document.header.named_objects_dictionary_handle);
  Dictionary extension;
  // Objects are inserted from the owner down because each child needs its owner's handle. The
  // dictionary's entry can be added only afterwards, when the record's handle is known.
  out.dictionary = insert_object(document, CadObject(extension), out.style);
  out.record = insert_object(document, CadObject(marker_record(std::move(markers))), out.dictionary);
  Dictionary* dictionary = document.objects.find_mut_as<Dictionary>(out.dictionary);
  dictionary->entries.push_back({"ACAD_XREC_ROUNDTRIP", out.record});
  dictionary->hard_owned_names.push_back("ACAD_XREC_ROUNDTRIP");
  // Completes the link from the style's side. `record_xdictionaries` is not filled here; a test
  // that wants that second link sets it itself.
  document.objects.find_mut_as<VisualStyle>(out.style)->common.extension_dictionary = out.dictionary;
  return out;
}

TEST(RoundTripPruning, VisualStyleRecords) {
  struct Case {
    const char* label;
    std::size_t properties;
    std::vector<std::string> markers;
    bool removed;
  };
  // The record goes only if there are enough properties and at least one marker, and every marker
  // has the accepted prefix. The property limit is tested on both sides: 58 lets the record go, 57
  // keeps it. One foreign or empty marker is enough to keep it, even next to an accepted one.
  const Case cases[] = {
      {"prefixed markers", 58, {"RTVSPost2010Prop", "RTVSPropertyOp"}, true},
      {"one foreign marker", 58, {"RTVSPost2010Prop", "Other"}, false},
      {"an empty marker", 58, {"RTVSPost2010Prop", ""}, false},
      {"too few properties", 57, {"RTVSPost2010Prop"}, false},
      {"no markers", 58, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StyleWithRoundTrip fixture = visual_style_with(c.properties, c.markers);
    // Gives the dictionary a second reference, so the test can check that pruning clears this map
    // as well as the style's own field.
    fixture.document.record_xdictionaries[fixture.style] = fixture.dictionary;
    // A full copy taken before pruning, to compare the caller's objects with afterwards.
    const CadDocument original = fixture.document;
    ExportView view(fixture.document);
    prune_roundtrip_records(view);
    // The view reports a copy exactly when something was removed, so a document with nothing to
    // prune is passed on without being duplicated.
    EXPECT_EQ(view.copied(), c.removed);
    const CadDocument& pruned = view.get();
    EXPECT_EQ(pruned.objects.contains(fixture.record), !c.removed);
    // The record was the only entry, so the emptied dictionary goes with it, and the style's field
    // and the map entry must be cleared too or they would name an object that is gone.
    EXPECT_EQ(pruned.objects.contains(fixture.dictionary), !c.removed);
    const VisualStyle* style = pruned.objects.find_as<VisualStyle>(fixture.style);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->common.extension_dictionary.has_value(), !c.removed);
    EXPECT_EQ(pruned.record_xdictionaries.count(fixture.style), c.removed ? 0u : 1u);
    EXPECT_TRUE(fixture.document.objects == original.objects) << "the caller's document is not changed";
  }
  // Below AC1024 nothing is pruned.
  StyleWithRoundTrip older = visual_style_with(58, {"RTVSPost2010Prop"});
  // Overrides the AC1032 set by the helper. The style and marker would qualify at that version, so
  // only the version can be what prevents the pruning.
  older.document.version = DwgVersion::AC1021;
  ExportView view(older.document);
  prune_roundtrip_records(view);
  EXPECT_FALSE(view.copied());
}

// A dictionary that repeats the cell-style map name is settled once for it:
// the entries of that exact name go, the record of the first is removed and
// each later removal of the name takes the entry left that matches it
// ignoring case, without another scan of the entries.
// A cell-style map entry goes only with a table style: in a visual style's
// dictionary it stays, and so does the dictionary that still lists it.
TEST(RoundTripPruning, ACellStyleMapOfAVisualStyleStays) {
  // The round-trip record here qualifies for removal, so the dictionary is really edited, and what
  // keeps it alive is the remaining map entry.
  StyleWithRoundTrip fixture = visual_style_with(58, {"RTVSPost2010Prop"});
  MiscObject map;
  map.kind = MiscObject::Kind::CellStyleMap;
  const std::uint64_t map_handle = insert_object(fixture.document, CadObject(map), fixture.dictionary);
  fixture.document.objects.find_mut_as<Dictionary>(fixture.dictionary)
      ->entries.push_back({"ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP", map_handle});
  ExportView view(fixture.document);
  prune_roundtrip_records(view);
  const CadDocument& pruned = view.get();
  EXPECT_FALSE(pruned.objects.contains(fixture.record));
  EXPECT_TRUE(pruned.objects.contains(map_handle));
  const Dictionary* dictionary = pruned.objects.find_as<Dictionary>(fixture.dictionary);
  ASSERT_NE(dictionary, nullptr);
  ASSERT_EQ(dictionary->entries.size(), 1u);
  EXPECT_EQ(dictionary->entries[0].handle, map_handle);
  EXPECT_TRUE(pruned.objects.find_as<VisualStyle>(fixture.style)->common.extension_dictionary.has_value());
}

TEST(RoundTripPruning, ARepeatedNameIsRemovedInLinearTime) {
  constexpr std::size_t kCount = 50'000;
  const std::string name = "ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP";
  CadDocument document = new_document();
  document.version = DwgVersion::AC1024;
  document.next_handle = 0x1000;
  CadTableStyle style = CadTableStyle::make("Vorn");
  // A named cell style is what makes the map entries of a table style removable; without one there
  // would be nothing to prune and the timing would prove little.
  style.named_cell_styles.push_back(CellStyle::make_default());
  const std::uint64_t style_handle =
      insert_object(document, CadObject(style), document.header.named_objects_dictionary_handle);
  const std::uint64_t dictionary_handle = insert_object(document, CadObject(Dictionary{}), style_handle);
  document.record_xdictionaries[style_handle] = dictionary_handle;
  std::vector<DictionaryEntry> entries;
  // Names of the same length that differ only at their end come first.
  for (std::size_t i = 0; i < kCount; ++i) {
    // The last six characters of the name are replaced by a six-digit number, so index 7 ends in
    // "CELLST000007". Each comparison with the real name must pass the long common prefix before
    // it finds a difference, which makes repeated scans costly.
    entries.push_back({fmt::format("{}{:06}", name.substr(0, name.size() - 6), i),
                       insert_object(document, CadObject(XRecord{}), dictionary_handle)});
  }
  std::vector<std::uint64_t> maps;
  for (std::size_t i = 0; i < kCount; ++i) {
    MiscObject map;
    map.kind = MiscObject::Kind::CellStyleMap;
    maps.push_back(insert_object(document, CadObject(map), dictionary_handle));
    entries.push_back({name, maps.back()});
  }
  MiscObject lower_map;
  lower_map.kind = MiscObject::Kind::CellStyleMap;
  const std::uint64_t lower = insert_object(document, CadObject(lower_map), dictionary_handle);
  // Differs from the searched name only in case and stands last, behind all exact matches.
  entries.push_back({vorn::ascii_lowercase(name), lower});
  // The entries are collected in a local vector and assigned in one step after the last insert, so
  // the dictionary needs to be looked up only once.
  document.objects.find_mut_as<Dictionary>(dictionary_handle)->entries = entries;

  ExportView view(document);
  const auto started = std::chrono::steady_clock::now();
  prune_roundtrip_records(view);
  // A wide limit meant to catch quadratic growth and not to measure speed. Scanning all 100,001
  // entries for each of the 50,000 repeats would take about five billion name comparisons.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  const CadDocument& pruned = view.get();
  const Dictionary* dictionary = pruned.objects.find_as<Dictionary>(dictionary_handle);
  ASSERT_NE(dictionary, nullptr);
  // The 50,000 entries with similar names and the lower-case one are left; all 50,000 exact
  // repeats are gone.
  ASSERT_EQ(dictionary->entries.size(), kCount + 1);
  EXPECT_EQ(dictionary->entries.back().handle, lower);
  EXPECT_FALSE(pruned.objects.contains(maps.front()));
  EXPECT_FALSE(pruned.objects.contains(lower));
  EXPECT_TRUE(pruned.objects.contains(maps[1]));
  EXPECT_TRUE(pruned.objects.contains(maps.back()));
}

TEST(RoundTripPruning, TableStyleRecords) {
  struct Case {
    const char* label;
    bool named_cell_styles;
    std::vector<std::string> markers;
    bool removed;
  };
  // The rules differ from those for visual styles: an empty marker does not keep the record, and
  // the condition on the style is having named cell styles instead of a property count. "RTVS"
  // counts as foreign here.
  const Case cases[] = {
      {"prefixed and empty markers", true, {"ACAD_ROUNDTRIP_PRE2007_TABLESTYLE", ""}, true},
      {"a foreign marker", true, {"RTVS"}, false},
      {"no named cell styles", false, {"ACAD_ROUNDTRIP_PRE2007_TABLESTYLE"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CadDocument document = new_document();
    document.version = DwgVersion::AC1024;
    CadTableStyle style = CadTableStyle::make("Vorn");
    if (c.named_cell_styles) style.named_cell_styles.push_back(CellStyle::make_default());
    const std::uint64_t style_handle = insert_object(document, CadObject(style), document.header.named_objects_dictionary_handle);
    const std::uint64_t dictionary_handle = insert_object(document, CadObject(Dictionary{}), style_handle);
    // In this test the style is tied to its dictionary through this map only; its own extension
    // dictionary field is not set.
    document.record_xdictionaries[style_handle] = dictionary_handle;
    const std::uint64_t record = insert_object(document, CadObject(marker_record(c.markers)), dictionary_handle);
    MiscObject map;
    map.kind = MiscObject::Kind::CellStyleMap;
    const std::uint64_t map_handle = insert_object(document, CadObject(map), dictionary_handle);
    Dictionary* dictionary = document.objects.find_mut_as<Dictionary>(dictionary_handle);
    dictionary->entries.push_back({"ACAD_XREC_ROUNDTRIP", record});
    dictionary->entries.push_back({"ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP", map_handle});
    // "Other" has no matching entry and stands between the two real names, which shows that names
    // are removed one by one and that the rest keep their order.
    dictionary->hard_owned_names = {"ACAD_XREC_ROUNDTRIP", "Other", "ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP"};
    ExportView view(document);
    prune_roundtrip_records(view);
    const CadDocument& pruned = view.get();
    EXPECT_EQ(pruned.objects.contains(record), !c.removed);
    // The cell-style map goes with any table style that has named cell styles.
    EXPECT_EQ(pruned.objects.contains(map_handle), !c.named_cell_styles);
    // A table style's emptied extension dictionary stays.
    EXPECT_TRUE(pruned.objects.contains(dictionary_handle));
    // The hard-owned names of the removed entries go with them; others stay.
    std::vector<std::string> names;
    // The expected list is built in the original order because the vectors are compared element by
    // element. The first case leaves only "Other", the second leaves the record's name and
    // "Other", and the third leaves all three.
    if (!c.removed) names.push_back("ACAD_XREC_ROUNDTRIP");
    names.push_back("Other");
    if (!c.named_cell_styles) names.push_back("ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP");
    EXPECT_EQ(pruned.objects.find_as<Dictionary>(dictionary_handle)->hard_owned_names, names);
  }
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

// Through the writer: an AC1032 file leaves the redundant record and its
// emptied extension dictionary out, and the style reads back without them.
TEST(RoundTripPruning, WrittenFileLeavesTheRecordsOut) {
  // The helper already sets AC1032, and `record_xdictionaries` stays unset, so the writer has to
  // find the dictionary through the style's own field.
  StyleWithRoundTrip fixture = visual_style_with(58, {"RTVSPost2010Prop", "RTVSPropertyOp"});
  auto written = write_dwg_file(fixture.document);
  ASSERT_TRUE(written.ok()) << written.error().message();
  DwgReadOptions options;
  options.input = written.value();
  auto read = read_dwg_file_entry(options);
  ASSERT_TRUE(read.ok()) << read.error().message();
  const CadDocument& back = read.value().document;
  // The style must come back under its old handle; otherwise the two absences below could simply
  // mean that the style was lost along with them.
  ASSERT_NE(back.objects.find_as<VisualStyle>(fixture.style), nullptr);
  EXPECT_FALSE(back.objects.contains(fixture.record));
  EXPECT_FALSE(back.objects.contains(fixture.dictionary));
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

// Sample drawings (DWG and DXF) written as R14: every VIEWPORT entity comes back with a
// viewport entity header of its own, and no record fails.
TEST(DownLevelObjects, SampleViewportsGetTheirHeadersInR14) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name : {"example_2000.dwg", "example_2007.dwg", "example_2010.dxf"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path path = vorn::testdata::find_sample(root, name);
    ASSERT_TRUE(std::filesystem::exists(path));
    CadDocument document;
    if (path.extension() == ".dxf") {
      std::optional<CadDocument> imported = read_sample_dxf_document(path);
      ASSERT_TRUE(imported.has_value());
      document = std::move(*imported);
    } else {
      std::ifstream in(path, std::ios::binary);
      // The extra parentheses around the first iterator are needed: without them the line would
      // declare a function instead of a vector.
      const std::vector<std::uint8_t> source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      DwgReadOptions options;
      options.input = source;
      auto original = read_dwg_file_entry(options);
      ASSERT_TRUE(original.ok()) << original.error().message();
      // Moved out because `source` and `original` end with this branch, while the document is used
      // after it.
      document = std::move(original.value().document);
    }
    // Changing the version is all that selects the older target; the conversion itself happens
    // inside the write.
    document.version = DwgVersion::AC1014;
    auto written = write_dwg_file(document);
    ASSERT_TRUE(written.ok()) << written.error().message();
    DwgReadOptions again;
    again.input = written.value();
    auto read = read_dwg_file_entry(again);
    ASSERT_TRUE(read.ok()) << read.error().message();
    EXPECT_EQ(read.value().report.records_skipped, 0u);
    const CadDocument& back = read.value().document;
    std::unordered_set<std::uint64_t> headed;
    for (const auto& entry : back.vx_table) headed.insert(entry.second.viewport_entity);
    std::size_t viewports = 0;
    for (const SharedEntity& entity : back.entities) {
      // Empty slots in the entity list are skipped before the type is asked for.
      if (!entity || !entity->is<Viewport>()) continue;
      ++viewports;
      // `headed` is a set, so a count of 1 shows that the viewport has a record but would not
      // reveal two records for the same one.
      EXPECT_EQ(headed.count(entity->common().handle), 1u) << entity->common().handle;
    }
    // Without this check, a file that lost all its viewports would pass, as the loop would have
    // compared nothing.
    EXPECT_GT(viewports, 0u);
  }
}

}  // namespace
}  // namespace kestrand
