// Stand-ins for reader services that other parts of the DXF reader provide:
// the SCALE, proxy-object and multileader-context readers. Each has the
// signature of the service it stands for.
#pragma once

#include <cstdint>

#include "core/cad_error.h"
#include "entities/annotation_entities.h"
#include "io/dxf/pair_stream.h"
#include "objects/cad_object.h"

namespace kestrand {

CadResult<Scale> read_scale_object(DxfPairStream& stream);
CadResult<ProxyObject> read_proxy_object(DxfPairStream& stream);
CadResult<void> read_mleader_context_data(DxfPairStream& stream, MultiLeaderContext& context);

}  // namespace kestrand
