// The DWG writer's table records: typed cell values byte for byte, the
// cell-style block and the table content read back by the table readers, and
// ACAD_TABLE entities written for every record form and read back whole.
#include "io/dwg/dwg_stream_writers/object_writer/acad_table_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "io/dwg/dwg_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_writers/object_writer/table_cell_style_writer.h"
#include "io/dwg/object_writer_readback.h"
#include "vorn/testing/sample_drawings.h"
#include "io/dwg/sample_dwg.h"
#include "io/dxf/dxf_reader.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/section_reader/entity_readers.h"
#include "vorn/base/file.h"
#include "../dxf/reader/reader_entity_test_support.h"

namespace kestrand {
namespace {

// Gives a test a document of one version, a record writer made from it, and a reader over what the
// writer has put out so far. The document is declared before the writer, so it is built first and
// destroyed last, and the writer can go on using it for the whole test.
struct TableWriterFixture {
  explicit TableWriterFixture(DwgVersion version) {
    document = new_document();
    // The version has to be set before the writer is made from the document. A later change would
    // leave the writer on one release and reader(), which takes the version from the document, on
    // another.
    document.version = version;
    auto made = new_object_writer(document);
    // A constructor cannot use ASSERT_TRUE, because the fatal gtest macros return from the
    // enclosing function and need one that returns void.
    EXPECT_TRUE(made.ok());
    writer.emplace(std::move(made).value());
  }

  // The record's three streams as the readers take them.
  MergedReader reader() {
    const DwgVersion version = document.version;
    MergedWriter& s = writer->streams;
    BitReader main(make_dwg_bytes(s.main.to_bytes()), version);
    // to_bytes() gives whole bytes while the record can end inside one. The limit is the written
    // bit count, so the padding bits of the last byte do not count as record data.
    main.set_end_limit(static_cast<std::int64_t>(s.main.bit_position()));
    std::optional<BitReader> text;
    // A separate text reader exists just when the writer kept its strings in a stream of their
    // own. Otherwise the merged reader gets no text stream.
    if (s.merged) text = BitReader(make_dwg_bytes(s.text.to_bytes()), version);
    // The streams are copied out with to_bytes() and stay as they are, so a test can still compare
    // the writer's bit positions after it has read the record back.
    return MergedReader(std::move(main), std::move(text), BitReader(make_dwg_bytes(s.handles.to_bytes()), version));
  }

  CadDocument document;
  std::optional<DwgObjectWriter> writer;
};

// Turns the first stream error into text, with an empty string for none. Comparing the result with
// "" then prints the error itself when a test fails, which a plain bool would not do.
std::string stream_error(const MergedReader& reader) {
  const auto error = reader.first_stream_error();
  return error ? error->text() : std::string();
}

// Sets the raw type word and the decoded kind to the same number, the normal state of a value.
// Tests of values whose two fields disagree start here and then overwrite raw_data_type.
CellValue value_of_kind(std::uint32_t kind) {
  CellValue value;
  value.raw_data_type = kind;
  value.data_kind = static_cast<std::uint16_t>(kind);
  return value;
}

// Runs write_table_cell_value on one value per case and compares the streams with bytes put
// together from the plain BitWriter calls. The expectation does not go through the reader, so a
// mistake shared by the table reader and writer still shows here.
TEST(TableCellValueWriter, BytesByTypeAndRelease) {
  using Build = std::function<void(BitWriter& main, BitWriter& text)>;
  // One value and the calls that should produce the same bits. In this table general_allowed is
  // false for the cases before AC1021 and true for those from AC1021 on; it is handed unchanged to
  // the writer.
  struct Case {
    const char* name;
    DwgVersion version;
    CellValue value;
    bool general_allowed;
    Build expected;
  };
  // Builds a value with a number and nothing else, so the format string, value string and unit
  // keep their defaults.
  const auto number = [](std::uint32_t kind, double n) {
    CellValue value = value_of_kind(kind);
    value.number = n;
    return value;
  };
  const auto text = [](std::uint32_t kind, std::string s) {
    CellValue value = value_of_kind(kind);
    value.text = std::move(s);
    return value;
  };
  CellValue empty_flagged = number(2, 1.5);
  // Flag bit 0 marks a value without data. The number 1.5 is set all the same, so that a writer
  // which ignored the flag would put out a double that the expected bits lack.
  empty_flagged.flags = 1;
  empty_flagged.format = "%lu2";
  empty_flagged.value_text = "1.50";
  CellValue unit_12 = number(2, 2.0);
  // With unit type 12 the value string is left out, while the format string still goes to the text
  // stream. The text set here names what must not turn up in the output.
  unit_12.raw_unit_type = 12;
  unit_12.format = "f";
  unit_12.value_text = "not written";
  CellValue own_2_raw_0 = number(2, 0.5);
  // Only the raw type is cleared and the decoded kind stays 2. The case expects type 2 and the
  // double 0.5, so a known kind wins over the raw word.
  own_2_raw_0.raw_data_type = 0;
  CellValue own_0_raw_6 = number(0, 9.0);
  // 6 is 4 | 2, two bits at once, so it stands for no single kind. With the value's own kind at 0
  // the raw word 6 is written and no data follows, and the 9.0 is dropped.
  own_0_raw_6.raw_data_type = 6;
  // 512 is a single bit, so a value whose own kind is 0 writes its kind.
  CellValue own_0_raw_512 = number(0, 9.0);
  // Type 512 goes out as type 0 followed by the number as a long. Here 9.0 becomes BL 0, BL 9,
  // between the flag word and the unit word of the newer form.
  own_0_raw_512.raw_data_type = 512;
  CellValue point_2d = value_of_kind(16);
  point_2d.point = {1.5, -2.0, 0.0};
  CellValue point_2d_sized = point_2d;
  // Size 16 is also what the writer works out by itself for two doubles, so this case and the one
  // without a stored size expect identical bits.
  point_2d_sized.data_size = 16;
  // Kept out of the case table, since the loop there checks that the handle stream stays empty.
  // The value is written and read back after the loop.
  CellValue handle = value_of_kind(64);
  handle.object_handle = 0x2A;
  CellValue point_3d = value_of_kind(32);
  point_3d.point = {1.5, -2.0, 4.0};
  CellValue point_3d_sized = point_3d;
  // A stored size is written as it stands: the case expects the length 28 although the three
  // doubles that follow take 24 bytes. Without a stored size the length is 24.
  point_3d_sized.data_size = 28;
  CellValue date = value_of_kind(8);
  // No data size is set with the bytes, and the length expected in front of them is their count,
  // 3.
  date.bytes = {0xDE, 0xAD, 0x01};

  // The first four cases fix how a double becomes a 32-bit long. The fraction is cut towards zero,
  // so 3.7 gives 3 and -2.5 gives -2; 1e12 is held at 2147483647; and NaN gives 0. A bare cast
  // would be undefined for the last two.
  const Case cases[] = {
      {"long 3.7", DwgVersion::AC1015, number(1, 3.7), false,
       [](BitWriter& m, BitWriter&) { m.write_bit_long(1), m.write_bit_long(3); }},
      {"long -2.5", DwgVersion::AC1015, number(1, -2.5), false,
       [](BitWriter& m, BitWriter&) { m.write_bit_long(1), m.write_bit_long(-2); }},
      {"long 1e12", DwgVersion::AC1015, number(1, 1e12), false,
       [](BitWriter& m, BitWriter&) { m.write_bit_long(1), m.write_bit_long(2147483647); }},
      {"long NaN", DwgVersion::AC1015, number(1, std::nan("")), false,
       [](BitWriter& m, BitWriter&) { m.write_bit_long(1), m.write_bit_long(0); }},
      {"string before AC1021", DwgVersion::AC1015, text(4, "abc"), false,
       [](BitWriter& m, BitWriter&) {
         m.write_bit_long(4);
         // The length counts the closing zero byte, so "abc" is stored as 4 bytes in the code
         // page.
         m.write_bit_long(4);
         for (std::uint8_t b : {0x61, 0x62, 0x63, 0x00}) m.write_raw_char(b);
       }},
      {"string from AC1021", DwgVersion::AC1021, text(4, "abc"), true,
       [](BitWriter& m, BitWriter& t) {
         // From AC1021 a flag word comes before the type, and a unit word, the format string and
         // the value string come after the data. The two strings go to the text stream, while the
         // text of the value itself stays in the main stream.
         m.write_bit_long(0);
         m.write_bit_long(4);
         // The length is in bytes of UTF-16 with the closing zero unit: three letters and the zero
         // make 4 units, which are 8 bytes.
         m.write_bit_long(8);
         for (std::uint8_t b : {0x61, 0x00, 0x62, 0x00, 0x63, 0x00, 0x00, 0x00}) m.write_raw_char(b);
         m.write_bit_long(0);
         t.write_variable_text("");
         t.write_variable_text("");
       }},
      {"empty string before AC1021", DwgVersion::AC1018, text(4, ""), false,
       [](BitWriter& m, BitWriter&) {
         m.write_bit_long(4);
         // An empty string still has its terminator, so the length is 1 and not 0.
         m.write_bit_long(1);
         m.write_raw_char(0);
       }},
      {"empty string from AC1021", DwgVersion::AC1032, text(4, ""), true,
       [](BitWriter& m, BitWriter& t) {
         m.write_bit_long(0);
         m.write_bit_long(4);
         // The UTF-16 terminator alone takes two bytes, so an empty string has the length 2 here.
         m.write_bit_long(2);
         m.write_raw_char(0);
         m.write_raw_char(0);
         m.write_bit_long(0);
         t.write_variable_text("");
         t.write_variable_text("");
       }},
      {"no data flag", DwgVersion::AC1024, empty_flagged, true,
       [](BitWriter& m, BitWriter& t) {
         // Flag word 1, type 2, then at once the unit word 0. The double is missing, but both
         // strings are still written.
         m.write_bit_long(1);
         m.write_bit_long(2);
         m.write_bit_long(0);
         t.write_variable_text("%lu2");
         t.write_variable_text("1.50");
       }},
      {"unit 12 leaves out the value string", DwgVersion::AC1021, unit_12, true,
       [](BitWriter& m, BitWriter& t) {
         m.write_bit_long(0);
         m.write_bit_long(2);
         m.write_bit_double(2.0);
         // The unit word follows the number, and from its value 12 a reader knows that one string
         // comes and not two.
         m.write_bit_long(12);
         t.write_variable_text("f");
       }},
      {"date kind 128", DwgVersion::AC1015, value_of_kind(128), false,
       [](BitWriter& m, BitWriter&) { m.write_bit_long(128); }},
      {"result kind 256", DwgVersion::AC1015, value_of_kind(256), false,
       [](BitWriter& m, BitWriter&) { m.write_bit_long(256); }},
      {"general before AC1021", DwgVersion::AC1015, number(512, 7.0), false,
       [](BitWriter& m, BitWriter&) { m.write_bit_long(0), m.write_bit_long(7); }},
      {"own kind 2 with raw type 0", DwgVersion::AC1015, own_2_raw_0, false,
       [](BitWriter& m, BitWriter&) { m.write_bit_long(2), m.write_bit_double(0.5); }},
      {"own kind 0 with raw type 6", DwgVersion::AC1015, own_0_raw_6, false,
       [](BitWriter& m, BitWriter&) { m.write_bit_long(6); }},
      {"own kind 0 with raw type 512", DwgVersion::AC1021, own_0_raw_512, true,
       [](BitWriter& m, BitWriter& t) {
         m.write_bit_long(0);
         m.write_bit_long(0);
         // This is the value's number, 9.0, written as a long.
         m.write_bit_long(9);
         m.write_bit_long(0);
         t.write_variable_text("");
         t.write_variable_text("");
       }},
      {"2D point without stored size", DwgVersion::AC1015, point_2d, false,
       [](BitWriter& m, BitWriter&) {
         m.write_bit_long(16);
         // Two raw doubles of 8 bytes each give the length 16. The third coordinate of the point
         // is not part of a 2D value.
         m.write_bit_long(16);
         m.write_raw_double(1.5);
         m.write_raw_double(-2.0);
       }},
      {"3D point without stored size", DwgVersion::AC1015, point_3d, false,
       [](BitWriter& m, BitWriter&) {
         m.write_bit_long(32);
         // Three raw doubles give 24 when the value brings no size.
         m.write_bit_long(24);
         m.write_raw_double(1.5);
         m.write_raw_double(-2.0);
         m.write_raw_double(4.0);
       }},
      {"3D point with stored size 28", DwgVersion::AC1015, point_3d_sized, false,
       [](BitWriter& m, BitWriter&) {
         m.write_bit_long(32);
         m.write_bit_long(28);
         m.write_raw_double(1.5);
         m.write_raw_double(-2.0);
         m.write_raw_double(4.0);
       }},
      {"date bytes", DwgVersion::AC1015, date, false,
       [](BitWriter& m, BitWriter&) {
         m.write_bit_long(8);
         m.write_bit_long(3);
         for (std::uint8_t b : {0xDE, 0xAD, 0x01}) m.write_raw_char(b);
       }},
      {"date without bytes", DwgVersion::AC1015, value_of_kind(8), false,
       [](BitWriter& m, BitWriter&) {
         m.write_bit_long(8);
         // A date with no bytes is a length of 0 with nothing behind it. The length has to be
         // there, or the next field would be read as the length.
         m.write_bit_long(0);
       }},
      {"2D point with stored size 16", DwgVersion::AC1015, point_2d_sized, false,
       [](BitWriter& m, BitWriter&) {
         m.write_bit_long(16);
         m.write_bit_long(16);
         m.write_raw_double(1.5);
         m.write_raw_double(-2.0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for every case keeps the streams empty at the start, so positions and bytes
    // can be compared from bit 0.
    TableWriterFixture fixture(c.version);
    DwgObjectWriter& writer = *fixture.writer;
    write_table_cell_value(writer, c.value, c.general_allowed);
    // Version class, version and code page are the same as the writer's, so both sides encode bit
    // longs and text alike and a difference can come from the choice of fields alone.
    MergedWriter expected(writer.version_class, c.version, writer.code_page);
    c.expected(expected.main, expected.text);
    // The bit position is compared as well as the bytes, because extra zero bits at the end can
    // vanish in the padding of the last byte and leave the bytes equal.
    EXPECT_EQ(writer.streams.main.bit_position(), expected.main.bit_position());
    EXPECT_EQ(writer.streams.main.to_bytes(), expected.main.to_bytes());
    EXPECT_EQ(writer.streams.text.to_bytes(), expected.text.to_bytes());
    // No case in the table holds a handle, so nothing may reach the handle stream.
    EXPECT_EQ(writer.streams.handles.bit_position(), 0u);
  }
  // A handle value goes to the handle stream as a soft pointer (H 4).
  TableWriterFixture fixture(DwgVersion::AC1015);
  write_table_cell_value(*fixture.writer, handle, false);
  BitWriter soft_pointer(DwgVersion::AC1015, CodePage::windows_1252());
  // The expected stream holds this one reference and nothing more, so the byte comparison also
  // shows that the writer adds no second handle.
  soft_pointer.write_handle_reference(4, 0x2A);
  EXPECT_EQ(fixture.writer->streams.handles.to_bytes(), std::move(soft_pointer).into_bytes());
  MergedReader reader = fixture.reader();
  // Reading back joins the two streams: the type word in the main stream has to send the reader to
  // the handle stream, where it finds 0x2A.
  const CellValue back = DwgObjectReader::read_table_content_data(reader, 2, false);
  EXPECT_EQ(stream_error(reader), "");
  EXPECT_EQ(back.object_handle, std::optional<std::uint64_t>(0x2A));
}

// Makes borders that can be told apart by edge. Edge 8 gets border type 2 with a spacing of 0.25,
// and edge 1 gets a line type handle. Other edges have neither, so values landing on the wrong
// border show.
TableCellStyleBorder style_border(std::uint32_t edge, LineWeight weight, bool visible) {
  TableCellStyleBorder border;
  border.edge_flags = edge;
  border.line_weight = weight;
  border.visible = visible;
  border.color = CadColor::index(3);
  border.overrides = 0x7;
  border.border_type = edge == 8 ? 2 : 1;
  border.spacing = edge == 8 ? 0.25 : 0.0;
  border.line_type = edge == 1 ? 0x44 : 0;
  return border;
}

// Writes one style in two ways: as a whole block for the cell style reader, and as its format part
// for the reader that table content uses. At the end it writes two records into one stream to
// check that reading stops exactly where writing did.
TEST(TableCellStyleWriter, BlockReadsBackThroughBothReaders) {
  TableCellStyle style;
  style.style_type = 3;
  // A nonzero word here means that the format data follows. The empty style near the end of the
  // test has 0 and reads back as no format.
  style.data_flags = 1;
  style.property_overrides = 0x12;
  style.merge_flags = 0x8000;
  style.background_color = CadColor::index(9);
  style.content_layout_flags = 2;
  style.value_data_type = 4;
  style.value_format = "%lu2";
  style.rotation = 0.5;
  style.alignment = 7;
  style.content_color = CadColor::rgb(10, 20, 30);
  style.text_style = 0x31;
  style.text_height = 0.3;
  // Bit 0 lets the margins be written. Without it the six values below would not reach the stream.
  style.margin_overrides = 1;
  // Six different values, so that two swapped margins show. The third one, 0.3, is checked below
  // as the bottom margin of the format.
  style.margins = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  // Edge 1 is the top border, edge 8 the left one and edge 16 one beyond the four sides. Their
  // weights cover an explicit value, ByLayer and Default.
  style.borders = {style_border(1, LineWeight::of(25), true), style_border(8, LineWeight::by_layer(), false),
                   style_border(16, LineWeight::by_default(), true)};
  style.id = 101;
  style.class_id = 2;
  style.name = "Cell";

  for (DwgVersion version : {DwgVersion::AC1024, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    {
      TableWriterFixture fixture(version);
      write_table_cell_style(*fixture.writer, style);
      MergedReader reader = fixture.reader();
      // The whole structure is compared, so a field that operator== covers is checked without a
      // line of its own.
      EXPECT_EQ(DwgObjectReader::read_table_cell_style(reader), style);
      EXPECT_EQ(stream_error(reader), "");
    }
    {
      // The format part alone, as table content holds it: the top and left
      // borders and the further border of edge 16.
      TableWriterFixture fixture(version);
      write_table_cell_style_format(*fixture.writer, style);
      MergedReader reader = fixture.reader();
      const std::optional<TableFormat> format = DwgObjectReader::read_table_format(reader);
      EXPECT_EQ(stream_error(reader), "");
      ASSERT_TRUE(format.has_value());
      // The edge numbers are bits, so the three borders give 1 + 8 + 16 = 25 as the mask.
      EXPECT_EQ(format->border_mask, 1u | 8u | 16u);
      EXPECT_EQ(format->top_border.line_weight, 25);
      // The style stores visible and the format stores invisible, so the meaning is turned round
      // on the way: the top border was made with visible true, the left one with false.
      EXPECT_FALSE(format->top_border.invisible);
      EXPECT_EQ(format->top_border.line_type, std::optional<std::uint64_t>(0x44));
      EXPECT_TRUE(format->left_border.invisible);
      EXPECT_EQ(format->left_border.border_type, 2u);
      EXPECT_DOUBLE_EQ(format->left_border.double_line_spacing, 0.25);
      ASSERT_EQ(format->extra_borders.size(), 1u);
      EXPECT_EQ(format->extra_borders[0].edge, 16u);
      // Weight kind 2 is Default. An explicit weight, like the top border's 25, is checked by its
      // value instead.
      EXPECT_EQ(format->extra_borders[0].format.line_weight_kind, 2u);
      EXPECT_DOUBLE_EQ(format->bottom_margin, 0.3);
      EXPECT_EQ(format->text_style, std::optional<std::uint64_t>(0x31));
      EXPECT_EQ(format->content_color, CadColor::rgb(10, 20, 30));
    }
  }
  // More borders than the readers keep are cut to six; no style is BL 0, BS 0.
  TableCellStyle many = style;
  // Eight borders are two more than are kept. They are alike, so it makes no difference to the
  // checks which ones are cut.
  many.borders.assign(8, style_border(2, LineWeight::of(13), true));
  TableWriterFixture fixture(DwgVersion::AC1024);
  write_table_cell_style(*fixture.writer, many);
  TableCellStyle none;
  none.data_flags = 0;
  // Goes into the same stream right behind the first record, so the two reads below must be made
  // in this order.
  write_table_cell_style_format(*fixture.writer, none);
  MergedReader reader = fixture.reader();
  const TableCellStyle back = DwgObjectReader::read_table_cell_style(reader);
  EXPECT_EQ(back.borders.size(), TableCellStyle::kMaxBorders);
  // The cut is made by the writer, which also writes the reduced count. The reader therefore finds
  // six borders and has none to drop.
  EXPECT_EQ(back.dropped_borders, 0u);
  EXPECT_EQ(back.name, "Cell");
  EXPECT_EQ(DwgObjectReader::read_table_format(reader), std::nullopt);
  EXPECT_EQ(stream_error(reader), "");
  // Both sides end on the same bit, so the short form of the empty style was read with its exact
  // length and no field was skipped or read twice.
  EXPECT_EQ(reader.main().bit_position(), static_cast<std::int64_t>(fixture.writer->streams.main.bit_position()));
}

// Puts x into the first coordinate of one point and the last of the other. Records made with
// different x then differ in two places, and mixed-up records or points do not compare equal.
CellContentGeometry geometry_record(double x) {
  CellContentGeometry geometry;
  geometry.first = {x, 1, 2};
  geometry.second = {3, 4, x};
  geometry.values = {5, 6, 7, 8};
  geometry.word = 9;
  return geometry;
}

// Round trip of a table content with a linked cell, a text value, a block and a field, repeated
// for the ways a row gets its style id. If every stored id is 0 the writer derives them: 1 for the
// title row, 2 for the header row, 3 for data rows. One nonzero id is enough to keep them all as
// stored, zeros included.
TEST(TableContentWriter, ContentReadsBackWithDerivedRowStyles) {
  struct Case {
    bool title_suppressed;
    bool header_suppressed;
    std::vector<std::int32_t> stored;
    std::vector<std::int32_t> written;
  };
  // With the title suppressed the header moves up to the first row, giving 2, 3, 3. With the
  // header suppressed the row after the title is already data, giving 1, 3, 3. With both
  // suppressed there are data rows alone.
  const Case cases[] = {
      {false, false, {0, 0, 0}, {1, 2, 3}}, {true, false, {0, 0, 0}, {2, 3, 3}},
      {false, true, {0, 0, 0}, {1, 3, 3}},  {true, true, {0, 0, 0}, {3, 3, 3}},
      {true, true, {0, 5, 0}, {0, 5, 0}},
      {true, true, {1, 0, 0}, {1, 0, 0}},  // a stored id of 1 is stored too
  };
  for (const Case& c : cases) {
    // The flags and the second stored id name the case. The last case is the one that differs from
    // its neighbours in its first id instead.
    SCOPED_TRACE(::testing::Message() << c.title_suppressed << c.header_suppressed << c.stored[1]);
    TableWriterFixture fixture(DwgVersion::AC1024);
    const std::uint64_t standard = fixture.document.text_styles.get("Standard")->handle;
    TableContentData content;
    content.name = "Content";
    content.description = "About";
    TableColumn column;
    column.name = "A";
    column.width = 2.5;
    column.custom_items.push_back({"key", value_of_kind(2)});
    content.columns.push_back(column);
    // The three rows are complete before a reference to a cell is taken below. Adding a row later
    // could move the rows and leave that reference dangling.
    for (std::int32_t id : c.stored) {
      TableRow row;
      row.style_id = id;
      row.height = 0.75;
      content.rows.push_back(row);
    }
    TableContentCell& cell = content.rows[0].cells.emplace_back();
    cell.state_flags = 4;
    cell.tooltip = "tip";
    cell.has_linked_data = true;
    cell.data_link = 0x70;
    cell.link_rows = 2;
    TableCellContent value_content;
    // The content types used here are 1 for a value, 2 for a field and 4 for a block. The type
    // decides which of the content's fields matter.
    value_content.content_type = 1;
    value_content.value = value_of_kind(4);
    value_content.value.text = "Hello";
    value_content.geometry = geometry_record(1);
    TableCellContent block_content;
    block_content.content_type = 4;
    block_content.block_record = 0x60;
    block_content.attributes.push_back({0x61, "attr", 3});
    // The format names its text style and has no handle. The spelling differs from the document's
    // "Standard" in case, so the check for the handle below shows that the name is looked up
    // without regard to case.
    block_content.format.text_style_name = "standard";
    block_content.geometry = geometry_record(2);
    // The contents are copied in at this point, so their formats and geometry must be finished
    // before it. Their order is also the order of the cell's geometry read back.
    cell.contents = {value_content, block_content};
    TableCellContent field_content;
    field_content.content_type = 2;
    field_content.field = 0x62;
    field_content.format.value_format = "%tc1";
    // The second row gets one cell and the third row stays without cells, so a cell count of zero
    // is part of the record too.
    content.rows[1].cells.push_back({});
    content.rows[1].cells[0].contents.push_back(field_content);
    content.object_handles = {0x62};
    content.merged_ranges.push_back({0, 0, 1, 0});
    content.table_style = 0x50;

    write_table_content(*fixture.writer, content, c.title_suppressed, c.header_suppressed);
    MergedReader reader = fixture.reader();
    const TableContentData back = DwgObjectReader::read_table_content(reader, 5);
    EXPECT_EQ(stream_error(reader), "");
    // A fatal check, since the loop below indexes three rows.
    ASSERT_EQ(back.rows.size(), 3u);
    for (std::size_t r = 0; r < 3; ++r) EXPECT_EQ(back.rows[r].style_id, c.written[r]) << r;
    EXPECT_EQ(back.name, "Content");
    EXPECT_EQ(back.description, "About");
    ASSERT_EQ(back.columns.size(), 1u);
    EXPECT_EQ(back.columns[0].custom_items, column.custom_items);
    // A column without a format comes back without one, not with a format full of defaults.
    EXPECT_EQ(back.columns[0].format, std::nullopt);
    ASSERT_EQ(back.rows[0].cells.size(), 1u);
    const TableContentCell& read = back.rows[0].cells[0];
    EXPECT_EQ(read.tooltip, "tip");
    EXPECT_EQ(read.data_link, std::optional<std::uint64_t>(0x70));
    EXPECT_EQ(read.link_rows, 2);
    ASSERT_EQ(read.contents.size(), 2u);
    EXPECT_EQ(read.contents[0].value.text, "Hello");
    // A default format with no format string is left out and reads as the defaults.
    EXPECT_EQ(read.contents[0].format, ContentFormat{});
    EXPECT_EQ(read.contents[1].block_record, std::optional<std::uint64_t>(0x60));
    EXPECT_EQ(read.contents[1].attributes, block_content.attributes);
    // The name has become the handle of the document's text style, the form in which DWG stores
    // it.
    EXPECT_EQ(read.contents[1].format.text_style, std::optional<std::uint64_t>(standard));
    // The cell's geometry comes from its contents.
    EXPECT_EQ(read.geometry, (std::vector<CellContentGeometry>{geometry_record(1), geometry_record(2)}));
    ASSERT_EQ(back.rows[1].cells.size(), 1u);
    EXPECT_EQ(back.rows[1].cells[0].contents.at(0).field, std::optional<std::uint64_t>(0x62));
    EXPECT_EQ(back.rows[1].cells[0].contents.at(0).format.value_format, "%tc1");
    // The field content was given no geometry and neither was its cell, so the reader must find
    // none.
    EXPECT_TRUE(back.rows[1].cells[0].geometry.empty());
    EXPECT_EQ(back.object_handles, content.object_handles);
    EXPECT_EQ(back.merged_ranges, content.merged_ranges);
    EXPECT_EQ(back.table_style, 0x50u);
  }
}

// A format whose every word differs from the others and needs a full BL:
// its margins, its four sides and a further border of edge 32.
TableFormat wide_format(std::uint32_t seed) {
  TableFormat format;
  // The seeds 1 to 4 used below give the style types 2 to 5, so the value is nonzero and different
  // in each format.
  format.style_type = static_cast<std::uint8_t>(1 + seed % 5);
  // The multipliers lie above 0xFFFF and differ by one from field to field. Seed 2 gives 0x20002
  // here and 0x20004 in the next line, so a word cut to 16 bits or written in its neighbour's
  // place does not compare equal.
  format.property_overrides = 0x10001 * seed;
  format.merge_flags = 0x10002 * seed;
  format.background_color = CadColor::index(static_cast<std::uint8_t>(10 + seed));
  format.background_fill = true;  // a background colour other than the special one reads as a fill
  format.content_layout_flags = 0x10003 * seed;
  format.content_property_overrides = 0x10004 * seed;
  format.content_property_flags = 0x10005 * seed;
  format.value_data_type = 0x10006 * seed;
  format.value_unit_type = 0x10007 * seed;
  format.value_format = "%lu" + std::to_string(seed);
  format.rotation = 0.25 * seed;
  format.block_scale = 1.5 + seed;
  format.alignment = 0x10008 * seed;
  format.content_color = CadColor::index(static_cast<std::uint8_t>(20 + seed));
  format.text_style = 0x40 + seed;
  format.text_height = 0.3 + seed;
  // Needed for the six margins below to be written; they hang on bit 0 of this word.
  format.margin_override_flags = 1;
  format.vertical_margin = 0.11 * seed;
  format.horizontal_margin = 0.12 * seed;
  format.bottom_margin = 0.13 * seed;
  format.right_margin = 0.14 * seed;
  format.horizontal_spacing = 0.15 * seed;
  format.vertical_spacing = 0.16 * seed;
  // The order top, right, bottom, left is that of the mask bits 1, 2, 4, 8.
  GridFormat* sides[] = {&format.top_border, &format.right_border, &format.bottom_border, &format.left_border};
  for (std::uint32_t i = 0; i < 4; ++i) {
    GridFormat& grid = *sides[i];
    grid.line_type = 0x50 + i;
    grid.double_line_spacing = 0.01 * (i + 1);
    grid.line_weight_kind = static_cast<std::uint16_t>(i);  // ByLayer, ByBlock, Default, explicit
    // The first three sides have no explicit weight and hold -1, -2 and -3 for the kinds 0, 1 and
    // 2. The left side has kind 3 and the weight 35.
    grid.line_weight = i == 3 ? 35 : static_cast<std::int16_t>(-1 - static_cast<int>(i));
    grid.color = CadColor::index(static_cast<std::uint8_t>(30 + i));
    grid.property_overrides = 0x20001 + i;
    grid.border_type = i == 1 ? 2 : 1;
    grid.invisible = i == 2;
  }
  // The further border is a copy of the top one with another override word, so a reader that
  // returned the top border in its place would fail the comparison.
  GridFormat extra = format.top_border;
  extra.property_overrides = 0x30003;
  format.extra_borders = {{32, extra}};
  // The mask has to name exactly the borders filled in above: 1 + 2 + 4 + 8 + 32 = 47. Bit 16
  // stays clear, so the reader must also cope with a gap before edge 32.
  format.border_mask = 1 | 2 | 4 | 8 | 32;
  return format;
}

// Every word of the table content comes back in its place: each past 16 bits
// and different from its neighbours, the formats of the column, the row, the
// cell and the table whole, a content format of wide words, merged ranges of
// four different indices.
TEST(TableContentWriter, EveryWordComesBackInItsPlace) {
  // The content is built with one column, one row and one cell, and each value that reads back in
  // another form is put right before the comparison. After that the whole structure must be equal,
  // so a word in the wrong place has nowhere to hide.
  TableWriterFixture fixture(DwgVersion::AC1032);
  TableContentData content;
  content.name = "Wide";
  content.description = "words";
  // The references taken from emplace_back here and below stay valid because no second element is
  // added to any of these vectors.
  TableColumn& column = content.columns.emplace_back();
  column.name = "A";
  column.custom_data = 0x10001;
  column.format = wide_format(1);
  column.style_id = 0x10002;
  column.width = 2.5;
  TableRow& row = content.rows.emplace_back();
  row.custom_data = 0x10003;
  row.format = wide_format(2);
  row.style_id = 0x10004;
  row.height = 0.75;
  TableContentCell& cell = row.cells.emplace_back();
  cell.state_flags = 0x10005;
  cell.tooltip = "tip";
  cell.custom_data = 0x10006;
  cell.has_linked_data = true;
  cell.data_link = 0x70;
  cell.link_rows = 0x10007;
  cell.link_columns = 0x10008;
  cell.link_value = 0x10009;
  TableCellContent& block = cell.contents.emplace_back();
  block.content_type = 4;
  block.block_record = 0x60;
  block.attributes.push_back({0x61, "attr", 0x1000A});
  ContentFormat& format = block.format;
  format.override_flags = 0x1000B;
  format.property_flags = 0x1000C;
  format.value_data_type = 0x1000D;
  format.value_unit_type = 0x1000E;
  format.value_format = "%.3f";
  format.rotation = 0.5;
  format.block_scale = 2.0;
  format.alignment = 0x1000F;
  format.color = CadColor::index(3);
  format.text_style = 0x44;
  format.text_style_name = "Standard";  // the stored handle comes first
  format.text_height = 0.25;
  cell.format = wide_format(3);
  cell.style_id = 0x10010;
  cell.geometry_flags = 0x10011;
  cell.geometry_width = 10.0;
  cell.geometry_height = 5.0;
  cell.geometry_object = 0x5A;
  CellContentGeometry geometry = geometry_record(1);
  // A word past 16 bits, where geometry_record gives 9. It is set before the record is copied to
  // the cell, to its first geometry and to the block content.
  geometry.word = 0x10012;
  cell.geometry = {geometry};
  // The reader fills the list, the count and the first geometry from the same records. All three
  // are set alike here, or the comparison of the whole would fail.
  cell.geometry_count = 1;
  cell.first_geometry = geometry;
  block.geometry = geometry;
  // The second handle is 0 and has to survive as an entry. Dropping it would shorten the list.
  content.object_handles = {0x62, 0};
  content.table_format = wide_format(4);
  content.merged_ranges.push_back({1, 2, 3, 4});
  content.table_style = 0x50;
  // Margins are written on bit 0 of the margin flags alone.
  content.rows[0].format->margin_override_flags = 2;

  write_table_content(*fixture.writer, content, false, false);
  MergedReader reader = fixture.reader();
  const TableContentData back = DwgObjectReader::read_table_content(reader, 5);
  // What the DWG form does not carry reads as the defaults.
  content.rows[0].cells[0].contents[0].format.text_style_name.clear();
  TableFormat& row_format = *content.rows[0].format;
  row_format.margin_override_flags = 0;
  // These are the margins a format has when none are stored: 0.06 for the four sides and 0 for the
  // two spacings.
  row_format.vertical_margin = row_format.horizontal_margin = row_format.bottom_margin = row_format.right_margin = 0.06;
  row_format.horizontal_spacing = row_format.vertical_spacing = 0.0;
  EXPECT_EQ(stream_error(reader), "");
  ASSERT_EQ(back.rows.size(), 1u);
  ASSERT_EQ(back.rows[0].cells.size(), 1u);
  ASSERT_EQ(back.columns.size(), 1u);
  // The parts are compared before the whole, so that a failure points to the column, the contents,
  // the cell or the row and not just to the entire content.
  EXPECT_EQ(back.columns[0], content.columns[0]);
  EXPECT_EQ(back.rows[0].cells[0].contents, content.rows[0].cells[0].contents);
  EXPECT_EQ(back.rows[0].cells[0], content.rows[0].cells[0]);
  EXPECT_EQ(back.rows[0], content.rows[0]);
  EXPECT_EQ(back.table_format, content.table_format);
  EXPECT_EQ(back, content);
}

// A content format that differs from the defaults in one field alone is
// written and reads back with that field.
TEST(TableContentWriter, AContentFormatDifferingInOneFieldIsWritten) {
  // The two zero cases matter most: a block scale or text height of 0 is a value of its own and
  // must not be taken for an unset field, or the format would be left out and read back with the
  // defaults.
  const std::vector<std::pair<const char*, std::function<void(ContentFormat&)>>> cases = {
      {"block scale 0", [](ContentFormat& f) { f.block_scale = 0.0; }},
      {"text height 0", [](ContentFormat& f) { f.text_height = 0.0; }},
      {"rotation", [](ContentFormat& f) { f.rotation = 0.5; }},
      {"colour", [](ContentFormat& f) { f.color = CadColor::index(2); }},
      {"alignment", [](ContentFormat& f) { f.alignment = 0x10001; }},
  };
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    TableWriterFixture fixture(DwgVersion::AC1024);
    TableContentData content;
    TableContentCell& cell = content.rows.emplace_back().cells.emplace_back();
    TableCellContent& field = cell.contents.emplace_back();
    // A field content carries the format, since it needs no more than a handle and adds no value
    // data to the record.
    field.content_type = 2;
    field.field = 0x62;
    change(field.format);
    write_table_content(*fixture.writer, content, false, false);
    MergedReader reader = fixture.reader();
    const TableContentData back = DwgObjectReader::read_table_content(reader, 5);
    EXPECT_EQ(stream_error(reader), "");
    ASSERT_EQ(back.rows.size(), 1u);
    ASSERT_EQ(back.rows[0].cells.size(), 1u);
    ASSERT_EQ(back.rows[0].cells[0].contents.size(), 1u);
    // The full comparison shows two things: the changed field came back, and the others still have
    // their defaults.
    EXPECT_EQ(back.rows[0].cells[0].contents[0].format, field.format);
  }
}

// The ACAD_TABLE model in the content form: each value, format and cell
// field goes to the content field of its name.
TEST(TableContentForm, ModelFieldsGoToTheirContentFields) {
  // Values: the data and unit kinds keep a single bit up to 512 and 32; a
  // long value without a number takes its integer.
  struct ValueCase {
    // Pairs the type and unit words of the entity model with the decoded kinds expected for them.
    std::int32_t data_type;
    std::int32_t unit_type;
    std::uint16_t data_kind;
    std::uint8_t unit_kind;
  };
  // 512 and 32 are the highest bits kept. 1024 and 64 are single bits too but lie past the limit,
  // and 6 and 3 have two bits set, so those four give the kind 0. The raw type word is kept in
  // every case.
  for (const ValueCase c : {ValueCase{512, 32, 512, 32}, ValueCase{1024, 64, 0, 0}, ValueCase{6, 3, 0, 0},
                            ValueCase{1, 16, 1, 16}}) {
    SCOPED_TRACE(c.data_type);
    TableCellValue value;
    value.flags = 0x10001;
    value.data_type = c.data_type;
    value.unit_type = c.unit_type;
    value.integer = 42;
    value.data_size = 3;
    value.data_bytes = {1, 2, 3};
    const CellValue out = content_value_of(value);
    EXPECT_EQ(out.flags, 0x10001u);
    EXPECT_EQ(out.raw_data_type, static_cast<std::uint32_t>(c.data_type));
    EXPECT_EQ(out.data_kind, c.data_kind);
    EXPECT_EQ(out.unit_kind, c.unit_kind);
    // The model's number was never set. Kind 1 takes the integer 42 as its number, and the other
    // kinds leave the number at 0 although the integer is there.
    EXPECT_EQ(out.number, c.data_kind == 1 ? 42.0 : 0.0);
    EXPECT_EQ(out.data_size, 3);
  }

  // A format: its six entries are the four sides and the edges 16 and 32.
  TableEntityFormat format;
  // The first handle of the entity's format is its text style, checked below in the record.
  format.handles[0] = 0x31;
  format.property_flags = 0x10002;
  format.alignment = 0x10003;
  format.background_color = CadColor::index(4);
  format.content_color = CadColor::index(5);
  format.text_height = 0.3;
  format.rotation = 0.5;
  format.block_scale = 2.5;
  // The first four entries are in the order of the weight kinds, so the kind expected for side i
  // below is simply i.
  const LineWeight weights[] = {LineWeight::by_layer(), LineWeight::by_block(), LineWeight::by_default(),
                                LineWeight::of(35),      LineWeight::of(50),    LineWeight::of(70)};
  for (std::size_t i = 0; i < 6; ++i) {
    TableFormatEntry entry;
    entry.handle = 0x50 + i;
    entry.flags = static_cast<std::int32_t>(0x20000 + i);
    entry.color = CadColor::index(static_cast<std::uint8_t>(10 + i));
    entry.line_weight = weights[i];
    // Hides the third entry alone, which is the bottom side.
    entry.visible = i != 2;
    format.entries.push_back(entry);
  }
  const TableFormat record = format_record_of(format);
  EXPECT_EQ(record.text_style, std::optional<std::uint64_t>(0x31));
  EXPECT_EQ(record.property_overrides, 0x10002u);
  EXPECT_EQ(record.alignment, 0x10003u);
  EXPECT_EQ(record.background_color, CadColor::index(4));
  EXPECT_EQ(record.content_color, CadColor::index(5));
  EXPECT_EQ(record.text_height, 0.3);
  EXPECT_EQ(record.rotation, 0.5);
  EXPECT_EQ(record.block_scale, 2.5);
  // Six entries set six bits: 1 + 2 + 4 + 8 + 16 + 32 = 63, or 0x3F.
  EXPECT_EQ(record.border_mask, 0x3Fu);
  const GridFormat* sides[] = {&record.top_border, &record.right_border, &record.bottom_border,
                               &record.left_border};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sides[i]->line_type, std::optional<std::uint64_t>(0x50 + i));
    EXPECT_EQ(sides[i]->property_overrides, 0x20000u + i);
    EXPECT_EQ(sides[i]->color, CadColor::index(static_cast<std::uint8_t>(10 + i)));
    EXPECT_EQ(sides[i]->line_weight_kind, i);  // ByLayer, ByBlock, Default, explicit
    EXPECT_EQ(sides[i]->invisible, i == 2);
  }
  ASSERT_EQ(record.extra_borders.size(), 2u);
  EXPECT_EQ(record.extra_borders[0].edge, 16u);
  EXPECT_EQ(record.extra_borders[1].edge, 32u);
  // The last entry, at index 5, has edge 32 and the weight 70. The entry before it has edge 16, so
  // the order of the entries is kept.
  EXPECT_EQ(record.extra_borders[1].format.line_weight, 70);

  // Cells: a block cell's first content is its block, with the cell's
  // rotation, scale and attributes; a second content is a value without them.
  TableEntity table;
  TableRowOrColumn& column = table.columns.emplace_back();
  column.size = 4.5;
  // A handle with a key in the model becomes a custom item whose value has type 64, the handle
  // type, as checked below.
  column.custom_data = {{"key", 0x90}};
  TableRowOrColumn& row = table.rows.emplace_back();
  row.size = 1.25;
  // Each cell reference is used only until the next emplace_back on the row, which may move the
  // cells. Code added here must finish one cell before it starts the next.
  TableCell& block = row.cells.emplace_back();
  block.cell_type = 2;
  block.flags = 0x21;
  block.block_handle = 0x60;
  block.rotation = 0.75;
  block.block_scale = 1.5;
  block.attributes.push_back({0x61, 7, "attr"});
  CellContent first;
  first.format_override_flags = 0x20;
  first.value_type = 4;
  first.text_height = 0.2;
  // Copies the override flags, value type and text height of the first content, so what differs in
  // the result comes from the position of the content and its own value.
  CellContent second = first;
  second.value.data_type = 4;
  second.value.text = "two";
  CellContent third;
  third.has_block_reference = 1;  // a further block content: no block record of its own
  block.contents = {first, second, third};
  TableCell& text = row.cells.emplace_back();
  text.text = "plain";
  text.block_scale = 2.0;  // a value content takes no block scale
  TableCell& bare_block = row.cells.emplace_back();
  bare_block.cell_type = 2;
  bare_block.block_handle = 0x63;
  // The cell's one field handle is its first content's; a second content
  // keeps its value.
  TableCell& field = row.cells.emplace_back();
  // The cell has one field handle for two contents. The first becomes a field content, and the
  // second stays a value content with the text "two".
  field.field_handle = 0x64;
  field.contents = {second, second};
  table.merged_ranges.push_back({1, 2, 3, 4});
  table.table_style_handle = 0x50;
  const TableContentData content = table_content_of(table);
  ASSERT_EQ(content.columns.size(), 1u);
  EXPECT_EQ(content.columns[0].width, 4.5);
  ASSERT_EQ(content.columns[0].custom_items.size(), 1u);
  EXPECT_EQ(content.columns[0].custom_items[0].value.raw_data_type, 64u);
  EXPECT_EQ(content.columns[0].custom_items[0].value.object_handle, std::optional<std::uint64_t>(0x90));
  ASSERT_EQ(content.rows.size(), 1u);
  ASSERT_EQ(content.rows[0].cells.size(), 4u);
  const TableContentCell& field_cell = content.rows[0].cells[3];
  ASSERT_EQ(field_cell.contents.size(), 2u);
  EXPECT_EQ(field_cell.contents[0].content_type, 2);
  EXPECT_EQ(field_cell.contents[0].field, std::optional<std::uint64_t>(0x64));
  EXPECT_EQ(field_cell.contents[1].content_type, 1);
  EXPECT_EQ(field_cell.contents[1].value.text, "two");
  const TableContentCell& cell = content.rows[0].cells[0];
  EXPECT_EQ(cell.state_flags, 0x21);
  ASSERT_EQ(cell.contents.size(), 3u);
  EXPECT_EQ(cell.contents[0].content_type, 4);
  EXPECT_EQ(cell.contents[0].block_record, std::optional<std::uint64_t>(0x60));
  // The attribute's fields stand in another order in the two models: handle, index, text in the
  // entity and handle, text, index in the content.
  EXPECT_EQ(cell.contents[0].attributes, (std::vector<ContentAttribute>{{0x61, "attr", 7}}));
  EXPECT_EQ(cell.contents[0].format.override_flags, 0x20);
  EXPECT_EQ(cell.contents[0].format.value_data_type, 4);
  EXPECT_EQ(cell.contents[0].format.rotation, 0.75);
  EXPECT_EQ(cell.contents[0].format.block_scale, 1.5);
  EXPECT_EQ(cell.contents[1].content_type, 1);
  EXPECT_EQ(cell.contents[1].block_record, std::nullopt);
  EXPECT_TRUE(cell.contents[1].attributes.empty());
  // The second content gets neutral values, rotation 0 and scale 1, and not the 0.75 and 1.5 of
  // the cell, which belong to the block alone.
  EXPECT_EQ(cell.contents[1].format.rotation, 0.0);
  EXPECT_EQ(cell.contents[1].format.block_scale, 1.0);
  EXPECT_EQ(cell.contents[1].value.text, "two");
  EXPECT_EQ(cell.contents[2].content_type, 4);
  EXPECT_EQ(cell.contents[2].block_record, std::nullopt);
  // A text cell without contents holds its text as a text value (data type 4).
  ASSERT_EQ(content.rows[0].cells[1].contents.size(), 1u);
  EXPECT_EQ(content.rows[0].cells[1].contents[0].value.raw_data_type, 4u);
  EXPECT_EQ(content.rows[0].cells[1].contents[0].value.text, "plain");
  EXPECT_EQ(content.rows[0].cells[1].contents[0].format.text_height, 0.18);
  EXPECT_EQ(content.rows[0].cells[1].contents[0].format.block_scale, 1.0);
  // A block cell without contents gets its block with the default text height.
  ASSERT_EQ(content.rows[0].cells[2].contents.size(), 1u);
  EXPECT_EQ(content.rows[0].cells[2].contents[0].block_record, std::optional<std::uint64_t>(0x63));
  EXPECT_EQ(content.rows[0].cells[2].contents[0].format.text_height, 0.18);
  EXPECT_EQ(content.merged_ranges, (std::vector<CellRange>{{1, 2, 3, 4}}));
  EXPECT_EQ(content.table_style, 0x50u);
}

// A cell has geometry when any one geometry field is set, and without records
// of its own or of its contents it writes the one kept from older data.
TEST(TableContentWriter, OneGeometryFieldMakesTheGeometryWritten) {
  // Each case sets one field and leaves the others at their defaults, so a writer that tests too
  // few fields before it writes the geometry fails in the case of the forgotten one.
  const std::vector<std::pair<const char*, std::function<void(TableContentCell&)>>> cases = {
      {"flags", [](TableContentCell& c) { c.geometry_flags = 0x10001; }},
      {"width", [](TableContentCell& c) { c.geometry_width = 2.5; }},
      {"height", [](TableContentCell& c) { c.geometry_height = 1.5; }},
      {"object", [](TableContentCell& c) { c.geometry_object = 0x5A; }},
      {"older record", [](TableContentCell& c) { c.first_geometry = geometry_record(3); }},
  };
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    TableWriterFixture fixture(DwgVersion::AC1024);
    TableContentData content;
    TableContentCell& cell = content.rows.emplace_back().cells.emplace_back();
    // The cell has no contents, so nothing but the changed field can cause geometry to be written.
    change(cell);
    write_table_content(*fixture.writer, content, false, false);
    MergedReader reader = fixture.reader();
    const TableContentData back = DwgObjectReader::read_table_content(reader, 5);
    EXPECT_EQ(stream_error(reader), "");
    ASSERT_EQ(back.rows.size(), 1u);
    ASSERT_EQ(back.rows[0].cells.size(), 1u);
    const TableContentCell& read = back.rows[0].cells[0];
    EXPECT_EQ(read.geometry_flags, cell.geometry_flags);
    EXPECT_EQ(read.geometry_width, cell.geometry_width);
    EXPECT_EQ(read.geometry_height, cell.geometry_height);
    EXPECT_EQ(read.geometry_object, cell.geometry_object);
    // Compared in every case, so the record from older data has to return in the last case and
    // must not appear from nowhere in the other four.
    EXPECT_EQ(read.first_geometry, cell.first_geometry);
  }
}

// -- ACAD_TABLE records ---------------------------------------------------------------

TableCell legacy_text_cell(const std::string& text) {
  // Holds the text twice, in the cell and in its first content as a type 4 value, because the
  // record forms take it from different places. The height 0.18 is that of a content without an
  // override.
  TableCell cell;
  CellContent content;
  content.value.data_type = 4;
  content.value.text = text;
  content.text_height = 0.18;
  cell.contents.push_back(content);
  cell.text = text;
  return cell;
}

// The override word of the grid form for a cell without one of its own, from
// its format's property flags (alignment 0x10, content colour 0x20, text
// style 0x40, text height 0x80, background colour 0x200) and its first
// content's overrides (colour, text style and height only); a cell's own
// word is kept as it is. The content's colour wins over the cell's.
TEST(AcadTableWriter, LegacyOverrideWordFromTheCellsFormats) {
  // own_word is the cell's stored word, property_flags the word of an optional format and
  // content_flags the overrides of the first content. word is the result in the bits of the grid
  // form, which are numbered differently.
  struct Case {
    const char* name;
    std::int32_t own_word;
    std::optional<std::int32_t> property_flags;
    std::uint32_t content_flags;
    std::uint32_t word;
    bool colour_of_content;
  };
  // In the second case 0x200 becomes 0x4 and 0x20 becomes 0x8, together 0xC. In the third the
  // content has 0x20 and 0x10, but alignment is no override of a content, so 0x8 alone remains. In
  // the first the stored 0x100 hides both sources.
  const Case cases[] = {
      {"own word", 0x100, 0x10, 0x20, 0x100, false},
      {"background and content colour", 0, 0x200 | 0x20, 0, 0x4 | 0x8, false},
      {"content colour, alignment not a content override", 0, std::nullopt, 0x20 | 0x10, 0x8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableCell cell = legacy_text_cell("x");
    cell.override_flags = c.own_word;
    // The cell has colour 1 and its content colour 2, so the result tells which of them was
    // chosen.
    cell.content_color = CadColor::index(1);
    cell.contents[0].content_color = CadColor::index(2);
    cell.contents[0].format_override_flags = c.content_flags;
    // Without property flags the cell has no format at all, which is a different input from a
    // format whose flags are 0.
    if (c.property_flags) cell.format.emplace().property_flags = *c.property_flags;
    const LegacyCellOverrides out = legacy_cell_overrides_of(cell);
    EXPECT_EQ(out.flags, c.word);
    // The colour comes as a pointer, so a fatal check guards the dereference in the next line.
    ASSERT_NE(out.content_color, nullptr);
    EXPECT_EQ(*out.content_color, c.colour_of_content ? CadColor::index(2) : CadColor::index(1));
  }
}

// Writes one table with six kinds of cell in every version and compares what both record forms
// keep. The checks after the continue are for the grid form alone, since it is the one that stores
// the override words of cells and table.
TEST(AcadTableWriter, EveryRecordFormReadsBack) {
  for (DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                             DwgVersion::AC1027, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    // Version classes up to 4 write the grid form, later ones the content form. AC1021 is the last
    // version of the grid form.
    const bool legacy = dwg_version_class(version) <= 4;
    CadDocument document = new_document();
    BlockRecord table_block = BlockRecord::named("*T1");
    // The record needs its handles before it is added, and its own handle is saved as well,
    // because the record is moved into the document and must not be used afterwards.
    table_block.handle = document.take_handle();
    table_block.block_entity = document.take_handle();
    table_block.end_block_entity = document.take_handle();
    const std::uint64_t table_block_handle = table_block.handle;
    ASSERT_TRUE(document.block_records.add(std::move(table_block)).ok());
    const std::uint64_t standard = document.text_styles.get("Standard")->handle;

    TableEntity table = TableEntity::make(Vector3{1, 2, 0}, 2, 3);
    // Written in lower case while the block is called "*T1". The block handle checked after
    // reading shows that the name is found without regard to case.
    table.block_name = "*t1";
    // A direction off the X axis whose two components differ, so that an axis
    // written in the other's place shows in both record forms.
    table.horizontal_direction = Vector3{0.6, 0.8, 0.0};
    table.columns[0].size = 3.0;
    table.columns[1].size = 4.5;
    table.columns[2].size = 2.0;
    table.rows[0].size = 0.8;
    table.rows[1].size = 1.2;
    table.rows[0].cells[0] = legacy_text_cell("Hello");
    // A cell with neither text nor contents, between two filled ones. If the writer gave it a
    // wrong length, the cell after it would be misread.
    table.rows[0].cells[1] = TableCell{};
    table.rows[0].cells[1].contents.clear();
    TableCell& block = table.rows[1].cells[0];
    block = TableCell{};
    block.cell_type = 2;
    block.block_handle = table_block_handle;
    block.block_scale = 2.0;
    block.attributes.push_back({0x61, 4, "val"});
    CellContent block_content;
    block_content.has_block_reference = 1;
    block.contents.push_back(block_content);
    TableCell& styled = table.rows[1].cells[1];
    styled = legacy_text_cell("Styled");
    // Alignment, text style, text height and the weight of the top border. The weight bits run
    // from 0x400 for the top to 0x2000 for the left side.
    styled.override_flags = 0x1 | 0x10 | 0x20 | 0x400;
    styled.text_style_handle = standard;
    styled.alignment = 5;
    styled.text_height = 0.3;
    styled.borders[0] = {CadColor::by_block(), LineWeight::of(25), true};
    // A cell as table content gives it: no override word, the overrides in
    // its format's property flags and its first content's format, a hidden
    // left border.
    TableCell& from_content = table.rows[0].cells[2];
    from_content = legacy_text_cell("Content");
    from_content.contents[0].format_override_flags = 0x40 | 0x80;
    from_content.contents[0].text_style_handle = standard;
    // Differs from the 0.25 of the cell and its format on purpose: both forms must return 0.35 for
    // the content, and the grid form for the cell too.
    from_content.contents[0].text_height = 0.35;
    from_content.contents[0].value_type = 4;
    from_content.alignment = 4;
    from_content.text_height = 0.25;
    from_content.borders[3] = {CadColor::index(2), LineWeight::of(30), false};
    TableEntityFormat& content_format = from_content.format.emplace();
    content_format.property_flags = 0x10 | 0x80;
    content_format.alignment = 4;
    content_format.text_height = 0.25;
    // Borders are found by position, so four entries are needed to reach index 3, the left side.
    content_format.entries.resize(4);
    content_format.entries[3] = {std::nullopt, 0, CadColor::index(2), LineWeight::of(30), false};
    // A cell with its own override word and a hidden bottom border.
    TableCell& hidden = table.rows[1].cells[2];
    hidden = legacy_text_cell("Hidden");
    // Both bits belong to the bottom border. Colour bits start at 0x40 and weight bits at 0x400
    // for the top, so two sides further on they are 0x100 and 0x1000.
    hidden.override_flags = 0x100 | 0x1000;
    hidden.borders[2] = {CadColor::index(6), LineWeight::of(50), false};
    TableOverrides& overrides = table.overrides.emplace();
    // One bit for each of the two colours below. The list holds values only for bits that are set,
    // so the number of colours has to match.
    overrides.flags = 0x20 | 0x80;
    overrides.content_colors = {CadColor::index(1), CadColor::index(5)};
    // Two bits are set but one colour is given. The writer fills the missing one with ByBlock, so
    // the list read back has two entries, colour 3 and ByBlock.
    table.border_color_override_flags = 0b101;
    table.border_colors = std::vector<CadColor>{CadColor::index(3)};

    // The entity gets a copy of the table, so the local one stays available as the reference for
    // the checks.
    auto added = document.add_entity(CadEntity(table));
    ASSERT_TRUE(added.ok());
    const std::uint64_t handle = added.value();
    const ReadBack back = write_and_read_back(document, version);
    EXPECT_EQ(back.outcome.records_skipped, 0u);
    for (const ReaderDiagnostic& issue : back.outcome.issues.entries) {
      // Each diagnostic of the reader becomes a failure with its own text, so a record that is
      // read but complained about does not pass.
      ADD_FAILURE() << issue.code << ": " << issue.message;
    }
    const CadEntity* entity = back.document.entity(handle);
    ASSERT_NE(entity, nullptr);
    const TableEntity* read = entity->get_if<TableEntity>();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->insertion_point, table.insertion_point);
    EXPECT_EQ(read->horizontal_direction, table.horizontal_direction);
    EXPECT_EQ(read->block_record_handle, std::optional<std::uint64_t>(table_block_handle));
    ASSERT_EQ(read->columns.size(), 3u);
    EXPECT_DOUBLE_EQ(read->columns[1].size, 4.5);
    ASSERT_EQ(read->rows.size(), 2u);
    EXPECT_DOUBLE_EQ(read->rows[1].size, 1.2);
    ASSERT_EQ(read->rows[0].cells.size(), 3u);
    ASSERT_EQ(read->rows[1].cells.size(), 3u);
    EXPECT_EQ(read->rows[0].cells[0].text, "Hello");
    EXPECT_EQ(read->rows[0].cells[1].text, "");
    // A cell without content comes back without one, also from the forms
    // that end every cell with a value.
    EXPECT_TRUE(read->rows[0].cells[1].contents.empty());
    EXPECT_FALSE(read->rows[0].cells[1].value.has_value());
    // The first content's own text style and height, in either form.
    const TableCell& content_back = read->rows[0].cells[2];
    EXPECT_EQ(content_back.text, "Content");
    ASSERT_FALSE(content_back.contents.empty());
    // Just the two bits for text style and height are tested, since other override bits may be
    // added on the way through the grid form.
    EXPECT_EQ(content_back.contents[0].format_override_flags & 0xC0u, 0xC0u);
    EXPECT_EQ(content_back.contents[0].text_style_handle, std::optional<std::uint64_t>(standard));
    EXPECT_DOUBLE_EQ(content_back.contents[0].text_height, 0.35);
    EXPECT_FALSE(content_back.borders[3].visible);
    EXPECT_EQ(content_back.borders[3].line_weight, LineWeight::of(30));
    EXPECT_EQ(content_back.alignment, 4);
    EXPECT_EQ(read->rows[1].cells[1].text, "Styled");
    const TableCell& block_back = read->rows[1].cells[0];
    EXPECT_EQ(block_back.cell_type, 2);
    EXPECT_EQ(block_back.block_handle, std::optional<std::uint64_t>(table_block_handle));
    EXPECT_DOUBLE_EQ(block_back.block_scale, 2.0);
    ASSERT_EQ(block_back.attributes.size(), 1u);
    EXPECT_EQ(block_back.attributes[0].value, "val");
    EXPECT_EQ(block_back.attributes[0].attdef_handle, std::optional<std::uint64_t>(0x61));
    if (!legacy) continue;
    // The grid form keeps the cell and table overrides.
    const TableCell& styled_back = read->rows[1].cells[1];
    // The word has to come back unchanged, because the cell had one of its own and nothing is
    // derived from its format.
    EXPECT_EQ(styled_back.override_flags, styled.override_flags);
    EXPECT_EQ(styled_back.alignment, 5);
    EXPECT_EQ(styled_back.borders[0].line_weight, LineWeight::of(25));
    EXPECT_TRUE(styled_back.borders[0].visible);
    EXPECT_DOUBLE_EQ(styled_back.text_height, 0.3);
    EXPECT_EQ(styled_back.text_style_handle, std::optional<std::uint64_t>(standard)) << "the cell's own text style";
    // The content had no override flags when written. The cell's own style and height, 0x10 and
    // 0x20 in the grid word, come back as 0x40 and 0x80 on its content.
    EXPECT_EQ(styled_back.contents.at(0).format_override_flags, 0x40u | 0x80u) << "text style and height";
    EXPECT_DOUBLE_EQ(styled_back.contents.at(0).text_height, 0.3);
    // The override word a content cell gives: alignment, text style, text
    // height, the left border's colour and weight; the content's height wins.
    EXPECT_EQ(content_back.override_flags, 0x1 | 0x10 | 0x20 | 0x200 | 0x2000);
    EXPECT_DOUBLE_EQ(content_back.text_height, 0.35);
    EXPECT_EQ(content_back.text_style_handle, std::optional<std::uint64_t>(standard));
    EXPECT_EQ(content_back.borders[3].color, CadColor::index(2));
    const TableCell& hidden_back = read->rows[1].cells[2];
    EXPECT_EQ(hidden_back.override_flags, hidden.override_flags);
    EXPECT_FALSE(hidden_back.borders[2].visible);
    EXPECT_EQ(hidden_back.borders[2].line_weight, LineWeight::of(50));
    EXPECT_EQ(hidden_back.borders[2].color, CadColor::index(6));
    // The word names the bottom border alone, so the top one must keep its default and not turn
    // hidden as well.
    EXPECT_TRUE(hidden_back.borders[0].visible);
    ASSERT_TRUE(read->overrides.has_value());
    EXPECT_EQ(read->overrides->content_colors, overrides.content_colors);
    EXPECT_EQ(read->border_colors, (std::optional<std::vector<CadColor>>{{CadColor::index(3), CadColor::by_block()}}));
  }
}

// The table-level override lists past the content colours, written in bit
// order, each taking its list's values in order: fill switches, background
// colours, alignments, text styles and text heights of the title and data rows.
TEST(AcadTableWriter, TableOverrideListsReadBackInBitOrder) {
  for (DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1021}) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    document.version = version;
    const std::uint64_t standard = document.text_styles.get("Standard")->handle;
    TableEntity table = TableEntity::make({0, 0, 0}, 1, 1);
    TableOverrides& overrides = table.overrides.emplace();
    // The bits come in threes for title, header and data rows, and the header bit is left out of
    // each group. 0x100 and 0x400 switch the two fills, 0x800 and 0x2000 the two background
    // colours, and so on, so a list indexed by row kind and not by set bits would fail.
    overrides.flags = 0x100 | 0x400 | 0x800 | 0x2000 | 0x4000 | 0x10000 | 0x20000 | 0x80000 | 0x100000 | 0x400000;
    overrides.fill_enabled = {true, false};
    overrides.background_colors = {CadColor::index(3), CadColor::index(4)};
    // The two values differ, as in the lists of fills, colours and heights, so a reversed order
    // would show.
    overrides.alignments = {5, 9};
    overrides.text_style_handles = {standard, standard};
    overrides.text_heights = {0.25, 0.5};
    auto added = document.add_entity(CadEntity(table));
    ASSERT_TRUE(added.ok());
    const auto read = read_back_entity<TableEntity>(document, added.value(), version);
    ASSERT_TRUE(read.overrides.has_value());
    const TableOverrides& o = *read.overrides;
    EXPECT_EQ(o.flags, overrides.flags);
    EXPECT_EQ(o.fill_enabled, overrides.fill_enabled);
    EXPECT_EQ(o.background_colors, overrides.background_colors);
    EXPECT_EQ(o.alignments, overrides.alignments);
    EXPECT_EQ(o.text_style_handles, overrides.text_style_handles);
    EXPECT_EQ(o.text_heights, overrides.text_heights);
  }
}

// A content-form table keeps the header values and break settings it was
// read with and writes them back; a flow direction other than 2 or 4 reads as 1.
TEST(AcadTableWriter, ContentFormKeepsItsHeaderAndBreakSettings) {
  struct Case {
    DwgVersion version;
    std::uint8_t flow_written;
    std::uint8_t flow_read;
  };
  // Flow 4 and 2 come back as they are, while 3 is not a known direction and is read as 1.
  for (const Case& c : {Case{DwgVersion::AC1024, 4, 4}, Case{DwgVersion::AC1027, 2, 2}, Case{DwgVersion::AC1032, 3, 1}}) {
    SCOPED_TRACE(static_cast<int>(c.version));
    CadDocument document = new_document();
    BlockRecord table_block = BlockRecord::named("*T1");
    table_block.handle = document.take_handle();
    table_block.block_entity = document.take_handle();
    table_block.end_block_entity = document.take_handle();
    const std::uint64_t table_block_handle = table_block.handle;
    ASSERT_TRUE(document.block_records.add(std::move(table_block)).ok());
    TableEntity table = TableEntity::make(Vector3{1, 2, 0}, 1, 2);
    table.block_name = "*T1";
    table.table_version = 4;
    // Points to the block record because that object exists in the document, so the handle has
    // something to refer to.
    table.header_handle = table_block_handle;
    // Values past a short (the BS word past a byte), so that a field written
    // at another width shows.
    table.header_value = 70007;
    table.header_flag = true;
    table.header_value_2 = 70009;
    // 300 does not fit into a byte: a field written one byte wide would come back as 44.
    table.content_word = 300;
    table.break_option_flags = 0x10005;
    table.break_flow_direction = c.flow_written;
    table.break_spacing = 0.75;
    table.break_heights = {{Vector3{1, 2, 3}, 4.5, 0x10002}, {Vector3{-1, 0, 0}, 8.0, 0}};
    // The second range runs to 70300, beyond 16 bits, and each entry has its own vector, so
    // swapped ranges or shortened row numbers are noticed.
    table.break_row_ranges = {{Vector3{0, 1, 0}, 0, 3}, {Vector3{0, 2, 0}, 70000, 70300}};
    auto added = document.add_entity(CadEntity(table));
    ASSERT_TRUE(added.ok());
    const ReadBack back = write_and_read_back(document, c.version);
    EXPECT_EQ(back.outcome.records_skipped, 0u);
    const CadEntity* entity = back.document.entity(added.value());
    ASSERT_NE(entity, nullptr);
    const TableEntity* read = entity->get_if<TableEntity>();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->table_version, 4);
    EXPECT_EQ(read->header_handle, std::optional<std::uint64_t>(table_block_handle));
    EXPECT_EQ(read->header_value, 70007u);
    // The two header fields depend on the version: AC1024 stores the flag, and later versions
    // store the second value in its stead. The field that is not stored reads as false or 0.
    EXPECT_EQ(read->header_flag, c.version == DwgVersion::AC1024);
    EXPECT_EQ(read->header_value_2, c.version == DwgVersion::AC1024 ? 0u : 70009u);
    EXPECT_EQ(read->content_word, 300);
    EXPECT_EQ(read->break_option_flags, 0x10005u);
    EXPECT_EQ(read->break_flow_direction, c.flow_read);
    EXPECT_EQ(read->break_spacing, 0.75);
    EXPECT_EQ(read->break_heights, table.break_heights);
    EXPECT_EQ(read->break_row_ranges, table.break_row_ranges);
  }
  // Without break data the table writes none and reads back the defaults,
  // its row ranges still kept.
  CadDocument document = new_document();
  BlockRecord table_block = BlockRecord::named("*T1");
  table_block.handle = document.take_handle();
  table_block.block_entity = document.take_handle();
  table_block.end_block_entity = document.take_handle();
  ASSERT_TRUE(document.block_records.add(std::move(table_block)).ok());
  TableEntity table = TableEntity::make(Vector3{0, 0, 0}, 1, 1);
  table.block_name = "*T1";
  // A flow direction by itself does not count as break data, so the 4 is not written and reads
  // back as 1.
  table.break_flow_direction = 4;
  table.break_row_ranges = {{Vector3{0, 1, 0}, 1, 2}};
  auto added = document.add_entity(CadEntity(table));
  ASSERT_TRUE(added.ok());
  const ReadBack back = write_and_read_back(document, DwgVersion::AC1027);
  const TableEntity* read = back.document.entity(added.value())->get_if<TableEntity>();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->break_flow_direction, 1);
  EXPECT_TRUE(read->break_heights.empty());
  EXPECT_EQ(read->break_row_ranges, table.break_row_ranges);
}

// Tables read from DXF pairs and written in the grid form: a border set that a
// later 0 switched off comes back off, not on with made-up values from the
// flag word its first group left; a set that is on keeps its flags and values.
// The table's own stored word without an override set writes no overrides.
TEST(AcadTableWriter, BorderOverrideSetsFollowTheirSwitches) {
  struct Case {
    const char* name;
    // The pairs in the order in which the reader meets them. A later pair with the same code
    // replaces the earlier switch.
    std::vector<reader_test::GroupPair> pairs;
    std::optional<std::vector<CadColor>> colors;
    std::optional<std::vector<LineWeight>> weights;
    std::optional<std::vector<bool>> visibilities;
    std::array<std::int32_t, 3> flags;  // as read back: 0 for a set that is off
  };
  // In the first case 94 is 5 and then 0, so the colours are off, while 96 is 2 and its one bit
  // takes the one value from 285. In the second 94 is 3, two bits for the two colours of 65 and
  // 66, and 95 is 1 for the single weight 35.
  const Case cases[] = {
      {"colours switched off again",
       {{94, "5"}, {94, "0"}, {96, "2"}, {285, "0"}},
       std::nullopt, std::nullopt, std::vector<bool>{false}, {0, 0, 2}},
      {"colours and weights on",
       {{94, "3"}, {65, "1"}, {66, "2"}, {95, "1"}, {275, "35"}},
       std::vector<CadColor>{CadColor::index(1), CadColor::index(2)}, std::vector<LineWeight>{LineWeight::of(35)},
       std::nullopt, {3, 1, 0}},
      {"every set switched off", {{94, "1"}, {95, "4"}, {96, "8"}, {94, "0"}, {95, "0"}, {96, "0"}},
       std::nullopt, std::nullopt, std::nullopt, {0, 0, 0}},
  };
  for (DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(static_cast<int>(version)));
      // A named object, not a temporary, so the pairs stay alive while the entity is read from the
      // stream.
      reader_test::PairSource source(c.pairs);
      const TableEntity table = reader_test::read_ok(read_table_entity(source.stream()));
      CadDocument document = new_document();
      auto added = document.add_entity(CadEntity(table));
      ASSERT_TRUE(added.ok());
      const auto read = read_back_entity<TableEntity>(document, added.value(), version);
      EXPECT_EQ(read.border_colors, c.colors);
      EXPECT_EQ(read.border_lineweights, c.weights);
      EXPECT_EQ(read.border_visibilities, c.visibilities);
      // Each switch must agree with the presence of its list, so a set that is off has no list, no
      // switch and a flag word of 0.
      EXPECT_EQ(read.border_color_override, c.colors.has_value());
      EXPECT_EQ(read.border_lineweight_override, c.weights.has_value());
      EXPECT_EQ(read.border_visibility_override, c.visibilities.has_value());
      // The extra parentheses keep the commas of the braced list from splitting the macro's
      // arguments.
      EXPECT_EQ((std::array<std::int32_t, 3>{read.border_color_override_flags, read.border_lineweight_override_flags,
                                             read.border_visibility_override_flags}),
                c.flags);
    }
    // Built in code with the stored word and no override set: the grid form
    // writes the set, not the word, so nothing comes back.
    CadDocument document = new_document();
    TableEntity table = TableEntity::make({0, 0, 0}, 0, 0);
    // The word alone is not enough, because the table has no overrides object. A writer that
    // trusted the word would announce colours it does not have.
    table.override_flags = 0x60;
    auto added = document.add_entity(CadEntity(table));
    ASSERT_TRUE(added.ok());
    const auto read = read_back_entity<TableEntity>(document, added.value(), version);
    EXPECT_FALSE(read.overrides.has_value());
    EXPECT_EQ(read.override_flags, 0);
  }
}

// From AC1024 a cell style override marked to apply to the contents gives
// them its text height and colour; one not marked leaves them as they are.
TEST(AcadTableWriter, AppliedStyleOverrideReachesTheContents) {
  struct Case {
    DwgVersion version;
    std::uint8_t apply_flag;
    double height;
    CadColor color;
  };
  // The last case has the same override with the apply flag at 0. The content then keeps its 0.18
  // and the colour ByBlock.
  const Case cases[] = {
      {DwgVersion::AC1024, 1, 0.5, CadColor::index(3)},
      {DwgVersion::AC1032, 1, 0.5, CadColor::index(3)},
      {DwgVersion::AC1032, 0, 0.18, CadColor::by_block()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.version)) + " apply " + std::to_string(c.apply_flag));
    CadDocument document = new_document();
    TableEntity table = TableEntity::make(Vector3{0, 0, 0}, 1, 1);
    TableCell& cell = table.rows[0].cells[0];
    cell = legacy_text_cell("Applied");
    CellStyleOverride& style = cell.style_override.emplace();
    style.apply_flag = c.apply_flag;
    // 0x80 selects the text height and 0x20 the content colour, the two values set below.
    style.content_mask = 0x80 | 0x20;
    style.text_height = 0.5;
    style.content_color = CadColor::index(3);
    auto added = document.add_entity(CadEntity(table));
    ASSERT_TRUE(added.ok());
    const ReadBack back = write_and_read_back(document, c.version);
    EXPECT_EQ(back.outcome.records_skipped, 0u);
    const CadEntity* entity = back.document.entity(added.value());
    ASSERT_NE(entity, nullptr);
    const TableEntity* read = entity->get_if<TableEntity>();
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->rows.size(), 1u);
    ASSERT_EQ(read->rows[0].cells.size(), 1u);
    ASSERT_FALSE(read->rows[0].cells[0].contents.empty());
    const CellContent& content = read->rows[0].cells[0].contents[0];
    EXPECT_DOUBLE_EQ(content.text_height, c.height);
    EXPECT_EQ(content.content_color, c.color);
  }
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

// The document of a sample DWG or DXF drawing; none when it cannot be read.
std::optional<CadDocument> read_table_sample(const std::filesystem::path& path) {
  // The extension decides between the two readers. The comparison is exact, so a name ending in
  // ".DWG" would be read as DXF.
  if (path.extension() == ".dwg") return read_sample_document(path);
  // The limit is 64 << 20 bytes, or 64 MiB. A file that cannot be read gives no document, and the
  // test then fails at its own check of the sample.
  auto text = vorn::read_file_bounded(path, 64u << 20);
  if (!text.ok()) return std::nullopt;
  // The text stays in a local until the document has been read, so a pair stream that refers to it
  // does not lose its data.
  const std::string dxf_text = std::move(text).value();
  auto stream = open_dxf_pair_stream(dxf_text);
  if (!stream.ok()) return std::nullopt;
  DxfReadRequest request;
  request.stream = std::move(stream).value();
  CadResult<CadDocument> document = read_dxf_document(std::move(request));
  if (!document.ok()) return std::nullopt;
  return std::move(document).value();
}

// A cell's content: a block (a block cell always has one), or a value with
// some data. An empty value, untyped or an empty text, is no content: a text
// cell before AC1021 holds its text alone.
bool has_content(const TableCell& cell) {
  if (cell.cell_type == 2) return true;
  for (const CellContent& content : cell.contents) {
    const TableCellValue& value = content.value;
    // These three types can be empty text. For another type the value counts as content even when
    // it is zero: a type 2 value of 0.0 is content, a type 4 value with "" is not.
    const bool text_type = value.data_type == 0 || value.data_type == 4 || value.data_type == 512;
    // A value marked as text can still hold a number, a handle or a formatted string, so those are
    // looked at before the content is called empty.
    if (content.has_block_reference != 0 || !text_type || !value.text.empty() || !value.value_string.empty() ||
        value.number != 0.0 || value.handle) {
      return true;
    }
  }
  return false;
}

// What a table cell written for `version` keeps of the source cell: its kind,
// whether it has content, its typed value where the form holds one (a text
// cell's, from AC1021), the first
// content's override flags with the text style and height they select (a form
// before AC1024 may add overrides of the cell's format), the cell's override
// word, and the borders it overrides.
void expect_cell_kept(const TableCell& read, const TableCell& source, DwgVersion version) {
  // Marks the grid form, which is compared more loosely for the contents but also for borders and
  // the override word.
  const bool legacy = dwg_version_class(version) <= 4;
  EXPECT_EQ(read.cell_type, source.cell_type);
  EXPECT_EQ(has_content(read), has_content(source));
  // A cell without contents gets none, also where every cell ends with a value.
  if (source.contents.empty()) {
    EXPECT_TRUE(read.contents.empty());
  }
  // A value is expected only where the form stores one for a text cell, so block cells, empty
  // cells and versions before AC1021 are left out. The fatal checks inside end this function for
  // one cell, not the whole test.
  if (version_at_least(version, DwgVersion::AC1021) && has_content(source) && source.cell_type != 2) {
    ASSERT_TRUE(read.value.has_value());
    ASSERT_TRUE(source.value.has_value());
    EXPECT_EQ(read.value->data_type, source.value->data_type);
    EXPECT_EQ(read.value->text, source.value->text);
  }
  if (!read.contents.empty() && !source.contents.empty()) {
    const CellContent& got = read.contents.front();
    const CellContent& want = source.contents.front();
    // 0xE0 is 0x20 | 0x40 | 0x80, the bits for colour, text style and text height.
    const std::uint32_t flags = want.format_override_flags & 0xE0u;
    if (legacy) {
      // The source's bits must be among those read, but more are allowed. If the source has 0x40
      // and 0xC0 comes back, 0xC0 & 0x40 is 0x40 and the check passes.
      EXPECT_EQ(got.format_override_flags & flags, flags);
    } else {
      EXPECT_EQ(got.format_override_flags, want.format_override_flags);
      EXPECT_EQ(got.text_style_handle, want.text_style_handle);
      EXPECT_DOUBLE_EQ(got.text_height, want.text_height);
    }
    if (flags & 0x40u) {
      EXPECT_EQ(got.text_style_handle, want.text_style_handle);
    }
    if (flags & 0x80u) {
      EXPECT_DOUBLE_EQ(got.text_height, want.text_height);
    }
  }
  if (!legacy) return;
  // With a source word of 0 the writer derives a word from the formats, so a nonzero result is
  // correct there and is not compared.
  if (source.override_flags != 0) {
    EXPECT_EQ(read.override_flags, source.override_flags);
  }
  for (std::size_t side = 0; side < 4; ++side) {
    // The shift gives 0x400, 0x800, 0x1000 and 0x2000 for top, right, bottom and left. A side
    // without its bit is not stored by the grid form, so its values need not match.
    if ((static_cast<std::uint32_t>(read.override_flags) & (0x400u << side)) == 0) continue;
    EXPECT_EQ(read.borders[side].line_weight, source.borders[side].line_weight) << side;
    EXPECT_EQ(read.borders[side].visible, source.borders[side].visible) << side;
  }
}

// Rewrites real drawings in every version and compares each table with its source, found again by
// its handle. Sources older and newer than the target both occur, so tables are also carried from
// one record form into the other.
TEST(AcadTableWriter, SampleTablesComeBack) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  // Counts the tables compared, once per version. Without the check at the end the test would pass
  // on drawings that contain no table.
  std::size_t tables_seen = 0;
  for (const char* name : {"libredwg/test/test-data/example_2000.dwg", "libredwg/test/test-data/example_2007.dwg",
                           "libredwg/test/test-data/example_2018.dwg",
                           "ezdxf/examples_dxf/acad_table_with_blk_ref.dxf"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(std::filesystem::exists(root / name));
    const std::optional<CadDocument> source = read_table_sample(root / name);
    ASSERT_TRUE(source);
    for (DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                               DwgVersion::AC1027, DwgVersion::AC1032}) {
      SCOPED_TRACE(static_cast<int>(version));
      const ReadBack back = write_and_read_back(*source, version);
      EXPECT_EQ(back.outcome.records_skipped, 0u);
      for (const SharedEntity& shared : source->entities) {
        const TableEntity* table = shared->get_if<TableEntity>();
        if (table == nullptr) continue;
        ++tables_seen;
        const CadEntity* written = back.document.entity(shared->common().handle);
        ASSERT_NE(written, nullptr);
        const TableEntity* read = written->get_if<TableEntity>();
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->insertion_point, table->insertion_point);
        EXPECT_EQ(read->block_record_handle, table->block_record_handle);
        ASSERT_EQ(read->columns.size(), table->columns.size());
        ASSERT_EQ(read->rows.size(), table->rows.size());
        for (std::size_t c = 0; c < table->columns.size(); ++c) {
          EXPECT_DOUBLE_EQ(read->columns[c].size, table->columns[c].size);
        }
        for (std::size_t r = 0; r < table->rows.size(); ++r) {
          EXPECT_DOUBLE_EQ(read->rows[r].size, table->rows[r].size);
          // A source row can hold more cells than the table has columns. Those beyond the last
          // column have no place in the written grid, so the comparison stops there.
          const std::size_t cells = std::min(table->rows[r].cells.size(), table->columns.size());
          // Fatal, since the loop below indexes the cells that were read; a row with more cells
          // than needed is accepted.
          ASSERT_GE(read->rows[r].cells.size(), cells);
          for (std::size_t c = 0; c < cells; ++c) {
            SCOPED_TRACE(::testing::Message() << "cell " << r << "," << c);
            EXPECT_EQ(read->rows[r].cells[c].text, table->rows[r].cells[c].text);
            expect_cell_kept(read->rows[r].cells[c], table->rows[r].cells[c], version);
          }
        }
      }
    }
  }
  EXPECT_NE(tables_seen, 0u);
}

}  // namespace
}  // namespace kestrand

