// The DWG-to-DXF conversion after the read: notices, proxy records, fix-ups,
// the capped DXF write, the MTEXT rewrite and the header fill-in.
#pragma once

#include <cstdint>

#include "dwg_read_p.h"
#include "vorn/dwg/protocol.h"

namespace vorn::dwg {

// `input_size` is the DWG file's size, named in the output-limit message.
ConversionResult dxf_from_read(DwgRead read, std::uint64_t input_size, std::uint64_t max_output_bytes);

}  // namespace vorn::dwg
