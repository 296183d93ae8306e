// The DXF text that the DWG worker returns writes the start and end angles of
// elliptic-arc edges in HATCH boundary paths in radians, where DXF expects
// degrees. The open entry rewrites them once, before the text is tokenized;
// DXF files read from disk never pass through here.
#pragma once

#include <cstdint>
#include <vector>

namespace vorn::io {

// Rewrites groups 50 and 51 of elliptic-arc edges (72 = 3) inside HATCH
// records from radians to degrees. Returns the very same buffer when nothing
// needed rewriting (binary DXF, no "HATCH" in the text, no such edge), a new
// buffer otherwise. Never fails; one pass over the text.
std::vector<std::uint8_t> fix_converted_hatches(std::vector<std::uint8_t> text);

}  // namespace vorn::io
