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

// The points placed on the page into the writer's reused buffer; false (and
// the path left out) when a placed coordinate is not finite or beyond
// ±10,000,000.
inline bool place_path(std::span<const geom::Vec2> points, const Placement& placement, std::vector<geom::Vec2>& out) {
  out.clear();
  out.reserve(points.size());
  bool ok = true;
  for (const geom::Vec2& p : points) {
    out.push_back(place_point(p, placement));
    ok = ok && page_point_in_range(out.back());
  }
  return ok;
}

inline bool page_points_ok(std::span<const geom::Vec2> points) {
  for (const geom::Vec2& p : points)
    if (!page_point_in_range(p)) return false;
  return true;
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
