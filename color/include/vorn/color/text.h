// Small text helpers shared by colour and document code: Unicode white-space
// trimming of UTF-8 text and ASCII case folding.
#pragma once

#include <string>
#include <string_view>

namespace vorn::color {

// True for the code points with the Unicode White_Space property.
bool is_unicode_space(char32_t c);

// The text without leading and trailing Unicode white space (UTF-8 aware;
// malformed bytes are never treated as white space).
std::string_view trim_unicode_space(std::string_view text);

// A copy with ASCII letters A to Z folded to lower case (other bytes unchanged).
std::string ascii_lower(std::string_view text);

// Compares two texts with ASCII letters folded; other bytes compare exactly.
bool ascii_iequals(std::string_view a, std::string_view b);

}  // namespace vorn::color
