// The reader of the associative framework's OBJECTS records.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/cad_error.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/section_reader/object_read_context.h"
#include "objects/cad_object.h"

namespace kestrand {

struct AssocObjectRead {
  AssociativeObject object;
  bool capped = false;  // a count was cut to the entries the reader keeps
};

// One record, from the pair after its type name up to the next record; the
// version byte is the document's (it selects the constraint group's layout).
CadResult<AssocObjectRead> read_assoc_network_objects(DxfPairStream& stream, std::string_view type_name,
                                                      std::uint8_t version);

// Reads the record at the context's stream and stores it; a record whose
// counts were cut gets a warning.
CadResult<void> read_assoc_object_path(ObjectReadContext& context);

}  // namespace kestrand
