/*
 * Turns one sheet of a drawing into a flat Scene of items and points. build_scene resolves the
 * options into a BuildContext, picks a plot style table and hands the records of model space or of
 * one layout to a SceneBuilder. A large model space may instead go through build_records_chunked,
 * which builds chunks in parallel and merges them in record order. The vertex and nested record
 * counters are the state these steps share, and they decide where building stops.
 */
#include <algorithm>
#include <cmath>
#include <tbb/parallel_for.h>

#include "clip_items_p.h"
#include "dispatch_p.h"
#include "driver_p.h"
#include "vorn/base/text.h"
#include "vorn/doc/drawing_styles.h"
#include "vorn/doc/extents.h"

namespace vorn::render {
namespace {

const doc::Layout* layout_exact(const doc::Drawing& drawing, std::string_view name) {
  for (const doc::Layout& layout : drawing.layouts)
    if (layout.name == name) return &layout;
  return nullptr;
}

const doc::Layout* layout_any_case(const doc::Drawing& drawing, std::string_view name) {
  if (const doc::Layout* exact = layout_exact(drawing, name)) return exact;
  return drawing.layout_by_name(name);
}

// A positive PDSIZE or a usable given size returns the given one untouched. Otherwise relative
// point figures are measured against the sheet's extents: the larger of the height and a
// thousandth of the width. A sheet 5000 wide and 2 high gives max(2, 5) = 5.
double resolve_point_reference_size(const doc::Drawing& drawing, const doc::Space& sheet, double given) {
  const auto pdsize = header_real(drawing.header, "PDSIZE");
  if (pdsize && std::isfinite(*pdsize) && *pdsize > 0.0) return given;
  const std::int64_t pdmode = header_int(drawing.header, "PDMODE").value_or(0);
  const std::int64_t figure = pdmode & 31;
  // PDMODE 33 has figure 1 but bit 32 set, so it counts as relative; PDMODE 1 has neither and
  // keeps the given size.
  const bool relative = figure == 2 || figure == 3 || figure == 4 || (pdmode & 96) != 0;
  if (!relative || (std::isfinite(given) && given > 0.0)) return given;
  const auto extents = sheet.is_model() ? doc::space_extents(drawing)
                                        : doc::space_extents(drawing, std::string_view(*sheet.layout));
  // Written as a negated test so that NaN extents land here along with empty ones.
  if (!(extents.min_x <= extents.max_x && extents.min_y <= extents.max_y)) return 0.0;
  constexpr double kMax = 1.7976931348623157e308;
  double w = extents.max_x - extents.min_x;
  double h = extents.max_y - extents.min_y;
  if (std::isinf(w)) w = kMax;
  if (std::isinf(h)) h = kMax;
  return std::max(h, w * 0.001);
}

// The options of one build, shared read-only by all its builders, with the
// point reference size resolved against the sheet.
BuildContext scene_build_context(const doc::Drawing& drawing, const doc::Space& sheet,
                                 const SceneOptions& options) {
  BuildContext context{options};
  context.options.point_reference_size =
      resolve_point_reference_size(drawing, sheet, options.point_reference_size);
  context.table_styles_of = &drawing;
  context.table_styles = index_table_styles(drawing);
  return context;
}

// A table passed in the options wins in any mode. Otherwise one is loaded only for mode 0 on a
// layout whose page setup shows plot styles. With null, colours and lineweights pass through
// unchanged.
std::shared_ptr<const doc::PlotStyleTable> scene_plot_style_table(const doc::Drawing& drawing,
                                                                  const doc::Space& sheet,
                                                                  const BuildContext& context, std::uint8_t mode) {
  if (context.options.plot_style_table) return context.options.plot_style_table;
  if (mode != 0 || sheet.is_model()) return nullptr;
  const doc::Layout* layout = drawing.layout_by_name(*sheet.layout);
  if (layout == nullptr || !layout->page_setup.show_plot_styles) return nullptr;
  auto table = drawing.plot_style_table(layout->page_setup.plot_style_table);
  if (!table) return nullptr;
  return std::make_shared<const doc::PlotStyleTable>(std::move(*table));
}

// An underlay whose draw-first byte is set: drawn in the sheet's draw-first pass.
bool is_draw_first_underlay(const doc::Entity& record) {
  const doc::Underlay* underlay = record.get_if<doc::Underlay>();
  return underlay != nullptr && underlay->draw_first != 0;
}

// A sheet has a draw-first pass when one of its underlays that is on has the byte 1.
bool starts_draw_first_pass(const doc::Entity& record) {
  const doc::Underlay* underlay = record.get_if<doc::Underlay>();
  return underlay != nullptr && underlay->draw_first == 1 && underlay->on;
}

// Unpacks the source of items that have no item_layers entry yet. The low 32 bits are the layer
// entry, the high 32 bits a glyph index plus one, with 0 for no glyph: 0x0000000300000005 means
// layer entry 5 and glyph 2. Starting at item_layers.size() keeps that list parallel to items.
void link_viewport_layers(Scene& scene, std::size_t& layered) {
  for (std::size_t i = scene.item_layers.size(); i < scene.items.size(); ++i) {
    SceneItem& item = scene.items[i];
    scene.item_layers.resize(i);
    scene.item_layers.push_back(static_cast<std::uint32_t>(item.source & 0xFFFFFFFFu));
    const std::uint64_t high = item.source >> 32;
    if (high != 0) {
      const std::uint64_t g = high - 1;
      if (g < scene.glyphs.size()) {
        SceneGlyph& glyph = scene.glyphs[g];
        if (glyph.item == kGlyphUnlinked) {
          // The item can stand for the glyph only if its triangles came through whole, with the
          // same point count and the same box. Otherwise the glyph is marked kGlyphNoItem.
          bool ok = item.kind == SceneItemKind::Triangles && item.count == glyph.fill_count;
          if (ok) {
            SceneBounds box;
            for (const Vec2 p : scene.item_points(item)) box.add(p);
            // The tolerance grows with the distance from the origin: at length 1000 it is about
            // 1e-6, which absorbs rounding in large coordinates.
            auto near = [](Vec2 a, Vec2 b) { return distance(a, b) <= (a.length() + 1.0) * 1e-9; };
            ok = near({box.min_x, box.min_y}, glyph.fill_min) && near({box.max_x, box.max_y}, glyph.fill_max);
          }
          glyph.item = ok ? (i < kGlyphNoItem ? static_cast<std::uint32_t>(i) : kGlyphUnlinked) : kGlyphNoItem;
        }
      }
    }
    // The packed value is used up here; elsewhere source holds a record handle, so it must not
    // linger.
    item.source = 0;
  }
  layered = scene.items.size();
}

}  // namespace

// An argument of 8 gives a tolerance of 8 / 800 * 0.5 = 0.005. Below 0.0016 the floor of 1e-6
// takes over, so a tiny scale cannot ask for endlessly fine chords.
SceneOptions SceneOptions::screen(double units_per_pixel) {
  SceneOptions o;
  o.chord_tolerance = std::max(units_per_pixel / 800.0 * 0.5, 1e-6);
  o.vertex_budget = 1'000'000;
  return o;
}

SceneOptions SceneOptions::svg_plot(bool show_transparency) {
  SceneOptions o;
  o.chord_tolerance = 0.001;
  o.vertex_budget = 64'000'000;
  o.show_transparency = show_transparency;
  return o;
}

SceneOptions SceneOptions::plot(double chord_tolerance, bool show_lineweights, bool show_transparency) {
  SceneOptions o;
  o.chord_tolerance = std::max(chord_tolerance, 1e-9);
  o.vertex_budget = 64'000'000;
  o.show_lineweights = show_lineweights;
  o.show_transparency = show_transparency;
  return o;
}

// Decides whether a record may touch the window, erring towards true: one with invalid extents is
// kept, even for an empty window, because nothing proves it lies outside. Touching edges count as
// overlap.
bool record_in_window(const doc::Drawing& drawing, const doc::Entity& record, const Rect& window,
                      doc::BlockSummaryCache& cache) {
  const doc::EntityType type = record.type();
  if (type == doc::EntityType::Ray || type == doc::EntityType::XLine) return true;
  if (type == doc::EntityType::Viewport) return false;
  const auto e = doc::entity_extents(drawing, record, 0, false, cache);
  // Extents that are not finite count as invalid, as the viewport filter says.
  if (!(e.min_x <= e.max_x && e.min_y <= e.max_y) || !std::isfinite(e.min_x) || !std::isfinite(e.max_x) ||
      !std::isfinite(e.min_y) || !std::isfinite(e.max_y))
    return true;
  if (!(window.min_x <= window.max_x)) return false;
  return e.max_x >= window.min_x && e.min_x <= window.max_x && e.max_y >= window.min_y &&
         e.min_y <= window.max_y && window.min_y <= window.max_y;
}

// Runs the given records, in order, into one builder. The summary cache lives for this call alone,
// so parallel chunks share no cache.
void build_chunk_records(SceneBuilder& builder, const doc::Drawing& drawing,
                         std::span<const doc::Entity* const> records, const EntityContext& base_context,
                         const std::optional<Rect>& window) {
  doc::BlockSummaryCache cache;
  for (const doc::Entity* entry : records) {
    const doc::Entity& record = *entry;
    if (window) {
      if (record.type() == doc::EntityType::Viewport) continue;
      if (!record_in_window(drawing, record, *window, cache)) continue;
    }
    EntityContext ctx = base_context;
    // All ones marks a context without a source of its own; items then carry the handle of their
    // record. Any other value stays.
    if (ctx.source == ~std::uint64_t{0}) ctx.source = record.handle.value;
    build_record(builder, ctx, record);
  }
}

// Each chunk is first built in parallel against its own counters, which start at zero. The counts
// are then added up in record order, the chunks that fit are merged, and from the first doubtful
// one on a single serial builder repeats the work against the real counters. The cut at a limit
// therefore does not depend on thread timing.
void build_records_chunked(Scene& result, const BuildContext& context, const doc::Drawing& drawing,
                           const std::vector<const doc::Entity*>& records, const EntityContext& base_context,
                           std::atomic<std::uint64_t>& vertex_counter, std::atomic<std::uint64_t>& nested_counter,
                           std::uint8_t mode, const std::optional<Rect>& window) {
  const std::size_t chunk_count = (records.size() + kChunkSize - 1) / kChunkSize;
  struct ChunkResult {
    Scene scene;
    std::uint64_t vertices = 0;
    std::uint64_t nested = 0;
  };
  auto build_chunk = [&](std::size_t k, SceneBuilder& builder) {
    const std::size_t begin = k * kChunkSize;
    const std::size_t end = std::min(records.size(), begin + kChunkSize);
    build_chunk_records(builder, drawing, std::span(records).subspan(begin, end - begin), base_context, window);
  };
  std::vector<ChunkResult> chunks(chunk_count);
  const std::uint64_t vertices_before = vertex_counter.load();
  const std::uint64_t nested_before = nested_counter.load();
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, chunk_count, 1), [&](const tbb::blocked_range<std::size_t>& range) {
    for (std::size_t k = range.begin(); k != range.end(); ++k) {
      std::atomic<std::uint64_t> local_vertices{0};
      std::atomic<std::uint64_t> local_nested{0};
      SceneBuilder builder(context, drawing, local_vertices, &local_nested, nullptr, mode);
      build_chunk(k, builder);
      // Each index k belongs to one task, so writing to chunks needs no lock.
      chunks[k].scene = std::move(builder.scene);
      chunks[k].vertices = local_vertices.load();
      chunks[k].nested = local_nested.load();
    }
  });
  // Charge the counts in chunk order; the first chunk that could have met a
  // limit is rebuilt with every later chunk against the real counters.
  std::uint64_t vertices = vertices_before;
  std::uint64_t nested = nested_before;
  std::size_t clean = 0;
  const std::uint64_t budget = context.options.vertex_budget;
  for (; clean < chunk_count; ++clean) {
    const ChunkResult& c = chunks[clean];
    // With a budget of 100 and chunks of 40, 50 and 20 vertices the running sums are 40, 90 and
    // 110, so two are kept and the third is rebuilt. Reaching the budget exactly already stops,
    // because charge refuses from then on, whereas exactly kNestedRecordLimit nested records are
    // still accepted.
    if (c.scene.truncated || c.vertices >= budget || vertices + c.vertices >= budget ||
        nested + c.nested > kNestedRecordLimit)
      break;
    vertices += c.vertices;
    nested += c.nested;
  }
  std::size_t items = result.items.size(), points = result.points.size(), fill = result.fill_points.size();
  for (std::size_t k = 0; k < clean; ++k) {
    items += chunks[k].scene.items.size();
    points += chunks[k].scene.points.size();
    fill += chunks[k].scene.fill_points.size();
  }
  result.items.reserve(items);
  result.points.reserve(points);
  result.fill_points.reserve(fill);
  for (std::size_t k = 0; k < clean; ++k) Scene::merge(result, std::move(chunks[k].scene));
  // The counters must hold the totals of the merged chunks before the serial builder starts, or it
  // would grant too much room.
  vertex_counter.store(vertices);
  nested_counter.store(nested);
  if (clean == chunk_count) return;
  chunks.clear();
  SceneBuilder builder(context, drawing, vertex_counter, &nested_counter, nullptr, mode);
  for (std::size_t k = clean; k < chunk_count; ++k) build_chunk(k, builder);
  Scene::merge(result, std::move(builder.scene));
}

// Gives sizes and margins in paper units, with unit as the millimetres in one of them. If no
// layout matches, the default paper is returned.
SheetPaper scene_paper(const doc::Drawing& drawing, std::string_view name) {
  SheetPaper paper;
  const doc::Layout* layout = layout_any_case(drawing, name);
  if (layout == nullptr) return paper;
  const doc::PageSetup& setup = layout->page_setup;
  double unit = 1.0;
  if (setup.paper_units == 0) unit = 25.4;
  else if (setup.paper_units == 2) unit = header_int(drawing.header, "MEASUREMENT").value_or(0) == 1 ? 1.0 : 25.4;
  auto dimension = [](double v, double fallback) {
    if (!(std::isfinite(v) && v > 0.0)) return fallback;
    return std::min(v, 100'000.0);
  };
  const double w = dimension(setup.paper_size[0], 215.9);
  const double h = dimension(setup.paper_size[1], 279.4);
  // The stored order of the sides does not matter, only the rotated flag: 297 by 210 becomes 210
  // by 297 when not rotated and stays 297 by 210 when rotated. With unit 25.4 a side of 215.9 then
  // becomes 8.5.
  Vec2 size = setup.rotated ? Vec2{std::max(w, h), std::min(w, h)} : Vec2{std::min(w, h), std::max(w, h)};
  size = size / unit;
  auto margin = [&](double m) { return (std::isfinite(m) && m >= 0.0 ? m : 0.0) / unit; };
  const double left = margin(setup.margins[0]);
  const double bottom = margin(setup.margins[1]);
  const double right = margin(setup.margins[2]);
  const double top = margin(setup.margins[3]);
  // Margins that meet or cross leave no area, so the whole sheet becomes printable instead.
  if (size.x > left + right && size.y > bottom + top) {
    const Vec2 a{left, bottom};
    const Vec2 b{size.x - right, size.y - top};
    paper.printable_min = {std::min(a.x, b.x), std::min(a.y, b.y)};
    paper.printable_max = {std::max(a.x, b.x), std::max(a.y, b.y)};
  } else {
    paper.printable_min = {std::min(size.x, 0.0), std::min(size.y, 0.0)};
    paper.printable_max = {std::max(size.x, 0.0), std::max(size.y, 0.0)};
  }
  paper.present = true;
  paper.size = size;
  paper.unit_mm = unit;
  return paper;
}

Scene build_scene(const doc::Drawing& drawing, const doc::Space& sheet, const SceneOptions& options,
                  std::uint8_t mode) {
  const BuildContext context = scene_build_context(drawing, sheet, options);
  const auto table = scene_plot_style_table(drawing, sheet, context, mode);
  std::optional<PreparedPlotStyles> prepared;
  if (table) prepared = prepare_plot_styles(drawing, table);
  std::atomic<std::uint64_t> vertex_counter{0};
  // The builder keeps the addresses of context, vertex_counter and prepared, so they are declared
  // before it and outlive it.
  SceneBuilder builder(context, drawing, vertex_counter, nullptr, prepared ? &*prepared : nullptr, mode);

  const doc::ObjectStore* store = &drawing.model;
  if (!sheet.is_model()) {
    builder.scene.paper = scene_paper(drawing, *sheet.layout);
    // The records come only from the layout of exactly that name: a name that
    // matches one only when case is ignored gets that layout's paper, no records.
    const doc::Layout* layout = layout_exact(drawing, *sheet.layout);
    store = layout != nullptr ? &layout->store : nullptr;
  }
  if (store != nullptr) {
    bool draw_first = false;
    for (const doc::SharedEntity& record : *store)
      if (starts_draw_first_pass(*record)) {
        draw_first = true;
        break;
      }
    // The chunked path gives its builders no plot styles and walks the records once, so a prepared
    // table or a draw-first pass rules it out.
    if (mode == 0 && sheet.is_model() && !prepared && store->size() >= kParallelThreshold && !draw_first) {
      std::vector<const doc::Entity*> records;
      records.reserve(store->size());
      for (const doc::SharedEntity& record : *store) records.push_back(record.get());
      std::atomic<std::uint64_t> nested{0};
      EntityContext base = default_entity_context(drawing, ~std::uint64_t{0});
      build_records_chunked(builder.scene, context, drawing, records, base, vertex_counter, nested, mode,
                            std::nullopt);
    } else {
      // One underlay that is on with byte 1 starts the pass, but the pass then takes every
      // underlay with a nonzero byte. The main loop skips the same set, so none is built twice.
      if (draw_first) {
        for (const doc::SharedEntity& record : *store)
          if (is_draw_first_underlay(*record))
            build_record(builder, default_entity_context(drawing, record->handle.value), *record);
      }
      std::size_t viewports = 0;
      std::size_t layered = 0;
      for (const doc::SharedEntity& shared : *store) {
        const doc::Entity& record = *shared;
        if (draw_first && is_draw_first_underlay(record)) continue;
        if (!sheet.is_model() && record.type() == doc::EntityType::Viewport) {
          if (viewports >= kMaxViewportsPerSheet) continue;
          ++viewports;
          build_viewport(builder, drawing, record, *record.get_if<doc::Viewport>());
          if (mode != 0) link_viewport_layers(builder.scene, layered);
          continue;
        }
        build_record(builder, default_entity_context(drawing, record.handle.value), record);
        layered = builder.scene.item_layers.size();
      }
    }
  }
  // Needs the finished items and the paper's unit_mm, so it runs last. Model space gets no paper
  // in this function.
  if (builder.scene.paper.present) Scene::expand_styled_strokes(builder.scene, builder.scene.paper.unit_mm);
  return std::move(builder.scene);
}

}  // namespace vorn::render
