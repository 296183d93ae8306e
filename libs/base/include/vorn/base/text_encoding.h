// The standard text encodings that drawings store their text in (the Windows
// and ISO single-byte pages, the East Asian double-byte pages and the Unicode
// forms of byte-order marks), decoded and encoded through ICU. The decoders
// follow the WHATWG Encoding Standard's decoders of those names. One converter
// per encoding and thread is opened on first use and reused; every function may
// run on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

enum class TextEncoding : std::uint8_t {
  Windows874,
  Windows1250,
  Windows1251,
  Windows1252,
  Windows1253,
  Windows1254,
  Windows1255,
  Windows1256,
  Windows1257,
  Windows1258,
  Iso8859_2,
  Iso8859_3,
  Iso8859_4,
  Iso8859_5,
  Iso8859_6,
  Iso8859_7,
  Iso8859_8,
  Iso8859_10,
  Iso8859_13,
  Iso8859_14,
  Iso8859_15,
  Macintosh,
  Ibm866,
  Koi8R,
  Koi8U,
  ShiftJis,
  Big5,
  EucKr,
  Gbk,
  Utf8,
  Utf16Le,
  Utf16Be,
};
inline constexpr std::size_t kTextEncodingCount = 32;

// The standard name of an encoding, e.g. "windows-1252", "Shift_JIS".
std::string_view text_encoding_name(TextEncoding encoding);

// Shift_JIS, Big5, EUC-KR and GBK.
constexpr bool is_double_byte_encoding(TextEncoding encoding) {
  return encoding == TextEncoding::ShiftJis || encoding == TextEncoding::Big5 || encoding == TextEncoding::EucKr ||
         encoding == TextEncoding::Gbk;
}

// Appends the UTF-8 decoding of the bytes (no byte-order-mark handling); every
// malformed or unmapped sequence becomes U+FFFD. True when some bytes were
// replaced. Large inputs stream through a fixed buffer.
bool decode_encoded_text(TextEncoding encoding, std::string_view bytes, std::string& out);

// The one character that two bytes decode to without replacement, or none
// (malformed input, or not exactly one character).
std::optional<char32_t> decode_encoded_pair(TextEncoding encoding, std::uint8_t lead, std::uint8_t trail);

// Appends the encoding of UTF-16 units; a character the encoding lacks is left
// out. True when some character was left out.
bool encode_encoded_text(TextEncoding encoding, std::u16string_view units, std::vector<std::uint8_t>& out);

}  // namespace vorn
