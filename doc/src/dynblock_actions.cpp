// Geometric actions of a dynamic block: move, stretch, polar stretch, scale,
// rotate and flip turn the stored values of their parameters into new values
// for the parameters they carry along and pending transforms for the entities
// they select. Nothing of the drawing changes here.
#include <cmath>
#include <cstdint>

#include "style_text_p.h"
#include "vorn/doc/dynblock_eval.h"
#include "vorn/doc/transform.h"

namespace vorn::doc {

namespace st = style_text;
using RV = RepresentationValue;

namespace {

// Turns one action into changes recorded in the evaluation context. apply_scale_stretch_action
// picks a handler by kind. The handler derives a matrix, a move vector or both from the stored
// parameter values, in most cases by comparing them with the values of the definition. It then
// goes through the selected handles, each once: parameters get a new entry in evaluated_values,
// entities get transforms appended to their pending list. A parameter that has a stored value of
// its own is never changed by an action. Since the lists are appended to, they keep the order in
// which the actions ran.
bool has_stored(const DynEvalContext& context, std::int32_t id) { return context.stored_values.count(id) != 0; }

// Null when there is no value or it is not a pair of points. The pointer leads into the optional
// passed in, so callers keep that optional in a local variable while they use the result.
const RV::Points* as_pair(const std::optional<DynValue>& value) {
  return value ? std::get_if<RV::Points>(&value->value) : nullptr;
}

double vector_angle(double x, double y) { return normalize_angle_n(std::atan2(y, x)); }

// Applies `f` to every point of a value (z kept); texts are unchanged.
template <typename F>
void map_points(DynValue& value, F&& f) {
  // The second argument of f is the number of the point, 0 or 1, which lets a caller look up the
  // matching point of another value with point_at. The state of a flip value is left alone.
  std::visit(
      [&](auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, RV::Point>) {
          f(v.point, 0);
        } else if constexpr (std::is_same_v<T, RV::Points> || std::is_same_v<T, RV::FlipPoints>) {
          f(v.first, 0);
          f(v.second, 1);
        }
      },
      value.value);
}

// Numbers the points as map_points does. A single point has only number 0, and values without
// points give nothing.
std::optional<Point3> point_at(const DynValue& value, int which) {
  if (const auto* p = std::get_if<RV::Point>(&value.value)) return which == 0 ? std::optional(p->point) : std::nullopt;
  if (const auto* p = std::get_if<RV::Points>(&value.value)) return which == 0 ? p->first : p->second;
  if (const auto* p = std::get_if<RV::FlipPoints>(&value.value)) return which == 0 ? p->first : p->second;
  return std::nullopt;
}

void apply_affine_to_selection(DynEvalContext& context, const DynAction& action, const geom::Affine2& m) {
  HandleSet seen;
  for (const Handle handle : action.selection) {
    // A handle listed twice must not be transformed twice.
    if (!seen.insert(handle).second) continue;
    if (auto p = context.parameter_handles.find(handle); p != context.parameter_handles.end()) {
      const std::int32_t node = p->second;
      // A stored value takes precedence over being carried along by another parameter's action.
      if (has_stored(context, node)) continue;
      std::optional<DynValue> value = evaluated_node_value(context, node);
      if (!value) continue;
      map_points(*value, [&](Point3& point, int) {
        const Vec2 q = m.apply_point({point.x, point.y});
        point.x = q.x;
        point.y = q.y;
      });
      context.evaluated_values.insert_or_assign(node, std::move(*value));
      continue;
    }
    auto key = context.entity_keys.find(handle);
    // Handles that are neither a parameter nor a known entity are passed over without an error.
    if (key == context.entity_keys.end()) continue;
    context.pending[key->second].push_back(PendingTransform::affine(m));
  }
}

// Moves the points of a parameter value by v where the frame allows.
void move_parameter(DynEvalContext& context, std::int32_t node, std::span<const Vec2> frame, Vec2 v,
                    const geom::Affine2* rotation) {
  std::optional<DynValue> value = evaluated_node_value(context, node);
  if (!value) return;
  const DynParameter* graph_node = context_parameter(context, node);
  const std::optional<DynValue> graph_value =
      graph_node ? dynblock_node_value(context.graph, DynValueMap{}, *graph_node) : std::nullopt;
  // Whether a point lies in the frame is judged by its position in the graph, not by where earlier
  // actions have put it. With a frame over x 0 to 10, a point at 8 in the graph that now stands at
  // 12 still counts as inside, and a move by 5 takes it to 17. If the two values differ in kind,
  // their points can't be paired and the current position is tested.
  const bool same_kind = graph_value && graph_value->value.index() == value->value.index();
  map_points(*value, [&](Point3& point, int which) {
    Vec2 q{point.x, point.y};
    if (same_kind) {
      if (std::optional<Point3> d = point_at(*graph_value, which)) q = {d->x, d->y};
    }
    const bool inside = point_in_frame(frame, q.x, q.y);
    // The rotation applies to every point, while the frame limits only the move that follows.
    if (rotation != nullptr) {
      const Vec2 r = rotation->apply_point({point.x, point.y});
      point.x = r.x;
      point.y = r.y;
    }
    // An empty frame sets no limit, which is how a plain Move shifts all points.
    if (frame.empty() || inside) {
      point.x += v.x;
      point.y += v.y;
    }
  });
  context.evaluated_values.insert_or_assign(node, std::move(*value));
}

std::size_t mirrored_records(const std::vector<PendingTransform>& list) {
  std::size_t count = 0;
  for (const PendingTransform& t : list) {
    // The condition says that the determinant a*d - b*c is negative, meaning the matrix reverses
    // orientation. A mirror about the x axis has a = 1, d = -1 and b = c = 0, so 0 > -1 holds and
    // it is counted. Plain moves are not affine records and don't count.
    if (const auto* m = std::get_if<geom::Affine2>(&t.change); m != nullptr && m->b * m->c > m->a * m->d) ++count;
  }
  return count;
}

Result<void> apply_scale(DynEvalContext& context, const DynAction& action) {
  const DynConnection* found = nullptr;
  for (const DynConnection& c : action.connections) {
    // Connections without a stored value are skipped, so the first scale connection that has one
    // decides the factor.
    if (!has_stored(context, c.node_id)) continue;
    if (equals_ignoring_ascii_case(c.name, "scale") || equals_ignoring_ascii_case(c.name, "xscale") || equals_ignoring_ascii_case(c.name, "yscale")) {
      found = &c;
      break;
    }
  }
  if (found == nullptr) return {};
  const std::optional<DynValue> stored = context.stored_values.at(found->node_id);
  const std::optional<DynValue> defined = definition_value(context, found->node_id);
  const RV::Points* s = as_pair(stored);
  const RV::Points* c = as_pair(defined);
  if (s == nullptr || c == nullptr) return {};
  const double ls = std::hypot(s->second.x - s->first.x, s->second.y - s->first.y);
  const double lc = std::hypot(c->second.x - c->first.x, c->second.y - c->first.y);
  // Tested before the division. All error returns come before the selection is touched, so a
  // failed scale leaves the context unchanged.
  if (lc < 1e-12) return make_error(action.name + " can't scale objects from a distance of 0.");
  // A definition distance of 10 and a stored distance of 25 give a factor of 2.5.
  const double f = ls / lc;
  if (std::fabs(f - 1.0) < 1e-12) return {};
  // A NaN factor fails the comparison with 1 above and is caught here.
  if (std::isnan(f) || f < 1e-9) return make_error(action.name + " would scale objects to nothing.");
  if (f > 1e9) return make_error(action.name + " would scale objects more than 1000000000 times.");
  const DynActionBasePoint bp = action.base_point.value_or(DynActionBasePoint{});
  Vec2 base{bp.base_point.x, bp.base_point.y};
  // A dependent base point follows the first connection, which need not be the one that supplied
  // the factor. It uses that parameter's stored value, or the one from the definition if none is
  // stored.
  const std::optional<DynValue> first = stored_or_definition_value(context, action.connections.front().node_id);
  if (const RV::Points* v = as_pair(first); v != nullptr && bp.dependent) {
    base = {v->first.x + bp.offset.x, v->first.y + bp.offset.y};
  }
  // The translation keeps the base point in place. With f = 2.5 and base.x = 4 it is 4 - 10 = -6,
  // and x = 4 maps to 10 - 6 = 4.
  const geom::Affine2 m{f, 0.0, 0.0, f, base.x - f * base.x, base.y - f * base.y};
  apply_affine_to_selection(context, action, m);
  return {};
}

void apply_rotate(DynEvalContext& context, const DynAction& action) {
  const DynConnection* found = nullptr;
  for (const DynConnection& c : action.connections) {
    if (equals_ignoring_ascii_case(c.name, "angledelta")) {
      found = &c;
      break;
    }
  }
  // Only the first angledelta connection counts. If it has no stored value nothing is rotated,
  // even when a later one does.
  if (found == nullptr || !has_stored(context, found->node_id)) return;
  const std::optional<DynValue> stored = context.stored_values.at(found->node_id);
  const std::optional<DynValue> defined = definition_value(context, found->node_id);
  const RV::Points* s = as_pair(stored);
  const RV::Points* c = as_pair(defined);
  if (s == nullptr || c == nullptr) return;
  // The angle from the definition's direction to the stored one. It may be off by a full turn,
  // which makes no difference to the rotation matrix.
  const double delta = vector_angle(s->second.x - s->first.x, s->second.y - s->first.y) -
                       vector_angle(c->second.x - c->first.x, c->second.y - c->first.y);
  if (!std::isfinite(delta) || std::fabs(delta) <= 1e-12) return;
  const DynActionBasePoint bp = action.base_point.value_or(DynActionBasePoint{});
  Vec2 base{bp.base_point.x, bp.base_point.y};
  // A dependent base point follows the first point of the stored value, so the selection turns
  // about the place where the parameter is now.
  if (bp.dependent) base = {s->first.x + bp.offset.x, s->first.y + bp.offset.y};
  apply_affine_to_selection(context, action, geom::Affine2::rotation_about_point(base, delta));
}

void apply_flip(DynEvalContext& context, const DynAction& action) {
  // Relies on the entry function having turned away actions without connections.
  const std::int32_t node = action.connections.front().node_id;
  if (!has_stored(context, node)) return;
  const DynValue& stored = context.stored_values.at(node);
  const std::optional<DynValue> defined = definition_value(context, node);
  const auto* s = std::get_if<RV::FlipPoints>(&stored.value);
  const auto* c = defined ? std::get_if<RV::FlipPoints>(&defined->value) : nullptr;
  // Every state other than 0 is the flipped one, so two flipped states of
  // different values need no mirror.
  if (s == nullptr || c == nullptr || (s->state != 0) == (c->state != 0)) return;
  // Written as a negated comparison so that a NaN length also returns. Without two distinct points
  // there is no line to mirror about.
  if (!(geom::vec3_length(s->second.x - s->first.x, s->second.y - s->first.y, s->second.z - s->first.z) > 1e-12))
    return;
  apply_affine_to_selection(context, action,
                            geom::Affine2::mirror_about_line({s->first.x, s->first.y}, {s->second.x, s->second.y}));
}

HandleMap<const DynStretchEntry*> index_entries(const DynAction& action) {
  HandleMap<const DynStretchEntry*> entries;
  // emplace keeps the first entry when a handle occurs twice. The map points into action.entries,
  // so it must not outlive the action.
  for (const DynStretchEntry& e : action.entries) entries.emplace(e.handle, &e);
  return entries;
}

std::optional<std::vector<std::int32_t>> entry_indexes(const HandleMap<const DynStretchEntry*>& entries,
                                                       Handle handle) {
  auto it = entries.find(handle);
  if (it == entries.end()) return std::nullopt;
  return it->second->indexes;
}

void apply_move_stretch(DynEvalContext& context, const DynAction& action) {
  double m = action.multiplier;
  double alpha = action.angle_offset;
  // A multiplier of 0 is read as not set: the move is then applied at full size and the angle
  // offset is dropped too.
  if (m == 0.0) {
    m = 1.0;
    alpha = 0.0;
  }
  const EvaluationContext values{context.graph, context.definition_overrides, context.stored_values,
                                 &context.parameter_index};
  const double dx = graph_value_by_id(action.connections[0], values);
  const double dy = action.connections.size() > 1 ? graph_value_by_id(action.connections[1], values) : 0.0;
  // Turns the move by the angle offset and scales it. With dx = 10, dy = 0, a multiplier of 0.5
  // and an offset of 90 degrees, v is (0, 5).
  const Vec2 v{m * (dx * std::cos(alpha) - dy * std::sin(alpha)), m * (dx * std::sin(alpha) + dy * std::cos(alpha))};
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || (v.x == 0.0 && v.y == 0.0)) return;
  const bool stretch = action.kind == DynActionKind::Stretch;
  const std::span<const Vec2> frame = stretch ? std::span<const Vec2>(action.frame) : std::span<const Vec2>();
  // For a plain Move both the frame and the entries are empty, so every entity below is recorded
  // without a point list.
  const HandleMap<const DynStretchEntry*> entries = stretch ? index_entries(action) : HandleMap<const DynStretchEntry*>{};
  const bool usable_frame = frame.size() >= 2 && frame.size() <= 1000;

  HandleSet seen;
  for (const Handle handle : action.selection) {
    if (!seen.insert(handle).second) continue;
    if (auto p = context.parameter_handles.find(handle); p != context.parameter_handles.end()) {
      if (!has_stored(context, p->second)) move_parameter(context, p->second, frame, v, nullptr);
      continue;
    }
    auto key = context.entity_keys.find(handle);
    if (key == context.entity_keys.end()) continue;
    const Entity* entity = context.block ? context.block->store.find(handle) : nullptr;
    std::optional<std::vector<std::int32_t>> points;
    // The vertices of a polyline and the angles of an arc are given in the entity's own plane.
    // They can be compared with the frame only when the normal has no x or y part.
    const bool flat = entity != nullptr && entity->common.extrusion().x == 0.0 && entity->common.extrusion().y == 0.0;
    if (entity != nullptr && entity->is<Line>()) {
      const Line& line = *entity->get_if<Line>();
      if (usable_frame) {
        const Vec2 ends[2] = {{line.start.x, line.start.y}, {line.end.x, line.end.y}};
        points = frame_point_indices(frame, ends);
        // When no end lies in the frame the list is dropped, and the line is recorded in the same
        // way as in a plain Move.
        if (points->empty()) points.reset();
      } else {
        points = entry_indexes(entries, handle);
      }
    } else if (entity != nullptr && entity->is<LwPolyline>()) {
      if (usable_frame && flat) {
        const auto& vertices = entity->get_if<LwPolyline>()->vertices;
        std::vector<Vec2> pts;
        pts.reserve(vertices.size());
        for (const LwVertex& vx : vertices) pts.push_back({vx.x, vx.y});
        points = frame_point_indices(frame, pts);
        if (points->empty()) points.reset();
      } else {
        // A tilted polyline, or one without a usable frame, takes the point indexes listed in the
        // action.
        points = entry_indexes(entries, handle);
      }
    } else if (entity != nullptr && entity->is<Arc>()) {
      if (usable_frame && flat) {
        const Arc& arc = *entity->get_if<Arc>();
        // Index 0 is the start of the arc and index 1 its end. The stored angles are in radians.
        const Vec2 ends[2] = {{arc.center.x + arc.radius * std::cos(arc.start_angle),
                               arc.center.y + arc.radius * std::sin(arc.start_angle)},
                              {arc.center.x + arc.radius * std::cos(arc.end_angle),
                               arc.center.y + arc.radius * std::sin(arc.end_angle)}};
        points = frame_point_indices(frame, ends);
        if (points->empty()) {
          points.reset();
        } else {
          auto list = context.pending.find(key->second);
          const std::size_t mirrored = list == context.pending.end() ? 0 : mirrored_records(list->second);
          const bool flipped = context.flipped_in_definition.count(handle) != 0;
          // An arc runs counterclockwise, so a mirror swaps its start and end. The indexes were
          // found on the unmirrored arc and are exchanged when the parity of the pending mirrors
          // differs from the definition's flip mark. With one pending mirror and no mark, index 0
          // becomes 1; with two mirrors it stays 0.
          if ((mirrored % 2 == 1) != flipped) {
            for (std::int32_t& i : *points) i = 1 - i;
          }
        }
      }
    } else if (entity != nullptr && entity->is<Wipeout>()) {
      if (usable_frame) {
        points = frame_point_indices(frame, entity->get_if<Wipeout>()->outline);
        if (points->empty()) points.reset();
      }
    } else {
      points = entry_indexes(entries, handle);
    }
    context.pending[key->second].push_back(PendingTransform::move(v.x, v.y, std::move(points)));
  }
}

void apply_polar_stretch(DynEvalContext& context, const DynAction& action) {
  // Unlike in apply_move_stretch, a multiplier of 0 becomes 1 here while the angle offset stays in
  // force.
  const double m = action.multiplier == 0.0 ? 1.0 : action.multiplier;
  const double alpha = action.angle_offset;
  const DynConnection* found = nullptr;
  for (const DynConnection& c : action.connections) {
    if (has_stored(context, c.node_id)) {
      found = &c;
      break;
    }
  }
  if (found == nullptr) return;
  const std::optional<DynValue> stored = context.stored_values.at(found->node_id);
  const std::optional<DynValue> defined = definition_value(context, found->node_id);
  const RV::Points* s = as_pair(stored);
  const RV::Points* c = as_pair(defined);
  if (s == nullptr || c == nullptr) return;
  const Vec2 dc{c->second.x - c->first.x, c->second.y - c->first.y};
  const Vec2 dt{s->second.x - s->first.x, s->second.y - s->first.y};
  double delta = 0.0;
  // A vector of almost no length has no direction, so the turn stays 0 and only the stretch
  // remains.
  if (std::hypot(dc.x, dc.y) > 1e-12 && std::hypot(dt.x, dt.y) > 1e-12)
    delta = vector_angle(dt.x, dt.y) - vector_angle(dc.x, dc.y);
  geom::Affine2 r{std::cos(delta), std::sin(delta), -std::sin(delta), std::cos(delta), 0.0, 0.0};
  // Sets the translation so that the first point of the definition stays fixed under the rotation.
  const Vec2 moved_base = r.apply_vector({c->first.x, c->first.y});
  r.tx = c->first.x - moved_base.x;
  r.ty = c->first.y - moved_base.y;
  const Vec2 end = r.apply_point({c->second.x, c->second.y});
  // What is left after the rotation is the stretch. If the definition runs from (0,0) to (10,0)
  // and the stored value from (0,0) to (0,15), the turn is 90 degrees, the rotated end is (0,10)
  // and w is (0,5).
  const Vec2 w{s->second.x - end.x, s->second.y - end.y};
  const Vec2 v{m * (w.x * std::cos(alpha) - w.y * std::sin(alpha)), m * (w.x * std::sin(alpha) + w.y * std::cos(alpha))};
  if (!std::isfinite(delta) || !std::isfinite(v.x) || !std::isfinite(v.y)) return;
  // Both parts must be negligible to stop here, since a turn without stretch still has to be
  // recorded.
  if (std::fabs(delta) < 1e-12 && std::hypot(v.x, v.y) < 1e-12) return;
  const HandleMap<const DynStretchEntry*> entries = index_entries(action);
  const std::span<const Vec2> frame(action.frame);

  HandleSet seen;
  for (const Handle handle : action.selection) {
    if (!seen.insert(handle).second) continue;
    if (auto p = context.parameter_handles.find(handle); p != context.parameter_handles.end()) {
      if (!has_stored(context, p->second)) move_parameter(context, p->second, frame, v, &r);
      continue;
    }
    auto key = context.entity_keys.find(handle);
    if (key == context.entity_keys.end()) continue;
    const Entity* entity = context.block ? context.block->store.find(handle) : nullptr;
    std::optional<std::vector<std::int32_t>> points;
    // Arcs and wipeouts get no point list even if the action has an entry for them.
    if (entity == nullptr || !(entity->is<Arc>() || entity->is<Wipeout>())) points = entry_indexes(entries, handle);
    auto& list = context.pending[key->second];
    // The rotation has to come before the move, because v was measured from the end point after
    // rotation.
    list.push_back(PendingTransform::affine(r));
    list.push_back(PendingTransform::move(v.x, v.y, std::move(points)));
  }
  HandleSet rotated;
  for (const Handle handle : action.rotate_only) {
    // Entities from the selection already have the rotation in their list and would be turned
    // twice.
    if (context.parameter_handles.count(handle) != 0 || seen.count(handle) != 0) continue;
    if (!rotated.insert(handle).second) continue;
    auto key = context.entity_keys.find(handle);
    if (key == context.entity_keys.end()) continue;
    context.pending[key->second].push_back(PendingTransform::affine(r));
  }
}

}  // namespace

// Does nothing unless at least one connected parameter has a stored value. The handlers count on
// the connection list not being empty, as some read its first element unchecked. Scale is the only
// kind that can return an error.
Result<void> apply_scale_stretch_action(DynEvalContext& context, const DynAction& action) {
  if (action.connections.empty() || context.stored_values.empty()) return {};
  bool any_stored = false;
  for (const DynConnection& c : action.connections) any_stored = any_stored || has_stored(context, c.node_id);
  if (!any_stored) return {};
  switch (action.kind) {
    case DynActionKind::Scale:
      return apply_scale(context, action);
    case DynActionKind::Rotate:
      apply_rotate(context, action);
      return {};
    case DynActionKind::Flip:
      apply_flip(context, action);
      return {};
    case DynActionKind::Move:
    case DynActionKind::Stretch:
      apply_move_stretch(context, action);
      return {};
    case DynActionKind::PolarStretch:
      apply_polar_stretch(context, action);
      return {};
    // These kinds leave the context as it is and count as success.
    case DynActionKind::Lookup:
    case DynActionKind::Array:
    case DynActionKind::Unknown:
      return {};
  }
  return {};
}

}  // namespace vorn::doc
