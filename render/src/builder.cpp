/*
 * Holds the SceneBuilder primitives that turn shapes into scene items, plus the colour and plot
 * style rules behind them. A typical push asks charge for room, maps the colour through the
 * selected plot style, then appends transformed points to a pool and one item that refers to them
 * by first and count. Triangles and masks go to fill_points, other kinds to points. Builders made
 * by sub_builder fill a scene of their own but draw on the same counters.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "builder_p.h"
#include "vorn/doc/drawing_styles.h"
#include "vorn/base/text.h"
#include "vorn/base/numbers.h"

namespace vorn::render {
namespace {

// Items address their pool with a 32-bit first and count, so positions beyond this could not be
// stored.
constexpr std::uint64_t kPoolLimit = 0xFFFFFFFFull;


std::uint8_t round_channel(double v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0)); }

}  // namespace

ItemColor aci_item_color(std::uint8_t index) {
  return ItemColor{color::palette()[index], index == 7, index};
}

// The mean scale, taken from the area factor: stretching by 2 and 8 gives sqrt(16) = 4. Mirroring
// does not change it, and a collapsed transform yields 1e-12 instead of zero.
double EntityContext::scale() const { return std::max(std::sqrt(std::fabs(transform.determinant())), 1e-12); }

// Picks the palette entry with the least squared RGB distance. Entry 0 is left out, so the result
// is 1 to 255 and selected_style can subtract one from it. On a tie the lower index stays, since
// the test is strict.
std::uint8_t nearest_aci(Rgb rgb) {
  const auto& pal = color::palette();
  std::uint8_t best = 1;
  long best_distance = std::numeric_limits<long>::max();
  for (int i = 1; i < 256; ++i) {
    const long dr = long{pal[i].r} - rgb.r;
    const long dg = long{pal[i].g} - rgb.g;
    const long db = long{pal[i].b} - rgb.b;
    const long d = dr * dr + dg * dg + db * db;
    if (d < best_distance) {
      best_distance = d;
      best = static_cast<std::uint8_t>(i);
    }
  }
  return best;
}

ViewportLayers ViewportLayers::of(const std::vector<std::string>& frozen_layers,
                                  const std::vector<std::pair<std::string, Color>>& color_overrides) {
  ViewportLayers layers;
  layers.frozen.reserve(frozen_layers.size());
  for (const std::string& name : frozen_layers) layers.frozen.insert(name);
  layers.colors.reserve(color_overrides.size());
  for (const auto& [name, colour] : color_overrides) layers.colors.emplace(name, colour);
  return layers;
}

// Colours set in the context hide those of the drawing's layer table. An empty result means that
// neither knows the name.
std::optional<Color> layer_color_by_name(const EntityContext& context, std::string_view name) {
  if (context.layer_colors != nullptr) {
    if (auto it = context.layer_colors->find(name); it != context.layer_colors->end())
      return it->second;
  }
  if (context.drawing != nullptr) {
    if (const auto index = context.drawing->layer_index(name)) return context.drawing->layers[*index].color;
  }
  return std::nullopt;
}

// Resolves by-layer and by-block one step and no further. If the result is still indirect, the
// item becomes entry 7 with contrast. A by-layer colour on a layer with index 3 gives aci 3
// without contrast.
ItemColor scene_color(Color colour, std::optional<Color> layer, Color block) {
  std::optional<Color> effective = colour;
  if (colour.is_by_layer()) effective = layer;
  else if (colour.is_by_block()) effective = block;
  ItemColor out;
  if (effective && (effective->is_by_layer() || effective->is_by_block())) {
    out.aci = 7;
    out.contrast = true;
  } else if (effective && effective->is_index()) {
    out.aci = effective->index_value();
    out.contrast = out.aci == 7;
  }
  // Colour::to_rgb treats a missing layer colour like an indirect one (entry 7).
  out.rgb = Color::to_rgb(colour, layer.value_or(Color::by_layer()), block);
  return out;
}

// Resolves the linetypes of the plot styles once, ahead of building. The linetypes list gets an
// entry for each style, even one that names no linetype, because plot_style_linetype uses the
// style's index for both lists.
PreparedPlotStyles prepare_plot_styles(const doc::Drawing& drawing, std::shared_ptr<const doc::PlotStyleTable> table) {
  PreparedPlotStyles prepared;
  prepared.table = std::move(table);
  if (!prepared.table) return prepared;
  std::vector<doc::Linetype> library;
  bool library_built = false;
  prepared.linetypes.reserve(prepared.table->styles.size());
  prepared.by_name = first_positions_by_name(prepared.table->styles);
  for (const doc::PlotStyle& style : prepared.table->styles) {
    PlotLinetype entry;
    if (style.linetype) {
      const std::string& name = *style.linetype;
      if (equals_ignoring_ascii_case(name, "solid") || equals_ignoring_ascii_case(name, "continuous")) {
        entry.kind = PlotLinetype::Kind::Solid;
      } else {
        // The drawing's own linetype comes before the library, which is built at most once and
        // only when the drawing lacks a name.
        const doc::Linetype* found = drawing.linetype_by_name(name);
        if (found == nullptr) {
          if (!library_built) {
            library = doc::linetype_library_for_drawing(drawing);
            library_built = true;
          }
          for (const doc::Linetype& lt : library)
            if (equals_ignoring_ascii_case(lt.name, name)) {
              found = &lt;
              break;
            }
        }
        if (found != nullptr) {
          entry.kind = found->pattern.empty() ? PlotLinetype::Kind::Solid : PlotLinetype::Kind::Pattern;
          // Copied, because found may point into library, which ends with this function.
          if (!found->pattern.empty()) entry.linetype = *found;
        }
      }
    }
    prepared.linetypes.push_back(std::move(entry));
  }
  return prepared;
}

namespace {

std::optional<std::size_t> style_named(const PreparedPlotStyles& prepared, std::string_view name) {
  if (auto it = prepared.by_name.find(name); it != prepared.by_name.end()) return it->second;
  return std::nullopt;
}

}  // namespace

// Finds an entity's style index in a named table; when the flag is false the index means nothing.
// ByBlock takes the block's style, an empty name or ByLayer takes the layer's, and other names are
// looked up directly. Lookups that fail fall back to the style called Normal, if there is one.
std::pair<bool, std::uint64_t> entity_plot_style(const PreparedPlotStyles& prepared, const EntityContext& context,
                                                 const doc::EntityCommon& common) {
  if (!prepared.table || prepared.table->kind != doc::PlotStyleTableKind::Named) return {false, 0};
  std::string_view layer = common.layer;
  // Inside a block, layer 0 gives way to the block's layer: with block_layer "Walls" an entity on
  // "0" takes the plot style of "Walls".
  if (layer == "0" && context.block_layer) layer = *context.block_layer;
  const std::string_view name = trim_unicode_space(common.plot_style());
  auto normal = [&]() -> std::pair<bool, std::uint64_t> {
    if (const auto i = style_named(prepared, "Normal")) return {true, *i};
    return {false, 0};
  };
  if (equals_ignoring_ascii_case(name, "ByBlock")) {
    if (context.block_plot_style) return {true, *context.block_plot_style};
    return normal();
  }
  if (name.empty() || equals_ignoring_ascii_case(name, "ByLayer")) {
    if (context.drawing != nullptr) {
      if (const auto index = context.drawing->layer_index(layer)) {
        const doc::Layer& l = context.drawing->layers[*index];
        if (const auto i = style_named(prepared, trim_unicode_space(l.plot_style))) return {true, *i};
      }
    }
    return normal();
  }
  if (const auto i = style_named(prepared, name)) return {true, *i};
  return normal();
}

// Keeps pointers to its arguments, not copies, so the context, drawing, counters and prepared
// styles must outlive the builder. nested and prepared may be null.
SceneBuilder::SceneBuilder(const BuildContext& build_context, const doc::Drawing& doc_drawing,
                           std::atomic<std::uint64_t>& counter, std::atomic<std::uint64_t>* nested,
                           const PreparedPlotStyles* prepared, std::uint8_t build_mode)
    : context(&build_context),
      drawing(&doc_drawing),
      vertex_counter(&counter),
      nested_counter(nested),
      plot_styles(prepared),
      vertex_budget(build_context.options.vertex_budget),
      mode(build_mode) {}

// The new builder starts with no items but shares both counters, so its points use up the same
// budget. The nested count is carried over because it is what the limit is checked against when
// there is no shared counter.
SceneBuilder SceneBuilder::sub_builder() const {
  SceneBuilder sub(*context, *drawing, *vertex_counter, nested_counter, plot_styles, mode);
  sub.scene.nested_records = scene.nested_records;
  sub.plot_style_known = plot_style_known;
  sub.plot_style_index = plot_style_index;
  sub.transparency = transparency;
  return sub;
}

// Reserves room for n points and has to succeed before they are pushed. With a budget of 100 and
// 90 used, n = 10 passes and n = 20 fails. The failed amount is not given back: the counter stays
// at 110, so later charges stop at the first test. A refusal over the pool limit does not mark the
// scene truncated.
bool SceneBuilder::charge(std::uint64_t n, bool fill_pool) {
  const std::size_t pool = fill_pool ? scene.fill_points.size() : scene.points.size();
  if (pool > kPoolLimit || n > kPoolLimit) return false;
  const std::uint64_t before = vertex_counter->load();
  if (before >= vertex_budget) {
    scene.truncated = true;
    return false;
  }
  const std::uint64_t old = vertex_counter->fetch_add(n);
  // Tests the value fetch_add returned, not the earlier load, since another builder on the same
  // counter may have charged in between.
  if (saturating_add(old, n) > vertex_budget) {
    scene.truncated = true;
    return false;
  }
  return true;
}

// Both branches accept exactly kNestedRecordLimit records: fetch_add returns the count before this
// record, hence <, while scene.nested_records already includes it, hence <=.
bool SceneBuilder::count_nested_record() {
  scene.nested_records = saturating_add(scene.nested_records, 1);
  if (nested_counter != nullptr) return nested_counter->fetch_add(1) < kNestedRecordLimit;
  return scene.nested_records <= kNestedRecordLimit;
}

// Leaves first and count for the caller to fill. Transparency comes from the builder's current
// state, so it has to be set before the item is made.
SceneItem SceneBuilder::make_item(std::uint64_t source, SceneItemKind kind, ItemColor colour,
                                  float lineweight) const {
  SceneItem item;
  item.source = source;
  item.kind = kind;
  item.lineweight = lineweight;
  item.rgb = {colour.rgb.r, colour.rgb.g, colour.rgb.b};
  item.contrast = colour.contrast ? 1 : 0;
  item.transparency = transparency;
  item.intensity = 100;
  return item;
}

// Appends without charging the budget or applying a plot style; push_hairline and
// push_budgeted_polyline do that before they get here.
void SceneBuilder::push_polyline_with(std::uint64_t source, const Affine2& transform, ItemColor colour,
                                      std::span<const Vec2> pts, float lineweight) {
  if (scene.points.size() > kPoolLimit || pts.size() > kPoolLimit) return;
  SceneItem item = make_item(source, SceneItemKind::Polyline, colour, lineweight);
  item.first = static_cast<std::uint32_t>(scene.points.size());
  item.count = static_cast<std::uint32_t>(pts.size());
  for (const Vec2 p : pts) {
    const Vec2 q = transform.apply_point(p);
    scene.bounds.add(q);
    scene.points.push_back(q);
  }
  scene.items.push_back(item);
}

void SceneBuilder::push_polyline(const EntityContext& ctx, ItemColor colour, std::span<const Vec2> pts,
                                 float lineweight) {
  push_polyline_with(ctx.source, ctx.transform, colour, pts, lineweight);
}

void SceneBuilder::push_hairline(const EntityContext& ctx, ItemColor colour, std::span<const Vec2> pts) {
  if (pts.size() < 2) return;
  if (!charge(pts.size(), false)) return;
  const auto [mapped, weight] = plot_style_for_color(colour, 0.0f);
  push_polyline(ctx, mapped, pts, 0.0f);
  (void)weight;
}

void SceneBuilder::push_budgeted_polyline(const EntityContext& ctx, ItemColor colour, std::span<const Vec2> pts,
                                          float lineweight) {
  if (pts.size() < 2) return;
  if (!charge(pts.size(), false)) return;
  // Has to come before the item is pushed, because push_line_style takes items.size() as the index
  // of the coming item. It gets the unmapped colour, the one styles are chosen by.
  push_line_style(colour);
  const auto [mapped, weight] = plot_style_for_color(colour, lineweight);
  push_polyline(ctx, mapped, pts, weight);
}

void SceneBuilder::push_point(const EntityContext& ctx, ItemColor colour, Vec2 point) {
  if (!charge(1, false)) return;
  const auto mapped = plot_style_for_color(colour, 0.0f).first;
  SceneItem item = make_item(ctx.source, SceneItemKind::Point, mapped, 0.0f);
  item.first = static_cast<std::uint32_t>(scene.points.size());
  item.count = 1;
  const Vec2 q = ctx.transform.apply_point(point);
  scene.bounds.add(q);
  scene.points.push_back(q);
  scene.items.push_back(item);
}

// Stores the transformed base and a unit direction. A direction of (3, 4) under the identity
// becomes (0.6, 0.8); one no longer than 1e-9 becomes zero, which avoids dividing by almost
// nothing. Bounds are not extended, as the line has no end points.
void SceneBuilder::push_construction_line(const EntityContext& ctx, ItemColor colour, std::uint8_t flags, Vec2 base,
                                          Vec2 direction) {
  if (!charge(2, false)) return;
  const auto mapped = plot_style_for_color(colour, 0.0f).first;
  SceneItem item = make_item(ctx.source, SceneItemKind::ConstructionLine, mapped, 0.0f);
  item.construction_flags = flags;
  item.first = static_cast<std::uint32_t>(scene.points.size());
  item.count = 2;
  Vec2 d = ctx.transform.apply_vector(direction);
  const double len = d.length();
  d = len > 1e-9 ? d / len : Vec2{0.0, 0.0};
  scene.points.push_back(ctx.transform.apply_point(base));
  scene.points.push_back(d);
  scene.items.push_back(item);
}

bool SceneBuilder::push_triangles(std::uint64_t source, ItemColor colour, std::span<const Vec2> pts,
                                  const Affine2& transform) {
  if (pts.size() < 3) return false;
  if (!charge(pts.size(), true)) return false;
  push_line_style(colour);
  const auto mapped = plot_style_for_color(colour, 0.0f).first;
  SceneItem item = make_item(source, SceneItemKind::Triangles, mapped, 0.0f);
  item.first = static_cast<std::uint32_t>(scene.fill_points.size());
  item.count = static_cast<std::uint32_t>(pts.size());
  for (const Vec2 p : pts) {
    const Vec2 q = transform.apply_point(p);
    scene.bounds.add(q);
    scene.fill_points.push_back(q);
  }
  scene.items.push_back(item);
  return true;
}

// The item has count 0 and adds no fill points; the given box, already in scene coordinates, is
// what enters the bounds.
bool SceneBuilder::push_glyph_item(std::uint64_t source, ItemColor colour, const SceneBounds& box) {
  if (!box.valid()) return false;
  // Charged as the four corners of its box: the triangles stay in the glyph cache.
  if (!charge(4, true)) return false;
  push_line_style(colour);
  const auto mapped = plot_style_for_color(colour, 0.0f).first;
  SceneItem item = make_item(source, SceneItemKind::Triangles, mapped, 0.0f);
  item.first = static_cast<std::uint32_t>(scene.fill_points.size());
  item.count = 0;
  scene.bounds.unite(box);
  scene.items.push_back(item);
  return true;
}

// Places the pixel buffer as a parallelogram. The tests that can refuse come before the first
// push, so a false return leaves no half-added image in the scene.
bool SceneBuilder::push_image(const EntityContext& ctx, ItemColor colour, const doc::Image& image,
                              SharedPixels pixels) {
  // A buffer without pixels gives no step size (the division below needs its width and height).
  if (!pixels || pixels->width == 0 || pixels->height == 0) return false;
  const Vec2 p{image.insertion.x, image.insertion.y};
  const Vec2 u{image.u.x, image.u.y};
  const Vec2 v{image.v.x, image.v.y};
  const double we = image.size.x;
  const double he = image.size.y;
  const double wb = pixels->width;
  const double hb = pixels->height;
  // The origin is the insertion point moved to the far end of v, and b runs back along v, so
  // buffer rows advance against v.
  const Vec2 origin = ctx.transform.apply_point(p + v * he);
  const Vec2 a = ctx.transform.apply_vector(u);
  const Vec2 b = ctx.transform.apply_vector(v * -1.0);
  // u spans one pixel of the declared size, the step one pixel of the buffer. A declared width of
  // 200 with a buffer 100 wide gives a step of 2u, so a reduced buffer still fills the same area.
  const Vec2 u_step = a * (we / wb);
  const Vec2 v_step = b * (he / hb);
  const Vec2 corners[4] = {origin, origin + u_step * wb, origin + u_step * wb + v_step * hb, origin + v_step * hb};
  for (const Vec2 c : corners)
    if (!c.is_finite()) return false;
  if (scene.images.size() > kPoolLimit || scene.points.size() > kPoolLimit) return false;
  if (!charge(4, false)) return false;
  SceneImage out;
  if (image.clipping) {
    // Clip coordinates are shifted by half a pixel: (-0.5, -0.5) falls on the origin. They count
    // declared pixels, hence a and b and not the steps.
    auto map = [&](Vec2 q) { return origin + a * (q.x + 0.5) + b * (q.y + 0.5); };
    const auto& c = image.clip;
    // Two points are opposite corners and are expanded to a rectangle; fewer than two add no ring.
    if (c.size() == 2) {
      out.clip_rings.push_back({map({c[0].x, c[0].y}), map({c[1].x, c[0].y}), map({c[1].x, c[1].y}),
                                map({c[0].x, c[1].y})});
    } else if (c.size() >= 3) {
      std::vector<Vec2> ring;
      ring.reserve(c.size());
      for (const Vec2 q : c) ring.push_back(map(q));
      out.clip_rings.push_back(std::move(ring));
    }
  }
  SceneItem item = make_item(ctx.source, SceneItemKind::Image, colour, 0.0f);
  item.first = static_cast<std::uint32_t>(scene.points.size());
  item.count = 4;
  item.image = static_cast<std::uint32_t>(scene.images.size());
  for (const Vec2 c : corners) {
    scene.bounds.add(c);
    scene.points.push_back(c);
  }
  out.pixels = std::move(pixels);
  out.origin = origin;
  out.u_step = u_step;
  out.v_step = v_step;
  out.fade = std::min<std::uint8_t>(image.fade, 100);
  out.intensity = ctx.intensity;
  scene.images.push_back(std::move(out));
  scene.items.push_back(item);
  return true;
}

// Null when no style applies. A named table uses the index set for the current entity; other
// tables hold the style of aci n at n - 1, so aci 3 reads entry 2. With aci 0 the nearest palette
// colour stands in.
const doc::PlotStyle* SceneBuilder::selected_style(ItemColor colour, std::uint64_t* index) const {
  if (plot_styles == nullptr || !plot_styles->table) return nullptr;
  const auto& styles = plot_styles->table->styles;
  std::uint64_t i = 0;
  if (plot_styles->table->kind == doc::PlotStyleTableKind::Named) {
    if (!plot_style_known || plot_style_index >= styles.size()) return nullptr;
    i = plot_style_index;
  } else {
    const std::uint8_t aci = colour.aci != 0 ? colour.aci : nearest_aci(colour.rgb);
    i = aci - 1u;
    if (i >= styles.size()) return nullptr;
  }
  if (index != nullptr) *index = i;
  return &styles[i];
}

const PlotLinetype* SceneBuilder::plot_style_linetype(ItemColor colour) const {
  std::uint64_t index = 0;
  if (selected_style(colour, &index) == nullptr || index >= plot_styles->linetypes.size()) return nullptr;
  return &plot_styles->linetypes[index];
}

// Keeps line_styles parallel to items but grows it only for styles that are not plain. With 5
// items and 2 entries, a styled sixth item first pads the list to 5 with defaults and then
// appends, so entry 5 belongs to item 5.
void SceneBuilder::push_line_style(ItemColor colour) {
  const doc::PlotStyle* style = selected_style(colour);
  if (style == nullptr) return;
  const LineStyle ls{static_cast<std::uint8_t>(style->end), static_cast<std::uint8_t>(style->join),
                     static_cast<std::uint8_t>(style->fill)};
  if (ls.is_plain()) return;
  if (scene.line_styles.size() < scene.items.size()) scene.line_styles.resize(scene.items.size());
  scene.line_styles.push_back(ls);
}

// Applies the style in a fixed order: replacement colour, gray, then screening. Lineweights are in
// hundredths and capped, so 250 becomes 2.11. A contrast colour starts from black and loses its
// flag, unless the style changes no colour.
std::pair<ItemColor, float> SceneBuilder::plot_style_for_color(ItemColor colour, float lineweight) const {
  const doc::PlotStyle* style = selected_style(colour);
  if (style == nullptr) return {colour, lineweight};
  if (options().show_lineweights && style->lineweight)
    lineweight = static_cast<float>(std::min<std::uint16_t>(*style->lineweight, 211) / 100.0);
  if (!style->color && !style->grayscale && style->screening >= 100) return {colour, lineweight};
  Rgb base = colour.contrast ? Rgb{0, 0, 0} : colour.rgb;
  if (style->color) base = *style->color;
  if (style->grayscale) {
    const double l = std::min(1.0, (0.2126 * base.r + 0.7152 * base.g + 0.0722 * base.b) / 255.0);
    const std::uint8_t g = round_channel(l * 255.0);
    base = {g, g, g};
  }
  const unsigned s = std::min<unsigned>(style->screening, 100);
  // Screening mixes towards white: black at 50 gives 255 - 255 * 50 / 100 = 128 in integer
  // arithmetic, and 0 gives 255. The cap on s keeps the result from going below zero.
  auto screen = [s](std::uint8_t c) { return static_cast<std::uint8_t>(255 - (255 - c) * s / 100); };
  ItemColor out{{screen(base.r), screen(base.g), screen(base.b)}, false, colour.aci};
  return {out, lineweight};
}

// Appends part of an existing item, taking its colour, lineweight and source from source_item. It
// neither charges the budget nor applies plot styles. Pieces with too few points for their kind,
// such as one point for a polyline or two for a fill, are dropped.
void SceneBuilder::push_clipped_piece(const SceneItem& source_item, SceneItemKind kind, std::uint8_t flags,
                                      std::uint32_t image, std::span<const Vec2> pts) {
  const std::size_t minimum = kind == SceneItemKind::Polyline                                 ? 2
                              : (kind == SceneItemKind::Triangles || kind == SceneItemKind::Mask) ? 3
                                                                                                  : 1;
  if (pts.size() < minimum) return;
  const bool fill = kind == SceneItemKind::Triangles || kind == SceneItemKind::Mask;
  std::vector<Vec2>& pool = fill ? scene.fill_points : scene.points;
  if (pool.size() > kPoolLimit || pts.size() > kPoolLimit) return;
  SceneItem item = source_item;
  item.kind = kind;
  item.construction_flags = flags;
  item.reserved = 0;
  item.image = image;
  item.first = static_cast<std::uint32_t>(pool.size());
  item.count = static_cast<std::uint32_t>(pts.size());
  for (const Vec2 p : pts) {
    // A construction line's second point is its direction, not a place on the sheet.
    if (kind != SceneItemKind::ConstructionLine) scene.bounds.add(p);
    pool.push_back(p);
  }
  scene.items.push_back(item);
}

}  // namespace vorn::render
