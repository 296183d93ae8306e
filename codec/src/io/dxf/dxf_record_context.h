// Where the ASCII DXF pair reader stands: the byte offset and line of the
// current pair, and the type name and handle of the record it belongs to, so
// that a problem found later can say where it lies.
#pragma once

#include <cstdint>

#include "io/dxf/pair_stream.h"

namespace kestrand {

// The record part of the bookkeeping: a group 0 starts a record without
// handle; group 105, and group 5 outside DIMSTYLE records (where 5 is not the
// handle), give the record's handle, none when the text is not hexadecimal.
// The binary pair reader, which counts no lines, uses it on its own.
void track_record_pair(ReaderPosition& position, const DxfPair& pair);

// Notes the pair the reader has just read and typed: `position` is the byte
// offset at which the pair's first line started; the line becomes the
// reader's count of lines read (the pair's two lines included) minus 1, 0
// when none has been read; then the record part above.
void track_record_context(DxfTextCursor& reader, const DxfPair& pair, std::uint64_t position);

}  // namespace kestrand
