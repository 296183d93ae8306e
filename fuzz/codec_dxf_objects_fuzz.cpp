// Feeds arbitrary bytes, as the body of an OBJECTS section, to the codec's
// object dispatcher, with read-error recovery on and off, for two document
// versions (the solid-history and render-settings readers depend on it).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/cad_document.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/section_reader.h"
#include "io/dxf/reader/section_reader/object_read_context.h"

namespace {

void read_objects(std::string_view input, bool recover, kestrand::DwgVersion version) {
  auto opened = kestrand::open_dxf_pair_stream(input);
  if (!opened.ok()) return;
  kestrand::DxfSectionReader reader(**opened, recover);
  kestrand::CadDocument document = kestrand::new_document();
  document.version = version;
  // Every dispatch consumes at least its 0 pair; the bound only guards the harness.
  for (std::size_t records = 0; records < 200'000; ++records) {
    auto next = reader.stream.next_group_pair();
    if (!next.ok()) {
      if (!recover || !kestrand::recover_read_error(reader, std::move(next).error()).ok()) return;
      continue;
    }
    if (!next.value()) return;
    if (next.value()->code != 0) continue;
    const kestrand::DxfPair type_pair = *next.value();
    kestrand::ObjectReadContext context = kestrand::make_object_read_context(type_pair, reader, document);
    auto read = kestrand::read_object(context);
    if (!read.ok() && (!recover || !kestrand::recover_read_error(reader, std::move(read).error()).ok())) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const bool recover : {false, true}) {
    read_objects(bytes, recover, kestrand::DwgVersion::AC1027);
  }
  read_objects(bytes, false, kestrand::DwgVersion::Unknown);
  return 0;
}
