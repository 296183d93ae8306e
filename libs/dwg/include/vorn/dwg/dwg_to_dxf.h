// The worker's DWG-to-DXF conversion: reads a DWG file with the codec's
// failsafe reader, repairs and completes the document, and writes it as ASCII
// DXF text within an output limit, with notices of what did not carry over.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "vorn/dwg/protocol.h"

namespace vorn::dwg {

// The DXF text and its notices, or one message. Never ends the process on bad
// input: internal faults inside a stage become that stage's sentence.
ConversionResult dwg_to_dxf(std::span<const std::uint8_t> input, std::uint64_t max_input_bytes,
                            std::uint64_t max_output_bytes);

}  // namespace vorn::dwg
