// DXF group pairs: value kinds by code range, value typing and the number
// parsers of the codec's DXF readers.
#include "io/dxf/dxf_pair.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "vorn/base/numbers.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

struct CodeRange {
  std::int32_t first;
  std::int32_t last;
};

// The group codes the pair readers know (-6..1071).
constexpr CodeRange kListedCodes[] = {
    {-6, 3},     {7, 18},     {20, 28},    {30, 58},    {60, 62},    {66, 79},    {90, 101},   {110, 112},
    {120, 122},  {130, 132},  {140, 149},  {160, 179},  {210, 210},  {220, 220},  {230, 230},  {270, 370},
    {380, 380},  {390, 390},  {400, 410},  {420, 420},  {430, 430},  {440, 440},  {450, 481},  {999, 1005},
    {1010, 1013}, {1020, 1023}, {1030, 1033}, {1040, 1042}, {1070, 1071}};

constexpr std::int32_t kListedFirst = -6;
constexpr std::int32_t kListedLast = 1071;

constexpr std::array<bool, kListedLast - kListedFirst + 1> make_listed_table() {
  std::array<bool, kListedLast - kListedFirst + 1> table{};
  for (const CodeRange& range : kListedCodes) {
    for (std::int32_t code = range.first; code <= range.last; ++code) table[code - kListedFirst] = true;
  }
  return table;
}

constexpr auto kListedTable = make_listed_table();

constexpr bool in(std::int32_t code, std::int32_t first, std::int32_t last) { return code >= first && code <= last; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

GroupValueKind group_value_kind(std::int32_t code) {
  if (in(code, 0, 9) || in(code, 100, 109) || in(code, 300, 309) || in(code, 410, 419) || in(code, 430, 439) ||
      in(code, 470, 479) || code == 999 || in(code, 1000, 1003) || in(code, 1006, 1009)) {
    return GroupValueKind::String;
  }
  if (in(code, 290, 299)) return GroupValueKind::Bool;
  if (in(code, 280, 289)) return GroupValueKind::Int8;
  if (in(code, 60, 79) || in(code, 170, 179) || in(code, 270, 279) || in(code, 370, 389) || in(code, 400, 409) ||
      in(code, 1060, 1070)) {
    return GroupValueKind::Int16;
  }
  if (in(code, 90, 99) || in(code, 420, 429) || in(code, 440, 459) || code == 1071) return GroupValueKind::Int32;
  if (in(code, 160, 169)) return GroupValueKind::Int64;
  if (in(code, 10, 59) || in(code, 110, 149) || in(code, 210, 239) || in(code, 460, 469) || in(code, 1010, 1059)) {
    return GroupValueKind::Double;
  }
  if (in(code, 310, 319) || code == 1004) return GroupValueKind::Binary;
  if (in(code, 320, 369) || in(code, 390, 399) || code == 480 || code == 481 || code == 1005) {
    return GroupValueKind::Handle;
  }
  return GroupValueKind::Unknown;
}

std::int32_t listed_group_code(std::int32_t code) {
  if (code < kListedFirst || code > kListedLast) return kUnlistedGroupCode;
  return kListedTable[code - kListedFirst] ? code : kUnlistedGroupCode;
}

std::string_view trim_white_space(std::string_view text) { return vorn::trim_unicode_space(text); }

std::optional<std::uint64_t> parse_unsigned_value(std::string_view text) {
  return vorn::parse_uint64(trim_white_space(text));
}

std::optional<std::int32_t> parse_int32_value(std::string_view text) { return vorn::parse_int32(trim_white_space(text)); }

std::optional<std::int64_t> parse_int64_value(std::string_view text) { return vorn::parse_int64(trim_white_space(text)); }

std::optional<double> parse_double_value(std::string_view text) {
  text = trim_white_space(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  if (vorn::equals_ignoring_ascii_case(text, "inf") || vorn::equals_ignoring_ascii_case(text, "infinity")) {
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (vorn::equals_ignoring_ascii_case(text, "nan")) {
    return negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
  }
  // Check the grammar here, so from_chars sees only plain decimal forms.
  std::size_t i = 0;
  std::size_t integer_digits = 0;
  std::size_t integer_leading_zeros = 0;
  bool integer_nonzero = false;
  while (i < text.size() && is_digit(text[i])) {
    if (text[i] != '0') integer_nonzero = true;
    if (!integer_nonzero) ++integer_leading_zeros;
    ++integer_digits;
    ++i;
  }
  std::size_t fraction_digits = 0;
  std::size_t fraction_leading_zeros = 0;
  bool fraction_nonzero = false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) {
      if (text[i] != '0') fraction_nonzero = true;
      if (!fraction_nonzero) ++fraction_leading_zeros;
      ++fraction_digits;
      ++i;
    }
  }
  if (integer_digits + fraction_digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponent_start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i == exponent_start) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;

  double value = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond the double range: the nearest double is an infinity or a zero.
    const std::size_t e_pos = text.find_first_of("eE");
    std::int64_t exponent = 0;
    if (e_pos != std::string_view::npos) {
      std::string_view digits = text.substr(e_pos + 1);
      const bool exponent_negative = !digits.empty() && digits.front() == '-';
      if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
      // Saturate long exponents; their size alone decides the side.
      std::int64_t magnitude = 0;
      for (const char c : digits) {
        magnitude = magnitude > 100000000 ? magnitude : magnitude * 10 + (c - '0');
      }
      exponent = exponent_negative ? -magnitude : magnitude;
    }
    std::int64_t scale = 0;
    if (integer_nonzero) {
      scale = exponent + static_cast<std::int64_t>(integer_digits - integer_leading_zeros) - 1;
    } else {
      scale = exponent - static_cast<std::int64_t>(fraction_leading_zeros) - 1;
    }
    value = scale > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

DxfPair make_pair(std::int32_t code, std::string text, PairValue value) {
  DxfPair pair;
  pair.text = std::move(text);
  pair.value = value;
  pair.checked_code = listed_group_code(code);
  pair.code = code;
  return pair;
}

DxfPair parse_group_value(std::int32_t code, std::string text) {
  PairValue value;
  switch (group_value_kind(code)) {
    case GroupValueKind::Int8:
    case GroupValueKind::Int16:
    case GroupValueKind::Int32:
    case GroupValueKind::Int64:
      if (const auto number = parse_int64_value(text)) value = PairValue::from_int(*number);
      break;
    case GroupValueKind::Double:
      if (const auto number = parse_double_value(text)) value = PairValue::from_double(*number);
      break;
    case GroupValueKind::Bool:
      if (const auto number = parse_int32_value(text)) value = PairValue::from_bool(*number != 0);
      break;
    case GroupValueKind::Unknown:
    case GroupValueKind::String:
    case GroupValueKind::Binary:
    case GroupValueKind::Handle:
      break;
  }
  return make_pair(code, std::move(text), value);
}

std::optional<std::uint64_t> parse_handle_text(std::string_view text) {
  text = trim_white_space(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> pair_handle_value(const DxfPair& pair) { return parse_handle_text(pair.text); }

std::optional<PointAxis> coordinate_axis_of_code(std::int32_t code) {
  if (in(code, 10, 18) || in(code, 110, 112) || in(code, 210, 213) || in(code, 1010, 1013)) return PointAxis::X;
  if (in(code, 20, 28) || in(code, 120, 122) || in(code, 220, 223) || in(code, 1020, 1023)) return PointAxis::Y;
  if (in(code, 30, 38) || in(code, 130, 132) || in(code, 230, 233) || in(code, 1030, 1033)) return PointAxis::Z;
  return std::nullopt;
}

std::optional<std::uint8_t> point_index_of_code(std::int32_t code) {
  const auto axis = coordinate_axis_of_code(code);
  if (!axis) return std::nullopt;
  const std::int32_t step = *axis == PointAxis::X ? 0 : *axis == PointAxis::Y ? 10 : 20;
  const std::int32_t base = code - step;  // the X code of the point
  if (in(base, 10, 18)) return static_cast<std::uint8_t>(base - 10);
  if (in(base, 110, 112)) return static_cast<std::uint8_t>(base - 100);
  if (in(base, 210, 213)) return static_cast<std::uint8_t>(base - 189);
  return static_cast<std::uint8_t>(base - 910);  // 1010..1013 give 100..103
}

}  // namespace kestrand
