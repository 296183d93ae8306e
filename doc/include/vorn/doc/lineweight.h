// Lineweight: by layer, by block, the default lineweight, or a width in
// hundredths of a millimetre. Four bytes: the tag, then the signed width.
#pragma once

#include <cstdint>

namespace vorn::doc {

struct Lineweight {
  enum class Kind : std::uint8_t { ByLayer = 0, ByBlock = 1, Default = 2, Value = 3 };

  Kind kind = Kind::ByLayer;
  std::int16_t width = 0;  // meaningful for Kind::Value only

  static constexpr Lineweight by_layer() { return {Kind::ByLayer, 0}; }
  static constexpr Lineweight by_block() { return {Kind::ByBlock, 0}; }
  static constexpr Lineweight default_weight() { return {Kind::Default, 0}; }
  static constexpr Lineweight value(std::int16_t hundredths_mm) { return {Kind::Value, hundredths_mm}; }

  // Equal kinds, and equal widths for two values.
  friend constexpr bool operator==(const Lineweight& a, const Lineweight& b) {
    return a.kind == b.kind && (a.kind != Kind::Value || a.width == b.width);
  }
};

}  // namespace vorn::doc
