// Scene: the display list of one sheet of a drawing. A flat list of small,
// fixed-size items whose geometry lives in two shared point pools (polylines,
// points, construction lines and image corners in `points`; filled and mask
// triangles in `fill_points`), plus images, outline-font glyph references,
// per-item layer numbers and plot-style line styles, the bounds of all finite
// geometry and the paper of a layout sheet. Everything is addressed by index,
// so scenes built in parallel batches concatenate with Scene::merge.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vorn/geom/vec.h"

namespace vorn::render {

using geom::Vec2;

// The kind of a scene item.
enum class SceneItemKind : std::uint8_t {
  Polyline = 0,          // `points`, count >= 2; a closed figure repeats its first point
  Triangles = 1,         // `fill_points`, three points per triangle, in the item's colour
  Mask = 2,              // `fill_points`, triangles painted in the background colour
  Point = 3,             // `points`, one point
  ConstructionLine = 4,  // `points`: base point, then unit direction or (0, 0)
  Image = 5,             // `points`: the four image corners; `image` names the SceneImage
};

inline constexpr std::uint32_t kNoImage = 0xFFFFFFFFu;

// One display-list entry (40 bytes).
struct SceneItem {
  std::uint64_t source = 0;  // handle of the top-level record that produced the item
  SceneItemKind kind = SceneItemKind::Polyline;
  std::uint8_t construction_flags = 0;  // bit 0: the construction line is a ray
  std::uint16_t reserved = 0;
  std::uint32_t image = 0;   // Image items: index into Scene::images
  float lineweight = 0.0f;   // millimetres (polylines); 0 = thinnest line
  std::uint32_t first = 0;   // first point in the item's pool
  std::uint32_t count = 0;   // number of points
  std::array<std::uint8_t, 3> rgb{};
  std::uint8_t transparency = 0;  // percent (0 = opaque)
  std::uint8_t intensity = 100;   // percent of full colour; below 100 fades toward grey 128
  std::uint8_t contrast = 0;      // 1: colour index 7, white or black against the background

  // True for the kinds whose points live in `fill_points`.
  bool uses_fill_pool() const { return kind == SceneItemKind::Triangles || kind == SceneItemKind::Mask; }

  // The screen colour on a background (both packed R | G << 8 | B << 16).
  static std::uint32_t display_color(const SceneItem& item, std::uint32_t background);
  std::uint32_t display_color(std::uint32_t background) const { return display_color(*this, background); }
};
static_assert(sizeof(SceneItem) == 40);

// Decoded image pixels, shared by every scene and image showing one image definition.
struct PixelBuffer {
  std::vector<std::uint8_t> bytes;  // RGBA, 4 bytes per pixel, rows top to bottom
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool premultiplied = false;  // false: straight alpha
};
using SharedPixels = std::shared_ptr<const PixelBuffer>;

struct SceneImage {
  std::vector<std::vector<Vec2>> clip_rings;  // drawing coordinates; empty = no clip
  SharedPixels pixels;
  Vec2 origin;  // drawing position of pixel corner (0, 0)
  Vec2 u_step;  // one pixel along the width
  Vec2 v_step;  // one pixel along the height
  std::uint8_t fade = 0;         // percent, at most 100
  std::uint8_t intensity = 100;  // percent of full colour
};

// The bytes of the font a glyph reference was laid out with (shared).
using SharedFontData = std::shared_ptr<const std::vector<std::uint8_t>>;

inline constexpr std::uint32_t kGlyphUnlinked = 0xFFFFFFFFu;
inline constexpr std::uint32_t kGlyphNoItem = 0xFFFFFFFEu;

// An outline-font glyph kept as a font reference (plot builds only), so writers
// that embed fonts can draw the glyph as text instead of its filled outline.
// Plot builds leave the glyph's Triangles item without points (fill_count 0):
// the exact outline stays in the shared glyph cache until a writer that fills
// glyphs asks for it (place_glyph_fill, Scene::place_glyph_fills).
struct SceneGlyph {
  Vec2 fill_min{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  Vec2 fill_max{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  SharedFontData face;
  std::uint32_t face_index = 0;
  std::uint64_t outline_number = 0;  // outline group within its laid-out text
  Vec2 origin;
  Vec2 x_axis;  // one em long, drawing coordinates
  Vec2 y_axis;
  std::uint32_t style_flags = 0;
  std::uint16_t code = 0;                 // glyph id within the face
  std::uint32_t item = kGlyphUnlinked;    // triangles item that fills the glyph
  std::uint32_t fill_count = 0;           // fill points of that item
};

// The exact filled outline of a glyph reference as triangles in drawing
// coordinates, from the shared glyph cache (empty without a font).
std::vector<Vec2> place_glyph_fill(const SceneGlyph& glyph);

// The paper of a layout sheet; sizes and the printable box in paper units.
struct SheetPaper {
  bool present = false;
  Vec2 printable_min;
  Vec2 printable_max;
  Vec2 size;
  double unit_mm = 25.4;  // millimetres per paper unit
};

// Plot-style end, join and fill style of one item (0, 0, 0 = as drawn).
struct LineStyle {
  std::uint8_t end = 0;
  std::uint8_t join = 0;
  std::uint8_t fill = 0;
  bool is_plain() const { return end == 0 && join == 0 && fill == 0; }
  friend bool operator==(const LineStyle&, const LineStyle&) = default;
};

// min x, min y, max x, max y; the empty box is (+inf, +inf, -inf, -inf).
struct SceneBounds {
  double min_x = std::numeric_limits<double>::infinity();
  double min_y = std::numeric_limits<double>::infinity();
  double max_x = -std::numeric_limits<double>::infinity();
  double max_y = -std::numeric_limits<double>::infinity();

  bool valid() const { return min_x <= max_x && min_y <= max_y; }
  // Grows by a point when both its coordinates are finite.
  void add(Vec2 p) {
    if (!p.is_finite()) return;
    if (p.x < min_x) min_x = p.x;
    if (p.y < min_y) min_y = p.y;
    if (p.x > max_x) max_x = p.x;
    if (p.y > max_y) max_y = p.y;
  }
  // Union with another box (a NaN side ignored).
  void unite(const SceneBounds& other);
  friend bool operator==(const SceneBounds&, const SceneBounds&) = default;
};

inline constexpr std::uint32_t kNoLayer = 0xFFFFFFFFu;

// The warning texts of a scene: each text once, in the order first added.
// The list is read like a vector and written only through `add` or a whole
// assignment, so the hash index kept beside it always matches it and adding
// a text is a probe instead of a scan of every earlier one.
class SceneWarnings {
 public:
  using value_type = std::string;
  using const_iterator = std::vector<std::string>::const_iterator;
  using iterator = const_iterator;

  SceneWarnings() = default;
  SceneWarnings(std::initializer_list<std::string> texts);
  SceneWarnings& operator=(std::initializer_list<std::string> texts);
  SceneWarnings& operator=(std::vector<std::string> texts);

  // Appends the text unless an equal text is listed; true when appended.
  bool add(std::string text);
  void clear();
  // Gives the texts away in their order and leaves the list empty.
  std::vector<std::string> release();

  const std::vector<std::string>& texts() const { return m_texts; }
  const_iterator begin() const { return m_texts.begin(); }
  const_iterator end() const { return m_texts.end(); }
  std::size_t size() const { return m_texts.size(); }
  bool empty() const { return m_texts.empty(); }
  const std::string& operator[](std::size_t i) const { return m_texts[i]; }

  friend bool operator==(const SceneWarnings& a, const SceneWarnings& b) { return a.m_texts == b.m_texts; }
  friend bool operator==(const SceneWarnings& a, const std::vector<std::string>& b) { return a.m_texts == b; }

 private:
  std::vector<std::string> m_texts;
  std::unordered_multimap<std::size_t, std::size_t> m_index;  // text hash -> position
};

// Scene-building types of the library's own, used by Scene::add_text.
class SceneBuilder;
struct EntityContext;
struct ItemColor;
struct TextLayout;

struct Scene {
  SheetPaper paper;                    // absent for model space
  std::vector<SceneItem> items;        // drawing order
  std::vector<Vec2> points;            // pool of every kind but the triangle kinds
  std::vector<Vec2> fill_points;       // pool of Triangles and Mask items
  std::vector<SceneImage> images;
  std::vector<std::uint32_t> item_layers;  // mode 1 only: layer index per item (kNoLayer unknown); may be shorter
  std::vector<SceneGlyph> glyphs;          // mode 1 only
  SceneWarnings warnings;                  // unique texts about substituted content
  std::vector<LineStyle> line_styles;      // per item; missing entries are plain
  SceneBounds bounds;
  std::uint64_t nested_records = 0;  // records built inside references and clipped content
  bool truncated = false;            // the vertex budget or a nested-record limit cut the scene

  // The points of an item in its pool (empty when the range lies outside it).
  std::span<const Vec2> item_points(const SceneItem& item) const;

  // Appends `other` (consumed): items rebased, pools, images, layers, glyphs,
  // line styles, bounds, counts, flag and warnings. The other scene's paper is dropped.
  static void merge(Scene& target, Scene&& other);
  // Adds one laid-out text to the scene that `builder` builds: strokes as
  // polylines, outline groups filled (or drawn as outlines when fills or
  // TEXTFILL are off). The one way laid-out text becomes scene items.
  static void add_text(SceneBuilder& builder, const EntityContext& context, ItemColor colour,
                       const TextLayout& text, float lineweight);
  // Copies items into `target.items`, shifting point ranges by the pool bases
  // and image indices by the images base (all taken by the caller).
  static void append_items_rebased(std::span<const SceneItem> other_items, Scene& target, std::uint32_t points_base,
                                   std::uint32_t fill_points_base, std::uint32_t images_base);
  // Adds a warning text unless an equal text is already listed.
  void add_warning(std::string text);

  // Fills the Triangles item of every glyph reference that has no points yet
  // with the glyph's placed outline (appended to `fill_points`), for clipping
  // and for writers that paint fills rather than text.
  static void place_glyph_fills(Scene& scene);

  // Plot-side pass: items with plot-style end/join styles become stroke
  // outlines and filled items with a pattern fill style become the pattern, at
  // `paper_scale` millimetres per drawing unit. Empties `line_styles`.
  static void expand_styled_strokes(Scene& scene, double paper_scale);
};

// True for a glyph reference whose Triangles item has no points yet.
bool is_deferred_glyph(const Scene& scene, const SceneGlyph& glyph);

// The points of a scene's items for painters that walk the items in drawing
// order: a deferred glyph's item gets the glyph's placed outline on demand,
// exactly what Scene::place_glyph_fills would store for it, so that only one
// glyph's triangles are held at a time and the scene stays unchanged.
class ItemFillSource {
 public:
  explicit ItemFillSource(const Scene& scene);
  // The glyph reference whose fill stands for items[index], or null when the
  // item is not a deferred glyph's.
  const SceneGlyph* deferred_glyph(std::size_t index) const;
  // The points of items[index]; for a deferred glyph's item its placed fill
  // (empty when the glyph gives fewer than three points). Valid until the next call.
  std::span<const Vec2> points(std::size_t index);

 private:
  const Scene* scene_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> deferred_;  // (item, glyph), by item
  std::vector<Vec2> placed_;
};

}  // namespace vorn::render
