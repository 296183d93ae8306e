// Readers of single symbol-table records (and of the tables that read their
// own level), called by the TABLES loop after the record's 0 pair.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/dxf/reader/section_reader.h"

namespace kestrand {

CadResult<void> read_layer_record(DxfSectionReader& reader, CadDocument& document);
CadResult<void> read_block_record(DxfSectionReader& reader, CadDocument& document);
// After the BLOCK_RECORD table: the header's model-space and paper-space
// references follow the records of those names, and so do the layouts.
void settle_space_block_records(CadDocument& document);
// The APPID table after its 2 pair, to its 0 "ENDTAB".
CadResult<void> read_appid_table(DxfSectionReader& reader, CadDocument& document);

// The LTYPE table after its 2 pair, to its 0 "ENDTAB".
CadResult<void> read_ltype_table(DxfSectionReader& reader, CadDocument& document);
// The STYLE table after its 2 pair, to its 0 "ENDTAB".
CadResult<void> read_style_record(DxfSectionReader& reader, CadDocument& document);
// At a 1001 "AcadAnnotative" pair just read: reads the extended data from
// there and answers whether it marks the record annotative.
CadResult<bool> read_annotative_xdata(DxfPairStream& stream, const DxfPair& pair);

}  // namespace kestrand
