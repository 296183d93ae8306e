/*
 * Draws a block reference as an array of transformed copies of the block's records, clips each
 * copy when the reference has an enabled clip boundary, and then draws the reference's attributes.
 * Each level of nesting works on a copy of its parent's EntityContext with the inherited block
 * properties, transform and depth updated, and build_record draws records with that copy. Clipped
 * content is first gathered in a sub-builder and then merged into the main builder through the
 * clip region. The nested-record count and the budget are checked before each cell and each
 * record; when either runs out, the scene is marked truncated and the content built so far stays.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "clip_items_p.h"
#include "dispatch_p.h"
#include "text_p.h"
#include "vorn/base/text.h"
#include "vorn/doc/attribute_overrides.h"
#include "vorn/doc/curves.h"
#include "vorn/doc/extents.h"
#include "vorn/doc/text_estimate.h"

namespace vorn::render {
namespace {

// Limit per axis, not for the whole array: 50,000 columns are cut to 10,000, while the
// nested-record count and the budget bound rows times columns.
constexpr std::uint32_t kMaxCells = 10'000;

struct InsertClip {
  geom::ClipRegion region;
  bool inverted = false;
};

// The boundary is mapped by `transform`, so the region lies in the same coordinates as the built
// geometry. None means no clipping: with a disabled clip, fewer than three points or a polygon
// that gives no region, the content is drawn whole.
std::optional<InsertClip> insert_clip_region(const doc::InsertData& payload, const Affine2& transform) {
  if (!payload.clip || !payload.clip->enabled) return std::nullopt;
  std::vector<Vec2> polygon = doc::ClipBoundary::polygon(*payload.clip);
  if (polygon.size() < 3) return std::nullopt;
  for (Vec2& p : polygon) p = transform.apply_point(p);
  auto region = geom::build_clip_region(polygon);
  if (!region) return std::nullopt;
  return InsertClip{std::move(*region), payload.clip->inverted};
}

// Applies `local` first, then `parent`. With a parent that scales by 2 and shifts x by 10, and a
// local shift of 3, tx becomes 2 * 3 + 10 = 16.
Affine2 compose_parent(const Affine2& parent, const Affine2& local) {
  return {parent.a * local.a + parent.c * local.b,
          parent.b * local.a + parent.d * local.b,
          parent.a * local.c + parent.c * local.d,
          parent.b * local.c + parent.d * local.d,
          parent.a * local.tx + parent.c * local.ty + parent.tx,
          parent.b * local.tx + parent.d * local.ty + parent.ty};
}

// Builds the records of one cell into `target`; false when a budget ended the loop.
bool build_cell_records(SceneBuilder& target, const EntityContext& child, const doc::Block& block,
                        const doc::InsertData& payload, std::int64_t attmode,
                        std::optional<std::set<std::string>>& tags) {
  for (const auto& chunk : block.store.chunks()) {
    for (const doc::SharedEntity& shared : chunk->records) {
      // Counting comes first and happens even when the budget is already spent. The record that
      // meets a limit is not drawn, and the false result also stops the remaining cells.
      const bool counted = target.count_nested_record();
      if (target.budget_spent() || !counted) {
        target.scene.truncated = true;
        return false;
      }
      const doc::Entity& record = *shared;
      const doc::AttDef* attdef = record.get_if<doc::AttDef>();
      if (attdef == nullptr) {
        build_record(target, child, record);
        continue;
      }
      // Only constant definitions are drawn as part of the block; the reference's own attributes
      // supply the other texts after the cells.
      if (attmode == 0 || !attdef->constant) continue;
      if (attdef->invisible && attmode != 2) continue;
      // Collected at the first definition that needs it and kept by the caller, so one set serves
      // all cells. A tag the reference already carries is skipped, or its text would appear twice.
      if (!tags) tags = doc::collect_attribute_tags(payload);
      if (tags->count(ascii_lowercase(attdef->tag)) != 0) continue;
      doc::Entity text{doc::EntityKind{}, record.common, record.handle};
      if (auto form = doc::attribute_mtext(*attdef)) {
        doc::MText mtext;
        static_cast<doc::MTextData&>(mtext) = std::move(*form);
        text.kind = std::move(mtext);
      } else {
        doc::Text t = static_cast<const doc::Text&>(*attdef);
        text.kind = std::move(t);
      }
      build_record(target, child, text);
    }
  }
  return true;
}

// XCLIPFRAME 0 draws no frame, 1 draws it in both modes, and another value, or the default 2 when
// the variable is missing, draws it in mode 0 only.
void draw_clip_frame(SceneBuilder& builder, const EntityContext& context, const geom::ClipRegion& region,
                     ItemColor colour) {
  const auto value = header_int(context.drawing->header, "XCLIPFRAME");
  const std::int64_t frame = value.value_or(2);
  if (frame == 0 || (frame != 1 && builder.mode != 0)) return;
  std::vector<Vec2> ring = region.ring;
  // A closed polyline repeats its first point, so the extra point must be in the ring before its
  // size is charged.
  ring.push_back(ring.front());
  if (!builder.charge(ring.size(), false)) return;
  builder.push_line_style(colour);
  const auto [mapped, weight] = builder.plot_style_for_color(colour, 0.0f);
  builder.push_polyline_with(context.source, Affine2::identity(), mapped, ring, weight);
}

}  // namespace

// Resolves what ByBlock and layer "0" mean for records held by `holder`. Plot style and
// transparency are still the parent's in the returned copy; callers that build records with it
// overwrite both.
EntityContext nested_entity_context(const EntityContext& parent, const doc::Entity& holder, const Affine2& local) {
  EntityContext child = parent;
  const std::string& holder_layer = holder.common.layer;
  // Layer "0" keeps the layer inherited from the parent. A holder on "0" inside a reference on
  // "Walls" therefore passes "Walls" on, and its ByLayer properties come from there too.
  if (holder_layer.empty()) child.block_layer = std::string();
  else if (holder_layer != "0") child.block_layer = holder_layer;
  const std::string_view effective = child.block_layer ? std::string_view(*child.block_layer) : std::string_view("0");
  const auto layer_index = parent.drawing->layer_index(effective);
  const doc::Layer* layer = layer_index ? &parent.drawing->layers[*layer_index] : nullptr;
  const Color colour = holder.common.color;
  if (colour.is_by_layer()) child.block_colour = layer_color_by_name(parent, effective).value_or(Color::index(7));
  else if (colour.is_by_block()) child.block_colour = parent.block_colour;
  else child.block_colour = colour;
  switch (holder.common.lineweight.kind) {
    case doc::Lineweight::Kind::ByLayer:
      child.block_lineweight = layer != nullptr ? layer->lineweight : doc::Lineweight::default_weight();
      break;
    case doc::Lineweight::Kind::ByBlock:
      child.block_lineweight = parent.block_lineweight;
      break;
    default:
      child.block_lineweight = holder.common.lineweight;
      break;
  }
  const std::string& linetype = holder.common.linetype;
  if (equals_ignoring_ascii_case(linetype, "byblock")) child.block_linetype = parent.block_linetype;
  else if (equals_ignoring_ascii_case(linetype, "bylayer")) child.block_linetype = layer != nullptr ? layer->linetype : "Continuous";
  else child.block_linetype = linetype;
  child.transform = compose_parent(parent.transform, local);
  const double lts = holder.common.linetype_scale;
  // Scales multiply through the levels: 2 outside and 0.5 here give 1. A zero, negative or
  // non-finite scale leaves the parent's value in force.
  if (std::isfinite(lts) && lts > 0.0) child.linetype_scale = parent.linetype_scale * lts;
  child.depth = parent.depth + 1;
  return child;
}

// Builds records stored with an entity rather than in a named block. The identity transform keeps
// them in the entity's own coordinates, and depth 15 is the last level that still expands.
void build_embedded_records(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                            const std::vector<doc::Entity>& records, std::uint8_t transparency) {
  if (records.empty() || context.depth > 15) return;
  EntityContext child = nested_entity_context(context, entity, Affine2::identity());
  child.block_plot_style =
      builder.plot_style_known ? std::optional<std::uint64_t>(builder.plot_style_index) : std::nullopt;
  child.block_transparency = transparency;
  for (const doc::Entity& record : records) {
    const bool counted = builder.count_nested_record();
    if (builder.budget_spent() || !counted) {
      builder.scene.truncated = true;
      return;
    }
    build_record(builder, child, record);
  }
}

void build_block_reference(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                           const doc::InsertData& payload, ItemColor colour, std::uint8_t transparency) {
  // Ends runaway nesting, such as a block that contains a reference to itself, because each level
  // raises the depth by one.
  if (context.depth >= kMaxNestingDepth) return;
  const doc::Drawing& drawing = *context.drawing;
  const doc::SharedBlock block = drawing.blocks.find(payload.block_name);
  const std::int64_t attmode = header_int(drawing.header, "ATTMODE").value_or(1);
  const double c = std::cos(payload.rotation);
  const double s = std::sin(payload.rotation);
  const Vec2 column0 = Vec2{c, s} * payload.scale.x;
  const Vec2 column1 = Vec2{-s, c} * payload.scale.y;
  const Vec2 base = block ? Vec2{block->base_point.x, block->base_point.y} : Vec2{};
  const Vec2 insertion{payload.insertion.x, payload.insertion.y};
  // Array spacing turns with the rotation but is not scaled: at 90 degrees, column 1 with spacing
  // 10 moves by (0, 10). Subtracting the mapped base point puts that point on the insertion: scale
  // 2, base (1, 1) and insertion (10, 10) give t = (8, 8), and 2 * 1 + 8 = 10.
  auto cell_transform = [&](std::uint32_t row, std::uint32_t column) {
    const double k = column;
    const double r = row;
    const Vec2 offset{k * payload.column_spacing * c - r * payload.row_spacing * s,
                      k * payload.column_spacing * s + r * payload.row_spacing * c};
    const Vec2 t = insertion - (column0 * base.x + column1 * base.y) + offset;
    return Affine2{column0.x, column0.y, column1.x, column1.y, t.x, t.y};
  };
  std::optional<std::set<std::string>> tags;
  // A missing block skips only the cells; the attributes below are still drawn.
  if (block) {
    const std::uint32_t columns = std::min(payload.columns == 0 ? 1u : payload.columns, kMaxCells);
    const std::uint32_t rows = std::min(payload.rows == 0 ? 1u : payload.rows, kMaxCells);
    bool stop = false;
    for (std::uint32_t row = 0; row < rows && !stop; ++row) {
      for (std::uint32_t column = 0; column < columns && !stop; ++column) {
        // The cell itself counts as well as its records, so a huge array of an empty block also
        // reaches the limit.
        const bool counted = builder.count_nested_record();
        if (builder.budget_spent() || !counted) {
          builder.scene.truncated = true;
          stop = true;
          break;
        }
        EntityContext child = nested_entity_context(context, entity, cell_transform(row, column));
        child.block_plot_style =
            builder.plot_style_known ? std::optional<std::uint64_t>(builder.plot_style_index) : std::nullopt;
        child.block_transparency = transparency;
        const auto clip = insert_clip_region(payload, child.transform);
        if (!clip) {
          stop = !build_cell_records(builder, child, *block, payload, attmode, tags);
          continue;
        }
        // Clipping needs the cell's finished geometry kept apart from what the main builder
        // already holds. When a limit ends the cell early, the part that was built is still
        // clipped and merged.
        SceneBuilder sub = builder.sub_builder();
        stop = !build_cell_records(sub, child, *block, payload, attmode, tags);
        builder.scene.nested_records = sub.scene.nested_records;
        builder.scene.truncated = builder.scene.truncated || sub.scene.truncated;
        // Plot builds leave glyph items without points, so the outlines must be placed before
        // there is anything to clip.
        Scene::place_glyph_fills(sub.scene);
        if (clip->inverted) merge_clipped_content(builder, sub.scene, ClipOutside{&clip->region});
        else merge_clipped_content(builder, sub.scene, ClipInside{&clip->region});
        // Goes straight to the main builder with the outer context, so the frame is neither
        // clipped nor transformed a second time.
        draw_clip_frame(builder, context, clip->region, colour);
      }
    }
  }

  // Attributes, after all cells.
  if (!builder.options().draw_text || payload.attributes.empty()) return;
  // Attributes are drawn once, not per cell, and are clipped by the region of the first cell.
  const Affine2 reference = compose_parent(context.transform, cell_transform(0, 0));
  const auto clip = insert_clip_region(payload, reference);
  if (attmode == 0) return;
  // Definitions by lower-cased tag (the first of a repeated tag), with their records.
  std::map<std::string, const doc::Entity*> definitions;
  if (block) {
    for (const doc::SharedEntity& shared : block->store) {
      if (const doc::AttDef* def = shared->get_if<doc::AttDef>())
        definitions.emplace(ascii_lowercase(def->tag), shared.get());
    }
  }
  // All attributes share one sub-builder and are merged together after the loop; without a clip
  // they go directly to the main builder.
  std::optional<SceneBuilder> sub;
  if (clip) sub.emplace(builder.sub_builder());
  SceneBuilder& target = sub ? *sub : builder;
  const std::uint8_t saved = target.transparency;
  // Used only to resolve the attributes' properties, so that ByBlock refers to the reference.
  const EntityContext attribute_context = nested_entity_context(context, entity, Affine2::identity());
  const SceneOptions& options = builder.options();
  for (const doc::AttributeRecord& attribute : payload.attributes) {
    if (attmode != 2 && attribute.invisible) continue;
    const auto it = definitions.find(ascii_lowercase(attribute.tag));
    const doc::Entity* definition = it == definitions.end() ? nullptr : it->second;
    const bool overrides_unset = !attribute.layer_override && !attribute.linetype_override &&
                                 !attribute.lineweight_override && !attribute.color_override;
    ItemColor attribute_colour = colour;
    float lineweight = 0.0f;
    // With neither a definition nor an override, the attribute looks like the reference itself. If
    // only some properties are overridden, the others start as ByBlock below.
    if (definition == nullptr && overrides_unset) {
      lineweight = entity_display_style(context, entity.common, builder.mode).lineweight;
      // The transparency in force for the reference, not one an earlier attribute set.
      target.transparency = saved;
    } else {
      doc::EntityCommon common;
      if (definition != nullptr) {
        common = definition->common;
      } else {
        common.linetype = "ByBlock";
        common.color = Color::by_block();
        common.lineweight = doc::Lineweight::by_block();
      }
      common = doc::apply_property_overrides(attribute, common);
      const EntityDisplayStyle style = entity_display_style(attribute_context, common, builder.mode);
      if (!style.visible) continue;
      attribute_colour = style.color;
      lineweight = style.lineweight;
      std::uint8_t t = 0;
      if (options.show_transparency) {
        switch (common.transparency.kind) {
          case doc::Transparency::Kind::ByLayer: t = style.layer_transparency; break;
          case doc::Transparency::Kind::ByBlock: t = transparency; break;
          case doc::Transparency::Kind::Percent: t = common.transparency.percent; break;
        }
        // The cap comes before the locked-layer fade: 95 percent becomes 90, while 20 percent with
        // a fade of 50 becomes 50. The fade applies even when transparency display is off.
        t = std::min<std::uint8_t>(t, 90);
      }
      if (options.fade_locked_layers) t = std::max(t, style.locked_fade);
      target.transparency = t;
    }
    if (!options.show_lineweights) lineweight = 0.0f;
    // The MTEXT form follows the attribute's value when that was changed after the form was stored.
    if (const auto form = doc::attribute_mtext(attribute)) {
      // Attribute text is placed with the outer context, not a cell's transform, so the
      // reference's scale, rotation and array offset are not applied to it here.
      emit_mtext(target, context, *form, attribute_colour, lineweight);
    } else {
      Scene::add_text(target, context, attribute_colour,
                      layout_text_with_fields(drawing, entity.handle, attribute, attribute.text), lineweight);
    }
  }
  // Restores the reference's value, or later items from this builder would take on the last
  // attribute's transparency.
  target.transparency = saved;
  if (clip) {
    Scene::place_glyph_fills(sub->scene);
    if (clip->inverted) merge_clipped_content(builder, sub->scene, ClipOutside{&clip->region});
    else merge_clipped_content(builder, sub->scene, ClipInside{&clip->region});
  }
}

}  // namespace vorn::render
