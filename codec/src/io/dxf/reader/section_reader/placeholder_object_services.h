// Stand-ins for reader services that other parts of the DXF reader provide:
// the placeholder and application-group readers, the extended-data reader,
// the SCALE, proxy-object and multileader-context readers. Each has the
// signature of the service it stands for.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/cad_error.h"
#include "entities/annotation_entities.h"
#include "io/dxf/pair_stream.h"
#include "objects/cad_object.h"
#include "support/extended_data.h"

namespace kestrand {

// (handle, owner) of an ACDBPLACEHOLDER object.
CadResult<std::pair<std::uint64_t, std::uint64_t>> read_handle_and_owner(DxfPairStream& stream);
// After a 102 "{ACAD_REACTORS" pair: the 330 handles up to the closing "}".
CadResult<std::vector<std::uint64_t>> read_reactors_group(DxfPairStream& stream);
// After a 102 "{ACAD_XDICTIONARY" pair: the 360 handle, if any.
CadResult<std::optional<std::uint64_t>> read_xdictionary_group(DxfPairStream& stream);
// After a 102 pair opening another group: consumes it up to its "}".
CadResult<void> skip_group_block(DxfPairStream& stream);
// At a pushed-back 1001 pair: the extended data and the pair that ended it.
CadResult<std::pair<ExtendedData, std::optional<DxfPair>>> read_xdata(DxfPairStream& stream);
CadResult<Scale> read_scale_object(DxfPairStream& stream);
CadResult<ProxyObject> read_proxy_object(DxfPairStream& stream);
CadResult<void> read_mleader_context_data(DxfPairStream& stream, MultiLeaderContext& context);

}  // namespace kestrand
