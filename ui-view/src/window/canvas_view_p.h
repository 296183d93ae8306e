// The canvas's view arithmetic, apart from the toolkit: the view height the
// mapping uses, the wheel zoom about a screen point, the grid step, the zoom
// percentage and the visible model-space window.
#pragma once

#include <array>
#include <cstdint>

#include "vorn/geom/vec.h"
#include "vorn/render/scene.h"

namespace vorn::ui {

// The opacity of an item with a transparency percentage: 255 for 0, 128 for 50;
// 90 % and more all give 26, so nothing drawn disappears.
std::uint8_t item_alpha(std::uint8_t transparency);

// A view height that is not positive and finite counts as 1.
double valid_view_height(double view_height);

// Zooms by exp(0.002 * dy) for a scroll of dy pixels (up zooms in), keeping the
// drawing point under `anchor` where it is; the height stays within 1e-9 to 1e18.
void wheel_zoom(geom::Vec2& center, double& view_height, double dy, geom::Vec2 anchor, geom::Vec2 canvas_centre,
                double canvas_height);

// The grid spacing in drawing units: the first of 1, 2, 5 and 10 times a power
// of ten that is not below an eighth of the view height.
double grid_step(double view_height);

// The view height a fit of these bounds would take over the stored one, in
// percent; 100 when the stored height is not above 0.
double zoom_percent(const render::SceneBounds& bounds, double aspect, double view_height);

// Where the canvas box [min, max] (screen pixels) shows the view: drawing
// units per pixel and the box's screen centre, where the view centre appears.
struct CanvasMapping {
  double u = 1.0, sx0 = 0.0, sy0 = 0.0;
};
CanvasMapping canvas_mapping(double view_height, float min_x, float min_y, float max_x, float max_y);

// A pointer drag of (dx, dy) pixels moves the drawing with the pointer: the view
// centre moves the other way, and screen y runs down.
void drag_pan(geom::Vec2& center, float dx, float dy, double units_per_pixel);

// The model-space rectangle the canvas shows: min x, min y, max x, max y.
std::array<double, 4> visible_window(geom::Vec2 center, double view_height, double aspect);

}  // namespace vorn::ui
