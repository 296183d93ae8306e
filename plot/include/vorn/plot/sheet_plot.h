// What the plot writers paint: one walked sheet (its paper, the placement of
// the drawing on it, the plotted scene and the page's link annotations), and
// the error value of plotting.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vorn/geom/vec.h"
#include "vorn/render/scene.h"
#include "vorn/plot/plot_error.h"

namespace vorn::plot {

struct SheetPlot {
  double paper_width = 0;  // paper units; the page is paper × factor wide
  double paper_height = 0;
  Placement placement;
  render::Scene scene;
  std::vector<PageLink> links;
};

}  // namespace vorn::plot
