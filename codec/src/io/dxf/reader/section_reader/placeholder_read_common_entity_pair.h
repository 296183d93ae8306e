// Placeholder for the common entity pair reader that the framework helper
// builds. Replaced at merge.
#pragma once

#include "core/cad_error.h"
#include "entities/entity_common.h"
#include "io/dxf/pair_stream.h"

namespace kestrand {

// Applies one common entity group (handle, layer, colour, owner, ...) to
// `common`; true when the group was one of them.
CadResult<bool> read_common_entity_pair(DxfPairStream& stream, const DxfPair& pair, CadEntityCommon& common);

}  // namespace kestrand
