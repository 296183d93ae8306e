/*
 * Folds bytes into a 16-bit register, eight at a time and then singly, with tables built at
 * compile time.
 */
#include "io/dwg/dwg_crc.h"

#include <array>

namespace kestrand {

namespace {

constexpr std::array<std::uint16_t, 256> make_table() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i;
    // Bits leave from the low end; entry 1, for example, ends as 0xC0C1.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
    table[i] = static_cast<std::uint16_t>(crc);
  }
  return table;
}

constexpr std::array<std::uint16_t, 256> kTable = make_table();

// kSlices[k][i]: the table entry of byte i followed by k zero bytes, so that
// eight bytes fold into the register at once.
constexpr std::array<std::array<std::uint16_t, 256>, 8> make_slices() {
  std::array<std::array<std::uint16_t, 256>, 8> slices{};
  slices[0] = kTable;
  for (std::size_t k = 1; k < 8; ++k) {
    for (unsigned i = 0; i < 256; ++i) {
      const unsigned previous = slices[k - 1][i];
      slices[k][i] = static_cast<std::uint16_t>((previous >> 8) ^ kTable[previous & 0xFF]);
    }
  }
  return slices;
}

constexpr std::array<std::array<std::uint16_t, 256>, 8> kSlices = make_slices();

}  // namespace

std::uint16_t dwg_crc16(std::span<const std::uint8_t> bytes, std::uint16_t seed) {
  unsigned crc = seed;
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  for (; n >= 8; n -= 8, p += 8) {
    // The register is 16 bits wide, so it mixes with the first two bytes only.
    const unsigned low = (crc ^ p[0]) & 0xFF;
    const unsigned high = ((crc >> 8) ^ p[1]) & 0xFF;
    // p[0] has seven bytes after it, hence slice 7, down to slice 0 for p[7].
    crc = kSlices[7][low] ^ kSlices[6][high] ^ kSlices[5][p[2]] ^ kSlices[4][p[3]] ^ kSlices[3][p[4]] ^
          kSlices[2][p[5]] ^ kSlices[1][p[6]] ^ kSlices[0][p[7]];
  }
  // Handles the last 0 to 7 bytes; empty input returns the seed, so passing a result as seed
  // continues over the next span.
  for (; n > 0; --n, ++p) crc = (crc >> 8) ^ kTable[(crc ^ *p) & 0xFF];
  return static_cast<std::uint16_t>(crc);
}

}  // namespace kestrand
