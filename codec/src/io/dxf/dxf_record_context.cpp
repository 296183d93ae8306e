/*
 * Carries a reader's position from pair to pair: a record type or handle, once set, holds for the
 * pairs that follow until the next group 0.
 */
#include "io/dxf/dxf_record_context.h"

namespace kestrand {

void track_record_pair(ReaderPosition& position, const DxfPair& pair) {
  switch (pair.code) {
    case 0:
      position.record_type = pair.text;
      position.handle.reset();
      break;
    case 5:
      if (position.record_type && *position.record_type == "DIMSTYLE") break;
      position.handle = pair_handle_value(pair);
      break;
    case 105: position.handle = pair_handle_value(pair); break;
    default: break;
  }
}

void track_record_context(DxfTextCursor& reader, const DxfPair& pair, std::uint64_t position) {
  reader.position.byte_offset = position;
  reader.position.line = reader.line_counter == 0 ? 0 : reader.line_counter - 1;
  track_record_pair(reader.position, pair);
}

}  // namespace kestrand
