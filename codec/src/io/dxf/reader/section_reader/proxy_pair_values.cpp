/*
 * Turns raw proxy values into consistent ones: sizes without negatives, a drawing format that
 * agrees with its halves, and a tail length within the data.
 */
#include "io/dxf/reader/section_reader/proxy_pair_values.h"

#include <algorithm>
#include <optional>

namespace kestrand {

std::uint32_t proxy_declared_size(const DxfPair& pair) {
  const std::optional<std::int64_t> value = pair.value.as_int();
  return value && *value > 0 ? static_cast<std::uint32_t>(*value) : 0;
}

void reconcile_proxy_drawing_format(std::int32_t& low_half, std::int32_t& high_half, std::int32_t& drawing_format) {
  if (low_half != 0 || high_half != 0) {
    // The mask stops a negative low half from spilling into the high one: halves 1 and 2 give
    // 65538.
    drawing_format = static_cast<std::int32_t>((static_cast<std::uint32_t>(high_half) << 16) +
                                               (static_cast<std::uint32_t>(low_half) & 0xFFFFu));
  } else {
    low_half = static_cast<std::int32_t>(static_cast<std::uint32_t>(drawing_format) & 0xFFFFu);
    // Sign-extended, unlike the low half: format -1 splits into 65535 and -1.
    high_half = static_cast<std::int16_t>(static_cast<std::uint32_t>(drawing_format) >> 16);
  }
}

std::size_t proxy_string_tail_bytes(std::uint64_t string_bits, std::size_t size) {
  // 17 bits need 3 bytes, but a size of 2 gives 2.
  return static_cast<std::size_t>(std::min<std::uint64_t>((string_bits + 7) / 8, size));
}

}  // namespace kestrand
