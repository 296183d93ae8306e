// The 16-bit check value of DWG sections: CRC-16/ARC (reflected polynomial
// 0xA001), computed a byte at a time from a table, with a caller-given start
// value (0xC0C1 for the classes and header sections).
#pragma once

#include <cstdint>
#include <span>

namespace kestrand {

std::uint16_t dwg_crc16(std::span<const std::uint8_t> bytes, std::uint16_t seed);

}  // namespace kestrand
