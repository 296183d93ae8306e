// Colours of drawing objects: the four-kind Color value, the Rgb true colour,
// the 256-entry colour-index palette, colour resolution and colour texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vorn::color {

// Three 8-bit channels: red, green, blue.
struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

// The tag of a Color; the values are fixed and stored in the low byte.
enum class ColorKind : std::uint8_t { ByLayer = 0, ByBlock = 1, Index = 2, True = 3 };

// A colour held in 32 bits: the kind in the low byte, then the colour index, or
// red, green and blue in the next three bytes. "No colour" is an empty optional,
// never a fifth kind.
class Color {
 public:
  constexpr Color() = default;  // ByLayer

  static constexpr Color by_layer() { return Color(0u); }
  static constexpr Color by_block() { return Color(1u); }
  static constexpr Color index(std::uint8_t i) { return Color(2u | (std::uint32_t{i} << 8)); }
  static constexpr Color true_color(Rgb c) {
    return Color(3u | (std::uint32_t{c.r} << 8) | (std::uint32_t{c.g} << 16) | (std::uint32_t{c.b} << 24));
  }
  static constexpr Color true_color(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return true_color(Rgb{r, g, b}); }
  static constexpr Color from_bits(std::uint32_t bits) { return Color(bits); }

  constexpr ColorKind kind() const { return static_cast<ColorKind>(bits_ & 0xFFu); }
  constexpr bool is_by_layer() const { return kind() == ColorKind::ByLayer; }
  constexpr bool is_by_block() const { return kind() == ColorKind::ByBlock; }
  constexpr bool is_index() const { return kind() == ColorKind::Index; }
  constexpr bool is_true() const { return kind() == ColorKind::True; }
  // The colour index of an Index colour (0 for the other kinds).
  constexpr std::uint8_t index_value() const { return is_index() ? static_cast<std::uint8_t>(bits_ >> 8) : 0; }
  // The channels of a True colour (black for the other kinds).
  constexpr Rgb rgb() const {
    if (!is_true()) return Rgb{};
    return Rgb{static_cast<std::uint8_t>(bits_ >> 8), static_cast<std::uint8_t>(bits_ >> 16),
               static_cast<std::uint8_t>(bits_ >> 24)};
  }
  constexpr std::uint32_t bits() const { return bits_; }

  // Resolves a colour to RGB: index colours through the palette, true colours as
  // they are, ByLayer through layer_color and ByBlock through block_color. Only
  // one level is followed: an indirect layer or block colour gives entry 7.
  static Rgb to_rgb(Color color, Color layer_color, Color block_color);

  friend constexpr bool operator==(const Color&, const Color&) = default;

 private:
  explicit constexpr Color(std::uint32_t bits) : bits_(bits) {}
  std::uint32_t bits_ = 0;
};

// The colour-index palette, built by the construction rule.
std::array<Rgb, 256> build_color_palette();

// The process-wide palette, built once on first use (thread-safe).
const std::array<Rgb, 256>& palette();

// Parses a colour text: a colour name, "color N", a colour number (0 ByBlock,
// 256 ByLayer), "#RRGGBB" or "r,g,b". Gives no colour for anything else.
std::optional<Color> parse_color_text(std::string_view text);

// Parses "RRGGBB" or "#RRGGBB" (either letter case), after trimming.
std::optional<Rgb> parse_hex_color(std::string_view text);

}  // namespace vorn::color
