// The warnings of an OBJECTS record: its handle was already taken by an
// earlier record, which the new one replaces; or its counts were cut.
#include <string>

#include "io/dxf/reader/section_reader/object_read_context.h"
#include "core/cad_error.h"

namespace kestrand {

void note_replaced_object(ObjectReadContext& context, std::uint64_t handle) {
  push_notification(context.notifications, 2,
                    "DXF: The " + std::string(context.type_name()) + " object " + alternate_upper_hex(handle) +
                        " replaces an earlier object with the same handle.");
}

void note_capped_object(ObjectReadContext& context, std::uint64_t handle) {
  push_notification(context.notifications, 2,
                    "DXF: The " + std::string(context.type_name()) + " object " + alternate_upper_hex(handle) +
                        " lists more entries than the reader keeps; the rest were left out.");
}

}  // namespace kestrand
