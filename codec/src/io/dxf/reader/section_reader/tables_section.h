// The TABLES section: each symbol table with its records, the table's own
// handle and the records' extended data.
#pragma once

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/dxf/reader/section_reader.h"

namespace kestrand {

CadResult<void> read_tables_section(DxfSectionReader& reader, CadDocument& document);

}  // namespace kestrand
