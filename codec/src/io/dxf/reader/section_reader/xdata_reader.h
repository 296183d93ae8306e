// Extended data (the 1000-1071 runs that follow a 1001 application name) and
// the skipping of application groups that a reader does not keep.
#pragma once

#include <optional>

#include "core/cad_error.h"
#include "io/dxf/pair_stream.h"
#include "support/extended_data.h"

namespace kestrand {

// What read_xdata returns: the records in file order and the first pair after
// the run (none when the stream ended), which the caller pushes back.
struct XdataRun {
  ExtendedData data;
  std::optional<DxfPair> next;
};

// Reads every application's extended data from the stream, which must yield
// the opening 1001 pair first (the caller pushes it back), up to the first pair
// whose code lies outside 1000..1071. Values that do not fit their item are
// dropped one by one; a stream error drops everything.
CadResult<XdataRun> read_xdata(DxfPairStream& stream);

// Reads and drops pairs up to and including the first 102 pair whose trimmed
// text is "}" (inner groups are not counted), or to the end of the stream.
CadResult<void> skip_group_block(DxfPairStream& stream);

}  // namespace kestrand
