// UTF-8 walking helpers of the document model.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorn::doc::utf8 {

// Decodes the code point at text[pos]; returns its length (at least 1). A
// malformed byte decodes as U+FFFD of length 1.
inline std::size_t decode(std::string_view text, std::size_t pos, char32_t& out) {
  const auto b0 = static_cast<std::uint8_t>(text[pos]);
  if (b0 < 0x80) {
    out = b0;
    return 1;
  }
  std::size_t len = 0;
  char32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    out = 0xFFFD;
    return 1;
  }
  if (pos + len > text.size()) {
    out = 0xFFFD;
    return 1;
  }
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<std::uint8_t>(text[pos + i]);
    if ((b & 0xC0) != 0x80) {
      out = 0xFFFD;
      return 1;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  out = cp;
  return len;
}

// The number of code points: bytes that are not continuation bytes.
inline std::size_t count_scalars(std::string_view text) {
  std::size_t n = 0;
  for (char ch : text) n += (static_cast<std::uint8_t>(ch) & 0xC0) != 0x80;
  return n;
}

}  // namespace vorn::doc::utf8
