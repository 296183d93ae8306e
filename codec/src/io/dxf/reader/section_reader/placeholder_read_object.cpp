// Stand-in for the object dispatcher: skips the record's pairs to the next 0 pair.
#include "io/dxf/reader/section_reader/placeholder_read_object.h"

#include "io/dxf/reader/section_reader/record_sections.h"

namespace kestrand {

CadResult<void> placeholder_read_object(ObjectReadContext& context) { return skip_to_next_record(context.reader.stream); }

}  // namespace kestrand
