// JSON forms of model values kept inside drawings: Lineweight ("byLayer",
// "byBlock", "default" or {"mm100": n}), Layer (its fields by name, or an
// array in field order) and AnnoScale ({"name", "paperUnits", "drawingUnits"}).
#pragma once

#include "vorn/base/result.h"
#include "vorn/doc/drawing.h"
#include "vorn/doc/json_read.h"

namespace vorn::doc {

Json lineweight_to_json(Lineweight lineweight);
// "byLayer", "byBlock", "default" (or {"byLayer": null} and the like), or
// {"mm100": n} with n an integer 0..32767.
Result<Lineweight> lineweight_from_json(const Json& value);

Json layer_to_json(const Layer& layer);
// An object (absent members take Layer::default, unknown members are skipped)
// or an array in field order (missing trailing elements take the defaults; a
// longer array fails).
Result<Layer> layer_from_json(const Json& value);

Json anno_scale_to_json(const AnnoScale& scale);
// All three members are required; an array [name, paperUnits, drawingUnits] is accepted too.
Result<AnnoScale> anno_scale_from_json(const Json& value);

}  // namespace vorn::doc
