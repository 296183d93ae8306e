// Feeds arbitrary bytes to the codec's DXF section loop: as text and behind
// the binary sentinel, each in strict and in recovery mode. Every read must
// end with a document or an error, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/dxf_document_reader.h"

namespace {

void read_sections(std::string_view input, bool recover) {
  auto opened = kestrand::open_dxf_pair_stream(input);
  if (!opened.ok()) return;
  kestrand::DxfReadRequest request;
  request.recover = recover;
  request.stream = std::move(opened).value();
  request.entity_capacity = input.size() / 16;
  (void)kestrand::read_dxf_sections(std::move(request));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string binary(kestrand::kBinaryDxfSentinel);
  binary.append(bytes);
  for (const bool recover : {false, true}) {
    read_sections(bytes, recover);
    read_sections(binary, recover);
  }
  return 0;
}
