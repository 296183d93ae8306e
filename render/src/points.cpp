/*
 * Draws a point entity as the figure that the PDMODE and PDSIZE header variables ask for. The size
 * is settled first, then the low five bits of the mode choose a dot or strokes, and the bits 32
 * and 64 add a circle and a square. Strokes are gathered in a list and pushed after the dot.
 */
#include <cmath>

#include "dispatch_p.h"
#include "vorn/geom/curves.h"

namespace vorn::render {

void draw_point(SceneBuilder& builder, const EntityContext& context, const doc::Point& point, const EntityDraw& draw) {
  const doc::HeaderVars& header = context.drawing->header;
  double v = header_real(header, "PDSIZE").value_or(0.0);
  if (!std::isfinite(v)) v = 0.0;
  const double reference = builder.options().point_reference_size / context.scale();
  double size = v;
  // A negative PDSIZE is a percentage of the reference size and zero means 5 percent: with a
  // reference of 200, -10 gives 20 and 0 gives 10.
  if (v <= 0.0) size = v < 0.0 ? reference * std::fabs(v) / 100.0 : reference * 5.0 / 100.0;
  const std::int64_t mode = header_int(header, "PDMODE").value_or(0);
  const double h = size * 0.5;
  const double angle = std::isfinite(point.x_axis_angle) ? point.x_axis_angle : 0.0;
  const double c = std::cos(angle);
  const double sn = std::sin(angle);
  const double x = point.position.x;
  const double y = point.position.y;
  auto corner = [&](double u, double w) { return Vec2{x + u * c - w * sn, y + u * sn + w * c}; };
  const std::int64_t figure = mode & 31;
  // Figure 1 draws no dot; figures 2 to 4 fall back on one when the size is unusable, so the point
  // does not vanish.
  const bool dot = figure != 1 && (figure == 0 || figure >= 5 || !(std::isfinite(h) && h > 0.0));
  std::vector<std::vector<Vec2>> polylines;
  if (std::isfinite(h) && h > 0.0) {
    if (figure == 2) {
      polylines.push_back({{x - h * c, y - h * sn}, {x + h * c, y + h * sn}});
      polylines.push_back({{x + h * sn, y - h * c}, {x - h * sn, y + h * c}});
    } else if (figure == 3) {
      polylines.push_back({corner(-h, -h), corner(h, h)});
      polylines.push_back({corner(-h, h), corner(h, -h)});
    } else if (figure == 4) {
      polylines.push_back({{x, y}, {x - h * sn, y + h * c}});
    }
    if (mode & 32) {
      std::vector<Vec2> circle;
      // The floor of h * 1e-4 keeps a tiny tolerance from breaking a large circle into too many
      // points.
      geom::circle_to_points(geom::Circle2{{x, y}, h}, circle, std::max(draw.tolerance, h * 1e-4));
      polylines.push_back(std::move(circle));
    }
    if (mode & 64) polylines.push_back({corner(-h, -h), corner(h, -h), corner(h, h), corner(-h, h), corner(-h, -h)});
  }
  if (dot) builder.push_point(context, draw.style.color, {x, y});
  for (const auto& polyline : polylines)
    builder.push_budgeted_polyline(context, draw.style.color, polyline, draw.lineweight);
}

}  // namespace vorn::render
