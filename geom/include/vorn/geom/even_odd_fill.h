// Even-odd fill of closed rings: a scan-line trapezoid decomposition that turns
// rings (implicitly closed point lists) into triangles. Nested rings make holes
// and islands without orientation or nesting information. Work is bounded: at
// most 200,000 edges, 100,000 crossing splits and 6,000,000 output points.
#pragma once

#include <span>
#include <vector>

#include "vorn/geom/vec.h"

namespace vorn::geom {

inline constexpr std::size_t kEvenOddMaxEdges = 200'000;
inline constexpr std::size_t kEvenOddMaxSplits = 100'000;
inline constexpr std::size_t kEvenOddMaxPoints = 6'000'000;

// Three points per triangle; rings of two or fewer points are ignored.
std::vector<Vec2> fill_rings_even_odd(std::span<const std::vector<Vec2>> rings);

// Sorts doubles ascending by their IEEE total order: insertion sort for up to
// 20 values, a stable merge sort above.
void sort_total_order(std::vector<double>& values);

}  // namespace vorn::geom
