// The CRC-16 of DWG structures (reflected polynomial 0xA001) against its
// published check value and against the polynomial worked bit by bit, over
// lengths that end on and between eight-byte steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "io/dwg/dwg_crc.h"

namespace kestrand {
namespace {

std::uint16_t crc_bit_by_bit(const std::vector<std::uint8_t>& bytes, std::uint16_t seed) {
  unsigned crc = seed;
  for (const std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
  }
  return static_cast<std::uint16_t>(crc);
}

TEST(DwgCrc16, CheckValueAndEveryLengthAgainstThePolynomial) {
  const std::vector<std::uint8_t> check{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(dwg_crc16(check, 0), 0xBB3D);
  std::vector<std::uint8_t> data;
  for (int i = 0; i < 70; ++i) data.push_back(static_cast<std::uint8_t>(i * 37 + 11));
  for (const std::uint16_t seed : {std::uint16_t{0}, std::uint16_t{0xC0C1}, std::uint16_t{0xFFFF}}) {
    for (std::size_t length = 0; length <= data.size(); ++length) {
      const std::vector<std::uint8_t> head(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length));
      EXPECT_EQ(dwg_crc16(head, seed), crc_bit_by_bit(head, seed)) << "seed " << seed << " length " << length;
    }
  }
}

}  // namespace
}  // namespace kestrand
