// Open-entry internals, exposed to the tests.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "vorn/io/open.h"

namespace vorn::io {

// What the DWG bridge returns: the DXF text and the converter's notices.
struct ConvertedDwg {
  std::vector<std::uint8_t> dxf;
  std::vector<std::string> notices;
};

using DwgConverter = std::function<Result<ConvertedDwg>(std::span<const std::uint8_t>, std::uint64_t max_input,
                                                        std::uint64_t max_output)>;

// At least 7 bytes beginning "AC10" and two ASCII digits.
bool is_dwg_data(std::span<const std::uint8_t> data);

// The DWG bridge's conversion: the DWG is read in a worker process and comes
// back as DXF text with the converter's notices.
Result<ConvertedDwg> convert_dwg_in_worker(std::span<const std::uint8_t> data, std::uint64_t max_input,
                                           std::uint64_t max_output);

OpenResult<OpenedDrawing> open_converted_dwg(std::span<const std::uint8_t> data, const DwgConverter& convert);
OpenResult<OpenedDrawing> open_drawing_with(std::span<const std::uint8_t> data, const std::filesystem::path& path,
                                            const DwgConverter& convert);

}  // namespace vorn::io
