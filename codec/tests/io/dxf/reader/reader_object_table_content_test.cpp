// TABLECONTENT: columns, rows, cells and values, formats and merged ranges;
// and MATERIAL with its procedural texture nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/section_reader/object_sub_readers.h"
#include "reader_object_test_support.h"

namespace kestrand {
namespace {

using testing::object_at;
using testing::read_objects;

const TableContentData& content_of(const testing::ObjectReadRun& run) {
  const TableContent* table = object_at<TableContent>(run, 1);
  EXPECT_NE(table, nullptr);
  EXPECT_TRUE(table->content.has_value());
  return *table->content;
}

std::string column_block() {
  return "300\nCOLUMN\n1\nLINKEDTABLEDATACOLUMN_BEGIN\n300\nC\n309\nLINKEDTABLEDATACOLUMN_END\n"
         "1\nTABLECOLUMN_BEGIN\n90\n0\n309\nTABLECOLUMN_END\n";
}

std::string row_block(const std::string& cells) {
  return "301\nROW\n1\nLINKEDTABLEDATAROW_BEGIN\n" + cells + "309\nLINKEDTABLEDATAROW_END\n1\nTABLEROW_BEGIN\n" +
         "40\n0.5\n309\nTABLEROW_END\n";
}

// A table content of one column and one row holding the given cells.
testing::ObjectReadRun one_row_run(const std::string& cells) {
  return read_objects("0\nTABLECONTENT\n5\n1\n100\nAcDbLinkedTableData\n90\n1\n" + column_block() + "91\n1\n" +
                      row_block(cells));
}

TEST(ReaderObjectTableContent, CountsDecideWhetherFieldHandlesAreRead) {
  const std::string head = "0\nTABLECONTENT\n5\n1\n330\n7\n100\nAcDbLinkedData\n1\nName\n300\nDesc\n100\nAcDbLinkedTableData\n";
  auto run = read_objects(head + "90\n3\n" + column_block() + column_block() + "91\n2\n" + row_block("") + row_block("") +
                          "92\n1\n360\n1A\n");
  EXPECT_EQ(content_of(run).columns.size(), 2u);
  EXPECT_EQ(content_of(run).rows.size(), 2u);
  EXPECT_TRUE(content_of(run).object_handles.empty());
  EXPECT_EQ(content_of(run).name, "Name");
  EXPECT_EQ(object_at<TableContent>(run, 1)->common.owner, 7u);

  run = read_objects(head + "90\n2\n" + column_block() + column_block() + "91\n1\n" + row_block("") +
                     "92\n2\n360\n0\n360\n1A\n360\n2B\n");
  EXPECT_EQ(content_of(run).object_handles, (std::vector<std::uint64_t>{0x1A}));
  EXPECT_EQ(content_of(run).columns[0].width, 2.5);
  EXPECT_EQ(content_of(run).columns[0].name, "C");
  EXPECT_EQ(content_of(run).rows[0].height, 0.5);

  // Two rows declared and one read: the count is not taken, nor the handles after it.
  run = read_objects(head + "90\n1\n" + column_block() + "91\n2\n" + row_block("") + "92\n1\n360\n1A\n");
  EXPECT_EQ(content_of(run).rows.size(), 1u);
  EXPECT_TRUE(content_of(run).object_handles.empty());

  // The first 330 before any subclass names the owner; a later one does not replace it.
  run = read_objects("0\nTABLECONTENT\n5\n1\n330\n7\n330\n8\n100\nAcDbLinkedTableData\n90\n0\n");
  EXPECT_EQ(object_at<TableContent>(run, 1)->common.owner, 7u);
}

// Only the pairs between CELLCONTENT_BEGIN and CELLCONTENT_END are the
// content's: a type, handle or attribute before or after them is not.
TEST(ReaderObjectTableContent, PairsOutsideTheContentPartAreNotContent) {
  const std::string cell =
      "300\nCELL\n1\nLINKEDTABLEDATACELL_BEGIN\n302\nCONTENT\n90\n4\n340\n2F\n330\n3A\n"
      "1\nCELLCONTENT_BEGIN\n90\n2\n340\n4C\n309\nCELLCONTENT_END\n330\n3B\n"
      "1\nFORMATTEDCELLCONTENT_BEGIN\n309\nFORMATTEDCELLCONTENT_END\n309\nLINKEDTABLEDATACELL_END\n"
      "1\nTABLECELL_BEGIN\n309\nTABLECELL_END\n";
  const auto run = one_row_run(cell);
  const TableContentCell& c = content_of(run).rows.at(0).cells.at(0);
  ASSERT_EQ(c.contents.size(), 1u);
  EXPECT_EQ(c.contents[0].content_type, 2);
  EXPECT_EQ(c.contents[0].field, std::optional<std::uint64_t>(0x4C));
  EXPECT_EQ(c.contents[0].block_record, std::nullopt);
  EXPECT_TRUE(c.contents[0].attributes.empty());
}

TEST(ReaderObjectTableContent, CellContentsAndGeometry) {
  const std::string cell =
      "300\nCELL\n1\nLINKEDTABLEDATACELL_BEGIN\n90\n4\n93\n9\n92\n1\n94\n3\n302\nCONTENT\n1\nCELLCONTENT_BEGIN\n"
      "340\n1\n90\n4\n340\n2F\n330\n3A\n301\nX\n92\n0\n330\n3B\n309\nCELLCONTENT_END\n"
      "1\nFORMATTEDCELLCONTENT_BEGIN\n309\nFORMATTEDCELLCONTENT_END\n309\nLINKEDTABLEDATACELL_END\n"
      "1\nTABLECELL_BEGIN\n90\n6\n91\n1\n91\n7\n10\n1.0\n20\n2.0\n11\n3.0\n43\n4.0\n10\n5.0\n309\nTABLECELL_END\n";
  const auto run = one_row_run(cell);
  const TableContentCell& c = content_of(run).rows.at(0).cells.at(0);
  EXPECT_EQ(c.state_flags, 4);
  EXPECT_TRUE(c.has_linked_data);
  EXPECT_EQ(c.link_columns, 3);
  EXPECT_EQ(c.link_rows, 0);
  ASSERT_EQ(c.contents.size(), 1u);
  EXPECT_EQ(c.contents[0].block_record, std::optional<std::uint64_t>(0x2F));
  const std::vector<ContentAttribute> attributes = {{0x3A, "X", 0}, {0x3B, "", 1}};
  EXPECT_EQ(c.contents[0].attributes, attributes);
  // 90 is the style id; after the 91 that announces geometry, 91 the geometry flags.
  EXPECT_EQ(c.style_id, 6);
  EXPECT_EQ(c.geometry_flags, 7);
  ASSERT_EQ(c.geometry.size(), 2u);
  EXPECT_EQ(c.geometry_count, 2);
  ASSERT_TRUE(c.first_geometry.has_value());
  EXPECT_EQ(c.first_geometry->second[0], 3.0);

  // A lone 91 only announces the geometry: the flags stay 0.
  const auto lone = one_row_run("300\nCELL\n1\nTABLECELL_BEGIN\n91\n5\n309\nTABLECELL_END\n");
  EXPECT_EQ(content_of(lone).rows.at(0).cells.at(0).geometry_flags, 0);
}

TEST(ReaderObjectTableContent, ContentFormatAfterTheCellContentReachesTheContent) {
  // The CONTENTFORMAT follows CELLCONTENT_END; its 300 marker must not be taken as a content pair.
  const std::string cell =
      "300\nCELL\n1\nLINKEDTABLEDATACELL_BEGIN\n302\nCONTENT\n1\nCELLCONTENT_BEGIN\n90\n1\n309\nCELLCONTENT_END\n"
      "1\nFORMATTEDCELLCONTENT_BEGIN\n300\nCONTENTFORMAT\n1\nCONTENTFORMAT_BEGIN\n7\nNotes\n144\n4.5\n"
      "309\nCONTENTFORMAT_END\n309\nFORMATTEDCELLCONTENT_END\n309\nLINKEDTABLEDATACELL_END\n";
  const auto run = one_row_run(cell);
  const TableContentCell& c = content_of(run).rows.at(0).cells.at(0);
  ASSERT_EQ(c.contents.size(), 1u);
  EXPECT_EQ(c.contents[0].content_type, 1);
  EXPECT_EQ(c.contents[0].format.text_style_name, "Notes");
  EXPECT_EQ(c.contents[0].format.text_height, 4.5);
}

TEST(ReaderObjectTableContent, ValuesAndTheirTypes) {
  struct Case {
    const char* pairs;
    std::uint16_t data_kind;
    std::uint32_t raw;
    const char* value_text;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"90\n6\n", 0, 6, "", {}},
      {"90\n4\n94\n12\n302\nshown\n", 4, 4, "", {}},
      {"90\n4\n94\n13\n302\nshown\n", 4, 4, "shown", {}},
      // Only a 94 of 12 read before the 302 drops it: none read, a later 13,
      // or a 12 that comes after the text keep it.
      {"90\n4\n302\nshown\n", 4, 4, "shown", {}},
      {"90\n4\n94\n12\n94\n13\n302\nshown\n", 4, 4, "shown", {}},
      {"90\n4\n302\nshown\n94\n12\n", 4, 4, "shown", {}},
      {"90\n8\n310\n0A1Z2b\n", 8, 8, "", {0x0A, 0x2B}},
      {"90\n8\n319\n0C\n", 8, 8, "", {0x0C}},
      {"90\n512\n", 512, 512, "", {}},
      {"90\n1024\n", 0, 1024, "", {}},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("0\nTABLECONTENT\n5\n1\n100\nAcDbLinkedTableData\n90\n0\n91\n1\n") +
                             row_block(std::string("300\nCELL\n1\nLINKEDTABLEDATACELL_BEGIN\n301\nCUSTOMDATA\n"
                                                   "1\nDATAMAP_BEGIN\n300\nA\n301\nDATAMAP_VALUE\n") +
                                       c.pairs + "304\nACVALUE_END\n301\nDATAMAP_VALUE\n304\nACVALUE_END\n" +
                                       "309\nDATAMAP_END\n309\nLINKEDTABLEDATACELL_END\n309\nTABLECELL_END\n");
    const auto run = read_objects(text);
    const auto& items = content_of(run).rows.at(0).cells.at(0).custom_items;
    ASSERT_EQ(items.size(), 2u) << c.pairs;
    EXPECT_EQ(items[0].name, "A");
    EXPECT_EQ(items[1].name, "");
    EXPECT_EQ(items[0].value.data_kind, c.data_kind) << c.pairs;
    EXPECT_EQ(items[0].value.raw_data_type, c.raw) << c.pairs;
    EXPECT_EQ(items[0].value.value_text, c.value_text) << c.pairs;
    EXPECT_EQ(items[0].value.bytes, c.bytes) << c.pairs;
  }
}

// A column and a row without a 40 keep their default size; the 91 of the
// linked part and the 90 of the column or row part are fields of their own.
TEST(ReaderObjectTableContent, RowAndColumnDefaultsAndWords) {
  const std::string column =
      "300\nCOLUMN\n1\nLINKEDTABLEDATACOLUMN_BEGIN\n300\nC\n91\n70000\n309\nLINKEDTABLEDATACOLUMN_END\n"
      "1\nTABLECOLUMN_BEGIN\n90\n5\n309\nTABLECOLUMN_END\n";
  const std::string row = "301\nROW\n1\nLINKEDTABLEDATAROW_BEGIN\n91\n65537\n309\nLINKEDTABLEDATAROW_END\n"
                          "1\nTABLEROW_BEGIN\n90\n6\n309\nTABLEROW_END\n";
  const auto run = read_objects("0\nTABLECONTENT\n5\n1\n100\nAcDbLinkedTableData\n90\n1\n" + column + "91\n1\n" + row);
  const TableContentData& data = content_of(run);
  ASSERT_EQ(data.columns.size(), 1u);
  ASSERT_EQ(data.rows.size(), 1u);
  EXPECT_EQ(data.columns[0].width, 2.5);
  EXPECT_EQ(data.columns[0].custom_data, 70000);
  EXPECT_EQ(data.columns[0].style_id, 5);
  EXPECT_EQ(data.rows[0].height, 0.25);
  EXPECT_EQ(data.rows[0].custom_data, 65537);
  EXPECT_EQ(data.rows[0].style_id, 6);
}

// The number of a value from 91 (a 32-bit integer) or 140, and the unit kind
// kept only for one of the six single bits 1 to 32.
TEST(ReaderObjectTableContent, ValueNumbersAndUnitKinds) {
  struct Case {
    const char* pairs;
    double number;
    std::uint8_t unit_kind;
    std::uint32_t raw_unit;
  };
  const Case cases[] = {
      {"91\n70000\n", 70000.0, 0, 0},
      {"140\n2.5\n", 2.5, 0, 0},
      {"94\n32\n", 0.0, 32, 32},
      {"94\n64\n", 0.0, 0, 64},
      {"94\n3\n", 0.0, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pairs);
    const std::string text = std::string("0\nTABLECONTENT\n5\n1\n100\nAcDbLinkedTableData\n90\n0\n91\n1\n") +
                             row_block(std::string("300\nCELL\n1\nLINKEDTABLEDATACELL_BEGIN\n301\nCUSTOMDATA\n"
                                                   "1\nDATAMAP_BEGIN\n300\nA\n301\nDATAMAP_VALUE\n") +
                                       c.pairs + "304\nACVALUE_END\n309\nDATAMAP_END\n" +
                                       "309\nLINKEDTABLEDATACELL_END\n309\nTABLECELL_END\n");
    const auto run = read_objects(text);
    const auto& items = content_of(run).rows.at(0).cells.at(0).custom_items;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].value.number, c.number);
    EXPECT_EQ(items[0].value.unit_kind, c.unit_kind);
    EXPECT_EQ(items[0].value.raw_unit_type, c.raw_unit);
  }
}

// Linked 96 and 340 count only once 92 has set the linked-data flag; each cell
// geometry field comes from its own group and goes to the last entry, and one
// before any entry is dropped; 92 names the entry count when positive.
TEST(ReaderObjectTableContent, LinkedValuesAndEveryGeometryField) {
  const std::string linked_late =
      "300\nCELL\n1\nLINKEDTABLEDATACELL_BEGIN\n96\n5\n340\n4A\n92\n1\n309\nLINKEDTABLEDATACELL_END\n"
      "1\nTABLECELL_BEGIN\n30\n9.0\n92\n-4\n10\n1.0\n330\n0\n309\nTABLECELL_END\n";
  const std::string linked =
      "300\nCELL\n1\nLINKEDTABLEDATACELL_BEGIN\n90\n70000\n91\n65537\n92\n1\n93\n7\n94\n8\n96\n5\n340\n4A\n"
      "309\nLINKEDTABLEDATACELL_END\n"
      "1\nTABLECELL_BEGIN\n92\n3\n10\n1.0\n20\n2.0\n30\n3.0\n11\n4.0\n21\n5.0\n31\n6.0\n43\n7.0\n44\n8.0\n"
      "45\n9.0\n46\n10.0\n95\n11\n40\n12.5\n41\n13.5\n330\n5C\n309\nTABLECELL_END\n";
  const auto run = one_row_run(linked_late + linked);
  const std::vector<TableContentCell>& cells = content_of(run).rows.at(0).cells;
  ASSERT_EQ(cells.size(), 2u);
  const TableContentCell& late = cells[0];
  EXPECT_TRUE(late.has_linked_data);
  EXPECT_EQ(late.link_value, 0);
  EXPECT_EQ(late.data_link, std::nullopt);
  ASSERT_EQ(late.geometry.size(), 1u);
  EXPECT_EQ(late.geometry[0].first[2], 0.0);  // its 30 came before the entry
  EXPECT_EQ(late.geometry_count, 1);          // -4 is no count: the number of entries
  EXPECT_EQ(late.geometry_object, std::nullopt);

  const TableContentCell& c = cells[1];
  EXPECT_EQ(c.link_value, 5);
  EXPECT_EQ(c.state_flags, 70000);
  EXPECT_EQ(c.custom_data, 65537);
  EXPECT_EQ(c.link_rows, 7);
  EXPECT_EQ(c.link_columns, 8);
  EXPECT_EQ(c.data_link, std::optional<std::uint64_t>(0x4A));
  ASSERT_EQ(c.geometry.size(), 1u);
  const CellContentGeometry& g = c.geometry[0];
  EXPECT_EQ(g.first, (std::array<double, 3>{1.0, 2.0, 3.0}));
  EXPECT_EQ(g.second, (std::array<double, 3>{4.0, 5.0, 6.0}));
  EXPECT_EQ(g.values, (std::array<double, 4>{7.0, 8.0, 9.0, 10.0}));
  EXPECT_EQ(g.word, 11);
  EXPECT_EQ(c.geometry_width, 12.5);
  EXPECT_EQ(c.geometry_height, 13.5);
  EXPECT_EQ(c.geometry_count, 3);
  EXPECT_EQ(c.geometry_object, std::optional<std::uint64_t>(0x5C));
}

// A point value takes 11, 21 and 31; 330 names a handle, 0 none.
TEST(ReaderObjectTableContent, PointAndHandleValues) {
  const auto value_of = [](const std::string& pairs) {
    const auto run = read_objects(
        "0\nTABLECONTENT\n5\n1\n100\nAcDbLinkedTableData\n90\n0\n91\n1\n" +
        row_block("300\nCELL\n1\nLINKEDTABLEDATACELL_BEGIN\n301\nCUSTOMDATA\n1\nDATAMAP_BEGIN\n300\nA\n"
                  "301\nDATAMAP_VALUE\n" + pairs + "304\nACVALUE_END\n309\nDATAMAP_END\n"
                  "309\nLINKEDTABLEDATACELL_END\n309\nTABLECELL_END\n"));
    const auto& items = content_of(run).rows.at(0).cells.at(0).custom_items;
    EXPECT_EQ(items.size(), 1u);
    return items.empty() ? CellValue{} : items[0].value;
  };
  const CellValue point = value_of("90\n32\n11\n1.5\n21\n2.5\n31\n3.5\n");
  EXPECT_EQ(point.data_kind, 32);
  EXPECT_EQ(point.point, Vector3(1.5, 2.5, 3.5));
  EXPECT_EQ(value_of("90\n64\n330\n2F\n").object_handle, std::optional<std::uint64_t>(0x2F));
  EXPECT_EQ(value_of("90\n64\n330\n2F\n330\n0\n").object_handle, std::nullopt);
}

TEST(ReaderObjectTableContent, TableFormatsMarginsAndBorders) {
  const std::string format =
      "1\nTABLEFORMAT_BEGIN\n90\n9\n170\n1\n62\n0\n300\nCONTENTFORMAT\n1\nCONTENTFORMAT_BEGIN\n144\nx\n140\nx\n"
      "309\nCONTENTFORMAT_END\n171\n1\n301\nMARGIN\n1\nCELLMARGIN_BEGIN\n40\n1\n40\n2\n309\nCELLMARGIN_END\n"
      "95\n2\n302\nGRIDFORMAT\n1\nGRIDFORMAT_BEGIN\n92\n-3\n91\n2\n309\nGRIDFORMAT_END\n95\n3\n302\nGRIDFORMAT\n"
      "1\nGRIDFORMAT_BEGIN\n91\n5\n309\nGRIDFORMAT_END\n302\nGRIDFORMAT\n1\nGRIDFORMAT_BEGIN\n309\nGRIDFORMAT_END\n"
      "309\nTABLEFORMAT_END\n";
  auto run = read_objects("0\nTABLECONTENT\n5\n1\n100\nAcDbFormattedTableData\n" + format);
  const auto& f = content_of(run).table_format;
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->style_type, 1);
  EXPECT_FALSE(f->background_fill);
  EXPECT_EQ(f->text_height, 0.18);
  EXPECT_EQ(f->block_scale, 1.0) << "a scale that is no number";
  EXPECT_EQ(f->vertical_margin, 1.0);
  EXPECT_EQ(f->horizontal_margin, 2.0);
  EXPECT_EQ(f->bottom_margin, 0.06);
  EXPECT_EQ(f->right_border.line_weight_kind, 2);
  EXPECT_EQ(f->right_border.border_type, 2);
  ASSERT_EQ(f->extra_borders.size(), 2u);
  EXPECT_EQ(f->extra_borders[0].edge, 3u);
  EXPECT_EQ(f->extra_borders[0].format.border_type, 1);
  EXPECT_EQ(f->border_mask, 3u);

  run = read_objects("0\nTABLECONTENT\n5\n1\n100\nAcDbFormattedTableData\n1\nTABLEFORMAT_BEGIN\n90\n4\n309\nTABLEFORMAT_END\n");
  EXPECT_FALSE(content_of(run).table_format.has_value());
}

// Each grid field comes from its own group; edge flags 1, 4 and 8 fill the
// top, bottom and left slots, and a higher bit goes to the extra borders.
TEST(ReaderObjectTableContent, GridFormatFieldsAndEdgeSlots) {
  const auto grid = [](const std::string& edge, const std::string& pairs) {
    return "95\n" + edge + "\n302\nGRIDFORMAT\n1\nGRIDFORMAT_BEGIN\n" + pairs + "309\nGRIDFORMAT_END\n";
  };
  const std::string format = "1\nTABLEFORMAT_BEGIN\n170\n1\n" +
                             grid("1", "40\n0.5\n62\n3\n90\n7\n92\n-2\n93\n1\n340\n2A\n") +
                             grid("4", "92\n25\n93\n0\n340\n0\n") + grid("8", "92\n-1\n93\n300\n340\n100000000\n") +
                             grid("16", "92\n-3\n93\n200\n") + "309\nTABLEFORMAT_END\n";
  const auto run = read_objects("0\nTABLECONTENT\n5\n1\n100\nAcDbFormattedTableData\n" + format);
  const auto& f = content_of(run).table_format;
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->border_mask, 1u | 4u | 8u | 16u);
  EXPECT_EQ(f->top_border.double_line_spacing, 0.5);
  EXPECT_EQ(f->top_border.color, CadColor::index(3));
  EXPECT_EQ(f->top_border.property_overrides, 7u);
  EXPECT_EQ(f->top_border.line_weight_kind, 1);  // ByBlock
  EXPECT_TRUE(f->top_border.invisible);
  EXPECT_EQ(f->top_border.line_type, std::optional<std::uint64_t>(0x2A));
  EXPECT_EQ(f->bottom_border.line_weight_kind, 3);
  EXPECT_EQ(f->bottom_border.line_weight, 25);
  EXPECT_FALSE(f->bottom_border.invisible);
  EXPECT_EQ(f->bottom_border.line_type, std::nullopt);
  EXPECT_EQ(f->left_border.line_weight_kind, 0);  // ByLayer
  EXPECT_FALSE(f->left_border.invisible);         // 300 is no flag byte
  EXPECT_EQ(f->left_border.line_type, std::optional<std::uint64_t>(0x100000000)) << "a handle past 32 bits";
  EXPECT_EQ(f->right_border, GridFormat{});
  ASSERT_EQ(f->extra_borders.size(), 1u);
  EXPECT_EQ(f->extra_borders[0].edge, 16u);
  EXPECT_EQ(f->extra_borders[0].format.line_weight_kind, 2);  // Default
  EXPECT_TRUE(f->extra_borders[0].format.invisible) << "200 is a flag byte";
}

// A table format's own 91, 92 and 93, its six margins (a seventh is dropped)
// and whether its background colour is set: ByLayer, an index or a true colour
// set it; ByBlock and the special colour do not.
TEST(ReaderObjectTableContent, TableFormatWordsMarginsAndBackground) {
  std::string margins = "301\nMARGIN\n1\nCELLMARGIN_BEGIN\n";
  for (int i = 1; i <= 7; ++i) margins += "40\n" + std::to_string(i) + ".5\n";
  margins += "309\nCELLMARGIN_END\n";
  auto run = read_objects("0\nTABLECONTENT\n5\n1\n100\nAcDbFormattedTableData\n1\nTABLEFORMAT_BEGIN\n90\n2\n170\n1\n"
                          "91\n70001\n92\n70002\n93\n70003\n171\n1\n" + margins + "309\nTABLEFORMAT_END\n");
  const auto& f = content_of(run).table_format;
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->property_overrides, 70001u);
  EXPECT_EQ(f->merge_flags, 70002u);
  EXPECT_EQ(f->content_layout_flags, 70003u);
  EXPECT_EQ(f->margin_override_flags, 1u);
  EXPECT_EQ((std::array<double, 6>{f->vertical_margin, f->horizontal_margin, f->bottom_margin, f->right_margin,
                                   f->horizontal_spacing, f->vertical_spacing}),
            (std::array<double, 6>{1.5, 2.5, 3.5, 4.5, 5.5, 6.5}));

  const struct {
    const char* color;
    bool set;
  } backgrounds[] = {{"0", false}, {"256", true}, {"257", false}, {"5", true}};
  for (const auto& c : backgrounds) {
    run = read_objects(std::string("0\nTABLECONTENT\n5\n1\n100\nAcDbFormattedTableData\n1\nTABLEFORMAT_BEGIN\n170\n1\n62\n") +
                       c.color + "\n309\nTABLEFORMAT_END\n");
    const auto& background = content_of(run).table_format;
    ASSERT_TRUE(background.has_value()) << c.color;
    EXPECT_EQ(background->background_fill, c.set) << c.color;
  }
}

// Every value of a table format's content format block reaches the table format.
// Group 90 keeps a style type of 1 to 5; 0 and anything else read as 1.
TEST(ReaderObjectTableContent, TableFormatStyleTypeOutsideOneToFiveReadsAsOne) {
  const struct {
    const char* written;
    std::uint8_t kept;
  } cases[] = {{"0", 1}, {"1", 1}, {"5", 5}, {"6", 1}, {"-2", 1}};
  for (const auto& c : cases) {
    auto run = read_objects(std::string("0\nTABLECONTENT\n5\n1\n100\nAcDbFormattedTableData\n1\nTABLEFORMAT_BEGIN\n90\n") +
                            c.written + "\n170\n1\n309\nTABLEFORMAT_END\n");
    const auto& f = content_of(run).table_format;
    ASSERT_TRUE(f.has_value()) << c.written;
    EXPECT_EQ(f->style_type, c.kept) << c.written;
  }
}

TEST(ReaderObjectTableContent, ContentFormatValuesReachTheTableFormat) {
  const std::string format =
      "1\nTABLEFORMAT_BEGIN\n90\n2\n170\n1\n300\nCONTENTFORMAT\n1\nCONTENTFORMAT_BEGIN\n7\nNotes\n40\n0.5\n62\n3\n"
      "90\n11\n91\n12\n92\n4\n93\n8\n94\n9\n140\n2.5\n144\n4.5\n300\n%lu2\n340\n1F\n309\nCONTENTFORMAT_END\n"
      "309\nTABLEFORMAT_END\n";
  const auto run = read_objects("0\nTABLECONTENT\n5\n1\n100\nAcDbFormattedTableData\n" + format);
  const auto& f = content_of(run).table_format;
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->text_style_name, "Notes");
  EXPECT_EQ(f->rotation, 0.5);
  EXPECT_EQ(f->content_color, CadColor::index(3));
  EXPECT_EQ(f->content_property_overrides, 11u);
  EXPECT_EQ(f->content_property_flags, 12u);
  EXPECT_EQ(f->value_data_type, 4u);
  EXPECT_EQ(f->value_unit_type, 8u);
  EXPECT_EQ(f->alignment, 9u);
  EXPECT_EQ(f->block_scale, 2.5);
  EXPECT_EQ(f->text_height, 4.5);
  EXPECT_EQ(f->value_format, "%lu2");
  EXPECT_EQ(f->text_style, std::optional<std::uint64_t>(0x1F));
}

// A 92 pair gives the pending attribute its index and ends it: a 301 pair
// after it names no attribute.
TEST(ReaderObjectTableContent, AttributeIndexEndsThePendingAttribute) {
  const std::string cell =
      "300\nCELL\n1\nLINKEDTABLEDATACELL_BEGIN\n302\nCONTENT\n1\nCELLCONTENT_BEGIN\n90\n4\n340\n2F\n"
      "330\n3A\n92\n5\n301\nY\n309\nCELLCONTENT_END\n309\nFORMATTEDCELLCONTENT_END\n309\nLINKEDTABLEDATACELL_END\n";
  const auto run = one_row_run(cell);
  const TableContentCell& c = content_of(run).rows.at(0).cells.at(0);
  ASSERT_EQ(c.contents.size(), 1u);
  EXPECT_EQ(c.contents[0].attributes, (std::vector<ContentAttribute>{{0x3A, "", 5}}));
}

// The width and the flags of a column (the height and flags of a row) come
// only from the part that TABLECOLUMN_BEGIN (TABLEROW_BEGIN) opens.
TEST(ReaderObjectTableContent, SizesOnlyFromTheColumnAndRowParts) {
  const std::string column =
      "300\nCOLUMN\n1\nFORMATTEDTABLEDATACOLUMN_BEGIN\n40\n9.5\n90\n3\n309\nFORMATTEDTABLEDATACOLUMN_END\n"
      "1\nTABLECOLUMN_BEGIN\n309\nTABLECOLUMN_END\n";
  const std::string row = "301\nROW\n1\nFORMATTEDTABLEDATAROW_BEGIN\n40\n9.5\n90\n4\n309\nFORMATTEDTABLEDATAROW_END\n"
                          "1\nTABLEROW_BEGIN\n309\nTABLEROW_END\n";
  const auto run = read_objects("0\nTABLECONTENT\n5\n1\n100\nAcDbLinkedTableData\n90\n1\n" + column + "91\n1\n" + row);
  const TableContentData& data = content_of(run);
  ASSERT_EQ(data.columns.size(), 1u);
  ASSERT_EQ(data.rows.size(), 1u);
  EXPECT_EQ(data.columns[0].width, 2.5);
  EXPECT_EQ(data.columns[0].style_id, 0);
  EXPECT_EQ(data.rows[0].height, 0.25);
  EXPECT_EQ(data.rows[0].style_id, 0);
}

// A grid colour that is no number is ByBlock; any non-zero 170 marks a
// table format as holding data.
TEST(ReaderObjectTableContent, GridColourFallbackAndDataFlag) {
  const auto run = read_objects(
      "0\nTABLECONTENT\n5\n1\n100\nAcDbFormattedTableData\n1\nTABLEFORMAT_BEGIN\n170\n2\n95\n1\n302\nGRIDFORMAT\n"
      "1\nGRIDFORMAT_BEGIN\n62\nx\n309\nGRIDFORMAT_END\n309\nTABLEFORMAT_END\n");
  const auto& f = content_of(run).table_format;
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->top_border.color, CadColor::by_block());
}

// Only the first 90 of the linked table data is the column count; a 330 of
// another application group, or after a subclass marker, is no owner; a
// range value that is not positive reads as 0.
TEST(ReaderObjectTableContent, FirstCountsOwnerAndRangeValues) {
  auto run = read_objects("0\nTABLECONTENT\n5\n1\n100\nAcDbLinkedTableData\n90\n1\n" + column_block() + "90\n5\n91\n1\n" +
                          row_block("") + "92\n1\n360\n1A\n");
  EXPECT_EQ(content_of(run).object_handles, (std::vector<std::uint64_t>{0x1A}));

  run = read_objects("0\nTABLECONTENT\n5\n1\n102\n{ACME\n330\n9\n102\n}\n100\nAcDbLinkedData\n330\n8\n");
  EXPECT_EQ(object_at<TableContent>(run, 1)->common.owner, 0u);

  const std::string grid = "100\nAcDbLinkedTableData\n90\n2\n" + column_block() + column_block() + "91\n2\n" +
                           row_block("") + row_block("");
  run = read_objects("0\nTABLECONTENT\n5\n1\n" + grid + "100\nAcDbFormattedTableData\n90\n1\n91\n-1\n92\n0\n93\n1\n94\n1\n");
  EXPECT_EQ(content_of(run).merged_ranges, (std::vector<CellRange>{{0, 0, 1, 1}}));

  // A 91 pair restarts a range that is still open, even with no range left
  // to read.
  run = read_objects("0\nTABLECONTENT\n5\n1\n" + grid +
                     "100\nAcDbFormattedTableData\n90\n1\n91\n1\n90\n0\n91\n0\n92\n0\n93\n1\n94\n1\n");
  EXPECT_EQ(content_of(run).merged_ranges, (std::vector<CellRange>{{0, 0, 1, 1}}));

  // A lone sign is no handle: the object stays under the handle read first.
  run = read_objects("0\nTABLECONTENT\n5\n1\n5\n+\n100\nAcDbLinkedData\n1\nNamed\n");
  ASSERT_NE(object_at<TableContent>(run, 1), nullptr);
  EXPECT_EQ(content_of(run).name, "Named");
}

TEST(ReaderObjectTableContent, OneMergedRangeFromTheCount) {
  const std::string grid = "100\nAcDbLinkedTableData\n90\n2\n" + column_block() + column_block() + "91\n2\n" +
                           row_block("") + row_block("");
  const auto run = read_objects("0\nTABLECONTENT\n5\n1\n" + grid +
                                "100\nAcDbFormattedTableData\n90\n1\n91\n0\n92\n0\n93\n1\n94\n1\n91\n0\n92\n0\n93\n0\n94\n1\n");
  EXPECT_EQ(content_of(run).merged_ranges, (std::vector<CellRange>{{0, 0, 1, 1}}));
}

TEST(ReaderObjectTableContent, MergedRangesAreClampedToTheGridAndKeptOnce) {
  const std::string grid = "100\nAcDbLinkedTableData\n90\n2\n" + column_block() + column_block() + "91\n2\n" +
                           row_block("") + row_block("");
  // Ranges as 91 top, 92 left, 93 bottom, 94 right: one running past the last
  // row, the same one again, one running past the last column, one starting
  // outside the grid and one of a single cell.
  const auto run = read_objects("0\nTABLECONTENT\n5\n1\n" + grid + "100\nAcDbFormattedTableData\n90\n5\n" +
                                "91\n0\n92\n0\n93\n5\n94\n1\n" + "91\n0\n92\n0\n93\n1\n94\n1\n" +
                                "91\n1\n92\n0\n93\n1\n94\n9\n" + "91\n2\n92\n0\n93\n3\n94\n1\n" +
                                "91\n1\n92\n1\n93\n1\n94\n1\n");
  EXPECT_EQ(content_of(run).merged_ranges, (std::vector<CellRange>{{0, 0, 1, 1}, {1, 0, 1, 1}}));
}

TEST(ReaderObjectTableContent, MergedRangesGiveCellsTheirSpansAndMergedFlags) {
  const std::string empty_cell = "300\nCELL\n1\nTABLECELL_BEGIN\n309\nTABLECELL_END\n";
  const std::string block_cell =
      "300\nCELL\n1\nLINKEDTABLEDATACELL_BEGIN\n302\nCONTENT\n1\nCELLCONTENT_BEGIN\n90\n4\n340\n2F\n"
      "309\nCELLCONTENT_END\n1\nFORMATTEDCELLCONTENT_BEGIN\n309\nFORMATTEDCELLCONTENT_END\n"
      "309\nLINKEDTABLEDATACELL_END\n1\nTABLECELL_BEGIN\n309\nTABLECELL_END\n";
  const std::string three_cells = empty_cell + empty_cell + empty_cell;
  const std::string grid = "100\nAcDbLinkedTableData\n90\n3\n" + column_block() + column_block() + column_block() +
                           "91\n3\n" + row_block(block_cell + empty_cell + empty_cell) + row_block(three_cells) +
                           row_block(three_cells);
  // Rows 0-1 by columns 0-1, and row 2 by columns 1-2.
  const auto run = read_objects("0\nTABLECONTENT\n5\n1\n" + grid + "100\nAcDbFormattedTableData\n90\n2\n" +
                                "91\n0\n92\n0\n93\n1\n94\n1\n" + "91\n2\n92\n1\n93\n2\n94\n2\n");
  const TableContentData& data = content_of(run);
  ASSERT_EQ(data.rows.size(), 3u);
  struct Expected {
    std::int32_t column_span, row_span, merged;
  };
  const Expected expected[3][3] = {
      {{2, 2, 0}, {1, 1, 1}, {1, 1, 0}},
      {{1, 1, 1}, {1, 1, 1}, {1, 1, 0}},
      {{1, 1, 0}, {2, 1, 0}, {1, 1, 1}},
  };
  for (std::size_t r = 0; r < 3; ++r) {
    ASSERT_EQ(data.rows[r].cells.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
      const TableContentCell& cell = data.rows[r].cells[k];
      EXPECT_EQ(cell.column_span, expected[r][k].column_span) << r << "," << k;
      EXPECT_EQ(cell.row_span, expected[r][k].row_span) << r << "," << k;
      EXPECT_EQ(cell.merged, expected[r][k].merged) << r << "," << k;
      EXPECT_EQ(cell.cell_kind, r == 0 && k == 0 ? 2 : 1) << r << "," << k;
    }
  }
}

// Each real of the material's scalar run keeps its own place after the three
// method, factor and colour triples, whatever the order the file gives them in.
TEST(ReaderObjectMaterial, ScalarRealsKeepTheirPlaces) {
  const auto run = read_objects("0\nMATERIAL\n5\n1\n1\nM\n468\n6.5\n149\n5.5\n148\n4.5\n145\n3.5\n140\n2.5\n44\n1.5\n");
  const Material* m = object_at<Material>(run, 1);
  ASSERT_NE(m, nullptr);
  const auto& values = m->colors_and_factors.values;
  ASSERT_GE(values.size(), 15u);
  const std::pair<std::size_t, double> expected[] = {{9, 1.5}, {10, 2.5}, {11, 3.5}, {12, 4.5}, {13, 5.5}, {14, 6.5}};
  for (const auto& [at, value] : expected) EXPECT_EQ(std::get<double>(values[at]), value) << "value " << at;
}

TEST(ReaderObjectMaterial, DefaultsAmbientColourAndLaterPart) {
  auto run = read_objects("0\nMATERIAL\n5\n1\n1\nM\n");
  const Material* m = object_at<Material>(run, 1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->channels[0].projection, 2);
  EXPECT_EQ(m->channels[0].tiling, 1);
  EXPECT_EQ(m->channels[0].blend_factor, 1.0);
  EXPECT_EQ(std::get<std::int32_t>(m->colors_and_factors.values.at(16)), 127);

  run = read_objects("0\nMATERIAL\n5\n1\n70\n1\n90\n255\n90\n7\n3\ndiffuse.png\n270\n5\n290\n1\n3\nnormal.png\n270\n4\n");
  m = object_at<Material>(run, 1);
  EXPECT_EQ(std::get<std::int32_t>(m->colors_and_factors.values.at(2)), 255);
  EXPECT_EQ(std::get<double>(m->colors_and_factors.values.at(13)), 7.0);
  EXPECT_EQ(m->channels[0].file_name, "diffuse.png");
  EXPECT_EQ(m->channels[6].file_name, "normal.png");
  EXPECT_EQ(m->channels[4].projection, 5);
  EXPECT_EQ(m->value_270, 4);
  EXPECT_TRUE(m->value_290);
}

// The advanced values of the later part each come from their own group.
TEST(ReaderObjectMaterial, AdvancedValuesOfTheLaterPart) {
  const auto run = read_objects(
      "0\nMATERIAL\n5\n1\n290\n1\n293\n1\n460\n0.125\n461\n0.25\n462\n0.375\n463\n0.5\n464\n7.5\n"
      "272\n3\n273\n2\n");
  const Material* m = object_at<Material>(run, 1);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->has_advanced_settings);
  EXPECT_TRUE(m->value_290);
  EXPECT_TRUE(m->value_293);
  EXPECT_EQ(m->value_460, 0.125);
  EXPECT_EQ(m->value_461, 0.25);
  EXPECT_EQ(m->value_462, 0.375);
  EXPECT_EQ(m->value_463, 0.5);
  EXPECT_EQ(m->value_464, 7.5);
  EXPECT_EQ(m->value_272, 3);
  EXPECT_EQ(m->value_273, 2);
}

// A map's own groups (projection, tiling and auto transform as full bytes, a
// source of 1 that is not the current scene) and its transform taken apart
// into scale, angle and offset; the factors and the illumination model of the
// value run each keep their own place.
TEST(ReaderObjectMaterial, MapValuesFactorsAndTransform) {
  const double c = std::cos(M_PI / 6);
  std::string text =
      "0\nMATERIAL\n5\n1\n1\nM\n41\n0.25\n45\n0.75\n91\n3271557125\n93\n70000\n282\n3\n72\n1\n73\n200\n74\n3\n75\n2\n";
  // Scale (2, 3) after a rotation of 30 degrees, then a move by (5, 7).
  for (double v : {2 * c, -1.0, 0.0, 5.0, 1.5, 3 * c, 0.0, 7.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0}) {
    text += "43\n" + std::to_string(v) + "\n";
  }
  const auto run = read_objects(text);
  const Material* m = object_at<Material>(run, 1);
  ASSERT_NE(m, nullptr);
  const MaterialMap& diffuse = m->channels[0];
  EXPECT_EQ(diffuse.projection, 200);
  EXPECT_EQ(diffuse.tiling, 3);
  EXPECT_EQ(diffuse.auto_transform, 2);
  EXPECT_FALSE(diffuse.use_current_scene) << "source 1 is a file";
  EXPECT_NEAR(diffuse.scale_u, 2.0, 1e-6);
  EXPECT_NEAR(diffuse.scale_v, 3.0, 1e-6);
  EXPECT_NEAR(diffuse.angle, M_PI / 6, 1e-6);
  EXPECT_EQ(diffuse.offset_u, 5.0);
  EXPECT_EQ(diffuse.offset_v, 7.0);
  const auto& values = m->colors_and_factors.values;
  ASSERT_EQ(values.size(), 18u);
  EXPECT_EQ(std::get<double>(values[1]), 1.0) << "the ambient factor keeps its default";
  EXPECT_EQ(std::get<double>(values[4]), 0.25) << "41 is the diffuse factor";
  EXPECT_EQ(std::get<double>(values[7]), 0.75) << "45 is the specular factor";
  EXPECT_EQ(std::get<double>(values[9]), 0.5) << "the gloss default";
  EXPECT_EQ(std::get<std::int32_t>(values[15]), 70000) << "93 is a 32-bit value";
  EXPECT_EQ(std::get<std::int32_t>(values[5]), -1023410171) << "a colour past 2^31 keeps its 32 bits";
  EXPECT_EQ(std::get<std::int16_t>(values[17]), 3) << "the 282 mode";
}

// A built-in material's maps without a source group are file maps, the six
// of the first part only; another material's maps keep the current scene.
TEST(ReaderObjectMaterial, BuiltInMapsWithoutSourceAreFileMaps) {
  struct Case {
    const char* name;
    bool first_part_scene;
  };
  for (const Case& c : {Case{"GLOBAL", false}, Case{"ByLayer", false}, Case{"byblock", false}, Case{"Steel", true}}) {
    const auto run = read_objects(std::string("0\nMATERIAL\n5\n1\n1\n") + c.name + "\n");
    const Material* m = object_at<Material>(run, 1);
    ASSERT_NE(m, nullptr) << c.name;
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(m->channels[i].use_current_scene, c.first_part_scene) << c.name << i;
    EXPECT_TRUE(m->channels[6].use_current_scene) << c.name << " normal map";
  }
}

TEST(ReaderObjectMaterial, ProceduralNodes) {
  auto run = read_objects("0\nMATERIAL\n5\n1\n72\n2\n277\n0\n278\n1\n460\n0.5\n95\n255\n279\n0\n461\n1.0\n96\n9\n");
  const Material* m = object_at<Material>(run, 1);
  ASSERT_TRUE(m->channels[0].procedural.has_value());
  const ProceduralMap& map = *m->channels[0].procedural;
  EXPECT_EQ(map.first.kind, 1);
  EXPECT_EQ(map.first.value, 255);
  EXPECT_TRUE(map.first.flag);
  EXPECT_EQ(map.first.factor, 0.5);
  EXPECT_EQ(map.second.kind, 0);
  EXPECT_FALSE(map.second.flag);

  run = read_objects(
      "0\nMATERIAL\n5\n1\n72\n2\n277\n2\n300\nGrain\n277\n2\n469\n0.25\n300\nTint\n277\n2\n271\n3\n292\n1\n1\nName\n");
  m = object_at<Material>(run, 1);
  ASSERT_TRUE(m->channels[0].procedural.has_value());
  EXPECT_EQ(m->channels[0].procedural->source_kind, 5);
  EXPECT_EQ(m->channels[0].procedural->value_8, 1);
  EXPECT_EQ(m->name, "Name");
}

TEST(ReaderObjectMaterial, ProceduralNodesStopBelowTheDepthLimit) {
  struct Case {
    int depth;
    bool node;
  };
  for (const Case c : {Case{32, true}, Case{33, false}}) {
    auto opened = open_dxf_pair_stream("277\n2\n469\n0.25\n1\nName\n");
    ASSERT_TRUE(opened.ok());
    std::unique_ptr<DxfPairStream> stream = std::move(opened).value();
    CadResult<std::optional<ProceduralMap>> node = read_procedural_node(*stream, c.depth);
    ASSERT_TRUE(node.ok()) << c.depth;
    EXPECT_EQ(node.value().has_value(), c.node) << c.depth;
    // A node past the limit reads nothing: its 277 pair is left for the caller.
    PairResult next = stream->next_group_pair();
    ASSERT_TRUE(next.ok() && next.value()) << c.depth;
    EXPECT_EQ(next.value()->code, c.node ? 1 : 277) << c.depth;
  }
}

}  // namespace
}  // namespace kestrand
