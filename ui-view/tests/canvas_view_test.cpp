#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "window/canvas_view_p.h"

namespace vorn::ui {
namespace {

// The screen-to-drawing mapping of the canvas, for checking what stays under the pointer.
geom::Vec2 to_drawing(geom::Vec2 center, double view_height, geom::Vec2 canvas_centre, double canvas_height,
                      geom::Vec2 screen) {
  const double u = valid_view_height(view_height) / canvas_height;
  return {center.x + (screen.x - canvas_centre.x) * u, center.y + (canvas_centre.y - screen.y) * u};
}

TEST(CanvasView, WheelZoomKeepsThePointUnderThePointer) {
  const geom::Vec2 canvas_centre{400, 300};
  const double canvas_height = 600;
  struct Case {
    double view_height, dy;
    geom::Vec2 anchor;
    double new_height;
  };
  const std::vector<Case> cases = {
      {100.0, 40.0, {700, 100}, 100.0 / std::exp(0.08)},  // one notch in: about 1.0833 times
      {100.0, -40.0, {10, 590}, 100.0 * std::exp(0.08)},
      {100.0, 40.0, canvas_centre, 100.0 / std::exp(0.08)},  // no pointer: the centre stays
      {1e-9, 400.0, {700, 100}, 1e-9},                        // no closer than 1e-9
      {9e17, -4000.0, {700, 100}, 1e18},                       // no farther than 1e18
      {0.0, 40.0, {700, 100}, 1.0 / std::exp(0.08)},          // an invalid height counts as 1
      {100.0, 1e6, {700, 100}, 100.0},                         // exp(2000) is no finite factor: it counts as 1
      {100.0, NAN, {700, 100}, 100.0},                         // nor is a factor that is not a number
  };
  for (const Case& c : cases) {
    geom::Vec2 center{5, -7};
    double height = c.view_height;
    const geom::Vec2 before = to_drawing(center, height, canvas_centre, canvas_height, c.anchor);
    wheel_zoom(center, height, c.dy, c.anchor, canvas_centre, canvas_height);
    EXPECT_NEAR(height, c.new_height, c.new_height * 1e-12) << c.view_height << " " << c.dy;
    const geom::Vec2 after = to_drawing(center, height, canvas_centre, canvas_height, c.anchor);
    EXPECT_NEAR(after.x, before.x, 1e-9 * std::max(1.0, c.view_height)) << c.view_height;
    EXPECT_NEAR(after.y, before.y, 1e-9 * std::max(1.0, c.view_height)) << c.view_height;
  }
}

// The pointer's offset is scaled by the units per pixel of a canvas at least
// one pixel high: on a canvas half a pixel high a pixel still spans the view
// height.
TEST(CanvasView, WheelZoomOnACanvasBelowOnePixelCountsItAsOne) {
  geom::Vec2 center{5, -7};
  double height = 100.0;
  wheel_zoom(center, height, 40.0, {10, 0}, {0, 0}, 0.5);
  const double new_height = 100.0 / std::exp(0.08);
  EXPECT_NEAR(height, new_height, 1e-12);
  EXPECT_NEAR(center.x, 5.0 + (100.0 - new_height) * 10.0, 1e-9);
  EXPECT_NEAR(center.y, -7.0, 1e-12);
}

TEST(CanvasView, GridStepZoomPercentAndVisibleWindow) {
  const std::vector<std::pair<double, double>> steps = {
      {1000.0, 200.0}, {7000.0, 1000.0}, {8000.0, 1000.0}, {80.0, 10.0}, {0.0, 2e-13}};
  for (const auto& [height, step] : steps) EXPECT_NEAR(grid_step(height), step, step * 1e-12) << height;

  render::SceneBounds bounds;
  bounds.add({0, 0});
  bounds.add({200, 50});
  // Fitted at aspect 2: 200 / 2 * 1.05 = 105 units high reads 100 %.
  EXPECT_NEAR(zoom_percent(bounds, 2.0, 105.0), 100.0, 1e-9);
  EXPECT_NEAR(zoom_percent(bounds, 2.0, 52.5), 200.0, 1e-9);
  EXPECT_NEAR(zoom_percent(render::SceneBounds{}, 1.0, 1.05), 100.0, 1e-9);  // no bounds: the unit square
  EXPECT_EQ(zoom_percent(bounds, 2.0, 0.0), 100.0);
  EXPECT_NEAR(zoom_percent(bounds, NAN, 210.0), 100.0, 1e-9);  // a bad aspect counts as 1
  // A width that overflows counts as the largest finite value: at aspect 4 the
  // fit is that value / 4 * 1.05 high.
  render::SceneBounds huge;
  huge.add({-1e308, 0});
  huge.add({1e308, 1});
  const double huge_fit = std::numeric_limits<double>::max() / 4.0 * 1.05;
  EXPECT_NEAR(zoom_percent(huge, 4.0, 1e306), huge_fit / 1e306 * 100.0, huge_fit / 1e306 * 1e-12);

  EXPECT_EQ(visible_window({10, 20}, 4.0, 1.5), (std::array<double, 4>{7, 18, 13, 22}));
  EXPECT_EQ(visible_window({0, 0}, -2.0, 1.0), (std::array<double, 4>{-1, -1, 1, 1}));
}

// The view centre sits at the middle of the canvas box; a view 100 units high
// over a 400 px tall box is a quarter unit a pixel; a box less than a pixel tall
// counts as one.
TEST(CanvasView, MappingCentresTheViewInTheCanvasBox) {
  const CanvasMapping m = canvas_mapping(100.0, 100, 50, 700, 450);
  EXPECT_EQ(m.u, 0.25);
  EXPECT_EQ(m.sx0, 400.0);
  EXPECT_EQ(m.sy0, 250.0);
  const CanvasMapping flat = canvas_mapping(0.0, 10, 20, 30, 20);  // invalid height counts as 1
  EXPECT_EQ(flat.u, 1.0);
  EXPECT_EQ(flat.sx0, 20.0);
  EXPECT_EQ(flat.sy0, 20.0);
}

// Dragging moves the drawing with the pointer, in either direction alone.
TEST(CanvasView, DragPansAlongEachAxis) {
  struct Case {
    float dx, dy;
    geom::Vec2 center;
  };
  const Case cases[] = {{8, 0, {3, 10}}, {0, 8, {5, 12}}, {-4, 6, {6, 11.5}}, {0, 0, {5, 10}}};
  for (const Case& c : cases) {
    geom::Vec2 center{5, 10};
    drag_pan(center, c.dx, c.dy, 0.25);
    EXPECT_EQ(center.x, c.center.x) << c.dx << " " << c.dy;
    EXPECT_EQ(center.y, c.center.y) << c.dx << " " << c.dy;
  }
}

}  // namespace
}  // namespace vorn::ui
