// Stand-in for the BLOCKS section reader until it is merged (see
// placeholder_read_blocks_section.cpp).
#pragma once

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/dxf/reader/section_reader.h"

namespace kestrand {

CadResult<void> placeholder_read_blocks_section(DxfSectionReader& reader, CadDocument& document);

}  // namespace kestrand
