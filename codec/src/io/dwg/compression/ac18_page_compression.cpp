/*
 * Copies a page into a zero-filled buffer of page_size bytes, then hands that buffer out as it is
 * or passes the whole of it to compress_lz77. The multi-page function runs this once per index in
 * parallel: a task reads shared input but writes just its own slot of results, which has its full
 * size before the loop starts.
 */
#include "io/dwg/compression/ac18_page_compression.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <memory>

#include "io/dwg/compression/lz77_compressor.h"

namespace kestrand {

Ac18CompressedPage compress_ac18_page(std::uint64_t page_size, bool compressed, const Ac18PageInput& page) {
  std::vector<std::uint8_t> buffer(page_size, 0);
  // The writer cuts pages to the page size; a longer page is cut here rather
  // than written past the buffer.
  const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(
      {page.data_size, static_cast<std::uint64_t>(page.data.size()), page_size}));
  std::copy_n(page.data.begin(), count, buffer.begin());
  Ac18CompressedPage result{page.offset, page.data_size, {}};
  if (compressed) {
    // A table takes 128 KiB, a lot for a worker's stack, and two tasks must not share one.
    auto table = std::make_unique<Lz77Table>();
    table->fill(-1);
    result.bytes = compress_lz77(*table, buffer, 0, static_cast<std::uint32_t>(buffer.size()));
  } else {
    result.bytes = std::move(buffer);
  }
  return result;
}

std::vector<Ac18CompressedPage> compress_ac18_pages(std::uint64_t page_size, bool compressed,
                                                    std::span<const Ac18PageInput> pages) {
  std::vector<Ac18CompressedPage> results(pages.size());
  tbb::parallel_for(std::size_t{0}, pages.size(), [&](std::size_t i) {
    results[i] = compress_ac18_page(page_size, compressed, pages[i]);
  });
  return results;
}

}  // namespace kestrand
