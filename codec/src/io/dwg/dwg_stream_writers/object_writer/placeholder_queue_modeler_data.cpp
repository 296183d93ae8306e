// Stand-in until the modeler entity writers exist: queues data already held
// in binary form, and nothing else.
#include "io/dwg/dwg_stream_writers/object_writer/placeholder_queue_modeler_data.h"

namespace kestrand {

void queue_modeler_data(DwgObjectWriter& writer, const AcisData& data, std::uint64_t handle) {
  if (data.is_binary && !data.sab_data.empty()) writer.modeler_data.push_back({handle, data.sab_data});
}

}  // namespace kestrand
