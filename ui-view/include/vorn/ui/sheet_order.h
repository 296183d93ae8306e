// The order in which a drawing's paper-space layouts (sheets) are listed: by
// tab order as an unsigned number, then by name byte by byte.
#pragma once

#include <algorithm>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorn/doc/drawing.h"

namespace vorn::ui {

std::strong_ordering compare_sheets(std::uint32_t tab_a, std::string_view name_a, std::uint32_t tab_b,
                                    std::string_view name_b);
std::strong_ordering compare_sheets(const doc::Layout& a, const doc::Layout& b);

// Stable sorts: equal keys keep the drawing's stored order.
void sort_sheets(std::vector<std::pair<std::uint32_t, std::string>>& sheets);
void sort_sheets(std::vector<const doc::Layout*>& layouts);

}  // namespace vorn::ui
