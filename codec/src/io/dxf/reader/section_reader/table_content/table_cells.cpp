// Cells of linked table data with their contents, values and custom data,
// and the column and row blocks that hold them.
#include <vector>

#include "entities/table_merges.h"
#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "io/dxf/reader/section_reader/table_content/table_content_readers.h"

namespace kestrand {
namespace {

// An unreadable value counts as 0 here; callers that must keep a default instead test the optional
// themselves.
std::int32_t cell_int32(const DxfPair& pair) { return pair_as_int32(pair).value_or(0); }
double cell_real(const DxfPair& pair) { return pair_as_real(pair).value_or(0.0); }

// Turns handle 0 into nullopt, so a missing reference has one form in the cell data.
std::optional<std::uint64_t> nonzero_handle(const DxfPair& pair) {
  const std::uint64_t h = parse_hex_u64(pair.text);
  return h != 0 ? std::optional<std::uint64_t>(h) : std::nullopt;
}

// Clearing the lowest set bit leaves 0 only for a single bit: 4 & 3 is 0, while 6 & 5 is 4. Zero
// would pass that test too, so it is ruled out first.
bool single_bit_at_most(std::uint32_t value, std::uint32_t highest) {
  return value != 0 && (value & (value - 1)) == 0 && value <= highest;
}

bool is_cell_block_end(const DxfPair& pair, std::string_view marker) { return pair.code == 309 && pair.text == marker; }

// Starts after the 302 "CONTENT" pair that read_table_cell consumed and runs to
// FORMATTEDCELLCONTENT_END. CELLCONTENT_END closes only the inner part, since the format part may
// still follow. If the pairs run out first, the content gathered so far is returned without an
// error.
CadResult<TableCellContent> read_cell_content(DxfPairStream& stream) {
  TableCellContent content;
  bool in_content = false;
  bool in_format = false;
  // An index rather than a pointer, because a later push_back may move the attributes.
  std::optional<std::size_t> pending_attribute;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair || is_cell_block_end(*pair, "FORMATTEDCELLCONTENT_END")) return content;
    const std::int32_t code = pair->code;
    if (code == 1 && pair->text == "CELLCONTENT_BEGIN") { in_content = true; continue; }
    if (is_cell_block_end(*pair, "CELLCONTENT_END")) { in_content = false; continue; }
    if (code == 1 && pair->text == "FORMATTEDCELLCONTENT_BEGIN") { in_format = true; continue; }
    if (in_content) {
      switch (code) {
        case 90: {
          const auto v = pair_as_int32(*pair);
          // Types other than 1, 2 and 4 become 0, and a 340 is then ignored.
          content.content_type = v && (*v == 1 || *v == 2 || *v == 4) ? static_cast<std::uint8_t>(*v) : 0;
          break;
        }
        case 300:
          // The nested reader consumes the pairs of the value, so its own 90, 92, 300 and 330
          // codes never reach this switch.
          if (pair->text == "VALUE") content.value = KESTRAND_TRY(read_cell_value(stream));
          break;
        case 340:
          // The same code holds a block record for type 4 and a field for type 2, so the 90 pair
          // has to come before it.
          if (content.content_type == 4) content.block_record = nonzero_handle(*pair);
          else if (content.content_type == 2) content.field = nonzero_handle(*pair);
          break;
        case 330:
          // A 330 opens an attribute whose index starts as its position in the list. A 301 then
          // sets its text, and a 92 replaces the index and closes it. Without a 92, the third
          // attribute keeps index 2.
          content.attributes.push_back(ContentAttribute{parse_hex_u64(pair->text), "",
                                                        static_cast<std::int32_t>(content.attributes.size())});
          pending_attribute = content.attributes.size() - 1;
          break;
        case 301:
          if (pending_attribute) content.attributes[*pending_attribute].value = pair->text;
          break;
        case 92:
          if (pending_attribute) {
            if (const auto v = pair_as_int32(*pair)) content.attributes[*pending_attribute].index = *v;
            // Closes the attribute even when the index was unreadable; a 301 after this is dropped
            // until the next 330.
            pending_attribute.reset();
          }
          break;
        default: break;
      }
    } else if (in_format && code == 300 && pair->text == "CONTENTFORMAT") {
      content.format = KESTRAND_TRY(read_content_format(stream));
    }
  }
}

}  // namespace

// Reads one value up to a 304 pair, whatever its text, or until the pairs run out. Both cell
// contents and data map items use it, and both rely on it to consume the 304 so that their own
// loops resume behind the value.
CadResult<CellValue> read_cell_value(DxfPairStream& stream) {
  CellValue value;
  std::int32_t last_unit = 0;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair || pair->code == 304) return value;
    switch (pair->code) {
      case 1:
      // Text may come in several pieces, which are joined in stream order; assigning here would
      // keep just the last piece.
      case 2: value.text += pair->text; break;
      case 11: value.point.x = cell_real(*pair); break;
      case 21: value.point.y = cell_real(*pair); break;
      case 31: value.point.z = cell_real(*pair); break;
      case 90: {
        const std::int32_t v = cell_int32(*pair);
        value.raw_data_type = static_cast<std::uint32_t>(v);
        // The raw type is kept as read, while the kind is set only for a single bit up to 512: 4
        // gives kind 4, but 3 and 1024 give kind 0.
        value.data_kind = single_bit_at_most(value.raw_data_type, 512) ? static_cast<std::uint16_t>(v) : 0;
        break;
      }
      case 91: {
        const auto v = pair_as_int32(*pair);
        // Shares its field with 140, so whichever of the two comes later decides the number.
        value.number = v ? static_cast<double>(*v) : 0.0;
        break;
      }
      case 92: value.data_size = cell_int32(*pair); break;
      case 93: value.flags = static_cast<std::uint32_t>(cell_int32(*pair)); break;
      case 94: {
        last_unit = cell_int32(*pair);
        value.raw_unit_type = static_cast<std::uint32_t>(last_unit);
        // Same scheme as the data type, with 32 as the highest bit: a raw unit of 12 has two bits
        // set and gives kind 0.
        value.unit_kind = single_bit_at_most(value.raw_unit_type, 32) ? static_cast<std::uint8_t>(last_unit) : 0;
        break;
      }
      case 140: value.number = cell_real(*pair); break;
      case 300: value.format = pair->text; break;
      case 302:
        // Depends on the 94 pair having come first: with unit 12 the 302 text is dropped, and
        // before any 94 the unit is 0 and the text is taken.
        if (last_unit != 12) value.value_text = pair->text;
        break;
      case 330: {
        const std::uint64_t h = parse_hex_u64(pair->text);
        value.object_handle = h != 0 ? std::optional<std::uint64_t>(h) : std::nullopt;
        break;
      }
      default:
        // Binary data is split over several pairs, and their bytes are appended in the order read.
        if (pair->code >= 310 && pair->code <= 319) append_hex_bytes(value.bytes, pair->text);
        break;
    }
  }
}

// Pairs each 300 name with the DATAMAP_VALUE that follows it. A name without a value adds no item,
// a second 300 replaces the pending name, and a value without a name is stored under an empty one.
CadResult<std::vector<CustomDataItem>> read_data_map(DxfPairStream& stream) {
  std::vector<CustomDataItem> items;
  std::string pending;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair || is_cell_block_end(*pair, "DATAMAP_END")) return items;
    if (pair->code == 300) {
      pending = pair->text;
    } else if (pair->code == 301 && pair->text == "DATAMAP_VALUE") {
      CellValue value = KESTRAND_TRY(read_cell_value(stream));
      items.push_back(CustomDataItem{std::move(pending), std::move(value)});
      // A moved-from string has no specified content, so it is cleared to keep an old name from
      // reaching the next item.
      pending.clear();
    }
  }
}

// Reads one cell up to TABLECELL_END. The linked flag splits the pairs into two groups, because
// codes such as 90, 91 and 92 mean different things inside and outside the linked part. The end
// leaves the loop by break instead of returning, so that a cell cut short still gets its derived
// fields below.
CadResult<TableContentCell> read_table_cell(DxfPairStream& stream) {
  TableContentCell cell;
  bool linked = false;
  bool first_91_seen = false;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair || is_cell_block_end(*pair, "TABLECELL_END")) break;
    const std::int32_t code = pair->code;
    if (code == 1 && pair->text == "LINKEDTABLEDATACELL_BEGIN") { linked = true; continue; }
    if (is_cell_block_end(*pair, "LINKEDTABLEDATACELL_END")) { linked = false; continue; }
    if (code == 1 && pair->text == "TABLECELL_BEGIN") continue;
    // Tested before the split on the linked flag, so a table format is accepted in either part.
    if (code == 1 && pair->text == "TABLEFORMAT_BEGIN") {
      cell.format = KESTRAND_TRY(read_table_format(stream));
      continue;
    }
    if (linked) {
      switch (code) {
        case 90: cell.state_flags = cell_int32(*pair); break;
        case 91: cell.custom_data = cell_int32(*pair); break;
        case 92: cell.has_linked_data = cell_int32(*pair) != 0; break;
        // The link fields count only after a 92 with a nonzero value; without it 93, 94, 96 and
        // 340 are ignored.
        case 93: if (cell.has_linked_data) cell.link_rows = cell_int32(*pair); break;
        case 94: if (cell.has_linked_data) cell.link_columns = cell_int32(*pair); break;
        case 96: if (cell.has_linked_data) cell.link_value = cell_int32(*pair); break;
        case 300: cell.tooltip = pair->text; break;
        case 301:
          if (pair->text == "CUSTOMDATA") cell.custom_items = KESTRAND_TRY(read_data_map(stream));
          break;
        case 340: if (cell.has_linked_data) cell.data_link = nonzero_handle(*pair); break;
        case 302:
          // Each CONTENT marker adds one entry, so a cell can hold several contents in file order.
          if (pair->text == "CONTENT") cell.contents.push_back(KESTRAND_TRY(read_cell_content(stream)));
          break;
        default: break;
      }
      continue;
    }
    // Taken anew for each pair, since adding a geometry may move the earlier ones. It is null
    // before the first 10, and coordinates that arrive then are dropped.
    CellContentGeometry* last = cell.geometry.empty() ? nullptr : &cell.geometry.back();
    switch (code) {
      case 10:
        // A 10 starts a new geometry; the other coordinates, 43 to 46 and 95 fill the latest one.
        cell.geometry.emplace_back();
        cell.geometry.back().first[0] = cell_real(*pair);
        break;
      case 20: if (last) last->first[1] = cell_real(*pair); break;
      case 30: if (last) last->first[2] = cell_real(*pair); break;
      case 11: if (last) last->second[0] = cell_real(*pair); break;
      case 21: if (last) last->second[1] = cell_real(*pair); break;
      case 31: if (last) last->second[2] = cell_real(*pair); break;
      // Codes 43 to 46 map to slots 0 to 3, so 45 sets values[2].
      case 43: case 44: case 45: case 46: if (last) last->values[static_cast<std::size_t>(code - 43)] = cell_real(*pair); break;
      case 95: if (last) last->word = cell_int32(*pair); break;
      case 40: cell.geometry_width = cell_real(*pair); break;
      case 41: cell.geometry_height = cell_real(*pair); break;
      // As the writer puts them: 90 the style id, a 91 telling whether
      // geometry follows, then 91 the geometry flags.
      case 90: cell.style_id = cell_int32(*pair); break;
      case 91:
        // With 91 pairs of 1 and then 5 the flags become 5; the first one just sets the marker,
        // and a third would overwrite the flags.
        if (first_91_seen) cell.geometry_flags = cell_int32(*pair);
        first_91_seen = true;
        break;
      case 92: {
        const std::int32_t v = cell_int32(*pair);
        // A negative count becomes 0, which also lets the number of geometries actually read take
        // its place after the loop.
        cell.geometry_count = v > 0 ? v : 0;
        break;
      }
      case 330: cell.geometry_object = nonzero_handle(*pair); break;
      default: break;
    }
  }
  // A declared count above 0 is kept even if it differs from the geometries read. Otherwise the
  // real number is used, capped so that the cast to 32 bits stays in range.
  if (cell.geometry_count == 0) cell.geometry_count = static_cast<std::int32_t>(std::min<std::size_t>(cell.geometry.size(), INT32_MAX));
  if (!cell.geometry.empty()) cell.first_geometry = cell.geometry.front();
  // Comes last because the kind is derived from the filled cell.
  cell.cell_kind = table_content_cell_kind(cell);
  return cell;
}

// Reads one column up to TABLECOLUMN_END. While the linked part is open it takes precedence; width
// and style are taken outside it, and only once TABLECOLUMN_BEGIN has been seen.
CadResult<TableColumn> read_table_column(DxfPairStream& stream) {
  TableColumn column;
  // Stays in place when the column has no readable 40 pair.
  column.width = 2.5;
  bool linked = false;
  bool column_part = false;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair || is_cell_block_end(*pair, "TABLECOLUMN_END")) return column;
    const std::int32_t code = pair->code;
    if (code == 1 && pair->text == "LINKEDTABLEDATACOLUMN_BEGIN") { linked = true; continue; }
    if (is_cell_block_end(*pair, "LINKEDTABLEDATACOLUMN_END")) { linked = false; continue; }
    if (code == 1 && pair->text == "TABLECOLUMN_BEGIN") { column_part = true; continue; }
    if (code == 1 && pair->text == "TABLEFORMAT_BEGIN") {
      column.format = KESTRAND_TRY(read_table_format(stream));
      continue;
    }
    if (linked) {
      if (code == 300) column.name = pair->text;
      else if (code == 91) column.custom_data = cell_int32(*pair);
      else if (code == 301 && pair->text == "CUSTOMDATA") column.custom_items = KESTRAND_TRY(read_data_map(stream));
    } else if (column_part) {
      if (code == 40) {
        // An unreadable width keeps the current one, whereas an unreadable style id below becomes
        // 0.
        if (const auto v = pair_as_real(*pair)) column.width = *v;
      } else if (code == 90) {
        column.style_id = cell_int32(*pair);
      }
    }
  }
}

// Follows the same pattern as read_table_column, but its linked part also holds the cells. They
// are appended in stream order, so the position in the list is the only column information kept
// here.
CadResult<TableRow> read_table_row(DxfPairStream& stream) {
  TableRow row;
  // The height used unless a readable 40 pair replaces it.
  row.height = 0.25;
  bool linked = false;
  bool row_part = false;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair || is_cell_block_end(*pair, "TABLEROW_END")) return row;
    const std::int32_t code = pair->code;
    if (code == 1 && pair->text == "LINKEDTABLEDATAROW_BEGIN") { linked = true; continue; }
    if (is_cell_block_end(*pair, "LINKEDTABLEDATAROW_END")) { linked = false; continue; }
    if (code == 1 && pair->text == "TABLEROW_BEGIN") { row_part = true; continue; }
    if (code == 1 && pair->text == "TABLEFORMAT_BEGIN") {
      row.format = KESTRAND_TRY(read_table_format(stream));
      continue;
    }
    if (linked) {
      // Here a 300 opens a cell, where in a column it holds the name. The cell reader consumes
      // everything through TABLECELL_END, so the cell's own 91 and 301 pairs do not touch the row.
      if (code == 300 && pair->text == "CELL") row.cells.push_back(KESTRAND_TRY(read_table_cell(stream)));
      else if (code == 91) row.custom_data = cell_int32(*pair);
      else if (code == 301 && pair->text == "CUSTOMDATA") row.custom_items = KESTRAND_TRY(read_data_map(stream));
    } else if (row_part) {
      if (code == 40) {
        if (const auto v = pair_as_real(*pair)) row.height = *v;
      } else if (code == 90) {
        row.style_id = cell_int32(*pair);
      }
    }
  }
}

// Adds value-initialized cells behind the existing ones, which keep their contents; a count of 0
// changes nothing.
void append_default_cell_records(std::vector<TableContentCell>& cells, std::size_t count) {
  cells.resize(cells.size() + count);
}

}  // namespace kestrand
