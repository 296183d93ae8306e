/*
 * Converts table records as read from a DWG file into the table entity model. Rows, columns,
 * cells, formats and values each have a small converter, and two entry points combine them: one
 * builds a new entity from a table record, the other replaces the grid of an existing entity with
 * separate table content. Cells come in two source layouts, legacy and content based, which end in
 * the same cell type. In both, the cell format is applied first and the first content kept then
 * fills the cell-level fields. Style names are looked up in the name maps passed down through the
 * calls.
 */
#include "io/dwg/table_conversions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrand {

namespace {

// Drops the fraction toward zero (3.9 gives 3, -3.9 gives -3). NaN and the limits are handled
// before the cast because converting a double that does not fit the integer type is undefined; 3e9
// gives 2147483647.
std::int32_t saturated_int(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(std::trunc(value));
}

// Caps at 2147483647, as a larger unsigned count would turn negative in the signed field.
std::int32_t clamped_count(std::uint32_t value) {
  return static_cast<std::int32_t>(std::min<std::uint32_t>(value, std::numeric_limits<std::int32_t>::max()));
}

// The numeric value counts only for kinds other than 0, 1 and 2; for those three it is ignored.
LineWeight line_weight_of(std::uint16_t kind, std::int16_t value) {
  switch (kind) {
    case 0: return LineWeight::by_layer();
    case 1: return LineWeight::by_block();
    case 2: return LineWeight::by_default();
    default: return LineWeight::of(value);
  }
}

// Keeps the line type handle and the override bits, which border_of leaves out. Both turn the
// record's invisible flag into its opposite, visible.
TableFormatEntry entry_of(const GridFormat& grid) {
  TableFormatEntry entry;
  entry.handle = grid.line_type;
  entry.flags = static_cast<std::int32_t>(grid.property_overrides);
  entry.color = grid.color;
  entry.line_weight = line_weight_of(grid.line_weight_kind, grid.line_weight);
  entry.visible = !grid.invisible;
  return entry;
}

TableBorder border_of(const GridFormat& grid) {
  return {grid.color, line_weight_of(grid.line_weight_kind, grid.line_weight), !grid.invisible};
}

// A missing handle and a handle absent from the map both give an empty name. Callers store the
// handle beside the name, so an unknown style still keeps its reference.
std::string text_style_name(const TableNameMaps& names, const std::optional<std::uint64_t>& handle) {
  if (!handle) return {};
  const auto it = names.text_styles.find(*handle);
  return it == names.text_styles.end() ? std::string() : it->second;
}

// The cell-level values a format carries, copied onto the cell.
void apply_format(TableCell& cell, const TableFormat& format, const TableNameMaps& names) {
  // The field is a signed 16-bit integer, so 40000 becomes 32767 instead of a negative number.
  cell.alignment = static_cast<std::int16_t>(std::min<std::uint32_t>(format.alignment, 32767));
  cell.background_color = format.background_color;
  cell.content_color = format.content_color;
  cell.text_height = format.text_height;
  // A format without a text style leaves the cell's style handle and name as they were.
  if (format.text_style) {
    cell.text_style_handle = format.text_style;
    cell.text_style = text_style_name(names, format.text_style);
  }
  // The order is top, right, bottom, left, the same as the first four entries made by
  // table_format_of.
  cell.borders = {border_of(format.top_border), border_of(format.right_border), border_of(format.bottom_border),
                  border_of(format.left_border)};
  cell.format = table_format_of(format);
}

// Keeps the name and the object handle of each item; other parts of the item's value are not
// carried over. An item without a handle stays in the list with an empty optional, so positions
// match the source.
std::vector<std::pair<std::string, std::optional<std::uint64_t>>> custom_data_of(
    const std::vector<CustomDataItem>& items) {
  std::vector<std::pair<std::string, std::optional<std::uint64_t>>> out;
  out.reserve(items.size());
  for (const CustomDataItem& item : items) out.emplace_back(item.name, item.value.object_handle);
  return out;
}

// The text a value shows: its own text, else its formatted value string.
const std::string& shown_text(const CellValue& value) {
  // Returns a reference into the argument, so the value must still exist when the result is used.
  return !value.text.empty() ? value.text : value.value_text;
}

// Converts a content-based cell. All contents are kept in order, while block, value, text and
// rotation at cell level come from index 0 alone. A cell without contents keeps the defaults for
// these.
TableCell content_cell_of(const TableContentCell& source, const TableNameMaps& names) {
  TableCell cell;
  // Keeps the low eight bits: 0x1234 becomes 0x34.
  cell.flags = static_cast<std::uint8_t>(source.state_flags & 0xFF);
  if (source.format) apply_format(cell, *source.format, names);
  cell.contents.reserve(source.contents.size());
  for (std::size_t i = 0; i < source.contents.size(); ++i) {
    const TableCellContent& data = source.contents[i];
    CellContent content;
    content.value = table_cell_value_of(data.value);
    content.has_block_reference = data.content_type == 4 ? 1 : 0;
    content.text_style_handle = data.format.text_style;
    content.text_style = text_style_name(names, data.format.text_style);
    content.text_height = data.format.text_height;
    content.content_color = data.format.color;
    content.format_override_flags = static_cast<std::uint32_t>(data.format.override_flags);
    content.value_type = static_cast<std::uint32_t>(data.format.value_data_type);
    if (i == 0) {
      // The first content decides what the cell is.
      if (data.content_type == 4) {
        cell.cell_type = 2;
        cell.block_handle = data.block_record;
        cell.block_scale = data.format.block_scale;
        cell.attributes.reserve(data.attributes.size());
        for (const ContentAttribute& attribute : data.attributes) {
          // A definition handle of 0 becomes an empty optional. The index is clamped to 16 bits,
          // so 40000 is stored as 32767.
          cell.attributes.push_back({attribute.definition != 0 ? std::optional<std::uint64_t>(attribute.definition)
                                                                : std::nullopt,
                                     static_cast<std::int16_t>(std::clamp(attribute.index, -32768, 32767)),
                                     attribute.value});
        }
      } else {
        if (data.content_type == 2) cell.field_handle = data.field;
        // Copied here because the content is moved into the list at the end of the pass.
        cell.value = content.value;
        cell.text = shown_text(data.value);
      }
      // Applies to block and value cells alike.
      cell.rotation = data.format.rotation;
    }
    cell.contents.push_back(std::move(content));
  }
  return cell;
}

// A value with no flags, no type and no data: what a legacy cell without
// content ends with. An empty value the file flags (7 in the samples: no data)
// is a content of its own, kept so that it is written back.
bool is_empty_value(const CellValue& value) {
  return value.flags == 0 && value.raw_data_type == 0 && value.raw_unit_type == 0 && value.number == 0.0 &&
         value.text.empty() && value.value_text.empty() && value.format.empty() && value.bytes.empty() &&
         !value.object_handle;
}

// Converts a legacy cell. Unlike the content-based layout, it has one handle whose meaning depends
// on the cell type, and override bits that push cell-level values down into the first content.
TableCell legacy_cell_of(const LegacyTableCell& source, const TableNameMaps& names) {
  TableCell cell;
  // Kind 2 marks a block cell; any other kind is stored as type 1.
  cell.cell_type = source.content_kind == 2 ? 2 : 1;
  cell.flags = source.edge_flags;
  cell.merged = source.merged;
  cell.autofit = source.autofit;
  cell.column_span = clamped_count(source.merged_width);
  cell.row_span = clamped_count(source.merged_height);
  cell.rotation = source.rotation;
  cell.override_flags = static_cast<std::int32_t>(source.override_flags);
  cell.virtual_edge_flag = static_cast<std::int16_t>(source.virtual_edge_flags);
  // Has to run before the contents are read, because the override bits below copy the colour,
  // style and height it sets on the cell.
  if (source.format) apply_format(cell, *source.format, names);
  // A handle of 0 is treated as none. Otherwise it names a block for type 2 and a field for other
  // types, so the cell type must be set by now.
  if (source.content_handle && *source.content_handle != 0) {
    if (cell.cell_type == 2) {
      cell.block_handle = source.content_handle;
    } else {
      cell.field_handle = source.content_handle;
    }
  }
  cell.contents.reserve(source.contents.size());
  for (const LegacyCellContent& data : source.contents) {
    // Every AC1021 cell ends with a value; an empty one on a cell without a
    // handle stands for no content.
    if (!source.content_handle && !data.is_block && is_empty_value(data.value)) continue;
    // Tests the list built so far and not the source index, so a skipped empty value does not
    // count. If the first source entry is dropped, the second one becomes the first content.
    const bool first = cell.contents.empty();
    CellContent content;
    content.value = table_cell_value_of(data.value);
    content.has_block_reference = data.is_block ? 1 : 0;
    content.text_style_handle = data.text_style;
    content.text_style = text_style_name(names, data.text_style);
    content.text_height = data.text_height;
    if (first) {
      // The cell's content colour, text style and text height overrides are
      // its first content's format.
      const std::uint32_t q = source.override_flags;
      // The cell's override bits differ from the content's: 0x8, 0x10 and 0x20 set 0x20, 0x40 and
      // 0x80. With q = 0x28 the colour and the height are taken from the cell, and the content
      // gains 0x20 and 0x80, together 0xA0.
      if (q & 0x8u) {
        content.content_color = cell.content_color;
        content.format_override_flags |= 0x20u;
      }
      if (q & 0x10u) {
        content.text_style_handle = cell.text_style_handle;
        content.text_style = cell.text_style;
        content.format_override_flags |= 0x40u;
      }
      if (q & 0x20u) {
        content.text_height = cell.text_height;
        content.format_override_flags |= 0x80u;
      }
      // Comes after the overrides. If bit 0x20 was set, this puts back the cell's own height; if
      // not, the content's height replaces the one from the cell format.
      cell.text_height = content.text_height;
      cell.block_scale = data.block_scale;
      // A content without a style handle does not erase the style the cell format gave.
      if (content.text_style_handle) {
        cell.text_style_handle = content.text_style_handle;
        cell.text_style = content.text_style;
      }
      // Block cells get no cell-level value or text, though the content itself still holds its
      // value.
      if (cell.cell_type != 2) {
        cell.value = content.value;
        cell.text = shown_text(data.value);
      }
      cell.attributes.reserve(data.attributes.size());
      for (const TableBlockAttribute& attribute : data.attributes) {
        cell.attributes.push_back(
            {attribute.definition != 0 ? std::optional<std::uint64_t>(attribute.definition) : std::nullopt,
             attribute.index, attribute.text});
      }
    }
    cell.contents.push_back(std::move(content));
  }
  return cell;
}

std::vector<TableMergeRange> merge_ranges_of(const std::vector<CellRange>& ranges) {
  std::vector<TableMergeRange> out;
  out.reserve(ranges.size());
  for (const CellRange& range : ranges) {
    // The braces fill the range by position, so the order top row, left column, bottom row, right
    // column must match the target's fields.
    out.push_back({range.top_row, range.left_column, range.bottom_row, range.right_column});
  }
  return out;
}

}  // namespace

TableCellValue table_cell_value_of(const CellValue& value) {
  TableCellValue out;
  out.flags = static_cast<std::int32_t>(value.flags);
  out.data_type = static_cast<std::int32_t>(value.raw_data_type);
  out.unit_type = static_cast<std::int32_t>(value.raw_unit_type);
  out.text = value.text;
  out.format = value.format;
  out.value_string = value.value_text;
  out.number = value.number;
  // The integer is filled for kind 1 alone, derived from the number, which is kept as well. For
  // other kinds it stays at its default.
  if (value.data_kind == 1) out.integer = saturated_int(value.number);
  out.point = value.point;
  out.handle = value.object_handle;
  out.data_size = static_cast<std::uint32_t>(value.data_size);
  out.data_bytes = value.bytes;
  return out;
}

// Picks one typed value by data kind. Kinds 4 and 512 share the text, 16 and 32 share a point
// reduced to x and y, and a handle kind without a handle gives handle 0. Unlisted kinds give the
// empty state, so a new kind needs a case here or its data is dropped.
TypedValue typed_value_of(const CellValue& value) {
  switch (value.data_kind) {
    case 1: return saturated_int(value.number);
    case 2: return value.number;
    case 4:
    case 512: return value.text;
    case 16:
    case 32: return Point2Value{value.point.x, value.point.y};
    case 64: return HandleValue{value.object_handle.value_or(0)};
    default: return std::monostate{};
  }
}

// Converts the format of a cell, row, column or whole table, keeping the record's override bits as
// its property flags.
TableEntityFormat table_format_of(const TableFormat& record) {
  TableEntityFormat format;
  format.handles[0] = record.text_style;
  format.entries.reserve(4 + record.extra_borders.size());
  // The four outer borders take entries 0 to 3 even if nothing in them is overridden. Extra
  // borders follow from entry 4 in record order, so this order must stay fixed for the positions
  // to have a meaning.
  for (const GridFormat* grid : {&record.top_border, &record.right_border, &record.bottom_border,
                                 &record.left_border}) {
    format.entries.push_back(entry_of(*grid));
  }
  for (const EdgeBorder& border : record.extra_borders) format.entries.push_back(entry_of(border.format));
  format.property_flags = static_cast<std::int32_t>(record.property_overrides);
  format.alignment = static_cast<std::int32_t>(record.alignment);
  format.background_color = record.background_color;
  format.content_color = record.content_color;
  format.text_height = record.text_height;
  format.rotation = record.rotation;
  format.block_scale = record.block_scale;
  format.value_format = record.value_format;
  return format;
}

namespace {

// Fills no cells: they are stored under the rows, and a column carries its width, format and
// custom data.
TableRowOrColumn content_column_of(const TableColumn& source) {
  TableRowOrColumn column;
  column.size = source.width;
  if (source.format) column.format = table_format_of(*source.format);
  column.custom_data = custom_data_of(source.custom_items);
  return column;
}

TableRowOrColumn content_row_of(const TableRow& source, const TableNameMaps& names) {
  TableRowOrColumn row;
  row.size = source.height;
  if (source.format) row.format = table_format_of(*source.format);
  row.custom_data = custom_data_of(source.custom_items);
  row.cells.reserve(source.cells.size());
  for (const TableContentCell& cell : source.cells) row.cells.push_back(content_cell_of(cell, names));
  return row;
}

}  // namespace

// Columns, rows and merged ranges are replaced, so the table may already hold a grid. The table
// format and the style handle change only if the content supplies them; otherwise the earlier ones
// stay. Other fields of the table are not touched.
void fill_table_from_content(TableEntity& table, const TableContentData& content, const TableNameMaps& names) {
  table.columns.clear();
  table.columns.reserve(content.columns.size());
  for (const TableColumn& source : content.columns) {
    table.columns.push_back(content_column_of(source));
  }
  table.rows.clear();
  table.rows.reserve(content.rows.size());
  for (const TableRow& source : content.rows) {
    table.rows.push_back(content_row_of(source, names));
  }
  if (content.table_format) table.table_format = table_format_of(*content.table_format);
  table.merged_ranges = merge_ranges_of(content.merged_ranges);
  if (content.table_style != 0) table.table_style_handle = content.table_style;
}

TableEntity table_entity_of(const AcadTableRecord& record, const TableNameMaps& names) {
  TableEntity table;
  table.insertion_point = record.block_reference.insertion_point;
  table.normal = record.block_reference.extrusion;
  // Handle 0 means no reference, so the field is left unset; the style handle below follows the
  // same rule.
  if (record.block_reference.block_header != 0) table.block_record_handle = record.block_reference.block_header;
  if (record.table_style != 0) table.table_style_handle = record.table_style;
  table.horizontal_direction = record.horizontal_direction;
  table.table_value_flag = record.value_flag_word;
  table.columns.reserve(record.columns.size());
  for (const TableColumn& source : record.columns) {
    table.columns.push_back(content_column_of(source));
  }
  // Legacy rows win: if there are any, the content-based rows of the record are not read. The
  // columns above are converted the same way in both cases.
  if (!record.legacy_rows.empty()) {
    table.rows.reserve(record.legacy_rows.size());
    for (const LegacyTableRow& source : record.legacy_rows) {
      TableRowOrColumn row;
      // A legacy row supplies its height and cells; its row format and custom data stay at their
      // defaults.
      row.size = source.height;
      row.cells.reserve(source.cells.size());
      for (const LegacyTableCell& cell : source.cells) row.cells.push_back(legacy_cell_of(cell, names));
      table.rows.push_back(std::move(row));
    }
  } else {
    table.rows.reserve(record.rows.size());
    for (const TableRow& source : record.rows) {
      table.rows.push_back(content_row_of(source, names));
    }
  }
  if (record.table_format) table.table_format = table_format_of(*record.table_format);
  table.merged_ranges = merge_ranges_of(record.merged_ranges);
  if (record.legacy_overrides) {
    const TableOverridesRecord& source = *record.legacy_overrides;
    table.override_flags = static_cast<std::int32_t>(source.flags);
    // The emplace makes the optional present even if all its values are defaults, so a record
    // without overrides remains distinct from one with empty overrides.
    TableOverrides& overrides = table.overrides.emplace();
    overrides.flags = source.flags;
    overrides.title_suppressed = source.title_suppressed;
    overrides.header_suppressed = source.header_suppressed;
    overrides.flow_direction = source.flow_direction;
    overrides.horizontal_margin = source.horizontal_cell_margin;
    overrides.vertical_margin = source.vertical_cell_margin;
    overrides.content_colors = source.row_colors;
    overrides.fill_enabled = source.row_fill_none;  // the group 283 word as read
    overrides.background_colors = source.row_fill_colors;
    overrides.alignments = source.row_alignments;
    overrides.text_style_handles = source.row_text_styles;
    overrides.text_heights = source.row_text_heights;
  }
  table.border_color_override_flags = static_cast<std::int32_t>(record.border_color_flags);
  table.border_lineweight_override_flags = static_cast<std::int32_t>(record.border_line_weight_flags);
  table.border_visibility_override_flags = static_cast<std::int32_t>(record.border_visibility_flags);
  // Each switch is true when its mask has any bit set, and the matching list below is copied under
  // the same test. With a mask of 0 the switch is false and the list is left unset, even if the
  // record holds entries.
  table.border_color_override = record.border_color_flags != 0;
  table.border_lineweight_override = record.border_line_weight_flags != 0;
  table.border_visibility_override = record.border_visibility_flags != 0;
  if (record.border_color_flags != 0) table.border_colors = record.border_colors;
  if (record.border_line_weight_flags != 0) {
    std::vector<LineWeight>& weights = table.border_lineweights.emplace();
    weights.reserve(record.border_line_weights.size());
    for (const TableLineWeightOverride& weight : record.border_line_weights) {
      // Border weights go through the same kind and value mapping as the grid formats, in record
      // order.
      weights.push_back(line_weight_of(weight.kind, weight.value));
    }
  }
  if (record.border_visibility_flags != 0) table.border_visibilities = record.border_visibilities;
  return table;
}

}  // namespace kestrand
