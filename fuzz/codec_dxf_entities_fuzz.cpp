// Feeds arbitrary bytes, as the body of an ENTITIES section and as the body of
// a BLOCKS section, to the codec's entity dispatcher and block reader, with
// read-error recovery on and off.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "document/cad_document.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/section_reader.h"
#include "io/dxf/reader/section_reader/block_reader.h"
#include "io/dxf/reader/section_reader/entity_dispatch.h"

namespace {

void read_entities(std::string_view input, bool recover) {
  auto opened = kestrand::open_dxf_pair_stream(input);
  if (!opened.ok()) return;
  kestrand::DxfSectionReader reader(**opened, recover);
  kestrand::CadDocument document = kestrand::new_document();
  // Every dispatch consumes at least its 0 pair; the bound only guards the harness.
  for (std::size_t records = 0; records < 200'000; ++records) {
    auto next = reader.stream.next_group_pair();
    if (!next.ok()) {
      if (!recover || !kestrand::recover_read_error(reader, std::move(next).error()).ok()) return;
      continue;
    }
    if (!next.value()) return;
    if (next.value()->code != 0) continue;
    auto read = kestrand::section_reader::read_entity(next.value()->text, reader, document);
    if (!read.ok() && (!recover || !kestrand::recover_read_error(reader, std::move(read).error()).ok())) return;
  }
}

void read_blocks(std::string_view input, bool recover) {
  auto opened = kestrand::open_dxf_pair_stream(input);
  if (!opened.ok()) return;
  kestrand::DxfSectionReader reader(**opened, recover);
  kestrand::CadDocument document = kestrand::new_document();
  (void)kestrand::read_blocks_section(reader, document);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const bool recover : {false, true}) {
    read_entities(bytes, recover);
    read_blocks(bytes, recover);
  }
  return 0;
}
