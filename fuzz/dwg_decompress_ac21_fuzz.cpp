// The R2007 decompressor and page reader on arbitrary streams: decoding into
// buffers of fuzzed sizes never touches a byte outside them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "io/dwg/decompressor_ac21.h"
#include "io/dwg/reed_solomon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t out_size = (std::size_t{data[0]} << 8 | data[1]) % 8192;
  const std::span<const std::uint8_t> stream(data + 2, size - 2);
  std::vector<std::uint8_t> out(out_size, 0);
  kestrand::decompress_ac21(stream, 0, static_cast<std::uint32_t>(stream.size()), out);
  kestrand::decompress_ac21_page(stream, 1, static_cast<std::uint32_t>(stream.size()), out);

  const auto layout = kestrand::ac21_page_layout(stream.size(), 1, kestrand::kAc21DataBlockData);
  if (layout.ok()) {
    (void)kestrand::read_ac21_page_data(stream, layout->total, layout->block_count, kestrand::kAc21DataBlockData,
                                        stream.size(), out_size);
  }
  return 0;
}
