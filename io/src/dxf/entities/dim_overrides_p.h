// Dimension-variable overrides kept in extended data: the "DSTYLE" list of the
// "ACAD" application (pairs of a 1070 DIMSTYLE group code and a value tag),
// the program's own "TRUECOLORS" list (a variable name and a 24-bit colour),
// and the conversion of one DIMSTYLE group value into the JSON value a
// serialised DimStyle gives that field. The same table serves DIMSTYLE
// records, whose own groups carry the variables under the same codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "dxf/entities/record_helpers_p.h"
#include "vorn/doc/dim_style.h"
#include "vorn/io/import_references.h"

namespace vorn::io {

// How the value tag of one dimension variable is read.
enum class DimValueKind : std::uint8_t {
  Real = 0,
  Integer = 1,
  Flag = 2,
  Text = 3,
  Colour = 4,
  Character = 5,
  TextStyle = 6,
  Block = 7,
  Linetype = 8,
  Angle = 9,
};

struct DimFieldRow {
  std::string_view field;  // the DimStyle JSON field name
  DimValueKind kind;
};

// The row of a DIMSTYLE group code; none for codes that carry no variable
// (173 and 287 included).
std::optional<DimFieldRow> dim_field_by_code(std::int64_t code);

// Handle key -> record name maps that handle-valued variables resolve through.
struct DimHandleMaps {
  using Map = HandleNames;
  const Map* text_styles = nullptr;
  const Map* blocks = nullptr;
  const Map* linetypes = nullptr;

  static DimHandleMaps of(const ImportReferences& refs) {
    return {&refs.style_names_by_handle, &refs.block_names_by_handle, &refs.linetype_names_by_handle};
  }
};

// Reads a value tag by kind; none when the value is refused (an unknown
// handle, a colour outside 16 bits, a control character, an angle that
// overflows).
std::optional<nlohmann::json> convert_dim_value(DimValueKind kind, const dxf::DxfTag& value,
                                                const DimHandleMaps& maps);

// The value in the form a serialised DimStyle gives the field: applied to a
// fresh standard style and read back. None for a name no dimension variable
// has, or a value the style refuses.
std::optional<nlohmann::json> normalise_dim_value(std::string_view field, const nlohmann::json& value);

// The pairs of a "DSTYLE" list (the tags between its braces), at most 8192
// tags; a later pair for the same field replaces an earlier one.
doc::DimOverrides read_dstyle_overrides(Tags list, const DimHandleMaps& maps);

// The true colours of the record's own "TRUECOLORS" list, keyed by field name.
doc::DimOverrides read_true_color_overrides(Tags record);

}  // namespace vorn::io
