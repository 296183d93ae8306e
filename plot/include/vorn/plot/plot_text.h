// Text helpers of the plot writers: trimming, cutting by characters, lengths
// with units, and the check of link addresses.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::plot {

// The text without Unicode white space at both ends.
std::string trim_str(std::string_view text);

// At most the first `count` characters (not bytes) of the text.
std::string take_chars(std::string_view text, std::size_t count);

// A length in millimetres from text such as "12.5", "12.5mm", "0.5in", "1 inch"
// or "2\"" (inches are multiplied by 25.4); none when the number is missing
// or not finite.
std::optional<double> parse_length_mm(std::string_view text);

inline constexpr std::size_t kMaxLinkAddressBytes = 2048;

// A link address fit for a page: trimmed, 1 to 2048 bytes, not a "data",
// "vbscript" or "javascript" address; bytes outside "!" to "~" written as
// %XX escapes. None when refused.
std::optional<std::string> clean_link_address(std::string_view address);

}  // namespace vorn::plot
