// Code pages of drawings: resolving the "$DWGCODEPAGE" names and DWG code-page
// numbers, decoding and encoding stored text, and the in-band "\U+" and "\M+"
// escapes that carry characters a code page lacks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/base/johab.h"
#include "vorn/base/text_encoding.h"

namespace kestrand {

// The encodings served by the text-encoding library, under their standard names.
using vorn::kTextEncodingCount;
using vorn::TextEncoding;
// The standard name of an encoding, e.g. "windows-1252", "Shift_JIS".
using vorn::text_encoding_name;

struct CodePage {
  enum class Kind : std::int16_t { Encoding = 0, Oem = 1, Johab = 2 };

  Kind kind = Kind::Encoding;
  std::uint16_t oem_number = 0;                      // Oem only
  TextEncoding encoding = TextEncoding::Windows1252;  // Encoding only

  static constexpr CodePage of(TextEncoding e) { return {Kind::Encoding, 0, e}; }
  static constexpr CodePage oem(std::uint16_t number) { return {Kind::Oem, number, TextEncoding::Windows1252}; }
  static constexpr CodePage johab() { return {Kind::Johab, 0, TextEncoding::Windows1252}; }
  static constexpr CodePage windows_1252() { return of(TextEncoding::Windows1252); }

  friend constexpr bool operator==(const CodePage& a, const CodePage& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
      case Kind::Encoding: return a.encoding == b.encoding;
      case Kind::Oem: return a.oem_number == b.oem_number;
      case Kind::Johab: return true;
    }
    return false;
  }
};

struct DecodedText {
  std::string text;  // UTF-8
  CodePage code_page;
  bool had_errors = false;
};

struct EncodedText {
  std::vector<std::uint8_t> bytes;
  CodePage code_page;
  bool had_unmappable = false;
};

// None for the UTF-8 names ("utf8", "utf-8", "unicode", "ascii"); windows-1252
// for a name that is not a known label.
std::optional<CodePage> code_page_from_name(std::string_view name);
// None for a label it does not know.
std::optional<CodePage> lookup_code_page_label(std::string_view label);
CodePage code_page_from_number(std::uint16_t number);
std::uint16_t code_page_number_from_name(std::string_view name);
// The "$DWGCODEPAGE" name of a DWG code-page number ("ANSI_1252" for 0 and above 44).
std::string_view code_page_name_from_number(std::uint16_t number);

DecodedText decode_code_page_text(CodePage code_page, std::string_view bytes);
inline DecodedText decode_code_page_text(CodePage code_page, const std::vector<std::uint8_t>& bytes) {
  return decode_code_page_text(code_page,
                               std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
// Decodes without byte-order-mark detection: an encoding-table page decodes the
// bytes with its encoding as they are; the other kinds as decode_code_page_text.
DecodedText decode_code_page_text_no_bom(CodePage code_page, std::string_view bytes);
// Encodes the text; characters the page lacks become "\U+XXXX" escapes.
std::vector<std::uint8_t> encode_code_page_text(std::string_view text, CodePage code_page);
// Encodes the text in one pass; unmappable characters become "?" and set the flag.
EncodedText encode_text_with_table(CodePage code_page, std::string_view text);
// The character of a Johab byte pair, or none.
using vorn::decode_johab_pair;

bool has_text_escapes(std::string_view text);
std::string decode_unicode_escapes(std::string_view text);
std::string decode_mbcs_escapes(std::string_view text);
// decode_mbcs_escapes, then decode_unicode_escapes.
std::string decode_text_escapes(std::string_view text);

// The ASCII DXF writer's output: its code page (none = UTF-8) and byte buffer.
struct DxfTextOutput {
  std::optional<CodePage> code_page;
  std::vector<std::uint8_t> bytes;
};
// Appends the text in the output's code page and CR LF.
void write_dxf_text_line(DxfTextOutput& output, std::string_view text);
// The same value line appended to the text buffer of a DXF group writer.
void write_dxf_text_line(const std::optional<CodePage>& code_page, std::string& output, std::string_view text);

}  // namespace kestrand
