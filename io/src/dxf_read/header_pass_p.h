// The header pass of the DXF import and its steps.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vorn/doc/header_vars.h"
#include "vorn/io/objects_context.h"

namespace vorn::io {

// Trimmed; optional sign and ASCII digits within 64 bits; nothing otherwise.
std::optional<std::int64_t> read_decimal_integer(std::string_view text);

void apply_dimvars(const ObjectsContext& objects, doc::HeaderVars& header);
void apply_dimassoc_entry(const ObjectsContext& objects, doc::HeaderVars& header);
void apply_mleader_style_entry(const ObjectsContext& objects, doc::HeaderVars& header);

}  // namespace vorn::io
