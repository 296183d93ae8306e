// The record of the ACAD_TABLE reader: the block reference that holds the
// table's graphics plus its grid, in the legacy form (column widths, row
// heights, one body per cell, table-wide overrides; up to AC1021) or the
// content form (a whole table content plus break settings; AC1024 on).
// Fields a form does not read keep the defaults given here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kestrand/core/cad_color.h"
#include "kestrand/core/vector3.h"
#include "kestrand/entities/table_entity.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader/entities/entity_records.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader/entities/table_value_records.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader/objects/table_content_bodies.h"

namespace kestrand {

struct TableBlockAttribute {
  std::uint64_t definition = 0;
  std::int16_t index = 0;
  std::string text;
  friend bool operator==(const TableBlockAttribute&, const TableBlockAttribute&) = default;
};

// One content of a legacy cell: its value, the format values that apply to
// it and, for block contents, the block scale and attribute values.
struct LegacyCellContent {
  CellValue value;
  bool is_block = false;
  double text_height = 0.18;
  double rotation = 0.0;
  double block_scale = 1.0;
  std::optional<std::uint64_t> text_style;
  std::vector<TableBlockAttribute> attributes;
  friend bool operator==(const LegacyCellContent&, const LegacyCellContent&) = default;
};

struct LegacyTableCell {
  std::uint16_t content_kind = 1;  // 2 block, else 1 text
  std::uint8_t edge_flags = 0;
  bool merged = false;
  bool autofit = false;
  std::uint32_t merged_width = 0;
  std::uint32_t merged_height = 0;
  double rotation = 0.0;
  std::optional<std::uint64_t> content_handle;
  std::vector<LegacyCellContent> contents;
  std::optional<TableFormat> format;  // present when the cell has overrides
  std::uint32_t override_flags = 0;         // as read
  std::uint16_t virtual_edge_flags = 0;
  std::uint32_t value_flags = 0;  // AC1021
  friend bool operator==(const LegacyTableCell&, const LegacyTableCell&) = default;
};

struct LegacyTableRow {
  double height = 0.0;
  std::vector<LegacyTableCell> cells;
  friend bool operator==(const LegacyTableRow&, const LegacyTableRow&) = default;
};

// The table-wide overrides of the legacy form. The row lists get one entry per
// set flag bit, in bit order (title, header, data).
struct TableOverridesRecord {
  std::uint32_t flags = 0;
  bool title_suppressed = false;
  bool header_suppressed = false;
  std::optional<std::int16_t> flow_direction;
  std::optional<double> horizontal_cell_margin;
  std::optional<double> vertical_cell_margin;
  std::vector<CadColor> row_colors;
  std::vector<bool> row_fill_none;
  std::vector<CadColor> row_fill_colors;
  std::vector<std::int16_t> row_alignments;
  std::vector<std::uint64_t> row_text_styles;
  std::vector<double> row_text_heights;
  friend bool operator==(const TableOverridesRecord&, const TableOverridesRecord&) = default;
};

struct TableLineWeightOverride {
  std::uint16_t kind = 0;  // 0 ByLayer, 1 ByBlock, 2 Default, 3 explicit
  std::int16_t value = 0;
  friend bool operator==(const TableLineWeightOverride&, const TableLineWeightOverride&) = default;
};

struct AcadTableRecord {
  InsertRecord block_reference;
  std::optional<TableFormat> table_format;  // content form
  std::optional<TableOverridesRecord> legacy_overrides;
  // Legacy form: one column per width (name empty, no format). Content form:
  // the columns of the table content.
  std::vector<TableColumn> columns;
  std::vector<LegacyTableRow> legacy_rows;  // legacy form
  std::vector<TableRow> rows;               // content form
  std::string name;
  std::string description;
  std::vector<std::uint64_t> content_handles;
  std::vector<CellRange> merged_ranges;
  std::uint32_t border_color_flags = 0;
  std::vector<CadColor> border_colors;
  std::uint32_t border_line_weight_flags = 0;
  std::vector<TableLineWeightOverride> border_line_weights;
  std::uint32_t border_visibility_flags = 0;
  std::vector<bool> border_visibilities;
  std::vector<TableBreakHeight> break_heights;
  std::vector<TableBreakRowRange> break_row_ranges;
  Vector3 horizontal_direction;
  std::uint64_t table_style = 0;
  double break_spacing = 0.0;
  std::uint32_t break_flags = 0;
  std::uint32_t break_option_flags = 0;
  std::uint8_t header_byte = 0;
  std::uint64_t header_handle = 0;
  std::array<std::uint32_t, 2> header_words{};
  std::int32_t value_flag_word = 0;  // legacy form
  std::uint16_t content_word = 0;    // content form
};

}  // namespace kestrand
