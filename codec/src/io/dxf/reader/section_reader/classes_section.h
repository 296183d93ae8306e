// The CLASSES section: one class per CLASS record, added to the document's
// class collection.
#pragma once

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/dxf/reader/section_reader.h"

namespace kestrand {

CadResult<void> read_classes_section(DxfSectionReader& reader, CadDocument& document);

}  // namespace kestrand
