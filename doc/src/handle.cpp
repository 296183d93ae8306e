// Handle text forms.
#include "vorn/doc/handle.h"

#include <fmt/format.h>

#include "vorn/base/text.h"

namespace vorn::doc {

// Formats a handle as debug text or as uppercase hexadecimal, and reads hexadecimal back. The
// parser takes either letter case, so it accepts what hex_text writes.
std::string debug_string(Handle handle) { return fmt::format("Handle({})", handle.value); }

std::string debug_string_pretty(Handle handle) { return fmt::format("Handle(\n    {},\n)", handle.value); }

std::string hex_text(Handle handle) { return fmt::format("{:X}", handle.value); }

// Blank text, a prefix such as 0x, or a value beyond 64 bits gives nullopt, never a partial
// result.
std::optional<std::uint64_t> parse_hex_handle(std::string_view text) {
  const std::string_view s = trim_unicode_space(text);
  if (s.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char ch : s) {
    unsigned digit = 0;
    if (ch >= '0' && ch <= '9') {
      digit = static_cast<unsigned>(ch - '0');
    } else if (ch >= 'a' && ch <= 'f') {
      digit = static_cast<unsigned>(ch - 'a' + 10);
    } else if (ch >= 'A' && ch <= 'F') {
      digit = static_cast<unsigned>(ch - 'A' + 10);
    } else {
      return std::nullopt;
    }
    if (value > (UINT64_MAX >> 4)) return std::nullopt;  // another digit would overflow
    // Each digit adds four bits: "1F" gives 1, then 16 + 15 = 31.
    value = (value << 4) | digit;
  }
  return value;
}

}  // namespace vorn::doc
