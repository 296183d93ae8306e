// DXF tag values: kinds by group code, accessors, trimming and number text.
#include "vorn/dxf/tag.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "text_p.h"
#include "vorn/base/group_codes.h"
#include "vorn/base/numbers.h"

namespace vorn::dxf {

namespace {

// Kind and integer width of every code from 0 to 1071, taken from the shared
// group-code table; codes above and negative codes are Text. The tag reader
// reads the 8-bit codes (280-289) with the 16-bit range and width.
struct CodeInfo {
  // Holds a DxfValueKind in one byte; dxf_value_kind casts it back.
  std::uint8_t kind;
  // Byte count that dxf_int_width casts to DxfIntWidth. It is read for Int codes only, so the 8
  // given to text and reals is never used as a width.
  std::uint8_t width;
};

// Handles and codes of unknown kind leave the switch and become Text, the same answer
// dxf_value_kind gives for codes outside the table.
constexpr CodeInfo tag_code_info(GroupValueKind kind) {
  switch (kind) {
    case GroupValueKind::Double: return {static_cast<std::uint8_t>(DxfValueKind::Real), 8};
    case GroupValueKind::Int8:
    case GroupValueKind::Int16: return {static_cast<std::uint8_t>(DxfValueKind::Int), 2};
    case GroupValueKind::Int32: return {static_cast<std::uint8_t>(DxfValueKind::Int), 4};
    case GroupValueKind::Int64: return {static_cast<std::uint8_t>(DxfValueKind::Int), 8};
    case GroupValueKind::Bool: return {static_cast<std::uint8_t>(DxfValueKind::Bool), 1};
    case GroupValueKind::Binary: return {static_cast<std::uint8_t>(DxfValueKind::Hex), 1};
    case GroupValueKind::Unknown:
    case GroupValueKind::String:
    case GroupValueKind::Handle: break;
  }
  return {static_cast<std::uint8_t>(DxfValueKind::Text), 8};
}

constexpr std::array<CodeInfo, 1072> make_code_table() {
  std::array<CodeInfo, 1072> table{};
  for (std::size_t code = 0; code < table.size(); ++code)
    table[code] = tag_code_info(group_value_kind(static_cast<std::int32_t>(code)));
  return table;
}

// Built at compile time, so lookups need no initialization order or locking; group_value_kind has
// to stay constexpr for this.
constexpr auto kCodeTable = make_code_table();

// Two to the 63rd is exact as a double, while the largest int64 is not and would round up to this
// same value.
constexpr double kTwoTo63 = 9223372036854775808.0;

}  // namespace

DxfValueKind dxf_value_kind(std::int32_t code) {
  if (code < 0 || code >= static_cast<std::int32_t>(kCodeTable.size())) return DxfValueKind::Text;
  return static_cast<DxfValueKind>(kCodeTable[static_cast<std::size_t>(code)].kind);
}

// The kind check also guards the index: a code outside the table has kind Text and returns before
// the array is touched.
DxfIntWidth dxf_int_width(std::int32_t code) {
  if (dxf_value_kind(code) != DxfValueKind::Int) return DxfIntWidth::Bits64;
  return static_cast<DxfIntWidth>(kCodeTable[static_cast<std::size_t>(code)].width);
}

// ---------------------------------------------------------------------------
// Values

static_assert(sizeof(DxfValue) == 24, "a DxfValue stays three words");
static_assert(sizeof(DxfTag) == 32, "a DxfTag stays four words");

DxfValue DxfValue::from_text(std::string_view text) {
  DxfValue value;
  value.assign_text(text);
  return value;
}

DxfValue DxfValue::from_real(double value) {
  DxfValue result;
  result.assign_real(value);
  return result;
}

DxfValue DxfValue::from_int(std::int64_t value) {
  DxfValue result;
  result.assign_int(value);
  return result;
}

DxfValue DxfValue::from_bool(bool value) {
  DxfValue result;
  result.assign_bool(value);
  return result;
}

DxfValue DxfValue::from_hex(std::string_view digits) {
  DxfValue value;
  value.assign_hex(digits);
  return value;
}

// Infinities and NaN are stored as zero, so a real set through here is finite and compares equal
// to itself.
void DxfValue::assign_real(double value) {
  const double stored = std::isfinite(value) ? value : 0.0;
  store_number(&stored, DxfValueKind::Real);
}

// Short text lives inside the value, longer text in an owned heap block. The allocation comes
// before any member changes, so if it throws, the value keeps its old contents.
void DxfValue::store_text(std::string_view text, DxfValueKind kind) {
  // The text may point into this value's own storage: copy before releasing.
  char* old_heap = m_length == kHeapText ? heap_data() : nullptr;
  if (text.size() <= kInlineText) {
    // Source and target may overlap when the text is part of this value's own inline bytes, which
    // memcpy does not allow.
    std::memmove(m_bytes, text.data(), text.size());
    m_length = static_cast<std::uint8_t>(text.size());
  } else {
    char* data = new char[text.size()];
    std::memcpy(data, text.data(), text.size());
    const std::size_t size = text.size();
    // In heap form the first eight bytes hold the pointer and the next eight the size; the length
    // byte holds only the marker kHeapText.
    std::memcpy(m_bytes, &data, sizeof data);
    std::memcpy(m_bytes + 8, &size, sizeof size);
    m_length = kHeapText;
  }
  m_kind = kind;
  // Released last because the text just copied may have been a slice of this block.
  delete[] old_heap;
}

void DxfValue::assign_from(const DxfValue& other) {
  if (other.has_stored_text()) {
    store_text(other.stored_text(), other.m_kind);
    return;
  }
  store_number(other.m_bytes, other.m_kind);
}

// Kinds must match before contents count, so Int 1 differs from Bool true and from the text "1".
// Reals compare numerically, so 0.0 equals -0.0.
bool operator==(const DxfValue& a, const DxfValue& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case DxfValueKind::Text:
    case DxfValueKind::Hex:
      return a.stored_text() == b.stored_text();
    case DxfValueKind::Real:
      return a.real_value() == b.real_value();
    case DxfValueKind::Int:
      return a.int_value() == b.int_value();
    case DxfValueKind::Bool:
      return a.bool_value() == b.bool_value();
  }
  return false;
}

// Returns the stored number without conversion, and zero for any other kind; as_real is the
// converting form. The memcpy reads the raw bytes without breaking aliasing rules.
double DxfValue::real_value() const {
  if (m_kind != DxfValueKind::Real) return 0.0;
  double value;
  std::memcpy(&value, m_bytes, sizeof value);
  return value;
}

std::int64_t DxfValue::int_value() const {
  if (m_kind != DxfValueKind::Int) return 0;
  std::int64_t value;
  std::memcpy(&value, m_bytes, sizeof value);
  return value;
}

bool DxfValue::bool_value() const {
  if (m_kind != DxfValueKind::Bool) return false;
  // A bool is read back as a full eight-byte integer, so storing one must fill all eight bytes.
  std::int64_t value;
  std::memcpy(&value, m_bytes, sizeof value);
  return value != 0;
}

std::string DxfValue::text() const {
  switch (kind()) {
    case DxfValueKind::Text:
    case DxfValueKind::Hex:
      return std::string(stored_text());
    case DxfValueKind::Real:
      return format_dxf_real(real_value());
    case DxfValueKind::Int: {
      // The longest int64, -9223372036854775808, takes 20 characters. to_chars writes no
      // terminator, so the string is built from the returned end.
      char buffer[24];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, int_value());
      return std::string(buffer, result.ptr);
    }
    case DxfValueKind::Bool:
      return bool_value() ? "1" : "0";
  }
  return {};
}

// Converts whatever kind is held: fractions are cut toward zero, huge values saturate, and text
// that is no number gives 0.
std::int64_t DxfValue::as_int() const {
  switch (kind()) {
    case DxfValueKind::Int:
      return int_value();
    case DxfValueKind::Real: {
      const double value = real_value();
      return std::isfinite(value) ? truncate_saturate(value) : 0;
    }
    case DxfValueKind::Bool:
      return bool_value() ? 1 : 0;
    case DxfValueKind::Hex:
      return 0;
    case DxfValueKind::Text: {
      const std::string_view trimmed = trim_text(stored_text());
      // The exact parse goes first because a double cannot hold every 64-bit integer:
      // 9007199254740993 would come back as 9007199254740992. Text such as "1.9" or "1e3" fails
      // here and goes through the decimal parse, giving 1 and 1000.
      if (const auto exact = parse_dxf_exact_int(trimmed)) return *exact;
      const auto decimal = parse_dxf_decimal(trimmed);
      if (!decimal || !std::isfinite(*decimal)) return 0;
      return truncate_saturate(*decimal);
    }
  }
  return 0;
}

double DxfValue::as_real() const {
  switch (kind()) {
    case DxfValueKind::Real: {
      const double value = real_value();
      return std::isfinite(value) ? value : 0.0;
    }
    case DxfValueKind::Int:
      // Integers beyond 2^53 in magnitude may be rounded to the nearest double.
      return static_cast<double>(int_value());
    case DxfValueKind::Bool:
      return bool_value() ? 1.0 : 0.0;
    case DxfValueKind::Hex:
      return 0.0;
    case DxfValueKind::Text: {
      const auto decimal = parse_dxf_decimal(trim_text(stored_text()));
      return (decimal && std::isfinite(*decimal)) ? *decimal : 0.0;
    }
  }
  return 0.0;
}

// ---------------------------------------------------------------------------
// Trimming

std::string_view trim_text(std::string_view text) { return trim_unicode_space(text); }

std::string_view trim_text_end(std::string_view text) { return trim_unicode_space_end(text); }

// Only trailing space is ignored and case matters: "EOF \t" matches EOF, while " EOF" and "eof" do
// not.
bool is_dxf_keyword(const DxfTag& tag, std::string_view keyword) {
  return tag.code == 0 && tag.value.has_stored_text() && trim_text_end(tag.value.stored_text()) == keyword;
}

// ---------------------------------------------------------------------------
// Numbers

std::optional<std::int64_t> parse_dxf_exact_int(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // A lone sign or an empty text has no digits and is no number.
  if (i == text.size()) return std::nullopt;
  std::uint64_t magnitude = 0;
  // The negative side reaches one further, so -9223372036854775808 parses while
  // +9223372036854775808 is rejected.
  const std::uint64_t bound = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying so the magnitude never passes the bound. With 922337203685477580
    // read so far, a next digit 7 is accepted for a positive number and 8 is refused.
    if (magnitude > (bound - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  // Negating in unsigned arithmetic avoids the signed overflow that the smallest int64 would
  // cause.
  if (negative) return static_cast<std::int64_t>(0 - magnitude);
  return static_cast<std::int64_t>(magnitude);
}

// The result can be infinite or NaN, since the words "inf" and "nan" are accepted; as_int and
// as_real turn those into zero.
std::optional<double> parse_dxf_decimal(std::string_view text) {
  const char* first = text.data();
  const char* last = first + text.size();
  bool plus = false;
  if (first < last && *first == '+') {
    plus = true;
    ++first;
  }
  // from_chars takes no leading plus, so it was skipped above; without this test "+-5" would then
  // be read as -5.
  if (first == last || (plus && *first == '-')) return std::nullopt;
  if (const auto quick = parse_plain_decimal(std::string_view(first, static_cast<std::size_t>(last - first)))) return quick;
  // The standard parser also reads "nan(...)"; the decimal syntax has only the word.
  if (std::find(first, last, '(') != last) return std::nullopt;
  double value = 0.0;
  const auto result = std::from_chars(first, last, value, std::chars_format::general);
  // The whole text must be consumed, so "12abc" is refused. On a range error the pointer still
  // marks the end of the number, so this check comes first.
  if (result.ptr != last) return std::nullopt;
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond the double range: the decimal exponent of the value's first
    // significant digit tells an overflow (infinity) from an underflow (a
    // zero of the text's sign), however the digits lie about the point.
    const bool negative = *first == '-';
    std::int64_t magnitude = 0;
    std::int64_t integer_digits = 0;
    std::int64_t fraction_digits = 0;
    std::int64_t first_significant = -1;  // integer digits before it, or -1
    bool in_fraction = false;
    bool found = false;
    const char* p = negative ? first + 1 : first;
    for (; p < last && *p != 'e' && *p != 'E'; ++p) {
      if (*p == '.') {
        in_fraction = true;
        continue;
      }
      if (in_fraction) ++fraction_digits;
      if (!in_fraction) ++integer_digits;
      if (found || *p == '0') continue;
      found = true;
      if (in_fraction) {
        // For 0.001 the third fraction digit is the first significant one, giving -3.
        magnitude = -fraction_digits;
      } else {
        // The count already includes this digit: for 123.4 it is 1, and the magnitude becomes 3 -
        // 1 = 2, as in 1.234e2.
        first_significant = integer_digits;
      }
    }
    if (first_significant >= 0) magnitude = integer_digits - first_significant;
    std::int64_t exponent = 0;
    if (p < last) {
      ++p;
      const bool exponent_negative = p < last && *p == '-';
      if (p < last && (*p == '-' || *p == '+')) ++p;
      // The cap keeps a long run of exponent digits from overflowing the integer.
      for (; p < last; ++p) exponent = std::min<std::int64_t>(exponent * 10 + (*p - '0'), 1'000'000'000);
      if (exponent_negative) exponent = -exponent;
    }
    // A range error means the value lies far from 1, so the sign of the sum decides: 123.4e400
    // gives 2 + 400 and infinity, 0.001e-400 gives -3 - 400 and zero.
    if (magnitude + exponent >= 0)
      return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return negative ? -0.0 : 0.0;
  }
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

// Casting a double outside the int64 range is undefined, so both ends are clamped first. NaN would
// pass both comparisons and reach the cast; callers must rule it out, as as_int does.
std::int64_t truncate_saturate(double value) {
  if (value >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

// Writes the shortest digits that read back as the same double, always with a decimal point: 5
// becomes "5.0".
std::string format_dxf_real(double value) {
  if (!std::isfinite(value)) return "0.0";
  char buffer[400];
  const double magnitude = std::fabs(value);
  // Zero is tested on its own because it lies below the lower limit and would otherwise take the
  // exponent form.
  if (value == 0.0 || (magnitude >= 1e-10 && magnitude < 1e16)) {
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
  }
  // For example 1e16 is written as "1e+16" and rebuilt below as "1.0E+16".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view written(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = written.find('e');
  std::string text(written.substr(0, e));
  if (text.find('.') == std::string::npos) text += ".0";
  std::string_view exponent = written.substr(e + 1);
  char sign = '+';
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
    sign = exponent[0];
    exponent.remove_prefix(1);
  }
  while (exponent.size() > 2 && exponent[0] == '0') exponent.remove_prefix(1);
  text += 'E';
  text += sign;
  // Together with the loop above this gives the exponent at least two digits and no needless
  // leading zeros.
  if (exponent.size() < 2) text += '0';
  text += exponent;
  return text;
}

}  // namespace vorn::dxf
