#include <algorithm>
#include <cmath>

#include "clip_items_p.h"
#include "dispatch_p.h"
#include "vorn/doc/curves.h"
#include "vorn/geom/clip.h"
#include "vorn/render/underlay_page.h"

namespace vorn::render {
namespace {

void push_outline_polyline(SceneBuilder& builder, const EntityContext& context, ItemColor colour, float lineweight,
                           std::span<const Vec2> points) {
  if (points.size() < 2 || !builder.charge(points.size(), false)) return;
  builder.push_line_style(colour);
  const auto [mapped, weight] = builder.plot_style_for_color(colour, lineweight);
  builder.push_polyline(context, mapped, points, weight);
}

// The loaded page of the underlay, or null when the drawing holds none.
const UnderlayPage* loaded_page(const doc::Drawing& drawing, const doc::Underlay& underlay) {
  const auto* entry = doc::underlay_page_lookup(drawing.underlay_pages, underlay);
  if (entry == nullptr || *entry == nullptr) return nullptr;
  return static_cast<const UnderlayPage*>(entry->get());
}

// Builds the page's records into a sub-scene faded by the underlay's contrast
// and fade, and merges what lies inside the clip region into the builder.
void build_page_content(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                        const doc::Underlay& underlay, const UnderlayPage& page,
                        const std::optional<geom::ClipRegion>& clip) {
  const double w = underlay.page_size.x;
  const double h = underlay.page_size.y;
  const double fw = w > 0.0 ? 1.0 / w : 0.0;
  const double fh = h > 0.0 ? 1.0 / h : 0.0;
  const Affine2 page_transform{underlay.u.x * fw, underlay.u.y * fw, underlay.v.x * fh,
                               underlay.v.y * fh, underlay.insertion.x, underlay.insertion.y};
  const std::uint8_t intensity = std::min<std::uint8_t>(underlay.contrast, 100);
  EntityContext child = nested_entity_context(context, entity, page_transform);
  child.block_plot_style =
      builder.plot_style_known ? std::optional<std::uint64_t>(builder.plot_style_index) : std::nullopt;
  child.block_transparency = builder.transparency;
  child.intensity = intensity;
  child.object_store = &page.objects;

  const std::uint8_t saved = builder.transparency;
  builder.transparency = std::max(saved, std::min<std::uint8_t>(underlay.fade, 90));
  SceneBuilder sub = builder.sub_builder();
  bool budget_reached = false;
  for (const auto& chunk : page.records.chunks()) {
    for (const doc::SharedEntity& shared : chunk->records) {
      const bool counted = sub.count_nested_record();
      if (sub.budget_spent() || !counted) {
        sub.scene.truncated = true;
        budget_reached = true;
        break;
      }
      build_record(sub, child, *shared);
    }
    if (budget_reached) break;
  }
  // Every page record sets the builder's transparency to its own while it is
  // built, which would undo the fade; the page's transparency is therefore
  // also the least that every page item keeps.
  const std::uint8_t page_transparency = sub.transparency;
  for (SceneItem& item : sub.scene.items) {
    item.intensity = intensity;
    item.transparency = std::max(item.transparency, page_transparency);
  }
  for (SceneImage& image : sub.scene.images) image.intensity = intensity;
  builder.transparency = saved;
  builder.scene.nested_records = sub.scene.nested_records;
  builder.scene.truncated = builder.scene.truncated || sub.scene.truncated;
  if (clip) {
    Scene::place_glyph_fills(sub.scene);
    merge_clipped_content(builder, sub.scene, ClipInside{&*clip});
  }
  if (budget_reached) builder.scene.truncated = true;
}

}  // namespace

void build_pdf_underlay(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                        const doc::Underlay& underlay, ItemColor colour, float lineweight) {
  const doc::Drawing& drawing = *context.drawing;
  const std::vector<Vec2> outline = doc::underlay_clip_outline(underlay);
  const UnderlayPage* page = loaded_page(drawing, underlay);
  // A page that holds an underlay of itself would nest without end: page
  // content stops at the nesting depth cap of all nested content.
  if (underlay.on && page != nullptr && context.depth < kMaxNestingDepth) {
    std::vector<Vec2> sheet_outline = outline;
    for (Vec2& p : sheet_outline) p = context.transform.apply_point(p);
    build_page_content(builder, context, entity, underlay, *page, geom::build_clip_region(sheet_outline));
  }
  const auto frame_setting = header_int(drawing.header, "PDFFRAME");
  const bool frame = !(frame_setting && (*frame_setting == 0 || (*frame_setting == 2 && builder.mode == 1)));
  if (frame && outline.size() >= 2) {
    std::vector<Vec2> ring = outline;
    ring.push_back(ring.front());
    push_outline_polyline(builder, context, colour, lineweight, ring);
  }
  if (underlay.on && page == nullptr && outline.size() >= 3) {
    const Vec2 a[2] = {outline[0], outline[outline.size() == 3 ? 2 : 3]};
    const Vec2 b[2] = {outline[1], outline[2]};
    push_outline_polyline(builder, context, colour, lineweight, a);
    push_outline_polyline(builder, context, colour, lineweight, b);
  }
}

}  // namespace vorn::render
