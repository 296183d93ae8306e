/*
 * Two ways to bring a stream to the next 0 pair, which is pushed back so that the next record's
 * reader still sees it.
 */
#include "io/dxf/reader/section_reader/placeholder_dxf_section_reader.h"

namespace kestrand {

CadResult<void> recover_read_error(DxfSectionReader& reader, CadError error) {
  ++reader.error_count;
  reader.recorded_errors.push_back({reader.stream->position(), error.message()});
  // Recovery stops after 4096 reads at the latest; that, the stream's end and a second read error
  // all return success.
  for (int reads = 0; reads < 4096; ++reads) {
    PairResult next = reader.stream->next_group_pair();
    if (!next.ok()) return {};
    if (!next.value()) return {};
    if (next.value()->code == 0) {
      reader.stream->push_back(std::move(*next.value()));
      return {};
    }
  }
  return {};
}

CadResult<void> skip_to_next_record(DxfPairStream& stream) {
  while (true) {
    PairResult next = stream.next_group_pair();
    // Unlike in recovery, a read error goes to the caller.
    if (!next.ok()) return std::move(next).error();
    if (!next.value()) return {};
    if (next.value()->code == 0) {
      stream.push_back(std::move(*next.value()));
      return {};
    }
  }
}

}  // namespace kestrand
