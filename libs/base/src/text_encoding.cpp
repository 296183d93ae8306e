// ICU behind the standard text encodings: the converter names, one converter
// cache per thread, the single-byte tables read out of ICU once, and the
// streaming decoder with U+FFFD replacement.
#include "vorn/base/text_encoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <array>

#include "vorn/base/utf8.h"

namespace vorn {

namespace {

struct EncodingNames {
  std::string_view standard_name;
  // The ICU converters whose tables match the standard's decoder and encoder of
  // the name. The WHATWG GBK decoder is the gb18030 decoder and its Big5 decoder
  // includes the HKSCS extension, while their encoders stay within GBK and
  // plain Big5; the East Asian pages otherwise are the Windows supersets.
  const char* decoder;
  const char* encoder;
};

// Indexed by TextEncoding.
constexpr std::array<EncodingNames, kTextEncodingCount> kEncodingNames = {{
    {"windows-874", "windows-874", "windows-874"},    {"windows-1250", "windows-1250", "windows-1250"},
    {"windows-1251", "windows-1251", "windows-1251"}, {"windows-1252", "windows-1252", "windows-1252"},
    {"windows-1253", "windows-1253", "windows-1253"}, {"windows-1254", "windows-1254", "windows-1254"},
    {"windows-1255", "windows-1255", "windows-1255"}, {"windows-1256", "windows-1256", "windows-1256"},
    {"windows-1257", "windows-1257", "windows-1257"}, {"windows-1258", "windows-1258", "windows-1258"},
    {"ISO-8859-2", "ISO-8859-2", "ISO-8859-2"},       {"ISO-8859-3", "ISO-8859-3", "ISO-8859-3"},
    {"ISO-8859-4", "ISO-8859-4", "ISO-8859-4"},       {"ISO-8859-5", "ISO-8859-5", "ISO-8859-5"},
    {"ISO-8859-6", "ISO-8859-6", "ISO-8859-6"},       {"ISO-8859-7", "ISO-8859-7", "ISO-8859-7"},
    {"ISO-8859-8", "ISO-8859-8", "ISO-8859-8"},       {"ISO-8859-10", "ISO-8859-10", "ISO-8859-10"},
    {"ISO-8859-13", "ISO-8859-13", "ISO-8859-13"},    {"ISO-8859-14", "ISO-8859-14", "ISO-8859-14"},
    {"ISO-8859-15", "ISO-8859-15", "ISO-8859-15"},    {"macintosh", "macintosh", "macintosh"},
    {"IBM866", "IBM866", "IBM866"},                   {"KOI8-R", "KOI8-R", "KOI8-R"},
    {"KOI8-U", "KOI8-U", "KOI8-U"},                   {"Shift_JIS", "windows-31j", "windows-31j"},
    {"Big5", "ibm-1375", "windows-950"},              {"EUC-KR", "windows-949", "windows-949"},
    {"GBK", "gb18030", "windows-936"},                {"UTF-8", "UTF-8", "UTF-8"},
    {"UTF-16LE", "UTF-16LE", "UTF-16LE"},             {"UTF-16BE", "UTF-16BE", "UTF-16BE"},
}};

constexpr std::size_t index_of(TextEncoding encoding) { return static_cast<std::size_t>(encoding); }

constexpr bool is_single_byte(TextEncoding encoding) {
  return !is_double_byte_encoding(encoding) && encoding != TextEncoding::Utf8 &&
         encoding != TextEncoding::Utf16Le && encoding != TextEncoding::Utf16Be;
}

// One converter per encoding and direction; ICU converters are not shared
// between threads.
class ConverterCache {
 public:
  ~ConverterCache() {
    for (UConverter* converter : m_converters)
      if (converter != nullptr) ucnv_close(converter);
  }
  UConverter* get(TextEncoding encoding, bool encoder) {
    UConverter*& slot = m_converters[index_of(encoding) * 2 + (encoder ? 1 : 0)];
    if (slot == nullptr) {
      const EncodingNames& names = kEncodingNames[index_of(encoding)];
      UErrorCode error = U_ZERO_ERROR;
      slot = ucnv_open(encoder ? names.encoder : names.decoder, &error);
      if (U_FAILURE(error)) slot = nullptr;
    }
    if (slot != nullptr) ucnv_reset(slot);
    return slot;
  }

 private:
  std::array<UConverter*, kTextEncodingCount * 2> m_converters{};
};

UConverter* converter_for(TextEncoding encoding, bool encoder) {
  thread_local ConverterCache cache;
  return cache.get(encoding, encoder);
}

// The characters of the bytes 0x80-0xFF of every single-byte encoding, read out
// of its ICU decoder once; U+FFFD where the encoding defines nothing. ICU's
// windows-874 gives private-use characters (U+F8C1-U+F8C8) for the eight bytes
// the page leaves undefined (0xDB-0xDE, 0xFC-0xFF), where the standard decoder
// has none; of these pages only macintosh has a private-use character of its
// own (0xF0, the Apple logo U+F8FF).
bool is_private_use_stand_in(TextEncoding encoding, UChar unit) {
  return encoding != TextEncoding::Macintosh && unit >= 0xE000 && unit <= 0xF8FF;
}

struct SingleByteTables {
  std::array<std::array<char32_t, 128>, kTextEncodingCount> tables{};

  SingleByteTables() {
    for (std::size_t index = 0; index < kTextEncodingCount; ++index) {
      auto& table = tables[index];
      table.fill(kReplacementChar);
      if (!is_single_byte(static_cast<TextEncoding>(index))) continue;
      UErrorCode error = U_ZERO_ERROR;
      UConverter* converter = ucnv_open(kEncodingNames[index].decoder, &error);
      if (U_FAILURE(error)) continue;
      for (int byte = 0x80; byte <= 0xFF; ++byte) {
        error = U_ZERO_ERROR;
        ucnv_reset(converter);
        ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
        const char in = static_cast<char>(byte);
        UChar units[4];
        const int32_t length = ucnv_toUChars(converter, units, 4, &in, 1, &error);
        if (U_SUCCESS(error) && length == 1 && !is_private_use_stand_in(static_cast<TextEncoding>(index), units[0]))
          table[static_cast<std::size_t>(byte - 0x80)] = units[0];
      }
      ucnv_close(converter);
    }
  }
};

const std::array<char32_t, 128>& single_byte_table(TextEncoding encoding) {
  static const SingleByteTables tables;
  return tables.tables[index_of(encoding)];
}

struct DecodeContext {
  bool gbk = false;
  bool replaced = false;
};

// Every malformed or unmapped sequence becomes U+FFFD and is noted; the lone
// byte 0x80 of GBK is the euro sign, as the standard's GBK decoder reads it.
void replace_and_note(const void* context, UConverterToUnicodeArgs* args, const char* units, int32_t length,
                      UConverterCallbackReason reason, UErrorCode* error) {
  if (reason != UCNV_ILLEGAL && reason != UCNV_UNASSIGNED && reason != UCNV_IRREGULAR) return;
  auto* state = static_cast<DecodeContext*>(const_cast<void*>(context));
  *error = U_ZERO_ERROR;
  if (state->gbk && length == 1 && static_cast<unsigned char>(units[0]) == 0x80) {
    static constexpr UChar kEuro = 0x20AC;
    ucnv_cbToUWriteUChars(args, &kEuro, 1, 0, error);
    return;
  }
  state->replaced = true;
  static constexpr UChar kReplacement = 0xFFFD;
  ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, error);
}

// An encoder's unmappable character is skipped and noted.
void skip_and_note(const void* context, UConverterFromUnicodeArgs*, const UChar*, int32_t, UChar32,
                   UConverterCallbackReason reason, UErrorCode* error) {
  if (reason != UCNV_ILLEGAL && reason != UCNV_UNASSIGNED && reason != UCNV_IRREGULAR) return;
  *static_cast<bool*>(const_cast<void*>(context)) = true;
  *error = U_ZERO_ERROR;
}

bool decode_with_converter(TextEncoding encoding, std::string_view bytes, std::string& out) {
  UConverter* converter = converter_for(encoding, false);
  if (converter == nullptr) {
    // No converter: ASCII is kept, everything else replaced.
    bool replaced = false;
    for (const char c : bytes) {
      if (static_cast<unsigned char>(c) < 0x80) {
        out.push_back(c);
      } else {
        utf8_append(out, kReplacementChar);
        replaced = true;
      }
    }
    return replaced;
  }
  DecodeContext context;
  context.gbk = encoding == TextEncoding::Gbk;
  UErrorCode error = U_ZERO_ERROR;
  ucnv_setToUCallBack(converter, replace_and_note, &context, nullptr, nullptr, &error);
  // Streams through a fixed UTF-16 buffer, so input of any size converts
  // without a second whole buffer; a surrogate pair split between two rounds
  // is joined through `pending_high`.
  constexpr std::size_t kChunk = 16384;
  UChar buffer[kChunk];
  const char* source = bytes.data();
  const char* const source_end = bytes.data() + bytes.size();
  char16_t pending_high = 0;
  bool failed = false;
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
        utf8_append(out, kReplacementChar);
        pending_high = 0;
      }
      if (c >= 0xD800 && c <= 0xDBFF)
        pending_high = c;
      else
        utf8_append(out, c);  // a lone low surrogate becomes U+FFFD
    }
    if (error != U_BUFFER_OVERFLOW_ERROR) {
      failed = U_FAILURE(error);
      break;
    }
  }
  if (pending_high != 0) utf8_append(out, kReplacementChar);
  return failed || context.replaced;
}

bool encode_with_converter(TextEncoding encoding, std::u16string_view units, std::vector<std::uint8_t>& out) {
  UConverter* converter = converter_for(encoding, true);
  if (converter == nullptr) return true;
  bool unmappable = false;
  UErrorCode error = U_ZERO_ERROR;
  ucnv_setFromUCallBack(converter, skip_and_note, &unmappable, nullptr, nullptr, &error);
  std::vector<char> buffer(units.size() * 4 + 8);
  const UChar* source = reinterpret_cast<const UChar*>(units.data());
  const UChar* source_end = source + units.size();
  char* target = buffer.data();
  error = U_ZERO_ERROR;
  ucnv_fromUnicode(converter, &target, buffer.data() + buffer.size(), &source, source_end, nullptr, true, &error);
  out.insert(out.end(), buffer.data(), target);
  return U_FAILURE(error) || unmappable;
}

}  // namespace

std::string_view text_encoding_name(TextEncoding encoding) {
  return kEncodingNames[index_of(encoding)].standard_name;
}

bool decode_encoded_text(TextEncoding encoding, std::string_view bytes, std::string& out) {
  if (bytes.empty()) return false;
  if (!is_single_byte(encoding)) return decode_with_converter(encoding, bytes, out);
  const auto& table = single_byte_table(encoding);
  bool replaced = false;
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      out.push_back(c);
      continue;
    }
    const char32_t decoded = table[byte - 0x80];
    replaced = replaced || decoded == kReplacementChar;
    utf8_append(out, decoded);
  }
  return replaced;
}

std::optional<char32_t> decode_encoded_pair(TextEncoding encoding, std::uint8_t lead, std::uint8_t trail) {
  UConverter* converter = converter_for(encoding, false);
  if (converter == nullptr) return std::nullopt;
  UErrorCode error = U_ZERO_ERROR;
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  UChar units[8];
  error = U_ZERO_ERROR;
  const int32_t length = ucnv_toUChars(converter, units, 8, in, 2, &error);
  if (U_FAILURE(error)) return std::nullopt;
  if (length == 1 && !(units[0] >= 0xD800 && units[0] <= 0xDFFF)) return static_cast<char32_t>(units[0]);
  if (length == 2 && units[0] >= 0xD800 && units[0] <= 0xDBFF && units[1] >= 0xDC00 && units[1] <= 0xDFFF)
    return 0x10000 + ((static_cast<char32_t>(units[0]) - 0xD800) << 10) + (static_cast<char32_t>(units[1]) - 0xDC00);
  return std::nullopt;
}

bool encode_encoded_text(TextEncoding encoding, std::u16string_view units, std::vector<std::uint8_t>& out) {
  if (units.empty()) return false;
  if (encoding == TextEncoding::Utf8) {
    std::string text;
    for (std::size_t i = 0; i < units.size(); ++i) {
      char32_t c = units[i];
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
        ++i;
      }
      utf8_append(text, c);
    }
    out.insert(out.end(), text.begin(), text.end());
    return false;
  }
  if (!is_single_byte(encoding)) return encode_with_converter(encoding, units, out);
  // ASCII is its own byte, as in the decoders (the PC pages' converters would
  // swap some control characters); the rest goes through the converter in runs.
  bool unmappable = false;
  std::size_t i = 0;
  while (i < units.size()) {
    if (units[i] < 0x80) {
      out.push_back(static_cast<std::uint8_t>(units[i]));
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < units.size() && units[end] >= 0x80) ++end;
    if (encode_with_converter(encoding, units.substr(i, end - i), out)) unmappable = true;
    i = end;
  }
  return unmappable;
}

}  // namespace vorn
