// What the plot writers paint: one walked sheet (its paper, the placement of
// the drawing on it, the plotted scene and the page's link annotations).
#pragma once

#include <vector>

#include "vorn/plot/placeholder_scene.h"
#include "vorn/plot/plot_helpers.h"
#include "vorn/plot/plot_settings.h"

namespace vorn::plot {

// Paper in paper units (the page is paper × factor wide, in points); the
// placement maps drawing points onto it; links are in points.
struct SheetPlot {
  double paper_width = 0;
  double paper_height = 0;
  Placement placement;
  render::Scene scene;
  std::vector<PageLink> links;
};

}  // namespace vorn::plot
