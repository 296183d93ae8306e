// lpstat's queue listing and destination list parsed from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vorn/print/printers.h"

// The view carries its own length, so the bytes need no terminator and may hold zeros. Both
// parsers get the same full input, whichever listing it resembles, even when empty.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto listing = vorn::print::parse_lpstat_printers(text);
  std::size_t defaults = 0;
  for (const auto& q : listing.queues) defaults += q.is_default ? 1 : 0;
  if (defaults > listing.queues.size()) __builtin_trap();
  (void)vorn::print::parse_lpstat_destinations(text);
  return 0;
}
