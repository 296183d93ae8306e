// Flattening of a glyph outline into closed contours at 1000 units per em:
// fixed steps per curve, contours of two points or fewer dropped, and a glyph
// past its point limit left without contours.
#pragma once

#include <cstdint>
#include <vector>

#include "vorn/fonts/font_face.h"

namespace vorn::fonts::detail {

// Collects outline points in an open contour and moves each finished contour to the public list.
// move_to closes the contour before it, so a caller still has to call finish_contour after the
// last segment, or that contour never reaches the list. Curves start from the last point pushed,
// and one point count runs over the whole glyph.
inline constexpr std::uint64_t kMaxGlyphPoints = 65536;

class ContourPen {
 public:
  std::vector<Contour> finished;

  void move_to(double x, double y) {
    finish_contour();
    push_point(x, y);
  }
  void line_to(double x, double y) { push_point(x, y); }
  void quad_to(double cx, double cy, double x, double y) {
    const geom::Vec2 p0 = last();
    for (int i = 1; i <= 5; ++i) {
      // Steps run from t = 1/6 to 5/6; the end point is pushed after the loop exactly as given,
      // free of rounding.
      const double t = i / 6.0;
      const double a = (1 - t) * (1 - t);
      const double b = 2 * t * (1 - t);
      const double c = t * t;
      push_point(a * p0.x + b * cx + c * x, a * p0.y + b * cy + c * y);
    }
    push_point(x, y);
  }
  void curve_to(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    const geom::Vec2 p0 = last();
    for (int i = 1; i <= 7; ++i) {
      const double t = i / 8.0;
      const double u = 1 - t;
      const double a = u * u * u;
      const double b = 3 * t * u * u;
      const double c = 3 * t * t * u;
      const double d = t * t * t;
      push_point(a * p0.x + b * c1x + c * c2x + d * x, a * p0.y + b * c1y + c * c2y + d * y);
    }
    push_point(x, y);
  }
  void finish_contour() {
    if (open_.size() <= 2) {
      open_.clear();
      return;
    }
    const geom::Vec2 first = open_.front();
    const geom::Vec2 back = open_.back();
    // A contour that does not end where it began gets its first point again. That push can itself
    // pass the limit, so overflow_ is tested only afterwards.
    if (!(back.y == first.y) || !(back.x == first.x)) push_point(first.x, first.y);
    if (!overflow_) {
      finished.push_back(std::move(open_));
      open_.clear();
    }
  }

 private:
  Contour open_;
  // Never reset, so points of dropped contours count too.
  std::uint64_t pushed_ = 0;
  bool overflow_ = false;

  geom::Vec2 last() const { return open_.empty() ? geom::Vec2{0, 0} : open_.back(); }
  void push_point(double x, double y) {
    if (overflow_) return;
    if (pushed_ >= kMaxGlyphPoints) {
      overflow_ = true;
      open_.clear();
      finished.clear();
      return;
    }
    ++pushed_;
    open_.push_back({x, y});
  }
};

}  // namespace vorn::fonts::detail
