// Stand-in for the section loops' shared state until the section reader
// lands: the recorded read errors, the pair stream, the skipped and error
// counts and the recovery switch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/dxf/pair_stream.h"

namespace kestrand {

struct ReadErrorRecord {
  ReaderPosition position;
  std::string message;
};

struct DxfSectionReader {
  std::vector<ReadErrorRecord> errors;
  DxfPairStream& stream;
  std::uint64_t skipped_count = 0;
  std::uint64_t error_count = 0;
  bool recovery = false;
};

}  // namespace kestrand
