// SAT text of single ACIS field values.
#include "support/acis_value_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "support/acis_model.h"
#include "vorn/base/numbers.h"

namespace kestrand {
namespace {

std::string sat_real(double value) {
  if (std::isfinite(value) && value == std::trunc(value)) {
    // The largest finite double has 309 digits before the point, so sign, digits and ".0" fit
    // easily. Infinity and NaN are kept out by the test above and take the shortest form.
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
  }
  return vorn::shortest_real_text(value);
}

// Builds the value from eight little-endian bytes, whatever the byte order of the host. The caller
// must make sure that `offset + 8` does not exceed the data size.
double sat_sab_double(const std::vector<std::uint8_t>& data, std::size_t offset) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < 8; ++i) bits |= std::uint64_t{data[offset + i]} << (8 * i);
  return std::bit_cast<double>(bits);
}

std::string sat_sab_text(const AcisToken& value) {
  const SabToken& token = value.sab;
  const auto& d = token.data;
  // The size test protects the fixed offsets 0, 8 and 16. A token of these types with another
  // length falls through to the general tests below.
  if ((token.type == 19 || token.type == 20) && d.size() == 24) {
    return vorn::shortest_real_text(sat_sab_double(d, 0)) + " " + vorn::shortest_real_text(sat_sab_double(d, 8)) + " " + vorn::shortest_real_text(sat_sab_double(d, 16));
  }
  if (token.type == 22 && d.size() == 16) {
    // A two-component value is written as three numbers, the third 0.
    return vorn::shortest_real_text(sat_sab_double(d, 0)) + " " + vorn::shortest_real_text(sat_sab_double(d, 8)) + " 0";
  }
  // The integer test comes first, so a value both helpers accept is printed without passing
  // through a double.
  if (const auto integer = sab_value_as_integer(value)) return std::to_string(*integer);
  if (const auto number = sab_value_is_numeric(value)) return vorn::shortest_real_text(*number);
  const bool counted_string = token.type == 7 || token.type == 8 || token.type == 9 || token.type == 13 ||
                              token.type == 14 || token.type == 18;
  if (counted_string) {
    if (const auto text = sab_value_as_str(value)) {
      // These two types give the bare text, while the other string types carry the at sign and
      // byte count.
      if (token.type == 13 || token.type == 14) return std::string(*text);
      return "@" + std::to_string(text->size()) + " " + std::string(*text);
    }
  }
  if (token.type == 15) return "{";
  if (token.type == 16) return "}";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "<sab:";
  // The type is shown as two hex digits, which needs a type below 256. Type 17 with 5 data bytes
  // gives "<sab:11:5>", and the bytes themselves do not appear.
  out += kHex[token.type >> 4];
  out += kHex[token.type & 15];
  out += ':';
  out += std::to_string(d.size());
  out += '>';
  return out;
}

}  // namespace

// Differs from write_sat_value: logicals are spelled out, an integral real keeps ".0", and a
// counted string has its at sign whatever the version.
std::string acis_value_text(const AcisToken& value) {
  switch (value.kind) {
    case AcisToken::Kind::Word:
    case AcisToken::Kind::Keyword:
      return value.text;
    case AcisToken::Kind::Pointer:
      return "$" + std::to_string(value.integer);
    case AcisToken::Kind::Integer:
      return std::to_string(value.integer);
    case AcisToken::Kind::Real:
      return sat_real(value.real);
    case AcisToken::Kind::CountedString:
      return "@" + std::to_string(value.text.size()) + " " + value.text;
    case AcisToken::Kind::Position:
      return vorn::shortest_real_text(value.xyz[0]) + " " + vorn::shortest_real_text(value.xyz[1]) + " " + vorn::shortest_real_text(value.xyz[2]);
    case AcisToken::Kind::True:
      return "TRUE";
    case AcisToken::Kind::False:
      return "FALSE";
    case AcisToken::Kind::Terminator:
      return "#";
    case AcisToken::Kind::Sab:
      return sat_sab_text(value);
  }
  return {};
}

}  // namespace kestrand
