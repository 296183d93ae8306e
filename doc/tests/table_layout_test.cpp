/*
 * Checks how a table is split into fragments and how large the box around them is. The tests build
 * a small table, usually attach a break setting, and compare row indices, fragment origins and
 * extents with values worked out by hand. Since y grows upwards, rows and downward fragments take
 * decreasing y values from the insertion point.
 */
#include "vorn/doc/table_layout.h"

#include <gtest/gtest.h>

namespace vorn::doc {
namespace {

using Rows = std::vector<std::uint64_t>;

// With the default columns the table is 5 wide and its top left corner is at (0, 10), so three
// rows of height 1 end at y = 7.
Table table_of(std::vector<double> rows, std::vector<double> columns = {2, 3}) {
  Table t;
  t.row_heights = std::move(rows);
  t.column_widths = std::move(columns);
  t.insertion = {0, 10, 0};
  return t;
}

// The spacing of 0.5 is part of the expected fragment origins; tests change the other break fields
// afterwards.
TableBreak down_break(double height) {
  TableBreak b;
  b.enabled = true;
  b.height = height;
  b.spacing = 0.5;
  b.direction = TableBreakDirection::Down;
  return b;
}

TEST(TableFragments, NoBreaking) {
  const Table t = table_of({1, 1, 1});
  const auto f = table_fragments(t);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].rows, (Rows{0, 1, 2}));
  const auto box = table_extents(t);
  EXPECT_EQ(box, (geom::Extents{0, 7, 5, 10}));
  EXPECT_EQ(table_fragments(table_of({})).size(), 1u);
  // Without rows the box keeps the full column width but has no height: both y bounds are 10.
  EXPECT_EQ(table_extents(table_of({})), (geom::Extents{0, 10, 5, 10}));
}

TEST(TableFragments, BreaksDown) {
  Table t = table_of({1, 1, 1, 1, 1});
  t.breaks = down_break(2.5);
  const auto f = table_fragments(t);
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].rows, (Rows{0, 1}));
  EXPECT_EQ(f[1].rows, (Rows{2, 3}));
  EXPECT_EQ(f[2].rows, (Rows{4}));
  // The step is the height the fragment really uses plus the spacing, not the break height: 10 - 2
  // - 0.5 = 7.5, then 5.
  EXPECT_EQ(f[1].origin, (Vec2{0, 7.5}));
  EXPECT_EQ(f[2].origin, (Vec2{0, 5}));
}

TEST(TableFragments, RepeatedLabels) {
  Table t = table_of({1, 1, 1, 1, 1, 1});
  t.has_title_row = true;
  t.has_header_row = true;
  t.breaks = down_break(3.5);
  t.breaks->repeat_top = true;
  auto f = table_fragments(t);
  ASSERT_EQ(f.size(), 4u);  // labels of height 2 leave room for one data row
  for (const auto& frag : f) EXPECT_EQ(Rows(frag.rows.begin(), frag.rows.begin() + 2), (Rows{0, 1}));
  EXPECT_EQ(f[3].rows, (Rows{0, 1, 5}));

  Table b = table_of({1, 1, 1, 1, 1});
  b.breaks = down_break(2.5);
  // The repeated last row uses 1 of the 2.5, so one of the four other rows fits in each fragment.
  b.breaks->repeat_bottom = true;
  f = table_fragments(b);
  ASSERT_EQ(f.size(), 4u);
  for (const auto& frag : f) EXPECT_EQ(frag.rows.back(), 4u);
  EXPECT_EQ(f[0].rows, (Rows{0, 4}));

  // With a title row and only two rows the last one is an ordinary data row.
  Table short_table = table_of({1, 1});
  short_table.has_title_row = true;
  short_table.breaks = down_break(2.5);
  short_table.breaks->repeat_bottom = true;
  f = table_fragments(short_table);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].rows, (Rows{0, 1}));
}

TEST(TableFragments, TallRowsAndLimits) {
  Table t = table_of({5, 1});
  t.breaks = down_break(2.5);
  auto f = table_fragments(t);
  ASSERT_EQ(f.size(), 2u);
  // A row taller than the limit still gets a fragment of its own, so splitting always moves
  // forward.
  EXPECT_EQ(f[0].rows, (Rows{0}));

  Table exact = table_of({1, 1.5, 1});
  // The two rows add up to 2.5, a hair over the limit; a small tolerance keeps them together.
  exact.breaks = down_break(2.5 - 1e-9);
  EXPECT_EQ(table_fragments(exact)[0].rows, (Rows{0, 1}));

  Table manual = table_of({1, 1, 1, 1, 1});
  // A break height of 0 sets no limit, so once the single manual height is used up the second
  // fragment takes all remaining rows.
  manual.breaks = down_break(0);
  manual.breaks->heights = {3};
  f = table_fragments(manual);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].rows, (Rows{0, 1, 2}));
  EXPECT_EQ(f[1].rows, (Rows{3, 4}));

  // An infinite manual height counts as 0, so the break height limits that fragment.
  Table infinite = table_of({1, 1, 1, 1, 1});
  infinite.breaks = down_break(2.5);
  infinite.breaks->heights = {INFINITY, 1};
  f = table_fragments(infinite);
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].rows, (Rows{0, 1}));
  EXPECT_EQ(f[1].rows, (Rows{2}));
  EXPECT_EQ(f[2].rows, (Rows{3, 4}));
}

TEST(TableFragments, CapsDirectionsAndOffsets) {
  Table big = table_of(std::vector<double>(20000, 1.0));
  // A hundred rows per fragment keeps this far below the 1000-fragment cap, so the result shows
  // the row cap alone: rows from index 10000 on appear in no fragment.
  big.breaks = down_break(100);
  std::uint64_t largest = 0;
  for (const auto& f : table_fragments(big)) {
    for (auto r : f.rows) largest = std::max(largest, r);
  }
  EXPECT_EQ(largest, 9999u);

  // One row per fragment up to the 1000th, which takes every row left.
  Table many = table_of(std::vector<double>(1500, 1.0));
  many.breaks = down_break(1);
  const auto capped = table_fragments(many);
  ASSERT_EQ(capped.size(), 1000u);
  EXPECT_EQ(capped[998].rows, (Rows{998}));
  EXPECT_EQ(capped.back().rows.front(), 999u);
  EXPECT_EQ(capped.back().rows.back(), 1499u);
  EXPECT_EQ(capped.back().rows.size(), 501u);

  Table left = table_of({1, 1}, {4, 5.5});
  left.breaks = down_break(1);
  left.breaks->direction = TableBreakDirection::Left;
  // One non-finite coordinate discards the whole offset: the valid 1 is not applied either, and y
  // stays 10. The x step is 4 + 5.5 + 0.5 = 10.
  left.breaks->offsets = {{NAN, 1}};
  auto f = table_fragments(left);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[1].origin, (Vec2{-10, 10}));
  left.breaks->offsets = {{0, 1}};
  f = table_fragments(left);
  EXPECT_EQ(f[1].origin, (Vec2{-10, 11}));
}

// Fragments laid to the right step by the column widths plus the spacing; a
// fragment's offset moves that fragment alone, and the box spans every
// fragment with the column widths only (no spacing).
TEST(TableFragments, RightwardFragmentsAndTheirBox) {
  Table t = table_of({1, 1, 1}, {4, 5.5});
  t.breaks = down_break(1);
  t.breaks->direction = TableBreakDirection::Right;
  // The first offset belongs to the second fragment, as the first one stays at the insertion
  // point.
  t.breaks->offsets = {{0, 1}};
  const auto f = table_fragments(t);
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].origin, (Vec2{0, 10}));
  EXPECT_EQ(f[1].origin, (Vec2{10, 11}));
  EXPECT_EQ(f[2].origin, (Vec2{20, 10}));
  // The right side is 20 + 9.5 = 29.5; the bottom, 9, comes from the unshifted fragments and the
  // top, 11, from the shifted one.
  EXPECT_EQ(table_extents(t), (geom::Extents{0, 9, 29.5, 11}));
}

}  // namespace
}  // namespace vorn::doc
