// The EPS writer: one walked sheet as Encapsulated PostScript (level 2), the
// bounding box the sheet's paper in points.
#pragma once

#include <cstdint>
#include <vector>

#include "vorn/base/result.h"
#include "vorn/plot/sheet_plot.h"

namespace vorn::plot {

Result<std::vector<std::uint8_t>, PlotError> write_eps(const SheetPlot& plot);

}  // namespace vorn::plot
