// Number texts as the readers take them: whole-text decimal integers and reals
// with one optional sign, no white space; hexadecimal only where asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// One optional sign ('-' only for signed types), then one or more ASCII digits
// and nothing else; none when the value is outside the type.
std::optional<std::int32_t> parse_int32(std::string_view text);
std::optional<std::int64_t> parse_int64(std::string_view text);
std::optional<std::uint64_t> parse_uint64(std::string_view text);

// Hexadecimal digits of either case after one optional '+' (handles are
// written this way); none when the value needs more than 64 bits.
std::optional<std::uint64_t> parse_hex_uint64(std::string_view text);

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

// The common "[-]digits[.digits]" form (no '+', no exponent) whose digits fit
// 2^53 and whose fraction has at most 22 digits, read without from_chars: both
// the digits and the power of ten are exact doubles, so one correctly rounded
// division gives the correctly rounded value. Any other text gives none (the
// caller falls back to the full parser), so the result always equals the
// full parser's.
std::optional<double> parse_plain_decimal(std::string_view text);

// a + b, or the largest value when the sum does not fit (budgets and sizes).
constexpr std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// The shortest text that reads back as exactly this value ("0.1", "1e+300",
// "inf", "nan"), independent of the locale.
std::string shortest_real_text(double value);

}  // namespace vorn
