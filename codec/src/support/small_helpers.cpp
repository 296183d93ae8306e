/*
 * Parses decimal and hexadecimal text strictly, sets up readers over copied bytes, and does small
 * conversions for the rest of the codec. Bad text is reported through the return value: a failure
 * code for decimals, an empty optional for hex bytes. make_merged_reader gets its main stream from
 * make_bit_reader and then moves it to the requested offset.
 */
#include "support/small_helpers.h"

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace kestrand {

std::variant<std::int32_t, IntParseFailure> parse_int32_strict(std::string_view text) {
  if (text.empty()) return IntParseFailure::Empty;
  bool negative = false;
  std::size_t i = 0;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
    if (text.size() == 1) return IntParseFailure::InvalidDigit;
  }
  // Accumulated as a magnitude; the first digit that takes it past the
  // limit of its sign is the fault reported, as digits are read in order.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  // 64 bits leave room for the step past the limit: before each multiplication the magnitude is at
  // most 2147483648, so ten times that plus 9 still fits. "-2147483648" just reaches its limit,
  // passes, and is negated before narrowing.
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return IntParseFailure::InvalidDigit;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) return negative ? IntParseFailure::NegativeOverflow : IntParseFailure::PositiveOverflow;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::uint8_t> hex_byte_at(std::string_view text, std::size_t i) {
  // A position past the end also gives 0, which keeps substr below from throwing.
  if (i >= text.size()) return std::uint8_t{0};
  std::string_view window = text.substr(i, 2);
  if (window == "+" || window == "-") return std::nullopt;
  // Only one plus goes: "+A" gives 10, while "++" leaves a plus that fails as a digit. With two
  // digits at most, the value cannot exceed 255.
  if (window.front() == '+') window.remove_prefix(1);
  unsigned value = 0;
  for (const char c : window) {
    const int digit = hex_digit(c);
    if (digit < 0) return std::nullopt;  // also every byte of a multi-byte character
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<std::uint8_t>(value);
}

Insert new_insert(std::string block_name, const Vector3& point) {
  return Insert::make(std::move(block_name), {}, point);
}

BitReader make_bit_reader(std::span<const std::uint8_t> bytes, CodePage code_page, DwgVersionClass version_class,
                          DwgVersion version) {
  return BitReader(make_dwg_bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end())), version_class, version,
                   code_page);
}

MergedReader make_merged_reader(std::span<const std::uint8_t> bytes, DwgVersion version, std::uint64_t bit_offset,
                                CodePage code_page) {
  BitReader main = make_bit_reader(bytes, code_page, dwg_version_class(version), version);
  // An offset of 77 bits becomes 72 here, the start of byte 9.
  if (dwg_version_class(version) < 4) {
    // Before AC1021 the stream starts at the whole byte holding the offset.
    bit_offset -= bit_offset % 8;
  }
  // The seek takes a signed position; without the clamp a huge offset would turn negative in the
  // cast.
  const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  main.seek_bits(static_cast<std::int64_t>(bit_offset > limit ? limit : bit_offset));
  return MergedReader(std::move(main), std::nullopt, std::nullopt);
}

void note_first_error(BitReader& reader, std::string text) { reader.record_error(std::move(text)); }

std::array<Vector3, 4> transform_four_points(const std::array<Vector3, 4>& points, const Matrix4& m) {
  std::array<Vector3, 4> out;
  const auto& a = m.m;
  for (std::size_t k = 0; k < points.size(); ++k) {
    const Vector3& p = points[k];
    // The last row of the matrix gives the divisor. When that row is 0, 0, 0, 1 the divisor is 1
    // and the division changes nothing.
    double w = a[12] * p.x + a[13] * p.y + a[14] * p.z + a[15];
    if (std::fabs(w) < 1e-10) w = 1.0;
    out[k] = Vector3{(a[0] * p.x + a[1] * p.y + a[2] * p.z + a[3]) / w,
                     (a[4] * p.x + a[5] * p.y + a[6] * p.z + a[7]) / w,
                     (a[8] * p.x + a[9] * p.y + a[10] * p.z + a[11]) / w};
  }
  return out;
}

std::array<AcisToken, 3> acis_transform_keywords(std::string_view a, std::string_view b, std::string_view c) {
  return {AcisToken::keyword(std::string(a)), AcisToken::keyword(std::string(b)), AcisToken::keyword(std::string(c))};
}

}  // namespace kestrand
