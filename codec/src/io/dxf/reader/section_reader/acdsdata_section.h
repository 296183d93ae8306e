// The ACDSDATA section: binary modeler data for solids, regions, bodies and
// surfaces, attached at the section's end to the entities read before it.
#pragma once

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/dxf/pair_stream.h"

namespace kestrand {

CadResult<void> read_acdsdata_section(DxfPairStream& stream, CadDocument& document);

}  // namespace kestrand
