// The HEADER section: the drawing's header variables, its summary texts and
// version; $ACADVER and $DWGCODEPAGE also choose the code page of the rest of
// the stream.
#pragma once

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/dxf/reader/section_reader.h"

namespace kestrand {

CadResult<void> read_header_section(DxfSectionReader& reader, CadDocument& document);

}  // namespace kestrand
