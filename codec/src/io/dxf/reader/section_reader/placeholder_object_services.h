// Stand-in for a reader service that another part of the DXF reader
// provides: the multileader-context reader, with the signature of the service
// it stands for.
#pragma once

#include "core/cad_error.h"
#include "entities/annotation_entities.h"
#include "io/dxf/pair_stream.h"
#include "objects/cad_object.h"

namespace kestrand {

CadResult<void> read_mleader_context_data(DxfPairStream& stream, MultiLeaderContext& context);

}  // namespace kestrand
