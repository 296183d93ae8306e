// Stand-ins for reader services that other parts of the DXF reader provide:
// the SCALE and proxy-object readers. Each has the
// signature of the service it stands for.
#pragma once

#include <cstdint>

#include "core/cad_error.h"
#include "entities/annotation_entities.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/section_reader/entity_mleader_context.h"
#include "objects/cad_object.h"

namespace kestrand {

CadResult<Scale> read_scale_object(DxfPairStream& stream);
CadResult<ProxyObject> read_proxy_object(DxfPairStream& stream);

}  // namespace kestrand
