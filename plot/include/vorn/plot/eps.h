// The EPS writer: one walked sheet as Encapsulated PostScript (level 2), the
// bounding box the sheet's paper in points.
#pragma once

#include <cstdint>
#include <vector>

#include "vorn/base/result.h"
#include "vorn/doc/drawing.h"
#include "vorn/plot/plot_settings.h"
#include "vorn/plot/sheet_plot.h"

namespace vorn::plot {

Result<std::vector<std::uint8_t>, PlotError> write_eps(const SheetPlot& plot);

// Walks the sheet (model space or a layout) and writes it as EPS.
PlotResult<std::vector<std::uint8_t>> plot_sheet_eps(const doc::Drawing& drawing, const Sheet& sheet,
                                                     const PlotOptions& options);

}  // namespace vorn::plot
