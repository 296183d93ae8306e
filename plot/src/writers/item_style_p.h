// The colour, opacity and width that every plot writer gives a scene item on
// white paper.
#pragma once

#include <array>
#include <cstdint>

#include "vorn/render/scene.h"

namespace vorn::plot {

// Contrast colour is black on paper; an intensity below 100 fades toward grey 128.
inline std::array<std::uint8_t, 3> item_plot_rgb(const render::SceneItem& item) {
  if (item.contrast) return {0, 0, 0};
  std::array<std::uint8_t, 3> rgb = item.rgb;
  if (item.intensity < 100) {
    for (auto& c : rgb) c = static_cast<std::uint8_t>((c * item.intensity + 128 * (100 - item.intensity) + 50) / 100);
  }
  return rgb;
}

// Opacity percent (100 = opaque).
inline std::uint8_t item_opacity(const render::SceneItem& item) {
  return static_cast<std::uint8_t>(100 - (item.transparency > 100 ? 100 : item.transparency));
}

inline constexpr double kPointsPerMm = 72.0 / 25.4;

}  // namespace vorn::plot
