// The default drawings the imports start from, the standard and default lists
// of annotation scales, and the default parametric settings.
#pragma once

#include <string>
#include <vector>

#include "vorn/doc/entity_common.h"

namespace vorn::doc {

// The 17 standard scales: 1:1 ... 1:100, then 2:1 ... 100:1.
std::vector<AnnoScale> standard_scales();
// The 33 default scales: the standard ones, then 16 architectural scales
// (1/128" = 1'-0" ... 1'-0" = 1'-0"), all with 12 drawing units.
std::vector<AnnoScale> default_annotation_scales();

// The settings of parametric constraints (JSON names in the comments).
struct ParametricSettings {
  bool infer = false;                       // "infer"
  double distance_tolerance = 0.05;         // "distanceTolerance"
  double angle_tolerance = 1.0;             // "angleTolerance"
  std::vector<std::string> auto_types;      // "autoTypes"
  bool bars_visible = true;                 // "barsVisible"
  std::vector<std::string> bar_exceptions;  // "barExceptions"
  bool dims_visible = true;                 // "dimsVisible"
  std::vector<std::string> dim_exceptions;  // "dimExceptions"
  double bar_transparency = 50.0;           // "barTransparency"

  // The defaults, with the nine automatic constraint types.
  static ParametricSettings defaults();

  friend bool operator==(const ParametricSettings&, const ParametricSettings&) = default;
};

}  // namespace vorn::doc
