// Name keys of the codec's symbol tables and class list: a name upper-cased by
// the full Unicode mapping (U+00DF becomes "SS"), plus the ASCII-only forms
// used where the file format compares names ignoring ASCII case only.
#pragma once

#include <string>
#include <string_view>

namespace kestrand {

// The key of a name: every character replaced by its Unicode default
// upper-case mapping (full mapping, no locale). Ill-formed UTF-8 is upper-cased
// byte by byte in ASCII and otherwise kept as it is.
std::string name_key(std::string_view name);

// Letters a to z become A to Z; every other byte stays.
std::string ascii_upper(std::string_view text);

// True when both texts are equal after ASCII upper-casing.
bool ascii_iequals(std::string_view a, std::string_view b);

}  // namespace kestrand
