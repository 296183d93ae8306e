// Typed cell values of table records: ACAD_TABLE cells, table content and
// table styles, in the order the DWG value reader takes them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/code_page.h"
#include "io/dwg/dwg_stream_writers/object_writer/table_cell_style_writer.h"
#include "vorn/base/utf8.h"

namespace kestrand {

namespace {

// The raw word when it is one of the single bits up to `highest`, else 0.
std::uint32_t implied_kind(std::uint32_t raw, std::uint32_t highest) {
  // raw & (raw - 1) clears the lowest set bit, so it is 0 for a single bit: 8 & 7 gives 0 and
  // returns 8, while 12 & 11 gives 8 and returns 0.
  return raw != 0 && raw <= highest && (raw & (raw - 1)) == 0 ? raw : 0;
}

// A value read from a file writes its raw word back while its kind is the one
// that word implies; a changed kind writes the kind.
std::uint32_t written_word(std::uint32_t kind, std::uint32_t raw, std::uint32_t highest) {
  // With a highest bit of 512, raw 12 implies kind 0: a value still of kind 0 writes 12 back, one
  // changed to kind 4 writes 4.
  return kind == implied_kind(raw, highest) ? raw : kind;
}

// The limits are tested before the cast because converting an out-of-range double to an integer is
// undefined. NaN would pass both comparisons, so it is caught first. Fractions drop toward zero:
// -2.7 gives -2.
std::int32_t cell_value_long(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(std::trunc(value));
}

// The type passed in is the word already written, not the value's data_kind, so the data match
// what was announced. A combined word such as 12 matches no case and writes no data.
void write_value_data(DwgObjectWriter& writer, const CellValue& value, std::uint32_t type) {
  BitWriter& m = writer.main();
  switch (type) {
    case 0:
    case 1: m.write_bit_long(cell_value_long(value.number)); return;
    case 2: m.write_bit_double(value.number); return;
    case 4:
    case 512: write_cell_value_string(writer, value.text); return;
    case 8: {
      const std::size_t count = std::min<std::size_t>(value.bytes.size(), std::numeric_limits<std::int32_t>::max());
      m.write_bit_long(static_cast<std::int32_t>(count));
      m.write_raw_bytes(std::span(value.bytes.data(), count));
      return;
    }
    case 16:
      // Without a stored size the length is 16, two raw doubles of 8 bytes.
      m.write_bit_long(value.data_size > 0 ? value.data_size : 16);
      m.write_raw_double(value.point.x);
      m.write_raw_double(value.point.y);
      return;
    case 32:
      m.write_bit_long(value.data_size > 0 ? value.data_size : 24);
      m.write_raw_double(value.point.x);
      m.write_raw_double(value.point.y);
      m.write_raw_double(value.point.z);
      return;
    case 64: writer.handles().write_handle_reference(4, value.object_handle.value_or(0)); return;
    default: return;
  }
}

}  // namespace

void write_cell_value_string(DwgObjectWriter& writer, std::string_view text) {
  BitWriter& m = writer.main();
  if (writer.version_class < 4) {
    const std::vector<std::uint8_t> bytes = encode_code_page_text(text, writer.code_page);
    // The length includes the terminator: "abc" gives 4.
    m.write_bit_long(static_cast<std::int32_t>(bytes.size() + 1));
    m.write_raw_bytes(bytes);
    m.write_raw_char(0);
    return;
  }
  const std::u16string units = vorn::utf8_to_u16(text);
  // The length is in bytes, not units: "abc" gives 3 * 2 + 2 = 8, and an empty string gives 2.
  m.write_bit_long(static_cast<std::int32_t>(units.size() * 2 + 2));
  for (const char16_t unit : units) m.write_raw_short(static_cast<std::int16_t>(unit));
  m.write_raw_short(0);
}

void write_table_cell_value(DwgObjectWriter& writer, const CellValue& value, bool general_allowed) {
  BitWriter& m = writer.main();
  const bool current_form = writer.version_class >= 4;
  if (current_form) m.write_bit_long(static_cast<std::int32_t>(value.flags));
  std::uint32_t type = written_word(value.data_kind, value.raw_data_type, 512);
  // The bit is cleared before the type goes out, so the word and the data chosen from it agree.
  if (!general_allowed) type &= ~512u;
  m.write_bit_long(static_cast<std::int32_t>(type));
  // Flag bit 0 leaves the data out, but only in the current form. The older form does not write
  // the flags, so there the data step runs whatever they hold.
  if (!current_form || (value.flags & 1u) == 0) write_value_data(writer, value, type);
  if (!current_form) return;
  const std::uint32_t unit = written_word(value.unit_kind, value.raw_unit_type, 32);
  m.write_bit_long(static_cast<std::int32_t>(unit));
  writer.text().write_variable_text(value.format);
  // A unit word of 12 ends the value after its format string. It is no single bit, so it can come
  // from a raw word kept for unit kind 0.
  if (unit != 12) writer.text().write_variable_text(value.value_text);
}

}  // namespace kestrand
