// The BLOCKS section: every BLOCK ... ENDBLK group becomes a block record (in
// the document's block_records table) listing the block's entities, the
// block's entities themselves and its Block entity.
#pragma once

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/section_reader.h"

namespace kestrand {

// Reads up to and including 0/ENDSEC, or to the end of the stream. With the
// recovery switch on, a block's read error goes to recover_read_error and the
// loop goes on; otherwise it is returned.
CadResult<void> read_blocks_section(DxfSectionReader& reader, CadDocument& document);

// Reads one block after its 0/BLOCK pair; true when the block was complete
// (through ENDBLK) and stored, false when the stream ended first, in which
// case nothing of the block reaches the document.
CadResult<bool> read_block(DxfPairStream& stream, CadDocument& document);

}  // namespace kestrand
