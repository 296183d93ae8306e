// The base library's number and space rules, in the forms the text codes use.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "vorn/base/numbers.h"
#include "vorn/base/text.h"

namespace vorn::fonts::detail {

// A finite decimal real after trimming spaces; none otherwise.
inline std::optional<double> parse_finite(std::string_view s) {
  return vorn::parse_real(trim_ascii_space(s), RealSyntax{.finite_only = true});
}

// Decimal digits with one optional leading '+', at most max_value.
inline std::optional<std::uint64_t> parse_unsigned(std::string_view s, std::uint64_t max_value) {
  const auto value = parse_uint64(s);
  if (!value || *value > max_value) return std::nullopt;
  return value;
}

}  // namespace vorn::fonts::detail
