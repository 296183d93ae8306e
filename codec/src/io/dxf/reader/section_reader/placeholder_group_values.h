// Placeholder for the group-value primitives and point assembly that the
// framework helper builds (PointAccumulator, the typed views of a pair,
// parse_decimal_value, line_weight_from_number). Replaced at merge.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/line_weight.h"
#include "core/vector3.h"
#include "io/dxf/dxf_pair.h"

namespace kestrand {

std::optional<std::int32_t> parse_decimal_value(std::string_view text);
LineWeight line_weight_from_number(std::int16_t number);

std::optional<double> pair_as_real(const DxfPair& pair);
std::optional<std::int16_t> pair_as_int16(const DxfPair& pair);
std::optional<std::int32_t> pair_as_int32(const DxfPair& pair);
std::optional<std::uint64_t> pair_as_handle(const DxfPair& pair);

struct PointAccumulator {
  std::optional<double> x;
  std::optional<double> y;
  std::optional<double> z;
  std::optional<std::uint8_t> slot;

  bool accept(const DxfPair& pair);
  std::optional<Vector3> finish() const;
};

}  // namespace kestrand
