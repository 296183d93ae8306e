/*
 * Turns one document record into scene items, appended through a shared SceneBuilder. build_record
 * refuses records that must not be drawn, selects the plot style, calls build_entity and then
 * numbers the new items by layer. build_entity settles annotation scale, style, transparency,
 * tolerance and pattern into an EntityDraw, then switches on the entity type to a drawing
 * function. Those functions push geometry in entity coordinates, and the context carries the
 * transform. Transparency and plot style live in the builder and are shared with nested records,
 * so build_record saves them before the call and restores them after it.
 */
#include <algorithm>
#include <cmath>

#include "dispatch_p.h"
#include "image_pixels_p.h"
#include "text_p.h"
#include "vorn/base/text.h"
#include "vorn/doc/annotation.h"
#include "vorn/doc/curves.h"
#include "vorn/doc/extents.h"
#include "vorn/doc/ole_frame.h"
#include "vorn/geom/even_odd_fill.h"
#include "vorn/geom/polyline.h"

namespace vorn::render {
namespace {

// A record on layer "0" inside a block takes the layer handed down in block_layer; other names are
// used as they stand. kNoLayer is the sentinel, so an index at or above it is reported as no layer
// instead of being narrowed to a wrong 32-bit number.
std::uint32_t layer_number(const EntityContext& context, const doc::Entity& record) {
  std::string_view name = record.common.layer;
  if (name == "0" && context.block_layer) name = *context.block_layer;
  const auto index = context.drawing->layer_index(name);
  if (!index || *index >= kNoLayer) return kNoLayer;
  return static_cast<std::uint32_t>(*index);
}

// The empty test spares the lookup in drawings that hide nothing.
bool hidden_record(const doc::Drawing& drawing, doc::Handle handle) {
  return !drawing.hidden_handles.empty() && drawing.hidden_handles.count(handle) != 0;
}

// Common path for kinds that reduce to outline curves. Lines, circles, ellipses and splines are
// flattened within draw.tolerance and go through the linetype drawer; points, construction lines
// and filled polygons go straight to the builder. The points vector is reused and cleared first,
// so no curve inherits the vertices of the one before.
void draw_curve_path(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                     const EntityDraw& draw) {
  const auto curves = doc::Entity::curves(entity);
  std::vector<Vec2> points;
  for (const doc::OutlineCurve& curve : curves) {
    points.clear();
    if (const auto* segment = std::get_if<geom::PolylineSegment>(&curve)) {
      geom::segment_to_points(*segment, points, draw.tolerance);
      draw_polyline_with_linetype(draw.bundle, builder, points, DashMode::Open, 0.0);
    } else if (const auto* circle = std::get_if<doc::OutlineCircle>(&curve)) {
      // A chord spanning angle a strays r * (1 - cos(a / 2)) from the circle, so the widest
      // allowed angle is 2 * acos(1 - e / r). With r = 100 and a tolerance of 0.01 that is about
      // 0.0283 rad, or 222.1 steps, rounded up to 223.
      const double r = std::fabs(circle->radius);
      std::uint64_t n = 1;
      if (std::isfinite(r) && r > 1e-9) {
        // The floor of one millionth of the radius bounds the work for huge circles or tiny
        // tolerances at about 2222 segments. A tolerance at or above the radius gives x = 0 and so
        // just two segments.
        const double e = std::max(draw.tolerance, r * 1e-6);
        const double x = std::clamp(1.0 - std::min(r, e) / r, -1.0, 1.0);
        const double angle = 2.0 * std::acos(x);
        if (angle <= 1e-6) {
          n = 4096;
        } else {
          const double c = std::ceil(geom::kTwoPi / angle);
          n = c < 1.0 ? 1 : (c > 4096.0 ? 4096 : static_cast<std::uint64_t>(c));
        }
      }
      // One point more than there are segments: the last angle is a full turn and comes back to
      // the start.
      points.reserve(n + 1);
      for (std::uint64_t i = 0; i <= n; ++i) {
        const double a = geom::kTwoPi * static_cast<double>(i) / static_cast<double>(n);
        points.push_back({circle->center.x + r * std::cos(a), circle->center.y + r * std::sin(a)});
      }
      draw_polyline_with_linetype(draw.bundle, builder, points, DashMode::Closed, 0.0);
    } else if (const auto* ellipse = std::get_if<doc::OutlineEllipse>(&curve)) {
      const geom::Ellipse2 e{ellipse->center, ellipse->major_axis, ellipse->ratio, ellipse->start_param,
                             ellipse->end_param};
      geom::ellipse_arc_to_points(e, points, draw.tolerance);
      // The parameters may run through zero: from 3*pi/2 to pi/2 the difference is -pi, which
      // wraps to an open sweep of pi. A full ellipse from 0 to 2*pi leaves a remainder of 0, so a
      // zero sweep has to count as closed, not as empty. A non-finite sweep is handled the same
      // way.
      double sweep = std::fmod(ellipse->end_param - ellipse->start_param, geom::kTwoPi);
      if (sweep < 0.0) sweep += geom::kTwoPi;
      if (!std::isfinite(sweep)) sweep = 0.0;
      const bool closed = sweep <= 1e-9 || std::fabs(sweep - geom::kTwoPi) <= 1e-9;
      draw_polyline_with_linetype(draw.bundle, builder, points, closed ? DashMode::Closed : DashMode::Open, 0.0);
    } else if (const auto* spline = std::get_if<geom::BSpline>(&curve)) {
      points = spline->tessellate(draw.tolerance);
      draw_polyline_with_linetype(draw.bundle, builder, points, DashMode::Open, 0.0);
    } else if (const auto* point = std::get_if<doc::OutlinePoint>(&curve)) {
      builder.push_point(context, draw.style.color, point->point);
    } else if (const auto* ray = std::get_if<doc::OutlineRay>(&curve)) {
      builder.push_construction_line(context, draw.style.color, ray->one_sided ? 1 : 0, ray->base, ray->direction);
    } else if (const auto* polygon = std::get_if<doc::OutlinePolygon>(&curve)) {
      // The polygon is one ring under the even-odd rule, so areas it covers twice stay empty.
      // Unlike SOLID and WIPEOUT fills, this one does not depend on the fill_areas option.
      const std::vector<std::vector<Vec2>> rings{polygon->points};
      const auto triangles = geom::fill_rings_even_odd(rings);
      builder.push_triangles(context.source, draw.style.color, triangles, context.transform);
    }
  }
}

// The third and fourth corners are stored crosswise, so the ring runs 1, 2, 4, 3. For (0,0),
// (1,0), (0,1), (1,1) the two triangles are the halves of the unit square; joining the corners in
// stored order would give a bow tie.
void draw_solid(SceneBuilder& builder, const EntityContext& context, const std::array<geom::Point3, 4>& corners,
                const EntityDraw& draw) {
  const Vec2 p1{corners[0].x, corners[0].y};
  const Vec2 p2{corners[1].x, corners[1].y};
  const Vec2 p3{corners[2].x, corners[2].y};
  const Vec2 p4{corners[3].x, corners[3].y};
  // A header without FILLMODE counts as filling; an explicit 0, or fill_areas being off, falls
  // back to the outline.
  const auto fillmode = header_int(context.drawing->header, "FILLMODE");
  if (builder.options().fill_areas && !(fillmode && *fillmode == 0)) {
    const Vec2 tris[6] = {p1, p2, p4, p1, p4, p3};
    builder.push_triangles(context.source, draw.style.color, tris, context.transform);
    return;
  }
  const Vec2 outline[5] = {p1, p2, p4, p3, p1};
  builder.push_budgeted_polyline(context, draw.style.color, outline, draw.lineweight);
}

void draw_wipeout(SceneBuilder& builder, const EntityContext& context, const doc::Wipeout& wipeout,
                  const EntityDraw& draw) {
  if (builder.options().fill_areas) {
    const std::vector<std::vector<Vec2>> rings{wipeout.outline};
    const auto triangles = geom::fill_rings_even_odd(rings);
    // Only a successful push may be re-marked as a mask. After a failed one the last item would
    // belong to something drawn earlier, or there would be no item at all.
    if (builder.push_triangles(context.source, draw.style.color, triangles, context.transform))
      builder.scene.items.back().kind = SceneItemKind::Mask;
  }
  // A value of 0 drops the frame, 2 drops it in mode 1 only, and a missing variable or another
  // value draws it. The mask pushed above is not affected.
  const auto frame = header_int(context.drawing->header, "WIPEOUTFRAME");
  if (frame && (*frame == 0 || (*frame == 2 && builder.mode == 1))) return;
  const auto ring = doc::close_polyline_points(wipeout.outline);
  builder.push_budgeted_polyline(context, draw.style.color, ring, draw.lineweight);
}

// u and v are the steps of one pixel: a size of 200 x 100 with u = (0.5, 0) and v = (0, 0.5) spans
// 100 x 50 units from the insertion point. The frame is drawn with or without pixels, and two
// diagonals mark an image whose pixels could not be drawn.
void draw_image(SceneBuilder& builder, const EntityContext& context, const doc::Image& image,
                const EntityDraw& draw) {
  const Vec2 o{image.insertion.x, image.insertion.y};
  const Vec2 u{image.u.x, image.u.y};
  const Vec2 v{image.v.x, image.v.y};
  const Vec2 p0 = o;
  const Vec2 p1 = o + u * image.size.x;
  const Vec2 p2 = o + u * image.size.x + v * image.size.y;
  const Vec2 p3 = o + v * image.size.y;
  bool drawn = false;
  // The import keeps only the definition's file path on the entity (no decoded pixels), so the pixels come from that file.
  if (image.display_flags & 1u) {
    ImagePixelsResult found = image_file_pixels(image.image, builder.options().image_folder);
    // An empty path adds no warning, and neither does an image whose lowest display flag is clear,
    // yet both still get the crossed frame.
    if (found.pixels) drawn = builder.push_image(context, draw.style.color, image, std::move(found.pixels));
    else if (!image.image.empty()) builder.scene.add_warning(std::move(found.notice));
  }
  const Vec2 frame[5] = {p0, p1, p2, p3, p0};
  builder.push_budgeted_polyline(context, draw.style.color, frame, draw.lineweight);
  if (!drawn) {
    const Vec2 d1[2] = {p0, p2};
    const Vec2 d2[2] = {p1, p3};
    builder.push_budgeted_polyline(context, draw.style.color, d1, draw.lineweight);
    builder.push_budgeted_polyline(context, draw.style.color, d2, draw.lineweight);
  }
}

// A solid fill takes the hatch route as an equivalent hatch. Otherwise just the boundary loops are
// drawn, as plain polylines without the linetype.
void draw_mpolygon(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                   const doc::MPolygon& mpolygon, const EntityDraw& draw) {
  if (mpolygon.solid) {
    const doc::Hatch hatch = doc::mpolygon_as_hatch(mpolygon);
    build_hatch(builder, context, entity, hatch, draw);
    return;
  }
  for (const doc::BoundaryLoop& loop : mpolygon.loops) {
    // The budget starts afresh for each loop, so a heavy loop cannot use up the allowance of those
    // after it.
    std::uint64_t budget = kFlattenBudget;
    const auto points = geom::polyline_to_points(loop.vertices, true, draw.tolerance, budget);
    builder.push_budgeted_polyline(context, draw.style.color, points, draw.lineweight);
  }
}

// The first source that applies ends the work: nested records, then the rectangle of an OLE frame,
// then the entity's own curves. An OLE frame without readable corners therefore draws nothing and
// does not fall through to the curves.
void draw_other_entity(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                       const doc::Unsupported& other, const EntityDraw& draw) {
  if (!other.children.empty()) {
    build_embedded_records(builder, context, entity, other.children, draw.own_transparency);
    return;
  }
  if (doc::is_ole_frame(other.type_name)) {
    // Corners from the kept 10/20 and 11/21 groups: a frame without nested entities has no curves.
    const auto corners = doc::scan_tags_skipping_brace_groups(other.groups);
    if (!corners) return;
    // Collecting the corners in a box puts them in order, so any two opposite corners give the
    // same rectangle.
    SceneBounds box;
    box.add(Vec2{(*corners)[0].second, (*corners)[1].second});
    box.add(Vec2{(*corners)[2].second, (*corners)[3].second});
    if (!box.valid()) return;
    const Vec2 rect[5] = {{box.min_x, box.min_y}, {box.max_x, box.min_y}, {box.max_x, box.max_y},
                          {box.min_x, box.max_y}, {box.min_x, box.min_y}};
    builder.push_budgeted_polyline(context, draw.style.color, rect, draw.lineweight);
    return;
  }
  draw_curve_path(builder, context, entity, draw);
}

// Kinds outside this list pass the annotation gate of build_entity untouched, even when they carry
// annotation scales.
bool annotative_kind(doc::EntityType type) {
  using T = doc::EntityType;
  return type == T::Text || type == T::MText || type == T::Insert || type == T::Dimension ||
         type == T::MultiLeader || type == T::Hatch;
}

}  // namespace

// The context keeps the address of the drawing, which must therefore outlive it.
EntityContext default_entity_context(const doc::Drawing& drawing, std::uint64_t source) {
  EntityContext context;
  context.drawing = &drawing;
  context.source = source;
  return context;
}

// Hidden records and cancelled builds return silently, whereas a spent budget marks the scene as
// truncated. The hidden test comes first, so a record that would not be drawn anyway cannot set
// that mark.
void build_record(SceneBuilder& builder, const EntityContext& context, const doc::Entity& record) {
  if (hidden_record(*context.drawing, record.handle)) return;
  const auto& cancel = builder.options().cancel;
  // Relaxed order is enough: the flag is merely polled, and no other data is read on the strength
  // of it.
  if (cancel && cancel->load(std::memory_order_relaxed)) return;
  if (builder.budget_spent()) {
    builder.scene.truncated = true;
    return;
  }
  // When this record is nested, the enclosing one may push more items afterwards, and those need
  // its own values back.
  const bool saved_known = builder.plot_style_known;
  const std::uint64_t saved_index = builder.plot_style_index;
  const std::uint8_t saved_transparency = builder.transparency;
  if (builder.plot_styles != nullptr) {
    const auto [known, index] = entity_plot_style(*builder.plot_styles, context, record.common);
    builder.plot_style_known = known;
    builder.plot_style_index = index;
  } else {
    builder.plot_style_known = false;
  }
  const std::size_t items_before = builder.scene.items.size();
  build_entity(builder, context, record);
  builder.plot_style_known = saved_known;
  builder.plot_style_index = saved_index;
  builder.transparency = saved_transparency;
  // item_layers runs parallel to items. Nested records that passed through here have numbered
  // their own items, so the enclosing record fills just the unnumbered tail. With 15 items of
  // which nested records numbered the first 12, items 12 to 14 get this layer.
  if (builder.mode == 1 && builder.scene.items.size() > builder.scene.item_layers.size()) {
    const std::uint32_t number = layer_number(context, record);
    if (context.source == 0) {
      // Without a source handle an item carries its layer number as source. Starting at the larger
      // count leaves alone what nested records have set.
      for (std::size_t i = std::max(items_before, builder.scene.item_layers.size()); i < builder.scene.items.size(); ++i)
        builder.scene.items[i].source = number;
    }
    builder.scene.item_layers.resize(builder.scene.items.size(), number);
  }
}

void build_entity(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity) {
  const doc::Drawing& drawing = *context.drawing;
  const doc::EntityType type = entity.type();
  if (context.depth == 0 && !entity.common.annotation_scales().empty() && annotative_kind(type)) {
    enum class Verdict { Show, Scaled, Hide } verdict = Verdict::Show;
    double scale = 1.0;
    // A record with a source is judged by the drawing's own visibility test. With source 0 the
    // scale comes from the context and is matched against the entity's list here.
    if (context.source != 0) {
      const auto [visibility, ratio] = doc::is_hidden_by_annotation_scale(drawing, entity);
      if (visibility == doc::AnnotationVisibility::Hidden) verdict = Verdict::Hide;
      else if (visibility == doc::AnnotationVisibility::Shown) {
        verdict = Verdict::Scaled;
        scale = ratio;
      }
    } else {
      // Without an explicit annotation scale the context's scale is inverted: a context scaling by
      // 0.02 gives s = 50, which matches an entry of ratio 50. The comparison below is relative,
      // here 50 * 1e-9, so rounding in the division does not lose the match.
      const double s = context.annotation_scale ? *context.annotation_scale : 1.0 / context.scale();
      const auto all = header_int(drawing.header, "ANNOALLVISIBLE");
      const bool all_visible = !all || *all != 0;
      bool matched = false;
      for (const doc::AnnoScale& entry : entity.common.annotation_scales()) {
        const double ratio = doc::anno_scale_ratio(entry);
        // A NaN scale borrows the entry's own ratio, so the first entry with a finite ratio
        // matches and is then drawn at scale 1.0.
        const double sv = std::isnan(s) ? ratio : s;
        if (std::fabs(ratio - sv) <= std::max({ratio, std::fabs(sv), 1e-12}) * 1e-9) {
          matched = true;
          verdict = Verdict::Scaled;
          scale = std::isfinite(s) && s > 0.0 ? s : 1.0;
          break;
        }
      }
      if (!matched) {
        // With no matching entry, ANNOALLVISIBLE decides: nonzero or absent shows the entity at
        // its first listed scale, 0 hides it. front() is valid because the gate requires a
        // non-empty list.
        if (all_visible) {
          verdict = Verdict::Scaled;
          scale = doc::anno_scale_ratio(entity.common.annotation_scales().front());
        } else {
          verdict = Verdict::Hide;
        }
      }
    }
    if (verdict == Verdict::Hide) return;
    if (verdict == Verdict::Scaled) {
      doc::Entity copy = doc::annotation_scaled_entity(entity, scale);
      // The list must be emptied before the recursive call, otherwise the gate would take the copy
      // in again and the recursion would not end.
      copy.common.set_annotation_scales({});
      build_entity(builder, context, copy);
      return;
    }
  }

  EntityDraw draw;
  draw.style = entity_display_style(context, entity.common, builder.mode);
  if (!draw.style.visible) return;
  const SceneOptions& options = builder.options();
  std::uint8_t own = 0;
  if (options.show_transparency) {
    switch (entity.common.transparency.kind) {
      case doc::Transparency::Kind::ByLayer: own = draw.style.layer_transparency; break;
      case doc::Transparency::Kind::ByBlock: own = context.block_transparency; break;
      case doc::Transparency::Kind::Percent: own = entity.common.transparency.percent; break;
    }
    // The cap applies to the entity's own value; the locked-layer fade below is not capped here.
    own = std::min<std::uint8_t>(own, 90);
  }
  draw.own_transparency = own;
  // The stronger value wins instead of the sum: an own 30 with a fade of 50 gives 50.
  builder.transparency = options.fade_locked_layers ? std::max(own, draw.style.locked_fade) : own;
  // A null pattern draws continuous. A plot style can force that or put its own pattern in place;
  // other kinds leave the entity's linetype.
  draw.pattern = draw.style.linetype;
  if (builder.plot_styles != nullptr) {
    if (const PlotLinetype* override_lt = builder.plot_style_linetype(draw.style.color)) {
      if (override_lt->kind == PlotLinetype::Kind::Solid) draw.pattern = nullptr;
      else if (override_lt->kind == PlotLinetype::Kind::Pattern) draw.pattern = &override_lt->linetype;
    }
  }
  // Curves are flattened before the transform, so the tolerance is divided by its scale: 0.01
  // under a scale of 10 becomes 0.001 here and grows back to 0.01 in the scene.
  draw.tolerance = options.chord_tolerance / context.scale();
  draw.lineweight = options.show_lineweights ? draw.style.lineweight : 0.0f;
  // This has to follow the pattern and lineweight decisions, because it takes their final values.
  // It also points at the context, so it must not be kept beyond the context's life.
  draw.bundle = LinetypeBundle{draw.pattern, &context, draw.style.linetype_scale, draw.style.color, draw.lineweight};

  using T = doc::EntityType;
  // The cases dereference get_if untested, relying on type() to agree with the payload the entity
  // holds.
  switch (type) {
    case T::Line:
    case T::Circle:
    case T::Arc:
    case T::Ellipse:
    case T::Polyline3d:
    case T::Spline:
    case T::Helix:
    case T::Ray:
    case T::XLine:
    case T::Face3d:
    case T::PolyfaceMesh:
    case T::Region:
    case T::Viewport:
      draw_curve_path(builder, context, entity, draw);
      break;
    case T::Point:
      draw_point(builder, context, *entity.get_if<doc::Point>(), draw);
      break;
    case T::LwPolyline:
      draw_lwpolyline(builder, context, entity, *entity.get_if<doc::LwPolyline>(), draw);
      break;
    case T::Text: {
      if (!options.draw_text) break;
      const doc::Text& text = *entity.get_if<doc::Text>();
      // Text marked annotative through its xdata is laid out unrotated. The rotation is cleared on
      // a copy because the record itself is const.
      if (text.rotation != 0.0 && doc::is_annotative_by_xdata(entity.common)) {
        doc::Text copy = text;
        copy.rotation = 0.0;
        Scene::add_text(builder, context, draw.style.color,
                        layout_text_with_fields(drawing, entity.handle, copy, copy.text), draw.lineweight);
      } else {
        Scene::add_text(builder, context, draw.style.color,
                        layout_text_with_fields(drawing, entity.handle, text, text.text), draw.lineweight);
      }
      break;
    }
    case T::MText: {
      if (!options.draw_text) break;
      const doc::MText& mtext = *entity.get_if<doc::MText>();
      if (mtext.rotation != 0.0 && doc::is_annotative_by_xdata(entity.common)) {
        doc::MTextData copy = mtext;
        copy.rotation = 0.0;
        emit_mtext(builder, context, copy, draw.style.color, draw.lineweight);
      } else {
        emit_mtext(builder, context, mtext, draw.style.color, draw.lineweight);
      }
      break;
    }
    case T::AttDef: {
      // A definition shows its tag, and it does so even when draw_text is off.
      const doc::AttDef& attdef = *entity.get_if<doc::AttDef>();
      Scene::add_text(builder, context, draw.style.color,
                      layout_text_with_fields(drawing, std::nullopt, attdef, attdef.tag), draw.lineweight);
      break;
    }
    case T::Insert:
      build_block_reference(builder, context, entity, *entity.get_if<doc::Insert>(), draw.style.color,
                            draw.own_transparency);
      break;
    case T::Dimension:
      draw_dimension(builder, context, entity, *entity.get_if<doc::Dimension>(), draw);
      break;
    case T::MLine:
      draw_multiline(builder, context, entity, *entity.get_if<doc::MLine>(), draw);
      break;
    case T::Leader:
      draw_leader(builder, context, entity, *entity.get_if<doc::Leader>(), draw);
      break;
    case T::MultiLeader:
      draw_multileader(builder, context, entity, *entity.get_if<doc::MultiLeader>(), draw);
      break;
    case T::Hatch:
      build_hatch(builder, context, entity, *entity.get_if<doc::Hatch>(), draw);
      break;
    case T::MPolygon:
      draw_mpolygon(builder, context, entity, *entity.get_if<doc::MPolygon>(), draw);
      break;
    case T::Trace:
      draw_solid(builder, context, entity.get_if<doc::Trace>()->corners, draw);
      break;
    case T::Solid:
      draw_solid(builder, context, entity.get_if<doc::Solid>()->corners, draw);
      break;
    case T::Image:
      draw_image(builder, context, *entity.get_if<doc::Image>(), draw);
      break;
    case T::Underlay:
      build_pdf_underlay(builder, context, entity, *entity.get_if<doc::Underlay>(), draw.style.color,
                         draw.lineweight);
      break;
    case T::Wipeout:
      draw_wipeout(builder, context, *entity.get_if<doc::Wipeout>(), draw);
      break;
    case T::Table:
      draw_table(builder, context, entity, *entity.get_if<doc::Table>(), draw);
      break;
    case T::Tolerance:
      build_tolerance_entity(builder, context, entity, *entity.get_if<doc::Tolerance>(), draw);
      break;
    case T::Unsupported:
      draw_other_entity(builder, context, entity, *entity.get_if<doc::Unsupported>(), draw);
      break;
  }
}

}  // namespace vorn::render
