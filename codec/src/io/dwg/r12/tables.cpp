/*
 * Converts AC1009 table records between stored little-endian bytes and lists of group code and
 * text pairs. The reader takes fields off a byte span, moving one position that every read and
 * skip advances through the same bounds check, while the writer appends fields to a growing byte
 * vector. Numbers cross as decimal text, written by r12_number_text and parsed again by
 * pair_number. Infinities and NaN are refused both when a record is read and when one is written.
 * Callers must ask for fields in record order, because nothing here knows a record's layout.
 */
#include "io/dwg/r12/tables.h"

#include <fmt/format.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <optional>

#include "vorn/base/numbers.h"
#include "vorn/base/text.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {

namespace {

// The first pair of the code as a real; a number beyond a double's range reads
// as infinite (and is then refused as such), one too small as zero.
std::optional<double> pair_number(const R12PairList& pairs, std::int32_t code) {
  for (const R12Pair& pair : pairs) {
    if (pair.code != code) continue;
    return vorn::parse_real(vorn::trim_ascii_space(pair.value), vorn::RealSyntax{.words = true});
  }
  return std::nullopt;
}

CadError non_finite() { return CadError::invalid_format("Non-finite AC1009 table number"); }

}  // namespace

// Gives the shortest fixed-notation digits that read back as the same double, so no exponent
// appears: 1e20 becomes 100000000000000000000. The longest such texts, near the smallest doubles,
// stay under 330 characters and fit the buffer.
std::string r12_number_text(double value) {
  char buffer[400];
  const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed);
  if (ec != std::errc()) return std::to_string(value);
  return std::string(buffer, ptr);
}

void R12PairList::push_string(std::int32_t code, std::string text) { push_back({code, std::move(text)}); }
void R12PairList::push_linetype_name(std::string_view bytes) { push_back({6, std::string(bytes)}); }
void R12PairList::push_double(std::int32_t code, double value) { push_back({code, r12_number_text(value)}); }
void R12PairList::push_byte(std::int32_t code, std::uint8_t value) { push_back({code, std::to_string(value)}); }
void R12PairList::push_i32(std::int32_t code, std::int32_t value) { push_back({code, std::to_string(value)}); }
void R12PairList::push_i16(std::int32_t code, std::int16_t value) { push_back({code, std::to_string(value)}); }

CadError r12_table_offset_overflow_error() { return CadError::invalid_format("AC1009 table offset overflow"); }

CadResult<std::span<const std::uint8_t>> R12TableRecordReader::field(std::uint64_t width) {
  // Tests for wrap-around before the sum is formed, since a huge width could otherwise wrap to a
  // small end and pass the size test. A refused field leaves the position where it was.
  if (width > ~std::uint64_t{0} - position_) return r12_table_offset_overflow_error();
  if (position_ + width > bytes_.size()) return CadError::invalid_format("Truncated AC1009 table record");
  const auto out = bytes_.subspan(static_cast<std::size_t>(position_), static_cast<std::size_t>(width));
  position_ += width;
  return out;
}

CadResult<std::uint8_t> R12TableRecordReader::read_u8() { return KESTRAND_TRY(field(1))[0]; }

CadResult<std::int16_t> R12TableRecordReader::read_i16() {
  const auto b = KESTRAND_TRY(field(2));
  // Low byte first; the cast brings in the sign, so FF FF reads as -1 and 00 80 as -32768.
  return static_cast<std::int16_t>(b[0] | (b[1] << 8));
}

CadResult<void> R12TableRecordReader::skip(std::uint64_t width) {
  KESTRAND_TRY(field(width));
  return {};
}

CadResult<std::uint32_t> R12TableRecordReader::read_u32() {
  const auto b = KESTRAND_TRY(field(4));
  // Bytes are widened before the shift because a top byte of 0x80 or more, shifted by 24 as an
  // int, would not fit a signed value.
  return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24);
}

CadResult<double> R12TableRecordReader::read_f64() {
  const auto b = KESTRAND_TRY(field(8));
  std::uint64_t bits = 0;
  // Runs from the last byte down so that b[0] ends up lowest, whatever the byte order of the host.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[static_cast<std::size_t>(i)];
  const double value = std::bit_cast<double>(bits);
  if (!std::isfinite(value)) return non_finite();
  return value;
}

CadResult<std::string> R12TableRecordReader::read_fixed_string(std::uint64_t width) {
  // Consumes the full width even if a NUL ends the text earlier, so the next field starts in the
  // right place. A name that fills the width needs no NUL.
  const auto b = KESTRAND_TRY(field(width));
  std::size_t length = 0;
  while (length < b.size() && b[length] != 0) ++length;
  const std::string_view raw(reinterpret_cast<const char*>(b.data()), length);
  // Stored names get no byte-order-mark detection: leading mark bytes are text.
  const std::string text = decode_code_page_text_no_bom(code_page_, raw).text;
  return decode_unicode_escapes(text);
}

CadResult<void> R12TableRecordReader::push_double(R12PairList& list, std::int32_t code) {
  list.push_double(code, KESTRAND_TRY(read_f64()));
  return {};
}

CadResult<void> R12TableRecordReader::push_angle_degrees(R12PairList& list, std::int32_t code) {
  // A finite angle near the largest double has no finite value in degrees.
  const double degrees = KESTRAND_TRY(read_f64()) * kDegreesPerRadian;
  if (!std::isfinite(degrees)) return non_finite();
  list.push_double(code, degrees);
  return {};
}

CadResult<void> R12TableRecordReader::push_doubles(R12PairList& list, std::int32_t first_code, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    // Coordinates of one point lie 10 codes apart: first code 10 with count 3 fills 10, 20 and 30.
    // A failure partway leaves the earlier pairs in the list.
    list.push_double(first_code + static_cast<std::int32_t>(10 * i), KESTRAND_TRY(read_f64()));
  }
  return {};
}

CadResult<void> R12TableRecordWriter::write_fixed_string(std::string_view text, std::size_t width) {
  // A NUL inside the text would cut the name short when read_fixed_string takes it back.
  if (text.find('\0') != std::string_view::npos) {
    return CadError::invalid_format("Embedded NUL in AC1009 table string");
  }
  const std::vector<std::uint8_t> encoded = encode_code_page_text(text, code_page_);
  // The width limits encoded bytes, not characters. The test comes before the append, so a refused
  // string leaves the buffer unchanged.
  if (encoded.size() > width) {
    return CadError::invalid_format(fmt::format("AC1009 table string exceeds {} encoded bytes: {}", width, text));
  }
  bytes_.insert(bytes_.end(), encoded.begin(), encoded.end());
  bytes_.resize(bytes_.size() + (width - encoded.size()), 0);
  return {};
}

CadResult<void> R12TableRecordWriter::write_number(double value) {
  // Catches numbers that pair_number read as infinite, and does so before any byte is appended.
  if (!std::isfinite(value)) return non_finite();
  const auto bits = std::bit_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  return {};
}

CadResult<void> R12TableRecordWriter::write_double_pair(const R12PairList& pairs, std::int32_t code,
                                                        double default_value) {
  return write_number(pair_number(pairs, code).value_or(default_value));
}

CadResult<void> R12TableRecordWriter::write_angle_pair(const R12PairList& pairs, std::int32_t code) {
  // Pairs hold degrees and records hold radians: 180 is stored as about 3.14159, and a missing
  // angle as 0.
  return write_number(pair_number(pairs, code).value_or(0.0) * kRadiansPerDegree);
}

CadResult<void> R12TableRecordWriter::write_point_pairs(const R12PairList& pairs, std::int32_t first_code,
                                                        std::span<const double> defaults) {
  // The defaults set both the number of coordinates and their fallbacks: three defaults from code
  // 11 write codes 11, 21 and 31.
  for (std::size_t i = 0; i < defaults.size(); ++i) {
    const std::int32_t code = first_code + static_cast<std::int32_t>(10 * i);
    KESTRAND_TRY(write_number(pair_number(pairs, code).value_or(defaults[i])));
  }
  return {};
}

bool find_complex_linetype_element(const R12PairList& pairs, std::size_t& index) {
  while (index < pairs.size()) {
    // The index moves before the test, so the next call resumes after a match. For codes 49, 74,
    // 49 with a 74 value of 2, the first call returns true with index 2 and the second false with
    // index 3.
    const R12Pair& pair = pairs[index++];
    if (pair.code == 74 && vorn::trim_ascii_space(pair.value) != "0") return true;
  }
  return false;
}

}  // namespace kestrand
