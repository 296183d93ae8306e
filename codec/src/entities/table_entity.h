// The ACAD_TABLE entity record and the table data it shares with the
// TABLECONTENT object: rows, columns, cells, their format records and merges.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "entities/entity_common.h"

namespace kestrand {

// One element of a table format record's list.
struct TableFormatEntry {
  std::optional<std::uint64_t> handle;
  std::int32_t flags = 0;
  CadColor color = CadColor::by_block();
  LineWeight line_weight = LineWeight::by_block();
  bool visible = true;
};

// The format of a table row, column or cell: five optional object references
// (text style and the like) and a list of entries (borders) each with an
// optional reference.
struct TableFormat {
  std::array<std::optional<std::uint64_t>, 5> handles{};
  std::vector<TableFormatEntry> entries;
  std::int32_t property_flags = 0;
  std::int32_t alignment = 0;
  CadColor background_color = CadColor::by_block();
  CadColor content_color = CadColor::by_block();
  double text_height = 0.0;
  double rotation = 0.0;
  double block_scale = 1.0;
  std::string value_format;
};

// The value of a cell (ACVALUE).
struct TableCellValue {
  std::int32_t flags = 0;
  std::int32_t data_type = 0;
  std::int32_t unit_type = 0;
  std::string text;
  std::string format;
  std::string value_string;
  std::string extra_string;
  double number = 0.0;
  std::int32_t integer = 0;
  Vector3 point;
  std::optional<std::uint64_t> handle;
};

struct TableCellAttribute {
  std::optional<std::uint64_t> attdef_handle;
  std::int16_t index = 0;
  std::string value;
};

struct TableBorder {
  CadColor color = CadColor::by_block();
  LineWeight line_weight = LineWeight::by_block();
  bool visible = true;
};

struct TableCell {
  std::uint8_t cell_type = 1;  // 1 text, 2 block
  std::uint8_t flags = 0;
  bool merged = false;
  bool autofit = false;
  std::int32_t merged_width = 1;   // columns of a merged range
  std::int32_t merged_height = 1;  // rows of a merged range
  std::int32_t override_flags = 0;
  std::int32_t extended_override_flags = 0;
  std::int16_t virtual_edge_flag = 0;
  double rotation = 0.0;
  double block_scale = 1.0;
  std::optional<std::uint64_t> block_handle;
  std::optional<std::uint64_t> field_handle;
  std::optional<std::uint64_t> text_style_handle;
  std::string text;
  std::optional<TableCellValue> value;
  std::vector<TableCellAttribute> attributes;
  std::int16_t alignment = 0;
  CadColor background_color = CadColor::by_block();
  CadColor content_color = CadColor::by_block();
  std::string text_style;
  double text_height = 0.0;
  std::array<TableBorder, 4> borders{};  // top, right, bottom, left
  std::optional<TableFormat> format;
};

// A row (size = height) or a column (size = width) with its cells and format.
struct TableRowOrColumn {
  double size = 2.5;
  std::vector<TableCell> cells;
  std::optional<TableFormat> format;
  // Custom data: a name and an optional object reference per item.
  std::vector<std::pair<std::string, std::optional<std::uint64_t>>> custom_data;
};

// A merged range of cells: zero-based, inclusive indices.
struct TableMergeRange {
  std::uint64_t top_row = 0;
  std::uint64_t left_column = 0;
  std::uint64_t bottom_row = 0;
  std::uint64_t right_column = 0;
  friend bool operator==(const TableMergeRange&, const TableMergeRange&) = default;
};

struct TableEntity {
  CadEntityCommon common;
  std::string block_name;
  Vector3 insertion_point;
  Vector3 normal{0.0, 0.0, 1.0};
  std::optional<std::uint64_t> table_style_handle;
  std::optional<std::uint64_t> block_record_handle;
  std::uint8_t table_version = 0;
  Vector3 horizontal_direction{1.0, 0.0, 0.0};
  std::int32_t table_value_flag = 0;
  std::vector<TableRowOrColumn> rows;
  std::vector<TableRowOrColumn> columns;
  std::optional<TableFormat> table_format;
  std::vector<TableMergeRange> merged_ranges;
  std::int32_t override_flags = 0;
  std::int32_t border_color_override_flags = 0;
  std::int32_t border_lineweight_override_flags = 0;
  std::int32_t border_visibility_override_flags = 0;

  // A table at the insertion point with `row_count` rows and `column_count`
  // columns of default size, each row holding one default cell per column.
  static TableEntity make(const Vector3& insertion_point, std::size_t row_count, std::size_t column_count);
};

// Replaces each present handle of the format record (the five references, then
// each entry's, in order) by its mapped value when the map (old handle to new
// handle, any map with find/end) holds it; absent handles stay absent.
template <class HandleMap>
void remap_cell_style_handles(TableFormat& format, const HandleMap& map) {
  const auto remap = [&map](std::optional<std::uint64_t>& handle) {
    if (!handle) return;
    const auto it = map.find(*handle);
    if (it != map.end()) handle = it->second;
  };
  for (auto& handle : format.handles) remap(handle);
  for (auto& entry : format.entries) remap(entry.handle);
}

}  // namespace kestrand
