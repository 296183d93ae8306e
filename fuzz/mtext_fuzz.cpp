// Feeds arbitrary text to the codec's MTEXT parser, with runs merged and not,
// and joins the paragraphs it gives.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "support/mtext_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 18)) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const bool merge : {false, true}) {
    const auto paragraphs = kestrand::mtext_runs_for_explode(text, merge);
    (void)kestrand::mtext_paragraphs_text(paragraphs).size();
  }
  return 0;
}
