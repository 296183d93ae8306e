// Raster painter: paints a Scene into an RGBA band (premultiplied alpha) for
// PNG plots, whitens what lies outside a plotted window, and turns a finished
// band into PNG bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "vorn/render/scene.h"

namespace vorn::render {

inline constexpr std::uint32_t kMaxRasterSide = 16384;
// At most 64 Mi pixels (256 MiB) per band, whatever its sides.
inline constexpr std::uint64_t kMaxRasterPixels = 64ull * 1024 * 1024;

// The view of one band.
struct RasterTarget {
  Vec2 center;                   // drawing point at the middle of the buffer
  double pixels_per_unit = 1.0;
  std::uint32_t width = 0;       // 1 to 16384
  std::uint32_t height = 0;      // 1 to 16384
};

struct RasterStyle {
  float min_line_width = 1.0f;  // pixels
  float pixels_per_mm = 0.0f;   // 0: every line at the minimum width
  std::uint8_t background_r = 255;
  std::uint8_t background_g = 255;
  std::uint8_t background_b = 255;
  bool anti_alias = true;
};

// RGBA bytes with premultiplied alpha, rows top to bottom.
struct Pixmap {
  std::vector<std::uint8_t> bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// None for a band of a side of 0 or above kMaxRasterSide, or of more than
// kMaxRasterPixels pixels.
std::optional<Pixmap> paint_scene_raster(const Scene& scene, const RasterTarget& target, const RasterStyle& style);
// Sets every pixel outside the pixel rectangle [x0, x1) x [y0, y1) to opaque white.
void mask_outside_rect(Pixmap& pixmap, double x0, double y0, double x1, double y1);
// PNG bytes (8-bit RGBA, straight alpha), or none when encoding fails.
std::optional<std::vector<std::uint8_t>> scene_image_to_png(const Pixmap& pixmap);
std::optional<Pixmap> premultiply_rgba(const std::vector<std::uint8_t>& bytes, std::uint32_t width,
                                       std::uint32_t height);

}  // namespace vorn::render
