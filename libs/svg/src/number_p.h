// Number scanning shared by the path data, points and transform parsers.
#pragma once

#include <charconv>
#include <cstddef>
#include <limits>
#include <string_view>

#include "vorn/base/text.h"

namespace vorn::svg::detail {

inline void skip_space(std::string_view s, std::size_t& i) {
  while (i < s.size() && is_ascii_space(s[i])) ++i;
}

// Skips white space and at most one comma (with white space around it).
inline void skip_separator(std::string_view s, std::size_t& i) {
  skip_space(s, i);
  if (i < s.size() && s[i] == ',') {
    ++i;
    skip_space(s, i);
  }
}

// Scans one SVG number at i ("-1.5e3", ".5", "1." ...). Compact forms such as
// "1.5.5" (two numbers) end the number at the second dot. Returns false
// without moving i when no number starts there.
inline bool scan_number(std::string_view s, std::size_t& i, double& out) {
  std::size_t p = i;
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
  const std::size_t digits_start = p;
  while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p;
  bool any = p > digits_start;
  if (p < s.size() && s[p] == '.') {
    ++p;
    const std::size_t frac = p;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p;
    any = any || p > frac;
  }
  if (!any) return false;
  if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
    std::size_t q = p + 1;
    if (q < s.size() && (s[q] == '+' || s[q] == '-')) ++q;
    const std::size_t exp_digits = q;
    while (q < s.size() && s[q] >= '0' && s[q] <= '9') ++q;
    if (q > exp_digits) p = q;  // "1em" keeps "1"
  }
  std::size_t start = i;
  if (s[start] == '+') ++start;  // from_chars refuses a leading '+'
  const auto res = std::from_chars(s.data() + start, s.data() + p, out, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // Out of range values keep their sign as infinities or zero; the
    // consumer decides whether such a shape is representable.
    double sign = s[i] == '-' ? -1.0 : 1.0;
    bool tiny = false;
    for (std::size_t k = start; k < p; ++k) {
      if (s[k] == 'e' || s[k] == 'E') {
        tiny = k + 1 < p && s[k + 1] == '-';
        break;
      }
    }
    out = tiny ? 0.0 * sign : sign * std::numeric_limits<double>::infinity();
  } else if (res.ec != std::errc() || res.ptr != s.data() + p) {
    return false;
  }
  i = p;
  return true;
}

}  // namespace vorn::svg::detail
