// A scene image's pixels composited onto white paper, for the writers whose
// formats have no transparency (EPS, WMF).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "placement_p.h"

namespace vorn::plot {

struct RgbPixels {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // rows from the top
};

inline std::optional<RgbPixels> image_on_white(const render::SceneImage& image) {
  auto planes = scene_image_planes(image);
  if (!planes) return std::nullopt;
  RgbPixels out{planes->width, planes->height, std::move(planes->rgb)};
  if (!planes->alpha.empty()) {
    for (std::size_t i = 0; i < planes->alpha.size(); ++i) {
      const unsigned a = planes->alpha[i];
      for (int k = 0; k < 3; ++k) {
        std::uint8_t& c = out.rgb[i * 3 + k];
        c = static_cast<std::uint8_t>((c * a + 255u * (255u - a) + 127u) / 255u);
      }
    }
  }
  return out;
}

}  // namespace vorn::plot
