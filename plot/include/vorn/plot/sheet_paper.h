// The paper and the plot area of a sheet as the writers place it: the sheet's
// page setup with its paper resolved and the plot's options applied, the plot
// area a layout's page setup asks for, and the two anchors that put the plot
// area on the paper.
#pragma once

#include <utility>

#include "vorn/doc/drawing.h"
#include "vorn/geom/vec.h"
#include "vorn/plot/plot_output.h"
#include "vorn/plot/plot_settings.h"

namespace vorn::plot {

// The sheet's page setup (the layout's, or model space's) with the paper
// resolved: width and height in millimetres clamped to 1 to 5,080, margins,
// orientation and the paper-unit byte (0 inches, 1 millimetres, 2
// undetermined). Fails with "no layout `{}`" or "unknown paper size `{}`".
PlotResult<doc::PageSetup> sheet_paper(const doc::Drawing& drawing, const Sheet& sheet, const PlotOptions& options);

// A copy of the options with a layout's page-setup plot area applied (window,
// fit, scale and centring); model space keeps the options unchanged.
PlotOptions resolve_sheet_area(const doc::Drawing& drawing, const Sheet& sheet, const PlotOptions& options);

// The area anchor and the paper anchor that place `area` on the paper. Model
// space (no sheet): the area's centre or minimum corner goes to the printable
// rectangle's centre, or to its minimum corner moved by the offset. A layout
// with `fit`: centre to centre; without: both anchors at the origin.
std::pair<geom::Vec2, geom::Vec2> plot_transform(const Sheet& sheet, const PlotRect& area, bool fit,
                                                 const PaperFrame& frame, const PlotOptions& options);

}  // namespace vorn::plot
