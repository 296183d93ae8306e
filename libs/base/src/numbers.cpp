// Whole-text integer and real parsing on top of std::from_chars, which is exact
// and locale-free; the syntax is checked here first so that from_chars never
// sees the forms it would take beyond plain decimals.
#include "vorn/base/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "vorn/base/text.h"

namespace vorn {

namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

template <typename T>
std::optional<T> parse_integer(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::size_t start = 0;
  if (text[0] == '+' || text[0] == '-') {
    // An unsigned type refuses every minus sign, even in "-0".
    if (text[0] == '-' && !std::numeric_limits<T>::is_signed) return std::nullopt;
    start = 1;
  }
  if (start == text.size()) return std::nullopt;
  for (std::size_t i = start; i < text.size(); ++i)
    if (!is_digit(text[i])) return std::nullopt;
  // from_chars takes '-' but not '+'.
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  const char* last = text.data() + text.size();
  T value{};
  const auto [end, error] = std::from_chars(first, last, value, 10);
  // Only digits are left by now, so the usual failure is range: "2147483648" is refused for a
  // 32-bit signed type instead of being clamped or wrapped.
  if (error != std::errc{} || end != last) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::int32_t> parse_int32(std::string_view text) { return parse_integer<std::int32_t>(text); }
std::optional<std::int64_t> parse_int64(std::string_view text) { return parse_integer<std::int64_t>(text); }
std::optional<std::uint64_t> parse_uint64(std::string_view text) {
  return parse_integer<std::uint64_t>(text);
}

std::optional<std::uint64_t> parse_hex_uint64(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    const int digit = hex_digit_value(c);
    // A value above max >> 4 already uses its top four bits, which the next shift would lose.
    // Leading zeros therefore never overflow: sixteen "F" digits pass, a seventeenth fails, but
    // any number of zeros may come first.
    if (digit < 0 || value > (std::numeric_limits<std::uint64_t>::max() >> 4)) return std::nullopt;
    value = (value << 4) | static_cast<std::uint64_t>(digit);
  }
  return value;
}

// Digits are needed on at least one side of the point: "5." and ".5" pass, "." and "e5" do not. An
// exponent mark must be followed by digits, so "1e" fails.
bool is_decimal_real_syntax(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  bool digits = false;
  while (i < n && is_digit(text[i])) ++i, digits = true;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && is_digit(text[i])) ++i, digits = true;
  }
  if (!digits) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    bool exponent_digits = false;
    while (i < n && is_digit(text[i])) ++i, exponent_digits = true;
    if (!exponent_digits) return false;
  }
  return i == n;
}

namespace {

// Powers of ten up to 1e22 are exact as doubles; parse_plain_decimal needs that for its single
// division to round correctly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

// Fast path: "12.75" is gathered as mantissa 1275 with two fraction digits, and 1275 / 100 gives
// 12.75. A nullopt means only that the text is not handled here, so parse_real goes on to its
// slower path for forms such as "1e5". A leading minus is taken, a plus is not.
std::optional<double> parse_plain_decimal(std::string_view text) {
  const char* p = text.data();
  const char* const last = p + text.size();
  bool negative = false;
  if (p < last && *p == '-') {
    negative = true;
    ++p;
  }
  std::uint64_t mantissa = 0;
  int digits = 0;
  int fraction_digits = 0;
  // At most 19 digits are gathered, so the mantissa never wraps.
  while (p < last && is_digit(*p) && digits < 20) {
    mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    ++digits;
    ++p;
  }
  if (p < last && *p == '.') {
    ++p;
    while (p < last && is_digit(*p) && digits < 20) {
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
      ++digits;
      ++fraction_digits;
      ++p;
    }
  }
  // The loops can take a 20th digit, which is refused here, so a wrapped mantissa is never used.
  // Up to 2^53 the mantissa converts to double exactly, leaving the division as the one rounding
  // step.
  if (p != last || digits == 0 || digits > 19 || mantissa > (std::uint64_t{1} << 53) || fraction_digits > 22)
    return std::nullopt;
  double value = static_cast<double>(mantissa);
  if (fraction_digits > 0) value /= kExactPowersOfTen[fraction_digits];
  return negative ? -value : value;
}

std::optional<double> parse_real(std::string_view text, RealSyntax syntax) {
  if (text.empty()) return std::nullopt;
  bool negative = false;
  std::string_view body = text;
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  // A second sign must be refused before the fast path, which takes a minus of its own and would
  // read "--5" as 5.
  if (body.empty() || body[0] == '+' || body[0] == '-') return std::nullopt;
  // Most drawing values are short plain decimals: read exactly without the
  // word and syntax checks and from_chars.
  if (const auto plain = parse_plain_decimal(body)) return negative ? -*plain : *plain;
  if (syntax.words && !syntax.finite_only) {
    if (equals_ignoring_ascii_case(body, "inf") || equals_ignoring_ascii_case(body, "infinity"))
      return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    // A NaN carries no sign.
    if (equals_ignoring_ascii_case(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
  }
  // from_chars would also take words such as "inf" and "nan", so they must be stopped here when
  // the syntax does not allow them.
  if (!is_decimal_real_syntax(body)) return std::nullopt;
  double value = 0.0;
  const char* last = body.data() + body.size();
  const auto [end, error] = std::from_chars(body.data(), last, value, std::chars_format::general);
  if (end != last) return std::nullopt;
  // Out of range covers both too large and too small, and from_chars gives no value to tell them
  // apart, so infinity or zero is chosen below.
  if (error == std::errc::result_out_of_range) {
    // Decide between overflow and underflow from the decimal exponent.
    std::size_t mark = body.find_first_of("eE");
    long long exponent = 0;
    if (mark != std::string_view::npos) {
      std::string_view e = body.substr(mark + 1);
      const bool minus = !e.empty() && e[0] == '-';
      if (!e.empty() && (e[0] == '-' || e[0] == '+')) e.remove_prefix(1);
      // Once the exponent reaches a billion further digits are dropped, so a very long exponent
      // cannot overflow the long long.
      for (const char c : e)
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (c - '0');
      if (minus) exponent = -exponent;
    }
    const std::string_view mantissa = body.substr(0, mark);
    // The position of the first non-zero digit relative to the point.
    long long position = 0;
    const std::size_t point = mantissa.find('.');
    const std::size_t integer_end = point == std::string_view::npos ? mantissa.size() : point;
    const std::size_t first = mantissa.find_first_not_of("0.");
    if (first == std::string_view::npos) {
      value = 0.0;
    } else {
      // The mantissa is seen as 0.d... times ten to the position. "12e400" has position 2, and 2 +
      // 400 > 0 gives infinity; "0.001e-400" has position -2, and -2 - 400 gives zero.
      position = first < integer_end ? static_cast<long long>(integer_end - first)
                                     : -static_cast<long long>(first - integer_end - 1);
      value = position + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
  } else if (error != std::errc{}) {
    return std::nullopt;
  }
  // Under finite_only an overflow such as "1e999" is a failure, while an underflow still returns
  // zero.
  if (syntax.finite_only && !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

// Without a format or precision, to_chars writes the shortest text that from_chars reads back as
// the same double. That takes far fewer than 64 characters, so the result's error code is not
// looked at.
std::string shortest_real_text(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace vorn
