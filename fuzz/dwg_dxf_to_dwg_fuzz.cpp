// The worker's DXF-to-DWG conversion takes any DXF text; what it writes must
// read back through the DWG reader as a file of the release asked for. The
// first byte picks the release (AC1015 to AC1032), the rest is the DXF text.
#include <cstddef>
#include <cstdint>
#include <span>

#include "dxf_to_dwg_p.h"
#include "kestrand/io/dwg/dwg_reader.h"
#include "vorn/base/verify.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto target = static_cast<std::uint8_t>(4 + data[0] % 6);
  const std::span<const std::uint8_t> text(data + 1, size - 1);
  auto converted = vorn::dwg::dxf_to_dwg(text, target, vorn::dwg::kNoVersionFloor);
  if (!converted.ok()) return 0;
  kestrand::DwgReadOptions options;
  options.input = converted.value().bytes;
  auto read = kestrand::read_dwg_file_entry(options);
  VORN_VERIFY(read.ok());
  VORN_VERIFY(static_cast<std::uint8_t>(read.value().document.version) == target);
  return 0;
}
