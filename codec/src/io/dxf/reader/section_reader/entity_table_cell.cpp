// ACAD_TABLE cell groups (see the header).
#include "io/dxf/reader/section_reader/entity_table_cell.h"

#include <algorithm>
#include <utility>

#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/group_values.h"
#include "io/dxf/reader/section_reader/object_entity_routines.h"
#include "vorn/dxf/text_chunks.h"

namespace kestrand {
namespace {

// The cell format's override and property bits of a format group, or none.
struct FormatBits {
  std::uint32_t override_bit;
  // Zero for the border groups, which set no property bit. 63 and 283 share 0x200, so only their
  // override bits, 0x4 and 0x2, tell them apart.
  std::uint32_t property_bit;
};

std::optional<FormatBits> format_bits_of(std::int32_t code) {
  switch (code) {
    case 170: return FormatBits{0x1, 0x10};
    case 283: return FormatBits{0x2, 0x200};
    case 63: return FormatBits{0x4, 0x200};
    case 64: return FormatBits{0x8, 0x20};
    case 7: return FormatBits{0x10, 0x40};
    case 140: return FormatBits{0x20, 0x80};
    case 69: return FormatBits{0x40, 0};
    case 65: return FormatBits{0x80, 0};
    case 66: return FormatBits{0x100, 0};
    case 68: return FormatBits{0x200, 0};
    // A border's line weight (27x) and visibility (28x) share one override bit, so either group
    // sets it.
    case 279: case 289: return FormatBits{0x400, 0};
    case 275: case 285: return FormatBits{0x800, 0};
    case 276: case 286: return FormatBits{0x1000, 0};
    case 278: case 288: return FormatBits{0x2000, 0};
    default: return std::nullopt;
  }
}

// The border (0 top, 1 right, 2 bottom, 3 left) whose colour, line weight or
// visibility a group sets, by the last digit of the code.
std::size_t border_of_code(std::int32_t code) {
  // For example 69, 279 and 289 all end in 9 and mean the top border, while 286 gives 2, the
  // bottom. Any other digit falls to the left border, so call this only with border codes.
  switch (code % 10) {
    case 9: return 0;
    case 5: return 1;
    case 6: return 2;
    default: return 3;
  }
}

// The first format group of a cell gives it the format defaults.
void ensure_format(TableCellReading& reading) {
  // Leaving early keeps later groups from resetting values already read. For the same reason this
  // must run before a group stores its own value.
  if (reading.cell.format) return;
  TableEntityFormat format;
  format.text_height = 0.18;
  reading.cell.format = std::move(format);
  reading.cell.text_height = 0.18;
  for (TableBorder& border : reading.cell.borders) border = TableBorder{CadColor::by_block(), LineWeight::by_layer(), true};
}

void ensure_content(TableCellReading& reading) { reading.has_content = true; }

// Marks the cell as having text content even when `keep_data` is false and the text itself is
// dropped. A data type of kind 0 becomes 4 once text is stored; a type of another kind stays.
void append_text(TableCellReading& reading, const DxfPair& pair, bool keep_data) {
  ensure_content(reading);
  reading.content_kind = 1;
  if (!keep_data) return;
  vorn::dxf::append_text_chunk(reading.value.text, pair.text);
  if (cell_value_data_type_kind(static_cast<std::uint32_t>(reading.value.data_type)) == 0) reading.value.data_type = 4;
}

// Outside a value block data is kept; inside one, bit 0 of the flags from group 93 drops it, so
// flags 2 keep and flags 3 drop. The test sees only flags already read, so data ahead of the 93
// stays.
bool keeps_data(const TableCellReading& reading) {
  return !reading.value_block_open || (reading.value.flags & 1) == 0;
}

}  // namespace

TableCellReading start_table_cell(const DxfPair& pair) {
  TableCellReading reading;
  // An empty optional is not equal to 2, so a pair without an integer also opens a cell of type 1.
  reading.cell.cell_type = pair.value.as_int() == std::optional<std::int64_t>(2) ? 2 : 1;
  return reading;
}

void note_table_cell_format_code(TableCellReading& reading, std::int32_t code) {
  // Inside a value block the same code can mean something else: a 140 there is the value's number,
  // not a text height, and must not mark an override.
  if (reading.value_block_open) return;
  const std::optional<FormatBits> bits = format_bits_of(code);
  if (!bits) return;
  ensure_format(reading);
  TableEntityFormat& format = *reading.cell.format;
  // Bits add up over the cell's groups: a 170 and then a 140 leave property flags 0x10 | 0x80 =
  // 0x90 and override flags 0x1 | 0x20 = 0x21.
  format.property_flags |= static_cast<std::int32_t>(bits->property_bit);
  format.override_flags |= bits->override_bit;
  format.has_overrides = true;
}

// The result tells whether the code was claimed, not whether its value was usable: a malformed
// value leaves the field as it was and still returns true. Several codes change meaning while a
// value block is open, so the order of pairs matters.
bool apply_table_cell_pair(TableCellReading& reading, const DxfPair& pair) {
  TableCell& cell = reading.cell;
  TableCellValue& value = reading.value;
  const bool in_block = reading.value_block_open;
  switch (pair.code) {
    case 1:
      append_text(reading, pair, keeps_data(reading));
      return true;
    case 2:
      // Unlike a group 1, this text is kept even when the block's flags drop data.
      append_text(reading, pair, true);
      return true;
    case 7:
      ensure_format(reading);
      cell.text_style = pair.text;
      return true;
    case 11: case 21: case 31:
      if (!in_block) return false;
      if (const auto v = pair_as_real(pair); v && keeps_data(reading)) {
        (pair.code == 11 ? value.point.x : pair.code == 21 ? value.point.y : value.point.z) = *v;
      }
      return true;
    case 63: case 64:
      ensure_format(reading);
      if (const auto color = color_of_pair(pair)) (pair.code == 63 ? cell.background_color : cell.content_color) = *color;
      return true;
    case 65: case 66: case 68: case 69:
      ensure_format(reading);
      if (const auto color = color_of_pair(pair)) cell.borders[border_of_code(pair.code)].color = *color;
      return true;
    case 90:
      // Outside a block the 90 is claimed but stores nothing; 93 and 94 behave the same way.
      if (in_block) {
        if (const auto v = pair_as_int32(pair)) value.data_type = *v;
      }
      return true;
    case 91:
      if (const auto v = pair_as_int32(pair)) {
        if (!in_block) {
          cell.override_flags = *v;
        } else if (keeps_data(reading)) {
          value.number = static_cast<double>(*v);
        }
      }
      return true;
    case 92:
      if (const auto v = pair_as_int32(pair)) {
        if (!in_block) cell.extended_override_flags = *v;
        else value.data_size = static_cast<std::uint32_t>(*v);
      }
      return true;
    case 93:
      if (in_block) {
        if (const auto v = pair_as_int32(pair)) value.flags = *v;
      }
      return true;
    case 94:
      if (in_block) {
        if (const auto v = pair_as_int32(pair)) value.unit_type = *v;
      }
      return true;
    case 140:
      if (const auto v = pair_as_real(pair)) {
        if (!in_block) {
          ensure_format(reading);
          cell.text_height = *v;
          // The height is held in both the cell and its format, and the two are set together here
          // as in ensure_format.
          cell.format->text_height = *v;
        } else if (keeps_data(reading)) {
          value.number = *v;
        }
      }
      return true;
    case 144: take_real(pair, cell.block_scale); return true;
    case 145: take_real(pair, cell.rotation); return true;
    case 170:
      ensure_format(reading);
      if (const auto v = pair_as_int16(pair)) cell.alignment = *v;
      return true;
    case 172:
      // Only the low byte is kept, so 257 is stored as 1.
      if (const auto v = pair_as_int16(pair)) cell.flags = static_cast<std::uint8_t>(*v & 0xFF);
      return true;
    case 173:
      if (const auto v = pair_as_int16(pair)) cell.merged = *v != 0;
      return true;
    case 174:
      if (const auto v = pair_as_int16(pair)) cell.autofit = *v != 0;
      return true;
    case 175:
      if (const auto v = pair_as_int16(pair)) cell.column_span = *v;
      return true;
    case 176:
      if (const auto v = pair_as_int16(pair)) cell.row_span = *v;
      return true;
    case 177:
      // Writes the same field as a 91 outside a value block; whichever comes last stands.
      if (const auto v = pair_as_int16(pair)) cell.override_flags = *v;
      return true;
    case 178:
      if (const auto v = pair_as_int16(pair)) cell.virtual_edge_flag = *v;
      return true;
    case 179:
      // Ends the wait for an attribute value, so a following 300 is taken as the value's format.
      reading.pending_attribute.reset();
      return true;
    case 275: case 276: case 278: case 279:
      ensure_format(reading);
      if (const auto weight = line_weight_of_pair(pair)) cell.borders[border_of_code(pair.code)].line_weight = *weight;
      return true;
    case 283:
      ensure_format(reading);
      // The sense is inverted: a 0 means no background fill, another number means there is one.
      if (const auto v = pair_as_int16(pair)) cell.format->background_fill_none = *v == 0;
      return true;
    case 285: case 286: case 288: case 289:
      ensure_format(reading);
      if (const auto v = pair_as_int16(pair)) cell.borders[border_of_code(pair.code)].visible = *v != 0;
      return true;
    case 300:
      if (!reading.has_content) {
        reading.pending_attribute.reset();
        return true;
      }
      // The first 300 after a 331 is that attribute's value; the next one, with nothing pending,
      // is the format string.
      if (reading.pending_attribute) {
        if (*reading.pending_attribute < reading.attributes.size()) {
          reading.attributes[*reading.pending_attribute].value = pair.text;
        }
        reading.pending_attribute.reset();
      } else {
        value.format = pair.text;
      }
      return true;
    case 301:
      ensure_content(reading);
      // The block starts from an empty value, so text or numbers read before the 301 are
      // discarded. The field handle and attributes live outside `value` and survive.
      value = TableCellValue{};
      if (!reading.has_field) reading.content_kind = 1;
      reading.value_block_open = true;
      return true;
    case 302:
      // The unit type comes from group 94, so it can hold back this string only if the 94 was read
      // first.
      if (in_block && reading.has_content && value.unit_type != 12) value.value_string = pair.text;
      return true;
    case 304:
      // Only the flag changes; the value read in the block stays for finish_table_cell.
      reading.value_block_open = false;
      return true;
    case 310:
      if (!in_block) return false;
      if (keeps_data(reading)) append_hex_bytes(value.data_bytes, pair.text);
      return true;
    case 330:
      if (!in_block) return false;
      if (const auto handle = pair_handle_value(pair)) value.handle = *handle;
      return true;
    case 331:
      ensure_content(reading);
      if (const auto handle = pair_handle_value(pair)) {
        TableCellAttribute attribute;
        attribute.attdef_handle = *handle;
        attribute.index = static_cast<std::int16_t>(std::min<std::size_t>(reading.attributes.size(), 32767));
        // Taken before the push_back, so the size is the new element's position: with two
        // attributes present, the third gets 2. The stored index is capped at 32767 to fit 16
        // bits, while the pending position is not.
        reading.pending_attribute = reading.attributes.size();
        reading.attributes.push_back(std::move(attribute));
      }
      return true;
    case 340:
      ensure_content(reading);
      if (const auto handle = pair_handle_value(pair)) reading.block_record = *handle;
      reading.content_kind = 4;
      return true;
    case 344:
      ensure_content(reading);
      if (const auto handle = pair_handle_value(pair)) reading.field_handle = *handle;
      // A handle of 0 counts as no field, and finish_table_cell then files none.
      reading.has_field = reading.field_handle != 0;
      reading.content_kind = 2;
      return true;
    default:
      return false;
  }
}

// Empties the reading, which must not be used afterwards. A cell without content groups comes back
// with just its flags, spans and format.
TableCell finish_table_cell(TableCellReading&& reading) {
  TableCell cell = std::move(reading.cell);
  if (!reading.has_content) return cell;
  CellContent content;
  // A copy, because the value is moved into the cell further down.
  content.value = reading.value;
  content.has_block_reference = reading.content_kind == 4 ? 1 : 0;
  content.text_height = 0.18;
  // The last group to set the kind decides: a 340 followed by text ends as a text cell, and its
  // block record is not filed.
  if (reading.content_kind == 4) {
    cell.block_handle = reading.block_record;
  } else {
    // Tests `has_field` rather than the kind, since text after a 344 changes the kind to 1 but the
    // field must still be filed.
    if (reading.has_field) cell.field_handle = reading.field_handle;
    // Must come before the move on the next line, which may leave the text empty.
    cell.text = reading.value.text;
    cell.value = std::move(reading.value);
  }
  cell.attributes = std::move(reading.attributes);
  cell.contents.push_back(std::move(content));
  return cell;
}

}  // namespace kestrand
