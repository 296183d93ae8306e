#include "io/dxf/dxf_record_context.h"

namespace kestrand {

void track_record_context(DxfRecordContext& context, std::uint64_t lines_read, const DxfPair& pair,
                          std::uint64_t position) {
  context.position = position;
  context.line = lines_read == 0 ? 0 : lines_read - 1;
  switch (pair.code) {
    case 0:
      context.record_type = pair.text;
      context.record_handle.reset();
      break;
    case 5:
      if (context.record_type && *context.record_type == "DIMSTYLE") break;
      context.record_handle = pair_handle_value(pair);
      break;
    case 105: context.record_handle = pair_handle_value(pair); break;
    default: break;
  }
}

}  // namespace kestrand
