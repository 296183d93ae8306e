// Placeholder for the section loops' shared state, read-error recovery and the
// record skipper that the framework helper builds. Replaced at merge.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cad_error.h"
#include "io/dxf/pair_stream.h"

namespace kestrand {

struct ReadErrorRecord {
  ReaderPosition position;
  std::string message;
};

struct DxfSectionReader {
  std::vector<ReadErrorRecord> recorded_errors;
  DxfPairStream* stream = nullptr;
  std::uint64_t skipped_count = 0;
  std::uint64_t error_count = 0;
  bool recovery = false;
  // Records a section loop read whole (blocks completed through ENDBLK).
  std::uint64_t records_read = 0;
};

// Records the error and moves the stream to the next 0 pair.
CadResult<void> recover_read_error(DxfSectionReader& reader, CadError error);

// Drops pairs up to the next 0 pair, which it pushes back.
CadResult<void> skip_to_next_record(DxfPairStream& stream);

}  // namespace kestrand
