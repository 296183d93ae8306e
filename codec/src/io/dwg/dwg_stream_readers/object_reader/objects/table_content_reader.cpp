// TABLECONTENT data, read for TABLECONTENT objects and for the table content
// embedded in ACAD_TABLE entities.
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"

namespace kestrand {

using object_reading::optional_handle;

namespace {

// Reads a count, then that many name and value pairs. It is shared by cells, columns and rows,
// which each store this list right after their custom data number.
std::vector<CustomDataItem> read_custom_items(MergedReader& r, DwgVersionClass version_class) {
  const std::int32_t count = r.read_checked_count();
  std::vector<CustomDataItem> items;
  // An item's value starts with a BL type (two main bits).
  items.reserve(object_reading::main_room(r, count, 2));
  // The failure test ends the loop early on damaged data, so the list may be shorter than the
  // count. The item being read when a stream fails is still added.
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) {
    CustomDataItem item;
    item.name = r.read_text();
    item.value = DwgObjectReader::read_table_content_data(r, version_class, true);
    items.push_back(std::move(item));
  }
  return items;
}

// Fills the format in place, in stored order. The text style name is not touched, as this layout
// has only the handle.
void read_content_format(ContentFormat& format, MergedReader& r) {
  format.override_flags = r.read_bit_long();
  format.property_flags = r.read_bit_long();
  format.value_data_type = r.read_bit_long();
  format.value_unit_type = r.read_bit_long();
  format.value_format = r.read_text();
  format.rotation = r.read_bit_double();
  format.block_scale = r.read_bit_double();
  format.alignment = r.read_bit_long();
  format.color = r.read_color();
  format.text_style = optional_handle(r);
  format.text_height = r.read_bit_double();
}

// Reads one cell content: its type and payload, then the attributes, then an optional format.
TableCellContent read_content(MergedReader& r, DwgVersionClass version_class) {
  TableCellContent content;
  switch (r.read_bit_long()) {
    case 1:
      content.content_type = 1;
      content.value = DwgObjectReader::read_table_content_data(r, version_class, true);
      break;
    case 2:
      content.content_type = 2;
      content.field = optional_handle(r);
      break;
    case 4:
      content.content_type = 4;
      content.block_record = optional_handle(r);
      break;
    // Another type has no payload to read and leaves the content type at 0; reading goes straight
    // on to the attribute count.
    default: break;
  }
  const std::int32_t attributes = r.read_checked_count();
  // No storage is reserved from the count; the list grows only as attributes are read.
  for (std::int32_t i = 0; i < attributes && !r.any_failed(); ++i) {
    ContentAttribute attribute;
    attribute.definition = r.read_handle_reference();
    attribute.value = r.read_text();
    attribute.index = r.read_bit_long();
    content.attributes.push_back(std::move(attribute));
  }
  // The format is present only when this word is not 0. Reading it unconditionally would take the
  // bits of the next content or of the cell's format.
  if (r.read_bit_short() != 0) read_content_format(content.format, r);
  return content;
}

// Reads one cell in stored order. The contents have to come before the geometry, because each
// geometry is also handed to the content at the same position.
TableContentCell read_cell(MergedReader& r, DwgVersionClass version_class) {
  TableContentCell cell;
  cell.state_flags = r.read_bit_long();
  cell.tooltip = r.read_text();
  cell.custom_data = r.read_bit_long();
  cell.custom_items = read_custom_items(r, version_class);
  // Only the value 1 announces link data, whereas the geometry test further down accepts whatever
  // is not 0.
  if (r.read_bit_long() == 1) {
    cell.has_linked_data = true;
    cell.data_link = optional_handle(r);
    cell.link_rows = r.read_bit_long();
    cell.link_columns = r.read_bit_long();
    cell.link_value = r.read_bit_long();
  }
  const std::int32_t contents = r.read_checked_count();
  for (std::int32_t i = 0; i < contents && !r.any_failed(); ++i) cell.contents.push_back(read_content(r, version_class));
  cell.format = DwgObjectReader::read_table_format(r);
  cell.style_id = r.read_bit_long();
  if (r.read_bit_long() != 0) {
    cell.geometry_flags = r.read_bit_long();
    cell.geometry_width = r.read_bit_double();
    cell.geometry_height = r.read_bit_double();
    cell.geometry_object = optional_handle(r);
    cell.geometry_count = r.read_checked_count();
    // A geometry entry takes at least nine BDs and a BL (twenty main bits).
    cell.geometry.reserve(object_reading::main_room(r, cell.geometry_count, 20));
    for (std::int32_t i = 0; i < cell.geometry_count && !r.any_failed(); ++i) {
      CellContentGeometry geometry;
      for (double& v : geometry.first) v = r.read_bit_double();
      for (double& v : geometry.second) v = r.read_bit_double();
      for (double& v : geometry.values) v = r.read_bit_double();
      geometry.word = r.read_bit_long();
      // With two contents and three geometries, entries 0 and 1 go to their contents as well as to
      // the cell's list, while entry 2 is kept in the list alone. The size test stops the third
      // from indexing past the contents.
      if (static_cast<std::size_t>(i) < cell.contents.size()) cell.contents[static_cast<std::size_t>(i)].geometry = geometry;
      cell.geometry.push_back(geometry);
    }
    if (!cell.geometry.empty()) cell.first_geometry = cell.geometry.front();
  }
  return cell;
}

// Clamps before widening: a stored -1 gives 0, where a bare cast to 64 bits would give
// 18446744073709551615.
std::uint64_t range_index(std::int32_t value) { return value > 0 ? static_cast<std::uint64_t>(value) : 0; }

}  // namespace

// Reads the whole table in one pass: names, columns, rows with their cells, handles, table format,
// merged ranges and style handle. Nothing stores offsets between these sections, so a field
// skipped or read twice shifts all that follows it in the same stream. On damaged data the loops
// stop and the part read so far is returned; the caller has to look at the reader's failure state.
TableContentData DwgObjectReader::read_table_content(MergedReader& r, DwgVersionClass version_class) {
  TableContentData out;
  out.name = r.read_text();
  out.description = r.read_text();

  const std::int32_t column_count = r.read_checked_count();
  // Columns, rows and cells each take at least a few main bits (their BLs and
  // BDs): storage follows what the main data holds, and nothing is made once a
  // stream has run out.
  out.columns.reserve(object_reading::main_room(r, column_count, 8));
  for (std::int32_t i = 0; i < column_count && !r.any_failed(); ++i) {
    TableColumn column;
    column.name = r.read_text();
    column.custom_data = r.read_bit_long();
    column.custom_items = read_custom_items(r, version_class);
    column.format = DwgObjectReader::read_table_format(r);
    column.style_id = r.read_bit_long();
    column.width = r.read_bit_double();
    out.columns.push_back(std::move(column));
  }

  const std::int32_t row_count = r.read_checked_count();
  out.rows.reserve(object_reading::main_room(r, row_count, 10));
  for (std::int32_t i = 0; i < row_count && !r.any_failed(); ++i) {
    TableRow row;
    // The cells precede the row's own custom data, format, style and height, unlike a column,
    // which begins with its name.
    const std::int32_t cell_count = r.read_checked_count();
    row.cells.reserve(object_reading::main_room(r, cell_count, 8));
    for (std::int32_t j = 0; j < cell_count && !r.any_failed(); ++j) row.cells.push_back(read_cell(r, version_class));
    row.custom_data = r.read_bit_long();
    row.custom_items = read_custom_items(r, version_class);
    row.format = DwgObjectReader::read_table_format(r);
    row.style_id = r.read_bit_long();
    row.height = r.read_bit_double();
    out.rows.push_back(std::move(row));
  }

  const std::int32_t handle_count = r.read_checked_count();
  out.object_handles.reserve(object_reading::handle_list_room(r, handle_count));
  // A null handle is pushed like the others, so list positions still match the stored ones.
  for (std::int32_t i = 0; i < handle_count && !r.any_failed(); ++i) out.object_handles.push_back(r.read_handle_reference());
  out.table_format = DwgObjectReader::read_table_format(r);
  const std::int32_t range_count = r.read_checked_count();
  out.merged_ranges.reserve(object_reading::main_room(r, range_count, 8));
  for (std::int32_t i = 0; i < range_count && !r.any_failed(); ++i) {
    CellRange range;
    // The order is top, left, bottom, right, with row before column in both corners.
    range.top_row = range_index(r.read_bit_long());
    range.left_column = range_index(r.read_bit_long());
    range.bottom_row = range_index(r.read_bit_long());
    range.right_column = range_index(r.read_bit_long());
    out.merged_ranges.push_back(range);
  }
  out.table_style = r.read_handle_reference();
  return out;
}

}  // namespace kestrand
