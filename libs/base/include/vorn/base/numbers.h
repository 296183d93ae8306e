// Number texts as the readers take them: whole-text decimal integers and reals
// with one optional sign, no white space and no hexadecimal forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorn {

// One optional sign ('-' only for signed types), then one or more ASCII digits
// and nothing else; none when the value is outside the type.
std::optional<std::int32_t> parse_int32(std::string_view text);
std::optional<std::int64_t> parse_int64(std::string_view text);
std::optional<std::uint64_t> parse_uint64(std::string_view text);

struct RealSyntax {
  bool words = false;        // also "inf", "infinity" and "nan" (unsigned) after the sign, in any ASCII case
  bool finite_only = false;  // refuse values that overflow to infinity (and the words)
};

// One optional sign, then digits with an optional point (at least one digit on
// either side) and an optional exponent ("e" or "E", optional sign, digits);
// the whole text is used. A value too large for a double is infinite (refused
// with `finite_only`); one too small is zero of its sign.
std::optional<double> parse_real(std::string_view text, RealSyntax syntax = {});

// True when the text follows the decimal syntax of parse_real (no words).
bool is_decimal_real_syntax(std::string_view text);

}  // namespace vorn
