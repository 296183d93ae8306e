// Drawing-level lookups of the built-in libraries: hatch patterns and
// linetypes in the drawing's units. The plot-style table lookups are members
// of Drawing.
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

// The library pattern of that name in the drawing's units (MEASUREMENT 1:
// millimetres), or none.
std::optional<HatchPattern> hatch_pattern_for_drawing(const Drawing& drawing, std::string_view name);
// The linetype library in the drawing's units.
std::vector<Linetype> linetype_library_for_drawing(const Drawing& drawing);

}  // namespace vorn::doc
