// Stand-ins for services of scene building that plotting calls until they
// exist there: the built-in paper table and the plot window of a page setup.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "vorn/doc/drawing.h"
#include "vorn/plot/paper_sizes.h"
#include "vorn/plot/plot_settings.h"

namespace vorn::plot {

const std::vector<PaperSize>& placeholder_paper_table();
std::optional<PaperSize> placeholder_paper_size_by_name(std::string_view name);
// The window of a page setup whose plot area is "window" with finite corners
// spanning a positive width and height.
std::optional<PlotRect> placeholder_resolve_plot_window(const doc::PageSetup& page_setup);

}  // namespace vorn::plot
