// The SVG writer: a finished scene as an SVG document, y pointing down, the
// window's top-left corner at the origin.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vorn/doc/drawing.h"
#include "vorn/render/scene.h"

namespace vorn::plot {

struct SvgWindow {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

// Images whose PNG data exceed this many bytes go to files beside the output.
inline constexpr std::size_t kSvgEmbeddedImageLimit = 2u << 20;

// The scene inside `window` (the scene's bounds when absent). With an output
// path, large images are written beside it, named after its stem; when such a
// write fails every image is embedded.
std::vector<std::uint8_t> write_svg(const render::Scene& scene, std::optional<SvgWindow> window,
                                    const std::optional<std::filesystem::path>& output_path);

// Builds the scene of a layout sheet as the screen shows it (tolerance 0.001
// drawing units) and writes the part inside `window` (the paper) as SVG.
std::vector<std::uint8_t> plot_sheet_svg(const doc::Drawing& drawing, const std::string& layout, SvgWindow window,
                                         bool transparency, const std::optional<std::filesystem::path>& output_path);

// Fixed-point text with `decimals` digits after the point; a value that is not
// finite is written as 0. None for a precision above 65535.
std::optional<std::string> svg_number_text(double value, std::uint32_t decimals);

}  // namespace vorn::plot
