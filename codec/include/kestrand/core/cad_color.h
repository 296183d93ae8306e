// CadColor: the codec's colour value (ByLayer, the special colour 257, ByBlock,
// an index 1-255 or a true colour), with the colour-number conversions and the
// colour-index palette used to find the nearest index of a true colour.
#pragma once

#include <array>
#include <cstdint>

#include "kestrand/core/line_weight.h"  // colour and line weight travel together in every record

namespace kestrand {

struct CadColor {
  enum class Kind : std::uint8_t { ByLayer = 0, Special = 1, ByBlock = 2, Index = 3, Rgb = 4 };

  Kind kind = Kind::ByLayer;
  std::uint8_t b1 = 0;  // the index, or red
  std::uint8_t b2 = 0;  // green
  std::uint8_t b3 = 0;  // blue

  static constexpr CadColor by_layer() { return {Kind::ByLayer, 0, 0, 0}; }
  static constexpr CadColor by_block() { return {Kind::ByBlock, 0, 0, 0}; }
  // The special colour whose number is 257.
  static constexpr CadColor special() { return {Kind::Special, 0, 0, 0}; }
  static constexpr CadColor index(std::uint8_t i) { return {Kind::Index, i, 0, 0}; }
  static constexpr CadColor rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {Kind::Rgb, r, g, b}; }

  constexpr bool is_by_layer() const { return kind == Kind::ByLayer; }
  constexpr bool is_by_block() const { return kind == Kind::ByBlock; }
  constexpr bool is_index() const { return kind == Kind::Index; }
  constexpr bool is_rgb() const { return kind == Kind::Rgb; }
  constexpr std::uint8_t index_value() const { return b1; }
  constexpr std::uint8_t red() const { return b1; }
  constexpr std::uint8_t green() const { return b2; }
  constexpr std::uint8_t blue() const { return b3; }
  // 0xRRGGBB for a true colour (the DXF group 420 value), 0 otherwise.
  constexpr std::uint32_t rgb24() const {
    return kind == Kind::Rgb ? (std::uint32_t{b1} << 16) | (std::uint32_t{b2} << 8) | b3 : 0;
  }
  static constexpr CadColor from_rgb24(std::uint32_t value) {
    return rgb(static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
               static_cast<std::uint8_t>(value));
  }

  friend constexpr bool operator==(const CadColor&, const CadColor&) = default;
};

struct PaletteRgb {
  std::uint8_t r, g, b;
};

// The colour-index palette: entry i holds index i (entry 0 is unused, black).
const std::array<PaletteRgb, 256>& color_index_palette();

// 0 ByBlock, 1-255 the index, 256 ByLayer, 257 the special colour, negative
// numbers the index of their absolute value (255 at most), anything else index 7.
CadColor cad_color_from_number(std::int32_t number);
// ByLayer 256, special 257, ByBlock 0, Index its index, Rgb the nearest palette
// index (first minimum; an exact match stops the search).
std::int16_t cad_color_to_number(CadColor color);

}  // namespace kestrand
