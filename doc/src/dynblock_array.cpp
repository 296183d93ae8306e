// Array actions of a dynamic block: the copy offsets of every entity an array
// action selects, along a linear or polar parameter or in the grid of an XY
// parameter, within the copy limit of one reference.
#include <cmath>
#include <cstdint>
#include <limits>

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


}  // namespace

Result<ArrayOffsets> apply_array_actions(DynEvalContext& context) {
  ArrayOffsets offsets;
  std::uint64_t total = 0;
  for (const DynAction& action : context.graph.actions) {
    if (action.kind != DynActionKind::Array || action.connections.empty()) continue;
    const std::int32_t p = action.connections.front().node_id;
    const DynParameter* node = nullptr;
    for (const DynParameter& parameter : context.graph.parameters) {
      if (parameter.id == p) {
        node = &parameter;
        break;
      }
    }
    if (node == nullptr) continue;
    const std::optional<DynValue> d = dynblock_node_value(context.graph, context.definition_overrides, p);
    const std::optional<DynValue> e = evaluated_node_value(context, p);
    const auto* dp = d ? std::get_if<RV::Points>(&d->value) : nullptr;
    const auto* ep = e ? std::get_if<RV::Points>(&e->value) : nullptr;
    if (dp == nullptr || ep == nullptr) continue;
    const Vec2 v{ep->second.x - ep->first.x, ep->second.y - ep->first.y};
    const Vec2 m{ep->first.x - dp->first.x, ep->first.y - dp->first.y};

    std::vector<Vec2> o;
    if (node->kind == DynParameterKind::Linear || node->kind == DynParameterKind::Polar) {
      const double s = action.column_spacing;
      const double len = std::hypot(v.x, v.y);
      const std::uint64_t n = count_along(len, s);
      if (n > kMaxArrayCopies) return make_error(too_many(false));
      if (n >= 2) {
        const Vec2 u{v.x / len, v.y / len};
        o.reserve(n - 1);
        for (std::uint64_t k = 1; k < n; ++k) {
          const double t = static_cast<double>(k) * s;
          o.push_back({t * u.x, t * u.y});
        }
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
          const double cs = v.x < 0.0 ? -action.column_spacing : action.column_spacing;
          const double rs = v.y < 0.0 ? -action.row_spacing : action.row_spacing;
          o.reserve(k - 1);
          for (std::uint64_t r = 0; r < rows; ++r) {
            for (std::uint64_t c = 0; c < cols; ++c) {
              if (r == 0 && c == 0) continue;
              o.push_back({static_cast<double>(c) * cs, static_cast<double>(r) * rs});
            }
          }
        }
      }
    }

    for (const Handle h : action.selection) {
      if (context.parameter_handles.count(h) != 0) continue;
      auto key = context.entity_keys.find(h);
      if (key == context.entity_keys.end()) continue;
      if (m.x != 0.0 || m.y != 0.0) context.pending[key->second].push_back(PendingTransform::move(m.x, m.y));
      auto existing = offsets.find(key->second);
      const std::uint64_t held = existing == offsets.end() ? 0 : existing->second.size();
      const std::uint64_t t = saturating_add(total > held ? total - held : 0, o.size());
      if (t >= kMaxArrayCopies + 1) return make_error(too_many(true));
      offsets.insert_or_assign(key->second, o);
      total = t;
    }
  }
  return offsets;
}

}  // namespace vorn::doc
