// The container of .ctb, .stb and .pc3 files: a 60-byte "PIAFILEVERSION_"
// header and a zlib-compressed text body.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vorn/plot/plot_settings.h"

namespace vorn::plot {

inline constexpr std::size_t kPlotFileMaxBytes = 4'194'304;
inline constexpr std::size_t kPlotFileMaxText = 67'108'864;

struct UnpackedPlotFile {
  std::string text;  // UTF-8
  std::vector<std::string> warnings;
};

// The text of the file's body with the container's warnings, or the reason
// the file cannot be read.
PlotResult<UnpackedPlotFile> unpack_plot_file(std::span<const std::uint8_t> bytes);

// zlib stream inflation with an output limit; the failure text is the reason.
PlotResult<std::vector<std::uint8_t>> inflate_zlib(std::span<const std::uint8_t> body, std::size_t limit);

}  // namespace vorn::plot
