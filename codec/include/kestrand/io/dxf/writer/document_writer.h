// The whole-document DXF writer: one entry that writes a codec document as ASCII
// or binary DXF, section by section, into one output buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kestrand/core/cad_error.h"
#include "kestrand/document/cad_document.h"
#include "kestrand/document/export_view.h"
#include "kestrand/io/dxf/writer/group_writer.h"

namespace kestrand {

struct DxfWriteRequest {
  const CadDocument* document = nullptr;
  // A DwgVersion value, or 255 for the document's own release.
  std::uint8_t version = 255;
  bool binary = false;
};

struct DxfWriteOutput {
  std::string bytes;
  // Notes about the write: kept groups left out of binary output, entities no
  // block record lists, a handle seed that had to be raised.
  std::vector<std::string> diagnostics;
};

CadResult<DxfWriteOutput> write_dxf_document(const DxfWriteRequest& request);
// The same write streamed into the caller's sink; returns the write's notes. A
// failed sink write ends the write with the sink's error.
CadResult<std::vector<std::string>> write_dxf_document(const DxfWriteRequest& request, DxfOutputSink& sink);

// Writes the document as release 12 (AC1009) ASCII DXF into the writer's
// buffer, in the writer's code page: HEADER, TABLES, BLOCKS, ENTITIES and EOF,
// without handles. Content that release 12 cannot hold is converted (curves to
// polylines, rays to lines, hatches to solids, lines and points) or left out
// without a note. The only error is that of a failed group write; the buffer
// then holds the text up to it.
CadResult<void> write_r12_dxf(const CadDocument& document, TextWriter& writer);

// Preparation of the working copy before output. Tables get their table style
// and a block record with its BLOCK and ENDBLK handles (a new "*T" record when
// they name none), multilines their style, associative hatches the reactors of
// their boundary entities (or lose associativity when a boundary entity is
// missing), underlay definitions the reactors of their underlays, and the
// layouts dictionary lists exactly the LAYOUT objects. The document is copied
// only when something has to change.
void ensure_table_blocks(ExportView& view);
// When the header's elevation
// is not 0, every "*Active" viewport record with elevation 0 takes it; the
// document is copied only when one does.
void sync_active_vport_from_header(ExportView& view);

}  // namespace kestrand
