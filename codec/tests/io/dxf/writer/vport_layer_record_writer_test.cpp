// VPORT and LAYER records of the TABLES section: the viewport groups each
// release adds, viewports sharing a name, and the layer's handle, colour,
// colour-name, plot-style and extended-data rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "io/dxf/writer/section_writer.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::groups_of;

// The part of a written TABLES section that belongs to one kind of record, as "code|value"
// strings. The tests fill a CadDocument, have kind_records_of write the whole section and cut it
// up into this struct, then compare the header or the records from their name on. Records keep the
// order in which they were written.
struct KindRecords {
  std::vector<std::string> header;                // the TABLE header of the kind
  std::vector<std::vector<std::string>> records;  // every record, from its 0 group on
};

// Writes all tables, then scans the groups once. 0|TABLE followed by the kind's name opens the
// header, and 0| with the kind's name opens a record; each runs up to the next group with code 0.
// A kind that was not written gives an empty header and no records, so callers check the number of
// records before they index.
KindRecords kind_records_of(const CadDocument& doc, const std::string& kind, DwgVersion version,
                            std::uint64_t normal_plot_style = 0) {
  TextWriter writer;
  // 0x100 is the first handle the context gives out, which the test of layers without handles
  // relies on.
  SectionWriterContext context(writer, 0x100, 0x200);
  context.version = version;
  context.normal_plot_style = normal_plot_style;
  EXPECT_TRUE(write_tables_section(context, doc).ok());
  KindRecords out;
  const std::vector<std::string> groups = groups_of(writer.output());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i] == "0|TABLE" && i + 1 < groups.size() && groups[i + 1] == "2|" + kind) {
      // The opening group has code 0 itself. Without the j == i part the loop would end before it
      // took anything.
      for (std::size_t j = i; j < groups.size() && (j == i || !groups[j].starts_with("0|")); ++j) {
        out.header.push_back(groups[j]);
      }
    }
    if (groups[i] == "0|" + kind) {
      out.records.emplace_back();
      for (std::size_t j = i; j < groups.size() && (j == i || !groups[j].starts_with("0|")); ++j) {
        out.records.back().push_back(groups[j]);
      }
    }
  }
  return out;
}

// The codes of a record's groups from its name (group 2) on.
std::vector<int> codes_from_name(const std::vector<std::string>& record) {
  std::vector<int> codes;
  bool named = false;
  for (const std::string& group : record) {
    const int code = std::stoi(group.substr(0, group.find('|')));
    // Skips what stands before the name, such as the handle, the owner and the subclass markers,
    // so that the lists in the test hold the record's own groups alone. Once the name is seen, all
    // later codes count.
    if (code == 2) named = true;
    if (named) codes.push_back(code);
  }
  return codes;
}

TEST(ViewportRecords, ReleasesAddTheirGroupsAndAnglesAreInDegrees) {
  VPortRecord v = VPortRecord::named("*Active");
  v.handle = 0x29;
  v.view_twist = M_PI / 2;
  // This handle and the background's bring in the optional groups 345 and 332. The base UCS,
  // visual style and sun handles stay unset, so 346, 348 and 361 must be missing from the lists.
  v.named_ucs_handle = 0x30;
  v.background_handle = 0x31;
  // An RGB colour is written twice, as an index under 63 and as the packed value 1 * 65536 + 2 *
  // 256 + 3 = 66051 under 421.
  v.ambient_color = CadColor::rgb(1, 2, 3);
  CadDocument doc;
  doc.vports.add_disambiguated(v);
  const std::vector<int> base = {2,  70, 10, 20, 11, 21, 12, 22, 13, 23, 14, 24, 15, 25, 16, 26, 36, 17, 27,
                                 37, 40, 41, 42, 43, 44, 50, 51, 71, 72, 73, 74, 75, 76, 77, 78};
  std::vector<int> r2000 = base;
  // A newer release only appends to the record: the groups of the older one keep their places, so
  // each list is the one before plus a tail.
  r2000.insert(r2000.end(), {281, 65, 110, 120, 130, 111, 121, 131, 112, 122, 132, 79, 146, 345});
  std::vector<int> r2007 = r2000;
  r2007.insert(r2007.end(), {60, 61, 332, 292, 282, 141, 142, 63, 421});
  struct Case {
    DwgVersion version;
    // Points at one of the lists above, which therefore have to be complete and stay in place
    // until the loop is done.
    const std::vector<int>* codes;
  };
  const Case cases[] = {{DwgVersion::AC1014, &base},  {DwgVersion::AC1015, &r2000}, {DwgVersion::AC1018, &r2000},
                        {DwgVersion::AC1021, &r2007}, {DwgVersion::AC1032, &r2007}};
  for (const Case& c : cases) {
    const KindRecords written = kind_records_of(doc, "VPORT", c.version);
    ASSERT_EQ(written.records.size(), 1u);
    EXPECT_EQ(codes_from_name(written.records[0]), *c.codes) << static_cast<int>(c.version);
    const std::vector<std::string>& g = written.records[0];
    EXPECT_TRUE(writer_test::has_group(g, "50|0.0"));
    EXPECT_TRUE(writer_test::has_group(g, "51|90.0"));
  }
  const KindRecords r2007_written = kind_records_of(doc, "VPORT", DwgVersion::AC1021);
  EXPECT_TRUE(writer_test::has_group(r2007_written.records[0], "421|66051"));

  // The lighting type is a 16-bit value and goes out whole.
  for (const std::int16_t type : {std::int16_t{300}, std::int16_t{-1}}) {
    CadDocument lit;
    VPortRecord l = v;
    l.default_lighting_type = type;
    lit.vports.add_disambiguated(l);
    const KindRecords written = kind_records_of(lit, "VPORT", DwgVersion::AC1021);
    ASSERT_EQ(written.records.size(), 1u);
    // Cut to 8 bits, 300 would come out as 44, and read as unsigned, -1 would come out as 255 or
    // 65535.
    EXPECT_TRUE(writer_test::has_group(written.records[0], "282|" + std::to_string(type))) << type;
  }
}

// Every VPORT group from its own field, each value apart from every other and
// from its default; then each switch alone, so that a switch sent to another
// group or bit shows.
TEST(ViewportRecords, EveryFieldUnderItsOwnGroup) {
  VPortRecord v = VPortRecord::named("View1");
  v.handle = 0x29;
  v.lower_left = {1.0, 2.0};
  v.upper_right = {3.0, 4.0};
  v.view_center = {5.0, 6.0};
  v.snap_base = {7.0, 8.0};
  v.snap_spacing = {9.0, 10.0};
  v.grid_spacing = {11.0, 12.0};
  v.view_direction = {13.0, 14.0, 15.0};
  v.view_target = {16.0, 17.0, 18.0};
  v.view_height = 19.0;
  v.aspect_ratio = 20.0;
  v.lens_length = 21.0;
  v.front_clip = 22.0;
  v.back_clip = 23.0;
  // Snap rotation and view twist are stored in radians and written in degrees, 45.0 under 50 and
  // 90.0 under 51. Unequal angles show a swap of the two.
  v.snap_rotation = M_PI / 4;
  v.view_twist = M_PI / 2;
  v.circle_zoom_percent = 24;
  // The switches are off in this base record, so that the loop below can turn on one at a time and
  // expect its bit alone. One left on here would add its bit to the group, and 74|1 for the UCS
  // icon, say, would no longer match.
  v.fast_zoom = false;
  v.ucs_icon_on = false;
  v.ucs_icon_at_origin = false;
  v.snap_isopair = 2;
  v.render_mode = 3;
  v.ucs_per_viewport = false;
  v.ucs_origin = {25.0, 26.0, 27.0};
  v.ucs_x_axis = {28.0, 29.0, 30.0};
  v.ucs_y_axis = {31.0, 32.0, 33.0};
  v.orthographic_type = 4;
  v.elevation = 34.0;
  // Handles go out as hexadecimal digits without a prefix, so 0x35 reads 345|35.
  v.named_ucs_handle = 0x35;
  v.base_ucs_handle = 0x36;
  v.adaptive_grid = false;
  v.major_grid_lines = 7;
  v.background_handle = 0x37;
  v.visual_style_handle = 0x38;
  v.sun_handle = 0x39;
  v.default_lighting_on = false;
  v.default_lighting_type = 6;
  v.brightness = 0.25;
  v.contrast = 0.75;
  // An index colour writes 63 and no 421, which is why the expected record ends at 63.
  v.ambient_color = CadColor::index(41);
  // With all handles set, the optional groups have fixed places: 346 follows 345, and 348 and 361
  // follow 332.
  const std::vector<std::string> expected = {
      "2|View1",   "70|0",     "10|1.0",   "20|2.0",   "11|3.0",   "21|4.0",   "12|5.0",   "22|6.0",
      "13|7.0",    "23|8.0",   "14|9.0",   "24|10.0",  "15|11.0",  "25|12.0",  "16|13.0",  "26|14.0",
      "36|15.0",   "17|16.0",  "27|17.0",  "37|18.0",  "40|19.0",  "41|20.0",  "42|21.0",  "43|22.0",
      "44|23.0",   "50|45.0",  "51|90.0",  "71|0",     "72|24",    "73|0",     "74|0",     "75|0",
      "76|0",      "77|0",     "78|2",     "281|3",    "65|0",     "110|25.0", "120|26.0", "130|27.0",
      "111|28.0",  "121|29.0", "131|30.0", "112|31.0", "122|32.0", "132|33.0", "79|4",     "146|34.0",
      "345|35",    "346|36",   "60|0",     "61|7",     "332|37",   "348|38",   "361|39",   "292|0",
      "282|6",     "141|0.25", "142|0.75", "63|41"};
  const auto from_name = [](const std::vector<std::string>& record) {
    // The bar is part of the search, so codes such as 20 or 281 are not mistaken for the name.
    const auto name = std::find_if(record.begin(), record.end(), [](const std::string& g) { return g.starts_with("2|"); });
    return std::vector<std::string>(name, record.end());
  };
  {
    CadDocument doc;
    doc.vports.add_disambiguated(v);
    const KindRecords written = kind_records_of(doc, "VPORT", DwgVersion::AC1032);
    ASSERT_EQ(written.records.size(), 1u);
    EXPECT_EQ(from_name(written.records[0]), expected);
  }
  struct Case {
    // A pointer to a bool member, so that one loop can set any of the switches by name.
    bool VPortRecord::*flag;
    const char* group;
  };
  // Groups 71, 74, 60 and 70 gather several switches as bits, and the other groups listed hold one
  // each. A switch under the wrong bit therefore gives the right code with the wrong number.
  const Case cases[] = {
      {&VPortRecord::perspective, "71|1"},         {&VPortRecord::front_clip_on, "71|2"},
      {&VPortRecord::back_clip_on, "71|4"},        {&VPortRecord::ucs_follow, "71|8"},
      {&VPortRecord::front_clip_not_at_eye, "71|16"}, {&VPortRecord::fast_zoom, "73|1"},
      {&VPortRecord::ucs_icon_on, "74|1"},         {&VPortRecord::ucs_icon_at_origin, "74|2"},
      {&VPortRecord::snap_on, "75|1"},             {&VPortRecord::grid_on, "76|1"},
      {&VPortRecord::snap_style, "77|1"},          {&VPortRecord::ucs_per_viewport, "65|1"},
      {&VPortRecord::grid_beyond_limits, "60|1"},  {&VPortRecord::adaptive_grid, "60|2"},
      {&VPortRecord::grid_subdivision, "60|4"},    {&VPortRecord::grid_follows_dynamic_ucs, "60|8"},
      {&VPortRecord::default_lighting_on, "292|1"},  {&VPortRecord::xref_dependent, "70|16"},
      {&VPortRecord::xref_resolved, "70|32"},      {&VPortRecord::referenced, "70|64"},
  };
  for (const Case& c : cases) {
    VPortRecord one = v;
    one.*c.flag = true;
    CadDocument doc;
    doc.vports.add_disambiguated(one);
    const KindRecords written = kind_records_of(doc, "VPORT", DwgVersion::AC1032);
    ASSERT_EQ(written.records.size(), 1u);
    std::vector<std::string> want = expected;
    // The code with its bar, "71|" for "71|16". Only the expected group with that code is
    // replaced, so all the others must keep their base values while the switch is on.
    const std::string code = std::string(c.group).substr(0, std::string(c.group).find('|') + 1);
    for (std::string& g : want) {
      if (g.starts_with(code)) g = c.group;
    }
    EXPECT_EQ(from_name(written.records[0]), want) << c.group;
  }
}

// The render mode is written as the other integers of the record are, right
// aligned in six columns, as the twin files of the samples have it.
TEST(ViewportRecords, RenderModeIsARightAlignedInteger) {
  VPortRecord v = VPortRecord::named("*Active");
  v.handle = 0x29;
  v.render_mode = 3;
  CadDocument doc;
  doc.vports.add_disambiguated(v);
  TextWriter writer;
  SectionWriterContext context(writer, 0x100, 0x200);
  context.version = DwgVersion::AC1018;
  ASSERT_TRUE(write_tables_section(context, doc).ok());
  const std::string& text = writer.output();
  // Starts the search at the viewport record, so that a match earlier in the tables cannot count.
  const std::size_t record = text.find("AcDbViewportTableRecord");
  ASSERT_NE(record, std::string::npos);
  // Looks at the raw text, because the group lists show this value as 281|3 with its padding gone.
  // Five spaces and the digit make the six columns.
  EXPECT_NE(text.find("281\r\n     3\r\n", record), std::string::npos);
}

// A tiled configuration: every viewport named "*Active" is counted and
// written under its own name, in table order.
TEST(ViewportRecords, ViewportsSharingANameAreAllWritten) {
  CadDocument doc;
  doc.vports.handle = 0x8;
  for (std::uint64_t handle : {0x2A, 0x2B, 0x2C}) {
    VPortRecord v = VPortRecord::named("*Active");
    v.handle = handle;
    // The same name goes in three times. The records must come out with that name unchanged, as
    // 2|*Active, and not with one made unique.
    doc.vports.add_disambiguated(v);
  }
  const KindRecords written = kind_records_of(doc, "VPORT", DwgVersion::AC1024);
  // The last group, 70|3, is the number of viewports. A count by distinct names would give 1.
  EXPECT_EQ(written.header, (std::vector<std::string>{"0|TABLE", "2|VPORT", "5|8", "330|0", "100|AcDbSymbolTable",
                                                      "70|3"}));
  ASSERT_EQ(written.records.size(), 3u);
  const char* handles[] = {"5|2A", "5|2B", "5|2C"};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::vector<std::string>& g = written.records[i];
    ASSERT_GE(g.size(), 6u);
    EXPECT_EQ(g[1], handles[i]);
    // The owner of each record is the handle of its table, 0x8, which is also group 5 of the
    // header.
    EXPECT_EQ(g[2], "330|8");
    EXPECT_EQ(g[5], "2|*Active");
  }
}

// Handle 0 makes a layer without a handle, one that gets its handle while it is written.
LayerRecord test_layer(std::string name, std::uint64_t handle) {
  LayerRecord layer = LayerRecord::named(std::move(name));
  layer.handle = handle;
  return layer;
}

// One layer's groups from its name up to its extended data, case by case.
TEST(LayerRecords, ColourNamePlotStyleAndExtendedDataRules) {
  struct Case {
    const char* what;
    void (*change)(LayerRecord&);
    DwgVersion version;
    std::vector<std::string> expected;
    // Cases that leave this out get 0, which means no plot style from the document; unless the
    // layer has its own, group 390 is then missing.
    std::uint64_t normal_plot_style = 0;
  };
  // Taken from the library's own conversion, so the cases check that 62 carries this number, not
  // which index is nearest to the colour.
  const std::int16_t nearest = cad_color_to_number(CadColor::rgb(10, 20, 30));
  const std::string rgb_62 = "62|" + std::to_string(nearest);
  const Case cases[] = {
      {"a new layer", [](LayerRecord&) {}, DwgVersion::AC1018,
       {"2|L", "70|0", "62|7", "6|Continuous", "370|-3", "290|1"}},
      {"off, frozen, locked, index 5",
       [](LayerRecord& l) {
         // Being off is no bit of group 70; it makes the colour number negative, so index 5
         // becomes 62|-5. The flags below give 1 for frozen, 4 for locked, 2 for frozen in new
         // viewports and 16 for xref-dependent, together 23.
         l.off = true;
         l.frozen = true;
         l.locked = true;
         l.frozen_in_new_viewports = true;
         l.xref_dependent = true;
         l.color = CadColor::index(5);
       },
       DwgVersion::AC1018,
       {"2|L", "70|23", "62|-5", "6|Continuous", "370|-3", "290|1"}},
      {"frozen alone", [](LayerRecord& l) { l.frozen = true; }, DwgVersion::AC1018,
       {"2|L", "70|1", "62|7", "6|Continuous", "370|-3", "290|1"}},
      {"frozen in new viewports alone", [](LayerRecord& l) { l.frozen_in_new_viewports = true; },
       DwgVersion::AC1018, {"2|L", "70|2", "62|7", "6|Continuous", "370|-3", "290|1"}},
      {"locked alone, its own linetype", [](LayerRecord& l) { l.locked = true; l.line_type = "DASHED"; },
       DwgVersion::AC1018, {"2|L", "70|4", "62|7", "6|DASHED", "370|-3", "290|1"}},
      {"xref-dependent alone", [](LayerRecord& l) { l.xref_dependent = true; }, DwgVersion::AC1018,
       {"2|L", "70|16", "62|7", "6|Continuous", "370|-3", "290|1"}},
      {"off alone, index 5", [](LayerRecord& l) { l.off = true; l.color = CadColor::index(5); },
       DwgVersion::AC1018, {"2|L", "70|0", "62|-5", "6|Continuous", "370|-3", "290|1"}},
      {"off and by block stays 0",
       [](LayerRecord& l) {
         l.off = true;
         // By block has the number 0, which has no negative, so the off state leaves no trace in
         // 62.
         l.color = CadColor::by_block();
       },
       DwgVersion::AC1018,
       {"2|L", "70|0", "62|0", "6|Continuous", "370|-3", "290|1"}},
      {"by layer colour writes 7", [](LayerRecord& l) { l.color = CadColor::by_layer(); }, DwgVersion::AC1018,
       {"2|L", "70|0", "62|7", "6|Continuous", "370|-3", "290|1"}},
      {"RGB colour with book and name",
       [](LayerRecord& l) {
         // 10 * 65536 + 20 * 256 + 30 = 660510 under 420, next to the index in 62. Book and name
         // share group 430 with a "$" between them.
         l.color = CadColor::rgb(10, 20, 30);
         l.color_book = "BOOK";
         l.color_name = "TEAL";
       },
       DwgVersion::AC1018,
       {"2|L", "70|0", rgb_62, "420|660510", "430|BOOK$TEAL", "6|Continuous", "370|-3", "290|1"}},
      {"book only", [](LayerRecord& l) { l.color_book = "BOOK"; }, DwgVersion::AC1018,
       {"2|L", "70|0", "62|7", "430|BOOK$", "6|Continuous", "370|-3", "290|1"}},
      {"colour name only, empty book",
       [](LayerRecord& l) {
         l.color_book = "";
         l.color_name = "TEAL";
       },
       DwgVersion::AC1018,
       {"2|L", "70|0", "62|7", "430|TEAL", "6|Continuous", "370|-3", "290|1"}},
      {"book before AC1018", [](LayerRecord& l) { l.color_book = "BOOK"; }, DwgVersion::AC1015,
       {"2|L", "70|0", "62|7", "6|Continuous", "370|-3", "290|1"}},
      {"plot style of its own, not plotted",
       [](LayerRecord& l) {
         // The layer's own plot style wins over the 0x45 of the document, so 390 is 44. The next
         // case has none of its own and gets 45.
         l.plot_style_handle = 0x44;
         l.plot = false;
         // A real weight is written as its number. The special ones are negative: -1 by layer, -2
         // by block, and -3 for a new layer.
         l.line_weight = LineWeight::of(35);
       },
       DwgVersion::AC1018,
       {"2|L", "70|0", "62|7", "6|Continuous", "370|35", "390|44", "290|0"}, 0x45},
      {"plot style from the document", [](LayerRecord& l) { l.line_weight = LineWeight::by_layer(); },
       DwgVersion::AC1018, {"2|L", "70|0", "62|7", "6|Continuous", "370|-1", "390|45", "290|1"}, 0x45},
      // Line weights and plot styles came with AC1015: an R14 layer record has neither group.
      {"before AC1015, with a weight and a plot style",
       [](LayerRecord& l) {
         l.plot_style_handle = 0x44;
         l.line_weight = LineWeight::of(35);
       },
       DwgVersion::AC1014, {"2|L", "70|0", "62|7", "6|Continuous", "290|1"}, 0x45},
      {"explicit transparency 64, by block weight",
       [](LayerRecord& l) {
         // The high byte 2 (33554432 is 2 * 16777216) marks an explicit value, and the low byte
         // holds opacity: 255 - 64 = 191. By layer is plain 0, and by block is 16777216, a high
         // byte of 1.
         l.transparency_value = 64;
         l.line_weight = LineWeight::by_block();
       },
       DwgVersion::AC1018,
       {"2|L", "70|0", "62|7", "6|Continuous", "370|-2", "290|1", "1001|AcCmTransparency",
        "1071|" + std::to_string(33554432 + 191)}},
      {"transparency by layer, with a description",
       [](LayerRecord& l) {
         l.transparency_kind = 0;
         // The description is the second string of its application; an empty string always goes
         // before it.
         l.description = "Walls";
       },
       DwgVersion::AC1018,
       {"2|L", "70|0", "62|7", "6|Continuous", "370|-3", "290|1", "1001|AcCmTransparency", "1071|0",
        "1001|AcAecLayerStandard", "1000|", "1000|Walls"}},
      {"transparency by block", [](LayerRecord& l) { l.transparency_kind = 1; }, DwgVersion::AC1018,
       {"2|L", "70|0", "62|7", "6|Continuous", "370|-3", "290|1", "1001|AcCmTransparency", "1071|16777216"}},
  };
  for (const Case& c : cases) {
    CadDocument doc;
    LayerRecord layer = test_layer("L", 0x33);
    c.change(layer);
    doc.layers.insert(layer);
    const KindRecords written = kind_records_of(doc, "LAYER", c.version, c.normal_plot_style);
    ASSERT_EQ(written.records.size(), 1u) << c.what;
    const std::vector<std::string>& g = written.records[0];
    // The slice runs to the end of the record, extended data included. The cases without a 1001
    // group thus also show that an opaque layer with no stored data writes no transparency.
    const auto name = std::find(g.begin(), g.end(), "2|L");
    EXPECT_EQ(std::vector<std::string>(name, g.end()), c.expected) << c.what;
  }
}

// The stored extended data decides for an opaque layer and an empty
// description; the written groups replace the stored ones, which move last.
TEST(LayerRecords, StoredApplicationsAreRewrittenAndMoveLast) {
  CadDocument doc;
  LayerRecord layer = test_layer("L", 0x33);
  doc.layers.insert(layer);
  ExtendedData stored;
  // The layer is opaque, so the stored 100 is replaced by 255. The group is written at all because
  // the application was stored.
  stored.push_record(ExtendedDataRecord("AcCmTransparency", {ExtendedDataItem::int32(33554432 + 100)}));
  // The layer's description is empty, so "old" must come out as an empty 1000 group instead of
  // surviving from the stored data.
  stored.push_record(ExtendedDataRecord("AcAecLayerStandard", {ExtendedDataItem::string(""),
                                                               ExtendedDataItem::string("old")}));
  // Stored last but expected first: it passes through unchanged, while the two rewritten
  // applications go behind it.
  stored.push_record(ExtendedDataRecord("OTHER", {ExtendedDataItem::int16(3)}));
  // Extended data is found by the record's handle, so this key has to equal the handle given to
  // the layer above.
  doc.record_xdata[0x33] = stored;
  const KindRecords written = kind_records_of(doc, "LAYER", DwgVersion::AC1018);
  ASSERT_EQ(written.records.size(), 1u);
  const std::vector<std::string>& g = written.records[0];
  const auto xdata = std::find(g.begin(), g.end(), "1001|OTHER");
  EXPECT_EQ(std::vector<std::string>(xdata, g.end()),
            (std::vector<std::string>{"1001|OTHER", "1070|3", "1001|AcCmTransparency",
                                      "1071|" + std::to_string(33554432 + 255), "1001|AcAecLayerStandard", "1000|",
                                      "1000|"}));
}

// Layers without a handle take the context's next handles, one each, for
// their own group 5 only.
TEST(LayerRecords, LayersWithoutHandlesTakeConsecutiveHandles) {
  CadDocument doc;
  doc.layers.handle = 0x2;
  doc.layers.insert(test_layer("A", 0));
  // Has a handle and must not use one up. A takes 0x100 and C takes 0x101, with no gap for B.
  doc.layers.insert(test_layer("B", 0x34));
  doc.layers.insert(test_layer("C", 0));
  const KindRecords written = kind_records_of(doc, "LAYER", DwgVersion::AC1024);
  ASSERT_EQ(written.records.size(), 3u);
  const char* handles[] = {"5|100", "5|34", "5|101"};
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_GE(written.records[i].size(), 3u);
    EXPECT_EQ(written.records[i][1], handles[i]);
    EXPECT_EQ(written.records[i][2], "330|2");
  }
}

}  // namespace
}  // namespace kestrand
