// Helpers of the dictionary readers.
#pragma once

#include <string>
#include <vector>

namespace kestrand {

struct DictionaryBody;

// The entry name cut before its first control character (below U+0020).
std::string clean_entry_name(std::string name);

// The names of the entries stored as hard-owner references (code 3), each
// once under the ASCII case-insensitive comparison: a name that comes again
// takes the later spelling and place, as the DXF reader keeps them.
std::vector<std::string> hard_owned_entry_names(const DictionaryBody& body);

}  // namespace kestrand
