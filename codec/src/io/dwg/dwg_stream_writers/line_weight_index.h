// The 5-bit line-weight index of DWG records: 0 to 23 for the standard weights,
// 29 ByLayer, 30 ByBlock, 31 Default and every weight outside the standard list.
#pragma once

#include <cstdint>

#include "core/line_weight.h"

namespace kestrand {

std::uint8_t line_weight_dwg_index(LineWeight weight);

}  // namespace kestrand
