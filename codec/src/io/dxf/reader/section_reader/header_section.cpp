// HEADER section reader.
#include "io/dxf/reader/section_reader/header_section.h"

namespace kestrand {

CadResult<void> read_header_section(DxfSectionReader& reader, CadDocument& document) {
  (void)document;
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(reader.stream.next_group_pair());
    if (!pair || (pair->code == 0 && pair->text == "ENDSEC")) return {};
  }
}

}  // namespace kestrand
