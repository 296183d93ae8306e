// Text helpers of plotting: the plot code's names for the base library's text
// services (trimming, cutting by characters, ASCII case, number syntax).
#include "vorn/plot/plot_text.h"

#include "vorn/base/numbers.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"

namespace vorn::plot {

std::string_view trim_str(std::string_view text) { return trim_unicode_space(text); }

std::string take_chars(std::string_view text, std::size_t count) { return std::string(utf8_prefix(text, count)); }

std::string ascii_lower(std::string_view text) { return ascii_lowercase(text); }

bool iequals_ascii(std::string_view a, std::string_view b) { return equals_ignoring_ascii_case(a, b); }

// The plot files' numbers follow the base library's decimal syntax; reals must be finite.
std::optional<std::int64_t> parse_int(std::string_view text) { return vorn::parse_int64(text); }

std::optional<std::uint64_t> parse_unsigned(std::string_view text) { return vorn::parse_uint64(text); }

std::optional<double> parse_real(std::string_view text) {
  return vorn::parse_real(text, RealSyntax{.finite_only = true});
}

}  // namespace vorn::plot
