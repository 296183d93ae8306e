// The ENTITIES section's per-entity dispatcher.
#pragma once

#include <string_view>

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/dxf/reader/section_reader.h"

namespace kestrand::section_reader {

// Reads the entity whose 0 pair (the type name, as read) the ENTITIES loop has
// just consumed and adds it to the document. A type no reader knows is kept as
// an UnknownEntity with the kind-0 notification "Entity not supported, read as
// UnknownEntity: {}"; a few application classes (walls and the like, any
// letter case) are kept as custom records; a stray SEQEND is dropped. On an
// error nothing is added.
CadResult<void> read_entity(std::string_view type_name, DxfSectionReader& reader, CadDocument& document);

}  // namespace kestrand::section_reader
