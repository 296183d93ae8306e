// Placing scene points on the page for the vector writers, and the planes of
// a scene image.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vorn/render/scene.h"
#include "vorn/plot/plot_helpers.h"

namespace vorn::plot {

// The points placed on the page; false (and the path left out) when a placed
// coordinate is not finite or beyond ±10,000,000.
inline bool place_path(std::span<const geom::Vec2> points, const Placement& placement, std::vector<geom::Vec2>& out) {
  out = place_points(std::vector<geom::Vec2>(points.begin(), points.end()), placement);
  return path_points_f32(out).has_value();
}

inline geom::Vec2 place_point(geom::Vec2 p, const Placement& placement) {
  return place_points(std::vector<geom::Vec2>{p}, placement).front();
}

inline bool page_points_ok(std::span<const geom::Vec2> points) {
  return path_points_f32(std::vector<geom::Vec2>(points.begin(), points.end())).has_value();
}

// RGB and alpha planes of a scene image (straight alpha, fade and intensity
// applied); alpha is empty when every pixel is opaque.
struct RasterPlanes {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::vector<std::uint8_t> alpha;
};
std::optional<RasterPlanes> scene_image_planes(const render::SceneImage& image);

}  // namespace vorn::plot
