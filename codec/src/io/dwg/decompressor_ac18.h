// Decompression of the LZ77-style data of R2004-layout DWG files (AC1018,
// AC1024, AC1027, AC1032): page maps, section maps and data-section pages.
// Never fails and never reads or writes outside its input and output: damaged
// input gives a shorter output.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kestrand {

// At most expected_size bytes; shorter when the stream ends early.
std::vector<std::uint8_t> decompress_ac18(std::span<const std::uint8_t> input, std::uint64_t expected_size);

}  // namespace kestrand
