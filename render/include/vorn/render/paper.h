// Paper sizes and plot areas: the built-in paper table with its name lookup,
// the default page setup of model space, and the plot area a page setup asks for.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/doc/drawing.h"

namespace vorn::render {

struct PaperTableRow {
  std::string_view name;                  // display name
  std::vector<std::string_view> aliases;
  double width_mm = 0.0;                  // portrait: width <= height
  double height_mm = 0.0;
  std::uint8_t unit = 0;                  // 0 millimetres, 1 inches
};

// The 25 rows in table order.
std::span<const PaperTableRow> paper_table();
// The row whose display name or alias equals `name` after removing white
// space, '-' and '_' and folding ASCII case; none for an empty or unknown name.
std::optional<PaperTableRow> paper_size_by_name(std::string_view name);

doc::PageSetup model_space_page_setup(const doc::Drawing& drawing);

struct ResolvedPlotArea {
  bool window = false;
  double window_min_x = 0.0;
  double window_min_y = 0.0;
  double window_max_x = 0.0;
  double window_max_y = 0.0;
  bool custom_scale = false;
  double scale = 1.0;
  bool fit_to_paper = false;
  bool center = false;
};

ResolvedPlotArea resolve_plot_area(const doc::PageSetup& page_setup);

}  // namespace vorn::render
