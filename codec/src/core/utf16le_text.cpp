#include "core/utf16le_text.h"

#include "vorn/base/utf8.h"

namespace kestrand {

std::string decode_utf16le_units(std::span<const std::uint8_t> bytes, bool keep_nuls) {
  std::string out;
  out.reserve(bytes.size());
  const std::size_t count = bytes.size() / 2;
  auto unit = [&bytes](std::size_t i) -> char32_t { return bytes[2 * i] | (bytes[2 * i + 1] << 8); };
  for (std::size_t i = 0; i < count; ++i) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < count && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
        ++i;
      } else {
        c = 0xFFFD;
      }
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c != 0 || keep_nuls) vorn::utf8_append(out, c);
  }
  return out;
}

}  // namespace kestrand
