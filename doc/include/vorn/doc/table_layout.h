// Table fragments: the rows of a broken table distributed over fragments
// (which rows, drawn where), and the box of a table.
#pragma once

#include <cstdint>
#include <vector>

#include "vorn/doc/payloads.h"
#include "vorn/geom/extents.h"

namespace vorn::doc {

struct TableFragment {
  std::vector<std::uint64_t> rows;  // top label rows, data rows, bottom label row
  Vec2 origin;                      // the fragment's top-left corner
  friend bool operator==(const TableFragment&, const TableFragment&) = default;
};

// Breaking applies when the table has enabled breaks with a positive finite
// break height or some positive finite manual height.
bool table_breaking_applies(const Table& table);

// The fragments of a table; never empty. At most 10,000 rows and 1000 fragments.
std::vector<TableFragment> table_fragments(const Table& table);

// The union of the fragments' rectangles (axis-parallel).
geom::Extents table_extents(const Table& table);

}  // namespace vorn::doc
