/*
 * Turns pair values into typed numbers and coordinate pairs into points; the integer views give an
 * empty optional for a value out of range.
 */
#include "io/dxf/reader/section_reader/placeholder_group_values.h"

#include <limits>

namespace kestrand {

std::optional<std::int32_t> parse_decimal_value(std::string_view text) {
  const std::optional<std::int64_t> value = parse_int64_value(text);
  if (!value) return std::nullopt;
  if (*value >= std::numeric_limits<std::int32_t>::min() && *value <= std::numeric_limits<std::int32_t>::max()) {
    return static_cast<std::int32_t>(*value);
  }
  // Unsigned 32-bit text keeps its bit pattern: 4294967295 becomes -1, while 4294967296 and
  // -2147483649 give none.
  if (*value > 0 && *value <= 4294967295LL) return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
  return std::nullopt;
}

LineWeight line_weight_from_number(std::int16_t number) { return LineWeight::from_dxf(number); }

std::optional<double> pair_as_real(const DxfPair& pair) { return pair.value.as_double(); }

std::optional<std::int16_t> pair_as_int16(const DxfPair& pair) {
  if (const auto b = pair.value.as_bool()) return static_cast<std::int16_t>(*b ? 1 : 0);
  const auto v = pair.value.as_int();
  if (!v || *v < -32768 || *v > 32767) return std::nullopt;
  return static_cast<std::int16_t>(*v);
}

// Has no unsigned fallback as parse_decimal_value does, so 4294967295 gives none here.
std::optional<std::int32_t> pair_as_int32(const DxfPair& pair) {
  if (const auto b = pair.value.as_bool()) return *b ? 1 : 0;
  const auto v = pair.value.as_int();
  if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*v);
}

std::optional<std::uint64_t> pair_as_handle(const DxfPair& pair) { return pair_handle_value(pair); }

// The first accepted pair fixes the slot; a pair of another point is refused and changes nothing,
// which tells the caller that this point has ended.
bool PointAccumulator::accept(const DxfPair& pair) {
  const std::optional<PointAxis> axis = coordinate_axis_of_code(pair.code);
  const std::optional<std::uint8_t> index = point_index_of_code(pair.code);
  if (!axis || !index) return false;
  if (slot && *slot != *index) return false;
  slot = *index;
  // A value that is not a number leaves the coordinate as it was, yet the pair still counts as
  // accepted. A repeated axis overwrites the earlier value.
  if (const auto v = pair.value.as_double()) {
    if (*axis == PointAxis::X) x = *v;
    if (*axis == PointAxis::Y) y = *v;
    if (*axis == PointAxis::Z) z = *v;
  }
  return true;
}

std::optional<Vector3> PointAccumulator::finish() const {
  // Only z may be missing: x 2 and y 3 give (2, 3, 0).
  if (!x || !y) return std::nullopt;
  return Vector3{*x, *y, z.value_or(0.0)};
}

}  // namespace kestrand
