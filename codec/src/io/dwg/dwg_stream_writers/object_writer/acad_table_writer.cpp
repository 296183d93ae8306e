// The ACAD_TABLE entity record: the block reference of the table's graphics,
// then the grid cell by cell with its overrides before AC1024, or the table
// content with its break data from AC1024, as the table reader takes them.
#include "io/dwg/dwg_stream_writers/object_writer/acad_table_writer.h"

#include <algorithm>
#include <limits>

#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"
#include "io/dwg/dwg_stream_writers/object_writer/table_cell_style_writer.h"

namespace kestrand {

namespace {

// Caps a size at the largest signed 32-bit value, so the cast cannot turn a huge count negative.
std::int32_t grid_count(std::size_t size) {
  return static_cast<std::int32_t>(std::min<std::size_t>(size, std::numeric_limits<std::int32_t>::max()));
}

// The handle a legacy cell carries itself: a block cell's block record, a
// text cell's field.
std::optional<std::uint64_t> own_cell_handle(const TableCell& cell) {
  // A stored handle of 0 counts as no handle, so write_legacy_cell treats such a cell like one
  // without a handle when it picks the cell type.
  const std::optional<std::uint64_t>& handle = cell.cell_type == 2 ? cell.block_handle : cell.field_handle;
  return handle && *handle != 0 ? handle : std::nullopt;
}

// Prefers the value string of the first content over its raw text. The result refers into the cell
// or to the static empty string, so the cell must outlive its use.
const std::string& legacy_cell_text(const TableCell& cell) {
  static const std::string kEmpty;
  if (cell.contents.empty()) return kEmpty;
  const TableCellValue& value = cell.contents.front().value;
  return !value.value_string.empty() ? value.value_string : value.text;
}

// The value an AC1021 legacy cell ends with: its first value content, else
// its first content, else an empty value.
CellValue legacy_cell_value(const TableCell& cell) {
  // Block contents are passed over: a block followed by a text yields the text's value. With block
  // contents alone, the first one's value is used.
  for (const CellContent& content : cell.contents) {
    if (content.has_block_reference == 0) return content_value_of(content.value);
  }
  if (!cell.contents.empty()) return content_value_of(cell.contents.front().value);
  return {};
}

// Writes a presence bit, then the override word, the edge byte and the values its set bits call
// for. The values carry no tags of their own, so the word goes first and the order of the tests is
// part of the format. A cell with a format but no override bits still writes a set bit, a zero
// word and the edge byte.
void write_legacy_cell_overrides(DwgObjectWriter& writer, const TableCell& cell) {
  BitWriter& m = writer.main();
  // The result holds pointers into the cell and its contents, so it is good only while the cell
  // lives unchanged.
  const LegacyCellOverrides o = legacy_cell_overrides_of(cell);
  const std::uint32_t q = o.flags;
  const bool has_override = q != 0 || cell.format.has_value();
  m.write_bit(has_override);
  if (!has_override) return;
  m.write_bit_long(static_cast<std::int32_t>(q));
  m.write_raw_char(static_cast<std::uint8_t>(cell.virtual_edge_flag));
  if (q & 0x1u) m.write_bit_short(o.alignment);
  if (q & 0x2u) m.write_bit(o.background_color->is_by_block());
  if (q & 0x4u) m.write_color_by_version(*o.background_color);
  if (q & 0x8u) m.write_color_by_version(*o.content_color);
  // The style reference goes to the handle stream, so what counts is its order among the other
  // handles, not among the values around it here.
  if (q & 0x10u) {
    writer.handles().write_handle_reference(5, table_text_style_handle(writer, *o.text_style_handle, *o.text_style));
  }
  if (q & 0x20u) m.write_bit_double(o.text_height);
  // Each side has two bits four places apart: for side 2, 0x100 brings the colour and 0x1000 the
  // weight with the visibility. A side can have one without the other.
  for (std::uint32_t side = 0; side < 4; ++side) {
    const TableBorder& border = (*o.borders)[side];
    if (q & (0x40u << side)) m.write_color_by_version(border.color);
    if (q & (0x400u << side)) {
      m.write_bit_short(border.line_weight.to_dxf());
      // The word after the weight is the border's visibility (1 visible, 0
      // hidden), as the table reader takes it and as the table's border
      // visibility overrides hold it.
      m.write_bit_short(border.visible ? 1 : 0);
    }
  }
}

void write_legacy_cell(DwgObjectWriter& writer, const TableCell& cell) {
  BitWriter& m = writer.main();
  BitWriter& refs = writer.handles();
  const std::optional<std::uint64_t> own = own_cell_handle(cell);
  std::int16_t type = 2;
  // A cell that is not a block is type 1 when it has a nonzero field handle or contents, else type
  // 0. A block cell stays type 2 even without a block handle.
  if (cell.cell_type != 2) type = own || !cell.contents.empty() ? 1 : 0;
  m.write_bit_short(type);
  m.write_raw_char(cell.flags);
  m.write_bit(cell.merged);
  m.write_bit(cell.autofit);
  m.write_bit_long(cell.column_span);
  m.write_bit_long(cell.row_span);
  m.write_bit_double(cell.rotation);
  // Written for every cell, as 0 when it has no handle of its own, so the handle stream holds this
  // reference at each cell whatever its type.
  refs.write_handle_reference(5, own.value_or(0));
  // Text goes in here when no field handle supplies it; in class 4 the value at the end of the
  // cell carries it instead.
  if (type == 1 && !own && writer.version_class < 4) {
    writer.text().write_variable_text(legacy_cell_text(cell));
  } else if (type == 2) {
    m.write_bit_double(cell.block_scale);
    const bool has_attributes = !cell.attributes.empty();
    m.write_bit(has_attributes);
    if (has_attributes) {
      // The count is written as a signed 16-bit number, so at most 32767 attributes are kept. The
      // loop runs to the same capped count, so that count and entries agree.
      const std::size_t count = std::min<std::size_t>(cell.attributes.size(), 32767);
      m.write_bit_short(static_cast<std::int16_t>(count));
      for (std::size_t i = 0; i < count; ++i) {
        const TableCellAttribute& attribute = cell.attributes[i];
        refs.write_handle_reference(4, attribute.attdef_handle.value_or(0));
        m.write_bit_short(attribute.index);
        writer.text().write_variable_text(attribute.value);
      }
    }
  }
  write_legacy_cell_overrides(writer, cell);
  // Class 4 ends each cell with a zero long and a value, for empty and block cells too.
  if (writer.version_class == 4) {
    m.write_bit_long(0);
    write_table_cell_value(writer, legacy_cell_value(cell), true);
  }
}

// Gives null past the end of the list, so callers can write a default where a list is shorter than
// the flags ask for.
template <class T>
const T* element_at(const std::vector<T>& list, std::size_t index) {
  return index < list.size() ? &list[index] : nullptr;
}

void write_legacy_table_overrides(DwgObjectWriter& writer, const TableEntity& table) {
  BitWriter& m = writer.main();
  m.write_bit(table.overrides.has_value());
  if (!table.overrides) return;
  const TableOverrides& o = *table.overrides;
  const std::uint32_t p = o.flags;
  m.write_bit_long(static_cast<std::int32_t>(p));
  if (p & 0x1u) m.write_bit(o.title_suppressed);
  if (p & 0x2u) m.write_bit(o.header_suppressed);
  // A set bit must be followed by a value, so an empty optional is written as 0 instead of being
  // left out.
  if (p & 0x4u) m.write_bit_short(o.flow_direction.value_or(0));
  if (p & 0x8u) m.write_bit_double(o.horizontal_margin.value_or(0.0));
  if (p & 0x10u) m.write_bit_double(o.vertical_margin.value_or(0.0));
  // Each group of three bits (title, header, data) takes its values from its
  // packed list in order.
  std::size_t next = 0;
  // The counter follows set bits, not bit positions: with 0x20 and 0x80 set and 0x40 clear, the
  // data colour is content_colors[1]. Where the list is too short, by-block is written so that the
  // set bit still has its value.
  for (std::uint32_t bit = 0x20u; bit <= 0x80u; bit <<= 1) {
    if ((p & bit) == 0) continue;
    const CadColor* color = element_at(o.content_colors, next++);
    m.write_color_by_version(color ? *color : CadColor::by_block());
  }
  next = 0;
  for (std::uint32_t bit = 0x100u; bit <= 0x400u; bit <<= 1) {
    if ((p & bit) == 0) continue;
    m.write_bit(next < o.fill_enabled.size() && o.fill_enabled[next]);
    ++next;
  }
  next = 0;
  for (std::uint32_t bit = 0x800u; bit <= 0x2000u; bit <<= 1) {
    if ((p & bit) == 0) continue;
    const CadColor* color = element_at(o.background_colors, next++);
    m.write_color_by_version(color ? *color : CadColor::by_block());
  }
  next = 0;
  for (std::uint32_t bit = 0x4000u; bit <= 0x10000u; bit <<= 1) {
    if ((p & bit) == 0) continue;
    const std::int16_t* alignment = element_at(o.alignments, next++);
    m.write_bit_short(alignment ? *alignment : 0);
  }
  next = 0;
  for (std::uint32_t bit = 0x20000u; bit <= 0x80000u; bit <<= 1) {
    if ((p & bit) == 0) continue;
    const std::uint64_t* handle = element_at(o.text_style_handles, next);
    const std::string* name = element_at(o.text_style_names, next);
    // Handle and name belong to the same entry, so the counter moves on once, after both are read.
    ++next;
    const std::optional<std::uint64_t> stored = handle ? std::optional<std::uint64_t>(*handle) : std::nullopt;
    writer.handles().write_handle_reference(5, table_text_style_handle(writer, stored, name ? *name : ""));
  }
  next = 0;
  for (std::uint32_t bit = 0x100000u; bit <= 0x400000u; bit <<= 1) {
    if ((p & bit) == 0) continue;
    const double* height = element_at(o.text_heights, next++);
    m.write_bit_double(height ? *height : 0.0);
  }
}

// A B telling whether the table carries the border set (its value list), then
// when it does the set's flags and one value per set bit 0-17 from the list.
// The flag word alone does not decide: a set switched off again keeps the word
// its first switch left beside the dropped list, and on a table read from
// either format the list is there exactly when the set's switch is on.
template <class Item, class WriteItem>
void write_border_overrides(BitWriter& m, std::int32_t flags, const std::optional<std::vector<Item>>& list,
                            WriteItem&& write_item) {
  m.write_bit(list.has_value());
  if (!list) return;
  m.write_bit_long(flags);
  std::size_t next = 0;
  for (std::uint32_t bit = 0; bit < 18; ++bit) {
    if ((static_cast<std::uint32_t>(flags) & (1u << bit)) == 0) continue;
    // Flags 0x5 take the first item for bit 0 and the second for bit 2. Past the end of the list
    // the callback gets nullopt and writes its own default, so the number of values still matches
    // the flags.
    write_item(next < list->size() ? std::optional<Item>((*list)[next]) : std::nullopt);
    ++next;
  }
}

void write_legacy_grid(DwgObjectWriter& writer, const TableEntity& table) {
  BitWriter& m = writer.main();
  m.write_bit_short(static_cast<std::int16_t>(table.table_value_flag));
  m.write_bd_point(table.horizontal_direction.x, table.horizontal_direction.y, table.horizontal_direction.z);
  const std::int32_t columns = grid_count(table.columns.size());
  const std::int32_t rows = grid_count(table.rows.size());
  // Both counts come before the sizes and the cells, since nothing else marks where those lists
  // end.
  m.write_bit_long(columns);
  m.write_bit_long(rows);
  for (const TableRowOrColumn& column : table.columns) m.write_bit_double(column.size);
  for (const TableRowOrColumn& row : table.rows) m.write_bit_double(row.size);
  writer.handles().write_handle_reference(5, table.table_style_handle.value_or(0));
  // Every row holds one cell per column: short rows are filled with empty cells.
  static const TableCell kEmptyCell;
  for (const TableRowOrColumn& row : table.rows) {
    // Cells beyond the column count are not written, so the number of cells is rows times columns:
    // 3 rows and 4 columns give 12, whatever the rows hold.
    for (std::int32_t c = 0; c < columns; ++c) {
      const auto index = static_cast<std::size_t>(c);
      write_legacy_cell(writer, index < row.cells.size() ? row.cells[index] : kEmptyCell);
    }
  }
  write_legacy_table_overrides(writer, table);
  write_border_overrides(m, table.border_color_override_flags, table.border_colors, [&](const std::optional<CadColor>& color) {
    m.write_color_by_version(color.value_or(CadColor::by_block()));
  });
  // A weight missing from the list is written as -1; a missing visibility, in the next set, as 0,
  // hidden.
  write_border_overrides(m, table.border_lineweight_override_flags, table.border_lineweights,
                         [&](const std::optional<LineWeight>& weight) { m.write_bit_short(weight ? weight->to_dxf() : -1); });
  write_border_overrides(m, table.border_visibility_override_flags, table.border_visibilities,
                         [&](const std::optional<bool>& visible) { m.write_bit_short(visible.value_or(false) ? 1 : 0); });
}

void write_content_form(DwgObjectWriter& writer, const TableEntity& table) {
  BitWriter& m = writer.main();
  m.write_raw_char(table.table_version);
  writer.handles().write_handle_reference(4, table.header_handle.value_or(0));
  m.write_bit_long(static_cast<std::int32_t>(table.header_value));
  // AC1024 holds a single bit here and the other versions of this form a long; the table keeps a
  // member for each.
  if (writer.version == DwgVersion::AC1024) {
    m.write_bit(table.header_flag);
  } else {
    m.write_bit_long(static_cast<std::int32_t>(table.header_value_2));
  }
  // The model keeps the two suppression switches in its overrides, which this form does not write
  // as a block, so they reach the content writer as arguments. A table without overrides
  // suppresses neither.
  const bool title_suppressed = table.overrides && table.overrides->title_suppressed;
  const bool header_suppressed = table.overrides && table.overrides->header_suppressed;
  write_table_content(writer, table_content_of(table), title_suppressed, header_suppressed);
  m.write_bit_short(static_cast<std::int16_t>(table.content_word));
  m.write_bd_point(table.horizontal_direction.x, table.horizontal_direction.y, table.horizontal_direction.z);
  // Nonzero option flags, a listed height or a nonzero spacing brings the break block. A flow
  // direction alone does not, and is then not written.
  const bool has_break_data =
      table.break_option_flags != 0 || !table.break_heights.empty() || table.break_spacing != 0.0;
  m.write_bit_long(has_break_data ? 1 : 0);
  if (has_break_data) {
    m.write_bit_long(static_cast<std::int32_t>(table.break_option_flags));
    m.write_bit_long(table.break_flow_direction);
    m.write_bit_double(table.break_spacing);
    m.write_bit_long(0);
    m.write_bit_long(0);
    m.write_bit_long(static_cast<std::int32_t>(table.break_heights.size()));
    for (const TableBreakHeight& height : table.break_heights) {
      m.write_bd_point(height.position.x, height.position.y, height.position.z);
      m.write_bit_double(height.height);
      m.write_bit_long(static_cast<std::int32_t>(height.flags));
    }
  }
  // The row ranges follow whether or not a break block was written, so their count is written even
  // when it is 0.
  m.write_bit_long(static_cast<std::int32_t>(table.break_row_ranges.size()));
  for (const TableBreakRowRange& range : table.break_row_ranges) {
    m.write_bd_point(range.position.x, range.position.y, range.position.z);
    m.write_bit_long(range.start_row);
    m.write_bit_long(range.end_row);
  }
}

}  // namespace

void write_acad_table(DwgObjectWriter& writer, const TableEntity& table) {
  write_common_entity_data(writer, entity_class_code(writer, "ACAD_TABLE", 0xFFF0), table.common);
  BitWriter& m = writer.main();
  m.write_bd_point(table.insertion_point.x, table.insertion_point.y, table.insertion_point.z);
  // Class 1 and below take the scale as three doubles of 1.0; above that the two-bit code 3 takes
  // their place.
  if (writer.version_class <= 1) {
    for (int i = 0; i < 3; ++i) m.write_bit_double(1.0);
  } else {
    m.write_bb(3);
  }
  m.write_bit_double(0.0);
  m.write_bd_point(table.normal.x, table.normal.y, table.normal.z);
  m.write_bit(false);
  // A missing or zero handle is looked up by block name; if that fails too, a null reference is
  // written. The lookup needs writer.document to be set.
  std::uint64_t block = table.block_record_handle.value_or(0);
  if (block == 0) {
    if (const BlockRecord* record = writer.document->block_records.get(table.block_name)) block = record->handle;
  }
  writer.handles().write_handle_reference(5, block);
  if (writer.version_class <= 4) {
    write_legacy_grid(writer, table);
  } else {
    write_content_form(writer, table);
  }
  // Comes last, once the main, text and handle streams hold everything that belongs to this
  // record.
  finish_object_record(writer, table.common.handle);
}

}  // namespace kestrand
