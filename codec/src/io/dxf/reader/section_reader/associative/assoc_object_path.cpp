// The OBJECTS step of the associative framework: the record is read and
// stored under its handle; a record whose counts were cut gets a warning.
#include <string>
#include <utility>

#include "io/dxf/reader/section_reader/associative/assoc_object_reader.h"
#include "io/dxf/reader/section_reader/object_read_context.h"

namespace kestrand {

CadResult<void> read_assoc_object_path(ObjectReadContext& context) {
  AssocObjectRead read = KESTRAND_TRY(read_assoc_network_objects(
      context.stream(), context.type_name(), static_cast<std::uint8_t>(context.format_version)));
  const std::uint64_t handle = read.object.common.handle;
  if (read.capped) note_capped_object(context, handle);
  store_object(context, handle, std::move(read.object));
  return {};
}

}  // namespace kestrand
