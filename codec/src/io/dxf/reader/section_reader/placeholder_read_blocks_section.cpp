// Stand-in for the BLOCKS section reader: drops pairs up to and including
// 0 "ENDSEC", or to the end of the stream.
#include "io/dxf/reader/section_reader/placeholder_read_blocks_section.h"

namespace kestrand {

CadResult<void> placeholder_read_blocks_section(DxfSectionReader& reader, CadDocument& document) {
  (void)document;
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(reader.stream.next_group_pair());
    if (!pair || (pair->code == 0 && pair->text == "ENDSEC")) return {};
  }
}

}  // namespace kestrand
