// The pieces of the tag reader that every DXF reader of the project shares:
// the group code of a code line and the hexadecimal text of binary-chunk
// bytes. The viewer's tokenizers and the codec's pair streams both read
// through them, so a code line or a chunk reads the same everywhere.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "vorn/dxf/tag.h"

namespace vorn::dxf {

// The code line without leading and trailing Unicode White_Space. ASCII
// white space (the padding of right-aligned group codes) goes first, and only
// ends outside ASCII are looked at as Unicode.
inline std::string_view trim_code_line(std::string_view text) {
  const auto ascii_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && ascii_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && ascii_space(text.back())) text.remove_suffix(1);
  if (text.empty()) return text;
  if (static_cast<std::uint8_t>(text.front()) < 0x80 && static_cast<std::uint8_t>(text.back()) < 0x80) return text;
  return trim_text(text);
}

// The group code of an already trimmed code line: an optional sign and ASCII
// digits within the signed 32-bit range; none for anything else (an empty
// line, a lone sign, another character, overflow).
inline std::optional<std::int32_t> parse_trimmed_group_code(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// The group code of a code line as read (trimmed first).
inline std::optional<std::int32_t> parse_dxf_group_code(std::string_view code_line) {
  return parse_trimmed_group_code(trim_code_line(code_line));
}

// Two upper-case hexadecimal digits per byte, appended to `out`.
inline void append_dxf_hex(std::string& out, std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out.reserve(out.size() + 2 * bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 15]);
  }
}

}  // namespace vorn::dxf
