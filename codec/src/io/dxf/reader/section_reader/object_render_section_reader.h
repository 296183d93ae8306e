// The reader of the render, lighting, section, view-representation,
// point-cloud, data-link, index and filter objects of the OBJECTS section.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/cad_error.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/section_reader/object_read_context.h"
#include "objects/cad_object.h"
#include "objects/typed_records.h"

namespace kestrand {

struct RenderSectionRead {
  // The kind is the body's place in `ExtendedObjectBody` (0 for a name the
  // family does not list); the typed body is in `record`, a data table in
  // `data_table`.
  ExtendedObject object;
  // A count of the record was cut to its limit.
  bool capped = false;
};

// Reads the record up to the next 0 pair (pushed back) or the end of the
// stream. `version` is the document's version byte, which the render
// settings bodies need. A stream error, or a data table column of an unknown
// cell type, is returned and nothing is read.
CadResult<RenderSectionRead> read_render_section_record(DxfPairStream& stream, std::string_view type_name,
                                                        std::uint8_t version);

// Reads the record of the context and stores it under its handle. The first
// section view style of the drawing also gives the document its section view
// settings; a count cut to its limit is noted.
CadResult<void> read_render_section_path(ObjectReadContext& context);

}  // namespace kestrand
