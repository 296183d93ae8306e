// Reading a whole DXF document: the top-level loop over the sections of one
// pair stream, in strict mode (the first error ends the read) or recovery mode
// (errors become notifications and diagnostics and the read goes on), followed
// by the completion of the document and its read report.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/dwg/dwg_reader.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/section_reader.h"
#include "support/read_diagnostics.h"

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

// After a TABLES, BLOCKS, ENTITIES or OBJECTS section: adds the section's
// error count to the total and turns each recovered error into a kind-3
// notification and a "record-read-failed" diagnostic.
void report_section_record_errors(DxfSectionReader& reader, CadDocument& document, std::string_view section,
                                  std::uint64_t& error_total, ReadDiagnostics& diagnostics);

}  // namespace kestrand
