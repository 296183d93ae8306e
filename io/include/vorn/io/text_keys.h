// Handle keys of the DXF import passes; the case folding they use comes from
// the base library.
#pragma once

#include <string>
#include <string_view>

#include "vorn/base/text.h"

namespace vorn::io {

// The normal form of a handle text used as a map key: Unicode white space
// trimmed, ASCII letters upper-cased and leading zeros removed ("01a" -> "1A",
// "000" -> "0"), so that every pass compares handle texts the same way.
std::string handle_key(std::string_view text);

}  // namespace vorn::io
