// TABLESTYLE records: up to AC1021 the fixed layout with the data, title and
// header row styles; from AC1024 the default "Table" cell style and the
// named cell styles (or three built from the row styles).
#include <algorithm>

#include "io/dwg/dwg_stream_writers/object_writer/object_record_writers.h"
#include "io/dwg/dwg_stream_writers/object_writer/table_cell_style_writer.h"

namespace kestrand {

namespace {

// Bits 1 and 3 of the stored flags give way to the suppression flags; bit 3
// is never written.
std::uint16_t written_table_style_flags(const CadTableStyle& style) {
  const auto stored = static_cast<std::uint16_t>(style.flags);
  std::uint16_t flags = static_cast<std::uint16_t>(stored & 0xFFF5);
  if (style.suppress_title) flags |= 1;
  if ((stored & 2) != 0 || style.suppress_header) flags |= 2;
  return flags;
}

bool is_text_style_handle(const CadDocument& document, std::uint64_t handle) {
  if (handle == 0) return false;
  for (const auto& [key, record] : document.text_styles) {
    if (record.handle == handle) return true;
  }
  return false;
}

// "Standard", else the first text style with a handle, else 0.
std::uint64_t fallback_text_style(const CadDocument& document) {
  if (const TextStyleRecord* standard = document.text_styles.get("Standard"); standard && standard->handle != 0) {
    return standard->handle;
  }
  for (const auto& [key, record] : document.text_styles) {
    if (record.handle != 0) return record.handle;
  }
  return 0;
}

// A row's text style: its handle when it names a text style, else the style
// of its name, else the fallback.
std::uint64_t row_text_style(const CadDocument& document, const CellStyle& row) {
  if (row.text_style && is_text_style_handle(document, *row.text_style)) return *row.text_style;
  if (const TextStyleRecord* named = document.text_styles.get(row.text_style_name); named && named->handle != 0) {
    return named->handle;
  }
  return fallback_text_style(document);
}

const CellStyle& row_or_default(const CadTableStyle& style, std::size_t index) {
  static const CellStyle kDefault;
  return index < style.cell_styles.size() ? style.cell_styles[index] : kDefault;
}

void write_table_row_style(DwgObjectWriter& writer, const CellStyle& row) {
  BitWriter& m = writer.main();
  std::uint64_t text_style = row.text_style.value_or(0);
  // A row read from DXF may name its text style without its handle: the
  // handle of that name is written, so that the row keeps its text style.
  if (text_style == 0) {
    if (const TextStyleRecord* named = writer.document->text_styles.get(row.text_style_name)) {
      text_style = named->handle;
    }
  }
  writer.handles().write_handle_reference(5, text_style);
  m.write_bit_double(row.text_height);
  m.write_bit_short(row.alignment);
  m.write_cmc_color(row.text_color);
  m.write_cmc_color(row.fill_color);
  m.write_bit(row.fill_on);
  // The reader takes each border's bit as its visibility.
  for (const CellBorder& border : row.borders) {
    m.write_bit_short(border.line_weight);
    m.write_bit(border.visible);
    m.write_cmc_color(border.color);
  }
  if (writer.version_class == 4) {
    m.write_bit_long(row.data_type);
    m.write_bit_long(row.unit_type);
    writer.text().write_variable_text(row.format);
  }
}

TableCellStyle default_table_cell_style(const CadTableStyle& style) {
  TableCellStyle cell;
  cell.style_type = 5;
  cell.data_flags = 1;
  cell.background_color = CadColor::special();
  cell.content_layout_flags = 1;
  cell.value_data_type = 512;
  cell.alignment = 1;
  cell.content_color = CadColor::by_block();
  cell.text_height = 0.18;
  cell.margin_overrides = 1;
  cell.margins = {style.vertical_margin, style.horizontal_margin, style.vertical_margin, style.horizontal_margin,
                  0.18, 0.18};
  cell.id = 4;
  cell.class_id = 2;
  cell.name = "Table";
  return cell;
}

// The table's own cell style as it was read: a stored text style goes
// through the text-style check, none stays 0; margins the style stores
// follow the model's cell margins.
TableCellStyle kept_table_cell_style(const DwgObjectWriter& writer, const CadTableStyle& style) {
  const CellStyle& kept = *style.table_cell_style;
  TableCellStyle cell = table_cell_style_of(writer, kept);
  if (!kept.text_style || *kept.text_style == 0) cell.text_style = 0;
  if (cell.margin_overrides != 0) {
    cell.margins[0] = style.vertical_margin;
    cell.margins[1] = style.horizontal_margin;
  }
  return cell;
}

void write_ac1024_table_style(DwgObjectWriter& writer, const CadTableStyle& style) {
  BitWriter& m = writer.main();
  m.write_raw_char(style.leading_byte.value_or(static_cast<std::uint8_t>(style.version)));
  writer.text().write_variable_text(style.name);
  std::uint32_t flags = written_table_style_flags(style);
  // The high half of the flags word as read has no other place in the
  // model; writing it back keeps a round trip from losing it.
  if (style.raw_flags) flags |= static_cast<std::uint32_t>(*style.raw_flags) & 0xFFFF0000u;
  m.write_bit_long(static_cast<std::int32_t>(flags));
  m.write_bit_long(style.second_word);
  writer.handles().write_handle_reference(3, style.style_handle);
  write_table_cell_style(writer, style.table_cell_style ? kept_table_cell_style(writer, style)
                                                        : default_table_cell_style(style));
  if (!style.named_cell_styles.empty()) {
    const std::size_t count = std::min<std::size_t>(style.named_cell_styles.size(), 2147483647);
    m.write_bit_long(static_cast<std::int32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
      const std::vector<std::int32_t>& numbers = style.cell_style_entry_numbers;
      m.write_bit_long(i < numbers.size() ? numbers[i] : static_cast<std::int32_t>(i + 1));
      write_table_cell_style(writer, table_cell_style_of(writer, style.named_cell_styles[i]));
    }
    return;
  }
  // Title, header and data, from the model's data, header and title rows.
  struct BuiltStyle {
    const char* name;
    std::size_t row;
    std::int32_t id;
    std::int32_t class_id;
    std::uint32_t merge_flags;
  };
  static constexpr BuiltStyle kBuilt[] = {
      {"_TITLE", 2, 1, 1, 0x8000}, {"_HEADER", 1, 2, 1, 0}, {"_DATA", 0, 3, 2, 0}};
  m.write_bit_long(3);
  std::int32_t key = 1;
  for (const BuiltStyle& built : kBuilt) {
    CellStyle row = row_or_default(style, built.row);
    row.name = built.name;
    row.id = built.id;
    row.class_id = built.class_id;
    row.handles.clear();
    TableCellStyle cell = table_cell_style_of(writer, row);
    cell.background_color = row.fill_on ? row.fill_color : CadColor::special();
    cell.merge_flags = built.merge_flags;
    m.write_bit_long(key++);
    write_table_cell_style(writer, cell);
  }
}

}  // namespace

// A model cell style in the block layout: six borders with their edge flags,
// the style's further handles as the borders' linetypes; a style with map
// values takes its format words, margins and grids from them.
TableCellStyle table_cell_style_of(const DwgObjectWriter& writer, const CellStyle& style) {
  TableCellStyle cell;
  cell.style_type = 5;
  cell.data_flags = 1;
  cell.background_color = style.fill_on || style.fill_color.kind != CadColor::Kind::Special ? style.fill_color
                                                                                             : CadColor::special();
  cell.content_layout_flags = 1;
  cell.value_data_type = style.data_type;
  cell.value_unit_type = style.unit_type;
  cell.value_format = style.format;
  cell.alignment = style.alignment;
  cell.content_color = style.text_color;
  cell.text_style = row_text_style(*writer.document, style);
  cell.text_height = style.text_height;
  for (std::size_t i = 0; i < style.borders.size(); ++i) {
    const CellBorder& border = style.borders[i];
    TableCellStyleBorder out;
    out.edge_flags = 1u << i;
    out.line_weight = LineWeight::from_dxf(border.line_weight);
    out.color = border.color;
    out.visible = border.visible;
    out.line_type = i < style.handles.size() ? style.handles[i] : 0;
    cell.borders.push_back(out);
  }
  cell.id = style.id;
  cell.class_id = style.class_id;
  cell.name = style.name;
  if (style.map_data) {
    // A style read from this layout (or from a cell style map) goes back
    // with the values it was read with.
    const MapCellStyleData& data = *style.map_data;
    cell.style_type = data.table_90;
    cell.data_flags = data.value_170;
    cell.property_overrides = static_cast<std::uint32_t>(data.table_91);
    cell.merge_flags = static_cast<std::uint32_t>(data.table_92);
    cell.content_layout_flags = static_cast<std::uint32_t>(data.table_93);
    cell.content_property_overrides = static_cast<std::uint32_t>(data.content_90);
    cell.content_property_flags = static_cast<std::uint32_t>(data.content_91);
    cell.rotation = data.content_rotation;
    cell.block_scale = data.content_scale;
    cell.margin_overrides = data.value_171;
    cell.margins = data.margins;
    cell.borders.clear();
    for (const MapGridFormat& grid : data.grid_formats) {
      TableCellStyleBorder out;
      out.line_type = grid.linetype_handle;
      out.spacing = grid.spacing;
      out.line_weight = grid.line_weight;
      out.color = grid.color;
      out.overrides = static_cast<std::uint32_t>(grid.line_type);
      out.border_type = grid.kind_91 == 2 ? 2 : 1;
      out.visible = grid.flag_93;
      out.edge_flags = static_cast<std::uint32_t>(grid.edge_flags);
      cell.borders.push_back(out);
    }
  }
  return cell;
}

void write_table_style_record(DwgObjectWriter& writer, const CadTableStyle& style) {
  const DxfClass* found = find_class(writer.document->classes, "TABLESTYLE");
  if (found == nullptr) return;
  write_object_common(writer, found->class_number, style.common);
  if (writer.version_class >= 5) {
    write_ac1024_table_style(writer, style);
  } else {
    BitWriter& m = writer.main();
    const std::uint16_t flags = written_table_style_flags(style);
    writer.text().write_variable_text(style.name);
    m.write_bit_short(style.flow_direction);
    m.write_bit_short(static_cast<std::int16_t>(flags));
    m.write_bit_double(style.horizontal_margin);
    m.write_bit_double(style.vertical_margin);
    m.write_bit((flags & 1) != 0);
    m.write_bit((flags & 2) != 0);
    write_table_row_style(writer, row_or_default(style, 0));
    write_table_row_style(writer, row_or_default(style, 2));
    write_table_row_style(writer, row_or_default(style, 1));
  }
  finish_object_record(writer, style.common.handle);
}

}  // namespace kestrand
