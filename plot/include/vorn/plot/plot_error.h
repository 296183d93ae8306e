// Types shared by plot setup and the plot writers: the plot failure, the
// placement of a sheet on its page and a page's link annotations.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "vorn/geom/vec.h"

namespace vorn::plot {

// A plot failure: a message shown unchanged, or a file type no writer handles
// (shown as "unsupported file type `{}`").
struct PlotError {
  enum class Kind : std::uint8_t { Message, UnsupportedFileType };
  Kind kind = Kind::Message;
  std::string text;

  static PlotError message(std::string text) { return {Kind::Message, std::move(text)}; }
  static PlotError unsupported_file_type(std::string type) { return {Kind::UnsupportedFileType, std::move(type)}; }
  // The text, or "unsupported file type `{}`".
  std::string display() const;
  std::string to_string() const { return display(); }
  friend bool operator==(const PlotError&, const PlotError&) = default;
};

// Maps drawing points onto the page: ((p - area_anchor) * scale + paper_anchor) * factor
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

}  // namespace vorn::plot
