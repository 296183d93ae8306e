// Drawing-level lookups of plot-style tables and the built-in libraries.
#include "vorn/doc/drawing_styles.h"

namespace vorn::doc {

// Answers plot style, hatch pattern and linetype queries by passing the drawing's own plot style
// tables or its header to the function that does the search, so no other part of the drawing
// affects the result.
std::optional<PlotStyleTable> Drawing::plot_style_table(std::string_view name) const {
  return find_plot_style_table(plot_style_tables, name);
}

std::vector<std::string> Drawing::plot_style_table_names() const {
  return list_plot_style_table_names(plot_style_tables);
}

std::optional<HatchPattern> hatch_pattern_for_drawing(const Drawing& drawing, std::string_view name) {
  return hatch_pattern_for_header(drawing.header, name);
}

std::vector<Linetype> linetype_library_for_drawing(const Drawing& drawing) {
  return linetype_library_for_header(drawing.header);
}

}  // namespace vorn::doc
