// Building the anonymous "*U" block of an evaluated dynamic block reference:
// transformed copies of the block's entities and of their array copies,
// associative hatches that follow their boundaries, the kept records of the
// copies, and the update of the reference itself.
#include <cmath>
#include <map>

#include "dynblock_build_p.h"
#include "style_text_p.h"
#include "vorn/doc/transform.h"

namespace vorn::doc {

namespace st = style_text;

namespace {

constexpr std::uint64_t kHatchVertexBudget = 4'000'000;

double sweep_of(const Arc& arc) {
  const double diff = arc.end_angle - arc.start_angle;
  if (!std::isfinite(diff)) return 0.0;
  double r = std::fmod(diff, geom::kTwoPi);
  if (r < 0.0) r += geom::kTwoPi;
  if (!(r < geom::kTwoPi)) r = 0.0;
  return r;
}

void move_arc_end(Arc& arc, const std::vector<std::int32_t>& points, double dx, double dy) {
  const bool s = std::find(points.begin(), points.end(), 0) != points.end();
  const bool e = std::find(points.begin(), points.end(), 1) != points.end();
  if (!s && !e) return;
  if (s && e) {
    arc.center.x += dx;
    arc.center.y += dy;
    return;
  }
  Vec2 p0{arc.center.x + arc.radius * std::cos(arc.start_angle), arc.center.y + arc.radius * std::sin(arc.start_angle)};
  Vec2 p1{arc.center.x + arc.radius * std::cos(arc.end_angle), arc.center.y + arc.radius * std::sin(arc.end_angle)};
  const double sweep = sweep_of(arc);
  const double b = sweep <= 1e-9 ? std::tan(geom::kTwoPi / 4.0) : std::tan(sweep / 4.0);
  const double c_old = std::hypot(p1.x - p0.x, p1.y - p0.y);
  if (s) p0 = {p0.x + dx, p0.y + dy};
  else p1 = {p1.x + dx, p1.y + dy};
  const double c_new = std::hypot(p1.x - p0.x, p1.y - p0.y);
  if (!(c_new > 0.0)) return;
  const std::optional<geom::Arc2> made = geom::Arc2::from_bulge(p0, p1, c_old * b / c_new);
  if (!made) return;
  arc.center.x = made->center.x;
  arc.center.y = made->center.y;
  arc.radius = made->radius;
  // The entity's arc runs counter-clockwise; a clockwise arc from p0 to p1 is
  // the counter-clockwise one from p1 to p0.
  arc.start_angle = made->ccw ? made->start_angle : made->end_angle;
  arc.end_angle = made->ccw ? made->end_angle : made->start_angle;
}

void apply_pending(Entity& c, const PendingTransform& t) {
  if (const auto* m = std::get_if<geom::Affine2>(&t.change)) {
    if (auto* text = c.get_if<Text>()) {
      apply_action_transform(*text, *m);
    } else if (auto* attdef = c.get_if<AttDef>(); attdef != nullptr && !attdef->multiline) {
      apply_action_transform(*attdef, *m);
    } else {
      transform_entity(c, *m);
    }
    return;
  }
  const auto& mv = std::get<PendingTransform::Move>(t.change);
  if (!mv.points) {
    transform_entity(c, geom::Affine2::translation(mv.dx, mv.dy));
    return;
  }
  const auto& list = *mv.points;
  if (auto* line = c.get_if<Line>()) {
    for (const std::int32_t i : list) {
      Point3& p = i == 0 ? line->start : line->end;
      if (i == 0 || i == 1) {
        p.x += mv.dx;
        p.y += mv.dy;
      }
    }
  } else if (auto* arc = c.get_if<Arc>()) {
    move_arc_end(*arc, list, mv.dx, mv.dy);
  } else if (auto* poly = c.get_if<LwPolyline>()) {
    for (const std::int32_t i : list) {
      if (i >= 0 && static_cast<std::size_t>(i) < poly->vertices.size()) {
        poly->vertices[i].x += mv.dx;
        poly->vertices[i].y += mv.dy;
      }
    }
  } else if (auto* wipeout = c.get_if<Wipeout>()) {
    for (const std::int32_t i : list) {
      if (i >= 0 && static_cast<std::size_t>(i) < wipeout->outline.size()) {
        wipeout->outline[i].x += mv.dx;
        wipeout->outline[i].y += mv.dy;
      }
    }
  } else {
    transform_entity(c, geom::Affine2::translation(mv.dx, mv.dy));
  }
}

void repoint_1005(std::vector<RawGroup>& groups, Handle from, Handle to) {
  for (RawGroup& g : groups) {
    if (g.code != 1005) continue;
    const std::optional<std::uint64_t> h = parse_hex_handle(trim_unicode_space(g.text));
    if (h && *h == from.value) g.text = hex_text(to);
  }
}

std::uint64_t source_vertex_count(const Entity* e) {
  if (e == nullptr) return 0;
  if (e->is<Line>()) return 2;
  if (const auto* poly = e->get_if<LwPolyline>();
      poly != nullptr && e->common.extrusion().x == 0.0 && e->common.extrusion().y == 0.0)
    return poly->vertices.size();
  return 0;
}

// Straight-edged boundaries of associative hatches snap to the moved vertices
// of their boundary objects.
void snap_hatches_to_sources(const Block& reference_block, const HandleMap<Handle>& entity_map, ObjectStore& store) {
  std::uint64_t budget = kHatchVertexBudget;
  for (const SharedEntity& record : reference_block.store) {
    const Hatch* hatch = record->get_if<Hatch>();
    if (hatch == nullptr || !hatch->associative) continue;
    auto mapped = entity_map.find(record->handle);
    if (mapped == entity_map.end()) continue;
    std::vector<std::pair<std::size_t, std::vector<Vec2>>> kept;
    for (std::size_t j = 0; j < hatch->loops.size(); ++j) {
      const BoundaryLoop& loop = hatch->loops[j];
      if (loop.sources.empty()) continue;
      if (std::any_of(loop.vertices.begin(), loop.vertices.end(), [](const LwVertex& v) { return v.bulge != 0.0; }))
        continue;
      std::uint64_t n = 0;
      for (const Handle h : loop.sources) n += source_vertex_count(reference_block.store.find(h));
      if (n > budget) continue;
      budget -= n;
      std::vector<GridVertex> vertices;
      vertices.reserve(n);
      for (const Handle h : loop.sources) {
        const Entity* source = reference_block.store.find(h);
        if (source == nullptr) continue;
        const std::vector<Vec2> points = entity_vertex_points(*source, 0, source_vertex_count(source));
        for (std::size_t i = 0; i < points.size(); ++i) vertices.push_back({points[i].x, points[i].y, h, i});
      }
      const VertexGrid grid = VertexGrid::build(vertices);
      if (auto snapped = collect_snapped_vertices(loop.vertices, grid, entity_map, store))
        kept.emplace_back(j, std::move(*snapped));
    }
    if (kept.empty()) continue;
    store.modify_record(mapped->second, [&](Entity& e) {
      Hatch* h = e.get_if<Hatch>();
      if (h == nullptr) return;
      for (const auto& [j, points] : kept) {
        if (j >= h->loops.size()) continue;
        auto& vertices = h->loops[j].vertices;
        const std::size_t count = std::min(vertices.size(), points.size());
        for (std::size_t i = 0; i < count; ++i) {
          vertices[i].x = points[i].x;
          vertices[i].y = points[i].y;
        }
      }
    });
  }
}

// Boundaries that name one closed polyline take its vertices.
void follow_closed_polylines(ObjectStore& store) {
  HandleMap<std::vector<LwVertex>> polylines;
  std::vector<Handle> hatches;
  for (const SharedEntity& record : store) {
    if (const auto* poly = record->get_if<LwPolyline>(); poly != nullptr && poly->closed)
      polylines.insert_or_assign(record->handle, poly->vertices);
    if (const auto* hatch = record->get_if<Hatch>(); hatch != nullptr && hatch->associative)
      hatches.push_back(record->handle);
  }
  if (polylines.empty()) return;
  std::uint64_t budget = kHatchVertexBudget;
  for (const Handle h : hatches) {
    const Entity* entity = store.find(h);
    const Hatch* hatch = entity->get_if<Hatch>();
    std::vector<std::pair<std::size_t, const std::vector<LwVertex>*>> changes;
    for (std::size_t j = 0; j < hatch->loops.size(); ++j) {
      const BoundaryLoop& loop = hatch->loops[j];
      if (loop.sources.size() != 1) continue;
      auto it = polylines.find(loop.sources.front());
      if (it == polylines.end()) continue;
      if (it->second.size() > budget) continue;
      budget -= it->second.size();
      changes.emplace_back(j, &it->second);
    }
    if (changes.empty()) continue;
    store.modify_record(h, [&](Entity& e) {
      Hatch* writable = e.get_if<Hatch>();
      for (const auto& [j, vertices] : changes) writable->loops[j].vertices = *vertices;
    });
  }
}

geom::Affine2 reference_transform(const Insert& insert, const Point3& base) {
  const double c = std::cos(insert.rotation);
  const double s = std::sin(insert.rotation);
  const double sx = insert.scale.x;
  const double sy = insert.scale.y;
  geom::Affine2 m{c * sx, s * sx, -s * sy, c * sy, 0.0, 0.0};
  const Vec2 moved = m.apply_vector({-base.x, -base.y});
  m.tx = insert.insertion.x + moved.x;
  m.ty = insert.insertion.y + moved.y;
  return m;
}

geom::Affine2 inverse_of(const geom::Affine2& m) {
  const double det = m.determinant();
  if (!std::isfinite(det) || std::fabs(det) < 1e-300) return {};
  geom::Affine2 r{m.d / det, -m.b / det, -m.c / det, m.a / det, 0.0, 0.0};
  const Vec2 t = r.apply_vector({m.tx, m.ty});
  r.tx = -t.x;
  r.ty = -t.y;
  return r;
}

}  // namespace

Result<void> build_anonymous_block(Drawing& drawing, DynEvalContext& context, const AnonymousBlockInput& input,
                                   DynEvalSession& session) {
  const Block& source = *input.reference_block;
  const ArrayOffsets& offsets = *input.offsets;

  // 1-2. Name and the new definition.
  std::optional<std::string> name = session.next_anonymous_name(drawing);
  if (!name) return make_error("No anonymous block name is left.");
  Block block = source;
  block.name = *name;
  block.store = ObjectStore();
  // Anonymous, and not an external reference (no xref path), so the xref bits go too.
  block.flags = static_cast<std::uint8_t>((block.flags | 1u) & ~(4u | 8u));
  block.insert_units = 0;
  block.xref_path.reset();
  block.array_params.reset();

  // 3-4. Handles: every copied entity first, then every array copy.
  HandleMap<Handle> entity_map;
  std::map<std::pair<Handle, std::size_t>, Handle> copy_handles;  // (new handle, index) -> copy
  HandleMap<std::vector<Vec2>> offsets_by_new;
  HandleMap<Handle> old_of_new;
  for (const SharedEntity& e : source.store) {
    if (input.stale.count(e->handle) != 0) continue;
    const Handle h = session.take_handle(drawing);
    entity_map.insert_or_assign(e->handle, h);
    old_of_new.insert_or_assign(h, e->handle);
  }
  for (const SharedEntity& e : source.store) {
    auto mapped = entity_map.find(e->handle);
    if (mapped == entity_map.end() || e->is<AttDef>()) continue;
    auto off = offsets.find(e->handle);
    if (off == offsets.end()) continue;
    for (std::size_t i = 0; i < off->second.size(); ++i) copy_handles[{mapped->second, i}] = session.take_handle(drawing);
    offsets_by_new.insert_or_assign(mapped->second, off->second);
  }
  std::map<std::pair<Handle, std::size_t>, Handle> given(copy_handles.begin(), copy_handles.end());
  std::map<Handle, std::vector<Vec2>> boundary_offsets(offsets_by_new.begin(), offsets_by_new.end());

  // 5. Attribute definitions: their pending transforms composed, by upper-case tag.
  std::unordered_map<std::string, geom::Affine2> attdef_index;
  for (const SharedEntity& e : source.store) {
    const AttDef* attdef = e->get_if<AttDef>();
    if (attdef == nullptr) continue;
    auto list = context.pending.find(e->handle);
    if (list == context.pending.end()) continue;
    geom::Affine2 t;
    for (const PendingTransform& p : list->second) {
      if (const auto* m = std::get_if<geom::Affine2>(&p.change)) {
        t = compose(t, *m);
      } else {
        const auto& mv = std::get<PendingTransform::Move>(p.change);
        t = compose(t, geom::Affine2::translation(mv.dx, mv.dy));
      }
    }
    attdef_index.insert_or_assign(ascii_uppercase(attdef->tag), t);
  }

  // 6-7. The entities and their array copies.
  std::vector<std::pair<Handle, Handle>> copies;  // (old handle, copy handle)
  for (const SharedEntity& e : source.store) {
    auto mapped = entity_map.find(e->handle);
    if (mapped == entity_map.end()) continue;
    Entity c = Entity::clone(*e);
    c.handle = mapped->second;
    repoint_1005(c.common.xdata_mut(), e->handle, c.handle);
    if (auto vis = input.visibility.find(e->handle); vis != input.visibility.end()) c.common.visible = vis->second;
    if (auto list = context.pending.find(e->handle); list != context.pending.end()) {
      for (const PendingTransform& t : list->second) apply_pending(c, t);
    }
    if (Hatch* hatch = c.get_if<Hatch>()) {
      for (BoundaryLoop& loop : hatch->loops) {
        for (Handle& h : loop.sources) {
          if (auto m = entity_map.find(h); m != entity_map.end()) h = m->second;
        }
      }
    }
    std::vector<Entity> made;
    if (auto off = offsets.find(e->handle); off != offsets.end() && !e->is<AttDef>()) {
      array_action_tag(c.common.xdata_mut(), false);
      ArrayCopyInput copy_input;
      copy_input.source = &c;
      copy_input.offsets = off->second;
      copy_input.given_handles = &given;
      copy_input.boundary_offsets = &boundary_offsets;
      copy_input.repoint = c.handle;
      std::vector<std::pair<Handle, Handle>> pairs;
      made = array_copies(copy_input, drawing, pairs);
      for (const auto& [from, to] : pairs) copies.emplace_back(e->handle, to);
    }
    block.store.insert(std::move(c));
    for (Entity& copy : made) block.store.insert(std::move(copy));
  }

  // 7-8. Associative hatches.
  snap_hatches_to_sources(source, entity_map, block.store);
  follow_closed_polylines(block.store);

  // 9-10. The dynamic block's record and the new block in the table.
  const Handle record = session.dynamic_block_record(drawing, input.dynamic_block_name);
  session.count_uses(block.store, 1);
  const std::string new_name = block.name;
  drawing.blocks.insert(std::move(block));

  // 11-12. Kept records of the copies and of the new block.
  ObjectsPart& objects = drawing.objects_mut();
  auto copy_link = [&](Handle old_handle, Handle new_handle, bool is_copy) {
    auto it = objects.entity_links.find(old_handle);
    if (it == objects.entity_links.end()) return;
    RetainedRecordData link = it->second;
    repoint_1005(link.xdata, old_handle, new_handle);
    if (offsets.count(old_handle) != 0 && block_representation_etag(link.xdata)) array_action_tag(link.xdata, is_copy);
    std::vector<Handle> reactors;
    for (const Handle r : link.reactors) {
      if (auto m = entity_map.find(r); m != entity_map.end()) reactors.push_back(m->second);
    }
    link.reactors = std::move(reactors);
    objects.entity_links.insert_or_assign(new_handle, std::move(link));
  };
  for (const SharedEntity& e : source.store) {
    if (auto m = entity_map.find(e->handle); m != entity_map.end()) copy_link(e->handle, m->second, false);
  }
  for (const auto& [old_handle, copy] : copies) copy_link(old_handle, copy, true);
  RetainedRecordData record_link;
  record_link.xdata = {{"AcDbBlockRepBTag", 1001}, {"1", 1070}, {hex_text(record), 1005}};
  objects.record_extras.insert_or_assign({"BLOCK_RECORD", ascii_uppercase(new_name)},
                                           SymbolRecordRef{Handle{}, std::nullopt, std::move(record_link)});

  // 13-14. The reference.
  const geom::Affine2 m = reference_transform(input.insert, source.base_point);
  const geom::Affine2 m_inverse = inverse_of(m);
  const Vec2 c = m.apply_vector(input.base_shift);
  const geom::Affine2 shift = geom::Affine2::translation(input.base_shift.x, input.base_shift.y);
  const std::string old_name = input.insert.block_name;
  bool renamed = false;
  // The store comes from the session's index: finding it by a walk over every
  // layout per evaluated reference made the pass quadratic in the layouts.
  ObjectStore* holder = session.store_holding(drawing, input.reference);
  if (holder != nullptr) (void)holder->modify_record(input.reference, [&](Entity& entity) {
    Insert* insert = entity.get_if<Insert>();
    if (insert == nullptr) return;
    insert->block_name = new_name;
    insert->insertion.x += c.x;
    insert->insertion.y += c.y;
    for (AttributeRecord& attribute : insert->attributes) {
      auto t = attdef_index.find(ascii_uppercase(attribute.tag));
      if (t == attdef_index.end()) continue;
      // Into block coordinates, through the definition's own change, out
      // through the reference's updated transform.
      const geom::Affine2 w = compose(compose(compose(m_inverse, t->second), shift), m);
      apply_action_transform(attribute, w);
      if (attribute.multiline) transform_attribute_mtext(attribute, w);
    }
    renamed = true;
  });
  if (renamed) session.rename_use(old_name, new_name);

  // 15.
  release_anonymous_block(drawing, old_name, &session);
  return {};
}

}  // namespace vorn::doc
