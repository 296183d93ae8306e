// How the codec's DXF readers turn one group pair into a field value: handle
// and decimal texts, hexadecimal byte texts, packed colour values, the typed
// views of a pair, the conversions of the common colour, line-weight,
// true-colour and transparency groups, and the assembly of one point from its
// separate X, Y and Z pairs.
//
// Everything here is a pure function of its input and reports nothing: a
// value that does not convert gives nothing (the reader then keeps its field)
// or the documented neutral result.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/cad_color.h"
#include "core/line_weight.h"
#include "core/vector3.h"
#include "entities/entity_common.h"
#include "io/dxf/dxf_pair.h"

namespace kestrand {

// A handle text: trimmed, an optional leading "+", hexadecimal digits of either
// case whose value fits in 64 bits. Any other text gives 0, which callers take
// as "no handle".
std::uint64_t parse_hex_u64(std::string_view text);

// A decimal text: trimmed, an optional sign, digits only. Values in
// 2147483648..4294967295 come back as the signed number with the same bits;
// anything else outside the signed 32-bit range gives none.
std::optional<std::int32_t> parse_decimal_value(std::string_view text);

// Appends one byte per pair of hexadecimal digits of the trimmed text, high
// digit first; a pair holding a non-digit is skipped whole, an odd last
// character is ignored.
void append_hex_bytes(std::vector<std::uint8_t>& buffer, std::string_view text);

// A 32-bit colour whose top byte may name the colour method (0xC0 ByLayer,
// 0xC1 ByBlock, 0xC2 true colour, 0xC3 index, 0xC8 the colour number 257).
CadColor color_from_raw_value(std::uint32_t value);

// Typed views of a pair; none when the pair was not typed that way or the value
// does not fit.
std::optional<double> pair_as_real(const DxfPair& pair);
std::optional<std::int16_t> pair_as_int16(const DxfPair& pair);
std::optional<std::int32_t> pair_as_int32(const DxfPair& pair);
std::optional<std::uint64_t> pair_as_handle(const DxfPair& pair);

// -1 ByLayer, -2 ByBlock, -3 Default, any other number a value.
LineWeight line_weight_from_number(std::int16_t number);
// Group 420: an integer-typed pair in -2^31..2^32-1 gives its low 24 bits as
// a true colour.
std::optional<CadColor> true_color_from_raw_value(const DxfPair& pair);
// Group 440: top byte 2 or 3 an alpha value in the low byte, 1 ByBlock, any
// other ByLayer; the non-explicit kinds keep the low byte as their amount.
CadTransparency transparency_from_raw_value(std::int32_t value);

// Gathers one point from coordinate pairs. The first coordinate code accepted
// binds the accumulator to its point (10/20/30, 11/21/31, ...); codes of other
// points are refused. A later value for an axis replaces the earlier one.
class PointAccumulator {
 public:
  // True when the pair's code is a coordinate of this accumulator's point
  // (or of any point while nothing is bound yet); only a real-typed value is
  // stored, but any accepted code binds the point.
  bool accept(const DxfPair& pair);
  // The point when X and Y were given (Z defaults to 0), else none.
  std::optional<Vector3> finish() const;

  bool bound() const { return slot_.has_value(); }
  void clear() { *this = PointAccumulator(); }

 private:
  std::optional<double> x_;
  std::optional<double> y_;
  std::optional<double> z_;
  std::optional<std::uint8_t> slot_;
};

}  // namespace kestrand
