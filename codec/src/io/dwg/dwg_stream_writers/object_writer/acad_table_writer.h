// The ACAD_TABLE entity record and the conversions of the table model it
// writes through.
#pragma once

#include "entities/table_content.h"
#include "entities/table_entity.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

namespace kestrand {

// A model value as a typed value: its raw type and unit words, with the kinds
// they imply, so that the value writer writes the raw words back.
CellValue content_value_of(const TableCellValue& value);

// A model format as a table format record: the text style, the four side
// borders and the further borders (edges 16 and 32).
TableFormat format_record_of(const TableEntityFormat& format);

// The table's columns, rows, cells, formats, merged ranges and table style as
// table content.
TableContentData table_content_of(const TableEntity& table);

// The override word of a legacy cell and the values its bits select. The
// pointers refer into the cell they were taken from.
struct LegacyCellOverrides {
  std::uint32_t flags = 0;
  std::int16_t alignment = 0;
  const CadColor* background_color = nullptr;
  const CadColor* content_color = nullptr;
  const std::optional<std::uint64_t>* text_style_handle = nullptr;
  const std::string* text_style = nullptr;
  double text_height = 0.0;
  const std::array<TableBorder, 4>* borders = nullptr;
};

// The cell's own override word and values when it has a word; else the word
// its format's property flags, its first content's format overrides and its
// overridden or hidden borders give, with the content's values first.
LegacyCellOverrides legacy_cell_overrides_of(const TableCell& cell);

void write_acad_table(DwgObjectWriter& writer, const TableEntity& table);

}  // namespace kestrand
