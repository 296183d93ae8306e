// The section loop's reporting helper beside the public DXF reader
// (io/dxf/dxf_reader.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "kestrand/io/dxf/dxf_reader.h"
#include "io/dxf/reader/section_reader.h"
#include "support/read_diagnostics.h"

namespace kestrand {


// After a TABLES, BLOCKS, ENTITIES or OBJECTS section: adds the section's
// error count to the total and turns each recovered error into a kind-3
// notification and a "record-read-failed" diagnostic.
void report_section_record_errors(DxfSectionReader& reader, CadDocument& document, std::string_view section,
                                  std::uint64_t& error_total, ReadDiagnostics& diagnostics);

}  // namespace kestrand
