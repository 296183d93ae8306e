// Code-page names and numbers, text decoding and encoding, and text escapes.
// The standard encodings and Johab come from the shared text-encoding code;
// OEM pages use the shared IBM PC tables under the numbers the label table
// produces.
#include "core/code_page.h"

#include <algorithm>
#include <array>
#include <utility>

#include "vorn/base/code_page_names.h"
#include "vorn/base/johab.h"
#include "vorn/base/oem_code_pages.h"
#include "vorn/base/text.h"
#include "vorn/base/text_encoding.h"
#include "vorn/base/utf8.h"

namespace kestrand {

namespace {

// The codec reads the OEM pages its label table produces; any other number has no table.
const vorn::OemCodePage* oem_page(std::uint16_t number) {
  // Numbers outside this list never reach the shared lookup, even if it knows them: 866 gives
  // null. Callers must handle null, and both of them then still treat bytes below 0x80 as ASCII.
  switch (number) {
    case 437:
    case 850:
    case 852:
    case 855:
    case 857:
    case 860:
    case 861:
    case 863:
    case 864:
    case 865:
    case 869:
      return vorn::find_oem_code_page(number);
    default:
      return nullptr;
  }
}

std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // The call moves i past the character it read, which is why the loop header has no step of its
    // own.
    const char32_t c = vorn::utf8_next(text, i);
    if (c >= 0x10000) {
      // Characters above U+FFFF need a surrogate pair. For U+1F600 the offset is 0xF600, whose
      // upper bits give 0xD83D and whose lower ten bits give 0xDE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

// Decodes bytes with one library encoding; true in `had_errors` when some bytes
// were replaced.
void decode_with_encoding(TextEncoding encoding, std::string_view bytes, std::string& out, bool& had_errors) {
  // The flag is only ever raised, never cleared, so an error noted earlier by the caller survives
  // this call.
  if (vorn::decode_encoded_text(encoding, bytes, out)) had_errors = true;
}

// Encodes UTF-16 units with one library encoding; sets `unmappable` when a
// character had no bytes (it is then left out).
void encode_with_encoding(TextEncoding encoding, std::u16string_view units, std::vector<std::uint8_t>& out,
                          bool& unmappable) {
  if (vorn::encode_encoded_text(encoding, units, out)) unmappable = true;
}

// ---------------------------------------------------------------------------
// Names.

// The codec's code page of a shared name-table entry.
CodePage code_page_of(const vorn::NamedCodePage& entry) {
  switch (entry.kind) {
    case vorn::NamedCodePageKind::Encoding: return CodePage::of(entry.encoding);
    case vorn::NamedCodePageKind::Oem: return CodePage::oem(entry.oem_number);
    case vorn::NamedCodePageKind::Johab: return CodePage::johab();
    case vorn::NamedCodePageKind::Utf8: break;  // no codec label names UTF-8
  }
  // An entry of kind UTF-8 ends up here too, since CodePage is not given a UTF-8 form by this
  // function.
  return CodePage::windows_1252();
}

// The name for number n stands at position n - 1. Numbers 38 to 42 repeat names already listed
// under 22, 31, 25, 24 and 26, so the names alone do not identify a number.
constexpr std::array<std::string_view, 44> kNumberNames = {
    "ASCII",     "ISO8859-1", "ISO8859-2", "ISO8859-3", "ISO8859-4", "ISO8859-5", "ISO8859-6", "ISO8859-7",
    "ISO8859-8", "ISO8859-9", "DOS437",    "DOS850",    "DOS852",    "DOS855",    "DOS857",    "DOS860",
    "DOS861",    "DOS863",    "DOS864",    "DOS865",    "DOS869",    "ANSI_932",  "MAC-ROMAN", "BIG5",
    "KOREAN",    "JOHAB",     "DOS866",    "ANSI_1250", "ANSI_1251", "ANSI_1252", "GB2312",    "ANSI_1253",
    "ANSI_1254", "ANSI_1255", "ANSI_1256", "ANSI_1257", "ANSI_874",  "ANSI_932",  "GB2312",    "KOREAN",
    "BIG5",      "JOHAB",     "UTF-8",     "ANSI_1258"};

struct NumberEntry {
  std::string_view name;
  std::uint16_t number;
};

// The reverse direction, with several spellings for some numbers. Names must be written in lower
// case because the lookup lowers only its argument. Numbers 38 to 42 are absent, so a number such
// as 38 turned into a name and back comes out as 22.
constexpr NumberEntry kNameNumbers[] = {
    {"ascii", 1},       {"iso8859-1", 2},   {"iso8859-2", 3},   {"iso8859-3", 4},   {"iso8859-4", 5},
    {"iso8859-5", 6},   {"iso8859-6", 7},   {"iso8859-7", 8},   {"iso8859-8", 9},   {"iso8859-9", 10},
    {"iso_8859-1", 2},  {"iso_8859-2", 3},  {"iso_8859-3", 4},  {"iso_8859-4", 5},  {"iso_8859-5", 6},
    {"iso_8859-6", 7},  {"iso_8859-7", 8},  {"iso_8859-8", 9},  {"iso_8859-9", 10}, {"dos437", 11},
    {"dos850", 12},     {"dos852", 13},     {"dos855", 14},     {"dos857", 15},     {"dos860", 16},
    {"dos861", 17},     {"dos863", 18},     {"dos864", 19},     {"dos865", 20},     {"dos869", 21},
    {"ansi_932", 22},   {"dos932", 22},     {"mac-roman", 23},  {"big5", 24},       {"ansi_950", 24},
    {"dos950", 24},     {"korean", 25},     {"ansi_949", 25},   {"johab", 26},      {"dos866", 27},
    {"ansi_1250", 28},  {"ansi1250", 28},   {"ansi_1251", 29},  {"ansi1251", 29},   {"ansi_1252", 30},
    {"ansi1252", 30},   {"gb2312", 31},     {"ansi_936", 31},   {"ansi_1253", 32},  {"ansi1253", 32},
    {"ansi_1254", 33},  {"ansi1254", 33},   {"ansi_1255", 34},  {"ansi1255", 34},   {"ansi_1256", 35},
    {"ansi1256", 35},   {"ansi_1257", 36},  {"ansi1257", 36},   {"ansi_874", 37},   {"utf-8", 43},
    {"utf8", 43},       {"unicode", 43},    {"ansi_1258", 44},  {"ansi1258", 44},
};

// ---------------------------------------------------------------------------
// Escapes.

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Four characters as an unsigned 16-bit hexadecimal number; a "+" is accepted
// in the first place only.
std::optional<std::uint16_t> read_hex4(std::string_view text, std::size_t at) {
  // All four characters must lie inside the text; a shorter rest is no number. Callers rely on
  // this returning empty instead of reading past the end.
  if (at + 4 > text.size()) return std::nullopt;
  std::size_t i = at;
  // The plus sign uses up one of the four places, so "+123" is read as 0x123.
  if (text[i] == '+') ++i;
  if (i == at + 4) return std::nullopt;
  unsigned value = 0;
  for (; i < at + 4; ++i) {
    const int d = hex_digit(text[i]);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(d);
  }
  return static_cast<std::uint16_t>(value);
}

std::optional<std::uint16_t> unicode_escape_at(std::string_view text, std::size_t i) {
  // Seven characters are the three of the prefix and four digits. The length test must come first:
  // callers may pass a position at or beyond the end, where compare would throw.
  if (i + 7 > text.size() || text.compare(i, 3, "\\U+") != 0) return std::nullopt;
  return read_hex4(text, i + 3);
}

void append_unicode_escape(std::vector<std::uint8_t>& out, char16_t unit) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('\\');
  out.push_back('U');
  out.push_back('+');
  // Takes the four digits from the highest down, so 0x00E9 is written as 00E9 with its leading
  // zeros, which the reader needs for its fixed width.
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(static_cast<std::uint8_t>(kHex[(unit >> shift) & 0xF]));
}

// Encodes one character; false when the page lacks it.
bool encode_char(CodePage code_page, char32_t c, std::vector<std::uint8_t>& out) {
  // On failure, out is left exactly as it was. The callers depend on this, as they append a
  // question mark or an escape in place of the character.
  switch (code_page.kind) {
    case CodePage::Kind::Encoding: {
      std::u16string units;
      if (c >= 0x10000) {
        units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      } else {
        units.push_back(static_cast<char16_t>(c));
      }
      // Encoded into a scratch buffer first, so nothing reaches out before the character is known
      // to be mappable.
      std::vector<std::uint8_t> bytes;
      bool unmappable = false;
      encode_with_encoding(code_page.encoding, units, bytes, unmappable);
      if (unmappable) return false;
      out.insert(out.end(), bytes.begin(), bytes.end());
      return true;
    }
    case CodePage::Kind::Oem: {
      // Page 864 uses byte 0x25 for the Arabic percent sign U+066A. That character is therefore
      // written as 0x25, and the ASCII percent sign is reported as missing, since its byte would
      // decode to the other character.
      const bool arabic = code_page.oem_number == 864;
      if (arabic && c == 0x066A) {
        out.push_back(0x25);
        return true;
      }
      if (c < 0x80) {
        if (arabic && c == 0x25) return false;
        out.push_back(static_cast<std::uint8_t>(c));
        return true;
      }
      const vorn::OemCodePage* page = oem_page(code_page.oem_number);
      if (page == nullptr) return false;
      const std::uint8_t byte = vorn::oem_encode_char(*page, c);
      // Zero is the signal for a missing character. It cannot be confused with U+0000, because
      // characters below 0x80 were handled above.
      if (byte == 0) return false;
      out.push_back(byte);
      return true;
    }
    case CodePage::Kind::Johab: {
      // Johab text mixes lengths: ASCII takes one byte and every other character a pair, with the
      // lead byte first.
      if (c < 0x80) {
        out.push_back(static_cast<std::uint8_t>(c));
        return true;
      }
      const auto pair = vorn::encode_johab_char(c);
      if (!pair) return false;
      out.push_back(pair->first);
      out.push_back(pair->second);
      return true;
    }
  }
  return false;
}

}  // namespace

namespace {

// The label table lookup of a name already lower-cased.
std::optional<CodePage> lookup_lowered_label(std::string_view lower) {
  if (lower.empty()) return std::nullopt;
  for (const vorn::NamedCodePage& entry : vorn::named_code_pages()) {
    // Entries not marked as codec labels are passed over, so a name in the shared table is not
    // necessarily known here.
    if (entry.codec_label && entry.name == lower) return code_page_of(entry);
  }
  return std::nullopt;
}

}  // namespace

// Returns empty for an unknown label, where code_page_from_name() falls back to Windows-1252. Use
// this one when the caller must tell the two cases apart.
std::optional<CodePage> lookup_code_page_label(std::string_view label) {
  return lookup_lowered_label(vorn::ascii_lowercase(label));
}

// One lower-casing pass serves both the UTF-8 names and the label table.
std::optional<CodePage> code_page_from_name(std::string_view name) {
  const std::string lower = vorn::ascii_lowercase(name);
  // An empty result means that the name stands for UTF-8 or ASCII and no code page applies. It
  // does not mean an unknown name; those get Windows-1252 on the next line.
  if (lower == "utf8" || lower == "utf-8" || lower == "unicode" || lower == "ascii") return std::nullopt;
  return lookup_lowered_label(lower).value_or(CodePage::windows_1252());
}

std::string_view code_page_name_from_number(std::uint16_t number) {
  // Number 0 wraps round to 65535 and so fails the range test like any number above 44. Both then
  // yield the default name.
  const auto index = static_cast<std::uint16_t>(number - 1);
  return index <= 43 ? kNumberNames[index] : std::string_view("ANSI_1252");
}

CodePage code_page_from_number(std::uint16_t number) {
  // Numbers 1 and 43 name ASCII and UTF-8, for which the lookup returns empty, so they come out as
  // Windows-1252 here.
  return code_page_from_name(code_page_name_from_number(number)).value_or(CodePage::windows_1252());
}

std::uint16_t code_page_number_from_name(std::string_view name) {
  const std::string lower = vorn::ascii_lowercase(name);
  for (const NumberEntry& entry : kNameNumbers) {
    if (entry.name == lower) return entry.number;
  }
  // 30 is the number of ANSI_1252, which matches the default used by the lookups in the other
  // direction.
  return 30;
}

DecodedText decode_code_page_text(CodePage code_page, std::string_view bytes) {
  DecodedText result;
  result.code_page = code_page;
  result.text.reserve(bytes.size());
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  switch (code_page.kind) {
    case CodePage::Kind::Encoding: {
      // A byte order mark overrides the requested encoding and is left out of the text. The result
      // still reports the code page that was asked for, not the one detected.
      if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        decode_with_encoding(TextEncoding::Utf8, bytes.substr(3), result.text, result.had_errors);
      } else if (bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
        decode_with_encoding(TextEncoding::Utf16Le, bytes.substr(2), result.text, result.had_errors);
      } else if (bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
        decode_with_encoding(TextEncoding::Utf16Be, bytes.substr(2), result.text, result.had_errors);
      } else {
        decode_with_encoding(code_page.encoding, bytes, result.text, result.had_errors);
      }
      break;
    }
    case CodePage::Kind::Oem: {
      const vorn::OemCodePage* page = oem_page(code_page.oem_number);
      const bool arabic = code_page.oem_number == 864;
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t b = byte(i);
        // 0 marks a byte the page leaves undefined (no byte decodes to U+0000 from 0x80 on).
        const char32_t c = page != nullptr ? vorn::oem_decode_byte(*page, b, 0) : (b < 0x80 ? b : 0);
        // This test has to precede the ASCII branch, which would otherwise copy 0x25 as an
        // ordinary percent sign.
        if (arabic && b == 0x25) {
          vorn::utf8_append(result.text, 0x066A);
        } else if (b < 0x80) {
          result.text.push_back(static_cast<char>(b));
        } else if (c != 0) {
          vorn::utf8_append(result.text, c);
        } else {
          // An undefined byte becomes U+FFFD and sets the error flag, so the text keeps one
          // character per input byte.
          vorn::utf8_append(result.text, 0xFFFD);
          result.had_errors = true;
        }
      }
      break;
    }
    case CodePage::Kind::Johab:
      if (vorn::decode_johab_text(bytes, result.text, vorn::JohabResync::OneByte)) result.had_errors = true;
      break;
  }
  return result;
}

DecodedText decode_code_page_text_no_bom(CodePage code_page, std::string_view bytes) {
  // Only the Encoding kind looks for a byte order mark, so the other kinds can share the general
  // decoder without a difference.
  if (code_page.kind != CodePage::Kind::Encoding) return decode_code_page_text(code_page, bytes);
  DecodedText result;
  result.code_page = code_page;
  decode_with_encoding(code_page.encoding, bytes, result.text, result.had_errors);
  return result;
}

EncodedText encode_text_with_table(CodePage code_page, std::string_view text) {
  EncodedText result;
  result.code_page = code_page;
  result.bytes.reserve(text.size());
  if (code_page.kind == CodePage::Kind::Encoding) {
    // The library encodes the whole text at once and leaves out what it cannot map. The OEM and
    // Johab path below instead puts a question mark in its place; both set the flag.
    encode_with_encoding(code_page.encoding, utf8_to_utf16(text), result.bytes, result.had_unmappable);
    return result;
  }
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = vorn::utf8_next(text, i);
    if (!encode_char(code_page, c, result.bytes)) {
      result.bytes.push_back('?');
      result.had_unmappable = true;
    }
  }
  return result;
}

std::vector<std::uint8_t> encode_code_page_text(std::string_view text, CodePage code_page) {
  // Tries the whole text first, as most of the work is then one pass. If a character is missing,
  // that result is discarded and the text is encoded again one character at a time, with escapes
  // for the gaps.
  EncodedText whole = encode_text_with_table(code_page, text);
  if (!whole.had_unmappable) return std::move(whole.bytes);
  std::vector<std::uint8_t> out;
  out.reserve(text.size() + 6);
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = vorn::utf8_next(text, i);
    if (encode_char(code_page, c, out)) continue;
    if (c >= 0x10000) {
      // An escape holds only 16 bits, so a character above U+FFFF takes two. U+1F600 becomes
      // \U+D83D\U+DE00, which decode_unicode_escapes() joins again.
      append_unicode_escape(out, static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      append_unicode_escape(out, static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      append_unicode_escape(out, static_cast<char16_t>(c));
    }
  }
  return out;
}

// Looks only for the prefixes, so it is also true for incomplete escapes that the decoders then
// leave unchanged.
bool has_text_escapes(std::string_view text) {
  return text.find("\\U+") != std::string_view::npos || text.find("\\M+") != std::string_view::npos;
}

std::string decode_unicode_escapes(std::string_view text) {
  if (text.find("\\U+") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\\') {
      if (const auto v = unicode_escape_at(text, i)) {
        // A high surrogate counts only if a low one follows directly as another escape. With D83D
        // and DE00 the sum is 0x10000 + 0x3D * 0x400 + 0x200, or U+1F600, and both escapes, 14
        // characters, are consumed.
        if (*v >= 0xD800 && *v <= 0xDBFF) {
          const auto w = unicode_escape_at(text, i + 7);
          if (w && *w >= 0xDC00 && *w <= 0xDFFF) {
            vorn::utf8_append(out, 0x10000 + (char32_t{*v} - 0xD800) * 0x400 + (char32_t{*w} - 0xDC00));
            i += 14;
            continue;
          }
          // A high surrogate without its partner is dropped, as it has no valid UTF-8 form. Only
          // its own seven characters are skipped, so an escape after it is still decoded.
          i += 7;
          continue;
        }
        if (*v >= 0xDC00 && *v <= 0xDFFF) {
          i += 7;
          continue;
        }
        vorn::utf8_append(out, *v);
        i += 7;
        continue;
      }
    }
    // A backslash that starts no valid escape arrives here too and is copied as it stands.
    out.push_back(text[i]);
    ++i;
  }
  return out;
}

std::string decode_mbcs_escapes(std::string_view text) {
  if (text.find("\\M+") == std::string_view::npos) return std::string(text);
  // The digit after the prefix, 1 to 5, selects the page by position, so the order of this array
  // is part of the format.
  static constexpr CodePage kPages[5] = {CodePage::of(TextEncoding::ShiftJis), CodePage::of(TextEncoding::Big5),
                                         CodePage::of(TextEncoding::EucKr), CodePage::johab(),
                                         CodePage::of(TextEncoding::Gbk)};
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // Eight characters are the prefix, the page digit and four hexadecimal digits. The length is
    // checked before the digit at i + 3 is read.
    if (text[i] == '\\' && i + 8 <= text.size() && text.compare(i, 3, "\\M+") == 0 && text[i + 3] >= '1' &&
        text[i + 3] <= '5') {
      if (const auto v = read_hex4(text, i + 4)) {
        // The high byte goes first: \M+182A0 gives bytes 0x82 and 0xA0, which Shift JIS decodes to
        // U+3042.
        const char pair[2] = {static_cast<char>(*v >> 8), static_cast<char>(*v & 0xFF)};
        const DecodedText decoded = decode_code_page_text(kPages[text[i + 3] - '1'], std::string_view(pair, 2));
        // If the pair is invalid in its page, the escape stays in the text as written instead of
        // turning into replacement characters.
        if (!decoded.had_errors) {
          out += decoded.text;
          i += 8;
          continue;
        }
      }
    }
    out.push_back(text[i]);
    ++i;
  }
  return out;
}

// The multibyte escapes are decoded first, so the Unicode pass runs over their output as well as
// the untouched text.
std::string decode_text_escapes(std::string_view text) { return decode_unicode_escapes(decode_mbcs_escapes(text)); }

void write_dxf_text_line(DxfTextOutput& output, std::string_view text) {
  // Without a code page the UTF-8 bytes are written as they are, and no character needs an escape.
  if (!output.code_page) {
    output.bytes.insert(output.bytes.end(), text.begin(), text.end());
  } else {
    const std::vector<std::uint8_t> bytes = encode_code_page_text(text, *output.code_page);
    output.bytes.insert(output.bytes.end(), bytes.begin(), bytes.end());
  }
  output.bytes.push_back(0x0D);
  output.bytes.push_back(0x0A);
}

void write_dxf_text_line(const std::optional<CodePage>& code_page, std::string& output, std::string_view text) {
  // ASCII text has the same bytes in every code page but OEM 864, whose byte
  // 0x25 is the Arabic percent sign, so it is written without encoding.
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // The code page is read only when one is set; the order of the two tests guarantees that.
  const bool ascii_is_identity = !code_page || *code_page != CodePage::oem(864);
  if (!code_page || (ascii && ascii_is_identity)) {
    output.append(text);
  } else {
    const std::vector<std::uint8_t> bytes = encode_code_page_text(text, *code_page);
    output.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  // The line ending is appended after encoding, so it is the same two bytes for every code page.
  output.append("\r\n", 2);
}

}  // namespace kestrand
