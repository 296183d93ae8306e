// The R2004 section decompressor on arbitrary streams: the output never
// exceeds the declared size and no byte outside input or output is touched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "io/dwg/decompressor_ac18.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint64_t expected = (std::uint64_t{data[0]} << 8 | data[1]) * 16;
  const auto out = kestrand::decompress_ac18(std::span(data + 2, size - 2), expected);
  if (out.size() > expected) std::abort();
  return 0;
}
