// The ENTITIES and OBJECTS section loops, which hand each record to the entity
// and object dispatchers, and the skip to the next record.
#pragma once

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/dxf/reader/section_reader.h"

namespace kestrand {

CadResult<void> read_entities_section(DxfSectionReader& reader, CadDocument& document);
// Starts from an empty object map; after the last record gives every layout
// the viewports of its block record and settles the root dictionary.
CadResult<void> read_objects_section(DxfSectionReader& reader, CadDocument& document);

// Drops pairs up to the next 0 pair, which is pushed back; the end of the
// stream ends it too.
CadResult<void> skip_to_next_record(DxfPairStream& stream);

// Files the extended data captured while a record was read under the record's
// handle (from its first 5 or 105 pair) and switches the capture off.
CadResult<void> read_common_record_data(DxfPairStream& stream, CadDocument& document);

}  // namespace kestrand
