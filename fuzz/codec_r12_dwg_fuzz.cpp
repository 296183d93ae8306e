// Feeds arbitrary bytes to the AC1009 DWG reader as a whole file: the header,
// the tables, the three entity sections, the walk over them, the DXF text
// built from them and its read-back. Inputs that do not begin with the version
// text get it, so that mutations reach past the first check.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "io/dwg/r12/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 22)) return 0;
  std::vector<std::uint8_t> bytes(data, data + size);
  if (bytes.size() >= 6 && std::memcmp(bytes.data(), "AC1009", 6) != 0 && std::memcmp(bytes.data(), "AD1009", 6) != 0) {
    std::memcpy(bytes.data(), "AC1009", 6);
  }
  (void)kestrand::read_r12_dwg(bytes, {}, std::nullopt);
  (void)kestrand::read_r12_dwg(bytes, {}, std::string("DOS866"));
  return 0;
}
