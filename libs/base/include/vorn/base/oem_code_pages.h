// The IBM PC (OEM) single-byte code pages 437, 720, 737, 775, 850, 852, 855,
// 857, 860, 861, 863, 864, 865 and 869: one static table per page for the
// bytes 0x80-0xFF; bytes below 0x80 are ASCII. Each caller chooses what an
// undefined byte reads as.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vorn {

struct OemCodePage {
  std::uint16_t number = 0;
  std::array<char16_t, 128> high{};  // entry = byte - 0x80; 0 where the page defines nothing
};

// The page of that number, or null for a page without a table.
const OemCodePage* find_oem_code_page(std::uint16_t number);
// Every page, in increasing number.
std::span<const OemCodePage> oem_code_pages();

// The character of a byte: the byte itself below 0x80, else the page's entry,
// or `undefined` where the page has none.
constexpr char32_t oem_decode_byte(const OemCodePage& page, std::uint8_t byte, char32_t undefined) {
  if (byte < 0x80) return byte;
  const char16_t c = page.high[byte - 0x80];
  return c == 0 ? undefined : static_cast<char32_t>(c);
}

// The byte (0x80-0xFF) that the page gives the character, or 0 when it has none
// (characters below U+0080 are the caller's: they are their own byte).
std::uint8_t oem_encode_char(const OemCodePage& page, char32_t c);

}  // namespace vorn
