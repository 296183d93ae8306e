// TABLESTYLE bodies in their two forms (fixed row styles up to AC1021, named
// cell styles from AC1024) and the cell-style layout of the later form.
#include "io/dwg/dwg_stream_readers/object_reader/objects/table_style_readers.h"

#include <bit>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"

namespace kestrand {

using object_reading::line_weight_from_word;
using object_reading::read_flag;

namespace {

std::uint16_t checked_alignment(std::int64_t value) {
  return value >= 1 && value <= 9 ? static_cast<std::uint16_t>(value) : 5;
}

TableCellStyleBorder read_cell_style_border(MergedReader& r) {
  TableCellStyleBorder border;
  border.edge_flags = static_cast<std::uint32_t>(r.read_bit_long());
  if (border.edge_flags == 0) return border;
  border.overrides = static_cast<std::uint32_t>(r.read_bit_long());
  border.border_type = r.read_bit_long() == 2 ? 2 : 1;
  border.color = r.read_color();
  // -1, -2 and -3 are compared on the whole BL; any other value keeps its low 16 bits.
  border.line_weight = LineWeight::from_dxf(r.read_bit_long());
  border.line_type = r.read_handle_reference();
  border.visible = r.read_bit_long() == 0;
  border.spacing = r.read_bit_double();
  return border;
}

void read_six_borders(RowCellStyle& style, MergedReader& r) {
  for (RowBorder& border : style.borders) {
    border = RowBorder{};
    border.line_weight = line_weight_from_word(r.read_bit_short());
    border.hidden = !(r.main().ensure_bits(1) && r.read_bit());
    border.color = r.read_color();
  }
}

}  // namespace

void apply_table_cell_style(RowCellStyle& row, const TableCellStyle& cell) {
  row.data_type = cell.value_data_type;
  row.unit_type = cell.value_unit_type;
  row.format = cell.value_format;
  row.alignment = checked_alignment(cell.alignment);
  row.text_color = cell.content_color;
  row.text_style = cell.text_style != 0 ? std::optional<std::uint64_t>(cell.text_style) : std::nullopt;
  row.text_height = cell.text_height;
  if (cell.background_color.kind == CadColor::Kind::Special) {
    row.background_enabled = false;
  } else {
    row.fill_color = cell.background_color;
    row.background_enabled = true;
  }
  for (const TableCellStyleBorder& border : cell.borders) {
    if (!std::has_single_bit(border.edge_flags)) continue;
    const int slot = std::countr_zero(border.edge_flags);
    if (slot > 5) continue;
    RowBorder& target = row.borders[static_cast<std::size_t>(slot)];
    target.spacing = border.spacing;
    target.line_weight = border.line_weight;
    target.color = border.color;
    target.overrides = border.overrides;
    target.border_type = border.border_type;
    target.hidden = !border.visible;
  }
}

RowCellStyle DwgObjectReader::read_table_row_style(MergedReader& r, DwgVersionClass version_class) {
  RowCellStyle style = RowCellStyle::make_default();
  const std::uint64_t text_style = r.read_handle_reference();
  if (text_style != 0) style.text_style = text_style;
  style.text_height = r.read_bit_double();
  style.alignment = checked_alignment(r.read_bit_short());
  style.text_color = r.read_color();
  style.fill_color = r.read_color();
  style.background_enabled = read_flag(r);
  read_six_borders(style, r);
  if (version_class == 4) {
    style.data_type = r.read_bit_long();
    style.unit_type = r.read_bit_long();
    style.format = r.read_text();
  }
  return style;
}

// The colours of this layout are stored in the AC1018 form whatever the
// file's release: cell style maps of AC1015 and older files carry it too.
TableCellStyle DwgObjectReader::read_table_cell_style(MergedReader& r) {
  TableCellStyle style;
  style.style_type = r.read_bit_long();
  style.data_flags = r.read_bit_short();
  if (style.data_flags != 0) {
    style.property_overrides = static_cast<std::uint32_t>(r.read_bit_long());
    style.merge_flags = static_cast<std::uint32_t>(r.read_bit_long());
    style.background_color = r.read_color();
    style.content_layout_flags = static_cast<std::uint32_t>(r.read_bit_long());
    style.content_property_overrides = static_cast<std::uint32_t>(r.read_bit_long());
    style.content_property_flags = static_cast<std::uint32_t>(r.read_bit_long());
    style.value_data_type = r.read_bit_long();
    style.value_unit_type = r.read_bit_long();
    style.value_format = r.read_text();
    style.rotation = r.read_bit_double();
    style.block_scale = r.read_bit_double();
    style.alignment = r.read_bit_long();
    style.content_color = r.read_color();
    style.text_style = r.read_handle_reference();
    style.text_height = r.read_bit_double();
    style.margin_overrides = r.read_bit_short();
    if (style.margin_overrides != 0) {
      for (double& margin : style.margins) margin = r.read_bit_double();
    }
    // Borders past the six kept are read and dropped rather than left unread:
    // otherwise id, class and name would be taken from border bits.
    const auto count = object_reading::cap_count(r.read_checked_count(), TableCellStyle::kMaxBorders);
    style.borders.reserve(count.keep);
    for (std::uint32_t i = 0; i < count.keep && !r.any_failed(); ++i) style.borders.push_back(read_cell_style_border(r));
    for (std::uint32_t i = 0; i < count.drop && !r.any_failed(); ++i) read_cell_style_border(r);
    style.dropped_borders = count.drop;
  }
  style.id = r.read_bit_long();
  style.class_id = r.read_bit_long();
  style.name = r.read_text();
  return style;
}

void DwgObjectReader::read_table_style(TableStyleBody& out, MergedReader& r, DwgVersionClass version_class) {
  out = {};
  if (version_class <= 4) {
    out.description = r.read_text();
    out.flow_bottom_to_top = r.read_bit_short() == 1;
    out.flags = static_cast<std::uint16_t>(r.read_bit_short());
    out.horizontal_margin = r.read_bit_double();
    out.vertical_margin = r.read_bit_double();
    out.title_suppressed = read_flag(r);
    out.header_suppressed = read_flag(r);
    out.data_style = read_table_row_style(r, version_class);
    out.title_style = read_table_row_style(r, version_class);
    out.header_style = read_table_row_style(r, version_class);
  } else {
    out.leading_byte = r.read_raw_char();
    out.description = r.read_text();
    out.raw_flags = r.read_bit_long();
    // Bit 3 of the stored word is not one of the style's flags: the styles
    // of the sample drawings that store 8 all have the flags 0 in their DXF twins.
    out.flags = static_cast<std::uint16_t>(out.raw_flags & 0xFFF7);
    out.second_word = r.read_bit_long();
    out.style_handle = r.read_handle_reference();
    out.table_cell_style = read_table_cell_style(r);
    // A cell style that stores no margins keeps the style's own (0.06), not 0.
    if (out.table_cell_style.margin_overrides != 0) {
      out.horizontal_margin = out.table_cell_style.margins[1];
      out.vertical_margin = out.table_cell_style.margins[0];
    }
    apply_table_cell_style(out.data_style, out.table_cell_style);
    const auto count = object_reading::cap_count(r.read_checked_count(), TableStyleBody::kMaxCellStyleEntries);
    out.cell_styles.reserve(count.keep);
    for (std::uint32_t i = 0; i < count.keep && !r.any_failed(); ++i) {
      const std::int32_t number = r.read_bit_long();
      out.cell_styles.emplace_back(number, read_table_cell_style(r));
    }
    // Entries past the limit stay unread: nothing of the record follows them.
    out.dropped_cell_styles = count.drop;
    for (const auto& [number, style] : out.cell_styles) {
      if (style.name == "_DATA") apply_table_cell_style(out.data_style, style);
      if (style.name == "_TITLE") apply_table_cell_style(out.title_style, style);
      if (style.name == "_HEADER") apply_table_cell_style(out.header_style, style);
    }
  }
  if (out.title_suppressed) out.flags |= 0x1;
  if (out.header_suppressed) out.flags |= 0x2;
  out.title_suppressed = (out.flags & 0x1) != 0;
  out.header_suppressed = (out.flags & 0x2) != 0;
}

}  // namespace kestrand
