// Stand-in for the entity dispatcher: skips the record's pairs to the next 0 pair.
#include "io/dxf/reader/section_reader/placeholder_read_entity.h"

#include "io/dxf/reader/section_reader/record_sections.h"

namespace kestrand::section_reader {

CadResult<void> placeholder_read_entity(std::string_view type_name, DxfSectionReader& reader, CadDocument& document) {
  (void)type_name;
  (void)document;
  return skip_to_next_record(reader.stream);
}

}  // namespace kestrand::section_reader
