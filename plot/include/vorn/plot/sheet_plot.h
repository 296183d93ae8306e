// What the plot writers paint: one walked sheet (its paper, the placement of
// the drawing on it, the plotted scene and the page's link annotations), and
// the error value of plotting.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vorn/geom/vec.h"
#include "vorn/plot/placeholder_scene.h"

namespace vorn::plot {

// A plotting failure: a message shown unchanged, or a file type no writer
// handles (shown as "unsupported file type `{}`").
struct PlotError {
  enum class Kind : std::uint8_t { Message, UnsupportedFileType };
  Kind kind = Kind::Message;
  std::string text;

  static PlotError message(std::string text) { return {Kind::Message, std::move(text)}; }
  std::string display() const;
  friend bool operator==(const PlotError&, const PlotError&) = default;
};

// Maps drawing points onto the page: ((p − area_anchor)·scale + paper_anchor)·factor
// per axis; the factor turns paper units into the output's units (points).
struct Placement {
  geom::Vec2 area_anchor;
  geom::Vec2 paper_anchor;
  double scale = 1.0;
  double factor = 1.0;
};

// One link annotation of a page, in output units (points).
struct PageLink {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string address;
};

struct SheetPlot {
  double paper_width = 0;   // paper units; the page is paper × factor wide
  double paper_height = 0;
  Placement placement;
  render::Scene scene;
  std::vector<PageLink> links;
};

}  // namespace vorn::plot
