// TABLE and ACAD_TABLE reader. The entity's own groups come first; from the
// first 171 pair on, every group belongs to the cell that pair opened (see
// entity_table_cell.h) unless it keeps its table-level meaning. Rows, columns
// and the cells in them are built after the last pair from the heights,
// widths and counts read.
#include <algorithm>
#include <bitset>
#include <utility>
#include <vector>

#include "entities/table_merges.h"
#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"
#include "io/dxf/reader/section_reader/entity_table_cell.h"

namespace kestrand {
namespace {

// Builds a TableEntity in two phases around one TableReading that holds all the state. During the
// loop, apply_pair sends each pair to the shared groups first, then to the table-level groups or,
// after the first 171, to the open cell. Heights, widths, counts and finished cells pile up on the
// side, as their number and order are not known until the end. assemble then closes the last cell,
// builds columns and rows, deals the cells out and derives the merged ranges. Several table-level
// groups depend on a 93, 94, 95 or 96 read before them, so the order of pairs matters.
constexpr std::string_view kEntityMarker = "AcDbEntity";
// The rows a 91 count may declare: rows past the 141 heights are built empty
// from the count alone, so a hostile count is capped rather than allocated.
constexpr std::int32_t kTableDeclaredRowLimit = 100000;

// What one call collects besides the entity.
struct TableReading {
  // Made with counts of 0 because assemble appends the rows and columns it builds.
  TableEntity table = TableEntity::make(Vector3{}, 0, 0);
  std::vector<double> row_heights;
  std::vector<double> column_widths;
  std::int32_t declared_rows = 0;
  std::int32_t declared_columns = 0;
  std::vector<TableCell> cells;
  // Holds a value while a cell is being read; close_cell moves the result into cells.
  std::optional<TableCellReading> cell;
  // Kept apart from cell because it is never switched back: once a 171 has been seen, no pair
  // returns to the table-level groups, whether or not a cell is open.
  bool cell_mode = false;
  // Text of the latest 100 pair, which tells the proxy graphics groups from table groups with the
  // same code.
  std::string marker;
  PointAccumulator insertion;
  PointAccumulator direction;
  PointAccumulator normal;
  std::uint64_t proxy_byte_count = 0;
  std::vector<std::uint8_t> proxy_bytes;
};

// Counts the flags set within a mask, which is how many values of a sort to expect. Flags 0x1800
// under mask 0x3800 give 2.
std::size_t bits_among(std::uint32_t flags, std::uint32_t mask) { return std::bitset<32>(flags & mask).count(); }

// A 94/95/96 pair: the border override is switched on or off, and the border
// list is made empty (flags non-zero) or dropped.
template <class List>
void set_border_list(const DxfPair& pair, bool& on, std::int32_t& flags, std::optional<List>& list) {
  const auto v = pair_as_int32(pair);
  // An unreadable value changes nothing, neither the switch nor an existing list.
  if (!v) return;
  on = *v != 0;
  if (*v != 0) {
    flags = *v;
    // Replaces a list already there, so a repeated pair starts collecting from nothing.
    list.emplace();
  } else {
    list.reset();
  }
}

void append_border_color(TableReading& r, const DxfPair& pair) {
  // The list exists only after a non-zero 94. Without one the colour is dropped.
  if (!r.table.border_colors) return;
  if (const auto color = color_of_pair(pair)) r.table.border_colors->push_back(*color);
}

// The pairs of an application group after its opening 102 pair, up to the
// closing 102 "}" (consumed): the extension dictionary and the reactors.
CadResult<void> read_table_application_group(DxfPairStream& stream, std::string_view name, CadEntityCommon& common) {
  while (true) {
    // Pairs are pulled straight from the stream, so the entity loop never sees the contents of the
    // group.
    PairResult next = stream.next_group_pair();
    if (!next.ok()) return std::move(next).error();
    // Running out of pairs before the closing 102 ends the group without an error.
    if (!next.value()) return {};
    const DxfPair& pair = *next.value();
    if (pair.code == 102 && trim_white_space(pair.text) == "}") return {};
    // The names carry their opening brace. Groups under other names are still read to their end,
    // and their pairs discarded.
    if (name == "{ACAD_XDICTIONARY" && pair.code == 360) {
      if (const auto handle = pair_handle_value(pair)) common.extension_dictionary = *handle;
    } else if (name == "{ACAD_REACTORS" && pair.code == 330) {
      if (const auto handle = pair_handle_value(pair)) common.reactors.push_back(*handle);
    }
  }
}

// Groups of both modes; true when taken.
bool apply_shared_pair(TableReading& r, const DxfPair& pair) {
  // The marker settles what 92 and 310 mean: proxy graphics in the AcDbEntity part, something else
  // after it.
  const bool entity_part = r.marker == kEntityMarker;
  switch (pair.code) {
    case 8: r.table.common.layer = SharedName(pair.text); return true;
    case 10: case 20: case 30: r.insertion.accept(pair); return true;
    case 11: case 21: case 31:
      // While the cell has a value block open, these coordinates are part of its value. Returning
      // false lets the pair travel on to the cell.
      if (r.cell && r.cell->value_block_open) return false;
      r.direction.accept(pair);
      return true;
    case 92: case 160:
      // Outside the entity part a 92 must get through, because before the first cell it is the
      // column count.
      if (!entity_part) return false;
      {
        const auto count = pair.value.as_int();
        // An unreadable, zero or negative count is stored as 0, which avoids a negative number
        // turning into a huge unsigned one.
        r.proxy_byte_count = count && *count > 0 ? static_cast<std::uint64_t>(*count) : 0;
      }
      return true;
    case 100: r.marker = pair.text; return true;
    case 141:
      // Heights are collected here in both modes, so a 141 between cells still adds a row.
      if (const auto v = pair_as_real(pair)) r.row_heights.push_back(*v);
      return true;
    case 142:
      if (const auto v = pair_as_real(pair)) r.column_widths.push_back(*v);
      return true;
    case 210: case 220: case 230: r.normal.accept(pair); return true;
    case 310:
      if (!entity_part) return false;
      append_hex_bytes(r.proxy_bytes, pair.text);
      return true;
    case 342:
      if (const auto handle = pair_handle_value(pair)) r.table.table_style_handle = *handle;
      return true;
    default: return false;
  }
}

// The table-level groups before the first cell; true when taken (or ignored),
// false for the groups the common entity data reads.
CadResult<bool> apply_table_pair(TableReading& r, DxfPairStream& stream, const DxfPair& pair) {
  TableEntity& t = r.table;
  std::optional<TableOverrides>& overrides = t.overrides;
  switch (pair.code) {
    case 1: case 144: case 145: case 172: case 173: case 174: case 175: case 176: case 177: case 178:
    case 300: case 301: case 302: case 331: case 340: case 344:
    case 179: case 304:
      // Taken without being stored, which keeps these codes away from the common entity data.
      return true;
    case 2: t.block_name = pair.text; return true;
    case 7:
      // Overrides exist only after a non-zero 93; before it, or after a 93 of 0, the value is
      // discarded.
      if (overrides) overrides->text_style_names.push_back(pair.text);
      return true;
    case 40: case 41:
      if (overrides) {
        if (const auto v = pair_as_real(pair)) (pair.code == 40 ? overrides->horizontal_margin : overrides->vertical_margin) = *v;
      }
      return true;
    case 62:
      if (const auto color = color_of_pair(pair)) t.common.color = *color;
      return true;
    case 63:
      // Code 63 serves two lists. The first ones fill the background colours, as many as there are
      // flags set in 0x3800, and the rest go to the borders. With flags 0x1800 the third readable
      // 63 is a border colour. An unreadable colour uses up no place.
      if (overrides && overrides->background_colors.size() < bits_among(overrides->flags, 0x3800)) {
        if (const auto color = color_of_pair(pair)) overrides->background_colors.push_back(*color);
      } else {
        append_border_color(r, pair);
      }
      return true;
    case 64:
      // The same split for 64, counted by the flags in 0xE0: with 0x20 set, one content colour is
      // expected and the next goes to the borders.
      if (overrides && overrides->content_colors.size() < bits_among(overrides->flags, 0xE0)) {
        if (const auto color = color_of_pair(pair)) overrides->content_colors.push_back(*color);
      } else {
        append_border_color(r, pair);
      }
      return true;
    case 65: case 66: case 68: case 69: append_border_color(r, pair); return true;
    case 70:
      if (overrides) {
        if (const auto v = pair_as_int16(pair)) overrides->flow_direction = *v;
      }
      return true;
    case 90:
      if (const auto v = pair_as_int32(pair)) t.table_value_flag = *v;
      return true;
    case 91:
      // The result lies between 0 and the limit: -3 becomes 0 and 250000 becomes 100000.
      if (const auto v = pair_as_int32(pair)) r.declared_rows = std::clamp(*v, 0, kTableDeclaredRowLimit);
      return true;
    case 92:
      // No upper limit is applied here. assemble uses the count as a divisor when it deals out
      // cells and sizes nothing by it.
      if (const auto v = pair_as_int32(pair)) r.declared_columns = std::max(*v, 0);
      return true;
    case 93:
      if (const auto v = pair_as_int32(pair)) {
        t.override_flags = *v;
        if (*v != 0) {
          // A fresh object drops values gathered under an earlier 93. Its flags must be set at
          // once, since the colour cases count on them.
          overrides.emplace();
          overrides->flags = static_cast<std::uint32_t>(*v);
        } else {
          overrides.reset();
        }
      }
      return true;
    case 94: set_border_list(pair, t.border_color_override, t.border_color_override_flags, t.border_colors); return true;
    case 95: set_border_list(pair, t.border_lineweight_override, t.border_lineweight_override_flags, t.border_lineweights); return true;
    case 96: set_border_list(pair, t.border_visibility_override, t.border_visibility_override_flags, t.border_visibilities); return true;
    case 102: {
      const std::string_view name = trim_white_space(pair.text);
      // Only a text that starts with a brace opens a group. Reading on for other texts would
      // swallow table pairs up to some later closing 102.
      if (!name.empty() && name.front() == '{') KESTRAND_TRY(read_table_application_group(stream, name, t.common));
      return true;
    }
    case 140:
      if (overrides) {
        if (const auto v = pair_as_real(pair)) overrides->text_heights.push_back(*v);
      }
      return true;
    case 170:
      if (overrides) {
        if (const auto v = pair_as_int16(pair)) overrides->alignments.push_back(*v);
      }
      return true;
    case 274: case 275: case 276: case 277: case 278: case 279:
      if (t.border_lineweights) {
        if (const auto weight = line_weight_of_pair(pair)) t.border_lineweights->push_back(*weight);
      }
      return true;
    case 280:
      if (const auto v = pair_as_int16(pair)) {
        // The meaning of 280 depends on whether overrides are active: title suppression if so,
        // otherwise the data version. A version outside 0 to 255, such as 256, is ignored rather
        // than cut to one byte.
        if (overrides) {
          overrides->title_suppressed = *v != 0;
        } else if (*v >= 0 && *v <= 255) {
          // The model keeps the data version in one byte.
          t.table_version = static_cast<std::uint8_t>(*v);
        }
      }
      return true;
    case 281:
      if (overrides) {
        if (const auto v = pair_as_int16(pair)) overrides->header_suppressed = *v != 0;
      }
      return true;
    case 283:
      if (overrides) {
        if (const auto v = pair_as_int16(pair)) overrides->fill_enabled.push_back(*v != 0);
      }
      return true;
    case 284: case 285: case 286: case 287: case 288: case 289:
      if (t.border_visibilities) {
        if (const auto v = pair_as_int16(pair)) t.border_visibilities->push_back(*v != 0);
      }
      return true;
    case 343:
      if (const auto handle = pair_handle_value(pair)) t.block_record_handle = *handle;
      return true;
    case 370:
      if (const auto weight = line_weight_of_pair(pair)) t.common.line_weight = *weight;
      return true;
    default: return false;
  }
}

// Finishes the open cell, if there is one, and appends it. Cells therefore stay in stream order,
// which assemble relies on to place them.
void close_cell(TableReading& r) {
  if (r.cell) r.cells.push_back(finish_table_cell(std::move(*r.cell)));
  // Moving out of the optional leaves it engaged, so without the reset the same cell could be
  // appended again.
  r.cell.reset();
}

CadResult<bool> apply_pair(TableReading& r, DxfPairStream& stream, const DxfPair& pair) {
  // Comes before the dispatch so that an open cell learns of each code, even those the shared
  // groups take.
  if (r.cell) note_table_cell_format_code(*r.cell, pair.code);
  if (pair.code == 171) {
    // A 171 ends the previous cell as well as starting the next; cells have no closing pair of
    // their own here.
    close_cell(r);
    r.cell = start_table_cell(pair);
    r.cell_mode = true;
    return true;
  }
  // Extended data starts with 1001. Declining it first, ahead of the cell step that claims
  // everything, hands it back to the entity loop.
  if (pair.code == 1001) return false;
  if (apply_shared_pair(r, pair)) return true;
  if (!r.cell_mode) return apply_table_pair(r, stream, pair);
  if (r.cell) apply_table_cell_pair(*r.cell, pair);
  // In cell mode the remaining pairs count as taken even if the cell had no use for them, so they
  // cannot be mistaken for common entity data.
  return true;
}

// Rows and columns from the heights, widths and counts; the cells in rows of
// the declared (or else the read) column count.
void assemble(TableReading& r) {
  // The last cell has no 171 after it, so it is still open at this point.
  close_cell(r);
  TableEntity& t = r.table;
  t.columns.reserve(r.column_widths.size());
  for (const double width : r.column_widths) {
    TableRowOrColumn column;
    column.size = width;
    t.columns.push_back(std::move(column));
  }
  // The count can add rows but not remove them. Three heights with 5 declared give two more rows
  // of height 0; with 2 declared all three stay.
  if (r.row_heights.size() < static_cast<std::size_t>(r.declared_rows)) {
    r.row_heights.resize(static_cast<std::size_t>(r.declared_rows), 0.0);
  }
  t.rows.reserve(r.row_heights.size());
  for (const double height : r.row_heights) {
    TableRowOrColumn row;
    row.size = height;
    t.rows.push_back(std::move(row));
  }
  const std::size_t per_row = r.declared_columns > 0 ? static_cast<std::size_t>(r.declared_columns) : t.columns.size();
  if (!t.rows.empty()) {
    if (per_row == 0) {
      // With no column count and no widths, the cells cannot be divided into rows, and dividing by
      // 0 must be avoided, so all of them go to the first row.
      t.rows.front().cells = std::move(r.cells);
    } else {
      for (std::size_t k = 0; k < r.cells.size(); ++k) {
        // Cells fill the table row by row: with 4 per row, cell 9 lands in row 2, counted from 0.
        const std::size_t row = k / per_row;
        // Cells beyond the last row are dropped, and later ones would lie further out still, so
        // the loop can stop.
        if (row >= t.rows.size()) break;
        t.rows[row].cells.push_back(std::move(r.cells[k]));
      }
    }
  }
  store_point(r.insertion, t.insertion_point);
  store_point(r.direction, t.horizontal_direction);
  store_point(r.normal, t.normal);
  if (r.proxy_byte_count > 0 || !r.proxy_bytes.empty()) {
    // Bytes past the declared count are cut off, so 310 bytes with a count of 300 keep 300. Fewer
    // bytes than declared are kept as read, without padding.
    if (r.proxy_bytes.size() > r.proxy_byte_count) r.proxy_bytes.resize(r.proxy_byte_count);
    t.common.set_proxy_graphics(std::move(r.proxy_bytes));
  }
  // Has to come last, as the ranges are derived from the finished rows and cells.
  t.merged_ranges = collect_table_merge_ranges(t);
}

}  // namespace

CadResult<TableEntity> read_table_entity(DxfPairStream& stream) {
  TableReading r;
  KESTRAND_TRY(read_entity_pairs(stream, r.table.common,
                                 [&](const DxfPair& pair) { return apply_pair(r, stream, pair); }));
  assemble(r);
  // The explicit move is needed because table is a member of a local object, and a plain return
  // would copy it.
  return std::move(r.table);
}

}  // namespace kestrand
