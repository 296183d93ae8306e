/*
 * Copies the items of one scene into a builder's scene, cut to a rectangle, to the inside of a
 * region or to its outside. clip_scene_item handles one item and may append none, one or several;
 * the two merge functions run it over a whole source scene and carry its warnings along.
 * merge_clipped_content compares the item count before and after each call, so layers, line styles
 * and glyph references go to exactly the items that call appended. Pictures are not cut: they are
 * copied into the target's image list, with a clip ring where one applies.
 */
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "clip_items_p.h"

namespace vorn::render {
namespace {

// With no points the result is an untouched SceneBounds, which is why clip_image tests valid()
// before it compares edges.
geom::ClipRect finite_box(std::span<const Vec2> points) {
  SceneBounds b;
  for (const Vec2 p : points) b.add(p);
  return {b.min_x, b.min_y, b.max_x, b.max_y};
}

void clip_image(SceneBuilder& target, const Scene& source, const SceneItem& item, std::span<const Vec2> points,
                std::vector<Vec2> ring) {
  if (item.image >= source.images.size() || points.empty()) return;
  const geom::ClipRect box = finite_box(points);
  const geom::ClipRect clip_box = finite_box(ring);
  if (!box.valid() || !clip_box.valid()) return;
  // The comparisons are strict, so two boxes that merely touch still count as overlapping.
  if (box.max_x < clip_box.min_x || clip_box.max_x < box.min_x || box.max_y < clip_box.min_y ||
      clip_box.max_y < box.min_y)
    return;
  if (target.scene.images.size() >= 0xFFFFFFFFu) return;
  // The ring belongs to this one use of the picture, and an item names its picture by an index
  // into its own scene's list, so the target gets a separate copy.
  SceneImage copy = source.images[item.image];
  copy.clip_rings.push_back(std::move(ring));
  const auto index = static_cast<std::uint32_t>(target.scene.images.size());
  target.scene.images.push_back(std::move(copy));
  // Pushing the piece grows the bounds by the whole picture, so they are put back and grown by the
  // visible overlap instead. A picture spanning x 0..10 under a clip spanning 4..20 adds 4..10.
  const SceneBounds before = target.scene.bounds;
  target.push_clipped_piece(item, SceneItemKind::Image, 0, index, points);
  target.scene.bounds = before;
  target.scene.bounds.add({std::max(box.min_x, clip_box.min_x), std::max(box.min_y, clip_box.min_y)});
  target.scene.bounds.add({std::min(box.max_x, clip_box.max_x), std::min(box.max_y, clip_box.max_y)});
}

// A polyline that leaves and re-enters the clip comes back as several pieces, and each becomes an
// item of its own with the source item's fields.
void push_pieces(SceneBuilder& target, const SceneItem& item, const geom::Pieces& pieces) {
  for (const auto& piece : pieces) target.push_clipped_piece(item, SceneItemKind::Polyline, 0, 0, piece);
}

// Tells whether clipping left an item untouched. Coordinates are compared exactly, so a NaN counts
// as a difference, and the points must also number what the item's count says.
bool same_item(const Scene& a, const SceneItem& x, const Scene& b, const SceneItem& y) {
  if (x.kind != y.kind) return false;
  if (x.kind == SceneItemKind::Image && x.image != y.image) return false;
  if (x.kind == SceneItemKind::ConstructionLine && x.construction_flags != y.construction_flags) return false;
  const auto p = a.item_points(x);
  const auto q = b.item_points(y);
  if (p.size() != q.size() || p.size() != x.count) return false;
  for (std::size_t i = 0; i < p.size(); ++i)
    if (!(p[i].x == q[i].x && p[i].y == q[i].y)) return false;
  return true;
}

}  // namespace

void clip_scene_item(SceneBuilder& target, const Scene& source, const SceneItem& item, const ClipShape& clip) {
  const std::span<const Vec2> points = source.item_points(item);
  switch (item.kind) {
    case SceneItemKind::Polyline:
      if (const auto* rect = std::get_if<geom::ClipRect>(&clip)) push_pieces(target, item, geom::clip_polyline_to_rect(points, *rect));
      else if (const auto* in = std::get_if<ClipInside>(&clip)) push_pieces(target, item, geom::clip_polyline_to_region(*in->region, points));
      else push_pieces(target, item, geom::clip_polyline_outside_region(*std::get<ClipOutside>(clip).region, points));
      break;
    case SceneItemKind::Triangles:
    case SceneItemKind::Mask: {
      std::vector<Vec2> tris;
      if (const auto* rect = std::get_if<geom::ClipRect>(&clip)) tris = geom::clip_triangles_to_rect(points, *rect);
      else if (const auto* in = std::get_if<ClipInside>(&clip)) tris = geom::clip_triangles_to_region(*in->region, points);
      else tris = geom::clip_triangles_outside_region(*std::get<ClipOutside>(clip).region, points);
      target.push_clipped_piece(item, item.kind, item.construction_flags, item.image, tris);
      break;
    }
    case SceneItemKind::Point: {
      if (points.empty()) break;
      const Vec2 p = points[0];
      bool keep = false;
      if (const auto* rect = std::get_if<geom::ClipRect>(&clip)) keep = rect->contains(p);
      else if (const auto* in = std::get_if<ClipInside>(&clip)) keep = geom::region_contains(*in->region, p.x, p.y);
      else keep = !geom::region_contains(*std::get<ClipOutside>(clip).region, p.x, p.y);
      if (keep) target.push_clipped_piece(item, SceneItemKind::Point, 0, 0, points.first(1));
      break;
    }
    case SceneItemKind::ConstructionLine: {
      if (points.size() < 2) break;
      // Bit 0 separates a ray from a line that is endless both ways; the result of the cut is
      // finite, so it is stored as a polyline.
      const bool ray = (item.construction_flags & 1u) != 0;
      if (const auto* rect = std::get_if<geom::ClipRect>(&clip)) {
        if (const auto seg = geom::clip_line_to_rect(ray, *rect, points[0], points[1]))
          target.push_clipped_piece(item, SceneItemKind::Polyline, 0, 0, *seg);
      } else if (const auto* in = std::get_if<ClipInside>(&clip)) {
        // An endless line has no end points to clip, so the region's bounds first reduce it to a
        // segment, which the region then cuts exactly.
        if (const auto seg = geom::clip_line_to_rect(ray, in->region->bounds, points[0], points[1]))
          push_pieces(target, item, geom::clip_polyline_to_region(*in->region, *seg));
      } else {
        push_pieces(target, item,
                    geom::clip_line_outside_region(*std::get<ClipOutside>(clip).region, ray, points[0], points[1]));
      }
      break;
    }
    case SceneItemKind::Image: {
      if (const auto* rect = std::get_if<geom::ClipRect>(&clip)) {
        clip_image(target, source, item, points,
                   {{rect->min_x, rect->min_y}, {rect->max_x, rect->min_y}, {rect->max_x, rect->max_y},
                    {rect->min_x, rect->max_y}});
      } else if (const auto* in = std::get_if<ClipInside>(&clip)) {
        clip_image(target, source, item, points, in->region->ring);
      } else if (item.image < source.images.size() && target.scene.images.size() < 0xFFFFFFFFu) {
        const auto index = static_cast<std::uint32_t>(target.scene.images.size());
        target.scene.images.push_back(source.images[item.image]);
        target.push_clipped_piece(item, SceneItemKind::Image, 0, index, points);
      }
      break;
    }
  }
}

void merge_clipped_content(SceneBuilder& target, const Scene& source, const ClipShape& clip) {
  // Equal texts are kept once, as in Scene::merge, so a notice is not repeated per clipped reference.
  for (const std::string& w : source.warnings) target.scene.add_warning(w);
  // Maps a source item to its glyph reference; if two references name the same item, the later one
  // stays.
  std::unordered_map<std::uint32_t, std::size_t> glyph_of_item;
  for (std::size_t g = 0; g < source.glyphs.size(); ++g) {
    const std::uint32_t item = source.glyphs[g].item;
    if (item != kGlyphUnlinked && item != kGlyphNoItem) glyph_of_item[item] = g;
  }
  Scene& out = target.scene;
  for (std::size_t j = 0; j < source.items.size(); ++j) {
    const std::size_t c = out.items.size();
    clip_scene_item(target, source, source.items[j], clip);
    const std::size_t n = out.items.size();
    if (n == c) continue;
    if (j < source.item_layers.size()) {
      // The side lists may be shorter than the item list. Resizing to k before the push puts the
      // value at index k: with 3 layer entries and a new item 5, entries 3 and 4 become kNoLayer
      // and entry 5 gets the layer.
      for (std::size_t k = c; k < n; ++k) {
        out.item_layers.resize(k, kNoLayer);
        out.item_layers.push_back(source.item_layers[j]);
      }
    }
    if (j < source.line_styles.size() && !source.line_styles[j].is_plain() && source.line_styles[j].end != 255) {
      for (std::size_t k = c; k < n; ++k) {
        out.line_styles.resize(k);
        out.line_styles.push_back(source.line_styles[j]);
      }
    }
    // A glyph reference stands for the complete shape, so it is kept only when the item came
    // through as one unchanged piece; a cut item keeps just its points. The bound on c keeps the
    // cast to 32 bits exact.
    if (n == c + 1 && c < 0xFFFFFFFEu) {
      const auto it = glyph_of_item.find(static_cast<std::uint32_t>(j));
      if (it != glyph_of_item.end() && same_item(out, out.items[c], source, source.items[j])) {
        SceneGlyph glyph = source.glyphs[it->second];
        glyph.item = static_cast<std::uint32_t>(c);
        out.glyphs.push_back(std::move(glyph));
      }
    }
  }
}

void merge_clipped_subscene(SceneBuilder& target, const Scene& source, const ClipShape& clip) {
  // Equal texts are kept once, as in Scene::merge: one notice per missing arrow block per sheet.
  for (const std::string& w : source.warnings) target.scene.add_warning(w);
  for (const SceneItem& item : source.items) clip_scene_item(target, source, item, clip);
}

}  // namespace vorn::render
