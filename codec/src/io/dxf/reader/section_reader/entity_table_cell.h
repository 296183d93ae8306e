// The groups of one ACAD_TABLE cell: a 171 pair opens the cell, the groups up
// to the next 171 pair (or the end of the entity) give its flags, merge
// spans, format overrides and its one content, whose typed value may come in
// a block that a 301 pair opens and a 304 pair closes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "entities/table_entity.h"
#include "io/dxf/dxf_pair.h"

namespace kestrand {

// A cell while its groups are read: the cell record, the content (at most
// one, made by the first content group) and the value-block and pending
// attribute state.
struct TableCellReading {
  TableCell cell;
  bool has_content = false;
  std::uint8_t content_kind = 0;  // 0 none, 1 value or text, 2 field, 4 block
  TableCellValue value;
  std::optional<std::uint64_t> block_record;
  std::uint64_t field_handle = 0;
  bool has_field = false;
  std::vector<TableCellAttribute> attributes;
  bool value_block_open = false;
  std::optional<std::size_t> pending_attribute;
};

// A new cell for a 171 pair: text cell unless the value is the integer 2.
TableCellReading start_table_cell(const DxfPair& pair);

// Records a format-override group (outside a value block): the cell's format
// is made when it has none and the group's bits join its flags, whether or not
// the value is then usable.
void note_table_cell_format_code(TableCellReading& reading, std::int32_t code);

// Applies one group to the cell; false when the cell has no use for the code,
// which then keeps its table-level meaning (or none).
bool apply_table_cell_pair(TableCellReading& reading, const DxfPair& pair);

// The finished cell with its content filed in the cell's fields.
TableCell finish_table_cell(TableCellReading&& reading);

}  // namespace kestrand
