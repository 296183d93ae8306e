// Array actions of a dynamic block: the copy offsets of every entity an array
// action selects, along a linear or polar parameter or in the grid of an XY
// parameter, within the copy limit of one reference.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "vorn/doc/dynblock_eval.h"
#include "vorn/base/numbers.h"

namespace vorn::doc {

namespace {

using RV = RepresentationValue;

std::string too_many(bool all_arrays) {
  return std::string(all_arrays ? "The arrays" : "The array") + " would make more than " +
         std::to_string(kMaxArrayCopies) + " copies.";
}

bool usable_spacing(double s) { return std::isfinite(s) && s > 0.0; }

std::uint64_t count_along(double length, double spacing) {
  if (!usable_spacing(spacing) || !std::isfinite(length)) return 0;
  const double n = std::floor(std::fabs(length) / spacing + 1e-9);
  if (!(n >= 0.0)) return 0;
  if (n >= 1.8e19) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(n);
}

// The offsets one array action gives each entity it selects: their count is
// known before they are made, so the limits are checked on counts and a list is
// made only for the action that an entity keeps.
struct ArrayPlan {
  bool grid = false;
  Vec2 u;              // along a linear or polar parameter
  double spacing = 0;  // along a linear or polar parameter
  double cs = 0, rs = 0;
  std::uint64_t n = 0, cols = 0, rows = 0;
  std::uint64_t size = 0;  // the number of offsets

  std::vector<Vec2> offsets() const {
    std::vector<Vec2> o;
    o.reserve(size);
    if (size == 0) return o;
    if (!grid) {
      for (std::uint64_t k = 1; k < n; ++k) {
        const double t = static_cast<double>(k) * spacing;
        o.push_back({t * u.x, t * u.y});
      }
      return o;
    }
    for (std::uint64_t r = 0; r < rows; ++r) {
      for (std::uint64_t c = 0; c < cols; ++c) {
        if (r == 0 && c == 0) continue;
        o.push_back({static_cast<double>(c) * cs, static_cast<double>(r) * rs});
      }
    }
    return o;
  }
};

}  // namespace

Result<ArrayOffsets> apply_array_actions(DynEvalContext& context) {
  // Parameter nodes by id, the first of an id as the graph lists them.
  std::unordered_map<std::int32_t, const DynParameter*> nodes;
  nodes.reserve(context.graph.parameters.size());
  for (const DynParameter& parameter : context.graph.parameters) nodes.emplace(parameter.id, &parameter);

  std::vector<ArrayPlan> plans;
  // Entity key -> the plan whose offsets it holds, the later action's replacing an earlier one's.
  HandleMap<std::size_t> kept;
  std::uint64_t total = 0;
  for (const DynAction& action : context.graph.actions) {
    if (action.kind != DynActionKind::Array || action.connections.empty()) continue;
    const std::int32_t p = action.connections.front().node_id;
    const auto found = nodes.find(p);
    if (found == nodes.end()) continue;
    const DynParameter* node = found->second;
    // The node's values without a further search of the graph's parameters.
    const std::optional<DynValue> d = dynblock_node_value(context.graph, context.definition_overrides, *node);
    const auto evaluated = context.evaluated_values.find(p);
    const std::optional<DynValue> e = evaluated != context.evaluated_values.end() ? evaluated->second : d;
    const auto* dp = d ? std::get_if<RV::Points>(&d->value) : nullptr;
    const auto* ep = e ? std::get_if<RV::Points>(&e->value) : nullptr;
    if (dp == nullptr || ep == nullptr) continue;
    const Vec2 v{ep->second.x - ep->first.x, ep->second.y - ep->first.y};
    const Vec2 m{ep->first.x - dp->first.x, ep->first.y - dp->first.y};

    ArrayPlan plan;
    if (node->kind == DynParameterKind::Linear || node->kind == DynParameterKind::Polar) {
      const double s = action.column_spacing;
      const double len = std::hypot(v.x, v.y);
      const std::uint64_t n = count_along(len, s);
      if (n > kMaxArrayCopies) return make_error(too_many(false));
      if (n >= 2) {
        plan.u = Vec2{v.x / len, v.y / len};
        plan.spacing = s;
        plan.n = n;
        plan.size = n - 1;
      }
    } else if (node->kind == DynParameterKind::XY) {
      const std::uint64_t cols = count_along(v.x, action.column_spacing);
      if (cols > kMaxArrayCopies) return make_error(too_many(false));
      const std::uint64_t rows = count_along(v.y, action.row_spacing);
      if (rows > kMaxArrayCopies) return make_error(too_many(false));
      if (cols != 0 && rows != 0) {
        const std::uint64_t k = cols * rows;  // both at most 100000: no overflow
        if (k >= kMaxArrayCopies + 1) return make_error(too_many(false));
        if (k >= 2) {
          plan.grid = true;
          plan.cs = v.x < 0.0 ? -action.column_spacing : action.column_spacing;
          plan.rs = v.y < 0.0 ? -action.row_spacing : action.row_spacing;
          plan.cols = cols;
          plan.rows = rows;
          plan.size = k - 1;
        }
      }
    }
    const std::size_t plan_index = plans.size();
    plans.push_back(plan);

    for (const Handle h : action.selection) {
      if (context.parameter_handles.count(h) != 0) continue;
      auto key = context.entity_keys.find(h);
      if (key == context.entity_keys.end()) continue;
      if (m.x != 0.0 || m.y != 0.0) context.pending[key->second].push_back(PendingTransform::move(m.x, m.y));
      auto existing = kept.find(key->second);
      const std::uint64_t held = existing == kept.end() ? 0 : plans[existing->second].size;
      const std::uint64_t t = saturating_add(total > held ? total - held : 0, plan.size);
      if (t >= kMaxArrayCopies + 1) return make_error(too_many(true));
      kept.insert_or_assign(key->second, plan_index);
      total = t;
    }
  }

  // The lists, each made once per plan that some entity keeps: together they
  // hold `total` offsets, at most the copy limit, however often the
  // selections name an entity.
  ArrayOffsets offsets;
  offsets.reserve(kept.size());
  std::vector<std::optional<std::vector<Vec2>>> made(plans.size());
  for (const auto& [key, plan_index] : kept) {
    if (!made[plan_index]) made[plan_index] = plans[plan_index].offsets();
    offsets.emplace(key, *made[plan_index]);
  }
  return offsets;
}

}  // namespace vorn::doc
