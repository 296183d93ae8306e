// Colour numbers and the colour-index palette.
#include "core/cad_color.h"

#include <cmath>

namespace kestrand {

namespace {

// Channel fractions of a hue in degrees at full saturation and value.
void hue_fractions(double hue, double& r, double& g, double& b) {
  const double h = hue / 60.0;
  // A hue of 90 gives h 1.5, sector 1 and f 0.5, so the result is (0.5, 1, 0). The remainder wraps
  // 360 degrees back to sector 0. Hues are expected to be zero or more.
  const int sector = static_cast<int>(std::floor(h)) % 6;
  const double f = h - std::floor(h);
  switch (sector) {
    case 0: r = 1.0, g = f, b = 0.0; break;
    case 1: r = 1.0 - f, g = 1.0, b = 0.0; break;
    case 2: r = 0.0, g = 1.0, b = f; break;
    case 3: r = 0.0, g = 1.0 - f, b = 1.0; break;
    case 4: r = f, g = 0.0, b = 1.0; break;
    default: r = 1.0, g = 0.0, b = 1.0 - f; break;
  }
}

std::array<PaletteRgb, 256> build_palette() {
  // Value-initialisation matters for entry 0, which none of the loops below fills and which
  // therefore stays black.
  std::array<PaletteRgb, 256> p{};
  const PaletteRgb first[9] = {{255, 0, 0},     {255, 255, 0}, {0, 255, 0},     {0, 255, 255},  {0, 0, 255},
                               {255, 0, 255},   {255, 255, 255}, {128, 128, 128}, {192, 192, 192}};
  for (int i = 0; i < 9; ++i) p[static_cast<std::size_t>(i + 1)] = first[i];
  static constexpr double kLevels[5] = {255.0, 204.0, 153.0, 127.0, 76.0};
  for (int i = 10; i <= 249; ++i) {
    // Each block of ten indexes shares one hue, 15 degrees from the next. Index 53 has group 4 and
    // shade 3: hue 60 gives (1, 1, 0), the level is 204, and the odd shade yields (204, 204, 102).
    const int hue_group = (i - 10) / 10;
    const int shade = (i - 10) % 10;
    double c[3];
    hue_fractions(hue_group * 15.0, c[0], c[1], c[2]);
    const double v = kLevels[shade / 2];
    std::uint8_t out[3];
    for (int k = 0; k < 3; ++k) {
      // Odd shades move each channel halfway towards the level v, which halves the saturation but
      // keeps the brightness.
      const double value = (shade % 2 == 0) ? v * c[k] : v * (1.0 + c[k]) / 2.0;
      out[k] = static_cast<std::uint8_t>(std::floor(value));
    }
    p[static_cast<std::size_t>(i)] = {out[0], out[1], out[2]};
  }
  static constexpr std::uint8_t kGreys[6] = {51, 91, 132, 173, 214, 255};
  for (int i = 0; i < 6; ++i) p[static_cast<std::size_t>(250 + i)] = {kGreys[i], kGreys[i], kGreys[i]};
  return p;
}

}  // namespace

const std::array<PaletteRgb, 256>& color_index_palette() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const std::array<PaletteRgb, 256> palette = build_palette();
  return palette;
}

// Takes 32 bits so that wider values of callers are mapped by these rules, not wrapped to 16 bits first.
CadColor cad_color_from_number(std::int32_t number) {
  if (number == 0) return CadColor::by_block();
  if (number >= 1 && number <= 255) return CadColor::index(static_cast<std::uint8_t>(number));
  if (number == 256) return CadColor::by_layer();
  if (number == 257) return CadColor::special();
  if (number < 0) {
    // Widened before negating, because the lowest 32-bit value has no positive counterpart. -3
    // becomes index 3 and -300 is capped at 255.
    const std::int64_t magnitude = -static_cast<std::int64_t>(number);
    return CadColor::index(static_cast<std::uint8_t>(magnitude > 255 ? 255 : magnitude));
  }
  return CadColor::index(7);
}

std::int16_t cad_color_to_number(CadColor color) {
  switch (color.kind) {
    case CadColor::Kind::ByLayer:
      return 256;
    case CadColor::Kind::Special:
      return 257;
    case CadColor::Kind::ByBlock:
      return 0;
    case CadColor::Kind::Index:
      return color.b1;
    case CadColor::Kind::Rgb: {
      const auto& palette = color_index_palette();
      int best = 7;
      long best_distance = -1;
      for (int i = 1; i <= 255; ++i) {
        const PaletteRgb& e = palette[static_cast<std::size_t>(i)];
        const long dr = long{color.b1} - e.r;
        const long dg = long{color.b2} - e.g;
        const long db = long{color.b3} - e.b;
        const long d = dr * dr + dg * dg + db * db;
        // An exact match ends the search at its lowest index: pure red returns 1, although entry
        // 10 holds the same colour.
        if (d == 0) return static_cast<std::int16_t>(i);
        // The strict comparison keeps the lower index when two entries are equally near.
        if (best_distance < 0 || d < best_distance) {
          best_distance = d;
          best = i;
        }
      }
      return static_cast<std::int16_t>(best);
    }
  }
  return 7;
}

}  // namespace kestrand
