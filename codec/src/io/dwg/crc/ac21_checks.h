// The check values of AC1021 (R2007) files: two 64-bit CRCs (the ECMA-182
// polynomial, most significant bit first, and the reflected 0xAD93D23594C935A9
// one), the CRC of the file-header metadata, a seeded Adler-style 32-bit sum
// and the CRC of a data page. All of them read their input in "check order":
// each whole 8-byte block's four 16-bit words reversed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kestrand {

// 8-byte blocks b0..b7 become b6 b7 b4 b5 b2 b3 b0 b1; a last block of 4 to 7
// bytes becomes b2 b3 b0 b1 and the rest; one of 1 to 3 bytes stays as it is.
std::vector<std::uint8_t> reorder_crc_input(std::span<const std::uint8_t> data);

// Register NOT seed, ECMA table, result inverted; empty data gives the seed.
std::uint64_t crc64_update(std::uint64_t seed, std::span<const std::uint8_t> data);
// Register NOT seed, reflected table, result not inverted.
std::uint64_t crc64_update_reflected(std::uint64_t seed, std::span<const std::uint8_t> data);
// The CRC of the 0x110-byte metadata block with its own last eight bytes as
// zero. The block must hold at least 0x110 bytes.
std::uint64_t metadata_crc64(std::span<const std::uint8_t> block);
// The start value comes from the data length and the seed through one
// linear-congruential step.
std::uint32_t seeded_adler32(std::uint32_t seed, std::span<const std::uint8_t> data);
// The reflected CRC with a seed derived from the data length plus base.
std::uint64_t ac21_page_crc(std::span<const std::uint8_t> data, std::uint64_t base);

}  // namespace kestrand
