// Korean Johab (KS X 1001 annex 3, Windows code page 1361): bytes below 0x80
// are ASCII, every other character is two bytes. The Hangul area is composed
// from its 5-bit jamo fields; symbols and hanja map to their KS X 1001 pair and
// go through the EUC-KR tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vorn {

// The character of a Johab byte pair, or none. Lead bytes 0x84-0xD3 are the
// Hangul area (trail 0x41-0x7E or 0x81-0xFE), 0xD9-0xDE and 0xE0-0xF9 the
// symbol and hanja area (trail 0x31-0x7E or 0x91-0xFE); the KS X 1001 jamo row
// (lead 0xDA, trail 0xA1-0xD3) has no symbol-area code, since Johab writes
// those letters in the Hangul area.
std::optional<char32_t> decode_johab_pair(std::uint8_t lead, std::uint8_t trail);

// The Johab bytes of a character from U+0080 on: Hangul syllables and
// compatibility jamo by composition, other characters through their KS X 1001
// pair, accepted only when decode_johab_pair gives the same character back.
std::optional<std::pair<std::uint8_t, std::uint8_t>> encode_johab_char(char32_t c);

// What a pair that does not decode costs the decoder.
enum class JohabResync : std::uint8_t {
  // Only its first byte; the second starts the next character.
  OneByte,
  // Both bytes when the first is a possible lead byte and the second lies in
  // that lead's trail range; otherwise only the first.
  WholePair,
};

// Appends the UTF-8 decoding of Johab bytes; a byte from 0x80 that starts no
// character (also a final one) becomes U+FFFD. True when some were replaced.
bool decode_johab_text(std::string_view bytes, std::string& out, JohabResync resync);

// The same with another pair decoder, for readers that map some pairs otherwise.
using JohabPairDecoder = std::optional<char32_t> (*)(std::uint8_t lead, std::uint8_t trail);
bool decode_johab_text(std::string_view bytes, std::string& out, JohabResync resync, JohabPairDecoder decode_pair);

}  // namespace vorn
