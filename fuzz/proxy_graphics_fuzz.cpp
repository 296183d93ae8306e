// Feeds arbitrary bytes to the proxy-graphics decoder, the reader of the
// drawing-command streams that kept records of unmodelled types carry. The
// name tables hold a few entries so that layer, linetype and font lookups
// take both their found and their missing paths.
#include <cstddef>
#include <cstdint>
#include <span>

#include "vorn/doc/proxy_graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  static const vorn::doc::ProxyNameTables tables{
      {"0", "walls", ""}, {"CONTINUOUS", "DASHED"}, {{"Standard", "txt.shx"}, {"Roman", "romans.shx"}}};
  (void)vorn::doc::decode_proxy_graphics(std::span<const std::uint8_t>(data, size), tables, vorn::doc::Handle{1});
  return 0;
}
