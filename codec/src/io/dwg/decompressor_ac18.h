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

// One page of an R2004-family section: where its data begin within the
// section's data, and the data (compressed when the section is).
struct Ac18Page {
  std::uint64_t offset = 0;
  std::vector<std::uint8_t> data;
};

// Every page on the worker pool: for a compressed section its data are
// replaced by at most `page_size` decompressed bytes and the bytes as read are
// released; otherwise the page is kept unchanged. The results keep the order
// and the offsets of the pages.
std::vector<Ac18Page> decompress_ac18_pages(std::vector<Ac18Page> pages, bool compressed, std::uint64_t page_size);

}  // namespace kestrand
