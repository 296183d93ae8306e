// R12 entity-writer value helpers.
#include "io/r12_values.h"

#include <bit>
#include <cmath>
#include <optional>

#include "io/dxf/dxf_pair.h"
#include "vorn/base/numbers.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {

namespace {

// Turns the text of group pairs into bytes appended to an R12 record buffer, samples arcs into
// points, and folds parallel text lists into LookupColumn rows. The record helpers only append, so
// the order in which a caller invokes them fixes the layout of the record. Numbers that do not
// parse fall back to a default, whereas an oversized string or table index is returned as an
// error.
std::optional<double> parse_real(std::string_view s) {
  return vorn::parse_real(trim_white_space(s), vorn::RealSyntax{.words = true});
}

std::optional<std::int32_t> parse_int(std::string_view s) { return vorn::parse_int32(trim_white_space(s)); }

// The first pair with the code wins and later repeats are ignored. The result is a view, so the
// pair text must outlive it.
std::string_view find_value(const R12PairList& pairs, std::int32_t code) {
  for (const R12Pair& pair : pairs) {
    if (pair.code == code) return pair.value;
  }
  return {};
}

// Shifting out the lowest byte first gives little-endian output on any host: 1.0 becomes six zero
// bytes, then F0 and 3F.
void append_double(std::vector<std::uint8_t>& out, double v) {
  auto bits = std::bit_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i, bits >>= 8) out.push_back(static_cast<std::uint8_t>(bits));
}

}  // namespace

void r12_group_real(R12RecordBuffer& buffer, const R12PairList& pairs, std::int32_t code) {
  const std::optional<double> v = parse_real(find_value(pairs, code));
  // Converts degrees to radians, so "180" is stored as about 3.14159.
  append_double(buffer.bytes, v ? *v * kRadiansPerDegree : 0.0);
}

// Y and Z are found at code + 10 and code + 20, so 10 reads 10, 20 and 30. Appends 16 bytes, or 24
// with Z.
void r12_group_real_or(R12RecordBuffer& buffer, const R12PairList& pairs, std::int32_t code, bool with_z) {
  append_double(buffer.bytes, parse_real(find_value(pairs, code)).value_or(0.0));
  append_double(buffer.bytes, parse_real(find_value(pairs, code + 10)).value_or(0.0));
  // For code 210 the Z default is 1.0, so a direction with no usable values becomes (0, 0, 1) and
  // not a zero vector.
  if (with_z) append_double(buffer.bytes, parse_real(find_value(pairs, code + 20)).value_or(code == 210 ? 1.0 : 0.0));
}

CadResult<void> r12_write_string(R12RecordBuffer& buffer, std::string_view text) {
  const std::vector<std::uint8_t> encoded = encode_code_page_text(text, buffer.code_page);
  // The limit applies to the encoded bytes, being the most a two-byte length can hold, and is
  // checked before anything is appended. A length of 300 is stored as 2C 01.
  if (encoded.size() > 65535) return CadError::invalid_format("R12 string exceeds 65535 bytes");
  buffer.bytes.push_back(static_cast<std::uint8_t>(encoded.size() & 0xFF));
  buffer.bytes.push_back(static_cast<std::uint8_t>(encoded.size() >> 8));
  buffer.bytes.insert(buffer.bytes.end(), encoded.begin(), encoded.end());
  return {};
}

CadResult<void> r12_write_table_index(R12RecordBuffer& buffer, std::uint16_t index) {
  if (index >= 256) return CadError::invalid_format("R12 one-byte table index exceeds 255");
  buffer.bytes.push_back(static_cast<std::uint8_t>(index));
  return {};
}

// Both ends are included, and count is the number of steps across the sweep: from 0 to 2 with
// count 4, index 1 gives 0.5. It must not be zero. No radius is applied, so u and v carry it in
// their lengths.
void fold_arc_points(double a0, double a1, std::uint32_t count, const Vector3& centre, const Vector3& u,
                     const Vector3& v, std::uint32_t first, std::uint32_t last, std::vector<Vector3>& out) {
  // The 64-bit index lets the loop end even when last is the largest 32-bit value.
  for (std::uint64_t i = first; i <= last; ++i) {
    const double t = (static_cast<double>(i) * (a1 - a0)) / static_cast<double>(count) + a0;
    out.push_back(centre + u * std::cos(t) + v * std::sin(t));
  }
}

void fold_arc_points_f64(double a0, double a1, std::uint32_t count, double cx, double cy, double radius,
                         std::uint32_t first, std::uint32_t last, std::vector<std::pair<double, double>>& out) {
  for (std::uint64_t i = first; i <= last; ++i) {
    const double t = (static_cast<double>(i) * (a1 - a0)) / static_cast<double>(count) + a0;
    out.emplace_back(radius * std::cos(t) + cx, radius * std::sin(t) + cy);
  }
}

void fold_group_pairs(const std::array<std::vector<std::string_view>, 7>& lists, std::size_t count,
                      std::vector<LookupColumn>& out) {
  const auto at = [&lists](std::size_t list, std::size_t i) -> std::string_view {
    // Lists shorter than count read as empty text, so a row is still produced.
    return i < lists[list].size() ? lists[list][i] : std::string_view();
  };
  const auto flag = [](std::string_view text) {
    const std::optional<std::int32_t> value = parse_int(text);
    // Any non-zero number counts as true, including -1; text that does not parse is false.
    return value && *value != 0;
  };
  for (std::size_t i = 0; i < count; ++i) {
    LookupColumn column;
    column.text305 = std::string(at(0, i));
    column.text304 = std::string(at(1, i));
    column.value94 = parse_int(at(2, i)).value_or(0);
    column.value95 = parse_int(at(3, i)).value_or(0);
    column.value96 = parse_int(at(4, i)).value_or(0);
    column.flag282 = flag(at(5, i));
    column.flag281 = flag(at(6, i));
    out.push_back(std::move(column));
  }
}

}  // namespace kestrand
