// ACAD_TABLE cells and the typed cell values that tables and FIELD objects share.
#include <cmath>
#include <limits>

#include "entities/table_merges.h"
#include "io/dxf/writer/entity_writer_p.h"

namespace kestrand {
namespace {

constexpr std::size_t kCellTextPiece = 250;

// A long value as a 32-bit integer: truncated toward zero, saturated, 0 for NaN.
std::int32_t saturated_long(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(std::trunc(value));
}

// Cell text: pieces of 250 bytes (never splitting a character) under group 2,
// the rest under group 1.
void write_cell_text(DxfGroupWriter& w, std::string_view text) {
  while (text.size() > kCellTextPiece) {
    const std::size_t n = text_piece_length(text, kCellTextPiece);
    w.write_string(2, text.substr(0, n));
    text.remove_prefix(n);
  }
  w.write_string(1, text);
}

// Flag bits of a cell's override word and the groups each one selects.
constexpr std::int32_t kAlignment = 0x1;
constexpr std::int32_t kFill = 0x2;
constexpr std::int32_t kBackground = 0x4;
constexpr std::int32_t kContentColor = 0x8;
constexpr std::int32_t kTextStyle = 0x10;
constexpr std::int32_t kTextHeight = 0x20;
constexpr std::int32_t kBorderColor[4] = {0x40, 0x80, 0x100, 0x200};
constexpr std::int32_t kBorderWeight[4] = {0x400, 0x800, 0x1000, 0x2000};

// Border codes: top, right, bottom, left.
constexpr std::int32_t kBorderColorCode[4] = {69, 65, 66, 68};
constexpr std::int32_t kBorderWeightCode[4] = {279, 275, 276, 278};
constexpr std::int32_t kBorderVisibleCode[4] = {289, 285, 286, 288};

void write_cell_overrides(DxfGroupWriter& w, const TableCell& cell) {
  const std::int32_t flags = cell.override_flags;
  if (flags == 0 && !cell.format) return;
  const auto on = [flags](std::int32_t bit) { return flags == 0 || (flags & bit) != 0; };
  // A fill switch read with the cell is written back; otherwise the fill
  // follows from the background colour.
  const bool stored_fill = cell.format && (cell.format->override_flags & 0x2u) != 0;
  const bool filled = stored_fill ? !cell.format->background_fill_none : !cell.background_color.is_by_block();
  if (flags == 0) {
    // Every override, in the order of the full form.
    if (!cell.text_style.empty()) w.write_string(7, cell.text_style);
    w.write_double(140, cell.text_height);
    w.write_i16(170, cell.alignment);
    w.write_i16(64, inline_color_number(cell.content_color));
    w.write_i16(63, inline_color_number(cell.background_color));
    w.write_i16(283, filled ? 1 : 0);
  } else {
    if (on(kAlignment)) w.write_i16(170, cell.alignment);
    if (on(kFill)) w.write_i16(283, filled ? 1 : 0);
    if (on(kBackground)) w.write_i16(63, inline_color_number(cell.background_color));
    if (on(kContentColor)) w.write_i16(64, inline_color_number(cell.content_color));
    if (on(kTextStyle) && !cell.text_style.empty()) w.write_string(7, cell.text_style);
    if (on(kTextHeight)) w.write_double(140, cell.text_height);
  }
  for (int side = 0; side < 4; ++side) {
    const TableBorder& border = cell.borders[static_cast<std::size_t>(side)];
    if (on(kBorderColor[side])) w.write_i16(kBorderColorCode[side], inline_color_number(border.color));
    if (on(kBorderWeight[side])) {
      w.write_i16(kBorderWeightCode[side], border.line_weight.to_dxf());
      w.write_i16(kBorderVisibleCode[side], border.visible ? 1 : 0);
    }
  }
}

bool value_without_text(const TableCellValue& value) {
  return value.text.empty() && value.value_string.empty();
}

void write_one_cell(SectionWriterContext& c, const TableCell& cell, const TableMergeRange* range,
                    bool anchor) {
  DxfGroupWriter& w = c.writer;
  const bool modern = c.at_least(DwgVersion::AC1021);
  w.write_i16(171, cell.cell_type);
  w.write_i16(172, cell.flags);
  w.write_i16(173, range != nullptr ? (anchor ? 0 : 1) : (cell.merged ? 1 : 0));
  w.write_i16(174, cell.autofit ? 1 : 0);
  if (anchor) {
    w.write_i16(175, static_cast<std::int64_t>(range->right_column - range->left_column + 1));
    w.write_i16(176, static_cast<std::int64_t>(range->bottom_row - range->top_row + 1));
  } else {
    w.write_i16(175, cell.column_span);
    w.write_i16(176, cell.row_span);
  }
  if (modern) {
    w.write_i32(91, cell.override_flags);
    w.write_i32(92, cell.extended_override_flags);
  } else {
    w.write_i16(177, cell.override_flags);
  }
  w.write_i16(178, cell.virtual_edge_flag);
  w.write_double(145, cell.rotation);
  if (cell.cell_type == 2) {
    w.write_double(144, cell.block_scale);
    if (cell.block_handle) w.write_handle(340, *cell.block_handle);
  } else if (cell.field_handle) {
    w.write_handle(344, *cell.field_handle);
  } else if (!(modern && cell.value) || (value_without_text(*cell.value) && !cell.text.empty())) {
    // From AC1021 the value block carries the text; a value without any text
    // would lose the cell's own text, which is then written before it. A text
    // cell without content writes its empty text, as the sample twins do.
    std::string_view text = cell.text;
    if (text.empty() && cell.value)
      text = !cell.value->text.empty() ? cell.value->text : cell.value->value_string;
    write_cell_text(w, text);
  }
  // Only a value content carries its value here; a field cell's value belongs to its FIELD object.
  if (modern && cell.value && cell.cell_type != 2 && !cell.field_handle) {
    w.write_string(301, "CELL_VALUE");
    write_table_cell_value(w, c.version, *cell.value, true);
    w.write_string(304, "ACVALUE_END");
  }
  if (!cell.attributes.empty()) {
    w.write_i16(179, static_cast<std::int64_t>(cell.attributes.size()));
    for (const TableCellAttribute& attribute : cell.attributes) {
      w.write_handle(331, attribute.attdef_handle.value_or(0));
      w.write_string(300, attribute.value);
    }
  }
  write_cell_overrides(w, cell);
}

}  // namespace

bool content_format_differs(const CellContent& content) {
  if (content.format_override_flags != 0 || content.value_type != 0) return true;
  if (!content.value.format.empty()) return true;
  if (!content.content_color.is_by_block() || content.text_style_handle || !content.text_style.empty())
    return true;
  return !(content.text_height == 0.18);  // NaN differs too
}

void write_table_cell_value(DxfGroupWriter& w, DwgVersion version, const TableCellValue& value,
                            bool with_point_size) {
  const bool modern = static_cast<std::uint8_t>(version) >= static_cast<std::uint8_t>(DwgVersion::AC1021);
  if (modern) w.write_i32(93, value.flags);
  std::int32_t type = value.data_type;
  if (!modern) type &= ~0x200;
  w.write_i32(90, type);
  if (!modern || (value.flags & 1) == 0) {
    switch (type) {
      case 0:
      case 1:
        w.write_i32(91, value.integer != 0 ? value.integer : saturated_long(value.number));
        break;
      case 2:
        w.write_double(140, value.number);
        break;
      case 4:
      case 512:
        w.write_string(1, value.text);
        break;
      case 8:
        // The count of the bytes that follow, not a stored size that may disagree with them.
        w.write_i32(92, static_cast<std::int64_t>(value.data_bytes.size()));
        if (!value.data_bytes.empty()) w.write_binary_pieces(310, value.data_bytes);
        break;
      case 16:
        if (with_point_size) w.write_i32(92, value.data_size != 0 ? value.data_size : 16);
        w.write_point2d(11, value.point.x, value.point.y);
        break;
      case 32:
        if (with_point_size) w.write_i32(92, value.data_size != 0 ? value.data_size : 24);
        w.write_point3d(11, value.point);
        break;
      case 64:
        w.write_handle(330, value.handle.value_or(0));
        break;
      default:
        break;
    }
  }
  if (!modern) return;
  w.write_i32(94, value.unit_type);
  w.write_string(300, value.format);
  if (value.unit_type != 12) w.write_string(302, value.value_string);
}

void write_cell_value_with_end(DxfGroupWriter& w, DwgVersion version, const TableCellValue& value) {
  write_table_cell_value(w, version, value, false);
  if (static_cast<std::uint8_t>(version) >= static_cast<std::uint8_t>(DwgVersion::AC1021)) {
    w.write_string(304, "ACVALUE_END");
  }
}

void write_table_entity_cells(SectionWriterContext& c, const TableEntity& table) {
  const std::vector<TableMergeRange> ranges = collect_table_merge_ranges(table);
  const TableMergeIndex index = table_cell_merge_index(table, ranges);
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const std::vector<TableCell>& cells = table.rows[r].cells;
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const std::uint32_t position = index.lookup(table, r, k, ranges.size());
      const TableMergeRange* range = position == TableMergeIndex::kNone ? nullptr : &ranges[position];
      const bool anchor = range != nullptr && range->top_row == r && range->left_column == k;
      write_one_cell(c, cells[k], range, anchor);
      if (c.writer.failed()) return;
    }
  }
}

}  // namespace kestrand
