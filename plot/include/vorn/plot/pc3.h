// The paper sizes of a .pc3 plotter configuration.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/plot/plot_settings.h"

namespace vorn::plot {

struct Pc3Paper {
  std::string name;
  double width_mm = 0.0;
  double height_mm = 0.0;
  std::array<double, 4> margins{0.0, 0.0, 0.0, 0.0};  // left, bottom, right, top
  friend bool operator==(const Pc3Paper&, const Pc3Paper&) = default;
};

struct Pc3PaperList {
  std::vector<Pc3Paper> papers;
  std::vector<std::string> warnings;
  std::optional<std::string> default_paper;
};

// The papers of a .pc3 file held in memory: every numbered block under a
// "size" or "description" block names a paper (localized_name, else name with
// "_" as blanks) with its media bounds (media_bounds_urx/ury, or a size "w, h")
// and printable bounds (printable_bounds_llx/lly/urx/ury, or a printable_area
// of four margins). Blocks of the same name are merged; papers without a
// positive size are left out.
PlotResult<Pc3PaperList> read_pc3_paper_sizes(std::span<const std::uint8_t> bytes, std::string_view display_name);

}  // namespace vorn::plot
