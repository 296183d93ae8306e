// Conversions from the table values and table records the DWG readers give
// to the codec's table model: cell values, formats, the ACAD_TABLE entity and
// TABLECONTENT data. Shared by the entity and object cases of the decoder.
#pragma once

#include "entities/table_entity.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/acad_table_record.h"
#include "objects/cad_object.h"
#include "io/dwg/record_decoder.h"

namespace kestrand {

// A cell value as the table model keeps it: the raw data and unit type words,
// the text, format and value strings, number, point and object handle.
TableCellValue table_cell_value_of(const CellValue& value);

// A typed value as fields and custom data keep it: none for untyped, date,
// buffer and unknown values; a long as int32, a 3D point as its X and Y.
TypedValue typed_value_of(const CellValue& value);

// The table model's format of a row, column, cell or table: the text style
// as the first reference, the four side borders then any further borders
// as entries (line type as the entry's reference).
TableEntityFormat table_format_of(const TableFormat& record);

// The rows and columns of linked table content, the cells' values, formats
// and contents, the merged ranges; text style names from `names`.
void fill_table_from_content(TableEntity& table, const TableContentData& content, const TableNameMaps& names);

// An ACAD_TABLE entity from its record, in either the legacy or the content
// form. `common` and the block name are set by the caller.
TableEntity table_entity_of(const AcadTableRecord& record, const TableNameMaps& names);

}  // namespace kestrand
