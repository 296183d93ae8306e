// Drawing-level lookups of styles and built-in libraries: the plot-style table
// in force for a name, the names offered for plotting, hatch patterns and
// linetypes in the drawing's units.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/doc/drawing.h"
#include "vorn/doc/hatch_pattern.h"
#include "vorn/doc/linetype.h"
#include "vorn/doc/plot_style.h"

namespace vorn::doc {

// An owned copy of the table in force: none for an empty name or "none" (any
// case); the drawing's own table of that name (ASCII case ignored) hides a
// built-in one.
std::optional<PlotStyleTable> plot_style_table(const Drawing& drawing, std::string_view name);
// The drawing's table names, then each built-in name not already listed.
std::vector<std::string> plot_style_table_names(const Drawing& drawing);

// The library pattern of that name in the drawing's units (MEASUREMENT 1:
// millimetres), or none.
std::optional<HatchPattern> hatch_pattern_for_drawing(const Drawing& drawing, std::string_view name);
// The linetype library in the drawing's units.
std::vector<Linetype> linetype_library_for_drawing(const Drawing& drawing);

}  // namespace vorn::doc
