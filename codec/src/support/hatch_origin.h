// The hatch pattern origin, kept as the first point item at brace depth 0 of
// the "ACAD" extended-data record of a HATCH.
#pragma once

#include <optional>

#include "entities/annotation_entities.h"

namespace kestrand {

// The origin, when the first depth-0 point of "ACAD" exists and is finite.
std::optional<Point2d> hatch_origin_from_xdata(const Hatch& hatch);
// False (and no change) when x or y is not finite.
bool set_hatch_origin_xdata(Hatch& hatch, double x, double y);
// Moves every pattern base point by the change of origin and stores the new
// origin; false (and no change) when a value would not be finite.
bool move_hatch_pattern_origin(Hatch& hatch, double x, double y);

}  // namespace kestrand
