// LineWeight: ByLayer, ByBlock, Default or an explicit weight in hundredths of a
// millimetre; the DXF form (group 370) is -1, -2, -3 or the value.
#pragma once

#include <cstdint>

namespace kestrand {

struct LineWeight {
  enum class Kind : std::uint16_t { ByLayer = 0, ByBlock = 1, Default = 2, Value = 3 };

  Kind kind = Kind::ByLayer;
  std::int16_t value = 0;

  static constexpr LineWeight by_layer() { return {Kind::ByLayer, 0}; }
  static constexpr LineWeight by_block() { return {Kind::ByBlock, 0}; }
  static constexpr LineWeight by_default() { return {Kind::Default, 0}; }
  static constexpr LineWeight of(std::int16_t hundredths_mm) { return {Kind::Value, hundredths_mm}; }

  static constexpr LineWeight from_dxf(std::int32_t raw) {
    switch (raw) {
      case -1: return by_layer();
      case -2: return by_block();
      case -3: return by_default();
      default: return of(static_cast<std::int16_t>(raw));
    }
  }
  constexpr std::int16_t to_dxf() const {
    switch (kind) {
      case Kind::ByLayer: return -1;
      case Kind::ByBlock: return -2;
      case Kind::Default: return -3;
      case Kind::Value: return value;
    }
    return -1;
  }

  friend constexpr bool operator==(const LineWeight&, const LineWeight&) = default;
};

}  // namespace kestrand
