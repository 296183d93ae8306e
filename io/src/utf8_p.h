// UTF-8 validation and repair for texts that come from files.
#pragma once

#include <string>
#include <string_view>

namespace vorn::io {

// Well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool is_valid_utf8(std::string_view text);
// The text with every ill-formed sequence replaced by U+FFFD.
std::string repair_utf8(std::string_view text);

}  // namespace vorn::io
