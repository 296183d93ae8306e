// TABLE cell merges: collect, apply and index with a bounded work budget.
#include "entities/table_merges.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace kestrand {

namespace {

// Reconciles two descriptions of merged cells: a list of ranges and the spans stored on the cells.
// Collecting builds one list without duplicates from both, applying rewrites the spans and merged
// flags from a list, and indexing maps each cell to the first range that covers it. Collecting has
// to come before applying, because applying resets the spans. Applying and indexing draw on a work
// budget, so many large overlapping ranges cannot multiply the time by the table size.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// These three stop at the largest value or at zero instead of wrapping, so extreme indices from a
// file cannot turn into small costs or sizes.
std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) { return a > kMax - b ? kMax : a + b; }
std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) { return (a != 0 && b > kMax / a) ? kMax : a * b; }
std::uint64_t sat_sub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

// Feeds all four bounds into the hash, as equality compares all four. Colliding hashes do no harm,
// since the set still compares the ranges themselves.
struct RangeHash {
  std::size_t operator()(const TableMergeRange& r) const {
    std::uint64_t h = r.top_row * 0x9E3779B97F4A7C15ull;
    h ^= r.left_column + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= r.bottom_row + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= r.right_column + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
  }
};

// Needs ordered bounds, because the differences are unsigned; the caller rejects reversed ranges
// and clamps the rest first.
bool covers_two_cells(const TableMergeRange& r) {
  return sat_mul(r.bottom_row - r.top_row + 1, r.right_column - r.left_column + 1) >= 2;
}

// The work budget shared by the ranges of one list.
class WorkBudget {
 public:
  // Keeps a reference to the offsets, so they must outlive the budget and hold at least the
  // leading zero. A table of 100 cells gets 4 * 100 + 65536 = 65936 units, and the constant gives
  // small tables ample room.
  WorkBudget(const std::vector<std::uint64_t>& offsets) : m_offsets(offsets) {
    m_left = sat_add(sat_mul(4, offsets.back()), 65536);
  }
  // Takes the range's cost when it fits; false (budget unchanged) otherwise.
  bool take(const TableMergeRange& r) {
    const std::uint64_t row_count = m_offsets.size() - 1;
    // A range that starts below the last row still costs one unit, so even a long list of such
    // ranges draws the budget down.
    std::uint64_t cost = 1;
    if (r.top_row < row_count) {
      const std::uint64_t b = std::min(r.bottom_row, row_count - 1);
      const std::uint64_t h = std::max<std::uint64_t>(sat_add(sat_sub(b, r.top_row), 1), 1);
      const std::uint64_t w = std::max<std::uint64_t>(sat_add(sat_sub(r.right_column, r.left_column), 1), 1);
      // The cells really present in the rows cap the cost, so a huge column bound on short rows is
      // not overcharged. In a 10 by 10 table, rows 2 to 4 and columns 1 to 3 give h = 3, w = 3 and
      // n = 30, so the cost is 3 + min(9, 30) = 12.
      const std::uint64_t n = sat_sub(m_offsets[b + 1], m_offsets[r.top_row]);
      cost = sat_add(h, std::min(sat_mul(h, w), n));
    }
    if (cost > m_left) return false;
    m_left -= cost;
    return true;
  }

 private:
  const std::vector<std::uint64_t>& m_offsets;
  std::uint64_t m_left = 0;
};

// Calls f(row, column) for every existing cell of the range.
template <class Rows, class F>
void for_each_covered_cell(const Rows& rows, const TableMergeRange& r, F f) {
  if (r.top_row >= rows.size()) return;
  const std::uint64_t last_row = std::min<std::uint64_t>(r.bottom_row, rows.size() - 1);
  for (std::uint64_t row = r.top_row; row <= last_row; ++row) {
    const std::size_t cells = rows[row].cells.size();
    // Rows may differ in length, so a short row is skipped and later ones are still visited.
    if (r.left_column >= cells) continue;
    const std::uint64_t last_column = std::min<std::uint64_t>(r.right_column, cells - 1);
    for (std::uint64_t column = r.left_column; column <= last_column; ++column) {
      f(static_cast<std::size_t>(row), static_cast<std::size_t>(column));
    }
  }
}

// Entry i is the number of cells before row i, and the last entry is the total: rows of 3, 0 and 2
// cells give 0, 3, 3, 5.
template <class Rows>
std::vector<std::uint64_t> row_offsets_of(const Rows& rows) {
  std::vector<std::uint64_t> offsets;
  offsets.reserve(rows.size() + 1);
  offsets.push_back(0);
  for (const auto& row : rows) offsets.push_back(sat_add(offsets.back(), row.cells.size()));
  return offsets;
}

}  // namespace

std::vector<std::uint64_t> table_row_offsets(const std::vector<TableRowOrColumn>& rows) { return row_offsets_of(rows); }

namespace {

// The stored ranges (validated and clamped to the R rows and C columns), then
// the ranges the cells' spans give, each taken once at its first appearance.
template <class Rows>
std::vector<TableMergeRange> collect_merge_ranges(const std::vector<TableMergeRange>& stored, const Rows& rows,
                                                  std::uint64_t column_count) {
  std::vector<TableMergeRange> result;
  const std::uint64_t row_count = rows.size();
  if (row_count == 0 || column_count == 0) return result;
  std::unordered_set<TableMergeRange, RangeHash> taken;
  const auto take = [&](const TableMergeRange& r) {
    if (taken.insert(r).second) result.push_back(r);
  };
  for (TableMergeRange r : stored) {
    if (r.top_row >= row_count || r.left_column >= column_count || r.bottom_row < r.top_row ||
        r.right_column < r.left_column) {
      continue;
    }
    // Clamping comes before the duplicate check, so ranges that differ only outside the table
    // count as one. With 5 rows and 4 columns, rows 1 to 9 and columns 1 to 2 become rows 1 to 4;
    // a cell at (1, 1) spanning 2 columns and 4 rows gives the same range and is not added again.
    r.bottom_row = std::min(r.bottom_row, row_count - 1);
    r.right_column = std::min(r.right_column, column_count - 1);
    if (covers_two_cells(r)) take(r);
  }
  for (std::uint64_t row = 0; row < row_count; ++row) {
    const auto& cells = rows[row].cells;
    const std::uint64_t n = std::min<std::uint64_t>(cells.size(), column_count);
    for (std::uint64_t column = 0; column < n; ++column) {
      const auto& cell = cells[column];
      if (cell.column_span < 2 && cell.row_span < 2) continue;
      // A zero or negative span counts as 1, which also keeps the subtraction of 1 below from
      // going under zero.
      const std::uint64_t width = cell.column_span < 2 ? 1 : static_cast<std::uint64_t>(cell.column_span);
      const std::uint64_t height = cell.row_span < 2 ? 1 : static_cast<std::uint64_t>(cell.row_span);
      TableMergeRange r;
      r.top_row = row;
      r.left_column = column;
      r.bottom_row = std::min(sat_add(row, height) - 1, row_count - 1);
      r.right_column = std::min(sat_add(column, width) - 1, column_count - 1);
      if (covers_two_cells(r)) take(r);
    }
  }
  return result;
}

}  // namespace

std::vector<TableMergeRange> collect_table_merge_ranges(const TableEntity& table) {
  return collect_merge_ranges(table.merged_ranges, table.rows, table.columns.size());
}

void apply_table_merge_ranges(TableEntity& table, std::vector<TableMergeRange> ranges) {
  // Clears all cells first, so spans and flags from an earlier list do not survive for cells the
  // new list leaves out.
  for (TableRowOrColumn& row : table.rows) {
    for (TableCell& cell : row.cells) {
      cell.column_span = 1;
      cell.row_span = 1;
      cell.merged = false;
    }
  }
  table.merged_ranges = std::move(ranges);
  const std::vector<std::uint64_t> offsets = table_row_offsets(table.rows);
  WorkBudget budget(offsets);
  for (const TableMergeRange& r : table.merged_ranges) {
    if (budget.take(r)) {
      for_each_covered_cell(table.rows, r, [&](std::size_t row, std::size_t column) {
        table.rows[row].cells[column].merged = true;
      });
    }
    // The corner gets its spans even when the budget refused the range, as this takes constant
    // work. It runs after the marking, which has set the corner's merged flag too. Where ranges
    // share a corner, the last one decides its spans.
    if (r.top_row < table.rows.size() && r.left_column < table.rows[r.top_row].cells.size()) {
      TableCell& top_left = table.rows[r.top_row].cells[r.left_column];
      top_left.merged = false;
      top_left.column_span = static_cast<std::int32_t>(r.right_column - r.left_column + 1);
      top_left.row_span = static_cast<std::int32_t>(r.bottom_row - r.top_row + 1);
    }
  }
}

void normalize_table_content_merges(TableContentData& data) {
  std::vector<TableMergeRange> stored;
  stored.reserve(data.merged_ranges.size());
  for (const CellRange& r : data.merged_ranges) stored.push_back({r.top_row, r.left_column, r.bottom_row, r.right_column});
  // Must read the cell spans before the call below resets them.
  const std::vector<TableMergeRange> ranges = collect_merge_ranges(stored, data.rows, data.columns.size());
  data.merged_ranges.clear();
  for (const TableMergeRange& r : ranges) data.merged_ranges.push_back({r.top_row, r.left_column, r.bottom_row, r.right_column});
  apply_table_content_merge_ranges(data);
}

void apply_table_content_merge_ranges(TableContentData& data) {
  for (TableRow& row : data.rows) {
    for (TableContentCell& cell : row.cells) {
      cell.column_span = 1;
      cell.row_span = 1;
      cell.merged = 0;
    }
  }
  const std::vector<std::uint64_t> offsets = row_offsets_of(data.rows);
  WorkBudget budget(offsets);
  for (const CellRange& range : data.merged_ranges) {
    const TableMergeRange r{range.top_row, range.left_column, range.bottom_row, range.right_column};
    // This list may be applied without having been collected first, so reversed ranges are dropped
    // before the unsigned subtractions below.
    if (r.bottom_row < r.top_row || r.right_column < r.left_column) continue;
    if (budget.take(r)) {
      for_each_covered_cell(data.rows, r, [&](std::size_t row, std::size_t column) {
        data.rows[row].cells[column].merged = 1;
      });
    }
    if (r.top_row < data.rows.size() && r.left_column < data.rows[r.top_row].cells.size()) {
      TableContentCell& top_left = data.rows[r.top_row].cells[r.left_column];
      top_left.merged = 0;
      // Ranges are not clamped to the table here, so the span is limited to what a signed 32-bit
      // field can hold.
      top_left.column_span = static_cast<std::int32_t>(std::min<std::uint64_t>(r.right_column - r.left_column + 1, 0x7FFFFFFF));
      top_left.row_span = static_cast<std::int32_t>(std::min<std::uint64_t>(r.bottom_row - r.top_row + 1, 0x7FFFFFFF));
    }
  }
}

// One content of type 4 is enough for kind 2; a cell without contents gives 1.
std::uint8_t table_content_cell_kind(const TableContentCell& cell) {
  const bool block = std::any_of(cell.contents.begin(), cell.contents.end(),
                                 [](const TableCellContent& content) { return content.content_type == 4; });
  return block ? 2 : 1;
}

// The collected list is a separate value, complete before the spans are reset.
void normalize_table_merges(TableEntity& table) { apply_table_merge_ranges(table, collect_table_merge_ranges(table)); }

TableMergeIndex table_cell_merge_index(const TableEntity& table, const std::vector<TableMergeRange>& ranges) {
  TableMergeIndex index;
  index.row_offsets = table_row_offsets(table.rows);
  index.entries.assign(static_cast<std::size_t>(index.row_offsets.back()), TableMergeIndex::kNone);
  WorkBudget budget(index.row_offsets);
  // Range numbers stay below kNone, so a stored number cannot be mistaken for the empty mark.
  const std::size_t usable = std::min<std::size_t>(ranges.size(), TableMergeIndex::kNone);
  for (std::size_t i = 0; i < usable; ++i) {
    if (!budget.take(ranges[i])) continue;
    for_each_covered_cell(table.rows, ranges[i], [&](std::size_t row, std::size_t column) {
      std::uint32_t& entry = index.entries[static_cast<std::size_t>(index.row_offsets[row]) + column];
      // The first range in the list keeps a cell that later ones also cover.
      if (entry == TableMergeIndex::kNone) entry = static_cast<std::uint32_t>(i);
    });
  }
  return index;
}

// The table must keep the cell counts it had when the index was built, since the stored offsets
// locate the entry. A range number at or beyond `range_count` is reported as kNone, so a caller
// with a shorter list does not index past its end.
std::uint32_t TableMergeIndex::lookup(const TableEntity& table, std::size_t row, std::size_t column,
                                      std::size_t range_count) const {
  if (row >= table.rows.size() || column >= table.rows[row].cells.size() || row + 1 >= row_offsets.size()) {
    return kNone;
  }
  const std::uint32_t entry = entries[static_cast<std::size_t>(row_offsets[row]) + column];
  return entry < range_count ? entry : kNone;
}

}  // namespace kestrand
