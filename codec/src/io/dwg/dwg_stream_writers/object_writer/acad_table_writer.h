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
TableFormatRecord format_record_of(const TableFormat& format);

// The table's columns, rows, cells, formats, merged ranges and table style as
// table content.
TableContentData table_content_of(const TableEntity& table);

void write_acad_table(DwgObjectWriter& writer, const TableEntity& table);

}  // namespace kestrand
