// Drawing-text special codes ("%%c", "%%d", "%%p", "%%u", "%%o", "%%nnn") and
// code escapes ("\U+XXXX", "\M+nXXXX", MTEXT formatting) turned into characters.
// Both decoders are total: malformed codes come out as literal characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/base/text.h"

namespace vorn::fonts {

struct StyledChar {
  char32_t character = 0;
  bool underline = false;
  bool overline = false;

  friend bool operator==(const StyledChar&, const StyledChar&) = default;
};

// The characters of a drawing text with the underline/overline state that its
// %% codes set. Invalid UTF-8 bytes become U+FFFD. "%%0" gives U+0000.
std::vector<StyledChar> decode_special_codes(std::string_view text);
// Same, appending to an existing buffer (cleared first) to reuse its storage.
void decode_special_codes_into(std::string_view text, std::vector<StyledChar>& out);

// Plain text of a text with MTEXT codes: escapes decoded, formatting dropped,
// paragraph breaks as line feeds, stacked text written inline as "a/b".
std::string decode_code_escapes(std::string_view text);

// Zero-width format characters, skipped by every generator.
constexpr bool is_zero_width_format(char32_t c) {
  return (c >= 0x2060 && c <= 0x2069) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         c == 0x061C || c == 0xFEFF;
}

// Unicode White_Space.
constexpr bool is_white_space(char32_t c) { return is_unicode_space(c); }

}  // namespace vorn::fonts
