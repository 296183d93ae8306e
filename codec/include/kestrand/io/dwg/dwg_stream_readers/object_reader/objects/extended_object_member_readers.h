// The reader of the further extended-object members by class name; their
// fields are described once for the reader and the writer
// (io/dwg/extended_object_fields.h).
#pragma once

#include <optional>
#include <string_view>

#include "kestrand/io/dwg/dwg_stream_readers/merged_reader.h"
#include "kestrand/objects/extended_object_bodies.h"

namespace kestrand {
namespace object_reading {

// The members of the render, section, point-cloud, view-representation,
// filter and manager families, for `DwgObjectReader::read_object_by_class`,
// by the upper-cased class name: nothing, and no bit read, for a name that
// names none of them. VBA_PROJECT before AC1015 also gives nothing.
void read_extended_member_by_class(std::optional<ExtendedObjectBody>& out, MergedReader& r, std::string_view upper,
                                   DwgVersionClass version_class, DwgVersion version);

}  // namespace object_reading
}  // namespace kestrand
