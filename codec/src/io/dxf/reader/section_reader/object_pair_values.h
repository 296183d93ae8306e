// Typed views of one DXF pair as the object readers take them: a field takes
// a pair only when its parsed value has the field's kind and fits its width,
// and keeps its value otherwise. Handle texts are read strictly (the text as
// read, an optional "+", hexadecimal digits that fit 64 bits) or leniently
// (trimmed first, 0 for a text that is no handle).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "core/cad_color.h"
#include "io/dxf/dxf_pair.h"
#include "vorn/base/numbers.h"

namespace kestrand {

inline std::optional<double> object_real(const DxfPair& pair) { return pair.value.as_double(); }

// An integer that fits [lo, hi], or a boolean as 0 or 1.
inline std::optional<std::int64_t> object_integer_in(const DxfPair& pair, std::int64_t lo, std::int64_t hi) {
  if (pair.value.is_bool()) return pair.value.detail != 0 ? 1 : 0;
  if (pair.value.is_int() && pair.value.integer >= lo && pair.value.integer <= hi) return pair.value.integer;
  return std::nullopt;
}

inline std::optional<std::int16_t> object_int16(const DxfPair& pair) {
  const auto v = object_integer_in(pair, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max());
  if (!v) return std::nullopt;
  return static_cast<std::int16_t>(*v);
}

inline std::optional<std::int32_t> object_int32(const DxfPair& pair) {
  const auto v = object_integer_in(pair, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
  if (!v) return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

// The 32-bit value, or 0 for a value of another kind or width.
inline std::int32_t object_int32_or_zero(const DxfPair& pair) { return object_int32(pair).value_or(0); }

// The handle of the text as read (strict rule); none when it is no handle.
inline std::optional<std::uint64_t> strict_handle(const DxfPair& pair) { return vorn::parse_hex_uint64(pair.text); }

// The handle of the trimmed text (lenient rule); 0 when it is no handle.
inline std::uint64_t lenient_handle(std::string_view text) { return parse_handle_text(text).value_or(0); }

// Rgb of bits 16-23, 8-15 and 0-7 of an integer in -2^31 .. 2^32 - 1; none otherwise.
inline std::optional<CadColor> object_true_color(const DxfPair& pair) {
  if (!pair.value.is_int()) return std::nullopt;
  const std::int64_t v = pair.value.integer;
  if (v < -2147483648LL || v > 4294967295LL) return std::nullopt;
  return CadColor::from_rgb24(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) & 0xFFFFFFu));
}

// Degrees to radians as the readers store angles.
inline constexpr double kObjectDegreesToRadians = 0.017453292519943295;

}  // namespace kestrand

#include <utility>

#include "core/cad_error.h"
#include "io/dxf/pair_stream.h"

namespace kestrand {

// The next pair of the object being read, or none when the object ends: at a
// 0 pair, which is pushed back for the OBJECTS loop, or at the end of the
// stream. A stream error is passed on.
inline CadResult<std::optional<DxfPair>> next_object_pair(DxfPairStream& stream) {
  PairResult result = stream.next_group_pair();
  if (!result.ok()) return std::move(result).error();
  std::optional<DxfPair> pair = std::move(result).value();
  if (pair && pair->code == 0) {
    stream.push_back(std::move(*pair));
    return std::optional<DxfPair>{};
  }
  return pair;
}

}  // namespace kestrand

#include <vector>

namespace kestrand {

// Appends the bytes of a hexadecimal text: the trimmed text is read two
// characters at a time, a pair holding a character that is no hexadecimal
// digit is skipped and an odd last character is ignored.
inline void append_object_hex_bytes(std::vector<std::uint8_t>& out, std::string_view text) {
  const std::string_view t = trim_white_space(text);
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i + 1 < t.size(); i += 2) {
    const int high = digit(t[i]);
    const int low = digit(t[i + 1]);
    if (high >= 0 && low >= 0) out.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
}

}  // namespace kestrand
