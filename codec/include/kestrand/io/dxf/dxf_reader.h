// The codec's DXF reader: a whole DXF document read from one pair stream, in
// strict mode (the first error ends the read) or recovery mode (errors become
// notifications and diagnostics and the read goes on), then completed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrand/core/cad_error.h"
#include "kestrand/document/cad_document.h"
#include "kestrand/io/dwg/dwg_reader.h"
#include "kestrand/io/dxf/pair_stream.h"

namespace kestrand {

struct DxfReadRequest {
  // A code page or encoding name that decodes the stream until the header
  // names the drawing's own.
  std::optional<std::string> code_page_name;
  bool recover = false;
  // Moved into the document after the read.
  std::optional<std::vector<std::uint8_t>> carried_data;
  std::unique_ptr<DxfPairStream> stream;
  // Expected number of entities, reserved ahead.
  std::uint64_t entity_capacity = 0;
};

struct ReadOutcome {
  CadDocument document;
  ReadReport report;
};

CadResult<ReadOutcome> read_dxf_sections(DxfReadRequest request);
CadResult<CadDocument> read_dxf_document(DxfReadRequest request);

}  // namespace kestrand
