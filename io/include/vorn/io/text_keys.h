// Small text normalisations shared by the DXF import passes: handle keys and
// ASCII case-insensitive name comparison.
#pragma once

#include <string>
#include <string_view>

namespace vorn::io {

// The normal form of a handle text used as a map key: Unicode white space
// trimmed, ASCII letters upper-cased and leading zeros removed ("01a" -> "1A",
// "000" -> "0"), so that every pass compares handle texts the same way.
std::string handle_key(std::string_view text);

// ASCII letters lower-cased, other bytes unchanged.
std::string ascii_lower(std::string_view text);
// ASCII letters upper-cased, other bytes unchanged.
std::string ascii_upper(std::string_view text);
// Equal length and equal bytes with ASCII letters compared case-insensitively.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace vorn::io
