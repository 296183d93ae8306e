// Feeds arbitrary bytes to the whole DXF import, as text DXF and behind the
// binary sentinel. The import must return a drawing or an error, never crash,
// hang or leak; a short DXF prefix steers the input into the section passes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "vorn/io/open.h"

namespace {

void import(std::string_view bytes) {
  const auto result = vorn::io::import_dxf(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (result.ok()) {
    const auto& drawing = result.value();
    (void)drawing.model.size();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  import(bytes);
  // The same bytes as the body of an ENTITIES section, where most readers live.
  std::string wrapped = "0\nSECTION\n2\nENTITIES\n";
  wrapped.append(bytes);
  wrapped.append("\n0\nENDSEC\n0\nEOF\n");
  import(wrapped);
  return 0;
}
