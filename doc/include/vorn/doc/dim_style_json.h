// The JSON forms of dimension styles and of their override values: the
// object form of a DimStyle and the conversions between a DimOverrideValue
// and its JSON value (the form the overrides are judged in).
#pragma once

#include <optional>

#include "vorn/base/result.h"
#include "vorn/doc/dim_style.h"
#include "vorn/doc/json_read.h"

namespace vorn::doc {

// The object form is written by DimStyle::to_json_value. Reads the object or
// array form. Missing members (or a short array) take the
// Standard values; unknown members are ignored. The error is the reader's
// message for the first value it refuses.
vorn::Result<DimStyle> dim_style_from_json(const Json& value);

// The JSON value of an override: null, a boolean, an integer, a real, a
// string, or a colour in its object form; a non-finite real gives null.
Json dim_override_to_json(const DimOverrideValue& value);
// The override a JSON value stands for; none for arrays and for objects that
// are not a colour.
std::optional<DimOverrideValue> dim_override_from_json(const Json& value);

}  // namespace vorn::doc
