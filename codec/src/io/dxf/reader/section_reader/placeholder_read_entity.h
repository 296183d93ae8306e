// Stand-in for the entity dispatcher until it is merged: it passes over the
// record (see placeholder_read_entity.cpp).
#pragma once

#include <string_view>

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/dxf/reader/section_reader.h"

namespace kestrand::section_reader {

CadResult<void> placeholder_read_entity(std::string_view type_name, DxfSectionReader& reader, CadDocument& document);

}  // namespace kestrand::section_reader
