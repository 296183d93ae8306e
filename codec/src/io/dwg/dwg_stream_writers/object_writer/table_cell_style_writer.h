// The cell-style block that table styles, cell style maps and table content
// share, the typed cell values of table records and the table content.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "io/dwg/dwg_stream_readers/object_reader/objects/style_bodies.h"
#include "entities/table_content.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

namespace kestrand {

// The style's format part: type, data flags and, when the low 16 bits of the
// data flags are set, the format, margins and at most six borders. A style
// with type 0 and data flags 0 stands for "no style". Table content writes
// this part alone.
void write_table_cell_style_format(DwgObjectWriter& writer, const TableCellStyle& style);

// The whole cell-style block of table styles and cell style maps: the format
// part, then the style's id, class and name.
void write_table_cell_style(DwgObjectWriter& writer, const TableCellStyle& style);

// A model cell style (of a table style or a cell style map) in the block
// layout: six borders with their edge flags, the style's further handles as
// the borders' linetypes.
TableCellStyle table_cell_style_of(const DwgObjectWriter& writer, const CellStyle& style);

// One typed value. `general_allowed` false clears the general bit (512) of
// the type written, as releases before AC1021 have no general values.
void write_table_cell_value(DwgObjectWriter& writer, const CellValue& value, bool general_allowed);

// A value's string, always in the main stream: code-page bytes with a
// terminating zero before AC1021, UTF-16 with a zero unit from AC1021.
void write_cell_value_string(DwgObjectWriter& writer, std::string_view text);

// The stored text-style handle when set and non-zero, else the handle of the
// text style of that name (ignoring case), else 0.
std::uint64_t table_text_style_handle(const DwgObjectWriter& writer, std::optional<std::uint64_t> handle,
                                      std::string_view name);

// A table content's format record as a cell-style block: the four side
// borders whose edge bit is present, then the further borders.
TableCellStyle cell_style_of_format(const DwgObjectWriter& writer, const TableFormat& format);

// The table content: columns, rows with their cells and contents, field
// handles, the table's own format, merged ranges and the table style. The
// suppressed flags decide the row style ids when every row's id is 0.
void write_table_content(DwgObjectWriter& writer, const TableContentData& content, bool title_suppressed,
                         bool header_suppressed);

}  // namespace kestrand
