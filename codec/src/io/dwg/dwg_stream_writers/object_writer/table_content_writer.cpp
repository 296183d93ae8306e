// Table content: the linked table data of ACAD_TABLE records from AC1024 on
// and of TABLECONTENT objects, in the order the content reader takes it.
#include <algorithm>
#include <limits>

#include "io/dwg/dwg_stream_writers/object_writer/table_cell_style_writer.h"

namespace kestrand {

namespace {

// Caps the count at 2147483647, since a larger size would not fit the signed 32-bit field.
std::int32_t content_list_size(std::size_t size) {
  return static_cast<std::int32_t>(std::min<std::size_t>(size, std::numeric_limits<std::int32_t>::max()));
}

// Turns one grid line into the border form that write_table_cell_style_format writes. The edge
// comes from the caller, because the grid format is used here without one of its own. An absent
// linetype becomes handle 0.
TableCellStyleBorder cell_style_border_of(const GridFormat& grid, std::uint32_t edge) {
  TableCellStyleBorder border;
  border.edge_flags = edge;
  border.overrides = grid.property_overrides;
  border.border_type = grid.border_type == 2 ? 2 : 1;
  border.color = grid.color;
  // Kinds 0 to 2 are symbolic weights and ignore grid.line_weight; the stored number is used for
  // any other kind.
  switch (grid.line_weight_kind) {
    case 0: border.line_weight = LineWeight::by_layer(); break;
    case 1: border.line_weight = LineWeight::by_block(); break;
    case 2: border.line_weight = LineWeight::by_default(); break;
    default: border.line_weight = LineWeight::of(grid.line_weight); break;
  }
  border.line_type = grid.line_type.value_or(0);
  border.visible = !grid.invisible;
  border.spacing = grid.double_line_spacing;
  return border;
}

// Shared by columns, rows and cells. An empty list still writes its count of 0, and general values
// are allowed whatever the release.
void write_custom_items(DwgObjectWriter& writer, const std::vector<CustomDataItem>& items) {
  writer.main().write_bit_long(content_list_size(items.size()));
  for (const CustomDataItem& item : items) {
    writer.text().write_variable_text(item.name);
    write_table_cell_value(writer, item.value, true);
  }
}

// An absent format writes type 0 and data flags 0, the two fields after which
// write_table_cell_style_format also stops. A present one goes through cell_style_of_format, which
// sets the data flags to 1, so its full block is written even if its members hold defaults.
void write_format_block(DwgObjectWriter& writer, const std::optional<TableFormat>& format) {
  if (!format) {
    writer.main().write_bit_long(0);
    writer.main().write_bit_short(0);
    return;
  }
  write_table_cell_style_format(writer, cell_style_of_format(writer, *format));
}

// Whether a content format differs from the defaults a content without a
// format reads as. A text style known only by name counts, so that the
// format carrying it is written and the style survives the read-back.
bool has_content_format(const DwgObjectWriter& writer, const ContentFormat& format) {
  // The neutral values are not all zero: colour by block, block scale 1.0 and text height 0.18.
  // The comparisons are exact, so a height of 0.2 alone makes the format count. A style name that
  // resolves to no handle does not count.
  const bool non_default = format.override_flags != 0 || format.property_flags != 0 ||
                           format.value_data_type != 0 || format.value_unit_type != 0 || format.alignment != 0 ||
                           table_text_style_handle(writer, format.text_style, format.text_style_name) != 0 ||
                           !format.color.is_by_block() || format.rotation != 0.0 || format.block_scale != 1.0 ||
                           format.text_height != 0.18;
  return non_default || !format.value_format.empty();
}

// Writes the type, the payload it selects, the attributes and an optional format. Handle
// references go to handles() and strings to text(), so the order of calls matters within each
// writer as well as in main().
void write_content(DwgObjectWriter& writer, const TableCellContent& content) {
  BitWriter& m = writer.main();
  BitWriter& refs = writer.handles();
  m.write_bit_long(content.content_type);
  // Type 1 carries a value, 2 a field handle and 4 a block record handle; another type has no
  // payload and goes straight on to the attribute count. A missing handle is written as 0 so that
  // its place in the handle sequence is kept.
  switch (content.content_type) {
    case 1: write_table_cell_value(writer, content.value, true); break;
    case 2: refs.write_handle_reference(5, content.field.value_or(0)); break;
    case 4: refs.write_handle_reference(5, content.block_record.value_or(0)); break;
    default: break;
  }
  m.write_bit_long(content_list_size(content.attributes.size()));
  for (const ContentAttribute& attribute : content.attributes) {
    refs.write_handle_reference(5, attribute.definition);
    writer.text().write_variable_text(attribute.value);
    m.write_bit_long(attribute.index);
  }
  const ContentFormat& format = content.format;
  // A format holding just the neutral values is reduced to a 0 flag, with none of the fields
  // below.
  if (!has_content_format(writer, format)) {
    m.write_bit_short(0);
    return;
  }
  m.write_bit_short(1);
  m.write_bit_long(format.override_flags);
  m.write_bit_long(format.property_flags);
  m.write_bit_long(format.value_data_type);
  m.write_bit_long(format.value_unit_type);
  writer.text().write_variable_text(format.value_format);
  m.write_bit_double(format.rotation);
  m.write_bit_double(format.block_scale);
  m.write_bit_long(format.alignment);
  m.write_cmc_color(format.color);
  // The same lookup as in has_content_format, so a style that caused the format to be written is
  // the one referenced here.
  refs.write_handle_reference(5, table_text_style_handle(writer, format.text_style, format.text_style_name));
  m.write_bit_double(format.text_height);
}

void write_geometry(BitWriter& m, const CellContentGeometry& geometry) {
  for (double v : geometry.first) m.write_bit_double(v);
  for (double v : geometry.second) m.write_bit_double(v);
  for (double v : geometry.values) m.write_bit_double(v);
  m.write_bit_long(geometry.word);
}

// The cell's geometry records: its own, else those of its contents, else the
// single record kept from older data.
std::vector<CellContentGeometry> cell_geometry(const TableContentCell& cell) {
  // The sources are not merged: one record of the cell's own hides those of its contents. With
  // none of its own and three contents of which two have geometry, the list has those two, in
  // content order.
  if (!cell.geometry.empty()) return cell.geometry;
  std::vector<CellContentGeometry> list;
  for (const TableCellContent& content : cell.contents) {
    if (content.geometry) list.push_back(*content.geometry);
  }
  // Used only when both other sources gave nothing.
  if (list.empty() && cell.first_geometry) list.push_back(*cell.first_geometry);
  return list;
}

// Writes the cell's fields in a fixed order: state, tooltip, custom data, link, contents, format,
// style id and geometry. Absent optional parts leave a 0 flag or an empty block behind, so the
// position of the next field can still be found.
void write_cell(DwgObjectWriter& writer, const TableContentCell& cell) {
  BitWriter& m = writer.main();
  BitWriter& refs = writer.handles();
  m.write_bit_long(cell.state_flags);
  writer.text().write_variable_text(cell.tooltip);
  m.write_bit_long(cell.custom_data);
  write_custom_items(writer, cell.custom_items);
  m.write_bit_long(cell.has_linked_data ? 1 : 0);
  // The link handle and its three numbers exist only behind a flag of 1.
  if (cell.has_linked_data) {
    refs.write_handle_reference(5, cell.data_link.value_or(0));
    m.write_bit_long(cell.link_rows);
    m.write_bit_long(cell.link_columns);
    m.write_bit_long(cell.link_value);
  }
  m.write_bit_long(content_list_size(cell.contents.size()));
  for (const TableCellContent& content : cell.contents) write_content(writer, content);
  write_format_block(writer, cell.format);
  m.write_bit_long(cell.style_id);
  // Gathered before the flag is written, because the flag depends on whether any record was found.
  const std::vector<CellContentGeometry> geometry = cell_geometry(cell);
  // A width, height, flag word or object handle is enough on its own: a cell with width 2.5 and no
  // records writes flag 1, those fields and a record count of 0.
  const bool has_geometry = !geometry.empty() || cell.geometry_flags != 0 || cell.geometry_width != 0.0 ||
                            cell.geometry_height != 0.0 || cell.geometry_object.value_or(0) != 0;
  m.write_bit_long(has_geometry ? 1 : 0);
  if (!has_geometry) return;
  m.write_bit_long(cell.geometry_flags);
  m.write_bit_double(cell.geometry_width);
  m.write_bit_double(cell.geometry_height);
  refs.write_handle_reference(5, cell.geometry_object.value_or(0));
  m.write_bit_long(content_list_size(geometry.size()));
  for (const CellContentGeometry& record : geometry) write_geometry(m, record);
}

// Rows without stored style ids take title (1), header (2) and data (3) in
// order, skipping the suppressed kinds.
std::int32_t derived_row_style(std::size_t row, bool title_suppressed, bool header_suppressed) {
  // `next` is the row the next kind would take. With nothing suppressed, rows 0, 1, 2 give 1, 2,
  // 3; without a title, rows 0, 1 give 2, 3; without a header, rows 0, 1 give 1, 3; without both,
  // row 0 already gives 3.
  std::size_t next = 0;
  if (!title_suppressed) {
    if (row == next) return 1;
    ++next;
  }
  if (!header_suppressed && row == next) return 2;
  return 3;
}

}  // namespace

std::uint64_t table_text_style_handle(const DwgObjectWriter& writer, std::optional<std::uint64_t> handle,
                                      std::string_view name) {
  // A stored handle wins over the name and is returned without being looked up in the document.
  if (handle && *handle != 0) return *handle;
  if (name.empty()) return 0;
  const TextStyleRecord* style = writer.document->text_styles.get(name);
  return style != nullptr ? style->handle : 0;
}

TableCellStyle cell_style_of_format(const DwgObjectWriter& writer, const TableFormat& format) {
  TableCellStyle style;
  style.style_type = format.style_type;
  // Must be non-zero: with 0, write_table_cell_style_format would stop after the flags and drop
  // everything set below.
  style.data_flags = 1;
  style.property_overrides = format.property_overrides;
  style.merge_flags = format.merge_flags;
  style.background_color = format.background_color;
  style.content_layout_flags = format.content_layout_flags;
  style.content_property_overrides = format.content_property_overrides;
  style.content_property_flags = format.content_property_flags;
  style.value_data_type = static_cast<std::int32_t>(format.value_data_type);
  style.value_unit_type = static_cast<std::int32_t>(format.value_unit_type);
  style.value_format = format.value_format;
  style.rotation = format.rotation;
  style.block_scale = format.block_scale;
  style.alignment = static_cast<std::int32_t>(format.alignment);
  style.content_color = format.content_color;
  style.text_style = table_text_style_handle(writer, format.text_style, format.text_style_name);
  style.text_height = format.text_height;
  // The content reader takes the margins on bit 0 only.
  if ((format.margin_override_flags & 1u) != 0) {
    // Bit 0 survives the narrowing to 16 bits, so the word is non-zero and the format writer puts
    // the margins out after it.
    style.margin_overrides = static_cast<std::int16_t>(format.margin_override_flags);
    style.margins = {format.vertical_margin,  format.horizontal_margin,  format.bottom_margin,
                     format.right_margin,     format.horizontal_spacing, format.vertical_spacing};
  }
  // The array order fixes the edge bits: top 1, right 2, bottom 4, left 8. A border mask of 5
  // therefore yields the top border with edge 1 and the bottom border with edge 4.
  const GridFormat* sides[] = {&format.top_border, &format.right_border, &format.bottom_border, &format.left_border};
  for (std::uint32_t side = 0; side < 4; ++side) {
    const std::uint32_t edge = 1u << side;
    if ((format.border_mask & edge) != 0) style.borders.push_back(cell_style_border_of(*sides[side], edge));
  }
  // These come after the sides because the format writer keeps only the first borders up to its
  // limit of six: four sides and three extras make seven, and the last extra is not written.
  for (const EdgeBorder& border : format.extra_borders) {
    style.borders.push_back(cell_style_border_of(border.format, border.edge));
  }
  return style;
}

// Columns come first, then rows with their cells inside, then the parts that belong to the whole
// table. Each list is preceded by its count, so an empty content still writes zeros for its lists.
void write_table_content(DwgObjectWriter& writer, const TableContentData& content, bool title_suppressed,
                         bool header_suppressed) {
  BitWriter& m = writer.main();
  BitWriter& refs = writer.handles();
  writer.text().write_variable_text(content.name);
  writer.text().write_variable_text(content.description);
  m.write_bit_long(content_list_size(content.columns.size()));
  for (const TableColumn& column : content.columns) {
    writer.text().write_variable_text(column.name);
    m.write_bit_long(column.custom_data);
    write_custom_items(writer, column.custom_items);
    write_format_block(writer, column.format);
    m.write_bit_long(column.style_id);
    m.write_bit_double(column.width);
  }
  // One non-zero id makes the ids count as stored for the whole table: ids 0, 0, 2 are written
  // unchanged, while 0, 0, 0 with nothing suppressed are written as 1, 2, 3.
  const bool stored_ids = std::any_of(content.rows.begin(), content.rows.end(),
                                      [](const TableRow& row) { return row.style_id != 0; });
  m.write_bit_long(content_list_size(content.rows.size()));
  for (std::size_t r = 0; r < content.rows.size(); ++r) {
    const TableRow& row = content.rows[r];
    m.write_bit_long(content_list_size(row.cells.size()));
    // The cells precede the row's own custom data, format, style and height, unlike a column,
    // which starts with its name.
    for (const TableContentCell& cell : row.cells) write_cell(writer, cell);
    m.write_bit_long(row.custom_data);
    write_custom_items(writer, row.custom_items);
    write_format_block(writer, row.format);
    m.write_bit_long(stored_ids ? row.style_id : derived_row_style(r, title_suppressed, header_suppressed));
    m.write_bit_double(row.height);
  }
  m.write_bit_long(content_list_size(content.object_handles.size()));
  for (std::uint64_t handle : content.object_handles) refs.write_handle_reference(5, handle);
  write_format_block(writer, content.table_format);
  m.write_bit_long(content_list_size(content.merged_ranges.size()));
  for (const CellRange& range : content.merged_ranges) {
    for (std::uint64_t index : {range.top_row, range.left_column, range.bottom_row, range.right_column}) {
      // The indexes are 64-bit but the field is a signed 32-bit one, so a larger index is capped
      // at 2147483647 instead of wrapping to a negative number.
      m.write_bit_long(static_cast<std::int32_t>(std::min<std::uint64_t>(index, 0x7FFFFFFF)));
    }
  }
  // The table style is the last handle of the content, after those of the cells, fields and table
  // format.
  refs.write_handle_reference(5, content.table_style);
}

}  // namespace kestrand
