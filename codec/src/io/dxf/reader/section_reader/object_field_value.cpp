// The FIELD value block reader.
#include "io/dxf/reader/section_reader/object_field_value.h"

#include <variant>

#include "document/dwg_version.h"
#include "io/dxf/dxf_pair.h"
#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "support/strict_int.h"

namespace kestrand {
namespace {

// A signed 32-bit decimal on the text as stored (optional sign, digits
// only); 0 when it does not parse.
std::int32_t int_or_zero(std::string_view text) {
  const auto parsed = parse_int32_strict(text);
  return std::holds_alternative<std::int32_t>(parsed) ? std::get<std::int32_t>(parsed) : 0;
}

double real_or_zero(std::string_view text) { return parse_double_value(text).value_or(0.0); }

// True for a power of two no greater than `highest`. Zero needs its own test because 0 & (0 - 1)
// is 0 as well.
bool single_bit_in(std::uint32_t value, std::uint32_t highest) {
  return value != 0 && (value & (value - 1)) == 0 && value <= highest;
}

}  // namespace

CellValue read_field_value(PairCursor& cursor, std::uint8_t version) {
  CellValue value;
  const bool from_ac1021 = version >= static_cast<std::uint8_t>(DwgVersion::AC1021);
  if (from_ac1021) {
    if (const CollectedPair* p = cursor.at(93)) value.flags = static_cast<std::uint32_t>(int_or_zero(p->text));
  }
  const CollectedPair* type = cursor.scan(90);
  // Without a 90 the value keeps its defaults, apart from flags already read, and no later group
  // is looked for.
  if (!type) return value;
  value.raw_data_type = static_cast<std::uint32_t>(int_or_zero(type->text));
  // The raw type is kept beside the checked kind: a type of 3 stays 3 in raw_data_type, while
  // data_kind becomes 0.
  value.data_kind = single_bit_in(value.raw_data_type, 512) ? static_cast<std::uint16_t>(value.raw_data_type) : 0;
  // From AC1021 on, bit 1 of the flags skips the data groups, but the unit, format and text groups
  // below are still read. Older versions read no flags, so their data groups are always tried.
  if (!(from_ac1021 && (value.flags & 1) != 0)) {
    switch (value.raw_data_type) {
      case 0:
      case 1:
        if (const CollectedPair* p = cursor.scan(91)) value.number = int_or_zero(p->text);
        break;
      case 2:
        if (const CollectedPair* p = cursor.scan(140)) value.number = real_or_zero(p->text);
        break;
      case 4:
      case 512:
        if (const CollectedPair* p = cursor.scan(1)) value.text = p->text;
        break;
      case 8:
        // The 92 size is stored as given; the bytes come from however many 310 pairs follow,
        // appended in order.
        if (const CollectedPair* p = cursor.scan(92)) value.data_size = int_or_zero(p->text);
        while (const CollectedPair* p = cursor.at(310)) append_hex_bytes(value.bytes, p->text);
        break;
      case 16:
      case 32:
        if (const CollectedPair* p = cursor.at(92)) value.data_size = int_or_zero(trim_white_space(p->text));
        if (const CollectedPair* p = cursor.at(11)) value.point.x = real_or_zero(p->text);
        if (const CollectedPair* p = cursor.at(21)) value.point.y = real_or_zero(p->text);
        // Types 16 and 32 share the x and y reads; a type 16 point keeps its default z.
        if (value.raw_data_type == 32) {
          if (const CollectedPair* p = cursor.at(31)) value.point.z = real_or_zero(p->text);
        }
        break;
      case 64:
        if (const CollectedPair* p = cursor.scan(330)) value.object_handle = parse_hex_u64(p->text);
        break;
      default: break;
    }
  }
  if (!from_ac1021) return value;
  if (const CollectedPair* p = cursor.at(94)) {
    value.raw_unit_type = static_cast<std::uint32_t>(int_or_zero(p->text));
    value.unit_kind = single_bit_in(value.raw_unit_type, 32) ? static_cast<std::uint8_t>(value.raw_unit_type) : 0;
  }
  if (const CollectedPair* p = cursor.at(300)) value.format = p->text;
  // The raw unit type is compared because 12 is 8 + 4, two bits, so unit_kind is 0 for it.
  if (value.raw_unit_type != 12) {
    if (const CollectedPair* p = cursor.at(302)) value.value_text = p->text;
  }
  // Called just to move the cursor past a 304; its text is not used.
  cursor.at(304);
  return value;
}

}  // namespace kestrand
