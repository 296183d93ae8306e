/*
 * Lays out drawing text and turns the result into scene items. A text or MTEXT record becomes a
 * parameter struct, the fonts library lays it out, and from_geometry takes the geometry over as
 * strokes, outline groups and glyph references. Field values are put into the text before layout,
 * so they are measured like typed text. MTEXT yields one layout per fragment, with a packed colour
 * word that layout_text writes and emit_mtext reads back; both ends must agree on its bits.
 * Scene::add_text then relies on the glyph references being ordered by outline group.
 */
#include <algorithm>
#include <cmath>

#include "glyph_outline_p.h"
#include "style_p.h"
#include "text_p.h"
#include "vorn/fonts/style_font.h"
#include "vorn/fonts/text_layout.h"
#include "vorn/fonts/text_line.h"
#include "vorn/base/text.h"
#include "vorn/doc/field_codes.h"

namespace vorn::render {
namespace {

// Moves the polylines, outlines and font faces out of the geometry, so the caller must not use it
// afterwards.
TextLayout from_geometry(fonts::TextGeometry&& geometry) {
  TextLayout out;
  out.strokes = std::move(geometry.polylines);
  out.outlines = std::move(geometry.outlines);
  out.advance = geometry.width;
  out.glyphs.reserve(geometry.glyphs.size());
  for (fonts::GlyphInstance& g : geometry.glyphs) {
    GlyphRef ref;
    ref.face = std::move(g.face);
    ref.face_index = g.face_index;
    ref.group = g.outline_index;
    ref.origin = g.origin;
    ref.x_axis = g.x_axis;
    ref.y_axis = g.y_axis;
    ref.style = g.character;
    ref.glyph_id = g.glyph_id;
    out.glyphs.push_back(std::move(ref));
  }
  // add_text walks the glyphs with one forward cursor, so they must ascend by group. The sort is
  // stable: if two glyphs name the same group, the one laid out first stays first and is the one
  // add_text picks.
  std::stable_sort(out.glyphs.begin(), out.glyphs.end(),
                   [](const GlyphRef& a, const GlyphRef& b) { return a.group < b.group; });
  // The box grows only from stroke and contour points, so text without either, such as blanks,
  // leaves it as constructed even when advance is not zero.
  for (const auto& stroke : out.strokes)
    for (const Vec2 p : stroke) out.box.add(p);
  for (const auto& group : out.outlines)
    for (const auto& contour : group)
      for (const Vec2 p : contour) out.box.add(p);
  return out;
}

// TEXTFILL turns filling off only when it is a number equal to 0 (a real 0.4 is
// not 0, and a text is no number); absent, filled.
bool text_fill_on(const doc::HeaderVars& header) {
  const doc::HeaderValue* value = header.get("TEXTFILL");
  if (value == nullptr) return true;
  if (const auto* i = value->as_integer_ptr()) return *i != 0;
  if (const auto* r = value->as_real_ptr()) return *r != 0.0;
  return true;
}

}  // namespace

// Single lines and the style overload of layout_text both resolve their font here, so one style
// gives both the same font.
fonts::StyleFont style_font_of(const doc::TextStyle& style) {
  return fonts::resolve_style_font(style.font, style.big_font, style.vertical);
}

TextLayout layout_text_line(const doc::TextStyle& style, std::string_view text, const TextLineParams& params) {
  fonts::TextLineParams p;
  p.second_point = params.alignment;
  p.first_point = params.insertion;
  // A zero, negative, infinite or NaN height is laid out as 1.0, so -2.5 also gives 1.0; a
  // rotation that is not finite becomes 0.
  p.height = std::isfinite(params.height) && params.height > 0.0 ? params.height : 1.0;
  p.rotation = std::isfinite(params.rotation) ? params.rotation : 0.0;
  p.width_factor = params.width_factor;
  p.oblique = params.oblique;
  p.backwards = params.mirror_x;
  p.upside_down = params.mirror_y;
  // Codes beyond the known range are pulled to the last one before the cast: a vertical 7 becomes
  // 3 (top), and a horizontal 9 becomes 5 (fit) on the next line.
  p.valign = static_cast<fonts::TextVAlign>(std::min<std::uint8_t>(params.vertical, 3));
  p.halign = static_cast<fonts::TextHAlign>(std::min<std::uint8_t>(params.horizontal, 5));
  fonts::TextLineLayout layout = fonts::layout_text_line(style_font_of(style), text, p);
  return from_geometry(std::move(layout.geometry));
}

std::vector<MTextFragment> layout_text(const doc::TextStyle& style, std::string_view text, const MTextParams& params,
                                       const std::optional<doc::MTextColumns>& columns) {
  return layout_text(style_font_of(style), text, params, columns);
}

namespace {

// Shared by layout_text and layout_text_bounds, so the measured frame and the drawn text come from
// the same parameters. Without columns p.columns stays unset.
fonts::TextLayoutParams text_layout_params(const fonts::StyleFont& font, const MTextParams& params,
                                           const std::optional<doc::MTextColumns>& columns) {
  fonts::TextLayoutParams p;
  p.font = font;
  if (columns) {
    fonts::ColumnSpec spec;
    // A column record with count 0 is laid out as one column.
    spec.count = std::max<std::size_t>(columns->count, 1);
    spec.gutter = columns->gutter;
    // The column record holds no column width: the reader stores it as the reference width, passed on
    // as the box width below; the layout's column record takes the column height instead.
    spec.default_height = columns->height;
    spec.kind = columns->dynamic ? 1 : 0;
    spec.reversed = columns->flow_reversed ? 1 : 0;
    // The import keeps heights only for dynamic columns: "column type not 0" (type byte 0 static, 1 dynamic).
    if (columns->dynamic && !columns->auto_height) spec.heights = columns->heights;
    p.columns = std::move(spec);
  }
  p.insertion = params.insertion;
  p.height = params.height;
  p.box_width = params.reference_width;
  p.rotation = params.rotation;
  p.line_spacing_factor = params.line_spacing;
  p.width_factor = params.width_factor;
  p.oblique = params.oblique;
  p.exact_line_spacing = params.line_spacing_style;
  // Attachment is held to 1 through 9: 0 becomes 1 and 12 becomes 9.
  p.attachment = std::clamp<std::uint8_t>(params.attachment, 1, 9);
  return p;
}

}  // namespace

std::vector<MTextFragment> layout_text(const fonts::StyleFont& font, std::string_view text, const MTextParams& params,
                                       const std::optional<doc::MTextColumns>& columns) {
  fonts::TextLayout layout = fonts::layout_text(text, text_layout_params(font, params, columns));
  std::vector<MTextFragment> out;
  out.reserve(layout.fragments.size());
  for (fonts::TextFragment& fragment : layout.fragments) {
    MTextFragment f;
    f.layout = from_geometry(std::move(fragment.geometry));
    // Packs the override into the word described at MTextFragment. Index 3 gives 0x30000, whose
    // low 16 bits are 0; RGB 0xFF8000 gives 0x00FF800000000001. Values are widened to 64 bits
    // before the shift so that the colour bits survive it.
    switch (fragment.color.kind) {
      case fonts::ColorOverride::Kind::None: f.color_override = 2; break;
      case fonts::ColorOverride::Kind::Index: f.color_override = std::uint64_t{fragment.color.value & 0xFFFFu} << 16; break;
      case fonts::ColorOverride::Kind::TrueColor:
        f.color_override = 1u | (std::uint64_t{fragment.color.value & 0xFFFFFFu} << 32);
        break;
    }
    out.push_back(std::move(f));
  }
  return out;
}

// Returns the frame the layout itself reports, not the box from_geometry gathers from glyph
// points, so no geometry is converted here.
SceneBounds layout_text_bounds(const fonts::StyleFont& font, std::string_view text, const MTextParams& params) {
  const fonts::TextLayout layout = fonts::layout_text(text, text_layout_params(font, params, std::nullopt));
  SceneBounds bounds;
  bounds.min_x = layout.bounds.min_x;
  bounds.min_y = layout.bounds.min_y;
  bounds.max_x = layout.bounds.max_x;
  bounds.max_y = layout.bounds.max_y;
  return bounds;
}

// Returns by value because the fallback is a local object; a caller can also change its copy
// without touching the drawing.
doc::TextStyle text_style_by_name(const doc::Drawing& drawing, std::string_view name) {
  if (const doc::TextStyle* style = drawing.text_styles.find(name)) return *style;
  doc::TextStyle standard;
  standard.name = "Standard";
  standard.font = "Vorn Stroke";
  return standard;
}

// Width factor and oblique angle come from the record here, while layout_mtext takes them from the
// style. Mirroring comes from the style.
TextLayout layout_text_with_fields(const doc::Drawing& drawing, std::optional<doc::Handle> owner,
                                   const doc::Text& record, std::string_view text) {
  const doc::TextStyle style = text_style_by_name(drawing, record.style);
  TextLineParams params;
  // Without an alignment point params.alignment stays empty, which the layout can tell apart from
  // a point at 0,0.
  if (record.alignment_point) params.alignment = Vec2{record.alignment_point->x, record.alignment_point->y};
  params.insertion = {record.insertion.x, record.insertion.y};
  params.height = record.height;
  params.rotation = record.rotation;
  params.width_factor = record.width_factor;
  params.oblique = record.oblique;
  params.mirror_x = style.backward;
  params.mirror_y = style.upside_down;
  params.vertical = record.vertical_alignment;
  params.horizontal = record.horizontal_alignment;
  // The expanded text is held in a local so that it outlives the view the layout reads.
  const doc::FieldText expanded = doc::evaluate_text_fields(drawing, owner, text, false);
  return layout_text_line(style, expanded.view(), params);
}

std::vector<MTextFragment> layout_mtext(const doc::Drawing& drawing, std::optional<doc::Handle> owner,
                                        const doc::MTextData& mtext) {
  const doc::TextStyle style = text_style_by_name(drawing, mtext.style);
  MTextParams params;
  params.insertion = {mtext.insertion.x, mtext.insertion.y};
  params.height = mtext.height;
  params.reference_width = mtext.reference_width;
  params.rotation = mtext.rotation;
  params.line_spacing = mtext.line_spacing;
  params.width_factor = style.width_factor;
  params.oblique = style.oblique_angle;
  params.line_spacing_style = mtext.exact_spacing ? 1 : 0;
  params.attachment = mtext.attachment;
  const doc::FieldText expanded = doc::evaluate_text_fields(drawing, owner, mtext.content, true);
  return layout_text(style, expanded.view(), params, mtext.columns);
}

// Draws the fragments in layout order; each starts again from the entity's colour, so an override
// never carries over to the next fragment.
void emit_mtext(SceneBuilder& builder, const EntityContext& context, const doc::MTextData& mtext, ItemColor colour,
                float lineweight) {
  const auto fragments = layout_mtext(*context.drawing, doc::Handle{context.source}, mtext);
  for (const MTextFragment& fragment : fragments) {
    ItemColor c = colour;
    const std::uint64_t word = fragment.color_override;
    const auto kind = static_cast<std::uint16_t>(word & 0xFFFF);
    // Kind 2 keeps the entity colour. Otherwise bit 0 selects true colour, and a clear bit means a
    // colour index.
    if (kind != 2) {
      if (kind & 1u) {
        // The RGB value sits in the upper half of the word: 0xFF8000 splits into 255, 128 and 0.
        const auto rgb = static_cast<std::uint32_t>(word >> 32);
        c = ItemColor{{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                       static_cast<std::uint8_t>(rgb)},
                      false,
                      0};
      } else {
        const auto index = static_cast<std::uint16_t>((word >> 16) & 0xFFFF);
        // Only 1 to 255 name a palette colour; an index such as 0 or 256 leaves the entity colour
        // in place.
        if (index >= 1 && index <= 255) c = aci_item_color(static_cast<std::uint8_t>(index));
      }
    }
    Scene::add_text(builder, context, c, fragment.layout, lineweight);
  }
}

// Strokes go in first, then the outline groups, filled or as plain contours. The layout is only
// read, so it can be added again.
void Scene::add_text(SceneBuilder& builder, const EntityContext& context, ItemColor colour,
                     const TextLayout& text, float lineweight) {
  auto push_stroke = [&](std::span<const Vec2> points) {
    if (points.size() < 2) return;
    // A refused charge drops just this stroke; the ones after it are still tried.
    if (!builder.charge(points.size(), false)) return;
    builder.push_line_style(colour);
    const auto [mapped, weight] = builder.plot_style_for_color(colour, lineweight);
    builder.push_polyline(context, mapped, points, weight);
  };
  for (const auto& stroke : text.strokes) push_stroke(stroke);
  if (text.outlines.empty()) return;
  // Filling needs both the builder option and the drawing's TEXTFILL; if either is off, contours
  // are drawn as lines through push_stroke, with its checks and plot style.
  const bool fill = builder.options().fill_areas && text_fill_on(context.drawing->header);
  if (!fill) {
    for (const auto& group : text.outlines)
      for (const auto& contour : group) push_stroke(contour);
    return;
  }
  // Glyphs with a font reference come from the glyph cache in font units and are
  // placed by their em axes; plots keep exact outlines, the screen coarser ones
  // for glyphs that are small on the output.
  const double tolerance = builder.mode == kModePlot ? 0.0 : 0.5 * builder.options().fine_tolerance;
  const Affine2& to_sheet = context.transform;
  std::size_t next_ref = 0;
  for (std::size_t i = 0; i < text.outlines.size(); ++i) {
    while (next_ref < text.glyphs.size() && text.glyphs[next_ref].group < i) ++next_ref;
    // A group without a glyph reference gets null here and is filled from its own contours below.
    const GlyphRef* ref =
        next_ref < text.glyphs.size() && text.glyphs[next_ref].group == i ? &text.glyphs[next_ref] : nullptr;
    // The item count before the push is the index the next item will get; glyph.item uses it
    // further down, so it must be read first.
    const std::size_t before = builder.scene.items.size();
    if (ref == nullptr) {
      builder.push_triangles(context.source, colour, fill_glyph_outlines(text.outlines[i]), to_sheet);
      continue;
    }
    // The origin is mapped as a point and the axes as vectors, so the transform's offset enters
    // once, through the origin.
    const Vec2 origin = to_sheet.apply_point(ref->origin);
    const Vec2 x_axis = to_sheet.apply_vector(ref->x_axis);
    const Vec2 y_axis = to_sheet.apply_vector(ref->y_axis);
    // The axes are one em long and the cached outline counts 1000 units to the em. With an x axis
    // 5 long, one unit is 0.005, and a point at x 400 lands 2.0 along it.
    const Vec2 x_unit = x_axis / 1000.0;
    const Vec2 y_unit = y_axis / 1000.0;
    const SharedGlyphOutline outline = glyph_outline_at_tolerance(*ref, x_unit, y_unit, tolerance);
    const Affine2 placement{x_unit.x, x_unit.y, y_unit.x, y_unit.y, origin.x, origin.y};
    // An index at or above kGlyphNoItem cannot be stored as a glyph's item, so such glyphs are
    // added as triangles even in a plot.
    if (builder.mode != kModePlot || before >= kGlyphNoItem) {
      builder.push_triangles(context.source, colour, outline->triangles, placement);
      continue;
    }
    // Plots keep the glyph as a reference: an empty Triangles item plus the
    // glyph record; writers draw it as text or place the cached outline.
    if (outline->triangles.size() < 3) continue;
    const SceneBounds box = placed_glyph_box(*outline, x_unit, y_unit, origin);
    // When the item is refused no glyph record is written, so each record added here has an item
    // to point to.
    if (!builder.push_glyph_item(context.source, colour, box)) continue;
    SceneGlyph glyph;
    glyph.fill_min = {box.min_x, box.min_y};
    glyph.fill_max = {box.max_x, box.max_y};
    glyph.face = ref->face;
    glyph.face_index = ref->face_index;
    glyph.outline_number = ref->group;
    glyph.origin = origin;
    glyph.x_axis = x_axis;
    glyph.y_axis = y_axis;
    glyph.style_flags = ref->style;
    glyph.code = ref->glyph_id;
    // Names the item just pushed; the check against kGlyphNoItem above bounds the value being
    // narrowed.
    glyph.item = static_cast<std::uint32_t>(before);
    glyph.fill_count = 0;
    builder.scene.glyphs.push_back(std::move(glyph));
  }
}

}  // namespace vorn::render
