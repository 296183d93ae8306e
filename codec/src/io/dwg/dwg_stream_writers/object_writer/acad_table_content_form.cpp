// The ACAD_TABLE model as table content: the record from AC1024 on writes
// the table through the same content writer as TABLECONTENT objects.
#include <algorithm>
#include <limits>

#include "entities/table_cell_normalise.h"
#include "io/dwg/dwg_stream_writers/object_writer/acad_table_writer.h"
#include "io/dwg/dwg_stream_writers/object_writer/table_cell_style_writer.h"

namespace kestrand {

namespace {

// Returns raw when it is a single set bit no higher than highest, else 0. With highest 512, 4
// stays 4, 6 gives 0 (6 & 5 is 4) and 1024 gives 0.
std::uint32_t single_bit_or_zero(std::uint32_t raw, std::uint32_t highest) {
  return raw != 0 && raw <= highest && (raw & (raw - 1)) == 0 ? raw : 0;
}

// Carries one border over; the line weight is kept both as a kind code and as its DXF number, and
// visibility is stored inverted.
GridFormat grid_of(const TableFormatEntry& entry) {
  GridFormat grid;
  grid.line_type = entry.handle;
  grid.property_overrides = static_cast<std::uint32_t>(entry.flags);
  grid.color = entry.color;
  switch (entry.line_weight.kind) {
    case LineWeight::Kind::ByLayer: grid.line_weight_kind = 0; break;
    case LineWeight::Kind::ByBlock: grid.line_weight_kind = 1; break;
    case LineWeight::Kind::Default: grid.line_weight_kind = 2; break;
    case LineWeight::Kind::Value: grid.line_weight_kind = 3; break;
  }
  grid.line_weight = entry.line_weight.to_dxf();
  grid.invisible = !entry.visible;
  return grid;
}

}  // namespace

CellValue content_value_of(const TableCellValue& value) {
  CellValue out;
  out.flags = static_cast<std::uint32_t>(value.flags);
  out.raw_data_type = static_cast<std::uint32_t>(value.data_type);
  // The raw types are kept beside the reduced kinds, so a value with several bits set gets kind 0
  // yet keeps its full word.
  out.data_kind = static_cast<std::uint16_t>(single_bit_or_zero(out.raw_data_type, 512));
  out.raw_unit_type = static_cast<std::uint32_t>(value.unit_type);
  out.unit_kind = static_cast<std::uint8_t>(single_bit_or_zero(out.raw_unit_type, 32));
  out.text = value.text;
  out.format = value.format;
  out.value_text = value.value_string;
  out.number = value.number;
  // Kind 1 takes the integer member when number is zero; a nonzero number wins, even where the two
  // differ.
  if (out.data_kind == 1 && value.number == 0.0) out.number = value.integer;
  out.point = value.point;
  out.object_handle = value.handle;
  out.bytes = value.data_bytes;
  out.data_size = static_cast<std::int32_t>(value.data_size);
  return out;
}

TableFormat format_record_of(const TableEntityFormat& format) {
  TableFormat record;
  record.text_style = format.handles[0];
  record.property_overrides = static_cast<std::uint32_t>(format.property_flags);
  record.alignment = static_cast<std::uint32_t>(format.alignment);
  record.background_color = format.background_color;
  record.content_color = format.content_color;
  record.text_height = format.text_height;
  record.rotation = format.rotation;
  record.block_scale = format.block_scale;
  record.value_format = format.value_format;
  // Array order fixes the border bits: top 1, right 2, bottom 4, left 8. Entries 4 and 5 go to
  // extra_borders with bits 16 and 32, and entries past the sixth are ignored.
  GridFormat* sides[] = {&record.top_border, &record.right_border, &record.bottom_border, &record.left_border};
  for (std::size_t i = 0; i < format.entries.size(); ++i) {
    if (i < 4) {
      *sides[i] = grid_of(format.entries[i]);
      record.border_mask |= 1u << i;
    } else if (i < 6) {
      // The model keeps the further borders in edge order: 16, then 32.
      const std::uint32_t edge = 1u << i;
      record.extra_borders.push_back({edge, grid_of(format.entries[i])});
      record.border_mask |= edge;
    }
  }
  return record;
}

namespace {

CustomDataItem custom_item_of(const std::pair<std::string, std::optional<std::uint64_t>>& item) {
  CustomDataItem out;
  out.name = item.first;
  // Without a handle the item keeps its name and a default value. With one, the raw type and the
  // kind are both set by hand, since content_value_of does not run here to derive one from the
  // other.
  if (item.second) {
    out.value.raw_data_type = 64;
    out.value.data_kind = 64;
    out.value.object_handle = item.second;
  }
  return out;
}

std::vector<CustomDataItem> custom_items_of(
    const std::vector<std::pair<std::string, std::optional<std::uint64_t>>>& items) {
  std::vector<CustomDataItem> out;
  out.reserve(items.size());
  for (const auto& item : items) out.push_back(custom_item_of(item));
  return out;
}

// Block and field handles live on the cell, not on its contents, so they go to the first content
// only. The block test comes before the field test, so a block cell that also has a field handle
// becomes a block content.
TableCellContent content_data_of(const TableCell& cell, const CellContent& content, bool first) {
  TableCellContent out;
  // A block cell's first content is its block, however the content is marked.
  if (content.has_block_reference != 0 || (first && cell.cell_type == 2)) {
    out.content_type = 4;
    if (first) out.block_record = cell.block_handle;
  } else if (first && cell.field_handle) {
    out.content_type = 2;
    out.field = cell.field_handle;
  } else {
    out.content_type = 1;
    out.value = content_value_of(content.value);
  }
  if (first && out.content_type == 4) {
    for (const TableCellAttribute& attribute : cell.attributes) {
      out.attributes.push_back({attribute.attdef_handle.value_or(0), attribute.value, attribute.index});
    }
  }
  ContentFormat& format = out.format;
  format.override_flags = static_cast<std::int32_t>(content.format_override_flags);
  format.value_data_type = static_cast<std::int32_t>(content.value_type);
  format.color = content.content_color;
  format.text_style = content.text_style_handle;
  format.text_style_name = content.text_style;
  format.text_height = content.text_height;
  // Rotation and block scale are held once per cell, so later contents keep the defaults of their
  // format.
  if (first) {
    format.rotation = cell.rotation;
    if (out.content_type == 4) format.block_scale = cell.block_scale;
  }
  return out;
}

TableContentCell content_cell_of_model(const TableCell& cell) {
  TableContentCell out;
  out.state_flags = cell.flags;
  out.contents.reserve(cell.contents.size());
  for (std::size_t i = 0; i < cell.contents.size(); ++i) {
    out.contents.push_back(content_data_of(cell, cell.contents[i], i == 0));
  }
  // An empty content list is filled from the cell's own members: the block handle of a block cell
  // first, then its value, then its text. A cell with none of them stays without contents.
  if (out.contents.empty() && cell.cell_type == 2 && cell.block_handle) {
    CellContent block;
    block.has_block_reference = 1;
    block.text_height = 0.18;
    out.contents.push_back(content_data_of(cell, block, true));
  } else if (out.contents.empty() && (cell.value || !cell.text.empty())) {
    CellContent text;
    text.text_height = 0.18;
    if (cell.value) {
      text.value = *cell.value;
    } else {
      // 4 is a single bit, so content_value_of keeps it as the data kind as well as the raw type.
      text.value.data_type = 4;
      text.value.text = cell.text;
    }
    out.contents.push_back(content_data_of(cell, text, true));
  }
  if (cell.format) out.format = format_record_of(*cell.format);
  return out;
}

}  // namespace

TableContentData table_content_of(const TableEntity& table) {
  TableContentData content;
  content.columns.reserve(table.columns.size());
  for (const TableRowOrColumn& source : table.columns) {
    TableColumn column;
    column.width = source.size;
    column.custom_items = custom_items_of(source.custom_data);
    // A source without a format leaves the default-constructed one in place; rows, cells and the
    // table itself follow the same rule.
    if (source.format) column.format = format_record_of(*source.format);
    content.columns.push_back(std::move(column));
  }
  content.rows.reserve(table.rows.size());
  for (const TableRowOrColumn& source : table.rows) {
    TableRow row;
    row.height = source.size;
    row.custom_items = custom_items_of(source.custom_data);
    if (source.format) row.format = format_record_of(*source.format);
    row.cells.reserve(source.cells.size());
    // A style override marked to apply to its contents is folded into them.
    for (const TableCell& cell : source.cells) {
      // The temporary from normalize_table_cell_for_dwg lives until this statement ends. Holding
      // on to the result of cell() by reference beyond it could leave that reference dangling.
      row.cells.push_back(content_cell_of_model(normalize_table_cell_for_dwg(cell).cell()));
    }
    content.rows.push_back(std::move(row));
  }
  if (table.table_format) content.table_format = format_record_of(*table.table_format);
  content.merged_ranges.reserve(table.merged_ranges.size());
  for (const TableMergeRange& range : table.merged_ranges) {
    // The braces fill the range by position, so the order top, left, bottom, right must match the
    // member order of the target type.
    content.merged_ranges.push_back({range.top_row, range.left_column, range.bottom_row, range.right_column});
  }
  content.table_style = table.table_style_handle.value_or(0);
  return content;
}

}  // namespace kestrand
