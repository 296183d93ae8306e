// Consistency check of a DATATABLE before it is written.
#include "kestrand/objects/cad_object.h"

#include <string>

namespace kestrand {

namespace {

// Whether a stored value has the alternative of the column's cell type.
bool value_fits_type(const DataItem::Value& value, int32_t type) {
  switch (type) {
    case 1: return std::holds_alternative<int32_t>(value);
    case 2: return std::holds_alternative<double>(value);
    case 3: return std::holds_alternative<std::string>(value);
    default: return std::holds_alternative<Vector3>(value);
  }
}

}  // namespace

CadResult<void> DataTable::output_cells(const DataTable& table) {
  if (table.row_count < 0) return CadError::invalid_format("negative DATATABLE row count");
  const auto expected = static_cast<std::size_t>(table.row_count);
  for (const DataTableColumn& column : table.columns) {
    const int32_t type = column.value_type;
    // Types 1 to 5 (integer, real, text, point, handle) and 6: the DXF reader
    // keeps the owned-cell columns (type 6) that drawings carry, so they must
    // stay writable; refusing them would fail the whole DWG write.
    if (type < 1 || type > 6) return CadError::not_implemented("DATATABLE cell type " + std::to_string(type));
    if (column.row_count != table.row_count) {
      return CadError::invalid_format("DATATABLE column " + column.name + " has " + std::to_string(column.row_count) +
                                      " rows, expected " + std::to_string(table.row_count));
    }
    // The cells stored must be the ones the row count announces, each of the
    // column's type: a column written otherwise would not read back.
    std::size_t stored = 0;
    if (type <= 4) {
      stored = column.values.size();
      for (const DataItem::Value& value : column.values) {
        if (!value_fits_type(value, type)) {
          return CadError::invalid_format("DATATABLE column " + column.name + " holds a value of another type");
        }
      }
    } else {
      stored = column.cells.size();
    }
    if (stored != expected) {
      return CadError::invalid_format("DATATABLE column " + column.name + " has " + std::to_string(stored) +
                                      " cells, expected " + std::to_string(table.row_count));
    }
  }
  return {};
}

}  // namespace kestrand
