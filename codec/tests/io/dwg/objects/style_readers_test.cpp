// MLINESTYLE, TABLESTYLE (both forms, cell styles and their application to the
// row styles) and MLEADERSTYLE bodies.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/table_style_readers.h"
#include "io/dwg/objects/object_record_builder.h"

namespace kestrand {
namespace {

using testing::RecordBuilder;

// Writes one style of two elements per release and reads it back. Before AC1032 an element's
// linetype is a BS index in the main data, and from AC1032 it is a handle. The reader takes the
// exact release beside the version class and puts either form in the same element field, so the
// expected list changes only in that value.
TEST(MLineStyleReader, ElementLinetypesAreIndicesBeforeAC1032AndHandlesThen) {
  for (const DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1027, DwgVersion::AC1032}) {
    SCOPED_TRACE(testing::version_name(version));
    RecordBuilder b(version);
    const bool handles = version == DwgVersion::AC1032;
    b.write_text("DOUBLE");
    b.write_text("two lines");
    b.main.write_bit_short(0x10);
    b.main.write_color_by_version(CadColor::index(3));
    b.main.write_bit_double(1.5);
    b.main.write_bit_double(2.5);
    // The element count is a single raw byte and has to match the two elements written below.
    // Offset, colour and linetype follow for each element in that order.
    b.main.write_raw_char(2);
    b.main.write_bit_double(0.5);
    b.main.write_color_by_version(CadColor::by_layer());
    if (handles) {
      b.write_handle(0x16);
    } else {
      b.main.write_2bits(0);  // BS of two raw bytes FF FF: -1 after sign extension
      b.main.write_raw_short(-1);
    }
    b.main.write_bit_double(-0.5);
    b.main.write_color_by_version(CadColor::index(1));
    if (handles) {
      b.write_handle(0x17);
    } else {
      // 32767 is the largest positive BS. Together with the -1 of the first element it shows that
      // sign extension touches negative indices and leaves a large positive one as it is.
      b.main.write_bit_short(32767);
    }
    MergedReader r = b.reader();
    MLineStyleBody out;
    DwgObjectReader::read_mlinestyle(out, r, b.version_class(), version);
    EXPECT_EQ(out.name, "DOUBLE");
    EXPECT_EQ(out.description, "two lines");
    EXPECT_EQ(out.flags, 0x10);
    EXPECT_EQ(out.fill_color, CadColor::index(3));
    EXPECT_EQ(out.start_angle, 1.5);
    EXPECT_EQ(out.end_angle, 2.5);
    const std::vector<MLineStyleElementBody> expected{
        {0.5, handles ? 0x16 : -1, CadColor::by_layer()},
        {-0.5, handles ? 0x17 : 32767, CadColor::index(1)},
    };
    EXPECT_EQ(out.elements, expected);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

// A style without elements reads nothing after its count byte.
TEST(MLineStyleReader, NoElementsReadsNothingAfterTheCount) {
  // One release from each side of the linetype change, so that both the index branch and the
  // handle branch are shown to take nothing when the count is 0.
  for (const DwgVersion version : {DwgVersion::AC1027, DwgVersion::AC1032}) {
    SCOPED_TRACE(testing::version_name(version));
    RecordBuilder b(version);
    b.write_text("EMPTY");
    b.write_text("");
    b.main.write_bit_short(0);
    b.main.write_color_by_version(CadColor::by_layer());
    b.main.write_bit_double(0.0);
    b.main.write_bit_double(0.0);
    b.main.write_raw_char(0);
    // A marker in the main data and, on the next line, one among the handles. A reader that began
    // an element would use up one of them, and the two reads at the end of the test would no
    // longer return 77 and 0x16.
    b.main.write_bit_short(77);
    b.write_handle(0x16);
    MergedReader r = b.reader();
    MLineStyleBody out;
    DwgObjectReader::read_mlinestyle(out, r, b.version_class(), version);
    EXPECT_EQ(out.name, "EMPTY");
    EXPECT_TRUE(out.elements.empty());
    EXPECT_EQ(r.read_bit_short(), 77);
    EXPECT_EQ(r.read_handle_reference(), 0x16u);
  }
}

// One row style of the fixed form.
void write_row_style(RecordBuilder& b, std::int16_t alignment, std::uint64_t text_style) {
  // The caller passes 0 here for a row without a text style, which must read back as an empty
  // optional and not as handle 0.
  b.write_handle(text_style);
  b.main.write_bit_double(0.25);
  b.main.write_bit_short(alignment);
  b.main.write_cmc_color(CadColor::index(2));
  b.main.write_cmc_color(CadColor::index(8));
  b.main.write_bit(true);
  // The six borders differ just enough to tell them apart. Border 0 has weight -2, which reads as
  // ByBlock, and the others 13. The bit written is a visible bit, so border 1 with its false bit
  // is the one read as hidden. Colours run from 1 to 6, so borders[5] has colour 6.
  for (int i = 0; i < 6; ++i) {
    b.main.write_bit_short(static_cast<std::int16_t>(i == 0 ? -2 : 13));
    b.main.write_bit(i != 1);
    b.main.write_cmc_color(CadColor::index(static_cast<std::uint8_t>(i + 1)));
  }
  // Class 4 is AC1021 among the releases that use this helper. The data type, unit type and format
  // exist in that class alone here; writing them for an earlier one would shift the next row
  // style.
  if (b.version_class() == 4) {
    b.main.write_bit_long(0x10004);  // both past 16 bits, so a BS would not read them
    b.main.write_bit_long(0x20002);
    b.write_text("%lu2");
  }
}

// Reads the form with three fixed row styles. They are stored in the order data, title, header,
// and the alignments and text styles passed below differ by row, so a swapped pair fails. The two
// suppression bits and the flags word describe the same state and must agree after the read.
TEST(TableStyleReader, FixedRowStylesUpToAC1021) {
  struct Case {
    DwgVersion version;
    std::int16_t flags;
    bool title_suppressed;
    bool header_suppressed;
    // The stored word with 1 added for a suppressed title and 2 for a suppressed header. A word of
    // 0 with the title bit set gives 1. In the other direction a word of 2 with both bits clear
    // stays 2 and makes header_suppressed true.
    std::uint16_t expected_flags;
    std::int16_t flow = 1;
    std::int16_t header_alignment = 9;  // kept: 1 to 9
  };
  // The 265 in the fifth case is 0x109. Cut to a byte it would be 9, a valid alignment, so the
  // range check has to see the full word to arrive at 5. In the same way 0x104 and 0x300 would
  // lose their upper part in a byte.
  const Case cases[] = {
      {DwgVersion::AC1018, 0, true, false, 1},
      {DwgVersion::AC1021, 0, true, false, 1},
      {DwgVersion::AC1021, 2, false, false, 2},  // the flags bit sets the boolean
      {DwgVersion::AC1015, 0, false, true, 2},
      // Flags and an alignment past a byte (full BS words); only a flow of 1 is bottom to top.
      {DwgVersion::AC1021, 0x104, false, false, 0x104, 2, 265},
      {DwgVersion::AC1018, 0x300, false, false, 0x300, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::version_name(c.version));
    RecordBuilder b(c.version);
    b.write_text("Standard table");
    b.main.write_bit_short(c.flow);
    b.main.write_bit_short(c.flags);
    b.main.write_bit_double(0.06);
    b.main.write_bit_double(0.07);
    b.main.write_bit(c.title_suppressed);
    b.main.write_bit(c.header_suppressed);
    write_row_style(b, 0, 0);
    write_row_style(b, 10, 0x11);
    write_row_style(b, c.header_alignment, 0x12);
    MergedReader r = b.reader();
    TableStyleBody out;
    DwgObjectReader::read_table_style(out, r, b.version_class());
    EXPECT_EQ(out.description, "Standard table");
    // The cases store flows of 1, 2 and 0. Testing for non-zero instead of 1 would wrongly turn
    // the case with flow 2 upside down.
    EXPECT_EQ(out.flow_bottom_to_top, c.flow == 1);
    EXPECT_EQ(out.flags, c.expected_flags);
    EXPECT_EQ(out.title_suppressed, (c.expected_flags & 1) != 0);
    EXPECT_EQ(out.header_suppressed, (c.expected_flags & 2) != 0);
    EXPECT_EQ(out.horizontal_margin, 0.06);
    EXPECT_EQ(out.vertical_margin, 0.07);
    EXPECT_EQ(out.data_style.text_style, std::nullopt);
    EXPECT_EQ(out.title_style.text_style, std::optional<std::uint64_t>(0x11));
    EXPECT_EQ(out.data_style.alignment, 5);   // 0 is out of range
    EXPECT_EQ(out.title_style.alignment, 5);  // so is 10
    // The cases give 9 and 3, which are kept, and 265, which falls back to 5 like the 0 and 10 of
    // the other two rows.
    EXPECT_EQ(out.header_style.alignment, c.header_alignment <= 9 ? c.header_alignment : 5);
    const RowCellStyle& h = out.header_style;
    EXPECT_EQ(h.text_height, 0.25);
    EXPECT_EQ(h.text_color, CadColor::index(2));
    EXPECT_EQ(h.fill_color, CadColor::index(8));
    EXPECT_TRUE(h.background_enabled);
    EXPECT_EQ(h.borders[0].line_weight, LineWeight::by_block());
    EXPECT_EQ(h.borders[2].line_weight, LineWeight::of(13));
    EXPECT_FALSE(h.borders[0].hidden);
    EXPECT_TRUE(h.borders[1].hidden);
    EXPECT_EQ(h.borders[5].color, CadColor::index(6));
    const bool late = c.version == DwgVersion::AC1021;
    // Releases before AC1021 have no such fields in the record, so the row style must still hold
    // its defaults: data type 512, unit type 0 and an empty format.
    EXPECT_EQ(h.data_type, late ? 0x10004 : 512);
    EXPECT_EQ(h.unit_type, late ? 0x20002 : 0);
    EXPECT_EQ(h.format, late ? "%lu2" : "");
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

// One border for write_cell_style. With edge_flags 0 the other two members are ignored, because
// such a border is stored as its flags word alone.
struct BorderSpec {
  std::int32_t edge_flags;
  std::int32_t line_weight;
  std::int32_t border_type = 2;
};

// The numbers of a cell style of the later layout.
struct CellStyleWords {
  std::int32_t style_type = 1;
  std::int16_t data_flags = 1;  // when data is stored
  std::int32_t property_overrides = 0x10;
  std::int32_t merge_flags = 0;
  std::int32_t content_layout_flags = 1;
  std::int32_t content_property_overrides = 0;
  std::int32_t content_property_flags = 0;
  // Type 4, alignment 2 and text height 0.3 all differ from the reader's defaults of 512, 5 and
  // 0.18. A field that was skipped therefore cannot pass for one that was read.
  std::int32_t value_data_type = 4;
  std::int32_t value_unit_type = 0;
  double rotation = 0.0;
  double block_scale = 1.0;
  std::int32_t alignment = 2;
  double text_height = 0.3;
  std::int32_t border_overrides = 0x7;
  double border_spacing = 0.02;
  std::int32_t id = 7;
  std::int32_t class_id = 8;
};

// A cell style of the later layout; data flags 0 stores only the frame.
void write_cell_style(RecordBuilder& b, std::string_view name, bool data, std::int16_t margin_overrides = 0,
                      const std::vector<BorderSpec>& borders = {}, CadColor background = CadColor::index(4),
                      const CellStyleWords& w = {}) {
  // The frame is the style type and the data flags in front, then id, class id and name at the
  // end. It is written in both cases, so a reader has to go on to the last three fields even when
  // the data flags are 0.
  b.main.write_bit_long(w.style_type);
  b.main.write_bit_short(data ? w.data_flags : 0);
  if (data) {
    b.main.write_bit_long(w.property_overrides);
    b.main.write_bit_long(w.merge_flags);
    b.main.write_cmc_color(background);
    b.main.write_bit_long(w.content_layout_flags);
    b.main.write_bit_long(w.content_property_overrides);
    b.main.write_bit_long(w.content_property_flags);
    b.main.write_bit_long(w.value_data_type);
    b.main.write_bit_long(w.value_unit_type);
    b.write_text("%lu2");
    b.main.write_bit_double(w.rotation);
    b.main.write_bit_double(w.block_scale);
    b.main.write_bit_long(w.alignment);
    b.main.write_cmc_color(CadColor::index(5));
    b.write_handle(0x33);
    b.main.write_bit_double(w.text_height);
    b.main.write_bit_short(margin_overrides);
    // Any non-zero word announces the six margins, not just 1; the tests use both 1 and 256. With
    // 0 nothing is stored and the border count follows directly.
    if (margin_overrides != 0) {
      for (double m : {0.11, 0.12, 0.13, 0.14, 0.15, 0.16}) b.main.write_bit_double(m);
    }
    b.main.write_bit_long(static_cast<std::int32_t>(borders.size()));
    for (const BorderSpec& border : borders) {
      b.main.write_bit_long(border.edge_flags);
      // A border without edge flags ends after this one word. It still counts in the number
      // written before the loop, so the reader must stop early for it but go on to the next
      // border.
      if (border.edge_flags == 0) continue;
      b.main.write_bit_long(w.border_overrides);
      b.main.write_bit_long(border.border_type);
      b.main.write_cmc_color(CadColor::index(9));
      b.main.write_bit_long(border.line_weight);
      b.write_handle(0x44);
      // A word of 0 stands for a visible border: the tests expect visible to be true for borders
      // written here.
      b.main.write_bit_long(0);
      b.main.write_bit_double(w.border_spacing);
    }
  }
  b.main.write_bit_long(w.id);
  b.main.write_bit_long(w.class_id);
  b.write_text(name);
}

// With the data flags 0 the id, class id and name come straight after them. Expecting both the
// defaults and the values 7, 8 and "_TITLE" shows that the reader skipped the data part without
// losing its place.
TEST(TableCellStyleReader, ADataFlagOfZeroKeepsTheDefaults) {
  RecordBuilder b(DwgVersion::AC1024);
  write_cell_style(b, "_TITLE", false);
  MergedReader r = b.reader();
  const TableCellStyle style = DwgObjectReader::read_table_cell_style(r);
  EXPECT_EQ(style.style_type, 1);
  EXPECT_EQ(style.data_flags, 0);
  EXPECT_EQ(style.block_scale, 1.0);
  EXPECT_EQ(style.text_height, 0.18);
  EXPECT_EQ(style.alignment, 5);
  EXPECT_EQ(style.value_data_type, 512);
  EXPECT_EQ(style.content_color, CadColor::by_block());
  EXPECT_EQ(style.background_color, CadColor::by_layer());
  EXPECT_EQ(style.id, 7);
  EXPECT_EQ(style.class_id, 8);
  EXPECT_EQ(style.name, "_TITLE");
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
}

TEST(TableCellStyleReader, MarginsBordersAndTheirLimit) {
  // 65535 is not -1 as a BL: an explicit weight of its low 16 bits, not ByLayer.
  // A border type other than 2 is a single border.
  std::vector<BorderSpec> borders{{1, -1}, {0, 0}, {3, 25, 3}, {4, 65535}};
  for (int i = 0; i < 5; ++i) borders.push_back({4, 50});  // nine borders: three past the limit
  RecordBuilder b(DwgVersion::AC1027);
  // 256 has a zero low byte. A reader that tested just one byte of the margin word would see no
  // margins and take the six doubles for the border count and what follows.
  write_cell_style(b, "_DATA", true, 256, borders);
  b.main.write_bit_long(0x5A5A);  // a field after the cell style
  MergedReader r = b.reader();
  const TableCellStyle style = DwgObjectReader::read_table_cell_style(r);
  EXPECT_EQ(style.margin_overrides, 256);
  EXPECT_EQ(style.margins, (std::array<double, 6>{0.11, 0.12, 0.13, 0.14, 0.15, 0.16}));
  // The four listed borders and the first two of the pushed ones are kept, 4 + 2 = 6, and 9 - 6 =
  // 3 are counted as dropped. The border with edge flags 0 takes up a place like any other.
  ASSERT_EQ(style.borders.size(), 6u);
  EXPECT_EQ(style.dropped_borders, 3u);
  EXPECT_EQ(style.borders[0].line_weight, LineWeight::by_layer());
  EXPECT_EQ(style.borders[0].border_type, 2);
  EXPECT_EQ(style.borders[0].line_type, 0x44u);
  EXPECT_TRUE(style.borders[0].visible);
  EXPECT_EQ(style.borders[1], TableCellStyleBorder{});
  EXPECT_EQ(style.borders[2].line_weight, LineWeight::of(25));
  EXPECT_EQ(style.borders[2].border_type, 1);
  EXPECT_EQ(style.borders[3].line_weight, LineWeight::of(-1));
  EXPECT_EQ(style.borders[4].line_weight, LineWeight::of(50));
  EXPECT_EQ(style.name, "_DATA");
  // The dropped borders are still read through, otherwise neither the name nor this word would be
  // found in its place. Named cell styles past their own limit are treated differently and stay
  // unread.
  EXPECT_EQ(r.read_bit_long(), 0x5A5A);
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
}

// Every field of a cell style in its place and at its width: each BL past
// 16 bits, the data flags past a byte, no two fields alike.
TEST(TableCellStyleReader, EveryFieldInItsPlaceAndWidth) {
  CellStyleWords w;
  w.style_type = 0x10001;
  w.data_flags = 0x102;
  w.property_overrides = 0x20002;
  w.merge_flags = 0x30003;
  w.content_layout_flags = 0x40004;
  w.content_property_overrides = 0x50005;
  w.content_property_flags = 0x60006;
  w.value_data_type = 0x70007;
  w.value_unit_type = 0x80008;
  w.rotation = 0.75;
  w.block_scale = 2.5;
  w.alignment = 0x90009;
  w.text_height = 0.45;
  w.border_overrides = 0xA000A;
  w.border_spacing = 0.035;
  w.id = 0xB000B;
  w.class_id = 0xC000C;
  RecordBuilder b(DwgVersion::AC1032);
  // Margin word 1 and a single border with edge flag 8 and weight 70 bring in the optional parts
  // too, so the comparison below covers the margins and a full border.
  write_cell_style(b, "_HEADER", true, 1, {{8, 70}}, CadColor::index(4), w);
  b.main.write_bit_long(0x5A5A);  // a field after the cell style
  MergedReader r = b.reader();
  const TableCellStyle style = DwgObjectReader::read_table_cell_style(r);

  TableCellStyle expected;
  expected.style_type = 0x10001;
  expected.data_flags = 0x102;
  expected.property_overrides = 0x20002;
  expected.merge_flags = 0x30003;
  expected.background_color = CadColor::index(4);
  expected.content_layout_flags = 0x40004;
  expected.content_property_overrides = 0x50005;
  expected.content_property_flags = 0x60006;
  expected.value_data_type = 0x70007;
  expected.value_unit_type = 0x80008;
  expected.value_format = "%lu2";
  expected.rotation = 0.75;
  expected.block_scale = 2.5;
  // The cell style keeps the alignment as stored, even out of the range 1 to 9. The range is
  // applied later, when the style goes to a row style.
  expected.alignment = 0x90009;
  expected.content_color = CadColor::index(5);
  expected.text_style = 0x33;
  expected.text_height = 0.45;
  expected.margin_overrides = 1;
  expected.margins = {0.11, 0.12, 0.13, 0.14, 0.15, 0.16};
  TableCellStyleBorder border;
  border.edge_flags = 8;
  border.overrides = 0xA000A;
  border.border_type = 2;
  border.color = CadColor::index(9);
  border.line_weight = LineWeight::of(70);
  border.line_type = 0x44;
  border.visible = true;
  border.spacing = 0.035;
  expected.borders = {border};
  expected.id = 0xB000B;
  expected.class_id = 0xC000C;
  expected.name = "_HEADER";
  EXPECT_EQ(style, expected);
  EXPECT_EQ(r.read_bit_long(), 0x5A5A);
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
}

// A border's edge flags select the row border by the position of a single set bit. The three
// borders cover a word with two bits, a valid bit and a bit past the last border; the remaining
// fields show which cell values move to the row and which are adjusted.
TEST(TableCellStyleReader, ApplyingToARowStyle) {
  TableCellStyle cell;
  cell.value_data_type = 4;
  cell.value_format = "%lu2";
  // 12 lies outside 1 to 9, so the row must come out with 5.
  cell.alignment = 12;
  cell.content_color = CadColor::index(5);
  cell.text_style = 0x33;
  cell.text_height = 0.3;
  cell.background_color = CadColor::index(4);
  TableCellStyleBorder two_bits;
  // 3 is two bits, 1 and 2, and names no single edge. Neither borders[0] nor borders[1] may take
  // the colour set here, which the loop over the first five borders checks.
  two_bits.edge_flags = 3;
  two_bits.color = CadColor::index(1);
  cell.value_unit_type = 8;
  TableCellStyleBorder right;
  // 32 is 1 << 5, so this one goes to borders[5]. Its visible flag turns into the opposite hidden
  // flag of the row border.
  right.edge_flags = 32;
  right.visible = true;
  right.line_weight = LineWeight::of(35);
  right.spacing = 0.05;
  right.overrides = 0x15;
  right.border_type = 2;
  TableCellStyleBorder too_high;
  // 64 is 1 << 6, one past the six row borders. It must be ignored, since using the bit position
  // as an index would write outside the array.
  too_high.edge_flags = 64;
  cell.borders = {two_bits, right, too_high};

  RowCellStyle row;
  apply_table_cell_style(row, cell);
  EXPECT_EQ(row.data_type, 4);
  EXPECT_EQ(row.unit_type, 8);
  EXPECT_EQ(row.format, "%lu2");
  EXPECT_EQ(row.text_height, 0.3);
  EXPECT_EQ(row.alignment, 5);
  EXPECT_EQ(row.text_color, CadColor::index(5));
  EXPECT_EQ(row.text_style, std::optional<std::uint64_t>(0x33));
  EXPECT_EQ(row.fill_color, CadColor::index(4));
  EXPECT_TRUE(row.background_enabled);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(row.borders[i], RowBorder{}) << i;
  EXPECT_EQ(row.borders[5].line_weight, LineWeight::of(35));
  EXPECT_FALSE(row.borders[5].hidden);
  EXPECT_EQ(row.borders[5].spacing, 0.05);
  EXPECT_EQ(row.borders[5].overrides, 0x15u);
  EXPECT_EQ(row.borders[5].border_type, 2);

  // The special colour keeps the fill and turns the background off.
  cell.background_color = CadColor::special();
  cell.borders.clear();
  // The row starts with a fill and its background on, both different from what the cell asks for,
  // so that keeping the one and clearing the other can be seen separately.
  RowCellStyle kept;
  kept.fill_color = CadColor::index(2);
  kept.background_enabled = true;
  apply_table_cell_style(kept, cell);
  EXPECT_EQ(kept.fill_color, CadColor::index(2));
  EXPECT_FALSE(kept.background_enabled);
}

// Reads the later form, where the fixed rows give way to the table's own cell style and a counted
// list of numbered, named ones. The list is longer than the reader keeps, which tests the limit,
// the name match and the position of the stream together.
TEST(TableStyleReader, NamedCellStylesFromAC1024) {
  RecordBuilder b(DwgVersion::AC1024);
  b.main.write_raw_char(0x2A);
  b.write_text("late");
  b.main.write_bit_long(0x10001);
  b.main.write_bit_long(0x30003);
  b.write_handle(0x70);
  write_cell_style(b, "", true, 1);
  b.main.write_bit_long(70);
  for (std::int32_t i = 0; i < 70; ++i) {
    b.main.write_bit_long(0x10000 + i);  // entry numbers are full BLs
    // Entries 0 and 1 lie within the limit of 64 and entry 65 beyond it. The "_DATA" entry is thus
    // never read, and the data row must be filled from the table's own cell style.
    const char* name = i == 0 ? "_title" : i == 1 ? "_HEADER" : i == 65 ? "_DATA" : "other";
    write_cell_style(b, name, i < 2 || i == 65);
  }
  b.main.write_bit_long(0x5A5A);
  MergedReader r = b.reader();
  TableStyleBody out;
  DwgObjectReader::read_table_style(out, r, b.version_class());
  EXPECT_EQ(out.leading_byte, 0x2A);
  EXPECT_EQ(out.description, "late");
  EXPECT_EQ(out.raw_flags, 0x10001);
  // Of 0x10001 the raw word keeps everything, while flags takes the low part, 1. Bit 0 then gives
  // a suppressed title and the clear bit 1 a header that is shown.
  EXPECT_EQ(out.flags, 1);
  EXPECT_TRUE(out.title_suppressed);
  EXPECT_FALSE(out.header_suppressed);
  EXPECT_EQ(out.second_word, 0x30003);
  EXPECT_EQ(out.style_handle, 0x70u);
  // The first stored margin is the vertical one and the second the horizontal one, so 0.11 and
  // 0.12 also guard against a swap.
  EXPECT_EQ(out.vertical_margin, 0.11);
  EXPECT_EQ(out.horizontal_margin, 0.12);
  EXPECT_EQ(out.data_style.text_style, std::optional<std::uint64_t>(0x33));  // from the style's own cell style
  ASSERT_EQ(out.cell_styles.size(), 64u);
  EXPECT_EQ(out.dropped_cell_styles, 6u);
  EXPECT_EQ(out.cell_styles[63].first, 0x10000 + 63);
  // "_title" differs in case only: the title row keeps its defaults.
  EXPECT_EQ(out.title_style, RowCellStyle{});
  EXPECT_EQ(out.header_style.text_color, CadColor::index(5));
  // The six entries past the limit stay unread: the stream stands at the
  // number of the 65th entry.
  EXPECT_EQ(r.read_bit_long(), 0x10000 + 64);
  // Going past the limit is reported through dropped_cell_styles, 70 - 64 = 6, and not as a stream
  // error.
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
}

// The style's flags keep the stored word's low bits but bit 3, and its cell
// margins come from its own cell style only when that stores margins.
TEST(TableStyleReader, FlagsWordAndMarginsOfTheOwnCellStyle) {
  struct Case {
    std::int32_t word;
    bool data;
    std::int16_t margin_overrides;
    std::uint16_t flags;
    double horizontal;
    double vertical;
  };
  // Bit 3 is worth 8: 8 gives 0, 9 gives 1, 0x1A gives 0x12, and 0x10008 loses its high part as
  // well and gives 0. The margins stay at 0.06 both when the cell style has data but no margins
  // and when it has no data at all.
  for (const Case& c : {Case{8, true, 0, 0, 0.06, 0.06}, Case{9, true, 1, 1, 0.12, 0.11},
                        Case{0x1A, false, 0, 0x12, 0.06, 0.06}, Case{0x10008, true, 256, 0, 0.12, 0.11}}) {
    SCOPED_TRACE(c.word);
    RecordBuilder b(DwgVersion::AC1032);
    b.main.write_raw_char(0);
    b.write_text("Standard");
    b.main.write_bit_long(c.word);
    b.main.write_bit_long(0);
    b.write_handle(0x70);
    write_cell_style(b, "Table", c.data, c.margin_overrides);
    b.main.write_bit_long(0);
    MergedReader r = b.reader();
    TableStyleBody out;
    DwgObjectReader::read_table_style(out, r, b.version_class());
    EXPECT_EQ(out.raw_flags, c.word);
    EXPECT_EQ(out.flags, c.flags);
    EXPECT_EQ(out.horizontal_margin, c.horizontal);
    EXPECT_EQ(out.vertical_margin, c.vertical);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

// Each row style takes the entry of its own name, the last one when a name
// repeats.
TEST(TableStyleReader, NamedEntriesGoToTheirRowStyles) {
  RecordBuilder b(DwgVersion::AC1027);
  b.main.write_raw_char(0);
  b.write_text("");
  b.main.write_bit_long(0);
  b.main.write_bit_long(0);
  b.write_handle(0x70);
  // The table's own style stores no data, so whatever colour reaches the title and header rows
  // must come from the named entries.
  write_cell_style(b, "", false);
  b.main.write_bit_long(3);
  b.main.write_bit_long(1);
  write_cell_style(b, "_TITLE", true, 0, {}, CadColor::index(2));
  b.main.write_bit_long(2);
  write_cell_style(b, "_HEADER", true, 0, {}, CadColor::index(3));
  b.main.write_bit_long(3);
  // The second "_TITLE" has colour 6 against 2 in the first. A reader that stopped at the first
  // match would leave 2 in the title row.
  write_cell_style(b, "_TITLE", true, 0, {}, CadColor::index(6));
  MergedReader r = b.reader();
  TableStyleBody out;
  DwgObjectReader::read_table_style(out, r, b.version_class());
  EXPECT_EQ(out.title_style.fill_color, CadColor::index(6));
  EXPECT_EQ(out.header_style.fill_color, CadColor::index(3));
  EXPECT_TRUE(out.header_style.background_enabled);
  // The data row takes the table's own cell style, whose background stays ByLayer.
  EXPECT_EQ(out.data_style.fill_color, CadColor::by_layer());
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
}

// Nearly the whole body is the same in the four releases. Three places vary: a leading word and
// three attachment words from class 5 on, and a final bit from AC1027 on. The fields lie one after
// another, so a wrong condition at the start shifts everything behind it.
TEST(MLeaderStyleReader, ReleaseDependentFields) {
  for (const DwgVersion version :
       {DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1027, DwgVersion::AC1032}) {
    SCOPED_TRACE(testing::version_name(version));
    RecordBuilder b(version);
    const DwgVersionClass c = b.version_class();
    // This leading word is read past and must not be taken for the content type, which follows
    // with the same value 2. A mix-up would show in the draw orders, since the first would become
    // 2 instead of 1.
    if (c >= 5) b.main.write_bit_short(2);
    b.main.write_bit_short(2);
    b.main.write_bit_short(1);
    b.main.write_bit_short(0);
    b.main.write_bit_long(3);
    b.main.write_bit_double(0.1);
    b.main.write_bit_double(0.2);
    b.main.write_bit_short(1);
    b.main.write_cmc_color(CadColor::index(1));
    b.write_handle(0x14);
    // The weight stays the raw number -2 in the body; it is not turned into a LineWeight as the
    // table borders are.
    b.main.write_bit_long(-2);
    b.main.write_bit(true);
    b.main.write_bit_double(0.09);
    b.main.write_bit(false);
    b.main.write_bit_double(0.36);
    b.write_text("Standard");
    b.write_handle(0x15);
    b.main.write_bit_double(0.18);
    b.write_text("Note");
    b.write_handle(0x16);
    // Left and right attachment, angle type, alignment type.
    for (std::int16_t v : {1, 3, 4, 2}) b.main.write_bit_short(v);
    b.main.write_cmc_color(CadColor::index(2));
    b.main.write_bit_double(0.25);
    b.main.write_bit(true);
    b.main.write_bit(false);
    b.main.write_bit_double(4.0);
    b.write_handle(0x17);
    b.main.write_cmc_color(CadColor::index(3));
    for (double s : {1.0, 2.0, 3.0}) b.main.write_bit_double(s);
    b.main.write_bit(false);  // block scale enabled
    b.main.write_bit_double(0.5);
    b.main.write_bit(true);   // block rotation enabled
    b.main.write_bit_short(6);
    b.main.write_bit_double(2.5);
    b.main.write_bit(true);   // annotative
    b.main.write_bit(false);  // property changed
    b.main.write_bit_double(0.125);
    if (c >= 5) {
      // The order is direction, top, bottom, and 1, 9 and 8 differ so that a swap of top and
      // bottom is noticed.
      b.main.write_bit_short(1);
      b.main.write_bit_short(9);
      b.main.write_bit_short(8);
    }
    // This depends on the release and not on class 5 alone: AC1024 has the attachment words above
    // but not this bit. That is why the reader is given both the class and the version.
    if (version >= DwgVersion::AC1027) b.main.write_bit(true);
    MergedReader r = b.reader();
    MLeaderStyleBody out;
    DwgObjectReader::read_mleader_style(out, r, c, version);
    EXPECT_EQ(out.content_type, 2);
    EXPECT_EQ(out.mleader_draw_order, 1);
    EXPECT_EQ(out.leader_draw_order, 0);
    EXPECT_EQ(out.max_leader_points, 3);
    EXPECT_EQ(out.first_segment_angle, 0.1);
    EXPECT_EQ(out.second_segment_angle, 0.2);
    EXPECT_EQ(out.leader_line_type, 1);
    EXPECT_EQ(out.leader_line_color, CadColor::index(1));
    EXPECT_EQ(out.leader_linetype, 0x14u);
    EXPECT_EQ(out.leader_line_weight, -2);
    EXPECT_TRUE(out.landing_enabled);
    EXPECT_EQ(out.landing_gap, 0.09);
    EXPECT_FALSE(out.dogleg_enabled);
    EXPECT_EQ(out.dogleg_length, 0.36);
    EXPECT_EQ(out.description, "Standard");
    EXPECT_EQ(out.arrowhead, 0x15u);
    EXPECT_EQ(out.arrowhead_size, 0.18);
    EXPECT_EQ(out.default_text, "Note");
    EXPECT_EQ(out.text_style, 0x16u);
    EXPECT_EQ(out.left_attachment, 1);
    EXPECT_EQ(out.right_attachment, 3);
    EXPECT_EQ(out.text_angle_type, 4);
    EXPECT_EQ(out.text_alignment_type, 2);
    EXPECT_EQ(out.text_color, CadColor::index(2));
    EXPECT_EQ(out.text_height, 0.25);
    EXPECT_TRUE(out.text_frame);
    EXPECT_FALSE(out.always_align_text_left);
    EXPECT_EQ(out.align_space, 4.0);
    EXPECT_EQ(out.block, 0x17u);
    EXPECT_EQ(out.block_color, CadColor::index(3));
    EXPECT_EQ(out.block_scale_x, 1.0);
    EXPECT_EQ(out.block_scale_y, 2.0);
    EXPECT_EQ(out.block_scale_z, 3.0);
    EXPECT_FALSE(out.block_scale_enabled);
    EXPECT_EQ(out.block_rotation, 0.5);
    EXPECT_TRUE(out.block_rotation_enabled);
    EXPECT_EQ(out.block_connection_type, 6);
    EXPECT_EQ(out.scale_factor, 2.5);
    EXPECT_TRUE(out.annotative);
    EXPECT_FALSE(out.property_changed);
    EXPECT_EQ(out.break_size, 0.125);
    // For AC1021 the three attachment words are not in the record and the body keeps 0 for them.
    EXPECT_EQ(out.attachment_direction, c >= 5 ? 1 : 0);
    EXPECT_EQ(out.top_attachment, c >= 5 ? 9 : 0);
    EXPECT_EQ(out.bottom_attachment, c >= 5 ? 8 : 0);
    EXPECT_EQ(out.ac1027_flag, version >= DwgVersion::AC1027);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

}  // namespace
}  // namespace kestrand
