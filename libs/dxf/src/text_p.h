// Byte-level text helpers shared by the tag reader and the code pages: UTF-8
// validation and encoding, Unicode white space, and line scanning.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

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

// Unicode White_Space.
inline bool is_unicode_space(char32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x85) return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes the UTF-8 sequence starting at text[i]; sets `length` to the bytes used.
// Invalid sequences decode as U+FFFD of length 1.
inline char32_t decode_utf8_at(std::string_view text, std::size_t i, std::size_t& length) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t b0 = byte(i);
  length = 1;
  if (b0 < 0x80) return b0;
  const std::size_t left = text.size() - i;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (left >= 2 && (byte(i + 1) & 0xC0) == 0x80) {
      length = 2;
      return (char32_t(b0 & 0x1F) << 6) | (byte(i + 1) & 0x3F);
    }
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (left >= 3) {
      const std::uint8_t b1 = byte(i + 1), b2 = byte(i + 2);
      const bool ok_b1 = (b0 == 0xE0) ? (b1 >= 0xA0 && b1 <= 0xBF)
                       : (b0 == 0xED) ? (b1 >= 0x80 && b1 <= 0x9F)
                                      : ((b1 & 0xC0) == 0x80);
      if (ok_b1 && (b2 & 0xC0) == 0x80) {
        length = 3;
        return (char32_t(b0 & 0x0F) << 12) | (char32_t(b1 & 0x3F) << 6) | (b2 & 0x3F);
      }
    }
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (left >= 4) {
      const std::uint8_t b1 = byte(i + 1), b2 = byte(i + 2), b3 = byte(i + 3);
      const bool ok_b1 = (b0 == 0xF0) ? (b1 >= 0x90 && b1 <= 0xBF)
                       : (b0 == 0xF4) ? (b1 >= 0x80 && b1 <= 0x8F)
                                      : ((b1 & 0xC0) == 0x80);
      if (ok_b1 && (b2 & 0xC0) == 0x80 && (b3 & 0xC0) == 0x80) {
        length = 4;
        return (char32_t(b0 & 0x07) << 18) | (char32_t(b1 & 0x3F) << 12) | (char32_t(b2 & 0x3F) << 6) |
               (b3 & 0x3F);
      }
    }
  }
  return 0xFFFD;
}

// The start of the UTF-8 character that ends just before text[end] (end > 0).
inline std::size_t previous_char_start(std::string_view text, std::size_t end) {
  std::size_t start = end - 1;
  std::size_t steps = 0;
  while (start > 0 && steps < 3 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) {
    --start;
    ++steps;
  }
  return start;
}

// Facts about a byte string gathered in one scan.
struct ByteScan {
  bool valid_utf8 = true;
  bool has_high_byte = false;
};

bool is_valid_utf8(std::string_view bytes);
bool is_ascii(std::string_view bytes);
ByteScan scan_bytes(std::string_view bytes);

// Keeps the first `count` characters (code points) of UTF-8 text.
std::string_view first_chars(std::string_view text, std::size_t count);

inline bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

inline std::string_view trim_ascii(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && is_ascii_space(text[begin])) ++begin;
  while (end > begin && is_ascii_space(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

inline char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

inline int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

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
