// The default drawings the imports start from, the standard and default lists
// of annotation scales, and the default parametric settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vorn/doc/entity_common.h"

namespace vorn::doc {

// The 17 standard scales: 1:1 ... 1:100, then 2:1 ... 100:1.
std::vector<AnnoScale> standard_scales();
// The 33 default scales: the standard ones, then 16 architectural scales
// (1/128" = 1'-0" ... 1'-0" = 1'-0"), all with 12 drawing units.
std::vector<AnnoScale> default_annotation_scales();

// The settings of parametric constraints; the fields bear their JSON names.
struct ParametricSettings {
  bool infer = false;
  double distanceTolerance = 0.05;
  double angleTolerance = 1.0;
  std::vector<std::string> autoTypes;
  bool barsVisible = true;
  std::vector<std::uint64_t> barExceptions;  // object handles
  bool dimsVisible = true;
  std::vector<std::uint64_t> dimExceptions;  // object handles
  std::uint8_t barTransparency = 50;

  // The defaults, with the nine automatic constraint types (named `defaults`
  // because `default` is a C++ keyword).
  static ParametricSettings defaults();

  friend bool operator==(const ParametricSettings&, const ParametricSettings&) = default;
};

}  // namespace vorn::doc
