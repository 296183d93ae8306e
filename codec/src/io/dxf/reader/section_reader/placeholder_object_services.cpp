// Minimal body of the stand-in reader service (see the header).
#include "io/dxf/reader/section_reader/placeholder_object_services.h"

#include "io/dxf/reader/section_reader/object_pair_values.h"

namespace kestrand {

CadResult<void> read_mleader_context_data(DxfPairStream& stream, MultiLeaderContext&) {
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair || pair->code == 301) return {};
  }
}

}  // namespace kestrand
