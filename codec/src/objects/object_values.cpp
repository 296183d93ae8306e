// Consistency check of a DATATABLE before it is written.
#include "objects/object_values.h"

#include <string>

namespace kestrand {

CadResult<void> data_table_output_cells(const DataTable& table) {
  if (table.row_count < 0) return CadError::invalid_format("negative DATATABLE row count");
  for (const DataTableColumn& column : table.columns) {
    if (column.value_type < 1 || column.value_type > 5) {
      return CadError::not_implemented("DATATABLE cell type " + std::to_string(column.value_type));
    }
    if (column.row_count != table.row_count) {
      return CadError::invalid_format("DATATABLE column " + column.name + " has " + std::to_string(column.row_count) +
                                      " rows, expected " + std::to_string(table.row_count));
    }
  }
  return {};
}

}  // namespace kestrand
