// Stand-in for the modeler-data queue of the entity writers: the ACIS data of
// a 3DSOLID, REGION, BODY or SURFACE for the data-storage section.
#pragma once

#include <cstdint>

#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

namespace kestrand {

void queue_modeler_data(DwgObjectWriter& writer, const AcisData& data, std::uint64_t handle);

}  // namespace kestrand
