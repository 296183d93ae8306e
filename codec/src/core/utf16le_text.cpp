/*
 * Turns UTF-16, given as little-endian bytes or as code units, into UTF-8 through one shared
 * decoder that replaces unpaired surrogates with U+FFFD instead of failing.
 */
#include "core/utf16le_text.h"

#include "vorn/base/utf8.h"

namespace kestrand {

namespace {

// `count` units given by `unit(i)` to UTF-8; NULs dropped unless kept.
template <class UnitAt>
std::string decode_units(std::size_t count, const UnitAt& unit, bool keep_nuls) {
  std::string out;
  out.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < count && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
        // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The low half is then
        // skipped, or it would be decoded again as unpaired.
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

}  // namespace

// An odd last byte is ignored by the halved count.
std::string decode_utf16le_units(std::span<const std::uint8_t> bytes, bool keep_nuls) {
  auto unit = [&bytes](std::size_t i) -> char32_t { return bytes[2 * i] | (bytes[2 * i + 1] << 8); };
  return decode_units(bytes.size() / 2, unit, keep_nuls);
}

std::string string_from_utf16_lossy(std::span<const char16_t> units) {
  auto unit = [&units](std::size_t i) -> char32_t { return units[i]; };
  return decode_units(units.size(), unit, true);
}

}  // namespace kestrand
