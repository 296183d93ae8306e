// Text helpers of plotting: Unicode white-space trimming, cutting a text to
// a number of characters, ASCII case folding and strict number parsing, each
// the base library's service under the name the plot code uses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::plot {

// The text without leading and trailing Unicode white space.
std::string_view trim_str(std::string_view text);
// At most the first `count` characters (not bytes) of the text.
std::string take_chars(std::string_view text, std::size_t count);

std::string ascii_lower(std::string_view text);
bool iequals_ascii(std::string_view a, std::string_view b);

// An optional sign, then decimal digits only, within 64 bits.
std::optional<std::int64_t> parse_int(std::string_view text);
// An optional "+", then decimal digits only, within 64 bits.
std::optional<std::uint64_t> parse_unsigned(std::string_view text);
// Decimal floating-point text (sign, fraction, exponent); the whole text.
std::optional<double> parse_real(std::string_view text);

}  // namespace vorn::plot
