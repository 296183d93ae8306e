// Extents: the axis-aligned box of plane geometry.
#pragma once

#include <cmath>
#include <limits>

#include "vorn/geom/vec.h"

namespace vorn::geom {

// min x, min y, max x, max y. The empty box is (+inf, +inf, -inf, -inf); a box
// is valid when min x <= max x and min y <= max y (a NaN makes it invalid).
struct Extents {
  double min_x = std::numeric_limits<double>::infinity();
  double min_y = std::numeric_limits<double>::infinity();
  double max_x = -std::numeric_limits<double>::infinity();
  double max_y = -std::numeric_limits<double>::infinity();

  static Extents empty() { return {}; }

  bool is_valid() const { return min_x <= max_x && min_y <= max_y; }

  // Adds a point when both of its coordinates are finite; otherwise the box
  // stays as it is.
  void include(Vec2 p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    if (p.x < min_x) min_x = p.x;
    if (p.x > max_x) max_x = p.x;
    if (p.y < min_y) min_y = p.y;
    if (p.y > max_y) max_y = p.y;
  }
  void include(double x, double y) { include(Vec2{x, y}); }

  // Unites `other` into this box. An invalid `other` is ignored; an invalid
  // running box is replaced by `other`.
  void merge(const Extents& other) {
    if (!other.is_valid()) return;
    if (!is_valid()) {
      *this = other;
      return;
    }
    if (other.min_x < min_x) min_x = other.min_x;
    if (other.min_y < min_y) min_y = other.min_y;
    if (other.max_x > max_x) max_x = other.max_x;
    if (other.max_y > max_y) max_y = other.max_y;
  }

  friend bool operator==(const Extents&, const Extents&) = default;
};

}  // namespace vorn::geom
