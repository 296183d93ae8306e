// The colour-index palette, colour resolution and colour-text parsing.
#include "vorn/color/color.h"

#include <charconv>
#include <cmath>
#include <string>

#include "vorn/base/text.h"

namespace vorn::color {

// Entries 0 to 9 and 250 to 255 are set by hand; the loop computes the 240 between them.
std::array<Rgb, 256> build_color_palette() {
  std::array<Rgb, 256> p{};
  p[0] = {0, 0, 0};
  p[1] = {255, 0, 0};
  p[2] = {255, 255, 0};
  p[3] = {0, 255, 0};
  p[4] = {0, 255, 255};
  p[5] = {0, 0, 255};
  p[6] = {255, 0, 255};
  p[7] = {255, 255, 255};
  p[8] = {65, 65, 65};
  p[9] = {128, 128, 128};
  p[250] = {51, 51, 51};
  p[251] = {80, 80, 80};
  p[252] = {105, 105, 105};
  p[253] = {130, 130, 130};
  p[254] = {190, 190, 190};
  p[255] = {255, 255, 255};
  // 24 hues in steps of 15 degrees, 10 entries per hue: five shades, each in a
  // full and a pale (odd index) variant.
  constexpr double kLevels[5] = {255, 204, 153, 127, 76};
  for (int n = 10; n <= 249; ++n) {
    const int i = n - 10;
    // Each group spans 40 entries, or four hues, so i from 0 to 239 gives groups 0 to 5. Within a
    // group t steps through 0, 0.25, 0.5 and 0.75; the value 1 is left to the start of the next
    // group, so no hue appears twice.
    const int group = i / 40;
    const double t = ((i / 10) % 4) * 0.25;
    double c[3] = {0, 0, 0};
    switch (group) {
      case 0: c[0] = 1; c[1] = t; c[2] = 0; break;
      case 1: c[0] = 1 - t; c[1] = 1; c[2] = 0; break;
      case 2: c[0] = 0; c[1] = 1; c[2] = t; break;
      case 3: c[0] = 0; c[1] = 1 - t; c[2] = 1; break;
      case 4: c[0] = t; c[1] = 0; c[2] = 1; break;
      default: c[0] = 1; c[1] = 0; c[2] = 1 - t; break;
    }
    if (n % 2 == 1) {
      // Moves each channel halfway to 1 before the level is applied. Entry 11 starts as (1, 0, 0),
      // becomes (1, 0.5, 0.5) and ends as (255, 127, 127).
      for (double& v : c) v = v * 0.5 + 0.5;
    }
    // The last digit picks the shade in pairs: 14 and 15 both give kLevels[2], 153.
    const double level = kLevels[(n % 10) / 2];
    std::uint8_t out[3];
    for (int k = 0; k < 3; ++k) {
      // Rounds down, not to nearest: 0.5 * 255 = 127.5 is stored as 127.
      double v = std::floor(c[k] * level);
      if (v < 0) v = 0;
      if (v > 255) v = 255;
      out[k] = static_cast<std::uint8_t>(v);
    }
    p[static_cast<std::size_t>(n)] = {out[0], out[1], out[2]};
  }
  return p;
}

const std::array<Rgb, 256>& palette() {
  // A function-local static is initialised exactly once, also under concurrent first use.
  static const std::array<Rgb, 256> table = build_color_palette();
  return table;
}

Rgb Color::to_rgb(Color color, Color layer_color, Color block_color) {
  const auto& pal = palette();
  // Never looks at a second colour, so a ByBlock layer colour gives entry 7 without consulting
  // block_color, and resolution cannot loop.
  auto direct = [&](Color c) -> Rgb {
    if (c.is_index()) return pal[c.index_value()];
    if (c.is_true()) return c.rgb();
    return pal[7];
  };
  switch (color.kind()) {
    case ColorKind::Index: return pal[color.index_value()];
    case ColorKind::True: return color.rgb();
    case ColorKind::ByLayer: return direct(layer_color);
    case ColorKind::ByBlock: return direct(block_color);
  }
  return pal[7];  // a tag outside the four kinds (only from from_bits)
}

namespace {

// Empty text counts as not a number, which is how digits_value comes to refuse the empty piece in
// "1,,3".
bool all_ascii_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return false;
  }
  return true;
}

// The value of a run of ASCII digits, or nothing when it exceeds limit.
std::optional<unsigned> digits_value(std::string_view s, unsigned limit) {
  if (!all_ascii_digits(s)) return std::nullopt;
  unsigned value = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // On overflow from_chars leaves value at 0, so without the ec test a very long number would pass
  // as 0, which parse_color_text reads as ByBlock.
  if (ec != std::errc() || ptr != s.data() + s.size() || value > limit) return std::nullopt;
  return value;
}

// Returns -1 for a character that is not a hex digit, so callers must test the sign before
// combining digits.
int hex_digit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Rgb> parse_hex_color(std::string_view text) {
  std::string_view s = trim_unicode_space(text);
  if (!s.empty() && s.front() == '#') s.remove_prefix(1);
  // Counts bytes after at most one '#' is dropped, so short forms such as "#fff" are refused.
  if (s.size() != 6) return std::nullopt;
  std::uint8_t bytes[3];
  for (int k = 0; k < 3; ++k) {
    const int hi = hex_digit(s[static_cast<std::size_t>(2 * k)]);
    const int lo = hex_digit(s[static_cast<std::size_t>(2 * k + 1)]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[k] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return Rgb{bytes[0], bytes[1], bytes[2]};
}

// Tries the forms in turn on trimmed, lower-cased text: names, "color N", a bare number, '#' hex,
// then a comma triple. A text that matches the start of the second, third or fourth form but is
// invalid is refused there and does not fall through.
std::optional<Color> parse_color_text(std::string_view text) {
  const std::string folded = ascii_lowercase(trim_unicode_space(text));
  if (folded.empty()) return std::nullopt;

  struct Named {
    std::string_view name;
    Color color;
  };
  static constexpr Named kNames[] = {
      {"red", Color::index(1)},     {"yellow", Color::index(2)},  {"green", Color::index(3)},
      {"cyan", Color::index(4)},    {"blue", Color::index(5)},    {"magenta", Color::index(6)},
      {"white", Color::index(7)},   {"black", Color::index(7)},   {"bylayer", Color::by_layer()},
      {"byblock", Color::by_block()},
  };
  for (const Named& named : kNames) {
    if (folded == named.name) return named.color;
  }

  // A view into folded, which must therefore stay alive and unchanged until the function returns.
  const std::string_view s = folded;
  if (s.size() >= 7 && s.substr(0, 6) == "color ") {
    const std::string_view rest = trim_unicode_space(s.substr(6));
    const auto value = digits_value(rest, 255);
    // Stricter than a bare number: "color 0" and "color 256" are refused, while "0" and "256" give
    // ByBlock and ByLayer.
    if (!value || *value == 0) return std::nullopt;
    return Color::index(static_cast<std::uint8_t>(*value));
  }

  if (all_ascii_digits(s)) {
    const auto value = digits_value(s, 65535);
    if (!value) return std::nullopt;
    if (*value == 0) return Color::by_block();
    if (*value == 256) return Color::by_layer();
    // Must come before the cast below, which would otherwise wrap 257 to index 1.
    if (*value > 256) return std::nullopt;
    return Color::index(static_cast<std::uint8_t>(*value));
  }

  if (s.front() == '#') {
    const auto rgb = parse_hex_color(s);
    if (!rgb) return std::nullopt;
    return Color::true_color(*rgb);
  }

  std::uint8_t channels[3];
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = s.find(',', start);
    const std::string_view piece =
        trim_unicode_space(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    // The count test precedes the write, so a fourth piece, as in "1,2,3,4", is refused before it
    // could run past channels. Pieces are trimmed, so "255, 128, 0" is accepted.
    const auto value = digits_value(piece, 255);
    if (!value || count == 3) return std::nullopt;
    channels[count++] = static_cast<std::uint8_t>(*value);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // Catches one or two valid pieces, such as "10,20".
  if (count != 3) return std::nullopt;
  return Color::true_color(channels[0], channels[1], channels[2]);
}

}  // namespace vorn::color
