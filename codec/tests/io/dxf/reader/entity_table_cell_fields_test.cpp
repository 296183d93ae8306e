// A TABLE cell keeps its format's override bits, whether it has overrides and
// its fill switch, and its value's data size and bytes; the writer gives the
// stored fill and date bytes back.
#include <gtest/gtest.h>

#include <vector>

#include "io/dxf/reader/section_reader/entity_readers.h"
#include "io/dxf/writer/section_writer.h"
#include "reader_entity_test_support.h"
#include "../writer/writer_test_support.h"

namespace kestrand {
namespace {

using reader_test::GroupPair;
using reader_test::PairSource;

TableEntity read_one_cell_table(const std::vector<GroupPair>& cell_pairs) {
  std::vector<GroupPair> pairs{{141, "1.0"}, {142, "1.0"}};
  pairs.insert(pairs.end(), cell_pairs.begin(), cell_pairs.end());
  PairSource source(pairs);
  return reader_test::read_ok(read_table_entity(source.stream()));
}

TableCell first_cell(const TableEntity& table) {
  if (table.rows.empty() || table.rows[0].cells.empty()) {
    ADD_FAILURE() << "the table has no cell";
    return TableCell{};
  }
  return table.rows[0].cells[0];
}

// The first format group gives the cell its format with the defaults: text
// height 0.18, borders ByBlock with line weight ByLayer; a text content is
// made with the content's own height of 0.18.
TEST(EntityTableCellFields, FirstFormatGroupGivesTheFormatDefaults) {
  const TableCell cell = first_cell(read_one_cell_table({{171, "1"}, {170, "2"}, {1, "Text"}}));
  ASSERT_TRUE(cell.format);
  EXPECT_EQ(cell.format->text_height, 0.18);
  EXPECT_EQ(cell.text_height, 0.18);
  EXPECT_EQ(cell.alignment, 2);
  for (const TableBorder& border : cell.borders) {
    EXPECT_EQ(border.color, CadColor::by_block());
    EXPECT_EQ(border.line_weight, LineWeight::by_layer());
    EXPECT_TRUE(border.visible);
  }
  ASSERT_EQ(cell.contents.size(), 1u);
  EXPECT_EQ(cell.contents[0].text_height, 0.18);
  EXPECT_EQ(cell.text, "Text");
}

TEST(EntityTableCellFields, FormatOverrideBitsAndFillSwitch) {
  struct Case {
    const char* name;
    std::vector<GroupPair> pairs;
    std::uint32_t override_flags;
    bool fill_none;
  };
  const std::vector<Case> cases = {
      {"fill off, colour and top visibility", {{283, "0"}, {63, "1"}, {289, "1"}}, 0x2 | 0x4 | 0x400, true},
      {"fill on and two border weights", {{283, "1"}, {275, "25"}, {285, "0"}, {278, "13"}}, 0x2 | 0x800 | 0x2000,
       false},
      {"an unusable value still sets its bit", {{140, "text"}, {7, "Standard"}}, 0x20 | 0x10, false},
      {"groups inside a value block set nothing",
       {{170, "1"}, {301, "CELL_VALUE"}, {283, "0"}, {140, "2"}, {304, "ACVALUE_END"}}, 0x1, true},
  };
  for (const Case& c : cases) {
    std::vector<GroupPair> pairs{{171, "1"}};
    pairs.insert(pairs.end(), c.pairs.begin(), c.pairs.end());
    const TableCell cell = first_cell(read_one_cell_table(pairs));
    ASSERT_TRUE(cell.format) << c.name;
    EXPECT_EQ(cell.format->override_flags, c.override_flags) << c.name;
    EXPECT_TRUE(cell.format->has_overrides) << c.name;
    EXPECT_EQ(cell.format->background_fill_none, c.fill_none) << c.name;
    // The format the first group makes starts at block scale 1 (no override).
    EXPECT_EQ(cell.format->block_scale, 1.0) << c.name;
  }
}

// Each format group alone sets its own override and property bits and no
// other, so a group that loses its bit, or takes a neighbour's, shows.
TEST(EntityTableCellFields, EachFormatGroupSetsItsOwnBits) {
  struct Case {
    int code;
    const char* value;
    std::uint32_t override_bit;
    std::int32_t property_bit;
  };
  const Case cases[] = {
      {170, "1", 0x1, 0x10},   {283, "1", 0x2, 0x200}, {63, "1", 0x4, 0x200},  {64, "1", 0x8, 0x20},
      {7, "Bold", 0x10, 0x40}, {140, "1.5", 0x20, 0x80}, {69, "1", 0x40, 0},  {65, "1", 0x80, 0},
      {66, "1", 0x100, 0},     {68, "1", 0x200, 0},    {279, "25", 0x400, 0}, {289, "1", 0x400, 0},
      {275, "25", 0x800, 0},   {285, "1", 0x800, 0},   {276, "25", 0x1000, 0}, {286, "1", 0x1000, 0},
      {278, "25", 0x2000, 0},  {288, "1", 0x2000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const TableCell cell = first_cell(read_one_cell_table({{171, "1"}, {c.code, c.value}}));
    ASSERT_TRUE(cell.format);
    EXPECT_EQ(cell.format->override_flags, c.override_bit);
    EXPECT_EQ(cell.format->property_flags, c.property_bit);
  }
}

TEST(EntityTableCellFields, ValueDataSizeAndBytes) {
  const TableCell date = first_cell(read_one_cell_table({{171, "1"},
                                                         {92, "5"},
                                                         {301, "CELL_VALUE"},
                                                         {90, "8"},
                                                         {92, "4"},
                                                         {310, "0A0B"},
                                                         {310, "0C0D"},
                                                         {304, "ACVALUE_END"}}));
  EXPECT_EQ(date.extended_override_flags, 5) << "92 outside the value block";
  ASSERT_TRUE(date.value);
  EXPECT_EQ(date.value->data_size, 4u);
  EXPECT_EQ(date.value->data_bytes, (std::vector<std::uint8_t>{0x0A, 0x0B, 0x0C, 0x0D}));

  // With bit 0 of the value flags set the bytes are not kept.
  const TableCell flagged = first_cell(read_one_cell_table(
      {{171, "1"}, {301, "CELL_VALUE"}, {93, "1"}, {90, "8"}, {310, "0A0B"}, {304, "ACVALUE_END"}}));
  ASSERT_TRUE(flagged.value);
  EXPECT_TRUE(flagged.value->data_bytes.empty());
}

TEST(EntityTableCellFields, WrittenCellReadsBackItsFillAndDateBytes) {
  const TableEntity first = read_one_cell_table({{171, "1"},
                                                 {301, "CELL_VALUE"},
                                                 {93, "0"},
                                                 {90, "8"},
                                                 {92, "4"},
                                                 {310, "01020304"},
                                                 {304, "ACVALUE_END"},
                                                 {63, "5"},
                                                 {283, "0"}});
  writer_test::Fixture fixture(DwgVersion::AC1032);
  ASSERT_TRUE(write_entity(fixture.context, CadEntity(first), 0x1F).ok());
  PairSource source(fixture.writer.output());
  ASSERT_TRUE(source.next());  // the record's type name
  const TableCell cell = first_cell(reader_test::read_ok(read_table_entity(source.stream())));
  ASSERT_TRUE(cell.format) << fixture.writer.output();
  EXPECT_TRUE(cell.format->background_fill_none) << fixture.writer.output();
  ASSERT_TRUE(cell.value);
  EXPECT_EQ(cell.value->data_size, 4u);
  EXPECT_EQ(cell.value->data_bytes, (std::vector<std::uint8_t>{1, 2, 3, 4})) << fixture.writer.output();
}

}  // namespace
}  // namespace kestrand
