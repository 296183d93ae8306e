// The property lists of a VISUALSTYLE in the three layouts the releases use:
// legacy (24 values, before AC1024), AC1024 (28 values) and extended (the 28
// followed by 30 more, AC1027 and later). Each operation returns a new list
// built from whatever the record stores, filling gaps with the defaults.
#pragma once

#include <vector>

#include "objects/cad_object.h"

namespace kestrand {

// Exactly 28 values in the AC1024 layout.
std::vector<VisualStyleProperty> visual_style_properties(const VisualStyle& style);
// Exactly 24 values in the legacy layout.
std::vector<VisualStyleProperty> visual_style_legacy_properties(const VisualStyle& style);
// Exactly 30 values: extended positions 28 to 57.
std::vector<VisualStyleProperty> visual_style_extended_properties(const VisualStyle& style);

}  // namespace kestrand
