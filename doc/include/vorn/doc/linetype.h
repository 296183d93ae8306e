// Linetypes: the linetype record with its pattern elements, plain dashed
// linetypes, and the built-in library of 19 linetypes in inches or, for a
// metric drawing, millimetres.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vorn/doc/header_vars.h"

namespace vorn::doc {

// One element of a pattern period.
struct LinetypeElement {
  double length = 0.0;               // > 0 dash, < 0 gap, 0 dot
  std::optional<std::string> text;   // a text drawn at this element
  std::optional<std::string> style;  // the text style of that text
  std::optional<std::uint16_t> shape;
  double scale = 1.0;  // size of the text or shape
  double rotation = 0.0;
  double offset_x = 0.0;
  double offset_y = 0.0;
  bool rotation_absolute = false;  // rotation from the X axis, not the line

  friend bool operator==(const LinetypeElement&, const LinetypeElement&) = default;
};

struct Linetype {
  std::string name;
  std::string description;
  std::vector<LinetypeElement> pattern;  // one period in order

  // One plain element per length.
  static Linetype simple(std::string name, std::string description, const std::vector<double>& lengths);

  friend bool operator==(const Linetype&, const Linetype&) = default;
};

// The 19 library linetypes in library order, in inches.
std::vector<Linetype> linetype_library();
// The library in the units of a drawing with these header variables: with
// MEASUREMENT 1 lengths and offsets (and the scale of text or shape elements)
// are multiplied by 25.4.
std::vector<Linetype> linetype_library_for_header(const HeaderVars& header);

}  // namespace vorn::doc
