// The records of an OLE2FRAME's data block: the 98-byte frame header with the
// frame's corners, the bytes after it and the OLE2 compound file.
#pragma once

#include <cstdint>
#include <vector>

#include "kestrand/core/vector3.h"
#include "kestrand/entities/compound_file_records.h"

namespace kestrand {

// What stood before the compound file: nothing (Empty), a recognised frame
// header (Parsed) or bytes kept as they were (Raw); each kind uses its own fields.
struct OleFramePrefix {
  enum class Kind : std::uint8_t { Empty = 0, Parsed = 1, Raw = 2 };
  Kind kind = Kind::Empty;
  std::vector<ByteChunk> tail;    // Parsed only: the bytes after the 98-byte header
  std::int16_t header_word = 0;       // Parsed only
  std::vector<ByteChunk> chunks;  // Raw only: the bytes before the compound file, unchanged
  friend bool operator==(const OleFramePrefix&, const OleFramePrefix&) = default;
};

struct Ole2FramePayload {
  CompoundPayload compound;
  OleFramePrefix prefix;
  Vector3 upper_left{1.0, 1.0, 0.0};
  Vector3 lower_right;
  friend bool operator==(const Ole2FramePayload&, const Ole2FramePayload&) = default;
};

}  // namespace kestrand
