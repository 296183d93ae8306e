// The JSON forms of Color and Rgb kept in the program's own payloads:
// {"kind": "index", "value": 5}, {"kind": "true", "value": [r, g, b]},
// {"kind": "byLayer"}; Rgb is [r, g, b].
#pragma once

#include <string_view>

#include "vorn/base/result.h"
#include "vorn/color/color.h"
#include "vorn/doc/json_read.h"

namespace vorn::doc {

using color::Color;
using color::ColorKind;
using color::Rgb;

// Free functions, not members of Color, Rgb and ColorKind (an enum has no
// members): vorn_color sits below the JSON support, which lives here with the
// payload readers.
Json color_to_json(Color color);
Json rgb_to_json(Rgb rgb);

// Strict readers: an object with "kind" and "value" (keys in any order, other
// keys skipped) or a two-element array [kind, value]; errors in the standard
// wording.
Result<Color> color_from_json(const Json& value);
Result<Rgb> rgb_from_json(const Json& value);
// "byLayer", "byBlock", "index" or "true", exact case.
Result<ColorKind> color_kind_from_name(std::string_view name);

}  // namespace vorn::doc
