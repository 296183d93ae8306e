// STYLE, VIEW, UCS, APPID, BLOCK_RECORD and DIMSTYLE records of the TABLES section: the
// groups that depend on the record's values and on the output release.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "io/dxf/writer/section_writer.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::groups_of;
using writer_test::has_group;

// The groups of every record of one kind (from its 0 group up to the next
// 0), one list per record, and the TABLE header of that kind.
struct TableGroups {
  // Starts with "0|TABLE" and "2|" plus the kind and runs up to the next 0 group, so the table's
  // handle and its 70 count can be looked up here. It stays empty when the output has no such
  // table.
  std::vector<std::string> header;
  // The first entry of each inner list is the record's own 0 group, so index 1 is the first group
  // after it.
  std::vector<std::vector<std::string>> records;
};

// Writes the whole TABLES section of the document, then sorts the flat group list into header and
// records with a small state machine. The status is checked with EXPECT because ASSERT needs a
// function returning void; after a failed write the caller still gets whatever was written.
TableGroups table_groups(const CadDocument& doc, std::string_view kind, DwgVersion version,
                         std::optional<std::uint64_t> loft_appid_handle = std::nullopt) {
  TextWriter writer;
  SectionWriterContext context(writer, 0x100, 0x200);
  context.version = version;
  context.loft_appid_handle = loft_appid_handle;
  EXPECT_TRUE(write_tables_section(context, doc).ok());
  TableGroups out;
  // Whole groups are compared with this text, so asking for one kind can't pick up another kind
  // whose name merely begins the same way.
  const std::string opener = "0|" + std::string(kind);
  enum { kOutside, kHeader, kRecord } where = kOutside;
  std::vector<std::string> groups = groups_of(writer.output());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const std::string& g = groups[i];
    // Any 0 group ends the current header or record first; the two tests below may then open a new
    // one. "0|ENDTAB" matches neither, so what follows a table is dropped until the next match.
    if (g.starts_with("0|")) {
      where = kOutside;
      // Every table opens with the same "0|TABLE"; the kind stands in the group after it, hence
      // the look ahead and the bound on i + 1.
      if (g == "0|TABLE" && i + 1 < groups.size() && groups[i + 1] == "2|" + std::string(kind)) where = kHeader;
      if (g == opener) {
        where = kRecord;
        // The list must exist before the push further down, which appends the opener itself and
        // relies on back() being valid.
        out.records.emplace_back();
      }
    }
    if (where == kHeader) out.header.push_back(g);
    if (where == kRecord) out.records.back().push_back(g);
  }
  return out;
}

// The matching group is kept as the first element of the result. An empty result therefore means
// that the group was not found, which callers can tell apart from a match with nothing behind it.
std::vector<std::string> after(const std::vector<std::string>& groups, std::string_view group) {
  const auto at = std::find(groups.begin(), groups.end(), group);
  return at == groups.end() ? std::vector<std::string>{} : std::vector<std::string>(at, groups.end());
}

TextStyleRecord style_named(std::string name, std::uint64_t handle) {
  TextStyleRecord s;
  s.name = std::move(name);
  s.handle = handle;
  return s;
}

// A last height of 0 or below is written as 2.5, while 0.2 passes through. A family that is empty
// once trimmed produces no "ACAD" extended data, even though font flags are set in every case.
TEST(TableRecordWriter, TextStyleFlagsHeightAndTrimmedFamilyName) {
  const struct {
    const char* what;
    bool shape_file;
    double last_height;
    const char* family;
    std::vector<std::string> expected;  // from group 2 to the end of the record
  } cases[] = {
      {"shape file", true, 0.2, "", {"2|", "70|1", "40|0.0", "41|1.0", "50|0.0", "71|0", "42|0.2", "3|f", "4|"}},
      {"last height 0", false, 0.0, "", {"2|Notes", "70|0", "40|0.0", "41|1.0", "50|0.0", "71|0", "42|2.5", "3|f", "4|"}},
      {"negative last height", false, -1.0, "", {"2|Notes", "70|0", "40|0.0", "41|1.0", "50|0.0", "71|0", "42|2.5", "3|f", "4|"}},
      {"blank family", false, 0.2, "   ", {"2|Notes", "70|0", "40|0.0", "41|1.0", "50|0.0", "71|0", "42|0.2", "3|f", "4|"}},
      {"family with white space",
       false,
       0.2,
       " \tArial\r\n",
       {"2|Notes", "70|0", "40|0.0", "41|1.0", "50|0.0", "71|0", "42|0.2", "3|f", "4|", "1001|ACAD", "1000|Arial",
        "1071|33554466"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CadDocument doc;
    // The shape file case gets this name too, yet its expected group 2 is empty: the writer drops
    // the name because of the flag, not because the record lacks one.
    TextStyleRecord s = style_named("Notes", 0x41);
    s.shape_file = c.shape_file;
    s.last_height = c.last_height;
    s.font_file = "f";
    s.font_family = c.family;
    // Style flags past 16 bits: 1071 is a 32-bit group.
    s.font_flags = 33554466;
    doc.text_styles.insert(s);
    const TableGroups t = table_groups(doc, "STYLE", DwgVersion::AC1018);
    ASSERT_EQ(t.records.size(), 1u);
    // The search matches a whole group, so "2|" finds the empty name of a shape file and would not
    // find "2|Notes".
    std::vector<std::string> from_name = after(t.records[0], c.shape_file ? "2|" : "2|Notes");
    EXPECT_EQ(from_name, c.expected);
  }
}

// ACAD comes first among the applications; names lose the characters a
// symbol name can't hold, and a name left empty is not written though the
// header counts it; the loft references application comes last.
TEST(TableRecordWriter, ApplicationsAcadFirstCleanedAndCounted) {
  // "acad" goes in second and must come out first, which also shows that the match ignores case
  // and that the stored spelling is kept. The others keep their order of insertion.
  CadDocument doc;
  // U+0085 (C2 85) is a control character and goes; U+00B0 (C2 B0) is a printable one and stays.
  const char* names[] = {"MyApp", "acad", "A|B", "<>", "Other", "Deg\xC2\xB0" "C", "Ctl\xC2\x85X"};
  // Each application gets its own handle, 0x50 to 0x56, so no two records share one.
  std::uint64_t handle = 0x50;
  for (const char* name : names) {
    AppIdRecord r;
    r.name = name;
    r.handle = handle++;
    doc.app_ids.insert(r);
  }
  for (const bool loft : {false, true}) {
    SCOPED_TRACE(loft);
    const TableGroups t = table_groups(doc, "APPID", DwgVersion::AC1018, loft ? std::optional<std::uint64_t>(0x99) : std::nullopt);
    // Seven names are inserted and "<>" is cleaned down to nothing, so six records stand under a
    // count of 7. With the loft handle set, the count is 8 and seven records are written.
    EXPECT_TRUE(has_group(t.header, loft ? "70|8" : "70|7"));
    std::vector<std::string> written;
    for (const auto& record : t.records) {
      // The bar is part of the prefix, so codes such as 20 or 21 can't be taken for the name.
      const auto name = std::find_if(record.begin(), record.end(), [](const std::string& g) { return g.starts_with("2|"); });
      ASSERT_NE(name, record.end());
      written.push_back(*name);
    }
    // The literal is split before "C" because C is a hex digit: unsplit, the escape would read on
    // as \xB0C. "CtlX" needs no split in the input, as X is not a hex digit.
    std::vector<std::string> expected = {"2|acad", "2|MyApp", "2|AB", "2|Other", "2|Deg\xC2\xB0" "C", "2|CtlX"};
    if (loft) expected.push_back("2|QUORVANE_LOFT_REFERENCES");
    EXPECT_EQ(written, expected);
  }
}

// Cleaning an application name removes the characters below 32, 127 and each
// of " * , / : ; < = > ? \ ` |, and nothing else: a space stays.
TEST(TableRecordWriter, ApplicationNamesKeepSpacesAndLoseEachRefusedCharacter) {
  // The second case holds eleven of the refused characters between q and z; the remaining two, <
  // and >, are covered by the "<>" name of the test above. The last case lists punctuation that
  // has to survive unchanged.
  struct Case {
    const char* name;
    const char* written;
  };
  const Case cases[] = {
      {"My App", "2|My App"},
      {"q\"*,/:;=?\\`|z", "2|qz"},
      {"Tab\tEnd\x7F!", "2|TabEnd!"},
      {"keep-_.#$%&'()+[]{}~@!", "2|keep-_.#$%&'()+[]{}~@!"},
  };
  for (const Case& c : cases) {
    CadDocument doc;
    AppIdRecord r;
    r.name = c.name;
    r.handle = 0x50;
    doc.app_ids.insert(r);
    const TableGroups t = table_groups(doc, "APPID", DwgVersion::AC1018);
    ASSERT_EQ(t.records.size(), 1u) << c.name;
    const auto name = std::find_if(t.records[0].begin(), t.records[0].end(),
                                   [](const std::string& g) { return g.starts_with("2|"); });
    ASSERT_NE(name, t.records[0].end()) << c.name;
    EXPECT_EQ(*name, c.written) << c.name;
  }
}

// Before AC1021 a block record's insertion units travel in "ACAD" extended
// data, written when the units are not 0 or the record already holds such a
// group; from AC1021 they are group 70.
TEST(TableRecordWriter, BlockRecordInsertionUnitsByRelease) {
  // The first 1070 is 1 in both lists; the second one carries the units.
  const std::vector<std::string> design_center_4 = {"1001|ACAD", "1000|DesignCenter Data", "1002|{", "1070|1",
                                                    "1070|4", "1002|}"};
  const std::vector<std::string> design_center_0 = {"1001|ACAD", "1000|DesignCenter Data", "1002|{", "1070|1",
                                                    "1070|0", "1002|}"};
  const struct {
    const char* what;
    DwgVersion version;
    std::uint16_t units;
    // Puts an "ACAD" group whose units are 2 into the record's extended data. With the record's
    // own units at 0 the expected output says 0, so the field wins over the stored value.
    bool stored_group;
    std::vector<std::string> tail;  // the groups after 340
    bool explodable;
    bool scalable;
  } cases[] = {
      {"units 4 for AC1018", DwgVersion::AC1018, 4, false, design_center_4, true, true},
      {"units 0 for AC1018", DwgVersion::AC1018, 0, false, {}, true, true},
      {"units 0 with a stored group", DwgVersion::AC1018, 0, true, design_center_0, true, true},
      {"units 4 for AC1021", DwgVersion::AC1021, 4, false, {"70|4", "280|1", "281|1"}, true, true},
      {"units 5, neither explodable nor scalable, for AC1024", DwgVersion::AC1024, 5, false,
       {"70|5", "280|0", "281|0"}, false, false},
      {"units 6, explodable only, for AC1024", DwgVersion::AC1024, 6, false, {"70|6", "280|1", "281|0"}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CadDocument doc;
    BlockRecord r;
    r.name = "Door";
    r.handle = 0x60;
    r.insert_units = c.units;
    r.explodable = c.explodable;
    r.scalable = c.scalable;
    // For AC1018 the explodable and scalable flags leave no trace in the expected tail; from
    // AC1021 they appear as 280 and 281 behind group 70.
    doc.block_records.insert(r);
    if (c.stored_group) {
      ExtendedData data;
      data.push_record(ExtendedDataRecord("ACAD", {ExtendedDataItem::string("DesignCenter Data"),
                                                   ExtendedDataItem::open_brace(), ExtendedDataItem::int16(1),
                                                   ExtendedDataItem::int16(2), ExtendedDataItem::close_brace()}));
      // Extended data is held by the document and found through the record's handle, so this key
      // has to equal r.handle.
      doc.record_xdata[0x60] = data;
    }
    const TableGroups t = table_groups(doc, "BLOCK_RECORD", c.version);
    ASSERT_EQ(t.records.size(), 1u);
    // "340|0" serves as the anchor: whatever the release adds comes behind it. The anchor must be
    // found before it is erased, since erasing from an empty vector is undefined.
    std::vector<std::string> tail = after(t.records[0], "340|0");
    ASSERT_FALSE(tail.empty());
    tail.erase(tail.begin());
    EXPECT_EQ(tail, c.tail);
  }
}

TEST(TableRecordWriter, BlockRecordPreviewInPiecesOf127Bytes) {
  CadDocument doc;
  BlockRecord r;
  r.name = "Door";
  r.handle = 0x60;
  // 254 bytes are exactly two pieces of 127, so the test also catches an empty third 310 group
  // written at the exact multiple.
  r.preview.assign(254, 0xAB);
  doc.block_records.insert(r);
  const TableGroups t = table_groups(doc, "BLOCK_RECORD", DwgVersion::AC1018);
  ASSERT_EQ(t.records.size(), 1u);
  std::vector<std::string> pieces;
  for (const std::string& g : t.records[0]) {
    if (g.starts_with("310|")) pieces.push_back(g);
  }
  // One byte becomes two upper-case hex digits, so a full piece has 254 characters behind the
  // code.
  const std::string piece = "310|" + [] {
    std::string hex;
    for (int i = 0; i < 127; ++i) hex += "AB";
    return hex;
  }();
  EXPECT_EQ(pieces, (std::vector<std::string>{piece, piece}));
}

// The block-reference list keeps the handles that pass the export filter,
// 0 included when there is no filter, and is left out when none remains.
TEST(TableRecordWriter, BlockRecordReferencesPassTheExportFilter) {
  const struct {
    const char* what;
    // An empty list leaves the context's set empty, which means no filter at all rather than
    // nothing exported. The two filtered cases include 0x60, the block record's own handle.
    std::vector<std::uint64_t> exported;
    std::vector<std::string> tail;  // the groups after 340
  } cases[] = {
      {"no filter", {}, {"102|{BLKREFS", "331|0", "331|90", "331|91", "102|}"}},
      {"one reference exported", {0x60, 0x91}, {"102|{BLKREFS", "331|91", "102|}"}},
      {"no reference exported", {0x60}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CadDocument doc;
    BlockRecord r;
    r.name = "Door";
    r.handle = 0x60;
    // Handles are written in hex, so 0x90 appears as "331|90". The 0 is dropped as soon as there
    // is a filter that doesn't contain it.
    r.insert_handles = {0, 0x90, 0x91};
    doc.block_records.insert(r);
    // The section is written by hand here because table_groups has no parameter for the exported
    // handles.
    TextWriter writer;
    SectionWriterContext context(writer, 0x100, 0x200);
    context.version = DwgVersion::AC1018;
    context.exported_handles.insert(c.exported.begin(), c.exported.end());
    ASSERT_TRUE(write_tables_section(context, doc).ok());
    std::vector<std::string> tail = after(groups_of(writer.output()), "340|0");
    ASSERT_FALSE(tail.empty());
    // The output is not split into records, so the tail would run on through the later tables.
    // Cutting at the first ENDTAB works because the document has a single block record; the + 1
    // skips the "340|0" anchor.
    const auto end = std::find(tail.begin() + 1, tail.end(), "0|ENDTAB");
    EXPECT_EQ(std::vector<std::string>(tail.begin() + 1, end), c.tail);
  }
}

// The flag words of STYLE and VIEW records add one value per set flag.
TEST(TableRecordWriter, StyleAndViewFlagWords) {
  // All flags of a word are set together, so a flag that overwrites the word instead of adding to
  // it changes the sum. The single values are checked one by one in the next test.
  CadDocument doc;
  TextStyleRecord s = style_named("Tall", 0x41);
  s.vertical = true;
  s.xref_dependent = true;
  s.backwards = true;
  s.upside_down = true;
  doc.text_styles.insert(s);
  ViewRecord v;
  v.name = "Front";
  v.handle = 0x70;
  v.paper_space = true;
  v.xref_dependent = true;
  v.xref_resolved = true;
  v.referenced = true;
  v.perspective = true;
  v.front_clip_on = true;
  v.back_clip_on = true;
  v.front_clip_not_at_eye = true;
  doc.views.insert(v);
  // The copy is needed: at(0) returns a reference into a temporary that is gone after this
  // statement. at() also throws when no record was written, where operator[] would read out of
  // bounds.
  const std::vector<std::string> style = table_groups(doc, "STYLE", DwgVersion::AC1018).records.at(0);
  // Vertical 4 + xref dependent 16 = 20 in group 70; backwards 2 + upside down 4 = 6 in group 71.
  EXPECT_TRUE(has_group(style, "70|20"));
  EXPECT_TRUE(has_group(style, "71|6"));
  const std::vector<std::string> view = table_groups(doc, "VIEW", DwgVersion::AC1018).records.at(0);
  // Paper space 1 + xref dependent 16 + xref resolved 32 + referenced 64 = 113.
  EXPECT_TRUE(has_group(view, "70|113"));
  // Perspective 1 + front clip 2 + back clip 4 + front clip not at eye 16 = 23; the value 8 is not
  // covered by any of the flags set here.
  EXPECT_TRUE(has_group(view, "71|23"));
}

// STYLE, VIEW and UCS records with every field apart from every other and
// from its default, each group against its own field; then each switch alone.
TEST(TableRecordWriter, StyleViewAndUcsEveryFieldInOrder) {
  TextStyleRecord s = style_named("Notes", 0x41);
  s.fixed_height = 1.25;
  s.width_factor = 0.75;
  // Angles are held in radians and written in degrees, so this field must come out as "50|45.0".
  s.oblique_angle = 0.7853981633974483;  // 45 degrees
  s.last_height = 3.5;
  s.font_file = "romans.shx";
  s.big_font_file = "bigfont.shx";
  s.font_family = "Arial";
  s.font_flags = 34;
  const std::vector<std::string> style_groups = {"2|Notes", "70|0", "40|1.25", "41|0.75", "50|45.0", "71|0", "42|3.5",
                                                 "3|romans.shx", "4|bigfont.shx", "1001|ACAD", "1000|Arial",
                                                 "1071|34"};
  // The numbers count upwards from field to field so that two swapped fields show up in the
  // comparison. All switches that feed 70 and 71 stay off here and are turned on singly further
  // down.
  ViewRecord v;
  v.name = "Front";
  v.handle = 0x70;
  v.height = 1.5;
  // Only x and y of the centre are written, as 10 and 20; there is no group for z.
  v.center = {2.0, 3.0, 0.0};
  v.width = 4.0;
  v.view_direction = {5.0, 6.0, 7.0};
  v.target = {8.0, 9.0, 10.0};
  v.lens_length = 11.0;
  v.front_clip = 12.0;
  v.back_clip = 13.0;
  v.twist = 1.5707963267948966;  // 90 degrees
  // Turns on the block from 110 to 346: without an associated UCS the origin, axes, elevation and
  // UCS handles below would not be written.
  v.ucs_associated = true;
  v.render_mode = 4;
  v.ucs_origin = {14.0, 15.0, 16.0};
  v.ucs_x_axis = {17.0, 18.0, 19.0};
  v.ucs_y_axis = {20.0, 21.0, 22.0};
  v.ucs_elevation = 23.0;
  v.orthographic_type = 3;
  v.named_ucs_handle = 0x71;
  v.base_ucs_handle = 0x72;
  v.camera_plottable = true;
  v.background_handle = 0x73;
  v.live_section_handle = 0x74;
  v.visual_style_handle = 0x75;
  v.sun_handle = 0x76;
  v.default_lighting_on = false;
  v.default_lighting_type = 2;
  v.brightness = 0.25;
  v.contrast = 0.625;
  // An indexed colour gives group 63 alone; an RGB colour would add 421 and lengthen the expected
  // list.
  v.ambient_color = CadColor::index(41);
  const std::vector<std::string> view_groups = {
      "2|Front",  "70|0",     "40|1.5",   "10|2.0",   "20|3.0",   "41|4.0",   "11|5.0",   "21|6.0",   "31|7.0",
      "12|8.0",   "22|9.0",   "32|10.0",  "42|11.0",  "43|12.0",  "44|13.0",  "50|90.0",  "71|0",     "72|1",
      "281|4",    "110|14.0", "120|15.0", "130|16.0", "111|17.0", "121|18.0", "131|19.0", "112|20.0", "122|21.0",
      "132|22.0", "146|23.0", "79|3",     "345|71",   "346|72",   "73|1",     "332|73",   "334|74",   "348|75",
      "361|76",   "292|0",    "282|2",    "141|0.25", "142|0.625", "63|41"};
  UcsRecord u;
  u.name = "Tilted";
  u.handle = 0x74;
  u.origin = {1.0, 2.0, 3.0};
  u.x_axis = {4.0, 5.0, 6.0};
  u.y_axis = {7.0, 8.0, 9.0};
  u.orthographic_type = 2;
  u.value_79 = 3;
  u.elevation = 10.0;
  u.base_ucs_handle = 0x72;
  const std::vector<std::string> ucs_groups = {"2|Tilted", "70|0",   "10|1.0", "20|2.0", "30|3.0",  "11|4.0",
                                               "21|5.0",   "31|6.0", "12|7.0", "22|8.0", "32|9.0",  "71|2",
                                               "79|3",     "146|10.0", "346|72"};
  // The record's groups from its name on, for AC1021.
  const auto written = [](const CadDocument& doc, std::string_view kind, std::string_view name) {
    // AC1021 is used because the camera and lighting groups of a view are absent from earlier
    // releases. The size check is an EXPECT since the lambda returns a value, so the empty case
    // needs its own way out.
    const TableGroups t = table_groups(doc, kind, DwgVersion::AC1021);
    EXPECT_EQ(t.records.size(), 1u);
    return t.records.empty() ? std::vector<std::string>{} : after(t.records[0], name);
  };
  // Derives the expected list for one switched flag: "71|2" replaces "71|0" and leaves the rest
  // alone. The list is taken by value, so the base list stays intact for the next flag. It relies
  // on the code being present once; "1071|34" is not hit because the prefix has to match from the
  // start.
  const auto replaced = [](std::vector<std::string> groups, const std::string& group) {
    const std::string code = group.substr(0, group.find('|') + 1);
    for (std::string& g : groups) {
      if (g.starts_with(code)) g = group;
    }
    return groups;
  };
  {
    CadDocument doc;
    doc.text_styles.insert(s);
    doc.views.insert(v);
    doc.ucss.insert(u);
    EXPECT_EQ(written(doc, "STYLE", "2|Notes"), style_groups);
    EXPECT_EQ(written(doc, "VIEW", "2|Front"), view_groups);
    EXPECT_EQ(written(doc, "UCS", "2|Tilted"), ucs_groups);
  }
  // Pairs a pointer to a flag member with the one group it should change. Comparing the complete
  // list afterwards also proves that the flag disturbs no other group.
  const std::pair<bool TextStyleRecord::*, const char*> style_flags[] = {
      {&TextStyleRecord::vertical, "70|4"}, {&TextStyleRecord::xref_dependent, "70|16"},
      {&TextStyleRecord::backwards, "71|2"}, {&TextStyleRecord::upside_down, "71|4"}};
  for (const auto& [flag, group] : style_flags) {
    CadDocument doc;
    TextStyleRecord one = s;
    // The copy starts from the base record, so flags from earlier rounds don't add up.
    one.*flag = true;
    doc.text_styles.insert(one);
    EXPECT_EQ(written(doc, "STYLE", "2|Notes"), replaced(style_groups, group)) << group;
  }
  const std::pair<bool ViewRecord::*, const char*> view_flags[] = {
      {&ViewRecord::paper_space, "70|1"},    {&ViewRecord::xref_dependent, "70|16"},
      {&ViewRecord::xref_resolved, "70|32"}, {&ViewRecord::referenced, "70|64"},
      {&ViewRecord::perspective, "71|1"},    {&ViewRecord::front_clip_on, "71|2"},
      {&ViewRecord::back_clip_on, "71|4"},   {&ViewRecord::front_clip_not_at_eye, "71|16"}};
  for (const auto& [flag, group] : view_flags) {
    CadDocument doc;
    ViewRecord one = v;
    one.*flag = true;
    doc.views.insert(one);
    EXPECT_EQ(written(doc, "VIEW", "2|Front"), replaced(view_groups, group)) << group;
  }
  // These are the same bits that 70 uses in a view, but a UCS has no flag word in 71: there 71
  // holds the orthographic type, which must stay 2.
  const std::pair<bool UcsRecord::*, const char*> ucs_flags[] = {{&UcsRecord::xref_dependent, "70|16"},
                                                                  {&UcsRecord::xref_resolved, "70|32"},
                                                                  {&UcsRecord::referenced, "70|64"}};
  for (const auto& [flag, group] : ucs_flags) {
    CadDocument doc;
    UcsRecord one = u;
    one.*flag = true;
    doc.ucss.insert(one);
    EXPECT_EQ(written(doc, "UCS", "2|Tilted"), replaced(ucs_groups, group)) << group;
  }
}

// The group codes of a record from its name on.
std::vector<int> codes_after_name(const std::vector<std::string>& record, std::string_view name_group) {
  std::vector<int> codes;
  for (const std::string& g : after(record, name_group)) codes.push_back(std::stoi(g.substr(0, g.find('|'))));
  return codes;
}

// A VIEW writes its UCS groups only from AC1015 and only when it has a UCS,
// its camera and lighting groups only from AC1021 and 421 only for an RGB
// ambient colour; a UCS record writes 71, 79 and 146 from AC1015 and 346
// only for a base UCS.
TEST(TableRecordWriter, ViewAndUcsGroupsByReleaseAndContent) {
  // The complete list for AC1014, with or without a UCS; later releases append to it.
  const std::vector<int> view_head = {2, 70, 40, 10, 20, 41, 11, 21, 31, 12, 22, 32, 42, 43, 44, 50, 71};
  // The head is copied, so the shared list can be extended differently for each case.
  const auto with = [](std::vector<int> head, std::initializer_list<int> tail) {
    head.insert(head.end(), tail);
    return head;
  };
  const struct {
    const char* what;
    DwgVersion version;
    bool has_ucs;
    bool rgb_ambient;
    std::vector<int> codes;
  } views[] = {
      {"no UCS for AC1014", DwgVersion::AC1014, false, false, view_head},
      {"no UCS for AC1018", DwgVersion::AC1018, false, false, with(view_head, {72, 281})},
      {"UCS for AC1014", DwgVersion::AC1014, true, false, view_head},
      {"UCS for AC1018", DwgVersion::AC1018, true, false,
       with(view_head, {72, 281, 110, 120, 130, 111, 121, 131, 112, 122, 132, 146, 79, 345})},
      {"index ambient for AC1021", DwgVersion::AC1021, false, false,
       with(view_head, {72, 281, 73, 292, 282, 141, 142, 63})},
      {"RGB ambient for AC1021", DwgVersion::AC1021, false, true,
       with(view_head, {72, 281, 73, 292, 282, 141, 142, 63, 421})},
  };
  for (const auto& c : views) {
    SCOPED_TRACE(c.what);
    CadDocument doc;
    ViewRecord v;
    v.name = "Front";
    v.handle = 0x70;
    v.ucs_associated = c.has_ucs;
    // Set in every case, including those without a UCS, to show that 345 depends on ucs_associated
    // and not on the handle alone. The base UCS, background, live section, visual style and sun
    // handles keep their defaults, so 346, 332, 334, 348 and 361 are not expected.
    v.named_ucs_handle = 0x71;
    if (c.rgb_ambient) v.ambient_color = CadColor::rgb(1, 2, 3);
    doc.views.insert(v);
    const TableGroups t = table_groups(doc, "VIEW", c.version);
    ASSERT_EQ(t.records.size(), 1u);
    EXPECT_EQ(codes_after_name(t.records[0], "2|Front"), c.codes);
    // Group 72 exists from AC1018 in these cases even without a UCS, and then says 0.
    if (c.version != DwgVersion::AC1014) {
      EXPECT_TRUE(has_group(t.records[0], c.has_ucs ? "72|1" : "72|0"));
    }
    if (c.rgb_ambient) {
      // The colour is packed as red, green, blue: 1 * 65536 + 2 * 256 + 3 = 66051. Group 63 is
      // still written before it.
      EXPECT_TRUE(has_group(t.records[0], "421|66051"));
    }
  }

  // AC1014 stops here even though its case has a base UCS, so the release is decided before the
  // handle is looked at.
  const std::vector<int> ucs_head = {2, 70, 10, 20, 30, 11, 21, 31, 12, 22, 32};
  const struct {
    const char* what;
    DwgVersion version;
    std::uint64_t base;
    std::vector<int> codes;
  } ucss[] = {
      {"AC1014", DwgVersion::AC1014, 0x72, ucs_head},
      {"AC1015 without a base", DwgVersion::AC1015, 0, with(ucs_head, {71, 79, 146})},
      {"AC1015 with a base", DwgVersion::AC1015, 0x72, with(ucs_head, {71, 79, 146, 346})},
  };
  for (const auto& c : ucss) {
    SCOPED_TRACE(c.what);
    CadDocument doc;
    UcsRecord u;
    u.name = "Tilted";
    u.handle = 0x74;
    u.base_ucs_handle = c.base;
    u.value_79 = 3;
    doc.ucss.insert(u);
    const TableGroups t = table_groups(doc, "UCS", c.version);
    ASSERT_EQ(t.records.size(), 1u);
    EXPECT_EQ(codes_after_name(t.records[0], "2|Tilted"), c.codes);
    if (c.version != DwgVersion::AC1014) {
      EXPECT_TRUE(has_group(t.records[0], "79|3"));
    }
  }
}

// The DIMSTYLE table header carries a second subclass and the count from
// AC1015; a record names its handle under 105, keeps DIMPOST "<>" out and
// names its arrow blocks only before AC1015.
TEST(TableRecordWriter, DimensionStyleHeaderHandleAndNamesByRelease) {
  // AC1014 and AC1015 are the two sides of the change, so each check below is stated once and
  // compared with the release.
  for (const DwgVersion version : {DwgVersion::AC1014, DwgVersion::AC1015}) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument doc;
    DimStyleRecord r;
    r.name = "Arch";
    r.handle = 0x70;
    r.dimpost = "<>";
    r.dimblk_name = "_DOT";
    doc.dim_styles.insert(r);
    const TableGroups t = table_groups(doc, "DIMSTYLE", version);
    const bool modern = version >= DwgVersion::AC1015;
    EXPECT_EQ(has_group(t.header, "100|AcDbDimStyleTable"), modern);
    // The value is the number of dimension styles, 1 in this document.
    EXPECT_EQ(has_group(t.header, "71|1"), modern);
    ASSERT_EQ(t.records.size(), 1u);
    const std::vector<std::string>& g = t.records[0];
    ASSERT_GE(g.size(), 2u);
    // g[0] is the record's 0 group, so the handle must come directly behind it.
    EXPECT_EQ(g[1], "105|70");
    // Code 5 is not free for the handle in this record: before AC1015 it carries the arrow block
    // name, as the last check shows.
    EXPECT_FALSE(has_group(g, "5|70"));
    // Looks for the code alone, so an empty or altered DIMPOST fails as well as a literal "<>".
    EXPECT_FALSE(std::any_of(g.begin(), g.end(), [](const std::string& s) { return s.starts_with("3|"); }));
    EXPECT_EQ(has_group(g, "5|_DOT"), !modern);
  }
}

// The frame every table shares: the table's own extension dictionary is
// written in its header whatever the export filter says; a record's only when
// it passes; reactors that are 0 or filtered out leave no empty brace pair.
TEST(TableRecordWriter, HeaderAndRecordFramingUnderTheExportFilter) {
  for (const bool dictionary_exported : {false, true}) {
    SCOPED_TRACE(dictionary_exported);
    CadDocument doc;
    doc.ucss.handle = 0x7;
    UcsRecord ucs;
    ucs.name = "U";
    ucs.handle = 0x10;
    doc.ucss.insert(ucs);
    // The table and its record point to the same dictionary 0x300, so a single entry in the filter
    // decides both and the difference in treatment becomes visible.
    doc.record_xdictionaries[0x7] = 0x300;
    doc.record_xdictionaries[0x10] = 0x300;
    // Neither handle may appear in either round: 0 is null and 0x999 is never added to the
    // exported set.
    doc.record_reactors[0x10] = {0, 0x999};
    TextWriter writer;
    SectionWriterContext context(writer, 0x400, 0x500);
    context.exported_handles = {0x7, 0x10};
    if (dictionary_exported) context.exported_handles.insert(0x300);
    ASSERT_TRUE(write_tables_section(context, doc).ok());
    const std::vector<std::string> g = groups_of(writer.output());
    // The record is named "U", so "2|UCS" can only be the name of the table here.
    const auto header = std::find(g.begin(), g.end(), "2|UCS");
    ASSERT_NE(header, g.end());
    // Eight groups, the last being the record's own "0|UCS"; header + 9 is therefore the first
    // group inside the record.
    EXPECT_EQ(std::vector<std::string>(header + 1, header + 9),
              (std::vector<std::string>{"5|7", "102|{ACAD_XDICTIONARY", "360|300", "102|}", "330|0",
                                        "100|AcDbSymbolTable", "70|1", "0|UCS"}));
    // The owner in 330 is the table's handle 0x7, while the table itself has owner 0. The length
    // of the comparison below follows from this list, with or without the dictionary.
    std::vector<std::string> expected = {"5|10"};
    if (dictionary_exported) expected.insert(expected.end(), {"102|{ACAD_XDICTIONARY", "360|300", "102|}"});
    expected.insert(expected.end(), {"330|7", "100|AcDbSymbolTableRecord"});
    EXPECT_EQ(std::vector<std::string>(header + 9, header + 9 + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
  }
}

// The reactor group of a record keeps the non-zero handles that pass the
// export filter, in list order; with none left no brace pair is written.
TEST(TableRecordWriter, RecordReactorsDropNullAndFilteredHandles) {
  // An empty exported set means no filter. Null reactors are dropped even then, unlike the block
  // references above, where 0 is kept. The order 0x32, 0x31 shows that the handles are not sorted.
  struct Case {
    const char* what;
    std::vector<std::uint64_t> reactors;
    std::unordered_set<std::uint64_t> exported;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"only null handles, no exported set", {0, 0}, {}, {"5|10", "330|7"}},
      {"null handles dropped, the rest kept in order", {0x32, 0, 0x31}, {},
       {"5|10", "102|{ACAD_REACTORS", "330|32", "330|31", "102|}", "330|7"}},
      {"only handles outside the exported set", {0x31, 0x32}, {0x7, 0x10}, {"5|10", "330|7"}},
      {"the exported one of two", {0x31, 0x32}, {0x7, 0x10, 0x32},
       {"5|10", "102|{ACAD_REACTORS", "330|32", "102|}", "330|7"}},
  };
  for (const Case& c : cases) {
    CadDocument doc;
    doc.ucss.handle = 0x7;
    UcsRecord ucs;
    ucs.name = "U";
    ucs.handle = 0x10;
    doc.ucss.insert(ucs);
    doc.record_reactors[0x10] = c.reactors;
    TextWriter writer;
    SectionWriterContext context(writer, 0x400, 0x500);
    context.exported_handles = c.exported;
    ASSERT_TRUE(write_tables_section(context, doc).ok()) << c.what;
    const std::vector<std::string> g = groups_of(writer.output());
    const auto record = std::find(g.begin(), g.end(), "0|UCS");
    ASSERT_NE(record, g.end()) << c.what;
    // Comparing everything between the opener and the subclass marker makes any extra group fail,
    // an empty ACAD_REACTORS pair included.
    const auto marker = std::find(record, g.end(), "100|AcDbSymbolTableRecord");
    EXPECT_EQ(std::vector<std::string>(record + 1, marker), c.expected) << c.what;
  }
}

// The closing extended data of dimension styles: the annotative record is
// built with the style's current flag when the style is annotative or its
// stored data holds one, and the merged record stands behind the others.
TEST(TableRecordWriter, DimensionStyleAnnotativeExtendedData) {
  // Returns the groups from the first 1001 to the end of the record, or an empty list when there
  // is no extended data. The two parameters separate the style's own flag from a record already
  // stored under its handle.
  const auto xdata_of = [](bool annotative, bool stored) {
    CadDocument doc;
    DimStyleRecord r;
    r.name = "A";
    r.handle = 0x70;
    r.annotative = annotative;
    doc.dim_styles.insert(r);
    // The stored annotative record says 1 and stands before "APP", so both its value and its
    // position have to change in the output.
    if (stored) {
      doc.record_xdata[0x70].records = {
          ExtendedDataRecord("AcadAnnotative",
                             {ExtendedDataItem::string("AnnotativeData"), ExtendedDataItem::open_brace(),
                              ExtendedDataItem::int16(1), ExtendedDataItem::int16(1),
                              ExtendedDataItem::close_brace()}),
          ExtendedDataRecord("APP", {ExtendedDataItem::string("kept")})};
    }
    const TableGroups t = table_groups(doc, "DIMSTYLE", DwgVersion::AC1024);
    EXPECT_EQ(t.records.size(), 1u);
    if (t.records.empty()) return std::vector<std::string>{};
    const std::vector<std::string>& g = t.records[0];
    const auto first = std::find_if(g.begin(), g.end(), [](const std::string& s) { return s.starts_with("1001|"); });
    return std::vector<std::string>(first, g.end());
  };
  const std::vector<std::string> annotative = {"1001|AcadAnnotative", "1000|AnnotativeData", "1002|{",
                                               "1070|1", "1070|1", "1002|}"};
  EXPECT_EQ(xdata_of(true, false), annotative);
  EXPECT_EQ(xdata_of(false, false), std::vector<std::string>{});
  // The style is not annotative, so the stored 1 comes out as 0 in the second 1070. "APP" keeps
  // its content and moves to the front because the merged record is written last.
  EXPECT_EQ(xdata_of(false, true),
            (std::vector<std::string>{"1001|APP", "1000|kept", "1001|AcadAnnotative", "1000|AnnotativeData",
                                      "1002|{", "1070|1", "1070|0", "1002|}"}));
}

// DIMPOST is left out only when it is exactly "<>"; DIMJOGANG only at pi/4.
TEST(TableRecordWriter, DimensionStylePostfixAndJogAngleDefaults) {
  CadDocument doc;
  DimStyleRecord r;
  r.name = "P";
  r.handle = 0x71;
  // Contains "<>" but is not equal to it, so a test for the substring would wrongly suppress the
  // group. The jog angle is left untouched to check that its default writes no group 50.
  r.dimpost = "<> mm";
  doc.dim_styles.insert(r);
  const TableGroups t = table_groups(doc, "DIMSTYLE", DwgVersion::AC1024);
  ASSERT_EQ(t.records.size(), 1u);
  EXPECT_TRUE(has_group(t.records[0], "3|<> mm"));
  EXPECT_FALSE(std::any_of(t.records[0].begin(), t.records[0].end(),
                           [](const std::string& s) { return s.starts_with("50|"); }));
}

}  // namespace
}  // namespace kestrand
