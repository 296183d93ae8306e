// Stand-ins that plotting calls until the real ones exist: the sheet's paper
// and area rules, the sheet extents for rasters and SVG, a white raster
// painter and the EPS and WMF writers.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "vorn/doc/drawing.h"
#include "vorn/geom/extents.h"
#include "vorn/plot/pdf_pages.h"
#include "vorn/plot/plot_output.h"

namespace vorn::plot {

PlotResult<doc::PageSetup> placeholder_sheet_paper(const doc::Drawing& drawing, const Sheet& sheet,
                                                   const PlotOptions& options);
PlotOptions placeholder_resolve_sheet_area(const doc::Drawing& drawing, const Sheet& sheet,
                                           const PlotOptions& options);
// Area anchor and paper anchor of a placed plot.
std::pair<Vec2, Vec2> placeholder_plot_transform(bool model_like, const PlotRect& area, bool fit,
                                                 const PaperFrame& frame, const PlotOptions& options);

struct PlaceholderScene {
  geom::Extents bounds;
  std::vector<std::uint32_t> item_layers;
};
PlaceholderScene placeholder_build_scene(const doc::Drawing& drawing, const Sheet& sheet);
struct PlaceholderRasterView {
  Vec2 center;                    // drawing units
  double pixels_per_unit = 1.0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double chord_tolerance = 0.001;  // what the scene is built with
  double lineweight_scale = 0.0;   // pixels per millimetre; 0: lineweights off
};
// A raster of the opaque background (the stand-in scene draws nothing).
std::optional<SheetRaster> placeholder_paint_scene_raster(const PlaceholderScene& scene,
                                                          const PlaceholderRasterView& view);
void placeholder_mask_outside_rect(SheetRaster& raster, double x0, double y0, double x1, double y1);
std::optional<std::vector<std::uint8_t>> placeholder_scene_image_to_png(const SheetRaster& raster);

PlotResult<std::vector<std::uint8_t>> placeholder_plot_sheet_eps(const doc::Drawing& drawing, const Sheet& sheet,
                                                                 const PlotOptions& options);
PlotResult<std::vector<std::uint8_t>> placeholder_write_wmf(const doc::Drawing& drawing, const Sheet& sheet,
                                                            const PlotOptions& options);
std::vector<std::uint8_t> placeholder_write_svg(const PlaceholderScene& scene, const std::optional<PlotRect>& window);

}  // namespace vorn::plot
