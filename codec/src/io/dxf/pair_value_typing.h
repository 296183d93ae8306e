// The value of a pair typed by its group code's kind, for the pair readers
// that build their pairs in place.
#pragma once

#include <cstdint>
#include <string_view>

#include "io/dxf/dxf_pair.h"

namespace kestrand {

// The value parse_group_value gives the text under this code: Int, Double or
// Bool by the code's kind, None for a text kind or a numeric text that does
// not parse.
PairValue type_group_value(std::int32_t code, std::string_view text);

}  // namespace kestrand
