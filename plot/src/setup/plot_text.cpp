// Text helpers of plotting.
#include "vorn/plot/plot_text.h"

#include <cmath>

#include "vorn/base/numbers.h"
#include "vorn/base/utf8.h"

namespace vorn::plot {

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {

bool is_space(char32_t c) { return is_unicode_space(c); }

// Length of the white-space character that ends at `end`, or 0.
std::size_t space_before(std::string_view text, std::size_t end) {
  for (std::size_t len = 1; len <= 3 && len <= end; ++len) {
    char32_t c = 0;
    if (utf8_decode_at(text, end - len, c) == len && is_space(c)) return len;
  }
  return 0;
}

}  // namespace

std::string_view trim_str(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    char32_t c = 0;
    const std::size_t len = utf8_decode_at(text, start, c);
    if (len == 0 || !is_space(c)) break;
    start += len;
  }
  std::size_t end = text.size();
  while (end > start) {
    const std::size_t len = space_before(text, end);
    if (len == 0) break;
    end -= len;
  }
  return text.substr(start, end - start);
}

std::string take_chars(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < count && pos < text.size(); ++n) {
    char32_t c = 0;
    const std::size_t len = utf8_decode_at(text, pos, c);
    pos += len == 0 ? 1 : len;
  }
  return std::string(text.substr(0, std::min(pos, text.size())));
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool iequals_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The plot files' numbers follow the base library's decimal syntax; reals must be finite.
std::optional<std::int64_t> parse_int(std::string_view text) { return vorn::parse_int64(text); }

std::optional<std::uint64_t> parse_unsigned(std::string_view text) { return vorn::parse_uint64(text); }

std::optional<double> parse_real(std::string_view text) {
  return vorn::parse_real(text, RealSyntax{.finite_only = true});
}

}  // namespace vorn::plot
