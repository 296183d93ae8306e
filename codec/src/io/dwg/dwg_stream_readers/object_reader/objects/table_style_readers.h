// Shared step of the table-style readers.
#pragma once

#include "io/dwg/dwg_stream_readers/object_reader/objects/style_bodies.h"

namespace kestrand {

// Copies a cell style of the later layout onto one of the three row styles.
void apply_table_cell_style(RowCellStyle& row, const TableCellStyle& cell);

}  // namespace kestrand
