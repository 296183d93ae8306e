// Filled outline-font glyphs: a process-wide cache of triangulated glyphs in
// font units (1000 per em), one entry per face, glyph id and detail level, so a
// glyph is triangulated once and every occurrence is placed by an affine
// transform. Coarser levels (simplified contours, or one box) serve glyphs that
// are small on the output. Also the fill routines for closed glyph contours.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "vorn/render/scene.h"

namespace vorn::render {

struct GlyphRef;

// How finely a glyph is triangulated: the font's contours, contours simplified
// at 2^level font units (level -4..16), or the glyph's bounding box.
struct GlyphDetail {
  enum class Kind : std::uint16_t { Exact = 0, Level = 1, Box = 2 };
  Kind kind = Kind::Exact;
  std::int16_t level = 0;  // meaningful for Level only
  friend bool operator==(const GlyphDetail&, const GlyphDetail&) = default;
};

// A triangulated glyph in font units; shared and never changed once built.
struct GlyphOutline {
  std::vector<Vec2> triangles;  // three points per triangle
  std::shared_ptr<const std::vector<std::vector<Vec2>>> contours;
  SceneBounds box;  // of the triangles, font units
};
using SharedGlyphOutline = std::shared_ptr<const GlyphOutline>;

inline constexpr std::size_t kGlyphCacheMaxEntries = 8192;
inline constexpr std::uint64_t kGlyphCacheMaxBytes = 64ull * 1024 * 1024;
inline constexpr std::size_t kGlyphMaxPoints = 16384;
inline constexpr double kGlyphMaxCoordinate = 1'000'000.0;

// The detail for a glyph whose font units map to the output by the axes
// (x_axis, y_axis), at an output chord tolerance (0: exact).
GlyphDetail glyph_detail_for(Vec2 x_axis, Vec2 y_axis, double tolerance);

// The cached triangles of the glyph at the detail its output size calls for.
// Never fails: a glyph that cannot be triangulated gives no triangles.
SharedGlyphOutline glyph_outline_at_tolerance(const GlyphRef& glyph, Vec2 x_axis, Vec2 y_axis, double tolerance);

// The box of an outline's triangles placed by font-unit axes at an origin.
SceneBounds placed_glyph_box(const GlyphOutline& outline, Vec2 x_unit, Vec2 y_unit, Vec2 origin);

// The outline of font-unit contours at a detail; null when the contours hold
// more than 16,384 points or a point that is not finite or lies beyond
// 1,000,000 font units. Not cached.
SharedGlyphOutline build_glyph_outline(std::shared_ptr<const std::vector<std::vector<Vec2>>> contours,
                                       GlyphDetail detail);

// Douglas-Peucker simplification of one closed contour.
std::vector<Vec2> simplify_contour(std::span<const Vec2> contour, double tolerance);

// Non-zero fill of closed contours with the path tessellator (contours of fewer
// than three points ignored); the even-odd ring fill when tessellation fails.
std::vector<Vec2> fill_glyph_outlines_tessellated(std::span<const std::vector<Vec2>> contours);

// Number of entries in the glyph cache (for tests).
std::size_t glyph_cache_entry_count();

}  // namespace vorn::render
