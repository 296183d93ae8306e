// The WMF writer: one walked sheet as a placeable Windows metafile, 16-bit
// logical coordinates with as many units per inch as the paper allows (at most
// 1440), y pointing down.
#pragma once

#include <cstdint>
#include <vector>

#include "vorn/base/result.h"
#include "vorn/doc/drawing.h"
#include "vorn/plot/plot_settings.h"
#include "vorn/plot/sheet_plot.h"

namespace vorn::plot {

inline constexpr std::uint32_t kWmfPlaceableKey = 0x9AC6CDD7u;

Result<std::vector<std::uint8_t>, PlotError> write_wmf_sheet(const SheetPlot& plot);

// Walks the sheet (model space or a layout) and writes it as a placeable WMF.
PlotResult<std::vector<std::uint8_t>> write_wmf(const doc::Drawing& drawing, const Sheet& sheet,
                                                const PlotOptions& options);

}  // namespace vorn::plot
