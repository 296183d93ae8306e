// Locale-independent number parsing for text codes.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vorn::fonts::detail {

inline std::string_view trim_spaces(std::string_view s) {
  auto is_space = [](unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); };
  while (!s.empty() && is_space(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && is_space(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// A real number written in full (optional sign, digits, fraction, exponent); none otherwise.
inline std::optional<double> parse_real(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return std::nullopt;
  // Only decimal forms: refuse "inf", "nan" and hexadecimal floats.
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return std::nullopt;
  }
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) return std::nullopt;
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return value;
}

inline std::optional<double> parse_finite(std::string_view s) {
  const auto v = parse_real(trim_spaces(s));
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

// Decimal digits with one optional leading '+', at most max_value.
inline std::optional<std::uint64_t> parse_unsigned(std::string_view s, std::uint64_t max_value) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > max_value) return std::nullopt;
  }
  return value;
}

}  // namespace vorn::fonts::detail
