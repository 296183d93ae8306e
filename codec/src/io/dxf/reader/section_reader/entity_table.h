// The entity type names that both the ENTITIES dispatcher and the block reader
// read with a reader of their own, matched exactly as written.
#pragma once

#include <optional>
#include <string_view>

#include "core/cad_error.h"
#include "entities/cad_entity.h"
#include "io/dxf/pair_stream.h"

namespace kestrand {

// Reads one entity of a listed type; none when the reader yields no entity.
using ListedEntityReader = CadResult<std::optional<CadEntity>> (*)(DxfPairStream& stream, std::string_view type_name);

// The reader of a type name both dispatchers list, or null.
ListedEntityReader listed_entity_reader(std::string_view type_name);

}  // namespace kestrand
