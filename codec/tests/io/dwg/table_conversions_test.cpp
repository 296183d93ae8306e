// The conversions from the table records the DWG readers give to the codec's
// table model: typed values, cell values, formats and whole tables.
#include "io/dwg/table_conversions.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace kestrand {
namespace {

// Fills DWG table records by hand, converts them and compares the results with the codec's table
// model. Single values, cell values and formats are checked first, then whole tables in two forms:
// legacy rows through table_entity_of, and table content through fill_table_from_content. Text
// style names are not in the records; the conversions look them up by handle in a TableNameMaps.
// The helper here gives the data kind and the raw type word the same number, and a test that needs
// them to differ overwrites the raw word.
CellValue value_of(std::uint16_t kind) {
  CellValue value;
  value.data_kind = kind;
  value.raw_data_type = kind;
  return value;
}

// The data kind decides which field is read: 4 and 512 take the text, 2 the number, 1 the number
// as an integer, 32 the point and 64 the handle. Kinds 8 and 0 give an empty value.
TEST(TableConversions, TypedValueByDataKind) {
  CellValue text = value_of(4);
  text.text = "abc";
  CellValue general = value_of(512);
  general.text = "gen";
  CellValue number = value_of(2);
  number.number = 2.5;
  CellValue integer = value_of(1);
  // Far above the 32-bit maximum of 2147483647, which is the expected result. A plain cast of a
  // double outside the integer's range is undefined in C++, so the limit has to be applied before
  // converting.
  integer.number = 1e12;  // saturates
  CellValue nan_integer = value_of(1);
  // NaN compares false with both limits, so a range check alone would let it through to the cast;
  // it has to become 0.
  nan_integer.number = std::numeric_limits<double>::quiet_NaN();
  CellValue point = value_of(32);
  // The typed value holds two coordinates, so the 3.0 is dropped.
  point.point = {1.0, 2.0, 3.0};
  CellValue handle = value_of(64);
  handle.object_handle = 0x2A;
  const struct {
    CellValue value;
    TypedValue expected;
  } cases[] = {
      {text, std::string("abc")},
      {general, std::string("gen")},
      {number, 2.5},
      {integer, std::numeric_limits<std::int32_t>::max()},
      {nan_integer, std::int32_t{0}},
      {point, Point2Value{1.0, 2.0}},
      {handle, HandleValue{0x2A}},
      {value_of(8), std::monostate{}},
      {value_of(0), std::monostate{}},
  };
  for (const auto& c : cases) EXPECT_EQ(typed_value_of(c.value), c.expected) << c.value.data_kind;
}

TEST(TableConversions, CellValueKeepsRawWordsAndStrings) {
  CellValue value = value_of(1);
  // The data kind stays 1 while the raw word becomes 0x201. The output keeps the raw word as its
  // data type, and the kind still makes the number an integer.
  value.raw_data_type = 0x201;
  value.raw_unit_type = 12;
  value.flags = 1;
  // Converting cuts towards zero and gives -7; rounding or taking the floor would give -8.
  value.number = -7.9;
  value.format = "%lu2";
  value.value_text = "-7";
  const TableCellValue out = table_cell_value_of(value);
  EXPECT_EQ(out.data_type, 0x201);
  EXPECT_EQ(out.unit_type, 12);
  EXPECT_EQ(out.flags, 1);
  EXPECT_EQ(out.integer, -7);
  EXPECT_EQ(out.format, "%lu2");
  EXPECT_EQ(out.value_string, "-7");
  // No object handle was set, and that must come out as an empty optional, not as a handle of 0.
  EXPECT_FALSE(out.handle);
}

// Every value of a cell moves across; the integer only for data kind 1.
TEST(TableConversions, CellValueCarriesEveryField) {
  // Kind 8 gives an empty typed value, yet the cell value still carries the text, number, point,
  // handle and bytes. The integer stays 0 although the number is 3.75, and the point keeps its z.
  CellValue value = value_of(8);
  value.text = "t";
  value.number = 3.75;
  value.point = {1.0, -2.0, 3.0};
  value.object_handle = 0x44;
  value.data_size = 3;
  value.bytes = {0x01, 0x02, 0x03};
  const TableCellValue out = table_cell_value_of(value);
  EXPECT_EQ(out.data_type, 8);
  EXPECT_EQ(out.text, "t");
  EXPECT_EQ(out.number, 3.75);
  EXPECT_EQ(out.integer, 0);
  EXPECT_EQ(out.point, (Vector3{1.0, -2.0, 3.0}));
  EXPECT_EQ(out.handle, std::optional<std::uint64_t>(0x44));
  EXPECT_EQ(out.data_size, 3u);
  EXPECT_EQ(out.data_bytes, (std::vector<std::uint8_t>{0x01, 0x02, 0x03}));
}

// Four sides and one extra border make five entries: top is entry 0, right is 1 and left is 3. The
// line weight kind selects the weight: 3 uses the stored value, 1 means by block and 2 by default,
// while a border whose kind is left alone comes out by layer.
TEST(TableConversions, FormatBordersBecomeEntriesInSideOrder) {
  TableFormat record;
  record.text_style = 0x11;
  record.top_border.line_weight_kind = 3;
  record.top_border.line_weight = 35;
  // The record stores invisible and the entry stores visible, so the conversion has to invert it.
  record.right_border.invisible = true;
  record.left_border.line_type = 0x22;
  record.left_border.line_weight_kind = 2;
  record.right_border.line_weight_kind = 1;
  record.extra_borders.push_back({16, GridFormat{}});
  record.alignment = 5;
  const TableEntityFormat format = table_format_of(record);
  EXPECT_EQ(format.handles[0], std::optional<std::uint64_t>(0x11));
  ASSERT_EQ(format.entries.size(), 5u);
  // Kind 3 with 35 gives a weight of 35; the stored number counts because of the kind.
  EXPECT_EQ(format.entries[0].line_weight, LineWeight::of(35));
  EXPECT_FALSE(format.entries[1].visible);
  EXPECT_EQ(format.entries[1].line_weight, LineWeight::by_block());
  EXPECT_EQ(format.entries[3].line_weight, LineWeight::by_default());
  EXPECT_EQ(format.entries[2].line_weight, LineWeight::by_layer());
  EXPECT_EQ(format.entries[3].handle, std::optional<std::uint64_t>(0x22));
  EXPECT_EQ(format.alignment, 5);
}

// A legacy cell has one content handle whose meaning depends on the content kind. For the text
// cell 0x60 becomes the field handle, and for the block cell, of kind 2, 0x61 becomes the block
// handle.
TEST(TableConversions, LegacyTableKeepsCellsTextsAndMerges) {
  AcadTableRecord record;
  record.block_reference.insertion_point = {1.0, 2.0, 0.0};
  record.block_reference.block_header = 0x40;
  record.table_style = 0x41;
  record.columns.resize(2);
  record.columns[0].width = 3.0;
  record.columns[1].width = 4.0;
  record.legacy_rows.resize(1);
  record.legacy_rows[0].height = 0.5;
  LegacyTableCell text_cell;
  text_cell.contents.resize(1);
  text_cell.contents[0].value = value_of(4);
  text_cell.contents[0].value.text = "Title";
  text_cell.contents[0].text_style = 0x50;
  text_cell.content_handle = 0x60;  // a field
  LegacyTableCell block_cell;
  block_cell.content_kind = 2;
  block_cell.content_handle = 0x61;
  block_cell.contents.resize(1);
  block_cell.contents[0].is_block = true;
  block_cell.contents[0].block_scale = 2.0;
  record.legacy_rows[0].cells = {text_cell, block_cell};
  // The last number is the right column, so this range joins columns 0 and 1 of row 0.
  record.merged_ranges.push_back({0, 0, 0, 1});
  TableNameMaps names;
  // The content holds only the handle 0x50; the name on the converted cell comes from this entry.
  names.text_styles[0x50] = "Notes";

  const TableEntity table = table_entity_of(record, names);
  EXPECT_EQ(table.insertion_point, (Vector3{1.0, 2.0, 0.0}));
  EXPECT_EQ(table.block_record_handle, std::optional<std::uint64_t>(0x40));
  EXPECT_EQ(table.table_style_handle, std::optional<std::uint64_t>(0x41));
  ASSERT_EQ(table.columns.size(), 2u);
  EXPECT_EQ(table.columns[1].size, 4.0);
  ASSERT_EQ(table.rows.size(), 1u);
  ASSERT_EQ(table.rows[0].cells.size(), 2u);
  const TableCell& first = table.rows[0].cells[0];
  EXPECT_EQ(first.text, "Title");
  EXPECT_EQ(first.text_style, "Notes");
  EXPECT_EQ(first.field_handle, std::optional<std::uint64_t>(0x60));
  ASSERT_TRUE(first.value);
  EXPECT_EQ(first.value->data_type, 4);
  const TableCell& second = table.rows[0].cells[1];
  EXPECT_EQ(second.cell_type, 2);
  EXPECT_EQ(second.block_handle, std::optional<std::uint64_t>(0x61));
  EXPECT_EQ(second.block_scale, 2.0);
  // A block content has no value to show, so the cell's value stays empty.
  EXPECT_FALSE(second.value);
  ASSERT_EQ(table.merged_ranges.size(), 1u);
  EXPECT_EQ(table.merged_ranges[0].right_column, 1u);
}

// The cell's content colour (0x8), text style (0x10) and text height (0x20)
// overrides become its first content's format, flagged 0x20, 0x40 and 0x80;
// without them the content keeps its own.
TEST(TableConversions, LegacyCellOverridesFormatTheFirstContent) {
  // In the first round all three overrides are set, and the content's flags add up to 0x20 + 0x40
  // + 0x80 = 0xE0. In the second the cell has the same format but no flags, so the format must not
  // reach the content.
  for (const std::uint32_t flags : {0x8u | 0x10u | 0x20u, 0u}) {
    SCOPED_TRACE(flags);
    AcadTableRecord record;
    record.columns.resize(1);
    record.legacy_rows.resize(1);
    LegacyTableCell cell;
    cell.override_flags = flags;
    TableFormat& format = cell.format.emplace();
    format.content_color = CadColor::index(3);
    format.text_style = 0x50;
    format.text_height = 2.5;
    cell.contents.resize(1);
    cell.contents[0].value = value_of(4);
    cell.contents[0].value.text = "x";
    // The content's own style and height differ from the cell's, so each round shows which of the
    // two was used.
    cell.contents[0].text_style = 0x51;
    cell.contents[0].text_height = 1.0;
    record.legacy_rows[0].cells = {cell};
    TableNameMaps names;
    names.text_styles[0x50] = "Notes";
    names.text_styles[0x51] = "Own";
    const TableEntity table = table_entity_of(record, names);
    // at() throws when the row or cell is missing, where plain indexing would read past the end of
    // the vector. The lines below may index directly because this check has passed.
    ASSERT_EQ(table.rows.at(0).cells.at(0).contents.size(), 1u);
    const CellContent& content = table.rows[0].cells[0].contents[0];
    const bool taken = flags != 0;
    EXPECT_EQ(content.format_override_flags, taken ? 0xE0u : 0u);
    // The content sets no colour of its own, so without the override it is compared with the
    // colour of a default CellContent.
    EXPECT_EQ(content.content_color, taken ? CadColor::index(3) : CellContent{}.content_color);
    EXPECT_EQ(content.text_style_handle, std::optional<std::uint64_t>(taken ? 0x50 : 0x51));
    EXPECT_EQ(content.text_style, taken ? "Notes" : "Own");
    EXPECT_EQ(content.text_height, taken ? 2.5 : 1.0);
  }
}

// Every AC1021 cell ends with a value. A file marks the value of a cell
// without text as holding no data (flags 7 in the samples): that value is the
// cell's content and is written back; only a value with no flags, type or
// data at all (what a cell without content gets) is no content.
TEST(TableConversions, LegacyTrailingValueIsContentUnlessBlank) {
  struct Case {
    const char* what;
    std::uint32_t flags;
    std::uint32_t data_type;
    const char* text;
    bool content;
  };
  // The first and last cases differ only in their flags, 7 against 0, which shows that flags alone
  // are enough to make a value count as content.
  const Case cases[] = {
      {"flagged empty value", 7, 0, "", true},
      {"flagged text value", 6, 4, "test", true},
      {"blank value", 0, 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AcadTableRecord record;
    record.columns.resize(1);
    record.legacy_rows.resize(1);
    LegacyTableCell cell;
    cell.contents.resize(1);
    cell.contents[0].value = value_of(static_cast<std::uint16_t>(c.data_type));
    cell.contents[0].value.flags = c.flags;
    cell.contents[0].value.text = c.text;
    cell.contents[0].value.value_text = c.text;
    record.legacy_rows[0].cells = {cell};

    const TableEntity table = table_entity_of(record, TableNameMaps{});
    ASSERT_EQ(table.rows.size(), 1u);
    ASSERT_EQ(table.rows[0].cells.size(), 1u);
    const TableCell& got = table.rows[0].cells[0];
    EXPECT_EQ(got.contents.size(), c.content ? 1u : 0u);
    // Asserted, since the checks below read through the optional; the blank case leaves the loop
    // before them.
    ASSERT_EQ(got.value.has_value(), c.content);
    if (!c.content) continue;
    EXPECT_EQ(got.value->flags, static_cast<std::int32_t>(c.flags));
    EXPECT_EQ(got.value->data_type, static_cast<std::int32_t>(c.data_type));
    EXPECT_EQ(got.text, c.text);
  }
}

// Covers what is kept when only some groups of overrides are present: the colours and text styles
// of the rows, and two of the three border groups.
TEST(TableConversions, LegacyOverridesKeepTheirValues) {
  AcadTableRecord record;
  TableOverridesRecord& overrides = record.legacy_overrides.emplace();
  // Adds up to 0x20025. Both the table and its overrides must keep the whole word; cut to 16 bits
  // it would be 0x25.
  overrides.flags = 0x1 | 0x4 | (1u << 5) | (1u << 17);
  overrides.title_suppressed = true;
  overrides.flow_direction = 1;
  overrides.row_colors = {CadColor::index(2)};
  overrides.row_text_styles = {0x50};
  record.border_color_flags = 0x3;
  record.border_colors = {CadColor::index(4), CadColor::index(5)};
  record.border_line_weight_flags = 0x1;
  // A pair of weight kind and weight, read as in a cell format: kind 3 means that the 35 itself is
  // used.
  record.border_line_weights = {{3, 35}};
  // With this word at 0 and no visibilities in the record, the visibility list comes out absent
  // and its override flag false, while colours and line weights have both.
  record.border_visibility_flags = 0;

  const TableEntity table = table_entity_of(record, TableNameMaps{});
  EXPECT_EQ(table.override_flags, static_cast<std::int32_t>(overrides.flags));
  ASSERT_TRUE(table.overrides);
  EXPECT_EQ(table.overrides->flags, overrides.flags);
  EXPECT_TRUE(table.overrides->title_suppressed);
  EXPECT_EQ(table.overrides->flow_direction, std::optional<std::int16_t>(1));
  EXPECT_EQ(table.overrides->content_colors, (std::vector<CadColor>{CadColor::index(2)}));
  EXPECT_EQ(table.overrides->text_style_handles, (std::vector<std::uint64_t>{0x50}));
  ASSERT_TRUE(table.border_colors);
  EXPECT_EQ(table.border_colors->size(), 2u);
  ASSERT_TRUE(table.border_lineweights);
  EXPECT_EQ(table.border_lineweights->front().to_dxf(), 35);
  EXPECT_FALSE(table.border_visibilities);
  EXPECT_TRUE(table.border_color_override);
  EXPECT_TRUE(table.border_lineweight_override);
  EXPECT_FALSE(table.border_visibility_override);
  // A table without the override block keeps no override values.
  EXPECT_FALSE(table_entity_of(AcadTableRecord{}, TableNameMaps{}).overrides);
}

// Every legacy table, cell and override field carried over with a value of
// its own (words past 16 bits, reals other than 0 and 1), so a field taken from
// its neighbour, narrowed or left at its default shows.
TEST(TableConversions, LegacyFieldsEachKeepTheirOwnValue) {
  AcadTableRecord record;
  record.block_reference.insertion_point = {1.5, 2.5, 3.5};
  record.block_reference.extrusion = {0.0, 0.6, 0.8};
  record.horizontal_direction = {0.8, 0.6, 0.0};
  // Needs more than 16 bits; narrowed it would come back as 0x2345.
  record.value_flag_word = 0x12345;
  record.legacy_rows.resize(1);
  record.legacy_rows[0].height = 0.75;
  // The first eight fields are put into the legacy cell and the last two are the spans expected
  // from its merged width and height.
  struct CellCase {
    std::uint8_t edge_flags;
    bool merged;
    bool autofit;
    std::uint32_t merged_width;
    std::uint32_t merged_height;
    double rotation;
    std::uint32_t override_flags;
    std::uint16_t virtual_edge_flags;
    std::int32_t column_span;
    std::int32_t row_span;
  };
  // The merged width becomes the column span and the height the row span. A height of 70000 shows
  // a span cut to 16 bits. A width of 0xFFFFFFFF does not fit a signed 32-bit span and is held at
  // 2147483647, where a plain cast would give -1.
  const CellCase cells[] = {
      {0xA5, true, false, 3, 70000, 0.25, 0x40001, 0x1234, 3, 70000},
      {0x5A, false, true, 0xFFFFFFFFu, 2, 1.75, 0x2, 0x00F1, std::numeric_limits<std::int32_t>::max(), 2},
  };
  for (const CellCase& c : cells) {
    LegacyTableCell cell;
    cell.edge_flags = c.edge_flags;
    cell.merged = c.merged;
    cell.autofit = c.autofit;
    cell.merged_width = c.merged_width;
    cell.merged_height = c.merged_height;
    cell.rotation = c.rotation;
    cell.override_flags = c.override_flags;
    cell.virtual_edge_flags = c.virtual_edge_flags;
    cell.contents.resize(1);
    cell.contents[0].value = value_of(4);
    cell.contents[0].value.text = "x";
    record.legacy_rows[0].cells.push_back(cell);
  }
  TableOverridesRecord& overrides = record.legacy_overrides.emplace();
  overrides.flags = 0x70001;
  overrides.title_suppressed = false;
  overrides.header_suppressed = true;
  overrides.flow_direction = 2;
  overrides.horizontal_cell_margin = 0.125;
  overrides.vertical_cell_margin = 0.375;
  // The row lists hold two different entries each, so a list in the wrong order, or one cut to its
  // first entry, shows.
  overrides.row_colors = {CadColor::index(1), CadColor::index(2)};
  overrides.row_fill_none = {true, false};
  overrides.row_fill_colors = {CadColor::index(3), CadColor::index(4)};
  // 300 does not fit in a byte, so an alignment narrowed to eight bits would come back as 44.
  overrides.row_alignments = {5, 300};
  overrides.row_text_styles = {0x51, 0x52};
  overrides.row_text_heights = {0.2, 0.3};
  record.border_color_flags = 0x5;
  record.border_colors = {CadColor::index(6), CadColor::index(7)};
  record.border_line_weight_flags = 0x30000;
  // The first pair gives a weight of 50. The second has kind 1, which means by block, so its 0 is
  // not taken as a weight.
  record.border_line_weights = {{3, 50}, {1, 0}};
  record.border_visibility_flags = 0x6;
  record.border_visibilities = {true, false};

  const TableEntity table = table_entity_of(record, TableNameMaps{});
  EXPECT_EQ(table.insertion_point, (Vector3{1.5, 2.5, 3.5}));
  EXPECT_EQ(table.normal, (Vector3{0.0, 0.6, 0.8}));
  EXPECT_EQ(table.horizontal_direction, (Vector3{0.8, 0.6, 0.0}));
  EXPECT_EQ(table.table_value_flag, 0x12345);
  ASSERT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.rows[0].size, 0.75);
  // Asserted before the loop, which uses the same index for the cases and for the converted cells.
  ASSERT_EQ(table.rows[0].cells.size(), std::size(cells));
  for (std::size_t i = 0; i < std::size(cells); ++i) {
    SCOPED_TRACE(i);
    const CellCase& c = cells[i];
    const TableCell& cell = table.rows[0].cells[i];
    EXPECT_EQ(cell.flags, c.edge_flags);
    EXPECT_EQ(cell.merged, c.merged);
    EXPECT_EQ(cell.autofit, c.autofit);
    EXPECT_EQ(cell.column_span, c.column_span);
    EXPECT_EQ(cell.row_span, c.row_span);
    EXPECT_EQ(cell.rotation, c.rotation);
    EXPECT_EQ(cell.override_flags, static_cast<std::int32_t>(c.override_flags));
    // Both test words, 0x1234 and 0x00F1, fit a signed 16-bit value, so the cast here does not
    // change them.
    EXPECT_EQ(cell.virtual_edge_flag, static_cast<std::int16_t>(c.virtual_edge_flags));
  }
  ASSERT_TRUE(table.overrides);
  const TableOverrides& o = *table.overrides;
  EXPECT_EQ(table.override_flags, 0x70001);
  EXPECT_EQ(o.flags, 0x70001u);
  EXPECT_FALSE(o.title_suppressed);
  EXPECT_TRUE(o.header_suppressed);
  EXPECT_EQ(o.flow_direction, std::optional<std::int16_t>(2));
  EXPECT_EQ(o.horizontal_margin, std::optional<double>(0.125));
  EXPECT_EQ(o.vertical_margin, std::optional<double>(0.375));
  EXPECT_EQ(o.content_colors, (std::vector<CadColor>{CadColor::index(1), CadColor::index(2)}));
  EXPECT_EQ(o.fill_enabled, (std::vector<bool>{true, false}));
  EXPECT_EQ(o.background_colors, (std::vector<CadColor>{CadColor::index(3), CadColor::index(4)}));
  EXPECT_EQ(o.alignments, (std::vector<std::int16_t>{5, 300}));
  EXPECT_EQ(o.text_style_handles, (std::vector<std::uint64_t>{0x51, 0x52}));
  EXPECT_EQ(o.text_heights, (std::vector<double>{0.2, 0.3}));
  // The three border words all differ, and comparing them together shows at a glance if two were
  // exchanged.
  EXPECT_EQ((std::array<std::int32_t, 3>{table.border_color_override_flags, table.border_lineweight_override_flags,
                                         table.border_visibility_override_flags}),
            (std::array<std::int32_t, 3>{0x5, 0x30000, 0x6}));
  EXPECT_EQ(table.border_colors, (std::vector<CadColor>{CadColor::index(6), CadColor::index(7)}));
  EXPECT_EQ(table.border_lineweights, (std::vector<LineWeight>{LineWeight::of(50), LineWeight::by_block()}));
  EXPECT_EQ(table.border_visibilities, (std::vector<bool>{true, false}));
}

// A content-form cell takes its format's alignment, colours, text height and
// text style, and its first content's rotation, each from its own field.
TEST(TableConversions, ContentCellFormatFieldsEachKeepTheirOwnValue) {
  TableContentData content;
  content.rows.resize(1);
  TableContentCell cell;
  // The cell's flags keep only the low byte: 0x1C3 becomes 0xC3.
  cell.state_flags = 0x1C3;
  TableFormat& format = cell.format.emplace();
  format.alignment = 70000;  // past the cell's 16-bit word: held at its largest
  format.background_color = CadColor::index(8);
  format.content_color = CadColor::index(9);
  format.text_height = 0.35;
  format.text_style = 0x50;
  // The cell's format and its first content have different rotations. The converted cell takes the
  // content's 0.75, while the converted format keeps this 0.5.
  format.rotation = 0.5;
  format.block_scale = 1.25;
  format.property_overrides = 0x20003;
  cell.contents.resize(1);
  cell.contents[0].content_type = 1;
  cell.contents[0].value = value_of(4);
  cell.contents[0].value.text = "t";
  cell.contents[0].format.rotation = 0.75;
  cell.contents[0].format.text_height = 0.45;
  cell.contents[0].format.color = CadColor::index(10);
  cell.contents[0].format.text_style = 0x51;
  cell.contents[0].format.override_flags = 0x30005;
  // Differs from the value's own kind, 4, so the check on value_type shows that it comes from the
  // content's format.
  cell.contents[0].format.value_data_type = 0x10004;
  content.rows[0].cells = {cell};
  TableNameMaps names;
  names.text_styles[0x50] = "Cell";
  names.text_styles[0x51] = "Own";

  TableEntity table;
  // Fills the table passed in, where table_entity_of returns a new one.
  fill_table_from_content(table, content, names);
  ASSERT_EQ(table.rows.size(), 1u);
  ASSERT_EQ(table.rows[0].cells.size(), 1u);
  const TableCell& got = table.rows[0].cells[0];
  EXPECT_EQ(got.flags, 0xC3);
  EXPECT_EQ(got.alignment, 32767);
  EXPECT_EQ(got.background_color, CadColor::index(8));
  EXPECT_EQ(got.content_color, CadColor::index(9));
  EXPECT_EQ(got.text_height, 0.35);
  EXPECT_EQ(got.text_style_handle, std::optional<std::uint64_t>(0x50));
  EXPECT_EQ(got.text_style, "Cell");
  EXPECT_EQ(got.rotation, 0.75);
  ASSERT_TRUE(got.format);
  EXPECT_EQ(got.format->property_flags, 0x20003);
  // The format has room for the full alignment of 70000; only the cell's own field is held at
  // 32767.
  EXPECT_EQ(got.format->alignment, 70000);
  EXPECT_EQ(got.format->rotation, 0.5);
  EXPECT_EQ(got.format->block_scale, 1.25);
  EXPECT_EQ(got.format->background_color, CadColor::index(8));
  EXPECT_EQ(got.format->content_color, CadColor::index(9));
  ASSERT_EQ(got.contents.size(), 1u);
  const CellContent& c = got.contents[0];
  EXPECT_EQ(c.text_height, 0.45);
  EXPECT_EQ(c.content_color, CadColor::index(10));
  EXPECT_EQ(c.text_style_handle, std::optional<std::uint64_t>(0x51));
  EXPECT_EQ(c.text_style, "Own");
  EXPECT_EQ(c.format_override_flags, 0x30005u);
  EXPECT_EQ(c.value_type, 0x10004u);
}

// The fields on the cell itself, such as its text and field handle, come from the first content,
// while the content list keeps both.
TEST(TableConversions, ContentFormTakesTheFirstContentOfEachCell) {
  TableContentData content;
  content.columns.resize(1);
  content.columns[0].width = 6.0;
  content.rows.resize(1);
  content.rows[0].height = 1.5;
  TableContentCell field_cell;
  field_cell.contents.resize(2);
  field_cell.contents[0].content_type = 2;
  field_cell.contents[0].field = 0x70;
  field_cell.contents[0].value = value_of(4);
  // Only value_text is set here, so the cell's text has to come from it. In the legacy test above
  // only text is set, and there the title comes from that.
  field_cell.contents[0].value.value_text = "shown";
  field_cell.contents[1].content_type = 1;
  // A cell with no contents must still take its place in the row, or the cells after it would move
  // to the wrong column. Its text is empty and it has no value.
  TableContentCell empty_cell;
  content.rows[0].cells = {field_cell, empty_cell};
  content.table_style = 0x71;

  TableEntity table;
  fill_table_from_content(table, content, TableNameMaps{});
  ASSERT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.rows[0].size, 1.5);
  ASSERT_EQ(table.rows[0].cells.size(), 2u);
  EXPECT_EQ(table.rows[0].cells[0].field_handle, std::optional<std::uint64_t>(0x70));
  EXPECT_EQ(table.rows[0].cells[0].text, "shown");
  EXPECT_EQ(table.rows[0].cells[0].contents.size(), 2u);
  EXPECT_TRUE(table.rows[0].cells[1].text.empty());
  EXPECT_FALSE(table.rows[0].cells[1].value);
  EXPECT_EQ(table.table_style_handle, std::optional<std::uint64_t>(0x71));
}

}  // namespace
}  // namespace kestrand
