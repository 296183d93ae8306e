// Plot-side stroke expansion helpers (plot-style end, join and fill styles).
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "vorn/render/scene.h"

namespace vorn::render {

// The vector scaled to length 1, or (0, 0) when it is too short to give a direction.
inline Vec2 unit_or_zero(Vec2 v) {
  const double l = v.length();
  return l > 1e-9 ? v / l : Vec2{0.0, 0.0};
}

std::vector<Vec2> stroke_outline_with_caps_joins(std::span<const Vec2> points, std::uint8_t end, std::uint8_t join,
                                                 double half_width);
std::optional<std::vector<Vec2>> fill_style_pattern(std::span<const Vec2> triangles, std::uint8_t fill,
                                                    std::uint64_t& cell_budget, double millimetre);
void round_fan_triangles(std::vector<Vec2>& out, Vec2 centre, double radius, Vec2 start, Vec2 end);

}  // namespace vorn::render
