// UTF-8 validation with an ASCII fast path (eight bytes a turn).
#include "text_p.h"

namespace vorn::dxf::detail {

namespace {

// Validates from `i` on, scalar; returns false at the first invalid sequence.
bool validate_tail(std::string_view bytes, std::size_t i, bool& has_high) {
  const std::size_t n = bytes.size();
  const char* data = bytes.data();
  while (i < n) {
    if (n - i >= 8) {
      if ((load8(data + i) & kHighs) == 0) {
        i += 8;
        continue;
      }
    }
    if (static_cast<std::uint8_t>(data[i]) < 0x80) {
      ++i;
      continue;
    }
    has_high = true;
    std::size_t length = 0;
    const char32_t c = decode_utf8_at(bytes, i, length);
    if (c == 0xFFFD && length == 1) return false;
    i += length;
  }
  return true;
}

}  // namespace

ByteScan scan_bytes(std::string_view bytes) {
  ByteScan scan;
  scan.valid_utf8 = validate_tail(bytes, 0, scan.has_high_byte);
  return scan;
}

bool is_valid_utf8(std::string_view bytes) {
  bool has_high = false;
  return validate_tail(bytes, 0, has_high);
}

bool is_ascii(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  std::uint64_t acc = 0;
  for (; i + 8 <= n; i += 8) acc |= load8(bytes.data() + i);
  if ((acc & kHighs) != 0) return false;
  for (; i < n; ++i)
    if (static_cast<std::uint8_t>(bytes[i]) >= 0x80) return false;
  return true;
}

std::string_view first_chars(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < count && i < text.size(); ++k) {
    std::size_t length = 0;
    decode_utf8_at(text, i, length);
    i += length;
  }
  return text.substr(0, i);
}

}  // namespace vorn::dxf::detail
