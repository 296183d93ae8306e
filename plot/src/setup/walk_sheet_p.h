// Walks one sheet for the page writers: its paper, the placement of the plot
// area on it and the plotted scene built with the plot's settings.
#pragma once

#include <vector>

#include "vorn/doc/drawing.h"
#include "vorn/plot/pdf_pages.h"
#include "vorn/plot/plot_output.h"
#include "vorn/plot/sheet_plot.h"

namespace vorn::plot {

PlotResult<SheetPlot> walk_plot_sheet(const doc::Drawing& drawing, const Sheet& sheet, const PlotOptions& options,
                                      const std::vector<HyperlinkPair>& hyperlinks);

}  // namespace vorn::plot
