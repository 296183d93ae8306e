// The canvas's view arithmetic.
#include "canvas_view_p.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorn::ui {
namespace {

// A span of the bounds, at least 1e-9; one that overflows counts as the
// largest finite value.
double bounds_span(double lo, double hi) {
  const double s = hi - lo;
  // Finite bounds of -1e308 and 1e308 overflow to infinity and give the largest double; infinite
  // bounds that subtract to NaN fall to 1e-9 below.
  if (std::isinf(s) && std::isfinite(lo) && std::isfinite(hi)) return std::numeric_limits<double>::max();
  return std::isnan(s) ? 1e-9 : std::max(s, 1e-9);
}

}  // namespace

std::uint8_t item_alpha(std::uint8_t transparency) {
  // The added 50 rounds to the nearest whole value: a transparency of 50 gives 12800 / 100 = 128.
  return static_cast<std::uint8_t>(((100u - std::min<unsigned>(transparency, 90u)) * 255u + 50u) / 100u);
}

CanvasMapping canvas_mapping(double view_height, float min_x, float min_y, float max_x, float max_y) {
  CanvasMapping m;
  // A box lower than one pixel counts as one, which avoids a division by zero. A view height of
  // 100 over 500 pixels gives 0.2 units per pixel.
  m.u = valid_view_height(view_height) / std::max(static_cast<double>(max_y - min_y), 1.0);
  m.sx0 = static_cast<double>((min_x + max_x) / 2.0f);
  m.sy0 = static_cast<double>((min_y + max_y) / 2.0f);
  return m;
}

void drag_pan(geom::Vec2& center, float dx, float dy, double units_per_pixel) {
  if (dx == 0.0f && dy == 0.0f) return;
  center.x -= dx * units_per_pixel;
  center.y += dy * units_per_pixel;
}

double valid_view_height(double view_height) {
  return (view_height > 0.0 && std::isfinite(view_height)) ? view_height : 1.0;
}

void wheel_zoom(geom::Vec2& center, double& view_height, double dy, geom::Vec2 anchor, geom::Vec2 canvas_centre,
                double canvas_height) {
  double f = std::exp(0.002 * dy);
  if (!(f > 0.0) || !std::isfinite(f)) f = 1.0;
  const double old_h = valid_view_height(view_height);
  const double new_h = std::min(std::max(old_h / f, 1e-9), 1e18);
  const double hh = std::max(canvas_height, 1.0);
  // The change in units per pixel, times the anchor's offset from the centre, is how far the
  // centre must move. At a height limit it is 0, so the centre does not drift.
  const double du = old_h / hh - new_h / hh;
  view_height = new_h;
  center.x += du * (anchor.x - canvas_centre.x);
  center.y += du * (canvas_centre.y - anchor.y);
}

double grid_step(double view_height) {
  // A view height of 100 gives a target of 12.5 and a base of 10, so the step is 20; a height of
  // 700 gives 87.5, which passes 50 and ends at 100.
  const double target = std::max(view_height, 1e-12) / 8.0;
  const double base = std::pow(10.0, std::floor(std::log10(target)));
  for (const double k : {1.0, 2.0, 5.0})
    if (k * base >= target) return k * base;
  return 10.0 * base;
}

double zoom_percent(const render::SceneBounds& bounds, double aspect, double view_height) {
  double h = 1.0, w = 1.0;
  if (bounds.valid()) {
    h = bounds_span(bounds.min_y, bounds.max_y);
    w = bounds_span(bounds.min_x, bounds.max_x);
  }
  const double a = (aspect > 0.0 && std::isfinite(aspect)) ? aspect : 1.0;
  // The fit leaves a margin of 5 %: bounds 200 wide and 100 high at aspect 1 need a height of 210,
  // so a view height of 105 is 200 %.
  const double fit_height = std::max(std::max(h, w / a) * 1.05, 1e-9);
  return view_height > 0.0 ? fit_height / view_height * 100.0 : 100.0;
}

std::array<double, 4> visible_window(geom::Vec2 center, double view_height, double aspect) {
  const double hx = aspect * view_height / 2.0, hy = view_height / 2.0;
  const double x0 = center.x - hx, x1 = center.x + hx;
  const double y0 = center.y - hy, y1 = center.y + hy;
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

}  // namespace vorn::ui
