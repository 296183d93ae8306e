// The header pass of the DXF import and its steps.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "vorn/doc/header_vars.h"
#include "vorn/io/objects_context.h"

namespace vorn::io {

// Trimmed; optional sign and ASCII digits within 64 bits; nothing otherwise.
std::optional<std::int64_t> read_decimal_integer(std::string_view text);

void apply_dimvars(const ObjectsContext& objects, doc::HeaderVars& header);
void apply_dimassoc_entry(const ObjectsContext& objects, doc::HeaderVars& header);
void apply_mleader_style_entry(const ObjectsContext& objects, doc::HeaderVars& header);

}  // namespace vorn::io

#include "vorn/doc/drawing.h"
#include "vorn/io/import_references.h"

namespace vorn::io {

// Step 5: the current UCS name, kept only when a UCS record matches it.
void apply_ucs_name(const ObjectsContext& objects, doc::Drawing& drawing);
// Steps 16 and 17: layout paper views and coordinate systems.
void apply_layout_views(const ObjectsContext& objects, doc::Drawing& drawing);
void apply_layout_ucs(const ObjectsContext& objects, doc::Drawing& drawing,
                      const HandleNames& ucs_names_by_handle);
// Step 14: multileader styles named by dictionary entries.
void apply_mleader_styles(const ObjectsContext& objects, doc::Drawing& drawing,
                          const HandleNames& style_names_by_handle,
                          const HandleNames& block_names);

// Steps 6 to 8: table styles from TABLESTYLE objects, their collected cell
// styles, and the style name and text height of TABLE entities.
void apply_table_styles(const ObjectsContext& objects, doc::Drawing& drawing, const ImportReferences& refs);
// Step 18: groups named by dictionary entries.
void apply_groups(const ObjectsContext& objects, doc::Drawing& drawing);

bool is_valid_ucs_axes(geom::Point3 x_axis, geom::Point3 y_axis);
std::optional<doc::NamedUcs> find_matching_named_ucs(std::span<const doc::NamedUcs> records, std::string_view name,
                                                     geom::Point3 origin, geom::Point3 x_axis, geom::Point3 y_axis);

}  // namespace vorn::io
