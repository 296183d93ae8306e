// UTF-8 text: the strict decoder (well-formed sequences only), the lossy decoder
// (U+FFFD for each ill-formed sequence) and the encoder. Every folder reads and
// writes UTF-8 through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// True for the Unicode scalar values: U+0000 to U+10FFFF without the surrogates.
constexpr bool is_unicode_scalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// The length of the well-formed sequence that starts at text[pos], or 0 when
// the bytes there are ill-formed: an overlong form, a surrogate, a value past
// U+10FFFF, a stray continuation byte or a sequence cut short. The longest
// valid prefix of an ill-formed sequence (its "maximal subpart", at least one
// byte) is given through `bad_length` so that the lossy decoder can skip it.
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos, std::size_t& bad_length);

// Strict decoding of the code point at text[pos] (pos < text.size()): its
// length in bytes, or 0 for an ill-formed sequence (then `out` is unchanged).
std::size_t utf8_decode_at(std::string_view text, std::size_t pos, char32_t& out);

// Lossy decoding of the code point at text[pos] (pos < text.size()): an
// ill-formed sequence reads as one U+FFFD covering its maximal subpart, so
// "\xE2\x82" followed by "A" gives U+FFFD and then "A".
char32_t utf8_decode_lossy_at(std::string_view text, std::size_t pos, std::size_t& length);

// Lossy decoding that advances `pos` past what it read.
inline char32_t utf8_next(std::string_view text, std::size_t& pos) {
  std::size_t length = 1;
  const char32_t c = utf8_decode_lossy_at(text, pos, length);
  pos += length;
  return c;
}

// The number of bytes the lossy decoder reads at text[pos] (at least 1).
inline std::size_t utf8_step(std::string_view text, std::size_t pos) {
  std::size_t length = 1;
  utf8_decode_lossy_at(text, pos, length);
  return length;
}

// Appends the UTF-8 form of a code point; a value that is not a Unicode scalar
// value (a surrogate, or past U+10FFFF) is written as U+FFFD.
void utf8_append(std::string& out, char32_t c);

// True when the whole text is well-formed UTF-8 (ASCII runs are skipped eight
// bytes a turn).
bool utf8_is_valid(std::string_view text);
// True when every byte is below 0x80.
bool is_ascii(std::string_view text);
// The text with every ill-formed sequence replaced by U+FFFD.
std::string utf8_repair(std::string_view text);

// The number of code points, ill-formed sequences counting one each.
std::size_t utf8_length(std::string_view text);
// The first `count` code points of the text (ill-formed sequences count one each).
std::string_view utf8_prefix(std::string_view text, std::size_t count);
// The start of the code point that ends just before text[end] (end > 0): steps
// back over at most three continuation bytes.
std::size_t utf8_previous_start(std::string_view text, std::size_t end);

std::u32string utf8_to_u32(std::string_view text);
std::string u32_to_utf8(std::u32string_view text);
// UTF-16 code units of the text (U+FFFD for each ill-formed byte), at most
// `limit` units and never ending inside a surrogate pair.
std::u16string utf8_to_u16(std::string_view text, std::size_t limit = std::u16string::npos);

}  // namespace vorn
