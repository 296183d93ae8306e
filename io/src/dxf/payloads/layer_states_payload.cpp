// Decoding of the saved-layer-states payload.
#include "dxf/payloads/layer_states_payload_p.h"

#include "dxf/payloads/payload_json_p.h"
#include "vorn/doc/model_json.h"

namespace vorn::io {

// Each member is read only when its slot is filled, so an absent one keeps the value LayerState
// starts with. A JSON null fills the slot and goes to the member's reader.
Result<doc::LayerState> layer_state_from_json(const doc::Json& value) {
  auto f = VORN_TRY(record_fields(value, {"name", "layers", "mask", "current", "description"}));
  doc::LayerState state;
  if (f[0]) {
    auto name = VORN_TRY(doc::json_read_string(*f[0]));
    state.name = std::move(name);
  }
  if (f[1]) {
    if (!f[1]->is_array()) return doc::json_invalid_type(*f[1], "a sequence");
    state.layers.reserve(f[1]->size());
    for (const doc::Json& item : *f[1]) {
      // One layer that does not decode fails the state, and with it the whole payload; no partial
      // list of layers is returned.
      auto layer = VORN_TRY(doc::layer_from_json(item));
      state.layers.push_back(std::move(layer));
    }
  }
  if (f[2]) {
    auto mask = VORN_TRY(doc::json_read_u32(*f[2]));
    state.mask = mask;
  }
  if (f[3]) {
    auto current = VORN_TRY(doc::json_read_string(*f[3]));
    state.current = std::move(current);
  }
  if (f[4]) {
    auto description = VORN_TRY(doc::json_read_string(*f[4]));
    state.description = std::move(description);
  }
  return state;
}

Result<LayerStatesPayload> layer_states_payload_from_json(std::string_view text) {
  // A member no record knows is skipped even when repeated; a field given
  // twice fails when it is read.
  auto json = VORN_TRY(parse_payload_json(text, RepeatedKeys::discard));
  // In array form the version comes first, as in [1, [...]]. The slots point into json, which must
  // outlive the loop over the states.
  auto f = VORN_TRY(record_fields(json, {"version", "states"}));
  LayerStatesPayload payload;
  if (!f[0]) return doc::json_missing_field("version");
  auto version = VORN_TRY(doc::json_read_u32(*f[0]));
  payload.version = version;
  if (f[1]) {
    if (!f[1]->is_array()) return doc::json_invalid_type(*f[1], "a sequence");
    // Checked before the reserve, so an excessive count fails without allocating or decoding any
    // state. Exactly kMaxPayloadLayerStates passes.
    if (f[1]->size() > kMaxPayloadLayerStates) return make_error("The payload holds too many layer states.");
    payload.states.reserve(f[1]->size());
    for (const doc::Json& item : *f[1]) {
      auto state = VORN_TRY(layer_state_from_json(item));
      payload.states.push_back(std::move(state));
    }
  }
  return payload;
}

std::optional<std::vector<doc::LayerState>> parse_layer_states_payload(std::string_view text) {
  if (text.size() > kLayerStatesPayloadLimit) return std::nullopt;
  auto payload = layer_states_payload_from_json(text);
  // The order matters: value() is read only once ok() has held.
  if (!payload.ok() || payload.value().version != 1) return std::nullopt;
  return std::move(payload).value().states;
}

}  // namespace vorn::io
