/*
 * Reads a window of at most two characters as one hexadecimal byte.
 */
#include "support/hex_byte.h"

#include "vorn/base/text.h"

namespace kestrand {

std::optional<std::uint8_t> hex_byte_at(std::string_view text, std::size_t i) {
  if (i >= text.size()) return std::uint8_t{0};
  std::string_view window = text.substr(i, 2);
  // Without this test a lone "+" would be stripped to an empty window and read as 0.
  if (window == "+" || window == "-") return std::nullopt;
  if (window.front() == '+') window.remove_prefix(1);
  unsigned value = 0;
  for (const char c : window) {
    const int digit = vorn::hex_digit_value(c);
    if (digit < 0) return std::nullopt;  // also every byte of a multi-byte character
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<std::uint8_t>(value);
}

}  // namespace kestrand
