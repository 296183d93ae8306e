// DXF code pages: names, decoding through the shared text encodings, IBM PC
// tables and Johab decoder, and the text-file policy.
#include "vorn/dxf/codepage.h"

#include <spdlog/logger.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <mutex>
#include <vector>

#include "codepage_p.h"

#include "text_p.h"
#include "vorn/base/code_page_names.h"
#include "vorn/base/johab.h"
#include "vorn/base/oem_code_pages.h"
#include "vorn/base/text_encoding.h"
#include "vorn/dxf/tag.h"

namespace vorn::dxf {

namespace {

// Maps DXF code page names to encodings and turns bytes into UTF-8. A name is folded and looked up
// in a shared table, giving a code page value that the decoding functions switch on. Whole text
// files go through a policy that returns valid UTF-8 as it is, looks in the raw bytes for the
// header's code page, and then decodes either everything or just the lines that are not UTF-8.
// Escapes with a code page digit are decoded here one pair at a time. Unknown names are logged and
// reading goes on.
struct EncodingInfo {
  std::string_view whatwg_name;
  TextEncoding encoding;
};

// The shared encodings behind the standard code pages, indexed by StandardEncoding.
constexpr EncodingInfo kEncodings[kStandardEncodingCount] = {
    {"windows-1252", TextEncoding::Windows1252}, {"windows-874", TextEncoding::Windows874},
    {"windows-1250", TextEncoding::Windows1250}, {"windows-1251", TextEncoding::Windows1251},
    {"windows-1253", TextEncoding::Windows1253}, {"windows-1254", TextEncoding::Windows1254},
    {"windows-1255", TextEncoding::Windows1255}, {"windows-1256", TextEncoding::Windows1256},
    {"windows-1257", TextEncoding::Windows1257}, {"windows-1258", TextEncoding::Windows1258},
    {"ISO-8859-2", TextEncoding::Iso8859_2},     {"ISO-8859-3", TextEncoding::Iso8859_3},
    {"ISO-8859-4", TextEncoding::Iso8859_4},     {"ISO-8859-5", TextEncoding::Iso8859_5},
    {"ISO-8859-6", TextEncoding::Iso8859_6},     {"ISO-8859-7", TextEncoding::Iso8859_7},
    {"ISO-8859-8", TextEncoding::Iso8859_8},     {"ISO-8859-15", TextEncoding::Iso8859_15},
    {"macintosh", TextEncoding::Macintosh},      {"IBM866", TextEncoding::Ibm866},
    {"Shift_JIS", TextEncoding::ShiftJis},       {"GBK", TextEncoding::Gbk},
    {"Big5", TextEncoding::Big5},                {"EUC-KR", TextEncoding::EucKr},
};

// The enumerator is the table index, so a new StandardEncoding needs its row at the same position
// in kEncodings.
const EncodingInfo& info_of(StandardEncoding encoding) { return kEncodings[static_cast<int>(encoding)]; }

// --- Names ----------------------------------------------------------------------

// The tag reader's code page of a shared name-table entry.
DxfCodePage dxf_code_page_of(const NamedCodePage& entry) {
  switch (entry.kind) {
    case NamedCodePageKind::Utf8: return DxfCodePage::utf8();
    case NamedCodePageKind::Encoding:
      // Searches by the shared encoding, as the table entry does not know StandardEncoding.
      // Without a match the function ends in Windows-1252.
      for (int index = 0; index < kStandardEncodingCount; ++index)
        if (kEncodings[index].encoding == entry.encoding) return DxfCodePage::of(static_cast<StandardEncoding>(index));
      break;
    case NamedCodePageKind::Oem:
      // 864 gets a kind of its own because its '%' byte does not decode as ASCII.
      return entry.oem_number == 864 ? DxfCodePage::dos864() : DxfCodePage::dos_table(entry.oem_number);
    case NamedCodePageKind::Johab: return DxfCodePage::johab();
  }
  return DxfCodePage::of(StandardEncoding::Windows1252);
}

// ASCII letters upper case, space and '-' as '_'.
char fold_name_char(char c) { return c == ' ' || c == '-' ? '_' : ascii_upper(c); }

// The name as it appears in the warning: at most 64 characters (then "…"), in
// double quotes, with quotes, backslashes and control characters escaped.
std::string quoted_name(std::string_view name) {
  const std::string_view trimmed = trim_text(name);
  // Cut before escaping, so the limit counts characters of the name; the quoted text can be
  // longer.
  const std::string_view cut = utf8_prefix(trimmed, 64);
  std::string text = "\"";
  std::size_t i = 0;
  while (i < cut.size()) {
    std::size_t length = 0;
    const char32_t c = utf8_decode_lossy_at(cut, i, length);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += static_cast<char>(c);
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\r') {
      text += "\\r";
    } else if (c == '\t') {
      text += "\\t";
    } else if (c == 0) {
      text += "\\0";
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      char buffer[8];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<unsigned>(c), 16);
      text += "\\u{";
      text.append(buffer, result.ptr);
      text += '}';
    } else {
      utf8_append(text, c);
    }
    i += length;
  }
  // The mark appears just when something was cut off, so a name of exactly 64 characters gets
  // none.
  if (cut.size() < trimmed.size()) text += "\xE2\x80\xA6";  // …
  text += '"';
  return text;
}

// Uses the registered logger when there is one, so a program can set up its own under this name
// beforehand. Otherwise it registers one without sinks.
std::shared_ptr<spdlog::logger> code_page_logger() {
  auto logger = spdlog::get(kCodePageLogTarget);
  if (logger) return logger;
  // No sink of our own: whoever wants the lines attaches one.
  logger = std::make_shared<spdlog::logger>(kCodePageLogTarget);
  // Between the lookup above and this call another thread may register the same name, and spdlog
  // throws on a duplicate. The logger already registered is then the one to return.
  try {
    spdlog::register_logger(logger);
  } catch (const spdlog::spdlog_ex&) {
    // Another thread registered it first.
    if (auto existing = spdlog::get(kCodePageLogTarget)) return existing;
  }
  return logger;
}

}  // namespace

std::optional<char32_t> decode_johab_pair(std::uint8_t lead, std::uint8_t trail) {
  // The shared decoder leaves out the jamo row of the symbol area (the codec's
  // reading); DXF text decodes it through EUC-KR like the rest of that area.
  if (lead == 0xDA && trail >= 0xA1 && trail <= 0xD3) return decode_encoded_pair(TextEncoding::EucKr, 0xA4, trail);
  // The qualifier matters: without it the call would find this function and recurse without end.
  return vorn::decode_johab_pair(lead, trail);
}

std::string_view standard_encoding_name(StandardEncoding encoding) { return info_of(encoding).whatwg_name; }

bool DxfCodePage::is_double_byte() const {
  // Johab is tested by kind because it has no row in kEncodings.
  if (kind == DxfCodePageKind::Johab) return true;
  return kind == DxfCodePageKind::Standard && is_double_byte_encoding(info_of(standard).encoding);
}

std::optional<DxfCodePage> dxf_code_page_from_name(std::string_view name) {
  const std::string_view trimmed = trim_text(name);
  // Counted in bytes; a long, damaged value is refused before it is copied.
  if (trimmed.size() > 32) return std::nullopt;
  std::string normalised(trimmed);
  // Both sides are folded, so "ansi-1252" and "ANSI 1252" each become "ANSI_1252" and match an
  // entry spelt in any of these ways.
  for (char& c : normalised) c = fold_name_char(c);
  for (const NamedCodePage& entry : named_code_pages()) {
    // Equal sizes are also a precondition of the comparison below, which reads as many characters
    // from the entry as the folded name has.
    if (!entry.tag_reader_name || entry.name.size() != normalised.size()) continue;
    if (std::equal(normalised.begin(), normalised.end(), entry.name.begin(),
                   [](char a, char b) { return a == fold_name_char(b); }))
      return dxf_code_page_of(entry);
  }
  return std::nullopt;
}

namespace detail {

// Adds to `out` without clearing it, as decode_dxf_text calls it line by line on one buffer.
void append_decoded(std::string& out, std::string_view bytes, DxfCodePage code_page) {
  switch (code_page.kind) {
    case DxfCodePageKind::Utf8:
      if (utf8_is_valid(bytes))
        out.append(bytes);
      else
        decode_encoded_text(TextEncoding::Windows1252, bytes, out);
      return;
    case DxfCodePageKind::Standard:
      decode_encoded_text(info_of(code_page.standard).encoding, bytes, out);
      return;
    case DxfCodePageKind::DosTable: {
      const OemCodePage* page = find_oem_code_page(code_page.dos_page);
      // A DOS page number without a table is read as Windows-1252 instead of failing.
      if (!page) {
        decode_encoded_text(TextEncoding::Windows1252, bytes, out);
        return;
      }
      for (const char c : bytes)
        utf8_append(out, oem_decode_byte(*page, static_cast<std::uint8_t>(c), kReplacementChar));
      return;
    }
    case DxfCodePageKind::Dos864: {
      const OemCodePage& page = *find_oem_code_page(864);
      for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        // Must come before the table lookup: this byte becomes U+066A, the Arabic percent sign.
        if (byte == '%')
          utf8_append(out, 0x066A);
        else
          utf8_append(out, oem_decode_byte(page, byte, kReplacementChar));
      }
      return;
    }
    case DxfCodePageKind::Johab:
      // Passes this namespace's pair decoder, so the jamo row is decoded here as it is for single
      // escapes.
      decode_johab_text(bytes, out, JohabResync::WholePair, &decode_johab_pair);
      return;
  }
}

}  // namespace detail

// Shortcut in front of append_decoded: ASCII bytes are copied as they are wherever the code page
// leaves them unchanged.
std::string decode_with_dxf_code_page(std::string_view bytes, DxfCodePage code_page) {
  switch (code_page.kind) {
    case DxfCodePageKind::Utf8:
      break;
    case DxfCodePageKind::Standard:
    case DxfCodePageKind::DosTable:
    case DxfCodePageKind::Johab:
      if (is_ascii(bytes)) return std::string(bytes);
      break;
    case DxfCodePageKind::Dos864:
      // ASCII alone is not enough here, since a '%' changes under this page.
      if (is_ascii(bytes) && bytes.find('%') == std::string_view::npos) return std::string(bytes);
      break;
  }
  std::string out;
  // Room for some growth, as one byte can become two or three in UTF-8; longer results just make
  // the string grow.
  out.reserve(bytes.size() + bytes.size() / 2);
  detail::append_decoded(out, bytes, code_page);
  return out;
}

// Works on raw bytes because the code page is not known yet. It looks for the line `name`, then
// expects `code` on the next non-empty line and the value on the one after. The first match
// decides: a different code there gives nothing. The result points into `bytes`.
std::optional<std::string_view> find_header_value(std::string_view bytes, std::string_view name, char code) {
  std::size_t pos = 0;
  // The next non-empty line, trimmed of ASCII white space.
  auto next_line = [&](std::string_view& line) {
    while (pos < bytes.size()) {
      std::size_t stop = pos;
      while (stop < bytes.size() && bytes[stop] != '\r' && bytes[stop] != '\n') ++stop;
      line = trim_ascii_space(bytes.substr(pos, stop - pos));
      // Steps over one line-end byte. For CR LF the LF then yields an empty line, which is
      // skipped, so the three line-end styles need no separate handling.
      pos = stop < bytes.size() ? stop + 1 : stop;
      if (!line.empty()) return true;
    }
    return false;
  };
  std::string_view line;
  while (next_line(line)) {
    // Keeps the search inside the first section; a later text that happens to equal the name is
    // not taken for the variable.
    if (line == "ENDSEC") return std::nullopt;
    if (!equals_ignoring_ascii_case(line, name)) continue;
    std::string_view code_line, value_line;
    if (!next_line(code_line) || !next_line(value_line)) return std::nullopt;
    if (code_line.size() == 1 && code_line[0] == code) return value_line;
    return std::nullopt;
  }
  return std::nullopt;
}

// Known names are matched first, then any other "AC" and digits are sorted into ranges. "AC1019"
// is not in the list, gives 1019 and so R2004. Text of another form gives nothing.
std::optional<AcadVersionClass> acad_version_class(std::string_view text) {
  const std::string_view trimmed = trim_text(text);
  static constexpr std::string_view kNames[] = {"AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"};
  // The index is cast to the result, so kNames must stay in the order of the AcadVersionClass
  // enumerators.
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (equals_ignoring_ascii_case(trimmed, kNames[i])) return static_cast<AcadVersionClass>(i);
  if (trimmed.size() < 3 || ascii_upper(trimmed[0]) != 'A' || ascii_upper(trimmed[1]) != 'C')
    return std::nullopt;
  const std::string_view digits = trimmed.substr(2);
  std::uint64_t number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after every digit, so the next multiplication by ten stays far below the 64-bit
    // limit however many digits follow.
    if (number > 0xFFFFFFFFULL) return std::nullopt;
  }
  if (number < 1018) return AcadVersionClass::R2000OrOlder;
  if (number <= 1020) return AcadVersionClass::R2004;
  if (number <= 1023) return AcadVersionClass::R2007;
  if (number <= 1026) return AcadVersionClass::R2010;
  if (number <= 1031) return AcadVersionClass::R2013;
  return AcadVersionClass::R2018OrNewer;
}

bool is_acad_version_utf8(std::string_view text) {
  const auto version = acad_version_class(text);
  // Relies on the enumerators ascending by release. An unreadable version counts as not UTF-8.
  return version && *version >= AcadVersionClass::R2007;
}

// `n` is the digit of an "\M+nXXXX" escape. Digits outside 1 to 5 give nothing, and the caller
// picks the substitute.
std::optional<char32_t> decode_mbcs_pair(char n, std::uint8_t lead, std::uint8_t trail) {
  switch (n) {
    case '1':
      return decode_encoded_pair(TextEncoding::ShiftJis, lead, trail);
    case '2':
      return decode_encoded_pair(TextEncoding::Big5, lead, trail);
    case '3':
      return decode_encoded_pair(TextEncoding::EucKr, lead, trail);
    case '4':
      return decode_johab_pair(lead, trail);
    case '5':
      return decode_encoded_pair(TextEncoding::Gbk, lead, trail);
    default:
      return std::nullopt;
  }
}

// The result either borrows `bytes`, which must then outlive it, or owns a new string. Valid UTF-8
// is borrowed whatever code page the header names, except for the '%' case below.
DecodedDxfText decode_dxf_text(std::string_view bytes) {
  const detail::ByteScan scan = detail::scan_bytes(bytes);
  if (scan.valid_utf8) {
    if (scan.has_high_byte || !scan.has_percent) return DecodedDxfText::borrowed(bytes);
    // All ASCII with a '%': Arabic DOS files write U+066A as that byte.
    const auto code_page_name = find_header_value(bytes, "$DWGCODEPAGE", '3');
    if (code_page_name && equals_ignoring_ascii_case(*code_page_name, "dos864")) {
      // A version that stores UTF-8 keeps its '%' even when the header names dos864; a missing
      // version does not.
      const auto version = find_header_value(bytes, "$ACADVER", '1');
      if (!version || !is_acad_version_utf8(*version))
        return DecodedDxfText::owned(decode_with_dxf_code_page(bytes, DxfCodePage::dos864()));
    }
    return DecodedDxfText::borrowed(bytes);
  }

  // The default when the header names no known page: lines that are not valid UTF-8 are then read
  // as Windows-1252.
  DxfCodePage code_page = DxfCodePage::utf8();
  if (const auto name_bytes = find_header_value(bytes, "$DWGCODEPAGE", '3')) {
    // Invalid sequences of the name read as U+FFFD.
    std::string name;
    std::size_t i = 0;
    while (i < name_bytes->size()) {
      std::size_t length = 0;
      utf8_append(name, utf8_decode_lossy_at(*name_bytes, i, length));
      i += length;
    }
    if (const auto found = dxf_code_page_from_name(name))
      code_page = *found;
    else
      warn_unknown_code_page(name);
  }
  // Double-byte text is decoded as a whole, without the test per line, because such bytes can
  // happen to form valid UTF-8 and would be kept wrongly.
  if (code_page.is_double_byte()) return DecodedDxfText::owned(decode_with_dxf_code_page(bytes, code_page));

  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t stop = static_cast<std::size_t>(detail::find_line_end(bytes.data() + start, bytes.data() + bytes.size()) -
                                                 bytes.data());
    // The line-end byte stays with its line, so the output keeps the input's line ends and the
    // loop moves on even over empty lines.
    stop = stop < bytes.size() ? stop + 1 : stop;
    const std::string_view fragment = bytes.substr(start, stop - start);
    // Decided for each line, so a file that mixes UTF-8 lines with lines in a single-byte code
    // page keeps both readable.
    if (utf8_is_valid(fragment))
      out.append(fragment);
    else
      detail::append_decoded(out, fragment, code_page);
    start = stop;
  }
  return DecodedDxfText::owned(std::move(out));
}

void warn_unknown_code_page(std::string_view name) {
  try {
    code_page_logger()->warn("DXF: unknown code page {}; reading the text as ANSI_1252", quoted_name(name));
  } catch (...) {
    // A failed log line never stops reading the file.
  }
}

}  // namespace vorn::dxf
