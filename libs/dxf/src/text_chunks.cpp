#include "vorn/dxf/text_chunks.h"

#include <algorithm>
#include <cctype>

#include "vorn/dxf/reader.h"

namespace vorn::dxf {
namespace {

bool is_hex_digit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The length of the escape "\U+XXXX" (7) or "\M+NXXXX" (8) at the start of
// the text, or 0 when none starts there.
std::size_t escape_length(std::string_view text) {
  if (text.size() < 7 || text[0] != '\\' || text[2] != '+') return 0;
  if (text[1] == 'U') return std::all_of(text.begin() + 3, text.begin() + 7, is_hex_digit) ? 7 : 0;
  if (text[1] == 'M' && text.size() >= 8 && text[3] >= '1' && text[3] <= '5') {
    return std::all_of(text.begin() + 4, text.begin() + 8, is_hex_digit) ? 8 : 0;
  }
  return 0;
}

}  // namespace

void append_text_chunk(std::string& text, std::string_view chunk) {
  const std::size_t seam = text.size();
  // An escape cut by the seam starts at most 7 bytes before it.
  std::size_t start = std::string::npos;
  for (std::size_t back = 1; back <= 7 && back <= seam; ++back) {
    if (text[seam - back] == '\\') {
      start = seam - back;
      break;
    }
  }
  text += chunk;
  if (start == std::string::npos) return;
  const std::size_t length = escape_length(std::string_view(text).substr(start));
  if (length == 0 || start + length <= seam) return;  // no escape, or one decoded whole already
  const std::string decoded = decode_tag_escapes(std::string_view(text).substr(start, length));
  text.replace(start, length, decoded);
}

}  // namespace vorn::dxf
