// Byte-level helpers of the tag reader and the code pages: line scanning and
// the one-scan facts about a byte string. UTF-8, white space and case folding
// come from the base library.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "vorn/base/text.h"
#include "vorn/base/utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorn::dxf::detail {

inline constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

inline std::uint64_t load8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// Bit 7 of each byte set where the byte of `word` equals `byte` (exact for the
// lowest matching byte, which is all the scanners below look at).
inline std::uint64_t match_byte(std::uint64_t word, std::uint8_t byte) {
  const std::uint64_t x = word ^ (kOnes * byte);
  return (x - kOnes) & ~x & kHighs;
}

// The first CR or LF at or after p, or end.
inline const char* find_line_end(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  while (end - p >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr))));
    if (mask != 0) return p + __builtin_ctz(mask);
    p += 16;
  }
#endif
  while (end - p >= 8) {
    const std::uint64_t word = load8(p);
    const std::uint64_t hits = match_byte(word, '\n') | match_byte(word, '\r');
    if (hits != 0) return p + (__builtin_ctzll(hits) >> 3);
    p += 8;
  }
  while (p < end && *p != '\n' && *p != '\r') ++p;
  return p;
}

// Splits text into lines: a line ends at LF, CR LF or a lone CR; a final line
// without terminator is a line; nothing after the last terminator is no line.
struct LineCursor {
  const char* pos;
  const char* end;
  std::uint64_t line_number = 0;  // number of the line last returned

  explicit LineCursor(std::string_view text) : pos(text.data()), end(text.data() + text.size()) {}

  bool next(std::string_view& line) {
    if (pos >= end) return false;
    const char* stop = find_line_end(pos, end);
    line = std::string_view(pos, static_cast<std::size_t>(stop - pos));
    if (stop < end) {
      if (*stop == '\r' && stop + 1 < end && stop[1] == '\n')
        pos = stop + 2;
      else
        pos = stop + 1;
    } else {
      pos = end;
    }
    ++line_number;
    return true;
  }
};

// Facts about a byte string gathered in one scan.
struct ByteScan {
  bool valid_utf8 = true;
  bool has_high_byte = false;
  bool has_percent = false;  // a '%' in an all-ASCII text
};

ByteScan scan_bytes(std::string_view bytes);

// Four hexadecimal digits at text[pos..pos+4), or -1.
inline int parse_hex4_at(std::string_view text, std::size_t pos) {
  if (pos + 4 > text.size()) return -1;
  int value = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const int digit = hex_digit_value(text[pos + k]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace vorn::dxf::detail
