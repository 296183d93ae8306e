// Where a DXF pair reader stands: the byte offset and line of the current
// pair, and the type name and handle of the record it belongs to, so that a
// problem found later can say where it lies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "io/dxf/dxf_pair.h"

namespace kestrand {

struct DxfRecordContext {
  // Byte offset at which the current pair's group-code line starts.
  std::optional<std::uint64_t> position;
  // Number of the current pair's group-code line, counting from 1.
  std::optional<std::uint64_t> line;
  // The value of the last group 0 pair.
  std::optional<std::string> record_type;
  std::optional<std::uint64_t> record_handle;
};

// Notes the pair just read: `lines_read` is the reader's count of lines read
// so far (the pair's two lines included), `position` the byte offset at which
// the pair's first line started. A group 0 starts a record without handle;
// group 105, and group 5 outside DIMSTYLE records (where 5 is not the
// handle), give the record's handle, none when the text is not hexadecimal.
void track_record_context(DxfRecordContext& context, std::uint64_t lines_read, const DxfPair& pair,
                          std::uint64_t position);

}  // namespace kestrand
