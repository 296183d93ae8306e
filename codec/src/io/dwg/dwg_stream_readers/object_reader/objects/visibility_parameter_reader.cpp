// BLOCKVISIBILITYPARAMETER bodies: a one-point parameter, then the entities
// the parameter controls and the named visibility states.
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/dynamic_block_elements.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"

namespace kestrand {

namespace {

std::vector<std::uint64_t> read_handle_list(MergedReader& r) {
  const std::int32_t count = r.read_checked_count();
  std::vector<std::uint64_t> handles;
  handles.reserve(object_reading::handle_list_room(r, count));
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) handles.push_back(r.read_handle_reference());
  return handles;
}

}  // namespace

void DwgObjectReader::read_block_visibility_parameter(VisibilityParameter& out, MergedReader& r) {
  out = {};
  // The shared one-point reader reads exactly the inline layout of this body.
  out.parameter = read_one_point_parameter(r);
  out.first_flag = object_reading::read_flag(r);
  out.name = r.read_text();
  out.description = r.read_text();
  out.second_flag = object_reading::read_flag(r);
  out.entities = read_handle_list(r);
  const std::int32_t states = r.read_checked_count();
  // A state holds at least its two handle counts (four main bits).
  out.states.reserve(object_reading::main_room(r, states, 4));
  for (std::int32_t i = 0; i < states && !r.any_failed(); ++i) {
    VisibilityStateBody state;
    state.name = r.read_text();
    state.entities = read_handle_list(r);
    state.second_handles = read_handle_list(r);
    out.states.push_back(std::move(state));
  }
}

}  // namespace kestrand
