// The typed fields of a line-style definition or component, taken out of the
// record's collected pairs under the record's own subclass marker.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "io/dxf/reader/section_reader/object_kept_pairs.h"
#include "objects/cad_object.h"

namespace kestrand {

LinetypeStyleDefinition take_linetype_definition_fields(std::vector<UnknownGroupValue>& pairs,
                                                        std::string_view marker);
// `kind`: 0 symbol, 1 compound, 2 stroke pattern, 3 point, 4 internal.
LinetypeStyleComponent take_linetype_component_fields(std::vector<UnknownGroupValue>& pairs, std::string_view marker,
                                                      std::uint8_t kind);

}  // namespace kestrand
