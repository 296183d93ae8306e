// The table content model in DXF: cell contents, content and table formats,
// borders, the TABLECONTENT object with its CELL and CUSTOMDATA blocks, typed
// values of the content model, and the table-wide overrides of ACAD_TABLE.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "../reader/reader_entity_test_support.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/section_reader/entity_readers.h"
#include "io/dxf/writer/document_writer.h"
#include "io/dxf/writer/entity_writer_p.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::Fixture;

using Groups = std::vector<std::string>;

// The groups between the first `first` entry and the first `last` entry after
// it, both included.
Groups slice(const Groups& groups, std::string_view first, std::string_view last) {
  // Entries are matched whole, as "code|value" text. The search for `last` starts at `begin`
  // itself, so equal bounds give a single entry. A missing `first` gives an empty list, and a
  // missing `last` runs on to the end of the groups, so either one fails the comparison with an
  // expected list that holds both bounds.
  const auto begin = std::find(groups.begin(), groups.end(), first);
  if (begin == groups.end()) return {};
  const auto end = std::find(begin, groups.end(), last);
  return {begin, end == groups.end() ? end : end + 1};
}

// The end of a content whose format is all default: 170 is 0 and no CONTENTFORMAT block follows.
// Contents with a format of their own have 170 as 1 and the groups of `content_format_groups` in
// the same place.
const Groups kDefaultContentTail = {"309|CELLCONTENT_END", "1|FORMATTEDCELLCONTENT_BEGIN", "170|0",
                                    "309|FORMATTEDCELLCONTENT_END"};

// The CONTENTFORMAT block with defaults everywhere but in the text style and the text height.
// `style_group` is a whole group, code included, because the style is written either as a handle
// (340) or as a name (7). Keep the order of the entries: the table format test replaces the block
// scale by its position, 8.
Groups content_format_groups(std::string_view style_group, std::string_view height) {
  return {"300|CONTENTFORMAT", "1|CONTENTFORMAT_BEGIN", "90|0", "91|0", "92|0", "93|0", "300|", "40|0.0",
          "140|1.0", "94|0", "62|0", std::string(style_group), "144|" + std::string(height),
          "309|CONTENTFORMAT_END"};
}

Groups join(std::initializer_list<Groups> parts) {
  Groups out;
  for (const Groups& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// ---- Cell contents -------------------------------------------------------------

TEST(TableContentWriter, CellContentByKindAndFormat) {
  // Kind 2 with its handle left unset: the handle group is still expected, as 340 with 0, so the
  // number of groups does not depend on the handle being known.
  TableCellContent field;
  field.content_type = 2;
  TableCellContent block;
  block.content_type = 4;
  block.block_record = 0x2A;
  // One attribute gives the count 91 1 and then its three parts in order: handle 0x31 as 330 in
  // hexadecimal digits, the text as 301, and the number 3 as 92.
  block.attributes = {{0x31, "A-1", 3}};
  TableCellContent taller;
  taller.format.text_height = 0.25;
  TableCellContent named;
  // A style name with no handle changes the code of the style group: 7 with the name takes the
  // place of 340. The height stays at its default, which the block shows as 144 with 0.18.
  named.format.text_style_name = "Notes";
  TableCellContent styled;
  styled.format.text_style = 0x11;
  struct Case {
    const char* name;
    TableCellContent content;
    Groups expected;
  };
  const Groups head = {"302|CONTENT", "1|CELLCONTENT_BEGIN"};
  const Case cases[] = {
      {"kind 0, defaults", {}, join({head, {"90|0", "91|0"}, kDefaultContentTail})},
      {"field without handle", field, join({head, {"90|2", "340|0", "91|0"}, kDefaultContentTail})},
      {"block with attribute", block,
       join({head, {"90|4", "340|2A", "91|1", "330|31", "301|A-1", "92|3"}, kDefaultContentTail})},
      {"own text height", taller,
       join({head, {"90|0", "91|0", "309|CELLCONTENT_END", "1|FORMATTEDCELLCONTENT_BEGIN", "170|1"},
             content_format_groups("340|0", "0.25"), {"309|FORMATTEDCELLCONTENT_END"}})},
      {"style name without handle", named,
       join({head, {"90|0", "91|0", "309|CELLCONTENT_END", "1|FORMATTEDCELLCONTENT_BEGIN", "170|1"},
             content_format_groups("7|Notes", "0.18"), {"309|FORMATTEDCELLCONTENT_END"}})},
      {"style handle", styled,
       join({head, {"90|0", "91|0", "309|CELLCONTENT_END", "1|FORMATTEDCELLCONTENT_BEGIN", "170|1"},
             content_format_groups("340|11", "0.18"), {"309|FORMATTEDCELLCONTENT_END"}})},
  };
  // Each case gets its own Fixture, so the group list holds the output of that one content and can
  // be compared from its first entry to its last.
  for (const Case& test : cases) {
    Fixture f;
    write_cell_content(f.writer, DwgVersion::AC1024, test.content);
    EXPECT_EQ(f.groups(), test.expected) << test.name;
  }
}

TEST(TableContentWriter, DefaultContentIsByteExact) {
  Fixture f;
  write_cell_content(f.writer, DwgVersion::AC1024, TableCellContent{});
  // This one looks at the raw text, which the group lists of the other tests do not show: group
  // codes are padded to three columns, these integer values to six, and each line ends in CR LF.
  EXPECT_EQ(f.writer.output(),
            "302\r\nCONTENT\r\n  1\r\nCELLCONTENT_BEGIN\r\n 90\r\n     0\r\n 91\r\n     0\r\n"
            "309\r\nCELLCONTENT_END\r\n  1\r\nFORMATTEDCELLCONTENT_BEGIN\r\n170\r\n     0\r\n"
            "309\r\nFORMATTEDCELLCONTENT_END\r\n");
}

TEST(TableContentWriter, OwnFormatTest) {
  EXPECT_FALSE(content_format_differs(TableCellContent{}));
  struct Case {
    const char* name;
    void (*change)(ContentFormat&);
    bool differs;
  };
  // Each case changes one field. -0.0 equals 0.0 and so does not count as a change, while NaN
  // equals nothing and does. There is no tolerance: 0.180000001 differs from the default 0.18, and
  // 1.0000001 from the default scale of 1. The style name counts even where the style handle stays
  // unset.
  const Case cases[] = {
      {"rotation -0.0", [](ContentFormat& f) { f.rotation = -0.0; }, false},
      {"height 0.180000001", [](ContentFormat& f) { f.text_height = 0.180000001; }, true},
      {"height NaN", [](ContentFormat& f) { f.text_height = std::nan(""); }, true},
      {"block scale NaN", [](ContentFormat& f) { f.block_scale = std::nan(""); }, true},
      {"style name only", [](ContentFormat& f) { f.text_style_name = "Notes"; }, true},
      {"colour ByLayer", [](ContentFormat& f) { f.color = CadColor::by_layer(); }, true},
      {"unit type", [](ContentFormat& f) { f.value_unit_type = 2; }, true},
      {"alignment", [](ContentFormat& f) { f.alignment = 5; }, true},
      {"rotation NaN", [](ContentFormat& f) { f.rotation = std::nan(""); }, true},
      {"rotation", [](ContentFormat& f) { f.rotation = 0.5; }, true},
      {"value format", [](ContentFormat& f) { f.value_format = "%lu2"; }, true},
      {"property flags", [](ContentFormat& f) { f.property_flags = 1; }, true},
      {"override flags", [](ContentFormat& f) { f.override_flags = 4; }, true},
      {"value data type", [](ContentFormat& f) { f.value_data_type = 2; }, true},
      {"block scale 1.0000001", [](ContentFormat& f) { f.block_scale = 1.0000001; }, true},
      {"text style handle", [](ContentFormat& f) { f.text_style = 0x11; }, true},
  };
  // The content is built anew for every case, so a result of true can come from the one changed
  // field alone.
  for (const Case& test : cases) {
    TableCellContent content;
    test.change(content.format);
    EXPECT_EQ(content_format_differs(content), test.differs) << test.name;
  }
}

// ---- Table formats and borders -----------------------------------------------------

TEST(TableContentWriter, AbsentFormatWritesItsKindOnly) {
  Fixture f;
  // The last argument is the kind written as group 90 when there is no format to take it from. In
  // the TABLECONTENT tests below it is 4 for the table, 3 for a column, 2 for a row and 1 for a
  // cell.
  write_table_format(f.writer, std::nullopt, 3);
  EXPECT_EQ(f.groups(), (Groups{"1|TABLEFORMAT_BEGIN", "90|3", "170|0", "309|TABLEFORMAT_END"}));
}

// The flag word serves as a label here: it comes back as group 90 of the written border, so the
// expected list shows which border landed at which edge.
GridFormat border_of(std::uint32_t flags) {
  GridFormat border;
  border.property_overrides = flags;
  return border;
}

// A border with defaults in all but its flag word, written for one edge. Group 95 before the block
// names the edge as a bit value (1, 4, 16 and so on), not as an index.
Groups grid_groups(std::uint32_t edge, std::uint32_t flags) {
  return {"95|" + std::to_string(edge), "302|GRIDFORMAT", "1|GRIDFORMAT_BEGIN", "90|" + std::to_string(flags),
          "91|1", "62|0", "92|-1", "340|0", "93|0", "40|0.0", "309|GRIDFORMAT_END"};
}

TEST(TableContentWriter, FormatWithMarginsAndBorderList) {
  TableFormat format;
  // The format's own type goes out as group 90, so the kind 4 passed to the writer below has no
  // effect: the expected list begins with 90 1.
  format.style_type = 1;
  format.property_overrides = 0x10;
  format.merge_flags = 2;
  format.background_color = CadColor::index(3);
  format.content_layout_flags = 1;
  format.text_height = 0.18;
  format.block_scale = 2.5;
  // 5 is 1 | 4, which selects the top and the bottom border; the right one has bit 2. The extra
  // borders at 16 and 32 lie outside the mask and are written all the same, so the count in group
  // 94 is 2 + 2 = 4.
  format.border_mask = 5;
  format.top_border = border_of(11);
  format.right_border = border_of(22);  // its bit is clear: not written
  format.bottom_border = border_of(44);
  format.extra_borders = {{16, border_of(16)}, {32, border_of(32)}};
  Fixture f;
  write_table_format(f.writer, format, 4);
  Groups scaled_content = content_format_groups("340|0", "0.18");
  // Position 8 is the "140|1.0" entry of `content_format_groups`; a group added before it there
  // would shift this index.
  scaled_content[8] = "140|2.5";  // the format's own block scale
  const Groups expected =
      join({{"1|TABLEFORMAT_BEGIN", "90|1", "170|1", "91|16", "92|2", "62|3", "93|1"},
            scaled_content,
            {"171|0", "94|4"},
            grid_groups(1, 11),
            grid_groups(4, 44),
            grid_groups(16, 16),
            grid_groups(32, 32),
            {"309|TABLEFORMAT_END"}});
  EXPECT_EQ(f.groups(), expected);

  // With the margin flag set, 171 turns to 1 and a margin block of six values follows, here the
  // defaults. The mask and the extra borders are cleared so that the border count is 0 and "94|0"
  // can close the slice. The content format writes a 94 0 too, but before 171, where the search
  // has not yet begun.
  format.margin_override_flags = 1;
  format.border_mask = 0;
  format.extra_borders.clear();
  Fixture margins;
  write_table_format(margins.writer, format, 4);
  EXPECT_EQ(slice(margins.groups(), "171|1", "94|0"),
            (Groups{"171|1", "301|MARGIN", "1|CELLMARGIN_BEGIN", "40|0.06", "40|0.06", "40|0.06", "40|0.06",
                    "40|0.0", "40|0.0", "309|CELLMARGIN_END", "94|0"}));
}

TEST(TableContentWriter, GridFormatOfTrueColourAndWeights) {
  GridFormat border;
  // Pure blue has an exact match in the colour index table, so the border carries 62 with 5 and no
  // separate true colour group.
  border.color = CadColor::rgb(0, 0, 255);
  border.line_weight_kind = 3;
  border.line_weight = 35;
  border.line_type = 0x16;
  border.invisible = true;
  border.border_type = 2;
  border.double_line_spacing = 0.5;
  Fixture f;
  write_grid_format(f.writer, 8, border);
  EXPECT_EQ(f.groups(), (Groups{"95|8", "302|GRIDFORMAT", "1|GRIDFORMAT_BEGIN", "90|0", "91|2", "62|5", "92|35",
                                "340|16", "93|1", "40|0.5", "309|GRIDFORMAT_END"}));
  // The weight of 35 is still set in these rounds. Kinds 0, 1 and 2 write -1, -2 and -3 whatever
  // the stored weight is; only kind 3, tested above, lets the weight itself through.
  for (const auto& [kind, number] : {std::pair{0, "92|-1"}, {1, "92|-2"}, {2, "92|-3"}}) {
    border.line_weight_kind = static_cast<std::uint16_t>(kind);
    Fixture g;
    write_grid_format(g.writer, 1, border);
    // Entry 6 is group 92: 95, 302, 1, 90, 91 and 62 come before it.
    EXPECT_EQ(g.groups()[6], number);
  }
}

// ---- Values of the content model ------------------------------------------------------

CellValue content_value_of(std::uint16_t kind) {
  // Sets the kind and the raw type alike, for a value in which the two agree. The cases where they
  // disagree are built by hand in the test below.
  CellValue value;
  value.data_kind = kind;
  value.raw_data_type = kind;
  return value;
}

TEST(TableContentWriter, ValuesByTypeReleaseAndFlags) {
  // 300 bytes do not fit into one group: they are split into chunks of 127, 127 and 46 bytes, each
  // byte as two hexadecimal digits, behind a 92 with the full count.
  CellValue date = content_value_of(8);
  date.bytes.assign(300, 0xAB);
  // Kind 0 with raw type 3: the raw type is written as it stands and no value group follows, not
  // even a number 0. Compare `general_as_number` below, where raw type 512 under kind 0 goes out
  // as type 0 with its number in 91.
  CellValue odd_type = content_value_of(0);
  odd_type.raw_data_type = 3;
  CellValue empty = content_value_of(2);
  // Flag 1 drops the value group, the 140 that type 2 would otherwise have, but the type, unit,
  // format and value text are still written.
  empty.flags = 1;
  empty.format = "%lu2";
  empty.value_text = "1.50";
  CellValue unit12 = content_value_of(2);
  unit12.raw_unit_type = 12;
  unit12.number = 1.5;
  // The size is left at 0, so the writer has to fill it in: 92 16, two coordinates of 8 bytes.
  // `point3` brings a size of 28, which is kept and not replaced by 3 * 8 = 24.
  CellValue point2 = content_value_of(16);
  point2.point = {1, 2, 0};
  CellValue point3 = content_value_of(32);
  point3.point = {1, 2, 3};
  point3.data_size = 28;
  CellValue general = content_value_of(512);
  general.text = "abc";
  CellValue handle = content_value_of(64);
  // A value built in memory names its kind alone; one read from DWG with the
  // general code taken as a number keeps the raw 512 under kind 0.
  CellValue kind_only;
  kind_only.data_kind = 4;
  kind_only.text = "note";
  CellValue general_as_number;
  general_as_number.raw_data_type = 512;
  general_as_number.number = 7;
  // `with_point_size` decides whether points carry the 92 group with their size; the two 3D point
  // cases differ in nothing else.
  struct Case {
    const char* name;
    DwgVersion version;
    CellValue value;
    bool with_point_size;
    Groups expected;
  };
  // The release decides what surrounds the value. Before AC1021 there are just the type and the
  // value groups. From AC1021 on, 93 with the flags comes first, and 94 (unit), 300 (format) and
  // 302 (value text) follow the value. The "general" value is tested on both sides of that border.
  const Case cases[] = {
      {"odd type kept", DwgVersion::AC1018, odd_type, true, {"90|3"}},
      {"empty value", DwgVersion::AC1024, empty, true, {"93|1", "90|2", "94|0", "300|%lu2", "302|1.50"}},
      {"unit 12", DwgVersion::AC1024, unit12, true, {"93|0", "90|2", "140|1.5", "94|12", "300|"}},
      {"2D point, size 0", DwgVersion::AC1018, point2, true, {"90|16", "92|16", "11|1.0", "21|2.0"}},
      {"3D point, own size", DwgVersion::AC1018, point3, true,
       {"90|32", "92|28", "11|1.0", "21|2.0", "31|3.0"}},
      {"3D point, no sizes", DwgVersion::AC1018, point3, false, {"90|32", "11|1.0", "21|2.0", "31|3.0"}},
      {"general before AC1021 keeps its text", DwgVersion::AC1018, general, true, {"90|512", "1|abc"}},
      {"general from AC1021", DwgVersion::AC1021, general, true,
       {"93|0", "90|512", "1|abc", "94|0", "300|", "302|"}},
      {"absent handle", DwgVersion::AC1018, handle, true, {"90|64", "330|0"}},
      {"kind without raw type", DwgVersion::AC1018, kind_only, true, {"90|4", "1|note"}},
      {"general read as a number", DwgVersion::AC1018, general_as_number, true, {"90|0", "91|7"}},
  };
  for (const Case& test : cases) {
    Fixture f;
    write_table_cell_value(f.writer, test.version, test.value, test.with_point_size);
    EXPECT_EQ(f.groups(), test.expected) << test.name;
  }
  Fixture f;
  write_table_cell_value(f.writer, DwgVersion::AC1018, date, true);
  const auto hex = [](std::size_t bytes) {
    std::string out;
    for (std::size_t k = 0; k < bytes; ++k) out += "AB";
    return out;
  };
  EXPECT_EQ(f.groups(), (Groups{"90|8", "92|300", "310|" + hex(127), "310|" + hex(127), "310|" + hex(46)}));
  // From AC1021 an empty byte list writes its count alone.
  Fixture empty_date;
  write_table_cell_value(empty_date.writer, DwgVersion::AC1024, content_value_of(8), true);
  EXPECT_EQ(empty_date.groups(), (Groups{"93|0", "90|8", "92|0", "94|0", "300|", "302|"}));
}

// ---- TABLECONTENT ----------------------------------------------------------------------

TEST(TableContentWriter, EmptyTableContentObject) {
  TableContent object;
  object.common.handle = 0xE41;
  object.common.owner = 0xE44;
  TableContentData data;
  // The style handle comes out at the very end, as 340 7A under AcDbTableContent, far from the
  // name and description that open the data.
  data.table_style = 0x7A;
  Fixture f;
  write_table_content(f.context, object, data);
  // An empty table still writes all four subclass markers and its zero counts: 90 for the columns,
  // 91 for the rows and 92 for the object handles. The last 90 0, after the table format, counts
  // the merged ranges.
  EXPECT_EQ(f.groups(),
            (Groups{"0|TABLECONTENT", "5|E41", "330|E44", "100|AcDbLinkedData", "1|", "300|",
                    "100|AcDbLinkedTableData", "90|0", "91|0", "92|0", "100|AcDbFormattedTableData",
                    "300|TABLEFORMAT", "1|TABLEFORMAT_BEGIN", "90|4", "170|0", "309|TABLEFORMAT_END", "90|0",
                    "100|AcDbTableContent", "340|7A"}));
}

TEST(TableContentWriter, ColumnsRowsHandlesAndRanges) {
  TableContent object;
  object.common.handle = 0x50;
  object.common.owner = 0x51;
  // A reactor brings the {ACAD_REACTORS block between the handle and the owner. Its handle equals
  // the owner here, so 330 51 shows up twice, once inside the braces and once after them.
  object.common.reactors = {0x51};
  TableContentData data;
  data.name = "Parts";
  data.description = "list";
  TableColumn column;
  column.name = "A";
  column.style_id = 2;
  column.width = 63.5;
  data.columns = {column};
  TableRow row;
  // Just one cell: the slice over the row data starts at the first "309|TABLECELL_END", which is
  // the end of the last cell only as long as the row has no second one.
  row.cells.resize(1);
  row.custom_data = 7;
  row.custom_items = {{"Key", content_value_of(16)}};
  row.style_id = 1;
  row.height = 9.0;
  data.rows = {row};
  // A handle of 0 is no reason to skip an entry. Both are counted in 92 2 and written, as 360 60
  // and 360 0.
  data.object_handles = {0x60, 0};
  // Four different numbers, so that swapped fields would show: they come back in order as 91 0, 92
  // 1, 93 2 and 94 3.
  data.merged_ranges = {{0, 1, 2, 3}};
  Fixture f;
  write_table_content(f.context, object, data);
  const Groups g = f.groups();
  EXPECT_EQ(Groups(g.begin(), g.begin() + 10),
            (Groups{"0|TABLECONTENT", "5|50", "102|{ACAD_REACTORS", "330|51", "102|}", "330|51",
                    "100|AcDbLinkedData", "1|Parts", "300|list", "100|AcDbLinkedTableData"}));
  // A column is written as three blocks one after the other: the linked data with name and custom
  // data, the format, and last the style id and width. An unset format still gives its short
  // TABLEFORMAT block.
  EXPECT_EQ(slice(g, "300|COLUMN", "309|TABLECOLUMN_END"),
            (Groups{"300|COLUMN", "1|LINKEDTABLEDATACOLUMN_BEGIN", "300|A", "91|0", "301|CUSTOMDATA",
                    "1|DATAMAP_BEGIN", "90|0", "309|DATAMAP_END", "309|LINKEDTABLEDATACOLUMN_END",
                    "1|FORMATTEDTABLEDATACOLUMN_BEGIN", "300|COLUMNTABLEFORMAT", "1|TABLEFORMAT_BEGIN", "90|3",
                    "170|0", "309|TABLEFORMAT_END", "309|FORMATTEDTABLEDATACOLUMN_END", "1|TABLECOLUMN_BEGIN",
                    "90|2", "40|63.5", "309|TABLECOLUMN_END"}));
  // The row's custom item: a 2D point of size 0 writes 92 16 inside its value block.
  EXPECT_EQ(slice(g, "309|TABLECELL_END", "309|TABLEROW_END"),
            (Groups{"309|TABLECELL_END", "91|7", "301|CUSTOMDATA", "1|DATAMAP_BEGIN", "90|1", "300|Key",
                    "301|DATAMAP_VALUE", "93|0", "90|16", "92|16", "11|0.0", "21|0.0", "94|0", "300|", "302|",
                    "304|ACVALUE_END", "309|DATAMAP_END", "309|LINKEDTABLEDATAROW_END",
                    "1|FORMATTEDTABLEDATAROW_BEGIN", "300|ROWTABLEFORMAT", "1|TABLEFORMAT_BEGIN", "90|2", "170|0",
                    "309|TABLEFORMAT_END", "309|FORMATTEDTABLEDATAROW_END", "1|TABLEROW_BEGIN", "90|1", "40|9.0",
                    "309|TABLEROW_END"}));
  EXPECT_EQ(slice(g, "92|2", "100|AcDbFormattedTableData"),
            (Groups{"92|2", "360|60", "360|0", "100|AcDbFormattedTableData"}));
  // The tail is taken by position because its codes are used many times before. 90 1 counts the
  // single merged range, and 340 0 is the style handle that was left unset.
  EXPECT_EQ(Groups(g.end() - 8, g.end()),
            (Groups{"309|TABLEFORMAT_END", "90|1", "91|0", "92|1", "93|2", "94|3", "100|AcDbTableContent",
                    "340|0"}));
}

// Only `x` varies, so it tells which geometry was written; the remaining numbers are fixed and
// distinct to pin the order of groups 43 to 46 and 95.
CellContentGeometry geometry_of(double x) {
  CellContentGeometry g;
  g.first = {x, 0, 0};
  g.values = {1, 2, 3, 4};
  g.word = 5;
  return g;
}

// The groups expected for `geometry_of`, with `x` already in the writer's spelling, "1.0" for 1.
// The second point was never set and is written as zeros.
Groups geometry_groups(std::string_view x) {
  return {"10|" + std::string(x), "20|0.0", "30|0.0", "11|0.0", "21|0.0", "31|0.0",
          "43|1.0", "44|2.0", "45|3.0", "46|4.0", "95|5"};
}

TEST(TableContentWriter, CellBlockLinksAndGeometry) {
  const Groups cell_head = {"300|CELL", "1|LINKEDTABLEDATACELL_BEGIN", "90|0", "300|", "91|0", "301|CUSTOMDATA",
                            "1|DATAMAP_BEGIN", "90|0", "309|DATAMAP_END"};
  // No geometry at all: 91 0 and straight to the end.
  {
    Fixture f;
    write_table_content_cell(f.writer, DwgVersion::AC1024, TableContentCell{});
    EXPECT_EQ(f.groups(),
              join({cell_head,
                    {"92|0", "95|0", "309|LINKEDTABLEDATACELL_END", "1|FORMATTEDTABLEDATACELL_BEGIN",
                     "300|CELLTABLEFORMAT", "1|TABLEFORMAT_BEGIN", "90|1", "170|0", "309|TABLEFORMAT_END",
                     "309|FORMATTEDTABLEDATACELL_END", "1|TABLECELL_BEGIN", "90|0", "91|0", "309|TABLECELL_END"}}));
  }
  // Linked data sits between 92 and 95.
  {
    TableContentCell cell;
    // The 92 of the cell's first block is this switch. Set to 1 it is followed by the link's
    // handle, rows, columns and value; in the bare cell above, 92 0 goes straight on to 95.
    cell.has_linked_data = true;
    cell.link_rows = 2;
    cell.link_columns = 3;
    cell.link_value = 4;
    Fixture f;
    write_table_content_cell(f.writer, DwgVersion::AC1024, cell);
    EXPECT_EQ(slice(f.groups(), "92|1", "95|0"), (Groups{"92|1", "340|0", "93|2", "94|3", "96|4", "95|0"}));
  }
  // Without a geometry list the second and fourth contents' geometries are written.
  {
    TableContentCell cell;
    // Four contents, of which two have a geometry. The count in 92 is that of the geometries, 2,
    // not of the contents, and the order of the contents is kept.
    cell.contents.resize(4);
    cell.contents[1].geometry = geometry_of(1);
    cell.contents[3].geometry = geometry_of(3);
    Fixture f;
    write_table_content_cell(f.writer, DwgVersion::AC1024, cell);
    EXPECT_EQ(slice(f.groups(), "1|TABLECELL_BEGIN", "309|TABLECELL_END"),
              join({{"1|TABLECELL_BEGIN", "90|0", "91|1", "91|0", "40|0.0", "41|0.0", "330|0", "92|2"},
                    geometry_groups("1.0"), geometry_groups("3.0"), {"309|TABLECELL_END"}}));
  }
  // The geometry list wins over the contents' geometries; then the first geometry.
  {
    TableContentCell cell;
    cell.contents.resize(1);
    // The three sources are marked by x: 9 for the content, 7 for the list, 8 for the first
    // geometry. The content keeps its 9 throughout, so the second half also shows that the first
    // geometry goes before the contents.
    cell.contents[0].geometry = geometry_of(9);
    cell.geometry = {geometry_of(7)};
    Fixture listed;
    write_table_content_cell(listed.writer, DwgVersion::AC1024, cell);
    EXPECT_EQ(slice(listed.groups(), "92|1", "95|5"), join({{"92|1"}, geometry_groups("7.0")}));
    cell.geometry.clear();
    cell.first_geometry = geometry_of(8);
    Fixture first;
    write_table_content_cell(first.writer, DwgVersion::AC1024, cell);
    EXPECT_EQ(slice(first.groups(), "92|1", "95|5"), join({{"92|1"}, geometry_groups("8.0")}));
  }
  // The cell's custom data and its geometry block, each value of its own.
  {
    // There is no geometry entry in this cell, yet the block is written: 91 1 announces it, the
    // second 91 holds the flags, and 92 0 closes it with an empty list.
    TableContentCell cell;
    cell.custom_data = 6;
    cell.geometry_flags = 2;
    cell.geometry_width = 1.5;
    cell.geometry_height = 2.5;
    cell.geometry_object = 0x44;
    Fixture f;
    write_table_content_cell(f.writer, DwgVersion::AC1024, cell);
    const Groups g = f.groups();
    // Guards the access by position: entry 4 is the custom data word, behind the two opening
    // markers, 90 and 300.
    ASSERT_GE(g.size(), 5u);
    EXPECT_EQ(g[4], "91|6");
    EXPECT_EQ(slice(g, "1|TABLECELL_BEGIN", "309|TABLECELL_END"),
              (Groups{"1|TABLECELL_BEGIN", "90|0", "91|1", "91|2", "40|1.5", "41|2.5", "330|44", "92|0",
                      "309|TABLECELL_END"}));
  }
  // A NaN width alone counts as geometry; the text writer renders it as 0.0.
  {
    TableContentCell cell;
    // NaN is unequal to 0.0, so a width that holds it passes for a set one, while the other
    // geometry fields stay at zero.
    cell.geometry_width = std::numeric_limits<double>::quiet_NaN();
    cell.geometry_flags = 0;
    Fixture f;
    write_table_content_cell(f.writer, DwgVersion::AC1024, cell);
    EXPECT_EQ(slice(f.groups(), "1|TABLECELL_BEGIN", "309|TABLECELL_END"),
              (Groups{"1|TABLECELL_BEGIN", "90|0", "91|1", "91|0", "40|0.0", "41|0.0", "330|0", "92|0",
                      "309|TABLECELL_END"}));
  }
}

TEST(TableContentWriter, TableGeometryObject) {
  MiscObject object;
  object.kind = MiscObject::Kind::TableGeometry;
  object.common.handle = 0xE42;
  object.common.owner = 0xE44;
  object.first_long = 2;
  object.second_long = 1;
  TableGeometryCell with_entry;
  with_entry.cell_long = 3;
  with_entry.first_double = 25.1;
  with_entry.second_double = 9.0;
  TableGeometryEntry entry;
  entry.first_point = {274.5, -2.5, 0};
  entry.double_1 = 22.1;
  entry.entry_long = 4;
  with_entry.geometry = {entry};
  // The second cell is empty on purpose: its entry count "94|0" ends the slice, as the first cell
  // writes 94 1. Group 92 2 counts the two cells.
  object.cells = {with_entry, TableGeometryCell{}};
  CadDocument doc = new_document();
  doc.objects.insert(0xE42, CadObject(object));
  Fixture f;
  ASSERT_TRUE(write_objects_section(f.context, doc).ok());
  EXPECT_EQ(slice(f.groups(), "0|TABLEGEOMETRY", "94|0"),
            (Groups{"0|TABLEGEOMETRY", "5|E42", "330|E44", "100|AcDbTableGeometry", "90|2", "91|1", "92|2", "93|3",
                    "40|25.1", "41|9.0", "330|0", "94|1", "10|274.5", "20|-2.5", "30|0.0", "11|0.0", "21|0.0",
                    "31|0.0", "43|22.1", "44|0.0", "45|0.0", "46|0.0", "95|4", "93|0", "40|0.0", "41|0.0", "330|0",
                    "94|0"}));
}

// The TABLECONTENT object of a whole document, as text and as binary DXF,
// reads back through the pair streams to the same groups.
std::vector<DxfPair> table_content_pairs(const std::string& bytes) {
  std::vector<DxfPair> out;
  auto stream = open_dxf_pair_stream(bytes);
  // Failure to open gives an empty list and no message. The size check in the test is what turns
  // that into a failure; without it two empty lists would pass as equal.
  if (!stream.ok()) return out;
  bool inside = false;
  for (;;) {
    PairResult pair = stream.value()->next_group_pair();
    // A read error and the end of the data both stop the loop, so pairs read before an error are
    // kept.
    if (!pair.ok() || !pair.value()) break;
    // The switch is set before the pair is stored, so the opening 0 TABLECONTENT belongs to the
    // result, while the 0 pair of the next record ends it. The name under any other code does not
    // open a record.
    if (pair.value()->code == 0) inside = pair.value()->text == "TABLECONTENT";
    if (inside) out.push_back(std::move(*pair.value()));
  }
  return out;
}

TEST(TableContentWriter, TextAndBinaryGiveTheSamePairs) {
  CadDocument doc = new_document();
  TableContentData data;
  data.name = "Parts";
  TableColumn column;
  column.width = 20;
  data.columns = {column};
  // The row is filled to cover many value types at once: text, a byte list, a point, doubles, a
  // margin block and a border. A kind of group that text and binary DXF encode differently should
  // occur here to be tested.
  TableRow row;
  row.cells.resize(1);
  TableCellContent text;
  text.content_type = 1;
  text.value = content_value_of(4);
  text.value.text = "bolt";
  text.format.text_height = 0.25;
  CellValue date = content_value_of(8);
  date.bytes = {1, 2, 3};
  row.cells[0].contents = {text};
  row.cells[0].custom_items = {{"when", date}, {"where", content_value_of(32)}};
  row.cells[0].geometry = {geometry_of(2)};
  TableFormat format;
  format.margin_override_flags = 1;
  // 2 is the bit of the right border, so the `invisible` set on it below is part of the output.
  format.border_mask = 2;
  format.right_border.invisible = true;
  row.cells[0].format = format;
  data.rows = {row};
  data.merged_ranges = {{0, 0, 0, 0}};
  TableContent object;
  object.common.handle = 0x6100;
  object.common.owner = doc.header.named_objects_dictionary_handle;
  // The content travels inside the object here, as the whole document is written, where the tests
  // above hand the data to `write_table_content` directly.
  object.content = data;
  doc.objects.insert(0x6100, CadObject(std::move(object)));
  const std::uint8_t version = static_cast<std::uint8_t>(DwgVersion::AC1027);
  auto text_dxf = write_dxf_document({&doc, version, false});
  auto binary_dxf = write_dxf_document({&doc, version, true});
  ASSERT_TRUE(text_dxf.ok() && binary_dxf.ok());
  const std::vector<DxfPair> a = table_content_pairs(text_dxf->bytes);
  const std::vector<DxfPair> b = table_content_pairs(binary_dxf->bytes);
  // Must come before the comparison of sizes: it rules out that both lists are empty or cut short.
  ASSERT_GT(a.size(), 100u);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].code, b[i].code) << "pair " << i;
    // Numbers are compared by value and not by their text, since the two files encode them
    // differently. The test for doubles is exact, so digits lost on the way through text would
    // fail here.
    if (a[i].value.is_double()) {
      EXPECT_EQ(a[i].value.real, b[i].value.real) << "pair " << i << " code " << a[i].code;
    } else if (a[i].value.is_int()) {
      EXPECT_EQ(a[i].value.as_int(), b[i].value.as_int()) << "pair " << i << " code " << a[i].code;
    } else if (a[i].value.is_bool()) {
      EXPECT_EQ(a[i].value.as_bool(), b[i].value.as_bool()) << "pair " << i;
    } else {
      EXPECT_EQ(a[i].text, b[i].text) << "pair " << i << " code " << a[i].code;
    }
  }
}

// ---- ACAD_TABLE overrides ------------------------------------------------------------

TEST(TableOverrideWriter, GroupsSelectedByTheFlagWords) {
  // One table serves all the cases. It holds short lists on purpose, so that flag words can select
  // more values than there are; the cases then change nothing but the flags.
  TableEntity table = TableEntity::make({0, 0, 0}, 1, 1);
  TableOverrides& o = table.overrides.emplace();
  o.title_suppressed = true;
  o.flow_direction = 1;
  o.content_colors = {CadColor::index(1), CadColor::index(2)};
  o.text_style_handles = {0x11, 0x99};
  o.text_heights = {0.3};
  o.fill_enabled = {true};
  o.background_colors = {CadColor::index(5)};
  o.alignments = {3};
  o.vertical_margin = 0.5;
  // Two colours for bits 3 and 9 of the second word: the list is packed, the first selected bit
  // taking 4 and the next one 6. A list indexed by bit number would have to be ten entries long.
  table.border_colors = std::vector<CadColor>{CadColor::index(4), CadColor::index(6)};
  struct Case {
    const char* name;
    std::array<std::uint32_t, 4> flags;
    Groups expected;
  };
  // Each selected bit takes the next value of its list, so bit 6 without bit 5 gets colour 1, the
  // first. Past the end of a list a default is written: bits 20 and 21 give 0.3 and then 0.0, bits
  // 14 and 16 give 3 and then 0. Border bits 3 and 9, six apart, share code 63, while visibility
  // bits 0 and 7 give 284 and 285.
  const Case cases[] = {
      {"bit 6 takes element 0", {0x40, 0, 0, 0}, {"64|1"}},
      {"title, flow, missing margin", {0x1 | 0x4 | 0x8, 0, 0, 0}, {"280|1", "70|1", "40|0.0"}},
      {"style names from the context, else Standard", {(1u << 17) | (1u << 19), 0, 0, 0},
       {"7|Notes", "7|Standard"}},
      {"height and a missing second one", {(1u << 20) | (1u << 21), 0, 0, 0}, {"140|0.3", "140|0.0"}},
      {"fill, background and alignment lists each count their own groups",
       {(1u << 8) | (1u << 10) | (1u << 12) | (1u << 14) | (1u << 16), 0, 0, 0},
       {"283|1", "283|0", "63|5", "170|3", "170|0"}},
      {"header and vertical margin", {0x2 | 0x10, 0, 0, 0}, {"281|0", "41|0.5"}},
      {"border colours at bits 3 and 9", {0, (1u << 3) | (1u << 9), 0, 0}, {"63|4", "63|6"}},
      {"lineweights default to ByLayer", {0, 0, 0x3, 0}, {"274|-1", "275|-1"}},
      {"no visibility list writes true", {0, 0, 0, (1u << 0) | (1u << 7)}, {"284|1", "285|1"}},
  };
  for (const Case& test : cases) {
    Fixture f;
    // Only 0x11 has a name in the context. The second style handle of the table, 0x99, is unknown
    // there and therefore ends up as "Standard".
    f.context.text_style_names[0x11] = "Notes";
    write_table_overrides(f.context, table, test.flags);
    EXPECT_EQ(f.groups(), test.expected) << test.name;
  }
  // The override set is replaced as a whole, so no style handles are left and the name for bit 18
  // comes from the name list.
  TableOverrides names;
  names.text_style_names = {""};
  table.overrides = names;
  Fixture f;
  write_table_overrides(f.context, table, {1u << 18, 0, 0, 0});
  EXPECT_EQ(f.groups(), (Groups{"7|"}));
}

TEST(TableOverrideWriter, FlagWordsAndHeldValues) {
  TableEntity table = TableEntity::make({0, 0, 0}, 1, 1);
  // 7 has three bits set, but without an override set it counts only as non-zero and gives the
  // word 1.
  table.override_flags = 0x7;
  table.border_color_override_flags = 0x3;
  table.border_lineweight_override_flags = 0x1;
  table.border_visibility_override_flags = 0x2;
  table.border_color_override = true;
  table.border_visibility_override = true;
  // Without override sets each word is the stored on/off flag (the table word
  // 1 for its non-zero word, a border word its switch, not the flag word kept
  // beside an absent list); no value is held.
  EXPECT_EQ(table_override_flag_words(table), (std::array<std::uint32_t, 4>{1, 1, 0, 1}));
  EXPECT_EQ(held_table_override_flag_words(table), (std::array<std::uint32_t, 4>{0, 0, 0, 0}));
  // An override set's word replaces the stored one; only held values stay selected.
  TableOverrides& o = table.overrides.emplace();
  // Bits 5 and 6 both ask for a content colour and one is held, so bit 5 stays and bit 6 goes.
  // Bits 0 to 2 stay, and so does bit 23.
  o.flags = 0x1 | 0x2 | 0x4 | (1u << 5) | (1u << 6) | (1u << 23);
  o.flow_direction = 2;
  o.content_colors = {CadColor::index(1)};
  table.border_colors = std::vector<CadColor>{CadColor::index(4)};
  // An empty list is not the same as an absent one. Its presence makes the stored word 0x1 appear
  // in the first result, though the lineweight switch was never set; the held word is 0, as there
  // is no value for the bit.
  table.border_lineweights = std::vector<LineWeight>{};
  EXPECT_EQ(table_override_flag_words(table), (std::array<std::uint32_t, 4>{o.flags, 0x3, 0x1, 1}));
  EXPECT_EQ(held_table_override_flag_words(table),
            (std::array<std::uint32_t, 4>{0x1 | 0x2 | 0x4 | (1u << 5) | (1u << 23), 0x1, 0, 0}));
  // Bit 3 stays with a held horizontal margin, bit 4 goes without a vertical one.
  TableEntity margins = TableEntity::make({0, 0, 0}, 1, 1);
  TableOverrides& m = margins.overrides.emplace();
  m.flags = (1u << 3) | (1u << 4);
  m.horizontal_margin = 0.5;
  EXPECT_EQ(held_table_override_flag_words(margins)[0], 1u << 3);
}

// Groups 93 to 96 of tables read from DXF: a border set switched off by a
// later 0 writes 0, not the flag word its first group left behind; a set that
// is on writes its flag word.
TEST(TableOverrideWriter, BorderWordsOfATableReadFromDxf) {
  struct Case {
    const char* name;
    std::vector<reader_test::GroupPair> pairs;
    Groups words;
  };
  const Case cases[] = {
      {"none", {}, {"93|0", "94|0", "95|0", "96|0"}},
      {"colours on", {{94, "3"}, {65, "1"}, {66, "2"}}, {"93|0", "94|3", "95|0", "96|0"}},
      {"switched off again", {{94, "5"}, {94, "0"}, {96, "2"}}, {"93|0", "94|0", "95|0", "96|2"}},
  };
  // Reader and writer are run together, since the words depend on what the reader leaves in the
  // table: after 94 with 5 and then 0, the 5 may still be stored, but 0 has to come out.
  for (const Case& c : cases) {
    reader_test::PairSource source(c.pairs);
    const TableEntity table = reader_test::read_ok(read_table_entity(source.stream()));
    Fixture f;
    write_table_entity(f.context, table);
    const Groups g = f.groups();
    const auto at = std::find_if(g.begin(), g.end(), [](const std::string& s) { return s.starts_with("93|"); });
    // If no group 93 is found, `at` is the end and the distance is 0, so the test stops before it
    // copies four entries.
    ASSERT_GE(std::distance(at, g.end()), 4) << c.name;
    EXPECT_EQ(Groups(at, at + 4), c.words) << c.name;
  }
}

TEST(TableOverrideWriter, EntityWritesStoredWordsAndHeldValues) {
  TableEntity table = TableEntity::make({0, 0, 0}, 1, 1);
  // 0x60 is 96 in decimal, which is how the word appears in group 93.
  table.override_flags = 0x60;  // bits 5 and 6: content colours of two row types
  table.border_visibility_override = true;
  TableOverrides& o = table.overrides.emplace();
  o.flags = 0x60;
  o.content_colors = {CadColor::index(3)};  // the second colour is not held
  Fixture f;
  write_table_entity(f.context, table);
  // The stored words are written; of the values only the one colour held.
  EXPECT_EQ(slice(f.groups(), "93|96", "141|0.25"), (Groups{"93|96", "94|0", "95|0", "96|1", "64|3", "141|0.25"}));
}

// Group 2 is the table's block name, else the name the block-record map holds
// for its block record, else left out.
TEST(TableOverrideWriter, BlockNameFromTheTableOrItsBlockRecord) {
  struct Case {
    const char* name;
    std::string block_name;
    std::optional<std::uint64_t> block_record;
    Groups head;
  };
  // The first case has both names at hand, its own "*T9" and "*T3" for record 0x50, and shows that
  // the table's own name wins. A record without an entry in the map and no record at all give the
  // same result: the insertion point follows the subclass marker directly.
  const Case cases[] = {
      {"own name", "*T9", 0x50, {"100|AcDbBlockReference", "2|*T9", "10|0.0"}},
      {"name of the block record", "", 0x50, {"100|AcDbBlockReference", "2|*T3", "10|0.0"}},
      {"unknown block record", "", 0x51, {"100|AcDbBlockReference", "10|0.0", "20|0.0"}},
      {"no block record", "", std::nullopt, {"100|AcDbBlockReference", "10|0.0", "20|0.0"}},
  };
  for (const Case& c : cases) {
    TableEntity table = TableEntity::make({0, 0, 0}, 1, 1);
    table.block_name = c.block_name;
    table.block_record_handle = c.block_record;
    Fixture f;
    f.context.block_record_names[0x50] = "*T3";
    write_table_entity(f.context, table);
    const Groups g = f.groups();
    ASSERT_GE(g.size(), 3u) << c.name;
    EXPECT_EQ(Groups(g.begin(), g.begin() + 3), c.head) << c.name;
  }
}

}  // namespace
}  // namespace kestrand
