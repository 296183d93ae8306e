// The AC1009 (release 11/12) DWG writer. It renders the document as DXF text
// in memory, reads the records back as group pairs, completes them with what
// the text cannot carry, and encodes the entity and block sections, the ten
// tables, the file header and the trailer. No partial file is ever returned.
#pragma once

#include <cstdint>
#include <vector>

#include "core/cad_error.h"
#include "document/cad_document.h"

namespace kestrand {

CadResult<std::vector<std::uint8_t>> write_r12_dwg(const CadDocument& document);

}  // namespace kestrand
