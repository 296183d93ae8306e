// The readers of a TABLECONTENT object's linked table data: columns, rows and
// their cells, cell contents and values, custom data maps, and the table and
// content formats. Blocks open with a 1 "..._BEGIN" pair and close with a
// 309 "..._END" pair; every reader also ends at a 0 pair (pushed back) or the
// end of the stream, and passes stream errors on.
#pragma once

#include <vector>

#include "core/cad_error.h"
#include "entities/table_content.h"
#include "io/dxf/pair_stream.h"

namespace kestrand {

// After 1 "TABLEFORMAT_BEGIN": the format when its 170 group set the
// has-data flag, none otherwise.
CadResult<std::optional<TableFormat>> read_table_format(DxfPairStream& stream);
// After 300 "CONTENTFORMAT".
CadResult<ContentFormat> read_content_format(DxfPairStream& stream);
// After 300 "VALUE" or 301 "DATAMAP_VALUE"; ends at 304 (consumed).
CadResult<CellValue> read_cell_value(DxfPairStream& stream);
// After 301 "CUSTOMDATA"; ends at 309 "DATAMAP_END".
CadResult<std::vector<CustomDataItem>> read_data_map(DxfPairStream& stream);
// After 300 "CELL"; ends at 309 "TABLECELL_END".
CadResult<TableContentCell> read_table_cell(DxfPairStream& stream);
// After 300 "COLUMN" / 301 "ROW".
CadResult<TableColumn> read_table_column(DxfPairStream& stream);
CadResult<TableRow> read_table_row(DxfPairStream& stream);

// Appends `count` cells in the state a CELL block starts from: no contents,
// format or geometry, every number 0 and no linked data.
void append_default_cell_records(std::vector<TableContentCell>& cells, std::size_t count);

}  // namespace kestrand
