// The last object pass of the DXF import: the spatial-filter clips found
// through the extension dictionaries of kept entity links are stored in their
// INSERTs, and the filter records that only served those clips are dropped
// from the kept records so that a clip is not kept twice.
#pragma once

#include <cstddef>

#include "vorn/doc/drawing.h"

namespace vorn::io {

// At most this many handles are expanded per clipped INSERT when collecting
// the records to drop.
inline constexpr std::size_t kMaxExpandedFilterRecords = 4097;

void read_extension_dictionaries(doc::Drawing& drawing);

}  // namespace vorn::io
