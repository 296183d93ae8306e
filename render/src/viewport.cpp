/*
 * Draws the model through the viewports of a sheet. A viewport is first tested for visibility,
 * then gets a clip shape, either the outline of a linked entity or its own rectangle. The model
 * records near the visible window are built into a separate sub-scene under the viewport's
 * transform, and that sub-scene is clipped and merged into the sheet's builder. The vertex counter
 * is shared with the sheet, and the nested-record count is carried in and added back, so the
 * limits span all viewports.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "clip_items_p.h"
#include "dispatch_p.h"
#include "driver_p.h"
#include "vorn/doc/annotation.h"
#include "vorn/doc/transform.h"
#include "vorn/geom/polyline.h"

namespace vorn::render {
namespace {

constexpr double kMaxDouble = std::numeric_limits<double>::max();

// Millimetres per paper unit for the layout holding the handle. Paper units other than 0 and 1,
// and handles outside any layout, fall back to the MEASUREMENT header, where 1 gives 1.0 and
// anything else, a missing value included, gives 25.4.
double layout_paper_unit_mm(const doc::Drawing& drawing, doc::Handle handle) {
  auto header_rule = [&] { return header_int(drawing.header, "MEASUREMENT").value_or(0) == 1 ? 1.0 : 25.4; };
  if (const auto position = drawing.layout_holding(handle)) {
    const doc::Layout& layout = drawing.layouts[*position];
    if (layout.page_setup.paper_units == 0) return 25.4;
    if (layout.page_setup.paper_units == 1) return 1.0;
  }
  return header_rule();
}

const doc::Entity* find_clip_entity(const doc::Drawing& drawing, doc::Handle handle) {
  if (const doc::Entity* e = drawing.model.find(handle)) return e;
  const auto position = drawing.layout_holding(handle);
  return position ? drawing.layouts[*position].store.find(handle) : nullptr;
}

// The paper box only selects which model records are worth building; the exact cut is made by the
// clip shape at the end. Unusable viewport values make it return with the builder untouched.
void build_viewport_content(SceneBuilder& builder, const doc::Drawing& drawing, const doc::Viewport& viewport,
                            const geom::ClipRect& paper, const ClipShape& clip, double paper_mm) {
  if (builder.scene.nested_records > kNestedRecordLimit - 1) return;
  if (!viewport.on) return;
  auto positive = [](double v) { return std::isfinite(v) && v > 0.0; };
  if (!positive(viewport.width) || !positive(viewport.height) || !positive(viewport.view_height)) return;
  if (!std::isfinite(viewport.center.x) || !std::isfinite(viewport.center.y) || !std::isfinite(viewport.center.z) ||
      !viewport.view_center.is_finite())
    return;
  const double scale = viewport.height / viewport.view_height;
  // Two positive finite operands can still divide to zero or infinity, and the scale is used as a
  // divisor below.
  if (!positive(scale)) return;
  const double twist = std::isfinite(viewport.twist) ? viewport.twist : 0.0;
  const double c = std::cos(twist);
  const double s = std::sin(twist);
  const Vec2 centre{viewport.center.x, viewport.center.y};
  const Vec2 vc = viewport.view_center;
  const Affine2 transform = doc::viewport_transform(viewport);
  // The box of the paper corners mapped back to model space. A corner that
  // overflows to infinity under a tiny scale still widens the box.
  Rect window{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
              -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  const Vec2 corners[4] = {{paper.min_x, paper.min_y}, {paper.max_x, paper.min_y}, {paper.max_x, paper.max_y},
                           {paper.min_x, paper.max_y}};
  for (const Vec2 p : corners) {
    const Vec2 d = p - centre;
    // Undoes the viewport transform: subtract the centre, rotate by minus the twist, divide by the
    // scale, add the view centre. With no twist, scale 0.2, centre (100, 100) and view centre (0,
    // 0), the corner (200, 150) maps to (500, 250).
    const Vec2 q = Vec2{c * d.x + s * d.y, -s * d.x + c * d.y} / scale + vc;
    // Four separate comparisons rather than min and max: a NaN coordinate fails them and leaves
    // the box as it was.
    if (q.x < window.min_x) window.min_x = q.x;
    if (q.x > window.max_x) window.max_x = q.x;
    if (q.y < window.min_y) window.min_y = q.y;
    if (q.y > window.max_y) window.max_y = q.y;
  }
  Rect model_window = window;
  if (window.valid()) {
    auto span = [](double lo, double hi) {
      const double d = hi - lo;
      // Two finite ends can lie so far apart that their difference overflows. Using the largest
      // double instead keeps the margin finite.
      return std::isinf(d) && std::isfinite(lo) && std::isfinite(hi) ? kMaxDouble : d;
    };
    // The margin is 5% of the longer side and is added on all four sides, so a window of 1000 by
    // 500 grows by 50 each way and records just outside the exact edge are still built.
    const double grow = 0.05 * std::max(span(window.min_x, window.max_x), span(window.min_y, window.max_y));
    model_window = {window.min_x - grow, window.min_y - grow, window.max_x + grow, window.max_y + grow};
  }
  // Unless PSLTSCALE is 0, dash lengths are multiplied by the inverse of the viewport scale, which
  // cancels it on the sheet: at scale 0.2 the factor is 5, and 5 * 0.2 = 1.
  const double linetype_factor = header_int(drawing.header, "PSLTSCALE").value_or(1) != 0 ? 1.0 / scale : 1.0;
  EntityContext context = default_entity_context(drawing, 0);
  // The ratio is used whether or not the viewport names a known scale.
  const double f = doc::viewport_annotation_ratio(drawing, viewport).second;
  const double inverse = 1.0 / scale;
  // The annotation scale is set only if the ratio differs from the inverse scale by more than one
  // part in 1e9. At scale 0.02 the inverse is 50, so a ratio of 50 changes nothing and a ratio of
  // 100 is stored.
  if (positive(f) && std::fabs(f - inverse) > std::max({f, inverse, 1e-12}) * 1e-9)
    context.annotation_scale = f;
  // The context keeps pointers into this object, so it has to outlive all the record building
  // below.
  const ViewportLayers layers = ViewportLayers::of(viewport.frozen_layers, viewport.color_overrides);
  context.frozen_layers = &layers.frozen;
  context.layer_colors = &layers.colors;
  context.transform = transform;
  context.linetype_scale = linetype_factor;

  // Starts from the sheet's count, so records already spent by earlier viewports count against the
  // same limit.
  std::atomic<std::uint64_t> nested{builder.scene.nested_records};
  SceneBuilder sub(*builder.context, drawing, *builder.vertex_counter, &nested, builder.plot_styles, builder.mode);
  const doc::ObjectStore& model = drawing.model;
  // The chunked path is taken only for large models without plot styles in mode 0. Both paths
  // receive the same context and window, so a change to the filtering has to be made in both.
  if (builder.plot_styles == nullptr && builder.mode == 0 && model.size() >= kParallelThreshold) {
    std::vector<const doc::Entity*> records;
    records.reserve(model.size());
    for (const doc::SharedEntity& record : model) records.push_back(record.get());
    build_records_chunked(sub.scene, *builder.context, drawing, records, context, *builder.vertex_counter, nested,
                          builder.mode, model_window);
  } else {
    doc::BlockSummaryCache cache;
    for (const doc::SharedEntity& shared : model) {
      if (!record_in_window(drawing, *shared, model_window, cache)) continue;
      build_record(sub, context, *shared);
    }
  }
  // Clipping needs the glyphs' triangles.
  Scene::place_glyph_fills(sub.scene);
  // Glyph references travel in the item's source word until the sheet links them.
  std::vector<SceneGlyph> glyphs = std::move(sub.scene.glyphs);
  sub.scene.glyphs.clear();
  for (SceneGlyph& glyph : glyphs) {
    const std::uint64_t parent_count = builder.scene.glyphs.size();
    if (glyph.item < sub.scene.items.size() && parent_count < kGlyphNoItem) {
      // The upper 32 bits of the source word hold the glyph's index in the sheet's list plus one,
      // so zero there still means no glyph. If the sheet already holds 5 glyphs, the next one is
      // stored as 6. The lower 32 bits keep the original source.
      sub.scene.items[glyph.item].source |= (parent_count + 1) << 32;
      // The index into the sub-scene's items means nothing in the sheet's scene, so it is replaced
      // by a marker.
      glyph.item = kGlyphUnlinked;
      builder.scene.glyphs.push_back(std::move(glyph));
    }
  }
  // Runs before the merge so that the clip cuts the expanded strokes.
  Scene::expand_styled_strokes(sub.scene, paper_mm);
  const std::uint64_t sum = builder.scene.nested_records + sub.scene.nested_records;
  // An unsigned sum smaller than one of its operands has wrapped. It saturates at the maximum,
  // because a wrapped count would fall back under the limit tested on entry.
  builder.scene.nested_records = sum < builder.scene.nested_records ? ~std::uint64_t{0} : sum;
  builder.scene.truncated = builder.scene.truncated || sub.scene.truncated;
  merge_clipped_subscene(builder, sub.scene, clip);
}

}  // namespace

// Flattens a closed entity to a ring in the x-y plane. Open curves, unusable sizes and other
// entity kinds give nullopt, which makes the viewport fall back to its rectangle.
std::optional<std::vector<Vec2>> clip_ring_from_entity(const doc::Entity& entity) {
  std::vector<Vec2> ring;
  if (const auto* circle = entity.get_if<doc::Circle>()) {
    const double r = circle->radius;
    if (!(std::isfinite(r) && r > 0.0)) return std::nullopt;
    std::uint64_t n = 1;
    if (r > 1e-9) {
      const double tol = std::max(0.002 * r, 1e-6 * r);
      // The tolerance is proportional to the radius, so the count hardly depends on size:
      // acos(0.998) = 0.0633, and 2pi / 0.1265 = 49.7 gives 50 chords.
      const double a = std::acos(std::clamp(1.0 - std::min(r, tol) / r, -1.0, 1.0));
      if (2.0 * a > 1e-6) {
        const double k = std::ceil(geom::kTwoPi / (2.0 * a));
        n = k < 1.0 ? 1 : (k > 4096.0 ? 4096 : static_cast<std::uint64_t>(k));
      } else {
        n = 4096;
      }
    }
    for (std::uint64_t i = 0; i <= n; ++i) {
      const double t = geom::kTwoPi * static_cast<double>(i) / static_cast<double>(n);
      ring.push_back({circle->center.x + r * std::cos(t), circle->center.y + r * std::sin(t)});
    }
  } else if (const auto* ellipse = entity.get_if<doc::Ellipse>()) {
    double sweep = std::fmod(ellipse->end_param - ellipse->start_param, geom::kTwoPi);
    if (sweep < 0.0) sweep += geom::kTwoPi;
    // A whole turn from 0 to 2pi leaves a remainder of 0, so a sweep near zero counts as full, as
    // does one just short of 2pi or a non-finite one. Half an ellipse is rejected.
    const bool full = !std::isfinite(sweep) || sweep <= 1e-9 || std::fabs(sweep - geom::kTwoPi) <= 1e-9;
    const double major = std::hypot(ellipse->major_axis.x, ellipse->major_axis.y);
    if (!full || !(std::isfinite(major) && major > 0.0) || !(std::isfinite(ellipse->ratio) && ellipse->ratio > 0.0))
      return std::nullopt;
    const geom::Ellipse2 e{{ellipse->center.x, ellipse->center.y},
                           {ellipse->major_axis.x, ellipse->major_axis.y},
                           ellipse->ratio,
                           0.0,
                           geom::kTwoPi};
    // The tolerance is 0.2% of the shorter half axis: a major half axis of 10 with ratio 0.5 gives
    // 0.01. For ratios above 1 the major axis vector is the shorter one.
    geom::ellipse_arc_to_points(e, ring, std::min(ellipse->ratio, 1.0) * major * 0.002);
  } else if (const auto* lw = entity.get_if<doc::LwPolyline>()) {
    const auto& v = lw->vertices;
    if (v.size() > 1'000'000 || v.empty()) return std::nullopt;
    // A polyline without the closed flag still qualifies when its first and last vertices
    // coincide.
    const bool closed = lw->closed || std::hypot(v.front().x - v.back().x, v.front().y - v.back().y) <= 1e-9;
    if (!closed) return std::nullopt;
    const auto extents = geom::polyline_extents(v, true);
    // One thousandth of the longer side, so an outline of 200 by 50 is flattened to within 0.2.
    // The floor covers outlines with no extent.
    const double tol = std::max(std::max(extents.max_x - extents.min_x, extents.max_y - extents.min_y) * 0.001, 1e-9);
    std::uint64_t budget = kFlattenBudget;
    ring = geom::polyline_to_points(v, true, std::isfinite(tol) ? tol : 1e-9, budget);
  } else if (const auto* poly = entity.get_if<doc::Polyline3d>()) {
    const auto& v = poly->vertices;
    if (v.empty()) return std::nullopt;
    const bool closed = poly->closed || std::hypot(v.front().x - v.back().x, v.front().y - v.back().y) <= 1e-9;
    if (!closed) return std::nullopt;
    // The edges are taken as straight and z is dropped, so no flattening tolerance is needed here.
    for (std::size_t i = 0; i < v.size() && i < 1'000'000; ++i) ring.push_back({v[i].x, v[i].y});
  } else if (const auto* spline = entity.get_if<doc::Spline>()) {
    // Bounds the work before tessellating, whose cost grows with the control points, knots and
    // degree.
    if (spline->control_points.size() > 100'000 || spline->knots.size() > 100'000 || spline->degree > 64)
      return std::nullopt;
    SceneBounds b;
    for (const auto& p : spline->control_points) b.add({p.x, p.y});
    const double tol = b.valid() ? std::max(std::max(b.max_x - b.min_x, b.max_y - b.min_y) * 0.001, 1e-9) : 1e-9;
    ring = spline->tessellate(std::isfinite(tol) ? tol : 1e-9);
    if (ring.empty()) return std::nullopt;
    // Closure is tested on the tessellated ends, since a spline need not pass through its first
    // and last control points.
    if (!spline->closed && distance(ring.front(), ring.back()) > 1e-9) return std::nullopt;
  } else {
    return std::nullopt;
  }
  return geom::sanitize_clip_ring(std::move(ring));
}

// The region cut out by the viewport's linked clip entity, in sheet coordinates. A missing link, a
// link to the viewport itself, an unknown handle or an unusable outline gives nullopt.
std::optional<geom::ClipRegion> viewport_clip_region(const doc::Drawing& drawing, doc::Handle viewport_handle,
                                                     const doc::Viewport& viewport) {
  if (!viewport.clip_entity || *viewport.clip_entity == viewport_handle) return std::nullopt;
  const doc::Entity* clip = find_clip_entity(drawing, *viewport.clip_entity);
  if (clip == nullptr) return std::nullopt;
  auto ring = clip_ring_from_entity(*clip);
  if (!ring) return std::nullopt;
  return geom::build_clip_region(*ring);
}

void build_viewport(SceneBuilder& builder, const doc::Drawing& drawing, const doc::Entity& record,
                    const doc::Viewport& viewport) {
  if (viewport.id == 1) return;
  if (!record.common.visible) return;
  if (!drawing.hidden_handles.empty() && drawing.hidden_handles.count(record.handle) != 0) return;
  // A layer name that the drawing does not know does not hide the viewport.
  if (const auto layer = drawing.layer_index(record.common.layer); layer && drawing.layers[*layer].frozen)
    return;
  const std::optional<geom::ClipRegion> region = viewport_clip_region(drawing, record.handle, viewport);
  // The viewport's own record is drawn only when no clip region replaces its rectangle. This comes
  // before the skip test below, so a viewport whose content is skipped still shows its record.
  if (!region) build_record(builder, default_entity_context(drawing, record.handle.value), record);
  if (builder.options().skip_viewport_content && *builder.options().skip_viewport_content == record.handle) return;
  const double paper_mm = layout_paper_unit_mm(drawing, record.handle);
  if (!region) {
    auto positive = [](double v) { return std::isfinite(v) && v > 0.0; };
    // The content builder repeats these tests, but the rectangle computed next already needs
    // finite numbers.
    if (!positive(viewport.width) || !positive(viewport.height) || !std::isfinite(viewport.center.x) ||
        !std::isfinite(viewport.center.y) || !std::isfinite(viewport.center.z))
      return;
    const double hw = viewport.width / 2.0;
    const double hh = viewport.height / 2.0;
    const geom::ClipRect paper{std::min(viewport.center.x - hw, viewport.center.x + hw),
                               std::min(viewport.center.y - hh, viewport.center.y + hh),
                               std::max(viewport.center.x - hw, viewport.center.x + hw),
                               std::max(viewport.center.y - hh, viewport.center.y + hh)};
    build_viewport_content(builder, drawing, viewport, paper, ClipShape{paper}, paper_mm);
    return;
  }
  // The clip shape points at the local region, so it must not be kept beyond this call.
  build_viewport_content(builder, drawing, viewport, region->bounds, ClipShape{ClipInside{&*region}}, paper_mm);
}

}  // namespace vorn::render
