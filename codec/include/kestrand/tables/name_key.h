// Name keys of the codec's symbol tables and class list: a name upper-cased by
// the full Unicode mapping (U+00DF becomes "SS"). Where the file format
// compares names ignoring ASCII case only, the base library's folding serves.
#pragma once

#include <string>
#include <string_view>

#include "vorn/base/text.h"

namespace kestrand {

// The key of a name: every character replaced by its Unicode default
// upper-case mapping (full mapping, no locale). Ill-formed UTF-8 is upper-cased
// byte by byte in ASCII and otherwise kept as it is.
std::string name_key(std::string_view name);

}  // namespace kestrand
