// Group-value primitives of the codec's DXF readers.
#include "io/dxf/reader/section_reader/group_values.h"

#include <limits>

#include "vorn/base/numbers.h"
#include "vorn/base/text.h"

namespace kestrand {

// A text that fails to parse and a text of plain 0 give the same result, so a caller cannot tell
// them apart; " +1F " gives 31.
std::uint64_t parse_hex_u64(std::string_view text) {
  // The shared parser takes one optional "+" and refuses a lone sign, a minus,
  // any other character and values wider than 64 bits.
  return vorn::parse_hex_uint64(trim_white_space(text)).value_or(0);
}

std::optional<std::int32_t> parse_decimal_value(std::string_view text) {
  const auto value = vorn::parse_int64(trim_white_space(text));
  if (!value) return std::nullopt;
  if (*value >= std::numeric_limits<std::int32_t>::min() && *value <= std::numeric_limits<std::int32_t>::max()) {
    return static_cast<std::int32_t>(*value);
  }
  // The unsigned half wraps to the signed number with the same bits: 4294967295 becomes -1 and
  // 2147483648 becomes -2147483648.
  if (*value > std::numeric_limits<std::int32_t>::max() && *value <= 0xFFFFFFFFll) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
  }
  return std::nullopt;
}

void append_hex_bytes(std::vector<std::uint8_t>& buffer, std::string_view text) {
  const std::string_view digits = trim_white_space(text);
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    const int high = vorn::hex_digit_value(digits[i]);
    const int low = vorn::hex_digit_value(digits[i + 1]);
    // The step stays at two characters after a bad pair, so later bytes keep their alignment:
    // "4G1F0" appends just 0x1F, as "4G" is dropped and the last "0" has no partner.
    if (high < 0 || low < 0) continue;
    buffer.push_back(static_cast<std::uint8_t>((high << 4) | low));
  }
}

CadColor color_from_raw_value(std::uint32_t value) {
  const std::uint32_t method = value >> 24;
  const auto low = static_cast<std::uint8_t>(value & 0xFFu);
  switch (method) {
    case 0xC0: return CadColor::by_layer();
    case 0xC1: return CadColor::by_block();
    case 0xC2: return CadColor::from_rgb24(value & 0xFFFFFFu);
    // Index 0 stands for ByBlock, so it must not become an index colour; 0xC3000007 gives index 7.
    case 0xC3: return low == 0 ? CadColor::by_block() : CadColor::index(low);
    case 0xC8: return CadColor::special();
    default: break;
  }
  // With no known method byte the whole value is taken as a colour number first: 0 and 256 are the
  // two inherited colours, 1 to 255 an index. Larger values, such as 0x00FF8000, fall through to
  // true colour.
  if (value == 0) return CadColor::by_block();
  if (value == 256) return CadColor::by_layer();
  if (value <= 255) return CadColor::index(low);
  return CadColor::from_rgb24(value & 0xFFFFFFu);
}

std::optional<double> pair_as_real(const DxfPair& pair) { return pair.value.as_double(); }

std::optional<std::int16_t> pair_as_int16(const DxfPair& pair) {
  if (pair.value.is_bool()) return static_cast<std::int16_t>(pair.value.detail != 0 ? 1 : 0);
  if (!pair.value.is_int()) return std::nullopt;
  const std::int64_t v = pair.value.integer;
  // The range test comes before the cast so that 40000 gives none instead of wrapping to a
  // negative number.
  if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max()) return std::nullopt;
  return static_cast<std::int16_t>(v);
}

std::optional<std::int32_t> pair_as_int32(const DxfPair& pair) {
  if (pair.value.is_bool()) return pair.value.detail != 0 ? 1 : 0;
  if (!pair.value.is_int()) return std::nullopt;
  const std::int64_t v = pair.value.integer;
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

std::optional<std::uint64_t> pair_as_handle(const DxfPair& pair) { return pair_handle_value(pair); }

LineWeight line_weight_from_number(std::int16_t number) {
  switch (number) {
    case -1: return LineWeight::by_layer();
    case -2: return LineWeight::by_block();
    case -3: return LineWeight::by_default();
    default: return LineWeight::of(number);
  }
}

std::optional<CadColor> true_color_from_raw_value(const DxfPair& pair) {
  if (!pair.value.is_int()) return std::nullopt;
  const std::int64_t v = pair.value.integer;
  // Negative numbers are let in because a writer may store the 32-bit value as signed; the cast
  // wraps modulo 2^32, so -1 gives the colour 0xFFFFFF.
  if (v < std::numeric_limits<std::int32_t>::min() || v > 0xFFFFFFFFll) return std::nullopt;
  return CadColor::from_rgb24(static_cast<std::uint32_t>(v) & 0xFFFFFFu);
}

CadTransparency transparency_from_raw_value(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  const std::uint32_t method = bits >> 24;
  const auto low = static_cast<std::uint8_t>(bits & 0xFFu);
  // The stored alpha runs opposite to the transparency amount, hence the subtraction: a low byte
  // of 255 gives 0, and 229 gives 26.
  if (method == 2 || method == 3) return CadTransparency::value(static_cast<std::uint8_t>(255u - low));
  if (method == 1) return CadTransparency{CadTransparency::Kind::ByBlock, low};
  return CadTransparency{CadTransparency::Kind::ByLayer, low};
}

bool PointAccumulator::accept(const DxfPair& pair) {
  const auto axis = coordinate_axis_of_code(pair.code);
  if (!axis) return false;
  const auto slot = point_index_of_code(pair.code);
  // The refusal happens before any member changes, so the caller can hand the same pair to another
  // accumulator or field.
  if (slot_ && slot_ != slot) return false;
  slot_ = slot;
  if (const auto value = pair_as_real(pair)) {
    switch (*axis) {
      case PointAxis::X: x_ = *value; break;
      case PointAxis::Y: y_ = *value; break;
      case PointAxis::Z: z_ = *value; break;
    }
  }
  return true;
}

std::optional<Vector3> PointAccumulator::finish() const {
  if (!x_ || !y_) return std::nullopt;
  return Vector3(*x_, *y_, z_.value_or(0.0));
}

}  // namespace kestrand
