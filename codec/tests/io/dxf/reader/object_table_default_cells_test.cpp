// Default table cell records: the same state as a CELL block that sets nothing.
#include <gtest/gtest.h>

#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/section_reader/table_content/table_content_readers.h"

namespace kestrand {
namespace {

TEST(ObjectTableDefaultCells, AppendedCellsMatchAnEmptyCellBlock) {
  auto opened = open_dxf_pair_stream("90\n0\n309\nTABLECELL_END\n");
  ASSERT_TRUE(opened.ok());
  auto stream = std::move(opened).value();
  CadResult<TableContentCell> empty = read_table_cell(*stream);
  ASSERT_TRUE(empty.ok());
  std::vector<TableContentCell> cells(1);
  cells[0].link_rows = 4;
  append_default_cell_records(cells, 2);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].link_rows, 4) << "cells already in the list stay";
  EXPECT_EQ(cells[1], empty.value());
  EXPECT_EQ(cells[2], empty.value());
  append_default_cell_records(cells, 0);
  EXPECT_EQ(cells.size(), 3u);
}

}  // namespace
}  // namespace kestrand
