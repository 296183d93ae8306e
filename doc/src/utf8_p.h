// UTF-8 walking helpers of the document model.
#pragma once

#include <cstdint>
#include <string_view>

#include "vorn/base/utf8.h"

namespace vorn::doc::utf8 {

// Decodes the code point at text[pos]; returns its length (at least 1). A
// malformed byte decodes as U+FFFD of length 1.
inline std::size_t decode(std::string_view text, std::size_t pos, char32_t& out) {
  const std::size_t len = utf8_decode_at(text, pos, out);
  if (len == 0) {
    out = 0xFFFD;
    return 1;
  }
  return len;
}

// The number of code points: bytes that are not continuation bytes.
inline std::size_t count_scalars(std::string_view text) {
  std::size_t n = 0;
  for (char ch : text) n += (static_cast<std::uint8_t>(ch) & 0xC0) != 0x80;
  return n;
}

}  // namespace vorn::doc::utf8
