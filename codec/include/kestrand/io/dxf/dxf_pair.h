// DXF group pairs: a group code with its decoded text and the value typed by
// the code's range, plus the small number parsers and code classifiers that the
// codec's DXF readers use on pairs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vorn/base/group_codes.h"

namespace kestrand {

using vorn::GroupValueKind;

// A parsed value: a tag, a detail byte (the truth of a Bool) and a 64-bit payload.
struct PairValue {
  enum class Tag : std::uint8_t { None = 0, Int = 1, Double = 2, Bool = 3 };

  Tag tag = Tag::None;
  std::uint8_t detail = 0;
  union {
    std::int64_t integer;
    double real;
  };

  PairValue() : integer(0) {}
  static PairValue none() { return PairValue(); }
  static PairValue from_int(std::int64_t v) {
    PairValue p;
    p.tag = Tag::Int;
    p.integer = v;
    return p;
  }
  static PairValue from_double(double v) {
    PairValue p;
    p.tag = Tag::Double;
    p.real = v;
    return p;
  }
  static PairValue from_bool(bool v) {
    PairValue p;
    p.tag = Tag::Bool;
    p.detail = v ? 1 : 0;
    return p;
  }

  bool is_int() const { return tag == Tag::Int; }
  bool is_double() const { return tag == Tag::Double; }
  bool is_bool() const { return tag == Tag::Bool; }
  std::optional<std::int64_t> as_int() const { return is_int() ? std::optional<std::int64_t>(integer) : std::nullopt; }
  std::optional<double> as_double() const { return is_double() ? std::optional<double>(real) : std::nullopt; }
  std::optional<bool> as_bool() const { return is_bool() ? std::optional<bool>(detail != 0) : std::nullopt; }
};

inline constexpr std::int32_t kUnlistedGroupCode = -9999;

// One group pair as a reader hands it out.
struct DxfPair {
  std::string text;  // decoded value text, never trimmed
  PairValue value;
  std::int32_t checked_code = kUnlistedGroupCode;  // listed_group_code(code)
  std::int32_t code = 0;
};

enum class PointAxis : std::uint8_t { X, Y, Z };

using vorn::group_value_kind;

// The code itself when the fixed table of known codes (-6..1071) lists it, else -9999.
std::int32_t listed_group_code(std::int32_t code);

// Keeps the text unchanged and types the value by the code's kind; a numeric
// text that does not parse gives a None value.
DxfPair parse_group_value(std::int32_t code, std::string text);
// A pair around a value the caller already decoded (the binary reader).
DxfPair make_pair(std::int32_t code, std::string text, PairValue value);

// The trimmed text as a hexadecimal handle: an optional "+", then hex digits
// that fit in 64 bits; anything else gives none.
std::optional<std::uint64_t> pair_handle_value(const DxfPair& pair);
std::optional<std::uint64_t> parse_handle_text(std::string_view text);

std::optional<PointAxis> coordinate_axis_of_code(std::int32_t code);
// The point a coordinate code belongs to: 0-8 for 10-18, 10-12 for 110-112,
// 21-24 for 210-213, 100-103 for 1010-1013 (and their Y and Z codes).
std::optional<std::uint8_t> point_index_of_code(std::int32_t code);

// Decimal parsers on a value text (trimmed first). The unsigned one refuses a minus.
std::optional<std::uint64_t> parse_unsigned_value(std::string_view text);
std::optional<std::int32_t> parse_int32_value(std::string_view text);
std::optional<std::int64_t> parse_int64_value(std::string_view text);
// A decimal real: sign, digits with an optional point and exponent, or
// inf / infinity / nan in any case; hexadecimal forms are refused.
std::optional<double> parse_double_value(std::string_view text);

// Removes leading and trailing white space in the Unicode sense from UTF-8 text.
std::string_view trim_white_space(std::string_view text);

}  // namespace kestrand
