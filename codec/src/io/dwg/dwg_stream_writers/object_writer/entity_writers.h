// The entity record writers of the DWG object writer, shared between the
// dispatch and the writers of the complex kinds.
#pragma once

#include <cstdint>
#include <string_view>

#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

namespace kestrand {

// The class number of the entity class of that DXF name, else the fallback.
std::int16_t entity_class_code(const DwgObjectWriter& writer, std::string_view name, std::uint16_t fallback);

// The binary-data bit of a record from AC1027 on: set when the document was
// read from the output release and the record carried the flag there.
bool has_binary_data_for_entity(const DwgObjectWriter& writer, std::uint64_t handle);

// The curve part shared by SPLINE and HELIX.
void write_spline_data(DwgObjectWriter& writer, const Spline& spline);

// The kinds whose writers stand outside the simple-entity set.
void write_other_entity_record(DwgObjectWriter& writer, const CadEntity& entity);

}  // namespace kestrand
