// Feeds arbitrary bytes to the .ctb/.stb/.pc3 container, then the same bytes
// wrapped in a valid container to the plot-style and .pc3 parsers.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vorn/plot/pc3.h"
#include "vorn/plot/plot_file.h"
#include "vorn/plot/plot_style_file.h"

namespace {

// Builds a 60-byte header followed by the zlib stream of the input. The header holds the marker at
// 0, the checksum at 48, the plain size at 52 and the packed size at 56; the rest stays zero. A
// failed compression gives an empty vector.
std::vector<std::uint8_t> wrapped(const std::uint8_t* data, std::size_t size) {
  uLongf bound = compressBound(static_cast<uLong>(size));
  std::vector<std::uint8_t> body(bound);
  if (compress2(body.data(), &bound, data, static_cast<uLong>(size), 1) != Z_OK) return {};
  // compress2 has overwritten the worst-case bound with the real length. The cut must come before
  // the checksum and packed size, which both cover exactly these bytes.
  body.resize(bound);
  std::vector<std::uint8_t> out(60, 0);
  const char marker[] = "PIAFILEVERSION_";
  for (std::size_t i = 0; i < 15; ++i) out[i] = static_cast<std::uint8_t>(marker[i]);
  const auto put = [&](std::size_t at, std::uint32_t v) {
    // Low byte first: 300 is stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put(48, static_cast<std::uint32_t>(adler32(1, body.data(), static_cast<uInt>(body.size()))));
  put(52, static_cast<std::uint32_t>(size));
  put(56, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> raw(data, size);
  (void)vorn::plot::unpack_plot_file(raw);
  (void)vorn::plot::read_plot_style_table(raw, "fuzz.ctb");
  const std::vector<std::uint8_t> file = wrapped(data, size);
  (void)vorn::plot::read_plot_style_table(file, "fuzz.stb");
  (void)vorn::plot::read_plot_style_table(file, "fuzz.ctb");
  (void)vorn::plot::read_pc3_paper_sizes(file, "fuzz.pc3");
  return 0;
}
