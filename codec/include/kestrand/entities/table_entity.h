// The ACAD_TABLE entity record and the table data it shares with the
// TABLECONTENT object: rows, columns, cells, their format records and merges.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kestrand/core/vector3.h"
#include "kestrand/entities/entity_common.h"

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
struct TableEntityFormat {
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
  // The cell's own overrides as DXF gives them: the bits of the groups met,
  // whether any was met, and the background fill switched off (283 of 0).
  std::uint32_t override_flags = 0;
  bool has_overrides = false;
  bool background_fill_none = false;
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
  std::uint32_t data_size = 0;           // 92 in a value block
  std::vector<std::uint8_t> data_bytes;  // 310 in a value block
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

// One content of a cell (text value or block reference) with the format
// overrides that apply to it alone.
struct CellContent {
  TableCellValue value;
  std::uint8_t has_block_reference = 0;
  std::optional<std::uint64_t> text_style_handle;
  std::string text_style;
  double text_height = 0.0;
  CadColor content_color = CadColor::by_block();
  std::uint32_t format_override_flags = 0;  // 0x20 colour, 0x40 text style, 0x80 text height
  std::uint32_t value_type = 0;             // 0 unset; 4 and 512 are written as text
};

// One border record of a cell style override.
struct CellBorderOverride {
  std::uint8_t flags = 0;
  CadColor color = CadColor::by_block();
  LineWeight line_weight = LineWeight::by_block();
  bool visible = true;
};

// The style override of a cell: what differs from the cell style, with masks
// saying which parts apply to the contents and which to the cell and its borders.
struct CellStyleOverride {
  std::optional<std::uint64_t> text_style_handle;
  std::array<CellBorderOverride, 4> borders{};
  std::string text_style;
  double text_height = 0.0;
  CadColor background_color = CadColor::by_block();
  CadColor content_color = CadColor::by_block();
  std::uint32_t content_mask = 0;
  std::uint32_t cell_mask = 0;
  std::uint8_t border_presence = 0;  // bits 1, 2, 4, 8 for the four borders
  std::uint8_t apply_flag = 0;       // active when non-zero
  std::uint8_t background_flag = 0;  // keeps the background colour when non-zero
};

struct TableCell {
  std::uint8_t cell_type = 1;  // 1 text, 2 block
  std::uint8_t flags = 0;
  bool merged = false;
  bool autofit = false;
  std::int32_t column_span = 1;  // columns of a merged range (group 175)
  std::int32_t row_span = 1;     // rows of a merged range (group 176)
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
  std::optional<TableEntityFormat> format;
  std::vector<CellContent> contents;
  std::optional<CellStyleOverride> style_override;

  KESTRAND_DECLARE_SPECIAL_MEMBERS(TableCell);
};

// A row (size = height) or a column (size = width) with its cells and format.
struct TableRowOrColumn {
  double size = 2.5;
  std::vector<TableCell> cells;
  std::optional<TableEntityFormat> format;
  // Custom data: a name and an optional object reference per item.
  std::vector<std::pair<std::string, std::optional<std::uint64_t>>> custom_data;
};

// The table-wide override values of an ACAD_TABLE entity that its table
// flag word selects. The row lists hold one entry per set bit of their group
// of three (title, header, data rows), in bit order.
struct TableOverrides {
  std::uint32_t flags = 0;
  bool title_suppressed = false;
  bool header_suppressed = false;
  std::optional<std::int16_t> flow_direction;
  std::optional<double> horizontal_margin;
  std::optional<double> vertical_margin;
  std::vector<CadColor> content_colors;
  std::vector<bool> fill_enabled;
  std::vector<CadColor> background_colors;
  std::vector<std::int16_t> alignments;
  std::vector<std::string> text_style_names;
  std::vector<std::uint64_t> text_style_handles;
  std::vector<double> text_heights;
};

// A merged range of cells: zero-based, inclusive indices.
struct TableMergeRange {
  std::uint64_t top_row = 0;
  std::uint64_t left_column = 0;
  std::uint64_t bottom_row = 0;
  std::uint64_t right_column = 0;
  friend bool operator==(const TableMergeRange&, const TableMergeRange&) = default;
};

struct TableBreakHeight {
  Vector3 position;
  double height = 0.0;
  std::uint32_t flags = 0;
  friend bool operator==(const TableBreakHeight&, const TableBreakHeight&) = default;
};

struct TableBreakRowRange {
  Vector3 position;
  std::int32_t start_row = 0;
  std::int32_t end_row = 0;
  friend bool operator==(const TableBreakRowRange&, const TableBreakRowRange&) = default;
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
  std::optional<TableEntityFormat> table_format;
  std::vector<TableMergeRange> merged_ranges;
  std::int32_t override_flags = 0;
  std::int32_t border_color_override_flags = 0;
  std::int32_t border_lineweight_override_flags = 0;
  std::int32_t border_visibility_override_flags = 0;
  // Whether each border override was switched on (its 94, 95 or 96 group, or
  // its DWG bit, was non-zero). Groups 94 to 96 carry this flag in place of
  // the flag word when the table holds no values of that set.
  bool border_color_override = false;
  bool border_lineweight_override = false;
  bool border_visibility_override = false;
  // The override values the four flag words select, when the table carries
  // them: the table-wide values, then one entry per set bit of each border word.
  std::optional<TableOverrides> overrides;
  std::optional<std::vector<CadColor>> border_colors;
  std::optional<std::vector<LineWeight>> border_lineweights;
  std::optional<std::vector<bool>> border_visibilities;
  // Kept from a table read from DWG in the content form (AC1024 on), for
  // writing it back: the header handle (when not null), the two header words
  // (the second read as a flag in AC1024, set when not 0), the word after the
  // table content, and the break settings with the flow direction (1, 2 or 4).
  std::optional<std::uint64_t> header_handle;
  std::uint32_t header_value = 0;
  std::uint32_t header_value_2 = 0;
  bool header_flag = false;
  std::uint16_t content_word = 0;
  std::uint32_t break_option_flags = 0;
  std::uint8_t break_flow_direction = 1;
  double break_spacing = 0.0;
  std::vector<TableBreakHeight> break_heights;
  std::vector<TableBreakRowRange> break_row_ranges;

  // A table at the insertion point with `row_count` rows and `column_count`
  // columns of default size, each row holding one default cell per column.
  // The new-table constructor (`make`, as `new` is reserved), as for the other
  // records.
  static TableEntity make(const Vector3& insertion_point, std::size_t row_count, std::size_t column_count);

  KESTRAND_DECLARE_SPECIAL_MEMBERS(TableEntity);
};

// Replaces each present handle of the format record (the five references, then
// each entry's, in order) by its mapped value when the map (old handle to new
// handle, any map with find/end) holds it; absent handles stay absent.
template <class HandleMap>
void remap_cell_style_handles(TableEntityFormat& format, const HandleMap& map) {
  const auto remap = [&map](std::optional<std::uint64_t>& handle) {
    if (!handle) return;
    const auto it = map.find(*handle);
    if (it != map.end()) handle = it->second;
  };
  for (auto& handle : format.handles) remap(handle);
  for (auto& entry : format.entries) remap(entry.handle);
}

}  // namespace kestrand
