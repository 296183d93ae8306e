// The 32-bit checksum of the paged file layouts' page headers and page data:
// two running 16-bit sums reduced modulo 65521 every 5552 bytes.
#pragma once

#include <cstdint>
#include <span>

namespace kestrand {

// Continuing a checksum over a second buffer means passing the first result as seed.
std::uint32_t page_checksum(std::uint32_t seed, std::span<const std::uint8_t> bytes);

}  // namespace kestrand
