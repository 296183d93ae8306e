// Internals of the code-page module shared between its source files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vorn/dxf/codepage.h"

namespace vorn::dxf::detail {

// Appends the UTF-8 decoding of `bytes` in `code_page` to `out`.
void append_decoded(std::string& out, std::string_view bytes, DxfCodePage code_page);

}  // namespace vorn::dxf::detail
