// Break ranges of MLINE elements: the stretches of each element, along the
// segment that starts at a vertex, where the element is not drawn.
#pragma once

#include <vector>

#include "vorn/doc/mline.h"

namespace vorn::io {

// One vertex of an MLINE as read: its position and, per element, the element's
// parameter list (the group-41 values after each group 74).
struct MlineVertexParameters {
  geom::Point3 position;
  std::vector<std::vector<double>> elements;
};

// One output vertex per input vertex, with at most 1000 breaks each.
std::vector<doc::MlineVertex> collect_mline_break_ranges(const std::vector<MlineVertexParameters>& vertices);

}  // namespace vorn::io
