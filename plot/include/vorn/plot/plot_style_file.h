// The plot-style tables of .ctb (colour-dependent) and .stb (named) files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/doc/plot_style.h"
#include "vorn/plot/plot_settings.h"

namespace vorn::plot {

struct PlotStyleFile {
  doc::PlotStyleTable table;
  std::vector<std::string> warnings;
};

// Reads a plot-style file; `file_name` names the table and, unless the file
// says otherwise, decides whether it is colour-dependent (".stb": named).
PlotResult<PlotStyleFile> read_plot_style_table(std::span<const std::uint8_t> bytes, std::string_view file_name);

// Appends the default style of every colour index in [start, end): "Color_{i + 1}",
// printing objects unchanged.
void default_color_styles(std::size_t start, std::size_t end, std::vector<doc::PlotStyle>& out);

// The plot-style text of an unpacked file (after the container).
PlotStyleFile parse_plot_style_text(std::string_view text, std::string_view file_name,
                                    std::vector<std::string> warnings);

}  // namespace vorn::plot
