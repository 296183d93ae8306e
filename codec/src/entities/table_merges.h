// Merged cells of an ACAD_TABLE: the table's list of merged ranges and the
// per-cell spans and merged flags, kept in step; plus the per-cell index of the
// range that covers each cell, for the writers.
#pragma once

#include <cstdint>
#include <vector>

#include "entities/table_content.h"
#include "entities/table_entity.h"

namespace kestrand {

struct TableMergeIndex {
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  std::vector<std::uint64_t> row_offsets;  // R + 1 values: first cell number of each row, then the total
  std::vector<std::uint32_t> entries;      // per cell: position of the covering range, or kNone

  // The position of the range covering cell (row, column), or kNone (also for a
  // cell that does not exist or an entry at or past `range_count`).
  std::uint32_t lookup(const TableEntity& table, std::size_t row, std::size_t column, std::size_t range_count) const;
};

// The number of the first cell of each row, then the total (saturating).
std::vector<std::uint64_t> table_row_offsets(const std::vector<TableRowOrColumn>& rows);
// The table's stored ranges (validated, clamped) then the cells' spans, without duplicates.
std::vector<TableMergeRange> collect_table_merge_ranges(const TableEntity& table);
// Resets every cell, stores the list as the table's ranges and writes it onto the cells.
void apply_table_merge_ranges(TableEntity& table, std::vector<TableMergeRange> ranges);
void normalize_table_merges(TableEntity& table);
// A TABLECONTENT object's ranges as `normalize_table_merges` leaves a table's:
// collected from its stored ranges (clamped to its rows and columns) and its
// cells' spans, stored back and applied to the cells.
void normalize_table_content_merges(TableContentData& data);
// Writes a TABLECONTENT object's validated ranges onto its cells: every cell
// is reset, the cells a range covers are marked merged (within the same work
// budget as above) and each range's top-left cell gets its spans.
void apply_table_content_merge_ranges(TableContentData& data);
// 2 when one of the cell's contents is a block (content type 4), else 1.
std::uint8_t table_content_cell_kind(const TableContentCell& cell);
TableMergeIndex table_cell_merge_index(const TableEntity& table, const std::vector<TableMergeRange>& ranges);

}  // namespace kestrand
