// The table content model that the ACAD_TABLE entity and the TABLECONTENT
// object share: typed cell values, table formats with their content format,
// margins and borders, and the linked table data (name, description, columns,
// rows, cells and cell contents, object handles, merged ranges, table style).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kestrand/core/cad_color.h"
#include "kestrand/core/vector3.h"

namespace kestrand {

// One typed value. Data-type words: 0 untyped, 1 long, 2 double, 4 string,
// 8 date, 16 2D point, 32 3D point, 64 object handle, 128 buffer, 256 result
// buffer, 512 general. Both the raw words and the kinds derived from them are
// kept: the DXF writer writes the raw word while its kind still matches.
struct CellValue {
  std::optional<std::uint64_t> object_handle;  // data type 64
  std::string text;                            // data types 4 and 512
  std::string format;                          // from AC1021
  std::string value_text;                      // from AC1021
  std::vector<std::uint8_t> bytes;             // data type 8
  double number = 0.0;                         // data types 0, 1 and 2
  Vector3 point;                               // data types 16 (Z = 0) and 32
  std::uint8_t unit_kind = 0;   // 1, 2, 4, 8, 16 or 32; anything else 0
  std::uint16_t data_kind = 0;  // the single-bit data type read, else 0
  std::uint32_t raw_data_type = 0;
  std::uint32_t raw_unit_type = 0;
  std::uint32_t flags = 0;      // from AC1021
  std::int32_t data_size = 0;   // data types 8, 16 and 32
  friend bool operator==(const CellValue&, const CellValue&) = default;
};

// One border of a table format.
struct GridFormat {
  std::optional<std::uint64_t> line_type;
  double double_line_spacing = 0.0;
  std::uint16_t line_weight_kind = 0;  // 0 ByLayer, 1 ByBlock, 2 Default, 3 explicit
  std::int16_t line_weight = 0;        // the word as read
  CadColor color = CadColor::by_block();
  std::uint32_t property_overrides = 0;
  std::uint16_t border_type = 1;  // 1 single, 2 double
  bool invisible = false;
  friend bool operator==(const GridFormat&, const GridFormat&) = default;
};

// A border of an edge other than the four sides (edge flags 16 and 32).
struct EdgeBorder {
  std::uint32_t edge = 0;
  GridFormat format;
  friend bool operator==(const EdgeBorder&, const EdgeBorder&) = default;
};

// The format of a table, a row, a column or a cell.
struct TableFormat {
  std::uint8_t style_type = 1;  // 1-5
  std::uint32_t property_overrides = 0;
  std::uint32_t merge_flags = 0;
  CadColor background_color = CadColor::by_block();
  bool background_fill = false;
  std::uint32_t content_layout_flags = 0;
  std::uint32_t content_property_overrides = 0;
  std::uint32_t content_property_flags = 0;
  std::uint32_t value_data_type = 0;
  std::uint32_t value_unit_type = 0;
  std::string value_format;
  double rotation = 0.0;
  double block_scale = 1.0;
  std::uint32_t alignment = 0;
  CadColor content_color = CadColor::by_block();
  std::optional<std::uint64_t> text_style;
  std::string text_style_name;  // not stored in DWG; filled from DXF
  double text_height = 0.18;
  std::uint16_t margin_override_flags = 0;  // bit 0: the margins were read
  double vertical_margin = 0.06;
  double horizontal_margin = 0.06;
  double bottom_margin = 0.06;
  double right_margin = 0.06;
  double horizontal_spacing = 0.0;
  double vertical_spacing = 0.0;
  GridFormat top_border;
  GridFormat right_border;
  GridFormat bottom_border;
  GridFormat left_border;
  std::vector<EdgeBorder> extra_borders;
  std::uint32_t border_mask = 0;  // OR of the edge flags of the borders read
  friend bool operator==(const TableFormat&, const TableFormat&) = default;
};

struct CustomDataItem {
  std::string name;
  CellValue value;
  friend bool operator==(const CustomDataItem&, const CustomDataItem&) = default;
};

// A first point, a second point, four doubles and a word, in reading order.
struct CellContentGeometry {
  std::array<double, 3> first{};
  std::array<double, 3> second{};
  std::array<double, 4> values{};
  std::int32_t word = 0;
  friend bool operator==(const CellContentGeometry&, const CellContentGeometry&) = default;
};

struct ContentAttribute {
  std::uint64_t definition = 0;
  std::string value;
  std::int32_t index = 0;
  friend bool operator==(const ContentAttribute&, const ContentAttribute&) = default;
};

struct ContentFormat {
  std::int32_t override_flags = 0;
  std::int32_t property_flags = 0;
  std::int32_t value_data_type = 0;
  std::int32_t value_unit_type = 0;
  std::string value_format;
  double rotation = 0.0;
  double block_scale = 1.0;
  std::int32_t alignment = 0;
  CadColor color = CadColor::by_block();
  std::optional<std::uint64_t> text_style;
  double text_height = 0.18;
  std::string text_style_name;  // filled from DXF only
  friend bool operator==(const ContentFormat&, const ContentFormat&) = default;
};

struct TableCellContent {
  std::uint8_t content_type = 0;  // 1 value, 2 field, 4 block, 0 anything else
  CellValue value;
  std::optional<std::uint64_t> block_record;
  std::optional<std::uint64_t> field;
  std::vector<ContentAttribute> attributes;
  ContentFormat format;
  std::optional<CellContentGeometry> geometry;
  friend bool operator==(const TableCellContent&, const TableCellContent&) = default;
};

// A cell of the table content model; TableCell is the ACAD_TABLE entity's own cell.
struct TableContentCell {
  std::int32_t state_flags = 0;
  std::string tooltip;
  std::int32_t custom_data = 0;
  std::vector<CustomDataItem> custom_items;
  bool has_linked_data = false;
  std::optional<std::uint64_t> data_link;
  std::int32_t link_rows = 0;
  std::int32_t link_columns = 0;
  std::int32_t link_value = 0;
  std::vector<TableCellContent> contents;
  std::optional<TableFormat> format;
  std::int32_t style_id = 0;
  std::int32_t geometry_flags = 0;
  double geometry_width = 0.0;
  double geometry_height = 0.0;
  std::optional<std::uint64_t> geometry_object;
  std::int32_t geometry_count = 0;
  std::vector<CellContentGeometry> geometry;
  std::optional<CellContentGeometry> first_geometry;
  std::uint8_t cell_kind = 1;  // 2 when a content is a block, else 1
  // The columns and rows a cell's merged range covers, and 1 for a cell
  // under another cell's range; set from the table's merged ranges.
  std::int32_t column_span = 1;
  std::int32_t row_span = 1;
  std::int32_t merged = 0;
  friend bool operator==(const TableContentCell&, const TableContentCell&) = default;
};

struct TableColumn {
  std::string name;
  std::int32_t custom_data = 0;
  std::vector<CustomDataItem> custom_items;
  std::optional<TableFormat> format;
  std::int32_t style_id = 0;
  double width = 0.0;
  friend bool operator==(const TableColumn&, const TableColumn&) = default;
};

struct TableRow {
  std::vector<TableContentCell> cells;
  std::int32_t custom_data = 0;
  std::vector<CustomDataItem> custom_items;
  std::optional<TableFormat> format;
  std::int32_t style_id = 0;
  double height = 0.0;
  friend bool operator==(const TableRow&, const TableRow&) = default;
};

// Inclusive cell indices; values read as 0 or negative are 0.
struct CellRange {
  std::uint64_t top_row = 0;
  std::uint64_t left_column = 0;
  std::uint64_t bottom_row = 0;
  std::uint64_t right_column = 0;
  friend bool operator==(const CellRange&, const CellRange&) = default;
};

struct TableContentData {
  std::string name;
  std::string description;
  std::vector<TableColumn> columns;
  std::vector<TableRow> rows;
  std::vector<std::uint64_t> object_handles;  // as read, zeros kept
  std::optional<TableFormat> table_format;
  std::vector<CellRange> merged_ranges;
  std::uint64_t table_style = 0;
  friend bool operator==(const TableContentData&, const TableContentData&) = default;
};

}  // namespace kestrand
