// JSON forms of plot-style tables and plot styles, cell styles and the
// parameters of associative arrays, as the program keeps them inside drawings.
//
// Every record reads from a JSON object (members by name, exact case; members
// the record does not have are skipped) or from a JSON array of its member
// values in declared order (a longer array fails). Errors use the standard
// wording of json_read.h. Enumerations are their JSON names, or the one-member
// object {"name": null}.
#pragma once

#include "vorn/base/result.h"
#include "vorn/doc/array_params.h"
#include "vorn/doc/json_read.h"
#include "vorn/doc/plot_style.h"
#include "vorn/doc/table_style.h"

namespace vorn::doc {

// Plot styles: {"name", "description", "color", "grayscale", "screening",
// "linetype", "lineweight", "end", "join", "fill"}. Every member may be
// missing and takes the default style's value (screening 100). "color" is
// null, a "#rrggbb" text (leading '#' optional, either case) or [r, g, b];
// "linetype" null or a text; "lineweight" null or an integer 0..65535;
// "screening" an integer 0..255. Values out of the table's ranges are left to
// sanitize_plot_style_table.
Json plot_style_to_json(const PlotStyle& style);
Result<PlotStyle> plot_style_from_json(const Json& value);

// Plot-style tables: {"name", "description", "kind", "styles"}; "kind" is
// "colorDependent" or "named". Every member may be missing. The table is not
// sanitised here.
Json plot_style_table_to_json(const PlotStyleTable& table);
Result<PlotStyleTable> plot_style_table_from_json(const Json& value);

// The colour of a plot style: null gives none, else a hexadecimal text or an
// Rgb array (a triple); a text that is not six hexadecimal digits once trimmed
// and stripped of its leading '#' fails with "colour must be \"#rrggbb\"".
struct Any {
  static Result<std::optional<color::Rgb>> from_json(const Json& value);
};

// Cell styles: the members of CellStyle by name in declared order; a missing
// member takes CellStyle::standard_data's value. "fill" is null or a Color,
// "textColor" a Color, "borders" {"top", "insideH", "bottom", "left",
// "insideV", "right"} of {"visible", "color", "lineweight"} (each member
// optional, default visible by-block borders), "format" "general",
// "decimal", "percent" or "text". "align" and "precision" are read as 0..255
// and left to sanitize_cell_style.
Json cell_style_to_json(const CellStyle& cell);
Result<CellStyle> cell_style_from_json(const Json& value);

// Array parameters: {"source", "kind", "levels", "levelSpacing", "replaced"}.
// "source" and "kind" are required; "levels" defaults to 1, "levelSpacing" to
// 0 and "replaced" to none. "kind" carries its layout under "type":
// "RectArray" (cols, rows, colSpacing, rowSpacing required; axisAngle,
// rowElevation default 0) or "PolarArray" (center, items, fill, rotate
// required; rows default 1, rowSpacing and rowElevation 0); in array form the
// tag comes first. "center" is {"x", "y"} or [x, y]. A replaced item is
// {"i", "j", "level", "block"} with "level" defaulting to 0. The validity test
// is ArrayParams::is_valid, not part of reading.
Json array_params_to_json(const ArrayParams& params);
Result<ArrayParams> array_params_from_json(const Json& value);

}  // namespace vorn::doc
