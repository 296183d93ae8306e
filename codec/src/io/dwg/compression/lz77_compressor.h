// The LZ77 stream of R2004-layout DWG files (the data pages of compressed
// sections, the section map and the page map): literal runs and back
// references in opcode bytes, closed by 11 00 00. The search is one hash probe
// over 4-byte keys (two at most) with greedy matching, so the coder is linear.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kestrand {

// Last input position per key, or -1; reset by every call. One table per thread.
using Lz77Table = std::array<std::int32_t, 32768>;

std::vector<std::uint8_t> compress_lz77(Lz77Table& table, std::span<const std::uint8_t> input, std::uint32_t start,
                                        std::uint32_t count);

// A back reference of `length` bytes `distance` back, with `following` literal
// bytes after it (1 to 3 go into its offset byte).
void write_lz77_match(std::vector<std::uint8_t>& output, std::uint32_t distance, std::uint32_t length,
                      std::uint32_t following);
// n as base | (n - 2) up to the threshold, else base and the long form of n - threshold.
void write_lz77_count(std::vector<std::uint8_t>& output, std::uint8_t base, std::uint32_t n, std::uint32_t threshold);

}  // namespace kestrand
