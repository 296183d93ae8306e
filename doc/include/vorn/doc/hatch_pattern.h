// The built-in library of 48 hatch patterns, in inches or, for a metric
// drawing, millimetres.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "vorn/doc/header_vars.h"

namespace vorn::doc {

// One family of parallel hatch lines.
struct PatternLine {
  double angle = 0.0;     // degrees
  double origin_x = 0.0;  // a point one line of the family passes through
  double origin_y = 0.0;
  double offset_x = 0.0;  // from one line to the next, in the family's frame
  double offset_y = 0.0;
  std::vector<double> dashes;  // > 0 dash, < 0 gap, 0 dot; empty: continuous

  friend bool operator==(const PatternLine&, const PatternLine&) = default;
};

struct HatchPattern {
  std::string_view name;
  std::string_view description;
  std::string_view category;
  std::vector<PatternLine> lines;  // empty for the solid fill

  friend bool operator==(const HatchPattern&, const HatchPattern&) = default;
};

// The 48 patterns in library order, in inches.
std::vector<HatchPattern> hatch_pattern_library();
// The first pattern whose name has the same length and equals the given one
// ignoring ASCII case.
std::optional<HatchPattern> find_pattern_by_name(std::vector<HatchPattern> library, std::string_view name);
// The pattern of that name in the units of a drawing with these header
// variables (MEASUREMENT 1: origins, offsets and dashes times 25.4).
std::optional<HatchPattern> hatch_pattern_for_header(const HeaderVars& header, std::string_view name);

}  // namespace vorn::doc
