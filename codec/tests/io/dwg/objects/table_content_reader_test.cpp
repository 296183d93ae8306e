// TABLECONTENT data: columns, rows, cells with their contents, attributes,
// formats and geometry, merged ranges and the table style. Table formats are
// written absent (style type, then data flags 0).
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/objects/object_record_builder.h"

namespace kestrand {
namespace {

using testing::RecordBuilder;

void write_absent_format(RecordBuilder& b) {
  b.main.write_bit_long(1);
  b.main.write_bit_short(0);
}

void write_tail(RecordBuilder& b, const std::vector<std::array<std::int32_t, 4>>& ranges) {
  b.main.write_bit_long(2);
  b.write_handle(0x81);
  b.write_handle(0);
  write_absent_format(b);
  b.main.write_bit_long(static_cast<std::int32_t>(ranges.size()));
  for (const auto& range : ranges) {
    for (std::int32_t v : range) b.main.write_bit_long(v);
  }
  b.write_handle(0x99);
}

TEST(TableContentReader, EmptyListsAndTheStyleHandleReadLast) {
  RecordBuilder b(DwgVersion::AC1018);
  b.write_text("Table");
  b.write_text("");
  b.main.write_bit_long(0);
  b.main.write_bit_long(0);
  b.main.write_bit_long(0);
  write_absent_format(b);
  b.main.write_bit_long(0);
  b.write_handle(0x99);
  MergedReader r = b.reader();
  const TableContentData out = DwgObjectReader::read_table_content(r, b.version_class());
  EXPECT_EQ(out.name, "Table");
  EXPECT_TRUE(out.columns.empty());
  EXPECT_TRUE(out.rows.empty());
  EXPECT_EQ(out.table_format, std::nullopt);
  EXPECT_EQ(out.table_style, 0x99u);
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
}

TEST(TableContentReader, ColumnsRowsCellsAndContents) {
  RecordBuilder b(DwgVersion::AC1024);
  b.write_text("T");
  b.write_text("d");
  b.main.write_bit_long(1);  // one column
  b.write_text("A");
  b.main.write_bit_long(0x10004);  // every word of the record past 16 bits, no two alike
  b.main.write_bit_long(0);
  write_absent_format(b);
  b.main.write_bit_long(0x20002);
  b.main.write_bit_double(30.0);
  b.main.write_bit_long(1);  // one row of two cells
  b.main.write_bit_long(2);
  // Cell 1: linked-data word 2 reads no link; contents of type 3, 4 (handle 0)
  // and 2; the second has a format flag of 256; two geometry entries. The
  // state flags are a full bit long, here past 16 bits.
  b.main.write_bit_long(0x12010);
  b.write_text("tip");
  b.main.write_bit_long(0x30003);
  b.main.write_bit_long(0);
  b.main.write_bit_long(2);  // linked-data word
  b.main.write_bit_long(3);  // three contents
  b.main.write_bit_long(3);  // type 3: nothing read, stored as 0
  b.main.write_bit_long(1);
  b.write_handle(0x55);
  b.write_text("ATT");
  b.main.write_bit_long(0x40006);
  b.main.write_bit_short(0);
  b.main.write_bit_long(4);
  b.write_handle(0);
  b.main.write_bit_long(0);
  b.main.write_2bits(3);  // format present: 256
  for (std::int32_t v : {0x50001, 0x50002, 0x50003, 0x50004}) b.main.write_bit_long(v);
  b.write_text("%.2f");
  b.main.write_bit_double(0.5);
  b.main.write_bit_double(2.0);
  b.main.write_bit_long(0x50005);
  b.main.write_cmc_color(CadColor::index(3));
  b.write_handle(0x44);
  b.main.write_bit_double(0.25);
  b.main.write_bit_long(2);
  b.write_handle(0x66);
  b.main.write_bit_long(0);
  b.main.write_bit_short(0);
  write_absent_format(b);
  b.main.write_bit_long(0x60007);
  b.main.write_bit_long(1);  // geometry present
  b.main.write_bit_long(0x70009);
  b.main.write_bit_double(10.0);
  b.main.write_bit_double(5.0);
  b.write_handle(0);
  b.main.write_bit_long(2);
  for (int g = 0; g < 2; ++g) {
    for (int k = 0; k < 10; ++k) b.main.write_bit_double(g * 10 + k);
    b.main.write_bit_long(0x80000 + g);
  }
  // Cell 2: linked data, no contents, no geometry.
  b.main.write_bit_long(0);
  b.write_text("");
  b.main.write_bit_long(0);
  b.main.write_bit_long(0);
  b.main.write_bit_long(1);
  b.write_handle(0x77);
  b.main.write_bit_long(0x90003);
  b.main.write_bit_long(0x90004);
  b.main.write_bit_long(0x90005);
  b.main.write_bit_long(0);
  write_absent_format(b);
  b.main.write_bit_long(0);
  b.main.write_bit_long(0);
  // Row tail.
  b.main.write_bit_long(0xA0001);
  b.main.write_bit_long(0);
  write_absent_format(b);
  b.main.write_bit_long(0xA0003);
  b.main.write_bit_double(8.0);
  write_tail(b, {{-1, 2, 0, 5}, {3, 1, 0x10004, 6}});
  MergedReader r = b.reader();
  const TableContentData out = DwgObjectReader::read_table_content(r, b.version_class());
  ASSERT_EQ(r.first_stream_error(), std::nullopt) << r.first_stream_error()->text();

  ASSERT_EQ(out.columns.size(), 1u);
  EXPECT_EQ(out.columns[0].name, "A");
  EXPECT_EQ(out.columns[0].custom_data, 0x10004);
  EXPECT_EQ(out.columns[0].style_id, 0x20002);
  EXPECT_EQ(out.columns[0].width, 30.0);
  ASSERT_EQ(out.rows.size(), 1u);
  EXPECT_EQ(out.rows[0].custom_data, 0xA0001);
  EXPECT_EQ(out.rows[0].style_id, 0xA0003);
  EXPECT_EQ(out.rows[0].height, 8.0);
  ASSERT_EQ(out.rows[0].cells.size(), 2u);

  const TableContentCell& cell = out.rows[0].cells[0];
  EXPECT_EQ(cell.state_flags, 0x12010);
  EXPECT_EQ(cell.tooltip, "tip");
  EXPECT_EQ(cell.custom_data, 0x30003);
  EXPECT_FALSE(cell.has_linked_data);
  ASSERT_EQ(cell.contents.size(), 3u);
  EXPECT_EQ(cell.contents[0].content_type, 0);
  EXPECT_EQ(cell.contents[0].attributes, (std::vector<ContentAttribute>{{0x55, "ATT", 0x40006}}));
  EXPECT_EQ(cell.contents[0].format, ContentFormat{});
  EXPECT_EQ(cell.contents[1].content_type, 4);
  EXPECT_EQ(cell.contents[1].block_record, std::nullopt);
  ContentFormat format;
  format.override_flags = 0x50001;
  format.property_flags = 0x50002;
  format.value_data_type = 0x50003;
  format.value_unit_type = 0x50004;
  format.value_format = "%.2f";
  format.rotation = 0.5;
  format.block_scale = 2.0;
  format.alignment = 0x50005;
  format.color = CadColor::index(3);
  format.text_style = 0x44;
  format.text_height = 0.25;
  EXPECT_EQ(cell.contents[1].format, format);
  EXPECT_EQ(cell.contents[2].content_type, 2);
  EXPECT_EQ(cell.contents[2].field, std::optional<std::uint64_t>(0x66));
  EXPECT_EQ(cell.style_id, 0x60007);
  EXPECT_EQ(cell.geometry_flags, 0x70009);
  EXPECT_EQ(cell.geometry_width, 10.0);
  EXPECT_EQ(cell.geometry_height, 5.0);
  EXPECT_EQ(cell.geometry_count, 2);
  EXPECT_EQ(cell.geometry_object, std::nullopt);
  ASSERT_EQ(cell.geometry.size(), 2u);
  EXPECT_EQ(cell.contents[0].geometry, cell.geometry[0]);
  EXPECT_EQ(cell.contents[1].geometry, cell.geometry[1]);
  EXPECT_EQ(cell.contents[2].geometry, std::nullopt);
  EXPECT_EQ(cell.first_geometry, cell.geometry[0]);
  EXPECT_EQ(cell.geometry[1].first, (std::array<double, 3>{10.0, 11.0, 12.0}));
  EXPECT_EQ(cell.geometry[1].second, (std::array<double, 3>{13.0, 14.0, 15.0}));
  EXPECT_EQ(cell.geometry[1].values, (std::array<double, 4>{16.0, 17.0, 18.0, 19.0}));
  EXPECT_EQ(cell.geometry[1].word, 0x80001);
  // The cell fields the DWG form does not carry keep their defaults, also
  // next to a block content and under a merged range.
  EXPECT_EQ(cell.cell_kind, 1);
  EXPECT_EQ(cell.column_span, 1);
  EXPECT_EQ(cell.row_span, 1);
  EXPECT_EQ(cell.merged, 0);

  const TableContentCell& linked = out.rows[0].cells[1];
  EXPECT_TRUE(linked.has_linked_data);
  EXPECT_EQ(linked.data_link, std::optional<std::uint64_t>(0x77));
  EXPECT_EQ(linked.link_rows, 0x90003);
  EXPECT_EQ(linked.link_columns, 0x90004);
  EXPECT_EQ(linked.link_value, 0x90005);
  EXPECT_EQ(linked.merged, 0);
  EXPECT_EQ(linked.column_span, 1);

  EXPECT_EQ(out.object_handles, (std::vector<std::uint64_t>{0x81, 0}));
  EXPECT_EQ(out.merged_ranges, (std::vector<CellRange>{{0, 2, 0, 5}, {3, 1, 0x10004, 6}}));
  EXPECT_EQ(out.table_style, 0x99u);
}

// Counts are full bit longs: a row of 300 cells (a count past one byte, so
// stored with its 32-bit code) reads every cell and what follows the row.
TEST(TableContentReader, RowOfMoreThan255CellsReadsThemAll) {
  constexpr std::int32_t kCells = 300;
  RecordBuilder b(DwgVersion::AC1024);
  b.write_text("Wide");
  b.write_text("");
  b.main.write_bit_long(0);  // no columns
  b.main.write_bit_long(1);  // one row
  b.main.write_bit_long(kCells);
  for (std::int32_t i = 0; i < kCells; ++i) {
    b.main.write_bit_long(0);  // state flags
    b.write_text("");
    b.main.write_bit_long(0);  // custom data
    b.main.write_bit_long(0);  // custom items
    b.main.write_bit_long(0);  // no linked data
    b.main.write_bit_long(0);  // no contents
    write_absent_format(b);
    b.main.write_bit_long(i);  // style id
    b.main.write_bit_long(0);  // no geometry
  }
  b.main.write_bit_long(0);
  b.main.write_bit_long(0);
  write_absent_format(b);
  b.main.write_bit_long(3);
  b.main.write_bit_double(8.0);
  write_tail(b, std::vector<std::array<std::int32_t, 4>>{});
  MergedReader r = b.reader();
  const TableContentData out = DwgObjectReader::read_table_content(r, b.version_class());
  ASSERT_EQ(r.first_stream_error(), std::nullopt) << r.first_stream_error()->text();
  ASSERT_EQ(out.rows.size(), 1u);
  ASSERT_EQ(out.rows[0].cells.size(), static_cast<std::size_t>(kCells));
  for (std::int32_t i = 0; i < kCells; ++i) EXPECT_EQ(out.rows[0].cells[static_cast<std::size_t>(i)].style_id, i);
  EXPECT_EQ(out.rows[0].style_id, 3);
  EXPECT_EQ(out.rows[0].height, 8.0);
  EXPECT_EQ(out.object_handles, (std::vector<std::uint64_t>{0x81, 0}));
  EXPECT_EQ(out.table_style, 0x99u);
}

// Every cell value takes the caller's version class, not the record's: an
// ACAD_TABLE passes 5, so an AC1015 record carries the AC1021-and-later value
// fields (flags first, unit type, format and text after the value).
TEST(TableContentReader, CellValuesTakeTheCallersVersionClass) {
  const auto write_value = [](RecordBuilder& b, std::int32_t number, std::string_view text) {
    b.main.write_bit_long(0);  // value flags
    b.main.write_bit_long(1);  // a long
    b.main.write_bit_long(number);
    b.main.write_bit_long(0);  // unit type
    b.write_text("");
    b.write_text(text);
  };
  RecordBuilder b(DwgVersion::AC1015);
  b.write_text("T");
  b.write_text("");
  b.main.write_bit_long(1);  // one column with one custom item
  b.write_text("A");
  b.main.write_bit_long(0);
  b.main.write_bit_long(1);
  b.write_text("Key");
  write_value(b, 7, "7");
  write_absent_format(b);
  b.main.write_bit_long(0);
  b.main.write_bit_double(10.0);
  b.main.write_bit_long(1);  // one row of one cell with one value content
  b.main.write_bit_long(1);
  b.main.write_bit_long(0);
  b.write_text("");
  b.main.write_bit_long(0);
  b.main.write_bit_long(0);
  b.main.write_bit_long(0);  // linked data
  b.main.write_bit_long(1);
  b.main.write_bit_long(1);  // content type: value
  write_value(b, 42, "42");
  b.main.write_bit_long(0);
  b.main.write_bit_short(0);
  write_absent_format(b);
  b.main.write_bit_long(0);
  b.main.write_bit_long(0);  // no geometry
  b.main.write_bit_long(0);  // row tail
  b.main.write_bit_long(0);
  write_absent_format(b);
  b.main.write_bit_long(0);
  b.main.write_bit_double(4.0);
  write_tail(b, std::vector<std::array<std::int32_t, 4>>{});
  MergedReader r = b.reader();
  const TableContentData out = DwgObjectReader::read_table_content(r, 5);
  ASSERT_EQ(r.first_stream_error(), std::nullopt) << r.first_stream_error()->text();
  ASSERT_EQ(out.columns.size(), 1u);
  ASSERT_EQ(out.columns[0].custom_items.size(), 1u);
  EXPECT_EQ(out.columns[0].custom_items[0].name, "Key");
  EXPECT_EQ(out.columns[0].custom_items[0].value.number, 7.0);
  EXPECT_EQ(out.columns[0].custom_items[0].value.value_text, "7");
  ASSERT_EQ(out.rows.size(), 1u);
  ASSERT_EQ(out.rows[0].cells.size(), 1u);
  ASSERT_EQ(out.rows[0].cells[0].contents.size(), 1u);
  EXPECT_EQ(out.rows[0].cells[0].contents[0].content_type, 1);
  EXPECT_EQ(out.rows[0].cells[0].contents[0].value.number, 42.0);
  EXPECT_EQ(out.rows[0].cells[0].contents[0].value.value_text, "42");
  EXPECT_EQ(out.rows[0].height, 4.0);
  EXPECT_EQ(out.table_style, 0x99u);
}

// More geometry entries than contents: the one content takes the first entry,
// with the geometry-present word 1 or any other non-zero value;
// the other entries live only in the cell's geometry list; a content format
// flag of 0 keeps the format's defaults.
TEST(TableContentReader, GeometryEntriesBeyondTheContents) {
  for (const std::int32_t present : {1, 2}) {
    SCOPED_TRACE(present);
    RecordBuilder b(DwgVersion::AC1018);
    b.write_text("T");
    b.write_text("about");
    b.main.write_bit_long(0);  // no columns
    b.main.write_bit_long(1);  // one row of one cell
    b.main.write_bit_long(1);
    b.main.write_bit_long(0);
    b.write_text("");
    b.main.write_bit_long(0);
    b.main.write_bit_long(0);
    b.main.write_bit_long(0);  // no linked data
    b.main.write_bit_long(1);  // one content: a field with handle 0
    b.main.write_bit_long(2);
    b.write_handle(0);
    b.main.write_bit_long(0);
    b.main.write_bit_short(0);
    write_absent_format(b);
    b.main.write_bit_long(0);
    b.main.write_bit_long(present);  // geometry present (any word but 0), three entries
    b.main.write_bit_long(0);
    b.main.write_bit_double(1.0);
    b.main.write_bit_double(1.0);
    b.write_handle(0x5A);
    b.main.write_bit_long(3);
    for (int g = 0; g < 3; ++g) {
      for (int k = 0; k < 10; ++k) b.main.write_bit_double(100 * g + k);
      b.main.write_bit_long(g + 1);
    }
    b.main.write_bit_long(0);  // row tail
    b.main.write_bit_long(0);
    write_absent_format(b);
    b.main.write_bit_long(0);
    b.main.write_bit_double(1.0);
    write_tail(b, std::vector<std::array<std::int32_t, 4>>{});
    MergedReader r = b.reader();
    const TableContentData out = DwgObjectReader::read_table_content(r, b.version_class());
    ASSERT_EQ(r.first_stream_error(), std::nullopt) << r.first_stream_error()->text();
    EXPECT_EQ(out.description, "about");
    ASSERT_EQ(out.rows.size(), 1u);
    ASSERT_EQ(out.rows[0].cells.size(), 1u);
    const TableContentCell& cell = out.rows[0].cells[0];
    ASSERT_EQ(cell.contents.size(), 1u);
    EXPECT_EQ(cell.contents[0].content_type, 2);
    EXPECT_EQ(cell.contents[0].field, std::nullopt);
    EXPECT_EQ(cell.contents[0].format, ContentFormat{});
    EXPECT_EQ(cell.geometry_object, std::optional<std::uint64_t>(0x5A));
    ASSERT_EQ(cell.geometry.size(), 3u);
    EXPECT_EQ(cell.geometry[2].first, (std::array<double, 3>{200.0, 201.0, 202.0}));
    EXPECT_EQ(cell.geometry[2].word, 3);
    EXPECT_EQ(cell.contents[0].geometry, cell.geometry[0]);
    EXPECT_EQ(cell.first_geometry, cell.geometry[0]);
    EXPECT_EQ(out.table_style, 0x99u);
  }
}

TEST(TableContentReader, AColumnCountBeyondTheRecordYieldsNoColumns) {
  RecordBuilder b(DwgVersion::AC1018);
  b.write_text("T");
  b.write_text("");
  b.main.write_bit_long(1000000);
  MergedReader r = b.reader();
  const TableContentData out = DwgObjectReader::read_table_content(r, b.version_class());
  EXPECT_TRUE(out.columns.empty());
  EXPECT_TRUE(out.rows.empty());
  ASSERT_TRUE(r.first_stream_error().has_value());
  EXPECT_NE(r.first_stream_error()->text().find("Invalid DWG array count 1000000"), std::string::npos);
}

// A column count that the record's bits allow only through its handle stream:
// the columns that are there are read, none is made past the end of the main
// data, and storage is not reserved for the thousands that are not there.
TEST(TableContentReader, AColumnCountBeyondTheMainDataStopsAtItsEnd) {
  RecordBuilder b(DwgVersion::AC1018);
  b.write_text("T");
  b.write_text("");
  b.main.write_bit_long(20000);
  for (int i = 0; i < 2; ++i) {
    b.write_text(i == 0 ? "A" : "B");
    b.main.write_bit_long(0);
    b.main.write_bit_long(0);
    write_absent_format(b);
    b.main.write_bit_long(5);
    b.main.write_bit_double(2.0 + i);
  }
  for (int i = 0; i < 3000; ++i) b.write_handle(0x200 + static_cast<std::uint64_t>(i));
  MergedReader r = b.reader();
  const TableContentData out = DwgObjectReader::read_table_content(r, b.version_class());
  EXPECT_TRUE(r.first_stream_error().has_value());
  ASSERT_GE(out.columns.size(), 2u);
  EXPECT_LE(out.columns.size(), 3u);
  EXPECT_EQ(out.columns[1].name, "B");
  EXPECT_EQ(out.columns[1].width, 3.0);
  EXPECT_LT(out.columns.capacity(), 100u);
  EXPECT_TRUE(out.rows.empty());
}

}  // namespace
}  // namespace kestrand
