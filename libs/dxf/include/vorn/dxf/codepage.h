// DXF code pages: the names DXF files use, decoding single- and double-byte
// code pages to UTF-8, the header look-ups that choose the code page of a text
// file, $ACADVER classes and the double-byte characters of "\M+" escapes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vorn/base/johab.h"

namespace vorn::dxf {

// Encodings decoded like the WHATWG Encoding Standard's decoders of those names.
enum class StandardEncoding : std::uint8_t {
  Windows1252,
  Windows874,
  Windows1250,
  Windows1251,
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
  Iso8859_15,
  Macintosh,
  Ibm866,
  ShiftJis,
  Gbk,
  Big5,
  EucKr,
};
inline constexpr int kStandardEncodingCount = static_cast<int>(StandardEncoding::EucKr) + 1;

// The WHATWG name of an encoding ("windows-1252", "Shift_JIS", ...).
std::string_view standard_encoding_name(StandardEncoding encoding);

enum class DxfCodePageKind : std::uint8_t { Utf8, Standard, DosTable, Dos864, Johab };

struct DxfCodePage {
  DxfCodePageKind kind = DxfCodePageKind::Utf8;
  StandardEncoding standard = StandardEncoding::Windows1252;  // Standard only
  std::uint16_t dos_page = 0;                                 // DosTable only: 437, 720, ...

  static DxfCodePage utf8() { return {}; }
  static DxfCodePage of(StandardEncoding encoding) { return {DxfCodePageKind::Standard, encoding, 0}; }
  static DxfCodePage dos_table(std::uint16_t page) { return {DxfCodePageKind::DosTable, StandardEncoding::Windows1252, page}; }
  static DxfCodePage dos864() { return {DxfCodePageKind::Dos864, StandardEncoding::Windows1252, 0}; }
  static DxfCodePage johab() { return {DxfCodePageKind::Johab, StandardEncoding::Windows1252, 0}; }

  // Johab, Shift_JIS, GBK, Big5 and EUC-KR.
  bool is_double_byte() const;

  friend bool operator==(const DxfCodePage&, const DxfCodePage&) = default;
};

// $ACADVER classes: 0 = AC1015 or older, 1 = AC1018, 2 = AC1021, 3 = AC1024,
// 4 = AC1027, 5 = AC1032 or newer.
enum class AcadVersionClass : std::uint8_t { R2000OrOlder = 0, R2004, R2007, R2010, R2013, R2018OrNewer };

// The code page of a DXF code-page name ("ANSI_1252", "dos866", ...), after
// trimming, upper-casing ASCII letters and turning spaces and '-' into '_'.
// Nothing for an unknown name.
std::optional<DxfCodePage> dxf_code_page_from_name(std::string_view name);

// Decodes one fragment of bytes (a file, a line or a string) to UTF-8.
std::string decode_with_dxf_code_page(std::string_view bytes, DxfCodePage code_page);

// Whole text DXF (without its byte-order mark) as UTF-8. A file that needs no
// conversion is borrowed, not copied.
class DecodedDxfText {
 public:
  static DecodedDxfText borrowed(std::string_view text) {
    DecodedDxfText result;
    result.m_view = text;
    result.m_borrowed = true;
    return result;
  }
  static DecodedDxfText owned(std::string text) {
    DecodedDxfText result;
    result.m_owned = std::move(text);
    return result;
  }
  std::string_view view() const { return m_borrowed ? m_view : std::string_view(m_owned); }
  bool is_borrowed() const { return m_borrowed; }

 private:
  std::string m_owned;
  std::string_view m_view;
  bool m_borrowed = false;
};
DecodedDxfText decode_dxf_text(std::string_view bytes);

// The trimmed value of a header variable in raw text DXF: the line after the code
// line that follows the first line equal to `name` (ASCII case ignored), when that
// code line is the single character `code`. The search ends at "ENDSEC".
std::optional<std::string_view> find_header_value(std::string_view bytes, std::string_view name, char code);

// The class of a $ACADVER text; nothing when it is not a version name.
std::optional<AcadVersionClass> acad_version_class(std::string_view text);
// AC1021 or later: strings of a binary file are UTF-8 from there on.
bool is_acad_version_utf8(std::string_view text);

// One double-byte character of a "\M+nXXXX" escape: n = '1' Shift_JIS, '2' Big5,
// '3' EUC-KR, '4' Johab, '5' GBK. Nothing when the pair does not decode to exactly
// one character or n is another digit.
std::optional<char32_t> decode_mbcs_pair(char n, std::uint8_t lead, std::uint8_t trail);
// One Korean Johab character (KS C 5601-1992 annex 3), or nothing. Every pair
// of the symbol and hanja area decodes through its KS X 1001 pair, the jamo row
// (lead 0xDA, trail 0xA1-0xD3) included.
std::optional<char32_t> decode_johab_pair(std::uint8_t lead, std::uint8_t trail);

// Logs "DXF: unknown code page "<name>"; reading the text as ANSI_1252" as a
// warning on the log target "velto_dxf::codepage".
void warn_unknown_code_page(std::string_view name);
// The log target of the code-page warnings.
inline constexpr const char* kCodePageLogTarget = "velto_dxf::codepage";

}  // namespace vorn::dxf
