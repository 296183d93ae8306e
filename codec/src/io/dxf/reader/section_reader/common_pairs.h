// The groups every entity carries (handle, layer, linetype, colour, owner,
// application groups, extended data and so on), applied to its common data,
// and the two application groups that object and table readers also read
// themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/cad_error.h"
#include "entities/entity_common.h"
#include "io/dxf/pair_stream.h"

namespace kestrand {

// Applies one pair to the common data when its code (as read) is one of the
// common groups and answers true; answers false, changing nothing, for every
// other code. A 102 group or a 1001 extended-data run is read from the stream
// here; an error of the stream is returned.
CadResult<bool> read_common_entity_pair(DxfPairStream& stream, const DxfPair& pair, CadEntityCommon& common);

// After a 102 "{ACAD_REACTORS" pair: the 330 handles up to the closing 102 pair
// (consumed), in file order; the end of the stream closes the group.
CadResult<std::vector<std::uint64_t>> read_reactors_group(DxfPairStream& stream);

// After a 102 "{ACAD_XDICTIONARY" pair: the last valid 360 handle up to the
// closing 102 pair (consumed), or none.
CadResult<std::optional<std::uint64_t>> read_xdictionary_group(DxfPairStream& stream);

}  // namespace kestrand
