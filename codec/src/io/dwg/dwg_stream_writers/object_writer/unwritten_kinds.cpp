// The entity and object kinds the DWG object writer has no record writer for
// yet: nothing is written for them, and references to them stay as they are.
#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"

namespace kestrand {

void write_other_entity_record(DwgObjectWriter& /*writer*/, const CadEntity& /*entity*/) {}

void write_other_object_record(DwgObjectWriter& /*writer*/, const CadObject& /*object*/) {}

}  // namespace kestrand
