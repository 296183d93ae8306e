// The one-scan facts about a byte string that choose how the reader decodes it.
#include "text_p.h"

namespace vorn::dxf::detail {

ByteScan scan_bytes(std::string_view bytes) {
  ByteScan scan;
  scan.has_high_byte = !is_ascii(bytes);
  scan.valid_utf8 = !scan.has_high_byte || utf8_is_valid(bytes);
  return scan;
}

}  // namespace vorn::dxf::detail
