// The hexadecimal byte at a position of a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrand {

// The one or two hexadecimal digits at byte position i (one at the end of a
// text of odd length; 0 for i at the end); one leading "+" is skipped. None
// for anything else, including a window that splits a multi-byte character.
std::optional<std::uint8_t> hex_byte_at(std::string_view text, std::size_t i);

}  // namespace kestrand
