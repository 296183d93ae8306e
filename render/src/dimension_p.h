// Dimensions in the scene: drawn through their blocks when the drawing holds
// them, otherwise from graphics computed from their definition points.
#pragma once

#include "builder_p.h"

namespace vorn::render {

// The effective DIMSCALE of a style (the standard style when none).
double dimension_scale(const doc::Drawing& drawing, const doc::DimStyle* style);

}  // namespace vorn::render
