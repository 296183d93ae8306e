#include "entities/table_merges.h"

#include <gtest/gtest.h>

namespace kestrand {
namespace {

TableEntity grid(std::size_t rows, std::size_t columns) {
  TableEntity table;
  table.rows.resize(rows);
  table.columns.resize(columns);
  for (auto& row : table.rows) row.cells.resize(columns);
  return table;
}

TableMergeRange range(std::uint64_t t, std::uint64_t l, std::uint64_t b, std::uint64_t r) { return {t, l, b, r}; }

TEST(TableMerges, CollectValidatesClampsAndDeduplicates) {
  EXPECT_TRUE(collect_table_merge_ranges(grid(0, 3)).empty());
  TableEntity t = grid(3, 3);
  t.merged_ranges = {range(0, 0, 5, 5), range(1, 1, 1, 1), range(2, 0, 1, 0), range(3, 0, 3, 1), range(0, 0, 2, 2)};
  EXPECT_EQ(collect_table_merge_ranges(t), std::vector<TableMergeRange>{range(0, 0, 2, 2)});
  t.merged_ranges.clear();
  t.rows[1].cells[1].column_span = 3;
  t.rows[1].cells[1].row_span = 2;
  t.rows[0].cells[0].column_span = 0;
  t.rows[0].cells[0].row_span = 5;
  EXPECT_EQ(collect_table_merge_ranges(t), (std::vector<TableMergeRange>{range(0, 0, 2, 0), range(1, 1, 2, 2)}));
  // A stored range one column wide or one row high is a merge too.
  TableEntity lines = grid(3, 3);
  lines.merged_ranges = {range(0, 2, 1, 2), range(2, 0, 2, 1)};
  EXPECT_EQ(collect_table_merge_ranges(lines), (std::vector<TableMergeRange>{range(0, 2, 1, 2), range(2, 0, 2, 1)}));
}

TEST(TableMerges, ApplyWritesSpansAndFlags) {
  TableEntity t = grid(3, 3);
  t.rows[2].cells[2].merged = true;
  t.rows[2].cells[2].column_span = 4;
  apply_table_merge_ranges(t, {range(0, 0, 1, 1)});
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t c = 0; c < 3; ++c) {
      const TableCell& cell = t.rows[r].cells[c];
      const bool covered = r < 2 && c < 2 && !(r == 0 && c == 0);
      EXPECT_EQ(cell.merged, covered) << r << "," << c;
      if (r == 0 && c == 0) {
        EXPECT_EQ(cell.column_span, 2);
        EXPECT_EQ(cell.row_span, 2);
      } else {
        EXPECT_EQ(cell.column_span, 1);
        EXPECT_EQ(cell.row_span, 1);
      }
    }
  }
  EXPECT_EQ(t.merged_ranges, std::vector<TableMergeRange>{range(0, 0, 1, 1)});
  normalize_table_merges(t);
  EXPECT_EQ(t.merged_ranges, std::vector<TableMergeRange>{range(0, 0, 1, 1)});
}

TEST(TableMerges, LaterRangesOverwriteEarlierTopLeftCells) {
  TableEntity t = grid(3, 3);
  apply_table_merge_ranges(t, {range(1, 1, 2, 2), range(0, 0, 1, 1)});
  const TableCell& shared = t.rows[1].cells[1];
  EXPECT_TRUE(shared.merged);
  EXPECT_EQ(shared.column_span, 2);
  EXPECT_EQ(shared.row_span, 2);
  EXPECT_FALSE(t.rows[0].cells[0].merged);
  EXPECT_TRUE(t.rows[2].cells[2].merged);
}

TEST(TableMerges, NewTableHasDefaultRowsColumnsAndTextCells) {
  const TableEntity t = TableEntity::make({1, 2, 3}, 3, 3);
  EXPECT_EQ(t.insertion_point, Vector3(1, 2, 3));
  EXPECT_EQ(t.horizontal_direction, Vector3(1, 0, 0));
  EXPECT_EQ(t.normal, Vector3(0, 0, 1));
  EXPECT_TRUE(t.merged_ranges.empty());
  EXPECT_FALSE(t.table_style_handle.has_value());
  EXPECT_TRUE(t.block_name.empty());
  ASSERT_EQ(t.rows.size(), 3u);
  ASSERT_EQ(t.columns.size(), 3u);
  for (const TableRowOrColumn& column : t.columns) EXPECT_EQ(column.size, 2.5);
  for (const TableRowOrColumn& row : t.rows) {
    EXPECT_EQ(row.size, 0.25);
    ASSERT_EQ(row.cells.size(), 3u);
    for (const TableCell& cell : row.cells) {
      EXPECT_EQ(cell.cell_type, 1);
      EXPECT_EQ(cell.column_span, 1);
      EXPECT_EQ(cell.row_span, 1);
      EXPECT_FALSE(cell.merged);
      EXPECT_EQ(cell.block_scale, 1.0);
    }
  }
}

TEST(TableMerges, IndexFirstRangeWinsAndShortRowsAreSkipped) {
  TableEntity t = grid(3, 3);
  const std::vector<TableMergeRange> ranges = {range(0, 0, 1, 1), range(1, 1, 2, 2)};
  const TableMergeIndex index = table_cell_merge_index(t, ranges);
  const std::uint32_t none = TableMergeIndex::kNone;
  const std::uint32_t expected[3][3] = {{0, 0, none}, {0, 0, 1}, {none, 1, 1}};
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(index.lookup(t, r, c, ranges.size()), expected[r][c]) << r << c;
  // An entry at or past the list length the caller names counts as none.
  EXPECT_EQ(index.lookup(t, 2, 2, 1), none);
  EXPECT_EQ(index.lookup(t, 0, 0, 1), 0u);
  t.rows[1].cells.resize(1);
  const TableMergeIndex short_index = table_cell_merge_index(t, ranges);
  EXPECT_EQ(short_index.row_offsets, (std::vector<std::uint64_t>{0, 3, 4, 7}));
  EXPECT_EQ(short_index.lookup(t, 1, 1, ranges.size()), none);
  EXPECT_EQ(short_index.lookup(t, 1, 0, ranges.size()), 0u);
}

TEST(TableMerges, HugeRepeatedRangesStayWithinTheBudget) {
  TableEntity t = grid(2, 2);
  std::vector<TableMergeRange> ranges(100000, range(0, 0, ~0ull - 1, ~0ull - 1));
  apply_table_merge_ranges(t, ranges);
  EXPECT_FALSE(t.rows[0].cells[0].merged);
  EXPECT_TRUE(t.rows[1].cells[1].merged);
  const TableMergeIndex index = table_cell_merge_index(t, t.merged_ranges);
  EXPECT_EQ(index.lookup(t, 1, 1, ranges.size()), 0u);
}

// The work budget of a list of ranges is four steps per cell plus 65536; a
// range costs its row count plus the smaller of its area and the cells of its
// rows (both saturating), and a range with no row in the table costs one step.
// A probe range on the last two rows (cost 8) is still written after k fillers
// of cost c <= 8 when k * c + 8 fits the budget, and no longer with one more.
TEST(TableMerges, BudgetChargesEachRangeItsRowsPlusCoveredCells) {
  struct Case {
    TableMergeRange filler;
    std::uint64_t cost;
  };
  const Case cases[] = {
      {range(0, 0, 0, 0), 2},                       // one cell: one row, one cell
      {range(0, 0, 0, 1), 3},                       // one row, two cells
      {range(0, 0, 0, 2), 4},                       // one row, three cells
      {range(0, 0, 1, 0), 4},                       // two rows, one column
      {range(0, 0, 1, 1), 6},                       // two rows, four cells
      {range(1, 1, 9, 1), 6},                       // bottom row past the table: its three rows
      {range(1, 0, 1, 9), 4},                       // columns past the row: its three cells
      {range(0, 0, 0, ~0ull), 4},                   // a width that overflows saturates
      {range(0, 0, 1, (1ull << 63) - 1), 8},        // an area that overflows saturates
      {range(9, 0, 9, 0), 1},                       // no such row
  };
  const TableEntity t = grid(4, 3);
  const std::uint64_t budget = 4 * 12 + 65536;
  const TableMergeRange probe = range(2, 0, 3, 2);
  for (const Case& c : cases) {
    const std::uint64_t fitting = (budget - 8) / c.cost;
    for (const std::uint64_t fillers : {fitting, fitting + 1}) {
      std::vector<TableMergeRange> ranges(fillers, c.filler);
      ranges.push_back(probe);
      const TableMergeIndex index = table_cell_merge_index(t, ranges);
      const std::uint32_t expected = fillers == fitting ? static_cast<std::uint32_t>(fillers) : TableMergeIndex::kNone;
      EXPECT_EQ(index.lookup(t, 3, 0, ranges.size()), expected)
          << c.filler.top_row << "," << c.filler.left_column << " cost " << c.cost << " x" << fillers;
    }
  }
}

// Apply charges the same budget: a range past it marks none of its cells, but
// its top-left cell still takes the range's spans and is unmarked, even where
// an earlier range had marked it.
TEST(TableMerges, ApplyOverTheBudgetStillWritesTheTopLeftCell) {
  const std::uint64_t budget = 4 * 12 + 65536;
  const TableMergeRange first = range(1, 0, 2, 0);  // cost 4; covers the probe's top-left cell
  const TableMergeRange filler = range(0, 0, 0, 0);  // cost 2
  const TableMergeRange probe = range(2, 0, 3, 2);   // cost 8
  const std::uint64_t fitting = (budget - 4 - 8) / 2;
  for (const std::uint64_t fillers : {fitting, fitting + 1}) {
    SCOPED_TRACE(fillers);
    TableEntity t = grid(4, 3);
    std::vector<TableMergeRange> ranges{first};
    ranges.insert(ranges.end(), fillers, filler);
    ranges.push_back(probe);
    apply_table_merge_ranges(t, ranges);
    const TableCell& top_left = t.rows[2].cells[0];
    EXPECT_FALSE(top_left.merged);
    EXPECT_EQ(top_left.column_span, 3);
    EXPECT_EQ(top_left.row_span, 2);
    EXPECT_EQ(t.rows[3].cells[1].merged, fillers == fitting);
    EXPECT_EQ(t.rows[1].cells[0].row_span, 2);
  }
}

// A damaged file can list merges for a table that has no rows: no cell exists
// to merge, and the budget must not look up a row that is not there.
TEST(TableMerges, RangesOnATableWithoutRowsTouchNothing) {
  TableEntity t = grid(0, 0);
  apply_table_merge_ranges(t, {range(0, 0, 0, 1)});
  EXPECT_TRUE(t.rows.empty());
  EXPECT_EQ(t.merged_ranges, std::vector<TableMergeRange>{range(0, 0, 0, 1)});
  const TableMergeIndex index = table_cell_merge_index(t, {range(0, 0, 0, 1)});
  EXPECT_TRUE(index.entries.empty());
  EXPECT_EQ(index.row_offsets, std::vector<std::uint64_t>{0});

  TableContentData data;
  data.merged_ranges = {CellRange{0, 0, 0, 1}};
  apply_table_content_merge_ranges(data);
  EXPECT_TRUE(data.rows.empty());
}

// Linked table content is normalised like a table: its stored ranges are
// clamped to its rows and columns, single cells and repeats are dropped, and
// what is left is written onto the cells.
TEST(TableMerges, TableContentRangesAreNormalisedLikeATable) {
  TableContentData data;
  data.columns.resize(2);
  data.rows.resize(3);
  for (TableRow& row : data.rows) row.cells.resize(2);
  data.merged_ranges = {CellRange{0, 0, 5, 9}, CellRange{0, 0, 2, 1}, CellRange{1, 1, 1, 1}, CellRange{3, 0, 3, 1},
                        CellRange{1, 1, 0, 1}};
  normalize_table_content_merges(data);
  EXPECT_EQ(data.merged_ranges, (std::vector<CellRange>{CellRange{0, 0, 2, 1}}));
  EXPECT_EQ(data.rows[0].cells[0].column_span, 2);
  EXPECT_EQ(data.rows[0].cells[0].row_span, 3);
  EXPECT_EQ(data.rows[0].cells[0].merged, 0);
  EXPECT_EQ(data.rows[2].cells[1].merged, 1);
  EXPECT_EQ(data.rows[2].cells[1].column_span, 1);

  // Ranges applied as stored: a span past the 32-bit range is written as the
  // largest positive span, never as a negative one.
  TableContentData wide;
  wide.columns.resize(2);
  wide.rows.resize(2);
  for (TableRow& row : wide.rows) row.cells.resize(2);
  wide.merged_ranges = {CellRange{0, 0, 0x1'0000'0000, 0xFFFF'FFFF}};
  apply_table_content_merge_ranges(wide);
  EXPECT_EQ(wide.rows[0].cells[0].column_span, 0x7FFFFFFF);
  EXPECT_EQ(wide.rows[0].cells[0].row_span, 0x7FFFFFFF);
  EXPECT_EQ(wide.rows[0].cells[0].merged, 0);
  EXPECT_EQ(wide.rows[1].cells[1].merged, 1);

  // Without rows or columns nothing is kept.
  TableContentData empty;
  empty.merged_ranges = {CellRange{0, 0, 0, 1}};
  normalize_table_content_merges(empty);
  EXPECT_TRUE(empty.merged_ranges.empty());
}

}  // namespace
}  // namespace kestrand
