// Stand-in for the scene model of scene building until that library is in the
// build: the fields of Scene that the plot writers read, with the same names
// and meaning, so the writers switch to the real header by changing one include.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "vorn/geom/vec.h"

namespace vorn::render {

using geom::Vec2;

enum class SceneItemKind : std::uint8_t {
  Polyline = 0,
  Triangles = 1,
  Mask = 2,
  Point = 3,
  ConstructionLine = 4,
  Image = 5,
};

// One drawable piece of a scene. Its points aren't stored here: first and count name a range in
// one of the scene's two point pools, and kind decides which pool.
struct SceneItem {
  std::uint64_t source = 0;
  SceneItemKind kind = SceneItemKind::Polyline;
  std::uint8_t construction_flags = 0;
  std::uint16_t reserved = 0;
  std::uint32_t image = 0;
  float lineweight = 0.0f;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  std::array<std::uint8_t, 3> rgb{};
  std::uint8_t transparency = 0;
  std::uint8_t intensity = 100;
  std::uint8_t contrast = 0;

  bool uses_fill_pool() const { return kind == SceneItemKind::Triangles || kind == SceneItemKind::Mask; }
};

// Held through SharedPixels, a pointer to const, so copies of a SceneImage share one buffer and
// can't change it through that pointer.
struct PixelBuffer {
  std::vector<std::uint8_t> bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool premultiplied = false;
};
using SharedPixels = std::shared_ptr<const PixelBuffer>;

struct SceneImage {
  std::vector<std::vector<Vec2>> clip_rings;
  SharedPixels pixels;
  Vec2 origin;
  Vec2 u_step;
  Vec2 v_step;
  std::uint8_t fade = 0;
  std::uint8_t intensity = 100;
};

using SharedFontData = std::shared_ptr<const std::vector<std::uint8_t>>;
// The default of SceneGlyph::item; 0 can't serve as the mark because it is a usable index.
inline constexpr std::uint32_t kGlyphUnlinked = 0xFFFFFFFFu;

struct SceneGlyph {
  SharedFontData face;
  std::uint32_t face_index = 0;
  Vec2 origin;
  Vec2 x_axis;
  Vec2 y_axis;
  std::uint16_t code = 0;
  std::uint32_t item = kGlyphUnlinked;
};

// Starts inverted, with minimum above maximum, so an empty box is not valid() and the first point
// added sets all four sides. Adding only (3, 5) gives a valid box of zero size.
struct SceneBounds {
  double min_x = std::numeric_limits<double>::infinity();
  double min_y = std::numeric_limits<double>::infinity();
  double max_x = -std::numeric_limits<double>::infinity();
  double max_y = -std::numeric_limits<double>::infinity();
  bool valid() const { return min_x <= max_x && min_y <= max_y; }
  void add(Vec2 p) {
    if (!p.is_finite()) return;
    // Four separate tests, without else, because one point may move both the minimum and the
    // maximum, as the first one does.
    if (p.x < min_x) min_x = p.x;
    if (p.y < min_y) min_y = p.y;
    if (p.x > max_x) max_x = p.x;
    if (p.y > max_y) max_y = p.y;
  }
};

inline constexpr std::uint32_t kNoLayer = 0xFFFFFFFFu;

struct Scene {
  std::vector<SceneItem> items;
  std::vector<Vec2> points;
  std::vector<Vec2> fill_points;
  std::vector<SceneImage> images;
  std::vector<std::uint32_t> item_layers;
  std::vector<SceneGlyph> glyphs;
  SceneBounds bounds;

  // The returned span borrows from the pool, so it must not be used after that vector grows or the
  // scene is gone.
  std::span<const Vec2> item_points(const SceneItem& item) const {
    const std::vector<Vec2>& pool = item.uses_fill_pool() ? fill_points : points;
    // A range outside the pool yields an empty span: with 10 points, first 8 and count 5 fail
    // because 5 > 2. Subtracting avoids the 32-bit wrap that first + count could suffer, and the
    // test on first must come before it to keep the difference from going below zero.
    if (item.first > pool.size() || item.count > pool.size() - item.first) return {};
    return std::span<const Vec2>(pool.data() + item.first, item.count);
  }
};

}  // namespace vorn::render
