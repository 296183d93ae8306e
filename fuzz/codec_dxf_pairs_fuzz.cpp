// Feeds arbitrary bytes to the codec's DXF pair streams, as text and behind
// the binary sentinel, reading every pair to the end the way the codec's
// readers do: peeking, pushing back, switching the code page after the header
// and capturing extended data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/code_page.h"
#include "io/dxf/pair_stream.h"

namespace {

void read_all(std::string_view input) {
  auto opened = kestrand::open_dxf_pair_stream(input);
  if (!opened.ok()) return;
  kestrand::DxfPairStream& stream = **opened;
  stream.set_xdata_capture(true);
  // Every read consumes input or ends the stream; the bound only guards the harness.
  for (std::size_t pairs = 0; pairs < 1'000'000; ++pairs) {
    if ((pairs & 15) == 3) (void)stream.peek_code();
    auto result = stream.next_group_pair();
    if (!result.ok()) {
      if (pairs > 200'000) return;
      continue;
    }
    if (!result.value()) break;
    const kestrand::DxfPair& pair = *result.value();
    if (pair.code == 3 && pair.text.size() < 32)
      stream.set_code_page(kestrand::code_page_from_name(pair.text));
    if ((pairs & 31) == 7) stream.push_back(pair);
    if (pair.code == 0) (void)stream.take_captured_xdata();
  }
  (void)stream.rewind();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  read_all(bytes);
  std::string binary(kestrand::kBinaryDxfSentinel);
  binary.append(bytes);
  read_all(binary);
  return 0;
}
