// Bodies of the data link and the data table. The table is stored column by
// column; every column draws its cells from the record-wide queue of its
// cell type's code, and a column of an unknown cell type refuses the record.
// Cell type 6 (cells the table owns, as 360 handles) is read like type 5:
// drawings carry it, and refusing it would drop a valid table.
#include <algorithm>
#include <string>

#include "io/dxf/reader/section_reader/object_render_bodies.h"

namespace kestrand {
namespace {

constexpr std::size_t kDataListLimit = 100000;

DataLinkRecord read_data_link(RenderBodyPairs& p) {
  constexpr std::string_view m = "AcDbDataLink";
  DataLinkRecord d;
  d.adapter = p.text(m, 1);
  d.description = p.text(m, 300);
  d.tooltip = p.text(m, 301);
  d.connection = p.text(m, 302);
  d.options = {p.i32(m, 90), p.i32(m, 91), p.i32(m, 92)};
  for (std::size_t i = 0; i < d.update_time.size(); ++i) d.update_time[i] = p.i16(m, 170 + static_cast<std::int32_t>(i));
  d.update_status = p.i32(m, 93);
  d.update_status_text = p.text(m, 304);
  const std::size_t n = p.count(p.i32(m, 94), kDataListLimit);
  d.custom_data.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    DataLinkCustomItem item;
    item.handle = p.handle(m, 330);
    item.text = p.text(m, 304);
    d.custom_data.push_back(std::move(item));
  }
  d.owner = p.handle(m, 360);
  return d;
}

}  // namespace

std::optional<ExtendedObjectBody> read_data_link_body(RenderBodyPairs& p, std::size_t kind) {
  if (kind == render_body_kind<DataLinkRecord>()) return read_data_link(p);
  return std::nullopt;
}

CadResult<DataTable> read_data_table_body(RenderBodyPairs& p) {
  constexpr std::string_view m = "AcDbDataTable";
  DataTable table;
  table.flags = p.i16(m, 70);
  const std::size_t columns = p.count(p.i32(m, 90), kDataListLimit);
  std::size_t rows = p.clamp(p.i32(m, 91), kDataListLimit);
  // Every column keeps the same number of cells: when the record's budget
  // cannot hold them all, the table is cut to the rows that fit.
  const std::uint64_t left = kRenderRecordEntryBudget - std::min(p.entries, kRenderRecordEntryBudget);
  if (columns != 0 && static_cast<std::uint64_t>(rows) * columns > left) {
    rows = static_cast<std::size_t>(left / columns);
    p.capped = true;
  }
  table.row_count = static_cast<std::int32_t>(rows);
  table.name = p.text(m, 1);
  table.columns.reserve(columns);
  for (std::size_t c = 0; c < columns; ++c) {
    DataTableColumn column;
    column.value_type = p.i32(m, 92);
    if (column.value_type < 1 || column.value_type > 6) {
      return CadError::not_implemented("DATATABLE cell type " + std::to_string(column.value_type));
    }
    column.name = p.text(m, 2);
    column.row_count = static_cast<std::int32_t>(rows);
    // Cells are counted against the record's budget like any listed entry.
    const std::size_t cells = p.count(static_cast<std::int64_t>(rows), kDataListLimit);
    for (std::size_t r = 0; r < cells; ++r) {
      switch (column.value_type) {
        case 1: column.values.emplace_back(p.i32(m, 93)); break;
        case 2: column.values.emplace_back(p.real(m, 40)); break;
        case 3: column.values.emplace_back(p.text(m, 3)); break;
        case 4: column.values.emplace_back(p.point(m, 10)); break;
        case 5: column.cells.push_back(p.handle(m, 331)); break;
        default: column.cells.push_back(p.handle(m, 360)); break;
      }
    }
    table.columns.push_back(std::move(column));
  }
  return table;
}

}  // namespace kestrand
