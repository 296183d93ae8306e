// The TABLECONTENT data: linked data (name, description), the columns, rows,
// cells and cell contents, the table's format and merged ranges, and the
// table style. Also embedded in ACAD_TABLE entities.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/cad_color.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/table_value_records.h"

namespace kestrand {

// Pairs a name with a value for a cell, row or column. The lists keep reading order and may repeat
// a name. Comparison here, as in the structs below, goes member by member, so a NaN in a double
// makes two equal-looking records differ.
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

// The definition is a plain handle, with 0 for none, unlike the optional handles of the content
// that holds this.
struct ContentAttribute {
  std::uint64_t definition = 0;
  std::string value;
  std::int32_t index = 0;
  friend bool operator==(const ContentAttribute&, const ContentAttribute&) = default;
};

// These defaults are what a content without a stored format ends up with: scale 1.0, text height
// 0.18 and a by-block colour.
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

// The content type decides which of value, field and block record is filled; the other two keep
// their defaults. Attributes and format do not depend on the type.
struct TableCellContentData {
  std::uint8_t content_type = 0;  // 1 value, 2 field, 4 block, 0 anything else
  CellValue value;
  std::optional<std::uint64_t> block_record;
  std::optional<std::uint64_t> field;
  std::vector<ContentAttribute> attributes;
  ContentFormat format;
  // Filled from the cell's geometry list by position, so it stays empty when the cell stores fewer
  // geometries than contents.
  std::optional<CellContentGeometry> geometry;
  friend bool operator==(const TableCellContentData&, const TableCellContentData&) = default;
};

struct TableContentCell {
  std::int32_t state_flags = 0;
  std::string tooltip;
  std::int32_t custom_data = 0;
  std::vector<CustomDataItem> custom_items;
  // While this is false, the link handle and the three link numbers below were not read and hold
  // defaults.
  bool has_linked_data = false;
  std::optional<std::uint64_t> data_link;
  std::int32_t link_rows = 0;
  std::int32_t link_columns = 0;
  std::int32_t link_value = 0;
  std::vector<TableCellContentData> contents;
  std::optional<TableFormatRecord> format;
  std::int32_t style_id = 0;
  std::int32_t geometry_flags = 0;
  double geometry_width = 0.0;
  double geometry_height = 0.0;
  std::optional<std::uint64_t> geometry_object;
  // The count as read; the list below can be shorter when a stream runs out.
  std::int32_t geometry_count = 0;
  std::vector<CellContentGeometry> geometry;
  // A copy of the first list entry, empty when the list is; code that changes the list has to
  // renew it.
  std::optional<CellContentGeometry> first_geometry;
  friend bool operator==(const TableContentCell&, const TableContentCell&) = default;
};

struct TableContentColumn {
  std::string name;
  std::int32_t custom_data = 0;
  std::vector<CustomDataItem> custom_items;
  std::optional<TableFormatRecord> format;
  std::int32_t style_id = 0;
  double width = 0.0;
  friend bool operator==(const TableContentColumn&, const TableContentColumn&) = default;
};

// Each row brings its own cell count, so the number of cells need not match the number of columns.
struct TableContentRow {
  std::vector<TableContentCell> cells;
  std::int32_t custom_data = 0;
  std::vector<CustomDataItem> custom_items;
  std::optional<TableFormatRecord> format;
  std::int32_t style_id = 0;
  double height = 0.0;
  friend bool operator==(const TableContentRow&, const TableContentRow&) = default;
};

// Inclusive cell indices; values read as 0 or negative are 0.
struct CellRange {
  // Both ends belong to the range: rows 1 to 2 and columns 0 to 2 cover 2 x 3 = 6 cells.
  std::uint64_t top_row = 0;
  std::uint64_t left_column = 0;
  std::uint64_t bottom_row = 0;
  std::uint64_t right_column = 0;
  friend bool operator==(const CellRange&, const CellRange&) = default;
};

struct TableContentData {
  std::string name;
  std::string description;
  std::vector<TableContentColumn> columns;
  std::vector<TableContentRow> rows;
  std::vector<std::uint64_t> object_handles;  // as read, zeros kept
  std::optional<TableFormatRecord> table_format;
  std::vector<CellRange> merged_ranges;
  // Zero stands for no style here, where other handles use an empty optional.
  std::uint64_t table_style = 0;
  friend bool operator==(const TableContentData&, const TableContentData&) = default;
};

}  // namespace kestrand
