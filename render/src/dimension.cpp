/*
 * Draws a dimension into the scene, either from the records of its block or, when no block is
 * found or nesting is too deep, from graphics computed from its definition. draw_dimension makes
 * that choice; emit_dimension_graphics handles the computed case. Both resolve the style with its
 * overrides first and send text fills through push_dimension_text_fill. Paint order is the main
 * rule: a fill must follow the lines it hides and precede the text and the lines that stay visible
 * over it. For block content, quads are measured from the laid-out texts and pushed just before
 * the first record that belongs above them.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "dim/graphics_p.h"
#include "dim/text_p.h"
#include "dimension_p.h"
#include "dispatch_p.h"
#include "linetype_p.h"
#include "style_p.h"
#include "text_p.h"
#include "vorn/base/text.h"
#include "vorn/geom/arrowhead.h"

namespace vorn::render {
namespace {

// An unknown style name falls back to the standard style, and the dimension's own overrides apply
// in both cases.
doc::DimStyle effective_style(const doc::Drawing& drawing, const doc::Dimension& dimension) {
  const doc::DimStyle* found = drawing.dim_style_by_name(dimension.style_name);
  return doc::DimStyle::with_overrides(found != nullptr ? *found : doc::DimStyle::standard(), dimension.style_overrides);
}

// A missing or non-finite value becomes 1, but zero and negative values pass through, so callers
// test for a positive result.
double header_dimscale(const doc::Drawing& drawing) {
  const auto h = header_real(drawing.header, "DIMSCALE");
  return h && std::isfinite(*h) ? *h : 1.0;
}

// The effective layer name: "0" inside a block stands for the block's layer.
std::string_view effective_layer(const EntityContext& context, const doc::Entity& entity) {
  std::string_view name = entity.common.layer;
  if (name == "0" && context.block_layer) name = *context.block_layer;
  return name;
}

// Layer colour (index 7 for an unknown layer) and the entity colour resolved against it.
std::pair<Color, Color> layer_and_entity_colour(const EntityContext& context, const doc::Entity& entity) {
  const Color layer_colour = layer_color_by_name(context, effective_layer(context, entity)).value_or(Color::index(7));
  Color entity_colour = entity.common.color;
  if (entity_colour.is_by_layer()) entity_colour = layer_colour;
  else if (entity_colour.is_by_block()) entity_colour = context.block_colour;
  return {layer_colour, entity_colour};
}

// The point must lie on the same side of all four edges. A point on an edge counts as outside, and
// so does every point when two corners coincide, because some side value is then zero or of
// opposite sign.
bool point_in_solid(Vec2 p, const doc::Solid& solid) {
  // A solid stores its last two corners crosswise; taking 3 before 2 walks the outline instead of
  // a bow tie.
  const Vec2 c[4] = {{solid.corners[0].x, solid.corners[0].y}, {solid.corners[1].x, solid.corners[1].y},
                     {solid.corners[3].x, solid.corners[3].y}, {solid.corners[2].x, solid.corners[2].y}};
  int positive = 0, negative = 0;
  for (int i = 0; i < 4; ++i) {
    const double side = cross(c[(i + 1) % 4] - c[i], p - c[i]);
    if (side > 0.0) ++positive;
    else if (side < 0.0) ++negative;
  }
  return positive == 4 || negative == 4;
}

// The text-fill quads of a dimension drawn through its block: one around each
// of the block's first 64 texts, unless the block masks its text itself.
std::vector<std::array<Vec2, 4>> block_text_fill_quads(const doc::Drawing& drawing, const doc::Block& block,
                                                       const doc::DimStyle& style, const DimensionGraphics& graphics,
                                                       Vec2 offset) {
  std::vector<std::array<Vec2, 4>> out;
  // An empty mask means the computed dimension has no text area to fill.
  if (graphics.text_mask.empty()) return out;
  std::vector<const doc::Solid*> solids;
  for (const doc::SharedEntity& record : block.store) {
    if (style.textFill == 1 && record->is<doc::Wipeout>()) return {};
    // The cap bounds the cost of testing each text box against the solids.
    if (const auto* solid = record->get_if<doc::Solid>(); solid != nullptr && solids.size() < 256)
      solids.push_back(solid);
  }
  const double scale = std::isfinite(style.scale) && style.scale > 0.0 ? style.scale
                       : header_dimscale(drawing) > 0.0                ? header_dimscale(drawing)
                                                                       : 1.0;
  // The gap may be negative; its size alone sets the margin.
  const double margin = std::fabs(style.textGap) * scale;
  std::size_t texts = 0;
  for (const doc::SharedEntity& record : block.store) {
    if (!record->is<doc::Text>() && !record->is<doc::MText>()) continue;
    // Texts are counted before they are measured, so those without a box also use up the limit.
    if (texts++ == 64) break;
    const auto box = dimension_text_box(drawing, *record, margin);
    if (!box) continue;
    // One solid must contain all four corners of the box; such a text already has its background
    // and gets no quad.
    const bool covered = std::any_of(solids.begin(), solids.end(), [&](const doc::Solid* solid) {
      return std::all_of(box->begin(), box->end(), [&](Vec2 p) { return point_in_solid(p, *solid); });
    });
    if (covered) continue;
    std::array<Vec2, 4> moved = *box;
    // The move comes after the covered test, since the solids are in block coordinates.
    for (Vec2& p : moved) p = p + offset;
    out.push_back(moved);
  }
  return out;
}

}  // namespace

// The style's scale wins, then the header's, then 1, so the result is positive and finite. A null
// style stands for the standard one.
double dimension_scale(const doc::Drawing& drawing, const doc::DimStyle* style) {
  double h = header_dimscale(drawing);
  const doc::DimStyle standard = doc::DimStyle::standard();
  const doc::DimStyle& s = style != nullptr ? *style : standard;
  if (std::isfinite(s.scale) && s.scale > 0.0) return s.scale;
  if (std::isfinite(h) && h > 0.0) return h;
  return 1.0;
}

// True for a record that must be drawn above the text fill: a text, or a line that matches a
// segment of an over_mask polyline. Endpoints must agree within 1e-6 and in the same order, so a
// reversed line does not match.
bool text_fill_goes_before(const doc::Entity& record, const DimensionGraphics& graphics) {
  if (record.is<doc::Text>() || record.is<doc::MText>()) return true;
  const auto* line = record.get_if<doc::Line>();
  if (line == nullptr) return false;
  const Vec2 start{line->start.x, line->start.y}, end{line->end.x, line->end.y};
  for (const std::size_t i : graphics.over_mask) {
    if (i >= graphics.polylines.size()) continue;
    const auto& points = graphics.polylines[i];
    for (std::size_t k = 0; k + 1 < points.size(); ++k)
      if (std::hypot(points[k].x - start.x, points[k].y - start.y) < 1e-6 &&
          std::hypot(points[k + 1].x - end.x, points[k + 1].y - end.y) < 1e-6)
        return true;
  }
  return false;
}

// Finds the box from the points of the laid-out strokes and outlines, turned to the text's
// direction, and widens it by margin. Corners run counter-clockwise from the low end. Horizontal
// text covering x 2 to 6 and y 1 to 3 with margin 0.5 gives (1.5, 0.5), (6.5, 0.5), (6.5, 3.5),
// (1.5, 3.5). Records other than texts, and texts without points, have no box.
std::optional<std::array<Vec2, 4>> dimension_text_box(const doc::Drawing& drawing, const doc::Entity& record,
                                                      double margin) {
  std::vector<Vec2> points;
  auto collect = [&](const TextLayout& layout) {
    for (const auto& stroke : layout.strokes) points.insert(points.end(), stroke.begin(), stroke.end());
    for (const auto& group : layout.outlines)
      for (const auto& contour : group) points.insert(points.end(), contour.begin(), contour.end());
  };
  double direction = 0.0;
  if (const auto* text = record.get_if<doc::Text>()) {
    collect(layout_text_with_fields(drawing, std::nullopt, *text, text->text));
    direction = text->rotation;
    // Alignments 3 (aligned) and 5 (fit) run from the insertion to the alignment point, so that
    // line sets the direction instead of the stored rotation. Coincident points give no direction
    // and keep the rotation.
    if (text->alignment_point && (text->horizontal_alignment == 3 || text->horizontal_alignment == 5)) {
      const Vec2 d{text->alignment_point->x - text->insertion.x, text->alignment_point->y - text->insertion.y};
      if (d.length() > 1e-12) {
        // Brings the angle into one positive turn: -90 degrees becomes 270.
        const double a = std::fmod(std::atan2(d.y, d.x) + 2.0 * geom::kPi, 2.0 * geom::kPi);
        direction = std::isfinite(a) ? a : 0.0;
      }
    }
  } else if (const auto* mtext = record.get_if<doc::MText>()) {
    for (const MTextFragment& f : layout_mtext(drawing, std::nullopt, *mtext)) collect(f.layout);
    direction = mtext->rotation;
  } else {
    return std::nullopt;
  }
  if (points.empty()) return std::nullopt;
  if (!std::isfinite(direction)) direction = 0.0;
  // u runs along the text and n is u turned a quarter left; the extents below are measured on
  // these axes.
  const Vec2 u{std::cos(direction), std::sin(direction)}, n{-u.y, u.x};
  double lo_u = INFINITY, hi_u = -INFINITY, lo_n = INFINITY, hi_n = -INFINITY;
  for (const Vec2 p : points) {
    if (!p.is_finite()) continue;
    lo_u = std::min(lo_u, dot(p, u));
    hi_u = std::max(hi_u, dot(p, u));
    lo_n = std::min(lo_n, dot(p, n));
    hi_n = std::max(hi_n, dot(p, n));
  }
  // With no finite point the bounds keep their infinite starting values, low above high, and there
  // is no box.
  if (!(lo_u <= hi_u)) return std::nullopt;
  lo_u -= margin;
  hi_u += margin;
  lo_n -= margin;
  hi_n += margin;
  auto at = [&](double a, double b) { return u * a + n * b; };
  return std::array<Vec2, 4>{at(lo_u, lo_n), at(hi_u, lo_n), at(hi_u, hi_n), at(lo_u, hi_n)};
}

// A block that is found is drawn as it stands, record by record; otherwise the graphics are
// computed. Reaching the nesting limit also leads to the computed form, so the dimension still
// shows.
void draw_dimension(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                    const doc::Dimension& dimension, const EntityDraw& draw) {
  const doc::Drawing& drawing = *context.drawing;
  doc::SharedBlock block;
  if (dimension.block_name) block = drawing.blocks.find(*dimension.block_name);
  if (block && context.depth < kMaxNestingDepth) {
    // The block content is moved by the dimension's block insertion point.
    const Vec2 offset{dimension.clone_point.x, dimension.clone_point.y};
    EntityContext child = nested_entity_context(context, entity, Affine2::translation(offset.x, offset.y));
    // The plot style is handed down only when the builder knows it; otherwise the nested records
    // see none.
    child.block_plot_style =
        builder.plot_style_known ? std::optional<std::uint64_t>(builder.plot_style_index) : std::nullopt;
    child.block_transparency = draw.own_transparency;
    const doc::DimStyle style = effective_style(drawing, dimension);
    std::optional<DimensionGraphics> graphics;
    std::vector<std::array<Vec2, 4>> quads;
    // The graphics are needed here only to place the fill, so they are not built when the style
    // has no fill.
    if (style.textFill != 0) {
      graphics = build_dimension_entity(drawing, dimension);
      quads = block_text_fill_quads(drawing, *block, style, *graphics, offset);
    }
    for (const doc::SharedEntity& record : block->store) {
      // The count is taken for each record before it is built. When the budget runs out, what has
      // been drawn stays and the scene is marked as truncated.
      const bool counted = builder.count_nested_record();
      if (builder.budget_spent() || !counted) {
        builder.scene.truncated = true;
        return;
      }
      // Quads exist only if graphics was set, so testing them first also guards the dereference.
      if (!quads.empty() && text_fill_goes_before(*record, *graphics)) {
        // Uses context rather than child: the quads already include the offset, which the child's
        // transform would add again.
        for (const auto& quad : quads) push_dimension_text_fill(builder, context, entity, style, quad);
        // Clearing the list makes the fill go out once, before the first matching record.
        quads.clear();
      }
      build_record(builder, child, *record);
    }
    return;
  }
  emit_dimension_graphics(builder, context, entity, dimension, draw);
}

// "byblock" yields the entity's own pattern and "bylayer" that of the given layer, in any letter
// case. The result is null for an empty or unknown name, an unknown layer, or a linetype without a
// pattern.
const doc::Linetype* dimension_linetype_by_name(const doc::Linetype* entity_pattern, std::string_view layer,
                                                const doc::Drawing& drawing, std::string_view name) {
  const std::string lower = ascii_lowercase(name);
  if (lower == "byblock") return entity_pattern;
  auto usable = [&](std::string_view n) -> const doc::Linetype* {
    const doc::Linetype* found = drawing.linetype_by_name(n);
    return found != nullptr && !found->pattern.empty() ? found : nullptr;
  };
  if (lower == "bylayer") {
    const auto index = drawing.layer_index(layer);
    return index ? usable(drawing.layers[*index].linetype) : nullptr;
  }
  return name.empty() ? nullptr : usable(name);
}

void push_dimension_text_fill(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                              const doc::DimStyle& style, std::span<const Vec2> q) {
  // A dimension without a mask passes an empty span and stops here.
  if (q.size() != 4 || !builder.options().fill_areas || style.textFill == 0) return;
  const auto [layer_colour, entity_colour] = layer_and_entity_colour(context, entity);
  const ItemColor colour = scene_color(style.textFillColor, layer_colour, entity_colour);
  // Two triangles share the diagonal from corner 0 to corner 2, so the corners must come in order
  // round the quad.
  const Vec2 triangles[6] = {q[0], q[1], q[2], q[0], q[2], q[3]};
  const std::size_t before = builder.scene.items.size();
  // The size check makes sure an item was really added; otherwise an earlier, unrelated item would
  // be turned into a mask.
  if (builder.push_triangles(context.source, colour, triangles, context.transform) && style.textFill == 1 &&
      builder.scene.items.size() > before)
    builder.scene.items.back().kind = SceneItemKind::Mask;
}

// Paints in a fixed order: ordinary lines, arrowheads, text fill, the lines kept above the fill,
// then text. Moving the fill later would hide the text and those lines; moving it earlier would
// let ordinary lines show through.
void emit_dimension_graphics(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                             const doc::Dimension& dimension, const EntityDraw& draw) {
  const doc::Drawing& drawing = *context.drawing;
  const doc::DimStyle style = effective_style(drawing, dimension);
  DimensionGraphics graphics = build_dimension_entity(drawing, dimension);
  const std::string_view layer_name = effective_layer(context, entity);
  const auto [layer_colour, entity_colour] = layer_and_entity_colour(context, entity);
  const ItemColor line_colour = scene_color(style.dimLineColor, layer_colour, entity_colour);
  const ItemColor ext_colour = scene_color(style.extLineColor, layer_colour, entity_colour);
  const ItemColor text_colour = scene_color(style.textColor, layer_colour, entity_colour);
  // Values from 0 to 211 are hundredths of a millimetre, so 25 gives 0.25. -3 is the drawing's
  // default and -2 the entity's resolved weight. Anything else takes the layer's weight, or the
  // default if the layer is unknown or has no explicit value.
  auto weight = [&](std::int16_t value) -> float {
    if (!builder.options().show_lineweights) return 0.0f;
    if (value == -3) return default_lineweight_mm(drawing.header);
    if (value == -2) return draw.lineweight;
    if (value >= 0 && value <= 211) return static_cast<float>(value / 100.0);
    if (const auto index = drawing.layer_index(layer_name);
        index && drawing.layers[*index].lineweight.kind == doc::Lineweight::Kind::Value)
      return static_cast<float>(drawing.layers[*index].lineweight.width / 100.0);
    return default_lineweight_mm(drawing.header);
  };
  const float dim_weight = weight(style.dimLineweight);
  const float ext_weight = weight(style.extLineweight);
  const doc::Linetype* dim_linetype = dimension_linetype_by_name(draw.pattern, layer_name, drawing, style.dimLinetype);
  const doc::Linetype* ext1_linetype =
      dimension_linetype_by_name(draw.pattern, layer_name, drawing, style.extLinetype1);
  const doc::Linetype* ext2_linetype =
      dimension_linetype_by_name(draw.pattern, layer_name, drawing, style.extLinetype2);
  auto contains = [](const std::vector<std::size_t>& list, std::size_t i) {
    return std::find(list.begin(), list.end(), i) != list.end();
  };
  auto draw_line = [&](std::size_t i) {
    const auto& line = graphics.polylines[i];
    // polyline_classes runs parallel to polylines. Class 1 is an extension line, and ext2_lines
    // tells the second from the first, as each has its own linetype.
    if (graphics.polyline_classes[i] == 1) {
      const doc::Linetype* linetype = contains(graphics.ext2_lines, i) ? ext2_linetype : ext1_linetype;
      draw_patterned_polyline(builder, context, ext_colour, linetype, line, ext_weight, draw.style.linetype_scale);
    } else {
      draw_patterned_polyline(builder, context, line_colour, dim_linetype, line, dim_weight,
                              draw.style.linetype_scale);
    }
  };
  for (std::size_t i = 0; i < graphics.polylines.size(); ++i)
    if (!contains(graphics.over_mask, i)) draw_line(i);
  builder.push_triangles(context.source, line_colour, graphics.fills, context.transform);
  push_dimension_text_fill(builder, context, entity, style, graphics.text_mask);
  for (const std::size_t i : graphics.over_mask)
    if (i < graphics.polylines.size()) draw_line(i);
  // Switching text off leaves the fill and the lines above it in place.
  if (!builder.options().draw_text) return;
  TextLayout text;
  // The text parts are moved out, so graphics no longer holds them from here on.
  text.strokes = std::move(graphics.text_strokes);
  text.outlines = std::move(graphics.text_outlines);
  text.glyphs = std::move(graphics.glyph_refs);
  Scene::add_text(builder, context, text_colour, text, draw.lineweight);
}

}  // namespace vorn::render
