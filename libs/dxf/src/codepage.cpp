// DXF code pages: names, decoders (ICU for the standard encodings, own tables
// for the IBM PC code pages, own Johab decoder) and the text-file policy.
#include "vorn/dxf/codepage.h"

#include <spdlog/logger.h>
#include <spdlog/spdlog.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <mutex>
#include <vector>

#include "codepage_p.h"

#include "text_p.h"
#include "vorn/base/oem_code_pages.h"
#include "vorn/dxf/tag.h"

namespace vorn::dxf {

namespace {

struct EncodingInfo {
  std::string_view whatwg_name;
  const char* icu_name;
  bool double_byte;
};

// ICU names chosen for the WHATWG decoders: WHATWG's GBK decoder is the gb18030
// decoder, its EUC-KR is the Unified Hangul Code and its Big5 includes HKSCS.
constexpr EncodingInfo kEncodings[kStandardEncodingCount] = {
    {"windows-1252", "windows-1252", false}, {"windows-874", "windows-874", false},
    {"windows-1250", "windows-1250", false}, {"windows-1251", "windows-1251", false},
    {"windows-1253", "windows-1253", false}, {"windows-1254", "windows-1254", false},
    {"windows-1255", "windows-1255", false}, {"windows-1256", "windows-1256", false},
    {"windows-1257", "windows-1257", false}, {"windows-1258", "windows-1258", false},
    {"ISO-8859-2", "ISO-8859-2", false},     {"ISO-8859-3", "ISO-8859-3", false},
    {"ISO-8859-4", "ISO-8859-4", false},     {"ISO-8859-5", "ISO-8859-5", false},
    {"ISO-8859-6", "ISO-8859-6", false},     {"ISO-8859-7", "ISO-8859-7", false},
    {"ISO-8859-8", "ISO-8859-8", false},     {"ISO-8859-15", "ISO-8859-15", false},
    {"macintosh", "macintosh", false},       {"IBM866", "IBM866", false},
    {"Shift_JIS", "Shift_JIS", true},        {"GBK", "gb18030", true},
    {"Big5", "ibm-1375", true},              {"EUC-KR", "windows-949", true},
};

const EncodingInfo& info_of(StandardEncoding encoding) { return kEncodings[static_cast<int>(encoding)]; }

// --- ICU converters --------------------------------------------------------

// Writes U+FFFD for every malformed or unmapped sequence.
void to_unicode_replacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                            UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;
  *error = U_ZERO_ERROR;
  static const UChar kReplacement = 0xFFFD;
  ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, error);
}

// One converter per encoding and thread, opened on first use; ICU converters
// are not shared between threads.
class ConverterCache {
 public:
  ~ConverterCache() {
    for (UConverter* converter : m_converters)
      if (converter) ucnv_close(converter);
  }
  UConverter* get(StandardEncoding encoding) {
    UConverter*& slot = m_converters[static_cast<int>(encoding)];
    if (!slot) {
      UErrorCode error = U_ZERO_ERROR;
      slot = ucnv_open(info_of(encoding).icu_name, &error);
      if (U_FAILURE(error)) slot = nullptr;
    }
    if (slot) ucnv_reset(slot);
    return slot;
  }

 private:
  UConverter* m_converters[kStandardEncodingCount] = {};
};

UConverter* converter_for(StandardEncoding encoding) {
  thread_local ConverterCache cache;
  return cache.get(encoding);
}

// --- Single-byte tables built from ICU once ----------------------------------

struct SingleByteTables {
  std::array<std::array<char32_t, 128>, kStandardEncodingCount> tables{};

  SingleByteTables() {
    for (int index = 0; index < kStandardEncodingCount; ++index) {
      auto& table = tables[static_cast<std::size_t>(index)];
      table.fill(0xFFFD);
      if (kEncodings[index].double_byte) continue;
      UErrorCode error = U_ZERO_ERROR;
      UConverter* converter = ucnv_open(kEncodings[index].icu_name, &error);
      if (U_FAILURE(error)) continue;
      for (int byte = 0x80; byte <= 0xFF; ++byte) {
        error = U_ZERO_ERROR;
        ucnv_reset(converter);
        ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
        const char in = static_cast<char>(byte);
        UChar out[4];
        const int32_t length = ucnv_toUChars(converter, out, 4, &in, 1, &error);
        if (U_SUCCESS(error) && length == 1) table[static_cast<std::size_t>(byte - 0x80)] = out[0];
      }
      ucnv_close(converter);
    }
  }
};

const std::array<char32_t, 128>& single_byte_table(StandardEncoding encoding) {
  static const SingleByteTables tables;
  return tables.tables[static_cast<std::size_t>(encoding)];
}

template <typename Table>
void append_with_table(std::string& out, std::string_view bytes, const Table& table) {
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80)
      out.push_back(c);
    else
      utf8_append(out, static_cast<char32_t>(table[byte - 0x80]));
  }
}

void append_double_byte(std::string& out, std::string_view bytes, StandardEncoding encoding) {
  if (bytes.empty()) return;
  UConverter* converter = converter_for(encoding);
  if (!converter) {
    for (const char c : bytes)
      utf8_append(out, static_cast<std::uint8_t>(c) < 0x80 ? char32_t(c) : char32_t(0xFFFD));
    return;
  }
  UErrorCode error = U_ZERO_ERROR;
  ucnv_setToUCallBack(converter, to_unicode_replacement, nullptr, nullptr, nullptr, &error);
  // Streams through a fixed UTF-16 buffer, so files of any size convert without
  // a second whole-file buffer; a surrogate pair split between two rounds is
  // joined through `pending_high`.
  constexpr std::size_t kChunk = 16384;
  UChar buffer[kChunk];
  const char* source = bytes.data();
  const char* const source_end = bytes.data() + bytes.size();
  char16_t pending_high = 0;
  while (true) {
    UChar* target = buffer;
    error = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &target, buffer + kChunk, &source, source_end, nullptr, true, &error);
    for (const UChar* unit = buffer; unit < target; ++unit) {
      const char16_t c = static_cast<char16_t>(*unit);
      if (pending_high != 0) {
        if (c >= 0xDC00 && c <= 0xDFFF) {
          utf8_append(out, 0x10000 + ((char32_t(pending_high) - 0xD800) << 10) + (char32_t(c) - 0xDC00));
          pending_high = 0;
          continue;
        }
        utf8_append(out, 0xFFFD);
        pending_high = 0;
      }
      if (c >= 0xD800 && c <= 0xDBFF)
        pending_high = c;
      else if (c >= 0xDC00 && c <= 0xDFFF)
        utf8_append(out, 0xFFFD);
      else
        utf8_append(out, c);
    }
    if (error != U_BUFFER_OVERFLOW_ERROR) break;
  }
  if (pending_high != 0) utf8_append(out, 0xFFFD);
}

// --- Johab --------------------------------------------------------------------

bool is_johab_lead(std::uint8_t b) { return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xDE) || (b >= 0xE0 && b <= 0xF9); }

bool is_johab_trail_for(std::uint8_t lead, std::uint8_t trail) {
  if (lead <= 0xD3) return (trail >= 0x41 && trail <= 0x7E) || (trail >= 0x81 && trail <= 0xFE);
  return (trail >= 0x31 && trail <= 0x7E) || (trail >= 0x91 && trail <= 0xFE);
}

void append_johab(std::string& out, std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    if (i + 1 >= bytes.size()) {
      utf8_append(out, 0xFFFD);
      ++i;
      continue;
    }
    const auto t = static_cast<std::uint8_t>(bytes[i + 1]);
    if (const auto c = decode_johab_pair(b, t)) {
      utf8_append(out, *c);
      i += 2;
      continue;
    }
    utf8_append(out, 0xFFFD);
    i += (is_johab_lead(b) && is_johab_trail_for(b, t)) ? 2 : 1;
  }
}

constexpr char16_t kInitialLetters[19] = {0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139, 0x3141,
                                          0x3142, 0x3143, 0x3145, 0x3146, 0x3147, 0x3148, 0x3149,
                                          0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
constexpr char16_t kFinalLetters[27] = {0x3131, 0x3132, 0x3133, 0x3134, 0x3135, 0x3136, 0x3137, 0x3139, 0x313A,
                                        0x313B, 0x313C, 0x313D, 0x313E, 0x313F, 0x3140, 0x3141, 0x3142, 0x3144,
                                        0x3145, 0x3146, 0x3147, 0x3148, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};

// --- Names ----------------------------------------------------------------------

struct NamedCodePage {
  std::string_view name;
  DxfCodePage code_page;
};

const std::vector<NamedCodePage>& name_table() {
  static const std::vector<NamedCodePage> table = [] {
    using E = StandardEncoding;
    std::vector<NamedCodePage> names = {
        {"UTF8", DxfCodePage::utf8()},
        {"UTF_8", DxfCodePage::utf8()},
        {"UNICODE", DxfCodePage::utf8()},
        {"ASCII", DxfCodePage::of(E::Windows1252)},
        {"ANSI_1252", DxfCodePage::of(E::Windows1252)},
        {"ISO8859_1", DxfCodePage::of(E::Windows1252)},
        {"ISO_8859_1", DxfCodePage::of(E::Windows1252)},
        {"ANSI_874", DxfCodePage::of(E::Windows874)},
        {"ANSI_1250", DxfCodePage::of(E::Windows1250)},
        {"ANSI_1251", DxfCodePage::of(E::Windows1251)},
        {"ANSI_1253", DxfCodePage::of(E::Windows1253)},
        {"ANSI_1254", DxfCodePage::of(E::Windows1254)},
        {"ISO8859_9", DxfCodePage::of(E::Windows1254)},
        {"ISO_8859_9", DxfCodePage::of(E::Windows1254)},
        {"ANSI_1255", DxfCodePage::of(E::Windows1255)},
        {"ANSI_1256", DxfCodePage::of(E::Windows1256)},
        {"ANSI_1257", DxfCodePage::of(E::Windows1257)},
        {"ANSI_1258", DxfCodePage::of(E::Windows1258)},
        {"ISO8859_2", DxfCodePage::of(E::Iso8859_2)},
        {"ISO_8859_2", DxfCodePage::of(E::Iso8859_2)},
        {"ISO8859_3", DxfCodePage::of(E::Iso8859_3)},
        {"ISO_8859_3", DxfCodePage::of(E::Iso8859_3)},
        {"ISO8859_4", DxfCodePage::of(E::Iso8859_4)},
        {"ISO_8859_4", DxfCodePage::of(E::Iso8859_4)},
        {"ISO8859_5", DxfCodePage::of(E::Iso8859_5)},
        {"ISO_8859_5", DxfCodePage::of(E::Iso8859_5)},
        {"ISO8859_6", DxfCodePage::of(E::Iso8859_6)},
        {"ISO_8859_6", DxfCodePage::of(E::Iso8859_6)},
        {"ISO8859_7", DxfCodePage::of(E::Iso8859_7)},
        {"ISO_8859_7", DxfCodePage::of(E::Iso8859_7)},
        {"ISO8859_8", DxfCodePage::of(E::Iso8859_8)},
        {"ISO_8859_8", DxfCodePage::of(E::Iso8859_8)},
        {"ISO8859_15", DxfCodePage::of(E::Iso8859_15)},
        {"ISO_8859_15", DxfCodePage::of(E::Iso8859_15)},
        {"MACINTOSH", DxfCodePage::of(E::Macintosh)},
        {"MAC_ROMAN", DxfCodePage::of(E::Macintosh)},
        {"DOS866", DxfCodePage::of(E::Ibm866)},
        {"DOS932", DxfCodePage::of(E::ShiftJis)},
        {"ANSI_932", DxfCodePage::of(E::ShiftJis)},
        {"SHIFT_JIS", DxfCodePage::of(E::ShiftJis)},
        {"GBK", DxfCodePage::of(E::Gbk)},
        {"GB2312", DxfCodePage::of(E::Gbk)},
        {"ANSI_936", DxfCodePage::of(E::Gbk)},
        {"BIG5", DxfCodePage::of(E::Big5)},
        {"ANSI_950", DxfCodePage::of(E::Big5)},
        {"KSC5601", DxfCodePage::of(E::EucKr)},
        {"KOREAN", DxfCodePage::of(E::EucKr)},
        {"ANSI_949", DxfCodePage::of(E::EucKr)},
        {"JOHAB", DxfCodePage::johab()},
        {"ANSI_1361", DxfCodePage::johab()},
        {"DOS437", DxfCodePage::dos_table(437)},
        {"DOS720", DxfCodePage::dos_table(720)},
        {"DOS737", DxfCodePage::dos_table(737)},
        {"DOS775", DxfCodePage::dos_table(775)},
        {"DOS850", DxfCodePage::dos_table(850)},
        {"DOS852", DxfCodePage::dos_table(852)},
        {"DOS855", DxfCodePage::dos_table(855)},
        {"DOS857", DxfCodePage::dos_table(857)},
        {"DOS860", DxfCodePage::dos_table(860)},
        {"DOS861", DxfCodePage::dos_table(861)},
        {"DOS863", DxfCodePage::dos_table(863)},
        {"DOS865", DxfCodePage::dos_table(865)},
        {"DOS869", DxfCodePage::dos_table(869)},
        {"DOS864", DxfCodePage::dos864()},
    };
    return names;
  }();
  return table;
}

// The name as it appears in the warning: at most 64 characters (then "…"), in
// double quotes, with quotes, backslashes and control characters escaped.
std::string quoted_name(std::string_view name) {
  const std::string_view trimmed = trim_text(name);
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
  if (cut.size() < trimmed.size()) text += "\xE2\x80\xA6";  // …
  text += '"';
  return text;
}

std::shared_ptr<spdlog::logger> code_page_logger() {
  auto logger = spdlog::get(kCodePageLogTarget);
  if (logger) return logger;
  // No sink of our own: whoever wants the lines attaches one.
  logger = std::make_shared<spdlog::logger>(kCodePageLogTarget);
  try {
    spdlog::register_logger(logger);
  } catch (const spdlog::spdlog_ex&) {
    // Another thread registered it first.
    if (auto existing = spdlog::get(kCodePageLogTarget)) return existing;
  }
  return logger;
}

}  // namespace

std::string_view standard_encoding_name(StandardEncoding encoding) { return info_of(encoding).whatwg_name; }

bool DxfCodePage::is_double_byte() const {
  if (kind == DxfCodePageKind::Johab) return true;
  return kind == DxfCodePageKind::Standard && info_of(standard).double_byte;
}

std::optional<DxfCodePage> dxf_code_page_from_name(std::string_view name) {
  const std::string_view trimmed = trim_text(name);
  if (trimmed.size() > 32) return std::nullopt;
  std::string normalised(trimmed);
  for (char& c : normalised) {
    if (c == ' ' || c == '-')
      c = '_';
    else
      c = ascii_upper(c);
  }
  for (const auto& entry : name_table())
    if (entry.name == normalised) return entry.code_page;
  return std::nullopt;
}

namespace detail {

void append_decoded(std::string& out, std::string_view bytes, DxfCodePage code_page) {
  switch (code_page.kind) {
    case DxfCodePageKind::Utf8:
      if (utf8_is_valid(bytes))
        out.append(bytes);
      else
        append_with_table(out, bytes, single_byte_table(StandardEncoding::Windows1252));
      return;
    case DxfCodePageKind::Standard:
      if (info_of(code_page.standard).double_byte)
        append_double_byte(out, bytes, code_page.standard);
      else
        append_with_table(out, bytes, single_byte_table(code_page.standard));
      return;
    case DxfCodePageKind::DosTable: {
      const OemCodePage* page = find_oem_code_page(code_page.dos_page);
      if (!page) {
        append_with_table(out, bytes, single_byte_table(StandardEncoding::Windows1252));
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
        if (byte == '%')
          utf8_append(out, 0x066A);
        else
          utf8_append(out, oem_decode_byte(page, byte, kReplacementChar));
      }
      return;
    }
    case DxfCodePageKind::Johab:
      append_johab(out, bytes);
      return;
  }
}

std::optional<char32_t> decode_standard_pair(StandardEncoding encoding, std::uint8_t lead, std::uint8_t trail) {
  UConverter* converter = converter_for(encoding);
  if (!converter) return std::nullopt;
  UErrorCode error = U_ZERO_ERROR;
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  UChar out[8];
  error = U_ZERO_ERROR;
  const int32_t length = ucnv_toUChars(converter, out, 8, in, 2, &error);
  if (U_FAILURE(error)) return std::nullopt;
  if (length == 1 && !(out[0] >= 0xD800 && out[0] <= 0xDFFF)) return static_cast<char32_t>(out[0]);
  if (length == 2 && out[0] >= 0xD800 && out[0] <= 0xDBFF && out[1] >= 0xDC00 && out[1] <= 0xDFFF)
    return 0x10000 + ((static_cast<char32_t>(out[0]) - 0xD800) << 10) + (static_cast<char32_t>(out[1]) - 0xDC00);
  return std::nullopt;
}

}  // namespace detail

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
      if (is_ascii(bytes) && bytes.find('%') == std::string_view::npos) return std::string(bytes);
      break;
  }
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  detail::append_decoded(out, bytes, code_page);
  return out;
}

std::optional<std::string_view> find_header_value(std::string_view bytes, std::string_view name, char code) {
  std::size_t pos = 0;
  // The next non-empty line, trimmed of ASCII white space.
  auto next_line = [&](std::string_view& line) {
    while (pos < bytes.size()) {
      std::size_t stop = pos;
      while (stop < bytes.size() && bytes[stop] != '\r' && bytes[stop] != '\n') ++stop;
      line = trim_ascii_space(bytes.substr(pos, stop - pos));
      pos = stop < bytes.size() ? stop + 1 : stop;
      if (!line.empty()) return true;
    }
    return false;
  };
  std::string_view line;
  while (next_line(line)) {
    if (line == "ENDSEC") return std::nullopt;
    if (!equals_ignoring_ascii_case(line, name)) continue;
    std::string_view code_line, value_line;
    if (!next_line(code_line) || !next_line(value_line)) return std::nullopt;
    if (code_line.size() == 1 && code_line[0] == code) return value_line;
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<AcadVersionClass> acad_version_class(std::string_view text) {
  const std::string_view trimmed = trim_text(text);
  static constexpr std::string_view kNames[] = {"AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"};
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (equals_ignoring_ascii_case(trimmed, kNames[i])) return static_cast<AcadVersionClass>(i);
  if (trimmed.size() < 3 || ascii_upper(trimmed[0]) != 'A' || ascii_upper(trimmed[1]) != 'C')
    return std::nullopt;
  const std::string_view digits = trimmed.substr(2);
  std::uint64_t number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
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
  return version && *version >= AcadVersionClass::R2007;
}

std::optional<char32_t> decode_johab_pair(std::uint8_t lead, std::uint8_t trail) {
  if (lead >= 0x84 && lead <= 0xD3) {
    if (!((trail >= 0x41 && trail <= 0x7E) || (trail >= 0x81 && trail <= 0xFE))) return std::nullopt;
    const unsigned v = lead * 256u + trail;
    const unsigned i = (v >> 10) & 31, m = (v >> 5) & 31, f = v & 31;
    int initial = -2;  // -1: fill code, -2: invalid
    if (i == 1)
      initial = -1;
    else if (i >= 2 && i <= 20)
      initial = static_cast<int>(i) - 2;
    int medial = -2;
    if (m == 2)
      medial = -1;
    else if (m >= 3 && m <= 7)
      medial = static_cast<int>(m) - 3;
    else if (m >= 10 && m <= 15)
      medial = static_cast<int>(m) - 10 + 5;
    else if (m >= 18 && m <= 23)
      medial = static_cast<int>(m) - 18 + 11;
    else if (m >= 26 && m <= 29)
      medial = static_cast<int>(m) - 26 + 17;
    int final_index = -2;  // 0: no final
    if (f == 1)
      final_index = 0;
    else if (f >= 2 && f <= 17)
      final_index = static_cast<int>(f) - 1;
    else if (f >= 19 && f <= 29)
      final_index = static_cast<int>(f) - 2;
    if (initial == -2 || medial == -2 || final_index == -2) return std::nullopt;
    if (initial >= 0 && medial >= 0)
      return static_cast<char32_t>(0xAC00 + (initial * 21 + medial) * 28 + final_index);
    if (initial == -1 && medial == -1 && final_index == 0) return 0x3164;
    if (initial == -1 && medial >= 0 && final_index == 0) return static_cast<char32_t>(0x314F + medial);
    if (initial >= 0 && medial == -1 && final_index == 0) return kInitialLetters[initial];
    if (initial == -1 && medial == -1 && final_index > 0) return kFinalLetters[final_index - 1];
    return std::nullopt;
  }
  if ((lead >= 0xD9 && lead <= 0xDE) || (lead >= 0xE0 && lead <= 0xF9)) {
    if (!((trail >= 0x31 && trail <= 0x7E) || (trail >= 0x91 && trail <= 0xFE))) return std::nullopt;
    unsigned first = (lead <= 0xDE ? 2u * lead - 0x91u : 2u * lead - 0x76u) & 0xFFu;
    unsigned second = 0;
    if (trail <= 0x7E) {
      second = trail - 0x10u;
    } else if (trail <= 0xA0) {
      second = trail - 0x22u;
    } else {
      first = (first + 1) & 0xFFu;
      second = trail - 0x80u;
    }
    return detail::decode_standard_pair(StandardEncoding::EucKr, static_cast<std::uint8_t>(first | 0x80),
                                        static_cast<std::uint8_t>(second | 0x80));
  }
  return std::nullopt;
}

std::optional<char32_t> decode_mbcs_pair(char n, std::uint8_t lead, std::uint8_t trail) {
  switch (n) {
    case '1':
      return detail::decode_standard_pair(StandardEncoding::ShiftJis, lead, trail);
    case '2':
      return detail::decode_standard_pair(StandardEncoding::Big5, lead, trail);
    case '3':
      return detail::decode_standard_pair(StandardEncoding::EucKr, lead, trail);
    case '4':
      return decode_johab_pair(lead, trail);
    case '5':
      return detail::decode_standard_pair(StandardEncoding::Gbk, lead, trail);
    default:
      return std::nullopt;
  }
}

DecodedDxfText decode_dxf_text(std::string_view bytes) {
  const detail::ByteScan scan = detail::scan_bytes(bytes);
  if (scan.valid_utf8) {
    if (scan.has_high_byte || !scan.has_percent) return DecodedDxfText::borrowed(bytes);
    // All ASCII with a '%': Arabic DOS files write U+066A as that byte.
    const auto code_page_name = find_header_value(bytes, "$DWGCODEPAGE", '3');
    if (code_page_name && equals_ignoring_ascii_case(*code_page_name, "dos864")) {
      const auto version = find_header_value(bytes, "$ACADVER", '1');
      if (!version || !is_acad_version_utf8(*version))
        return DecodedDxfText::owned(decode_with_dxf_code_page(bytes, DxfCodePage::dos864()));
    }
    return DecodedDxfText::borrowed(bytes);
  }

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
  if (code_page.is_double_byte()) return DecodedDxfText::owned(decode_with_dxf_code_page(bytes, code_page));

  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t stop = static_cast<std::size_t>(detail::find_line_end(bytes.data() + start, bytes.data() + bytes.size()) -
                                                 bytes.data());
    stop = stop < bytes.size() ? stop + 1 : stop;
    const std::string_view fragment = bytes.substr(start, stop - start);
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
