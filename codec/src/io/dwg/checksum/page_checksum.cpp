#include "io/dwg/checksum/page_checksum.h"

#include <algorithm>

namespace kestrand {

std::uint32_t page_checksum(std::uint32_t seed, std::span<const std::uint8_t> bytes) {
  // 5552 bytes is the longest run after which the sums still fit in 32 bits.
  constexpr std::size_t kBlock = 5552;
  constexpr std::uint32_t kModulus = 65521;
  std::uint32_t low = seed & 0xFFFF;
  std::uint32_t high = seed >> 16;
  for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
    const std::size_t end = std::min(bytes.size(), at + kBlock);
    for (std::size_t i = at; i < end; ++i) {
      low += bytes[i];
      high += low;
    }
    low %= kModulus;
    high %= kModulus;
  }
  return (high << 16) | low;
}

}  // namespace kestrand
