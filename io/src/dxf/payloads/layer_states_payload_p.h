// The program's own saved layer states: one JSON text naming states, each a
// list of layer settings, kept beside the states of the ACAD_LAYERSTATES
// dictionary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "vorn/base/result.h"
#include "vorn/doc/drawing.h"
#include "vorn/doc/json_read.h"

namespace vorn::io {

// The longest payload text that is decoded.
inline constexpr std::size_t kLayerStatesPayloadLimit = 67'108'864;
// The most states a payload (and the drawing) may hold.
inline constexpr std::size_t kMaxPayloadLayerStates = 100'000;

// {"version", "states"} or [version, states]; "version" is required.
struct LayerStatesPayload {
  std::uint32_t version = 0;
  std::vector<doc::LayerState> states;
};

// One state: {"name", "layers", "mask", "current", "description"} or the array
// of those values; every member may be absent (mask 2047, texts empty).
Result<doc::LayerState> layer_state_from_json(const doc::Json& value);
// The whole text: one JSON value; a repeated member, a wrong type, an integer
// out of range or a missing version fails.
Result<LayerStatesPayload> layer_states_payload_from_json(std::string_view text);

// The states of the text; none when it is longer than the limit, does not
// decode, has a version other than 1 or more than 100,000 states.
std::optional<std::vector<doc::LayerState>> parse_layer_states_payload(std::string_view text);

}  // namespace vorn::io
