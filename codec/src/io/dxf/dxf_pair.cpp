// DXF group pairs: value kinds by code range, value typing and the number
// parsers of the codec's DXF readers.
#include "io/dxf/dxf_pair.h"

#include "io/dxf/pair_value_typing.h"

#include <array>
#include <cmath>

#include "vorn/base/numbers.h"
#include "vorn/base/text.h"
#include "vorn/dxf/group_scan.h"

namespace kestrand {

namespace {

// Both ends belong to the range, so a lone code is written twice, as in {210, 210}.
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

// These two must bound the ranges of kListedCodes: make_listed_table sizes its array by them, and
// a range reaching past either end would index outside it, which stops the build because the table
// is computed at compile time.
constexpr std::int32_t kListedFirst = -6;
constexpr std::int32_t kListedLast = 1071;

// Spreads the ranges over one flag per code, shifted so that negative codes can index it: -6 lands
// at 0, code 0 at 6 and 1071 at 1077.
constexpr std::array<bool, kListedLast - kListedFirst + 1> make_listed_table() {
  std::array<bool, kListedLast - kListedFirst + 1> table{};
  for (const CodeRange& range : kListedCodes) {
    for (std::int32_t code = range.first; code <= range.last; ++code) table[code - kListedFirst] = true;
  }
  return table;
}

constexpr auto kListedTable = make_listed_table();

// The value kinds of codes 0..1071, so a pair's kind is one load rather than
// the chain of range tests.
constexpr std::int32_t kKindTableLast = 1071;

constexpr std::array<GroupValueKind, kKindTableLast + 1> make_kind_table() {
  std::array<GroupValueKind, kKindTableLast + 1> table{};
  for (std::int32_t code = 0; code <= kKindTableLast; ++code) table[code] = group_value_kind(code);
  return table;
}

constexpr auto kKindTable = make_kind_table();

// Negative codes and those above 1071 have no table entry and are worked out on the spot by the
// function that filled the table, so both ways agree.
GroupValueKind value_kind_of(std::int32_t code) {
  if (code >= 0 && code <= kKindTableLast) return kKindTable[code];
  return group_value_kind(code);
}

constexpr bool in(std::int32_t code, std::int32_t first, std::int32_t last) { return code >= first && code <= last; }

}  // namespace

// The bounds test has to come before the lookup, since `code` may be any 32-bit value. Codes in
// the gaps are unlisted too: 19 lies between {7, 18} and {20, 28}, and the handle codes 5 and 105
// are in no range, so handles are recognised by `DxfPair::code`, not `checked_code`.
std::int32_t listed_group_code(std::int32_t code) {
  if (code < kListedFirst || code > kListedLast) return kUnlistedGroupCode;
  return kListedTable[code - kListedFirst] ? code : kUnlistedGroupCode;
}

// The tag reader's trim: ASCII ends first, Unicode white space only at ends
// outside ASCII. Most values have neither at their ends and come back at once.
std::string_view trim_white_space(std::string_view text) {
  // front() and back() need at least one byte.
  if (!text.empty()) {
    const auto first = static_cast<unsigned char>(text.front());
    const auto last = static_cast<unsigned char>(text.back());
    if (first > ' ' && first < 0x80 && last > ' ' && last < 0x80) return text;
  }
  return vorn::dxf::trim_code_line(text);
}

std::optional<std::uint64_t> parse_unsigned_value(std::string_view text) {
  return vorn::parse_uint64(trim_white_space(text));
}

std::optional<std::int32_t> parse_int32_value(std::string_view text) { return vorn::parse_int32(trim_white_space(text)); }

std::optional<std::int64_t> parse_int64_value(std::string_view text) { return vorn::parse_int64(trim_white_space(text)); }

// Decimal reals, and the words "inf", "infinity" and "nan" after an optional sign.
std::optional<double> parse_double_value(std::string_view text) {
  return vorn::parse_real(trim_white_space(text), vorn::RealSyntax{.words = true});
}

// Trusts the caller that `value` matches `text`; the binary reader passes a number it has already
// decoded. The code is stored both as given and as checked against the list.
DxfPair make_pair(std::int32_t code, std::string text, PairValue value) {
  DxfPair pair;
  pair.text = std::move(text);
  pair.value = value;
  pair.checked_code = listed_group_code(code);
  pair.code = code;
  return pair;
}

// Text that does not parse is no error: the pair gets a default PairValue and its text still holds
// what was read. Integers of every width are parsed as 64 bits without a check against the
// narrower kind, so 40000 under an Int16 code stays 40000.
PairValue type_group_value(std::int32_t code, std::string_view text) {
  switch (value_kind_of(code)) {
    case GroupValueKind::Int8:
    case GroupValueKind::Int16:
    case GroupValueKind::Int32:
    case GroupValueKind::Int64:
      if (const auto number = parse_int64_value(text)) return PairValue::from_int(*number);
      break;
    case GroupValueKind::Double:
      if (const auto number = parse_double_value(text)) return PairValue::from_double(*number);
      break;
    case GroupValueKind::Bool:
      // Any nonzero integer counts as true, so "2" does as well as "1".
      if (const auto number = parse_int32_value(text)) return PairValue::from_bool(*number != 0);
      break;
    case GroupValueKind::Unknown:
    case GroupValueKind::String:
    case GroupValueKind::Binary:
    // Handles stay text here; pair_handle_value parses them when asked.
    case GroupValueKind::Handle:
      break;
  }
  return PairValue();
}

DxfPair parse_group_value(std::int32_t code, std::string text) {
  // Typed in a statement of its own, because `text` is moved from in the next one and argument
  // order is unspecified.
  const PairValue value = type_group_value(code, text);
  return make_pair(code, std::move(text), value);
}

// Hexadecimal without regard to the group code: "1F" gives 31.
std::optional<std::uint64_t> parse_handle_text(std::string_view text) {
  return vorn::parse_hex_uint64(trim_white_space(text));
}

std::optional<std::uint64_t> pair_handle_value(const DxfPair& pair) { return parse_handle_text(pair.text); }

// A point's Y code is its X code plus 10 and its Z code plus 20, so 11, 21 and 31 belong together.
std::optional<PointAxis> coordinate_axis_of_code(std::int32_t code) {
  if (in(code, 10, 18) || in(code, 110, 112) || in(code, 210, 213) || in(code, 1010, 1013)) return PointAxis::X;
  if (in(code, 20, 28) || in(code, 120, 122) || in(code, 220, 223) || in(code, 1020, 1023)) return PointAxis::Y;
  if (in(code, 30, 38) || in(code, 130, 132) || in(code, 230, 233) || in(code, 1030, 1033)) return PointAxis::Z;
  return std::nullopt;
}

// Gives the three codes of one point the same index by stepping back to the X code: 31 is a Z,
// base 11, index 1; 222 is a Y, base 212, index 23. The four groups give 0..8, 10..12, 21..24 and
// 100..103, which do not overlap.
std::optional<std::uint8_t> point_index_of_code(std::int32_t code) {
  const auto axis = coordinate_axis_of_code(code);
  if (!axis) return std::nullopt;
  const std::int32_t step = *axis == PointAxis::X ? 0 : *axis == PointAxis::Y ? 10 : 20;
  const std::int32_t base = code - step;  // the X code of the point
  if (in(base, 10, 18)) return static_cast<std::uint8_t>(base - 10);
  if (in(base, 110, 112)) return static_cast<std::uint8_t>(base - 100);
  if (in(base, 210, 213)) return static_cast<std::uint8_t>(base - 189);
  // Reached only for 1010..1013, as coordinate_axis_of_code admits no other base; a range added
  // there needs its own case above.
  return static_cast<std::uint8_t>(base - 910);  // 1010..1013 give 100..103
}

}  // namespace kestrand
