#include "dwg_read_p.h"

namespace vorn::dwg {

kestrand::CadResult<DwgRead> placeholder_read_dwg_file_entry(std::span<const std::uint8_t>) {
  return kestrand::CadError::not_implemented("this build has no DWG file reader yet, so the drawing can't be read");
}

kestrand::CadResult<DwgRead> read_dwg_failsafe(std::span<const std::uint8_t> input) {
  return placeholder_read_dwg_file_entry(input);
}

}  // namespace vorn::dwg
