// Stand-ins for the plot-file helpers of plot setup (point placement, the PDF
// coordinate check, raster images for PDF) until that code is in the build.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vorn/plot/sheet_plot.h"

namespace vorn::plot {

// ((p − area anchor)·scale + paper anchor)·factor, per axis.
inline geom::Vec2 placeholder_place_point(geom::Vec2 p, const Placement& pl) {
  return {((p.x - pl.area_anchor.x) * pl.scale + pl.paper_anchor.x) * pl.factor,
          ((p.y - pl.area_anchor.y) * pl.scale + pl.paper_anchor.y) * pl.factor};
}

void placeholder_place_points(std::span<const geom::Vec2> points, const Placement& placement,
                              std::vector<geom::Vec2>& out);

// False when a coordinate is not finite or its magnitude exceeds 10,000,000.
bool placeholder_path_points_ok(std::span<const geom::Vec2> points);

// RGB and alpha planes of a scene image (straight alpha, fade and intensity
// applied); alpha is empty when every pixel is opaque.
struct RasterPlanes {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::vector<std::uint8_t> alpha;
};
std::optional<RasterPlanes> placeholder_pdf_image_from_raster(const render::SceneImage& image);

}  // namespace vorn::plot
