// Table cells brought into the form the DWG table records expect before the
// DWG writer writes them: an active style override is pushed down into the
// cell's contents and its borders, untyped contents get a value type.
#pragma once

#include <optional>
#include <utility>

#include "entities/table_entity.h"

namespace kestrand {

// The cell to write: the given cell itself, or an adjusted copy of it. The
// given cell must outlive the result.
class NormalizedTableCell {
 public:
  static NormalizedTableCell unchanged(const TableCell& original) {
    NormalizedTableCell result;
    result.original_ = &original;
    return result;
  }
  static NormalizedTableCell adjusted(TableCell copy) {
    NormalizedTableCell result;
    result.adjusted_ = std::move(copy);
    return result;
  }

  const TableCell& cell() const { return adjusted_ ? *adjusted_ : *original_; }
  bool is_adjusted() const { return adjusted_.has_value(); }

 private:
  NormalizedTableCell() = default;

  const TableCell* original_ = nullptr;
  std::optional<TableCell> adjusted_;
};

// A cell without an override, or whose override is not applied, comes back as
// itself; otherwise an adjusted copy. The given cell is never changed.
NormalizedTableCell normalize_table_cell_for_dwg(const TableCell& cell);

}  // namespace kestrand
