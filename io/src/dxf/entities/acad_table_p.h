// ACAD_TABLE records: the table's grid, row heights, column widths and one
// run of groups per cell, read with hard limits so that a damaged or hostile
// file cannot make the import allocate millions of cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dxf/entities/entity_reader_p.h"
#include "dxf/entities/record_helpers_p.h"
#include "vorn/doc/payloads.h"

namespace vorn::io {

inline constexpr std::uint32_t kMaxTableRows = 10'000;     // also the most columns
inline constexpr std::uint64_t kMaxTableCells = 1'000'000;  // per table

// The grid an ACAD_TABLE record declares (groups 91 and 92 before its first
// cell run), each count clamped to 0..10,000.
struct TableGrid {
  std::uint32_t rows = 0;
  std::uint32_t columns = 0;
  // The grid was refused: rows x columns above 1,000,000, or at least 10,001
  // while the record holds fewer cell runs than that.
  bool implausible = false;

  // rows x columns once a refused grid counts as 0 x 0.
  std::uint64_t cells() const {
    return implausible ? 0 : std::uint64_t{rows} * columns;
  }
};

TableGrid read_table_grid(Tags tags);

// The table of an ACAD_TABLE record. Its rows x columns cells are taken from
// `cell_budget`; when the budget cannot pay for them the table is the empty
// default table at the record's insertion point.
doc::Table read_acad_table(Tags tags, std::uint64_t& cell_budget);

// The completion step of a table entity: registers its block among the table
// block names, its table style reference (unless the program's own data name
// the style) and the cell styles of its TABLECELLS payload, and counts it in
// refs.tables_left_empty when the reader left it empty.
void complete_table_entity(Tags tags, doc::Handle handle, const doc::Table& table, ImportReferences& refs,
                           EntityImportState& state);

// Counts the table when the reader left it empty although its record declares
// cells.
void count_table_left_empty(Tags tags, const doc::Table& table, TablesLeftEmpty& counts);

// The drawing notices for the tables the import left empty, if any.
void append_table_notices(const TablesLeftEmpty& counts, std::vector<std::string>& notices);

}  // namespace vorn::io
