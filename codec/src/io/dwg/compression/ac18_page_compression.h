// The R2004 page compression task: padding each page and compressing it, the
// pages in parallel.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kestrand {

struct Ac18PageInput {
  std::uint64_t offset = 0;
  std::uint64_t data_size = 0;
  std::span<const std::uint8_t> data;
};

struct Ac18CompressedPage {
  std::uint64_t offset = 0;
  std::uint64_t data_size = 0;
  std::vector<std::uint8_t> bytes;
};

// Pads the page with zeros to `page_size` and, for a compressed section,
// compresses the whole padded page with the R2004 LZ77 coder and a match table
// of its own.
Ac18CompressedPage compress_ac18_page(std::uint64_t page_size, bool compressed, const Ac18PageInput& page);
// Every page, in parallel; the results keep the order of the pages.
std::vector<Ac18CompressedPage> compress_ac18_pages(std::uint64_t page_size, bool compressed,
                                                    std::span<const Ac18PageInput> pages);

}  // namespace kestrand
