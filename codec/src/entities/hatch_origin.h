// The hatch pattern origin, which a HATCH keeps in the "ACAD" extended data of
// its common data as the first point item outside any brace group.
#pragma once

#include <optional>

#include "entities/annotation_entities.h"

namespace kestrand {

// The origin (x, y), or none when there is no "ACAD" record, no point item at
// brace depth 0, or that point has a non-finite x or y.
std::optional<Point2d> hatch_origin_from_xdata(const CadEntityCommon& common);
std::optional<Point2d> hatch_origin_from_xdata(const Hatch& hatch);

// Stores (x, y, 0) as that point item, adding the item, or an "ACAD" record
// holding it, when missing. Refuses (false, nothing changed) a non-finite x or y.
bool set_hatch_origin_xdata(CadEntityCommon& common, double x, double y);
bool set_hatch_origin_xdata(Hatch& hatch, double x, double y);

// Moves the pattern origin to (x, y): every pattern line's base point moves by
// the change of origin (the old origin (0, 0) when none is stored) and the new
// origin is stored. Refuses (false, nothing changed) when a coordinate, the
// change or a moved base point would not be finite.
bool translate_hatch_with_origin(Hatch& hatch, double x, double y);

}  // namespace kestrand
