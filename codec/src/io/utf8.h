// Small UTF-8 helpers: appending a scalar value and walking a string by scalar
// values (malformed bytes read as U+FFFD, one byte at a time).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrand {

void append_utf8(std::string& out, char32_t c);

// Decodes the scalar value at position i and advances i past it.
char32_t next_utf8(std::string_view text, std::size_t& i);

// The number of scalar values in the text.
std::size_t utf8_length(std::string_view text);

std::u32string utf8_to_u32(std::string_view text);
std::string u32_to_utf8(std::u32string_view text);

}  // namespace kestrand
