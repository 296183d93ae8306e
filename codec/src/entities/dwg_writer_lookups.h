// Look-ups of the DWG writer: the version text, the dictionary entry filter of
// the object writer and the class lookup.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/classes.h"

namespace kestrand {

enum class DwgVersion : uint8_t;

// "AC1009" ... "AC1032", or "Unknown".
std::string_view dwg_version_text(DwgVersion version);

// The entry filter of the DWG object writer: drops the six dictionaries the
// writer builds itself ("ACAD_COLOR", "ACAD_LAYOUT", "ACAD_MATERIAL",
// "ACAD_VISUALSTYLE", "ACAD_PLOTSETTINGS", "ACAD_PLOTSTYLENAME", exact bytes),
// entries without a handle, and entries whose object the writer does not write.
bool object_kind_filter(std::string_view entry_name, std::uint64_t entry_handle,
                        const std::function<bool(std::uint64_t)>& writes_object);

// The first class whose DXF record name equals one of the candidates (ASCII
// case ignored), copied whole; none when nothing matches.
std::optional<DxfClass> find_class_definition(std::vector<std::string> candidates, std::span<const DxfClass> classes);

}  // namespace kestrand
