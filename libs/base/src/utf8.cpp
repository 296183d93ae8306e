// UTF-8 decoding after the well-formed byte sequences of the Unicode standard
// (its table of well-formed sequences), and encoding.
#include "vorn/base/utf8.h"

#include <algorithm>

#include <cstring>

namespace vorn {

// Returns the length of the well-formed sequence at `pos`, or 0 with `bad_length` set to the bytes
// that count as one error. `pos` must be below text.size(): the lead byte is read unchecked.
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos, std::size_t& bad_length) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t b0 = byte(pos);
  bad_length = 1;
  if (b0 < 0x80) return 1;
  std::size_t length = 0;
  std::uint8_t low = 0x80;  // the allowed range of the second byte
  std::uint8_t high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) low = 0xA0;   // below: overlong
    if (b0 == 0xED) high = 0x9F;  // above: surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;   // below: overlong
    if (b0 == 0xF4) high = 0x8F;  // above: past U+10FFFF
  } else {
    return 0;  // C0, C1, F5-FF and stray continuation bytes
  }
  const std::size_t left = text.size() - pos;
  // Only the second byte has a narrowed range, so it is tested apart from the loop. On failure
  // `bad_length` stays 1: E0 80 80 makes three errors, since each 80 is then a stray byte.
  if (left < 2 || byte(pos + 1) < low || byte(pos + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    // The k bytes before this one are a valid start and count as a single error. F0 9F 98 followed
    // by "A" fails at k = 3 with `bad_length` 3, so the "A" survives.
    bad_length = k;
    if (k >= left || (byte(pos + k) & 0xC0) != 0x80) return 0;
  }
  bad_length = length;
  return length;
}

// Leaves `out` untouched and returns 0 on ill-formed input. C3 A9 gives (3 << 6) | 0x29 = U+00E9.
std::size_t utf8_decode_at(std::string_view text, std::size_t pos, char32_t& out) {
  std::size_t bad = 0;
  const std::size_t length = utf8_sequence_length(text, pos, bad);
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[pos + k]); };
  switch (length) {
    case 1:
      out = byte(0);
      break;
    case 2:
      out = (char32_t(byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
      break;
    case 3:
      out = (char32_t(byte(0) & 0x0F) << 12) | (char32_t(byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
      break;
    case 4:
      out = (char32_t(byte(0) & 0x07) << 18) | (char32_t(byte(1) & 0x3F) << 12) |
            (char32_t(byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
      break;
    default:
      break;
  }
  return length;
}

// `length` is at least 1 even on an error, so a caller that advances by it moves forward.
char32_t utf8_decode_lossy_at(std::string_view text, std::size_t pos, std::size_t& length) {
  char32_t c = 0;
  std::size_t bad = 1;
  const std::size_t used = utf8_sequence_length(text, pos, bad);
  if (used == 0) {
    length = bad;
    return kReplacementChar;
  }
  utf8_decode_at(text, pos, c);
  length = used;
  return c;
}

void utf8_append(std::string& out, char32_t c) {
  // Must come before the range tests: the last branch takes everything from 0x10000 up, and four
  // bytes cannot hold every char32_t.
  if (!is_unicode_scalar(c)) c = kReplacementChar;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    const char bytes[2] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, 2);
  } else if (c < 0x10000) {
    const char bytes[3] = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                           static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, 3);
  } else {
    const char bytes[4] = {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                           static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, 4);
  }
}

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// memcpy allows any alignment; the caller must have eight readable bytes at `p`.
std::uint64_t load8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

}  // namespace

bool utf8_is_valid(std::string_view text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    // `i` is at a sequence boundary here, and eight bytes without a high bit are eight whole
    // characters, so the jump lands on a boundary too.
    if (n - i >= 8 && (load8(text.data() + i) & kHighBits) == 0) {
      i += 8;
      continue;
    }
    if (static_cast<std::uint8_t>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t bad = 0;
    const std::size_t length = utf8_sequence_length(text, i, bad);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

bool is_ascii(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  std::uint64_t seen = 0;
  // The high bits of all words are gathered and tested once; the up to seven bytes left over are
  // tested singly.
  for (; i + 8 <= n; i += 8) seen |= load8(text.data() + i);
  if ((seen & kHighBits) != 0) return false;
  for (; i < n; ++i)
    if (static_cast<std::uint8_t>(text[i]) >= 0x80) return false;
  return true;
}

std::string utf8_repair(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t run = 0;  // start of the well-formed bytes not yet copied
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.size() - i >= 8 && (load8(text.data() + i) & kHighBits) == 0) {
      i += 8;
      continue;
    }
    std::size_t bad = 1;
    const std::size_t length = utf8_sequence_length(text, i, bad);
    if (length != 0) {
      i += length;
      continue;
    }
    // For 61 FF 62 the error at i = 1 copies "a", adds U+FFFD and sets `run` to 2; the append
    // after the loop brings "b".
    out.append(text.substr(run, i - run));
    out += "\xEF\xBF\xBD";
    i += bad;
    run = i;
  }
  out.append(text.substr(run));
  return out;
}

std::size_t utf8_length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) utf8_next(text, i);
  return count;
}

std::string_view utf8_prefix(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < count && i < text.size(); ++k) utf8_next(text, i);
  return text.substr(0, i);
}

// `end` must be at least 1. Three steps back reach the lead of the longest sequence; in a longer
// run of continuation bytes the result is itself one of them.
std::size_t utf8_previous_start(std::string_view text, std::size_t end) {
  std::size_t start = end - 1;
  std::size_t steps = 0;
  while (start > 0 && steps < 3 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) {
    --start;
    ++steps;
  }
  return start;
}

std::u32string utf8_to_u32(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) out.push_back(utf8_next(text, i));
  return out;
}

std::string u32_to_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : text) utf8_append(out, c);
  return out;
}

std::u16string utf8_to_u16(std::string_view text, std::size_t limit) {
  std::u16string units;
  units.reserve(std::min(text.size(), limit));
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    std::size_t len = utf8_decode_at(text, i, c);
    if (len == 0) {
      c = 0xFFFD;
      len = 1;
    }
    i += len;
    const std::size_t need = c >= 0x10000 ? 2 : 1;
    // `limit` counts UTF-16 units, and a surrogate pair is not split: with one unit left, a
    // character past U+FFFF ends the output.
    if (units.size() + need > limit) break;
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600 after the subtraction: the upper ten bits 0x3D give D83D, the lower
      // ten 0x200 give DE00.
      units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(c));
    }
  }
  return units;
}

}  // namespace vorn
