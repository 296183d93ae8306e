// Dimension text: a measured value turned into the text a dimension shows by
// its style's unit format, precision, rounding, zero suppression, separator,
// text template, limits, tolerances, alternate units, override and inspection texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "vorn/doc/dim_style.h"
#include "vorn/doc/payloads.h"

namespace vorn::render {

inline constexpr std::size_t kDimTextLimit = 65'536;

struct NumberFormat {
  std::string separator = ".";
  double rounding = 0.0;
  std::uint8_t unit = 2;  // 1 scientific, 2 decimal, 3 engineering, 4 architectural, 5 fractional
  std::uint8_t decimals = 4;
  std::uint8_t zero_suppression = 0;
  std::uint8_t fraction_format = 0;
};

std::string format_decimal(double value, std::uint8_t decimals, std::uint8_t flags, std::string_view separator);
std::pair<std::string, bool> format_fraction(double value, std::uint8_t precision, std::uint8_t format);
std::string join_feet_inches(bool negative, std::uint64_t feet, std::string_view inches, bool inches_zero,
                             std::uint8_t zero_suppression);
std::string format_dimension_number(double value, const NumberFormat& format);
std::string apply_post_template(std::string_view post, std::string_view number);
std::string insert_measurement_text(std::string_view text, std::string_view measurement);
// True for a text override made only of Unicode white space: it hides the dimension text.
bool override_hides_text(std::string_view override_text);
std::string join_inspection_texts(std::string text, const doc::Dimension& dimension);
std::string format_dimension_text(const doc::Dimension& dimension, const doc::DimStyle& style, std::string_view prefix,
                                  double measurement);
std::string format_dimension_angle(std::uint8_t unit, std::uint8_t decimals, std::uint8_t flags,
                                   std::string_view separator, double angle);

}  // namespace vorn::render
