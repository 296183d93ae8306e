// Checks and output forms of object values used before writing.
#pragma once

#include "core/cad_error.h"
#include "objects/cad_object.h"

namespace kestrand {

// Fails when the DATATABLE cannot be written: a negative row count, a column of
// an unknown cell type or a column whose row count differs from the table's.
CadResult<void> data_table_output_cells(const DataTable& table);

}  // namespace kestrand
