/*
 * Draws lightweight polylines, thin or filled, choosing between the two from the widths and the
 * FILLMODE header variable. draw_lwpolyline falls back on draw_thin_lwpolyline when there is no
 * width or fills are off; otherwise it pushes triangles first and then any centre lines and dots.
 * The thin path flattens the vertices and leaves the dashing to draw_polyline_with_linetype,
 * either over the whole run or one segment at a time.
 */
#include <algorithm>
#include <cmath>

#include "dispatch_p.h"
#include "wide_polyline_p.h"
#include "vorn/geom/polyline.h"

namespace vorn::render {

void draw_thin_lwpolyline(const LinetypeBundle& bundle, SceneBuilder& builder, const doc::LwPolyline& polyline,
                          double tolerance) {
  std::uint64_t budget = kFlattenBudget;
  if (polyline.closed && polyline.linetype_generation) {
    const auto points = geom::polyline_to_points(polyline.vertices, true, tolerance, budget);
    // The pattern runs round the whole closed loop, and its phase is the length of the first
    // segment rather than zero.
    draw_polyline_with_linetype(bundle, builder, points, DashMode::Closed, first_segment_length(polyline, tolerance));
    return;
  }
  if (polyline.linetype_generation || !builder.options().apply_linetypes || bundle.linetype == nullptr) {
    const auto points = geom::polyline_to_points(polyline.vertices, polyline.closed, tolerance, budget);
    draw_polyline_with_linetype(bundle, builder, points, DashMode::Open, 0.0);
    return;
  }
  // Without linetype generation every segment starts its pattern afresh at phase 0, so dashes do
  // not carry over a vertex. With no linetype to lay, the branch above keeps the polyline whole
  // instead.
  std::vector<Vec2> points;
  for (const auto& segment : geom::polyline_segments(polyline.vertices, polyline.closed)) {
    points.clear();
    geom::segment_to_points(segment, points, tolerance);
    draw_polyline_with_linetype(bundle, builder, points, DashMode::Open, 0.0);
  }
}

void draw_lwpolyline(SceneBuilder& builder, const EntityContext& context, const doc::Entity& /*entity*/,
                     const doc::LwPolyline& polyline, const EntityDraw& draw) {
  bool wide = polyline.constant_width > 0.0;
  for (const auto& v : polyline.vertices)
    if (v.start_width > 0.0 || v.end_width > 0.0) wide = true;
  const auto fillmode = context.drawing->header.get_int_or("FILLMODE", 1);
  if (!wide || !builder.options().fill_areas || fillmode == 0) {
    draw_thin_lwpolyline(draw.bundle, builder, polyline, draw.tolerance);
    return;
  }
  const bool outline = builder.mode == 0 && builder.options().fine_tolerance > 0.0 && builder.transparency == 0;
  if (draw.pattern == nullptr || !builder.options().apply_linetypes) {
    const auto triangles = fill_wide_polyline(polyline, draw.tolerance);
    builder.push_triangles(context.source, draw.style.color, triangles, context.transform);
    if (outline) {
      std::uint64_t budget = kFlattenBudget;
      const auto points = geom::polyline_to_points(polyline.vertices, polyline.closed, draw.tolerance, budget);
      builder.push_hairline(context, draw.style.color, points);
    }
    return;
  }
  const double k = context.scale();
  const WidePolylineGraphics graphics = build_dashed_wide_polyline(
      polyline, *draw.pattern, draw.tolerance, draw.style.linetype_scale, builder.options().fine_tolerance / k);
  builder.push_triangles(context.source, draw.style.color, graphics.fill, context.transform);
  if (outline) {
    for (const auto& line : graphics.centre_lines) {
      // A centre line is charged before it is pushed; when the charge is refused only that line is
      // dropped and the loop goes on.
      if (line.size() < 2 || !builder.charge(line.size(), false)) continue;
      const auto mapped = builder.plot_style_for_color(draw.style.color, 0.0f).first;
      builder.push_polyline(context, mapped, line, 0.0f);
    }
  }
  for (const auto& dot : graphics.dots) {
    if (dot.size() == 1) builder.push_point(context, draw.style.color, dot[0]);
    else builder.push_budgeted_polyline(context, draw.style.color, dot, draw.lineweight);
  }
}

}  // namespace vorn::render
