// Evaluation of dynamic block references: one reference brought to the state
// its stored values describe (entity matching, flip pre-pass, geometric and
// array actions, base-point shift, stale copies, visibility, the new block),
// and the driver that does so for every dynamic block reference of a drawing.
#include <cmath>
#include <map>

#include "dynblock_build_p.h"
#include "style_text_p.h"

namespace vorn::doc {

namespace st = style_text;
using RV = RepresentationValue;

namespace {

// ETag keys of a block's entities in storage order.
std::vector<std::pair<Handle, std::int64_t>> etag_keys(const Drawing& drawing, const Block& block) {
  std::vector<std::pair<Handle, std::int64_t>> keys;
  keys.reserve(block.store.size());
  std::int64_t position = 0;
  for (const SharedEntity& e : block.store) {
    // The entity's own xdata is asked first and the drawing's entity links second, so a tag kept
    // only with the links still counts.
    std::optional<std::int64_t> tag = block_representation_etag(e->common.xdata());
    if (!tag && drawing.objects) {
      if (auto link = drawing.objects->entity_links.find(e->handle); link != drawing.objects->entity_links.end())
        tag = block_representation_etag(link->second.xdata);
    }
    // An untagged entity gets a key from its place in the store. The position also advances over
    // tagged entities, so an untagged third entity gets 1000002 in the definition and in the
    // reference's block alike, and the two pair up as long as both stores keep the same order.
    keys.emplace_back(e->handle, tag ? *tag : 1'000'000 + position);
    ++position;
  }
  return keys;
}

// Subtracts the shift from the points a value holds, in x and y only. A value of another
// alternative passes through unchanged, and so does the state of a flip value.
void shift_points(DynValue& value, double dx, double dy) {
  auto shift = [&](Point3& p) {
    p.x -= dx;
    p.y -= dy;
  };
  if (auto* p = std::get_if<RV::Point>(&value.value)) shift(p->point);
  if (auto* p = std::get_if<RV::Points>(&value.value)) {
    shift(p->first);
    shift(p->second);
  }
  if (auto* p = std::get_if<RV::FlipPoints>(&value.value)) {
    shift(p->first);
    shift(p->second);
  }
}

// Works on a private context until the last call: the actions queue transforms and change values
// there, and the steps after them turn the result into an AnonymousBlockInput. The order matters,
// since the base-point shift reads values the actions have produced and the record count needs
// both the array offsets and the stale set.
Result<void> evaluate_in_session(Drawing& drawing, Handle handle, std::string_view block_name,
                                 const DynValueMap& definition_overrides, const DynValueMap& stored_values,
                                 DynEvalSession& session) {
  // 1-4. Graph, reference and blocks.
  std::shared_ptr<const DynBlockGraph> graph = session.graph(drawing, block_name);
  if (!graph) return make_error("Not a dynamic block reference.");
  SharedEntity record = session.find_in_spaces(drawing, handle);
  if (!record) return make_error("No such object.");
  const Insert* insert = record->get_if<Insert>();
  if (insert == nullptr) return make_error("Not a block reference.");
  SharedBlock block = drawing.blocks.find(block_name);
  if (!block) return make_error("The dynamic block is missing.");
  SharedBlock reference_block = drawing.blocks.find(insert->block_name);
  if (!reference_block) return make_error("The reference's block is missing.");

  DynEvalContext context;
  context.graph = *graph;
  // The index is built from the context's own copy of the graph, so that copy has to be in place
  // first.
  context.parameter_index = index_parameters(context.graph);
  context.block = block;
  context.definition_overrides = definition_overrides;
  context.stored_values = stored_values;

  // 5. Entities matched by their tags.
  const auto definition_keys = etag_keys(drawing, *block);
  const auto reference_keys = etag_keys(drawing, *reference_block);
  std::unordered_map<std::int64_t, Handle> by_key;
  HandleMap<std::int64_t> key_of_reference;
  for (const auto& [h, key] : reference_keys) {
    // emplace keeps the first handle for a key. When several entities of the reference's block
    // carry one tag, as array copies do, the earliest in storage stands for the definition entity
    // and receives its transforms.
    by_key.emplace(key, h);
    key_of_reference.emplace(h, key);
  }
  for (const auto& [h, key] : definition_keys) {
    // entity_keys leads from a definition handle to a handle in the reference's block. A
    // definition entity without a counterpart gets no entry, and the visibility step below passes
    // it over.
    if (auto it = by_key.find(key); it != by_key.end()) context.entity_keys.insert_or_assign(h, it->second);
  }

  // 6-8.
  for (const DynParameter& p : context.graph.parameters) context.parameter_handles.insert_or_assign(p.handle, p.id);
  // Notes the entities whose flip is already on in the definition's own values. This has to be
  // known before the actions run, because a stored flip state describes the final position and not
  // a change from the definition.
  for (const DynAction& action : context.graph.actions) {
    if (action.kind != DynActionKind::Flip || action.connections.empty()) continue;
    const std::optional<DynValue> v = definition_value(context, action.connections.front().node_id);
    const auto* flip = v ? std::get_if<RV::FlipPoints>(&v->value) : nullptr;
    if (flip == nullptr || flip->state == 0) continue;
    // Written as a negated comparison so that a NaN length is skipped together with an axis too
    // short to mirror about.
    if (!(geom::vec3_length(flip->second.x - flip->first.x, flip->second.y - flip->first.y,
                            flip->second.z - flip->first.z) > 1e-12))
      continue;
    for (const Handle h : action.selection) context.flipped_in_definition.insert(h);
  }
  // Evaluation starts from the stored values; the later steps overwrite entries here while
  // context.stored_values keeps what was read.
  context.evaluated_values = stored_values;

  // 9-10. Actions.
  for (const DynAction& action : context.graph.actions) {
    Result<void> done = apply_scale_stretch_action(context, action);
    if (!done) return std::move(done).error();
  }
  // The result is keyed by handles of the reference's block, and the stale and record-count steps
  // look it up that way.
  Result<ArrayOffsets> arrays = apply_array_actions(context);
  if (!arrays) return std::move(arrays).error();
  const ArrayOffsets offsets = std::move(arrays).value();

  // 11. Base-point shift.
  Vec2 d;
  // Only the first base-point parameter is considered, because of the break at the end of the
  // loop. If it is defined at (0, 0) and evaluated at (5, 2), d becomes (5, 2) and its evaluated
  // value goes back to (0, 0); the other parameters' points and the entities then move by (-5,
  // -2). The base point so stays put while the geometry moves under it, and the shift is handed on
  // as base_shift.
  for (const DynParameter& p : context.graph.parameters) {
    if (p.kind != DynParameterKind::BasePoint) continue;
    const std::optional<DynValue> defined = definition_value(context, p.id);
    auto evaluated = context.evaluated_values.find(p.id);
    const auto* dp = defined ? std::get_if<RV::Point>(&defined->value) : nullptr;
    const auto* ep = evaluated != context.evaluated_values.end() ? std::get_if<RV::Point>(&evaluated->second.value)
                                                                  : nullptr;
    if (dp != nullptr && ep != nullptr) {
      const double dx = ep->point.x - dp->point.x;
      const double dy = ep->point.y - dp->point.y;
      if (std::hypot(dx, dy) > 1e-12 && std::isfinite(dx) && std::isfinite(dy)) {
        d = {dx, dy};
        context.evaluated_values.insert_or_assign(p.id, *defined);
      }
    }
    break;
  }
  if (d.x != 0.0 || d.y != 0.0) {
    for (const DynParameter& p : context.graph.parameters) {
      if (p.kind == DynParameterKind::BasePoint) continue;
      std::optional<DynValue> value = evaluated_node_value(context, p.id);
      // Text values have no coordinates and are left as they are.
      if (!value || std::holds_alternative<RV::Text>(value->value)) continue;
      shift_points(*value, d.x, d.y);
      context.evaluated_values.insert_or_assign(p.id, std::move(*value));
    }
    // The move is appended behind transforms the actions have already queued for the entity, so it
    // comes last in the list.
    for (const SharedEntity& e : reference_block->store)
      context.pending[e->handle].push_back(PendingTransform::move(-d.x, -d.y));
  }

  // 12. Stale copies.
  AnonymousBlockInput input;
  std::unordered_set<std::int64_t> arrayed_keys;
  for (const auto& [h, key] : reference_keys) {
    if (offsets.count(h) != 0) arrayed_keys.insert(key);
  }
  // An entity is stale when another entity with the same key carries array offsets and it has none
  // itself. If A, B and C share key 7 and only A has offsets, B and C are leftovers of an earlier
  // array: A's offsets will produce the copies anew, and keeping B and C would double them.
  for (const auto& [h, key] : reference_keys) {
    if (offsets.count(h) == 0 && arrayed_keys.count(key) != 0) input.stale.insert(h);
  }

  // 13. Visibility.
  std::map<Handle, bool> flags;
  // Flags are gathered by definition handle first. If two visibility parameters control one
  // entity, the one visited later decides.
  for (const auto& [id, value] : context.evaluated_values) {
    const DynParameter* node = context_parameter(context, id);
    const auto* text = std::get_if<RV::Text>(&value.value);
    if (node == nullptr || text == nullptr || node->kind != DynParameterKind::Visibility) continue;
    const DynVisibilityState* state = nullptr;
    for (const DynVisibilityState& s : node->states) {
      // The first state with the matching name is taken. A text that matches no state leaves the
      // visible set empty, so the controlled entities are flagged as not visible.
      if (equals_ignoring_ascii_case(s.name, text->text)) {
        state = &s;
        break;
      }
    }
    // A set of the state's visible handles: one look-up per controlled handle, not a scan.
    HandleSet visible;
    if (state != nullptr) visible.insert(state->visible_handles.begin(), state->visible_handles.end());
    for (const Handle h : node->controlled_handles) flags.insert_or_assign(h, visible.count(h) != 0);
  }
  // The map is walked in handle order, so when two definition entities lead to the same reference
  // entity, the higher handle settles the flag, whatever order the values were visited in.
  for (const auto& [h, shown] : flags) {
    if (auto key = context.entity_keys.find(h); key != context.entity_keys.end())
      input.visibility.insert_or_assign(key->second, shown);
  }

  // The drawing-wide budget of new records: 10,000 references of up to 100,000
  // copies each could otherwise exhaust memory. Checked before the drawing changes.
  std::uint64_t records = 0;
  for (const SharedEntity& e : reference_block->store) {
    if (input.stale.count(e->handle) != 0) continue;
    ++records;
    // Each entity that is not stale costs one record plus one per array offset; an attribute
    // definition costs one even when it has offsets. An entity with four offsets, a plain one and
    // an attribute definition make 5 + 1 + 1 = 7.
    if (auto off = offsets.find(e->handle); off != offsets.end() && !e->is<AttDef>()) records += off->second.size();
  }
  if (!session.reserve_records(records))
    return make_error("The drawing's budget for dynamic block evaluation is spent.");

  // 14.
  input.reference = handle;
  input.insert = *insert;
  input.reference_block = reference_block;
  input.dynamic_block_name = std::string(block_name);
  // A pointer to a local: it is good only for the duration of the build call below.
  input.offsets = &offsets;
  input.base_shift = d;
  return build_anonymous_block(drawing, context, input, session);
}

}  // namespace

Result<void> evaluate_dynamic_reference(Drawing& drawing, Handle handle, std::string_view block_name,
                                        const DynValueMap& definition_overrides, const DynValueMap& stored_values,
                                        DynEvalSession* session) {
  // A caller that evaluates many references passes its session so that graphs and look-ups are
  // shared; without one, a session is made for this single call.
  if (session != nullptr)
    return evaluate_in_session(drawing, handle, block_name, definition_overrides, stored_values, *session);
  DynEvalSession local(drawing);
  return evaluate_in_session(drawing, handle, block_name, definition_overrides, stored_values, local);
}

namespace {

// Returns true when the reference was evaluated, false when there is nothing to do, and an error
// when the handle or its data does not fit.
Result<bool> by_handle_in_session(Drawing& drawing, Handle handle, DynEvalSession& session) {
  // The stored data is read with the session's graphs: the pass reads a
  // block's graph once however many references it has. The record is looked
  // up once, through the session's index of the spaces' references: a walk
  // over every layout per reference made the pass quadratic.
  std::shared_ptr<const DynBlockGraph> held;
  SharedEntity record = session.find_in_spaces(drawing, handle);
  std::optional<BlockRepresentation> representation =
      find_block_representation(drawing, session.index(), record, [&](std::string_view block_name) {
        // The callback hands out a raw pointer, so the shared pointer is parked in held, which
        // keeps the graph alive after the callback has returned.
        held = session.graph(drawing, block_name);
        return held.get();
      });
  if (!representation) return make_error("Not a dynamic block reference.");
  if (representation->values.empty()) return false;
  if (!record) return make_error("No such object.");
  const Insert* insert = record->get_if<Insert>();
  if (insert == nullptr) return make_error("Not a block reference.");
  // A reference that already points at a block other than its dynamic block is left alone; only
  // one still showing the definition is brought to its stored state.
  if (!equals_ignoring_ascii_case(insert->block_name, representation->block_name)) return false;
  if (!session.graph(drawing, representation->block_name)) return false;
  const DynValueMap stored(representation->values.begin(), representation->values.end());
  Result<void> done = evaluate_in_session(drawing, handle, representation->block_name, {}, stored, session);
  if (!done) return std::move(done).error();
  return true;
}

}  // namespace

Result<bool> evaluate_dynamic_reference_by_handle(Drawing& drawing, Handle handle, DynEvalSession* session) {
  if (session != nullptr) return by_handle_in_session(drawing, handle, *session);
  DynEvalSession local(drawing);
  return by_handle_in_session(drawing, handle, local);
}

// Handles and names are copied into a list before the first evaluation, because each evaluation
// may add a block and replace a reference, and walking the live containers meanwhile would not be
// sound.
std::uint64_t evaluate_dynamic_blocks(Drawing& drawing, std::uint64_t record_budget) {
  std::vector<std::pair<Handle, std::string>> work;
  auto collect = [&](const ObjectStore& store) {
    for (const SharedEntity& e : store) {
      if (const Insert* insert = e->get_if<Insert>()) work.emplace_back(e->handle, insert->block_name);
    }
  };
  collect(drawing.model);
  for (const Layout& layout : drawing.layouts) collect(layout.store);
  const std::size_t space_work = work.size();
  for (const auto& [name, block] : drawing.blocks) {
    if (block) collect(block->store);
  }
  if (work.empty()) return 0;

  DynEvalSession session(drawing, record_budget);
  std::uint64_t count = 0;
  for (std::size_t i = 0; i < work.size(); ++i) {
    const auto& [handle, name] = work[i];
    // The cap counts successful evaluations, not candidates.
    if (count >= kMaxDynamicEvaluations || session.budget_spent()) break;
    if (!session.graph(drawing, name)) continue;
    // A reference held only by a block definition is found in no space, so its
    // evaluation fails: it is passed over through the drawing's index of layout
    // records (the space entries, which change layouts, all come first) rather
    // than by a walk of every layout.
    if (i >= space_work && !drawing.model.contains(handle) && !drawing.layout_holding(handle)) continue;
    Result<bool> done = by_handle_in_session(drawing, handle, session);
    // Errors are dropped here on purpose of the count: one reference that cannot be evaluated does
    // not stop the others.
    if (done.ok() && done.value()) ++count;
  }
  if (session.budget_spent()) {
    drawing.notices.push_back("Some dynamic block references keep their default state: bringing them to their "
                              "stored state would create more than " +
                              std::to_string(session.record_budget()) + " records.");
  }
  return count;
}

std::optional<std::string> dynamic_blocks_notice(std::uint64_t count) {
  // No notice at all for a count of zero, so a drawing without evaluated references stays silent.
  if (count == 0) return std::nullopt;
  return std::to_string(count) + " dynamic block reference(s) evaluated to their current state";
}

}  // namespace vorn::doc
