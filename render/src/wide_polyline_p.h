// Wide polylines: an LWPOLYLINE with widths drawn as filled area, as one strip
// with mitre or bevel corners, or cut into dashes by its linetype.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "linetype_p.h"

namespace vorn::render {

struct WidthStripSample {
  Vec2 point;
  Vec2 direction;  // unit, or zero
  double half_width = 0.0;
  double distance = 0.0;
};

struct WidePolylineGraphics {
  std::vector<Vec2> fill;                       // three points per triangle
  std::vector<std::vector<Vec2>> dots;          // one or two points each
  std::vector<std::vector<Vec2>> centre_lines;  // two or more points each
};

// Appends one segment's points; while `budget` lasts within the tolerance,
// then only its two ends.
void flatten_curve_piece(const geom::PolylineSegment& segment, std::uint64_t& budget, std::vector<Vec2>& points,
                         double tolerance);
std::optional<WidthStripSample> strip_sample_at(std::span<const WidthStripSample> samples, double distance);
double first_segment_length(const doc::LwPolyline& polyline, double tolerance);
std::vector<Vec2> fill_wide_polyline(const doc::LwPolyline& polyline, double tolerance);
// Takes the line pattern itself rather than the display style: the dispatcher
// hands over the pattern after the plot style's linetype override.
WidePolylineGraphics build_dashed_wide_polyline(const doc::LwPolyline& polyline, const doc::Linetype& linetype,
                                                double tolerance, double linetype_scale, double fine_tolerance);

}  // namespace vorn::render
