// Unicode white-space trimming and ASCII case folding for UTF-8 text.
#include "vorn/color/text.h"

#include <cstdint>

#include "vorn/base/utf8.h"

namespace vorn::color {

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_unicode_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    char32_t c = 0;
    const std::size_t len = utf8_decode_at(text, begin, c);
    // A zero length ends the trim as well, since adding it to begin would repeat the same step
    // forever.
    if (len == 0 || !is_unicode_space(c)) break;
    begin += len;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last code point (at most four bytes).
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80)
      --start;
    char32_t c = 0;
    const std::size_t len = utf8_decode_at(text, start, c);
    // The decoded sequence must reach exactly to end, or stray continuation bytes would be cut off
    // with a space. For "a" followed by C2 A0, end is 3, start steps from 2 to 1, U+00A0 decodes
    // with length 2, and end becomes 1.
    if (len == 0 || start + len != end || !is_unicode_space(c)) break;
    end = start;
  }
  // The result views the caller's bytes, so it must not outlive them; text made up of spaces gives
  // an empty view.
  return text.substr(begin, end - begin);
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    // Bytes of multi-byte sequences lie outside A to Z, so they pass through unchanged.
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  // ASCII folding keeps the length, so texts of different sizes cannot match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace vorn::color
