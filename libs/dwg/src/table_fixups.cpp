// Fix-ups of the document before the DXF write: header style names, ACAD_TABLE
// merges and cell text heights, table-style switches.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "document_steps_p.h"

namespace vorn::dwg {
namespace {

// One allowance serves the whole document: apply_table_merges takes the area of each accepted
// range from it, so overlapping ranges in many tables can't multiply the cell writes without end.
constexpr std::uint64_t kMergeCellBudget = 16'777'216;
constexpr std::uint64_t kMaxRangesPerTable = 65'536;
constexpr std::uint32_t kTextHeightOverride = 0x80;

// Returns the first record with the handle, or null. The pointer refers into the table, so it must
// not outlive a change to it.
template <typename Record>
const Record* record_with_handle(const kestrand::Table<Record>& table, std::uint64_t handle) {
  for (const auto& entry : table) {
    if (entry.second.handle == handle) return &entry.second;
  }
  return nullptr;
}

// The limit comes before the narrowing, so a count above 2147483647 becomes that maximum and not a
// negative span.
std::int32_t capped_span(std::uint64_t count) {
  return static_cast<std::int32_t>(std::min<std::uint64_t>(count, std::numeric_limits<std::int32_t>::max()));
}

// Visits every ACAD_TABLE entity for change, copying a shared one first.
template <typename F>
void for_each_table(kestrand::CadDocument& document, F&& visit) {
  for (kestrand::SharedEntity& slot : document.entities) {
    if (!slot || !slot->is<kestrand::TableEntity>()) continue;
    visit(*kestrand::make_entity_unique(slot).get_if<kestrand::TableEntity>());
  }
}

}  // namespace

// A handle of 0, or one that no record carries, leaves the name already in the header as it is.
void sync_header_style_names(kestrand::CadDocument& document) {
  kestrand::HeaderVariables& header = document.header;
  if (header.dimstyle_handle != 0) {
    if (const auto* style = record_with_handle(document.dim_styles, header.dimstyle_handle)) {
      header.dimstyle = style->name;
    }
  }
  if (header.textstyle_handle != 0) {
    if (const auto* style = record_with_handle(document.text_styles, header.textstyle_handle)) {
      header.textstyle = style->name;
    }
  }
}

// The top-left cell of a range takes its size and the other cells take spans of 0. Rows 1 to 2 and
// columns 0 to 2 give height 2 and width 3, so cell (1, 0) gets column span 3 and row span 2.
void apply_table_merges(kestrand::CadDocument& document) {
  std::uint64_t budget = kMergeCellBudget;
  for (kestrand::SharedEntity& slot : document.entities) {
    if (!slot) continue;
    // The const view lets the checks below run on the shared entity; it is made unique only once
    // there is something to change.
    const auto* view = std::as_const(*slot).get_if<kestrand::TableEntity>();
    if (view == nullptr || view->merged_ranges.empty()) continue;
    // One span above 1 means the cells already carry their merges, and the ranges are then not
    // applied over them.
    const bool spans_set = std::any_of(view->rows.begin(), view->rows.end(), [](const auto& row) {
      return std::any_of(row.cells.begin(), row.cells.end(),
                         [](const kestrand::TableCell& c) { return c.column_span > 1 || c.row_span > 1; });
    });
    if (spans_set) continue;
    const std::uint64_t rows = view->rows.size();
    const std::uint64_t columns = view->columns.size();
    // Without this, rows - 1 and columns - 1 would wrap round below.
    if (rows == 0 || columns == 0) continue;
    kestrand::TableEntity& table = *kestrand::make_entity_unique(slot).get_if<kestrand::TableEntity>();
    const std::uint64_t cells =
        columns > std::numeric_limits<std::uint64_t>::max() / rows ? std::numeric_limits<std::uint64_t>::max()
                                                                    : rows * columns;
    const std::uint64_t taken = std::min<std::uint64_t>({cells, kMaxRangesPerTable, table.merged_ranges.size()});
    for (std::uint64_t k = 0; k < taken; ++k) {
      const kestrand::TableMergeRange range = table.merged_ranges[k];
      const std::uint64_t r0 = range.top_row;
      const std::uint64_t c0 = range.left_column;
      // The end is cut to the table but the start is not: rows 5 to 9 of a 4-row table give r1 = 3
      // below r0 = 5, and the range is dropped.
      const std::uint64_t r1 = std::min(range.bottom_row, rows - 1);
      const std::uint64_t c1 = std::min(range.right_column, columns - 1);
      if (r0 > r1 || c0 > c1 || (r0 == r1 && c0 == c1)) continue;
      const std::uint64_t height = r1 - r0 + 1;
      const std::uint64_t width = c1 - c0 + 1;
      // Dividing avoids an overflow of width * height. A range that is too large is passed over,
      // and a smaller one after it may still fit.
      if (width > budget / height) continue;
      budget -= width * height;
      for (std::uint64_t r = r0; r <= r1 && r < table.rows.size(); ++r) {
        std::vector<kestrand::TableCell>& row = table.rows[r].cells;
        // A row may hold fewer cells than the table has columns, so its own size bounds the walk
        // too.
        for (std::uint64_t c = c0; c <= c1 && c < row.size(); ++c) {
          kestrand::TableCell& cell = row[c];
          cell.merged = true;
          const bool anchor = r == r0 && c == c0;
          cell.column_span = anchor ? capped_span(width) : 0;
          cell.row_span = anchor ? capped_span(height) : 0;
        }
      }
    }
  }
}

// A usable height in the first content's format wins. Otherwise a cell keeps its height only if it
// is a block cell or one of its two override words has the text height bit.
void apply_table_cell_text_heights(kestrand::CadDocument& document) {
  for_each_table(document, [](kestrand::TableEntity& table) {
    for (kestrand::TableRowOrColumn& row : table.rows) {
      for (kestrand::TableCell& cell : row.cells) {
        const bool block_cell = cell.cell_type == 2;
        if (!cell.contents.empty()) {
          const kestrand::CellContent& first = cell.contents.front();
          if ((first.format_override_flags & kTextHeightOverride) != 0 && first.text_height > 0.0 &&
              std::isfinite(first.text_height)) {
            // A block cell keeps its block: turning it into a text cell would
            // drop the block it shows. Only its text height follows the format.
            cell.text_height = first.text_height;
            continue;
          }
        }
        const bool own_override = (static_cast<std::uint32_t>(cell.override_flags) & kTextHeightOverride) != 0 ||
                                  (static_cast<std::uint32_t>(cell.extended_override_flags) & kTextHeightOverride) != 0;
        if (!block_cell && !own_override) cell.text_height = 0.0;
      }
    }
  });
}

void fill_table_style_suppression_flags(kestrand::CadDocument& document) {
  if (static_cast<std::uint8_t>(document.version) < static_cast<std::uint8_t>(kestrand::DwgVersion::AC1024)) return;
  document.objects.for_each_mut([](std::uint64_t, kestrand::CadObject& object) {
    if (auto* style = object.as<kestrand::CadTableStyle>()) {
      // Bit 0 hides the title and bit 1 the header, so flags of 3 set both.
      style->suppress_title = (style->flags & 1) != 0;
      style->suppress_header = (style->flags & 2) != 0;
    }
  });
}

}  // namespace vorn::dwg
