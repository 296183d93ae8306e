// Plane clipping: polylines, polygons, triangles and construction lines cut to
// an axis-aligned rectangle, and content cut to the inside or the outside of a
// clip region (an even-odd polygon of any shape built once from a boundary
// ring, with a band index for point tests and its own triangulation).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vorn/geom/vec.h"

namespace vorn::geom {

// min x, min y, max x, max y; valid when min <= max on both axes (NaN invalid).
struct ClipRect {
  double min_x = 0.0;
  double min_y = 0.0;
  double max_x = 0.0;
  double max_y = 0.0;
  bool valid() const { return min_x <= max_x && min_y <= max_y; }
  bool contains(Vec2 p) const { return p.x >= min_x && p.x <= max_x && p.y >= min_y && p.y <= max_y; }
  friend bool operator==(const ClipRect&, const ClipRect&) = default;
};

struct RegionTriangle {
  std::array<Vec2, 3> corners;
  ClipRect bounds;
};

inline constexpr std::size_t kClipRegionBands = 64;
inline constexpr std::size_t kClipRingMaxPoints = 4096;

// Built only by build_clip_region; immutable afterwards.
struct ClipRegion {
  std::vector<Vec2> ring;  // at least 3 points, open
  std::array<std::vector<std::uint32_t>, kClipRegionBands> bands;
  std::vector<RegionTriangle> triangles;
  ClipRect bounds;
  double band_height = 0.0;
};

using Pieces = std::vector<std::vector<Vec2>>;

std::optional<std::vector<Vec2>> sanitize_clip_ring(std::vector<Vec2> points);
std::optional<ClipRegion> build_clip_region(std::span<const Vec2> points);
bool region_contains(const ClipRegion& region, double x, double y);
std::vector<double> region_crossings(const ClipRegion& region, Vec2 a, Vec2 b);

// Liang-Barsky: the part [t0', t1'] of p + t d inside the rectangle, or none.
std::optional<std::pair<double, double>> clip_param_range(const ClipRect& rect, Vec2 p, Vec2 d, double t0, double t1);
std::optional<std::array<Vec2, 2>> clip_line_to_rect(bool ray, const ClipRect& rect, Vec2 p, Vec2 d);
Pieces clip_polyline_to_rect(std::span<const Vec2> points, const ClipRect& rect);
std::vector<Vec2> clip_polygon_to_rect(std::span<const Vec2> points, const ClipRect& rect);
std::vector<Vec2> clip_triangles_to_rect(std::span<const Vec2> points, const ClipRect& rect);

Pieces clip_polyline_to_region(const ClipRegion& region, std::span<const Vec2> points);
Pieces clip_polyline_outside_region(const ClipRegion& region, std::span<const Vec2> points);
Pieces clip_line_outside_region(const ClipRegion& region, bool ray, Vec2 p, Vec2 d);
std::vector<Vec2> clip_triangles_to_region(const ClipRegion& region, std::span<const Vec2> points);
std::vector<Vec2> clip_triangles_outside_region(const ClipRegion& region, std::span<const Vec2> points);

// Bounds of the finite corners; (+inf, +inf, -inf, -inf) when none is finite.
ClipRect quad_bounds(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3);

}  // namespace vorn::geom
