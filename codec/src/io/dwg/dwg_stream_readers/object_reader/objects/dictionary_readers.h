// Helpers of the dictionary readers.
#pragma once

#include <string>

namespace kestrand {

// The entry name cut before its first control character (below U+0020).
std::string clean_entry_name(std::string name);

}  // namespace kestrand
