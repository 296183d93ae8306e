// SHX font pairs: the big font's code page and the shape number of a character.
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <array>
#include <memory>
#include <mutex>

#include "number_p.h"
#include "vorn/fonts/shx.h"

namespace vorn::fonts {

namespace {

// Count must stay last: it sizes the converter array in encode. A new page also needs its name in
// icu_name, or it would be opened as US-ASCII.
enum class Page : std::uint8_t { EucKr, Big5, Gbk, ShiftJis, Windows1252, Windows1251, Ibm866, Count };

const char* icu_name(Page page) {
  switch (page) {
    case Page::EucKr: return "EUC-KR";
    case Page::Big5: return "Big5";
    case Page::Gbk: return "GBK";
    case Page::ShiftJis: return "Shift_JIS";
    case Page::Windows1252: return "windows-1252";
    case Page::Windows1251: return "windows-1251";
    case Page::Ibm866: return "IBM866";
    case Page::Count: break;
  }
  return "US-ASCII";
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

// Encodes one character; none when it cannot be mapped. Converters are per thread.
std::optional<std::array<unsigned char, 8>> encode(char32_t c, Page page, std::size_t& length) {
  // An ICU converter carries state and must not be used by two threads at once. Each is opened
  // when its page is first needed and closed when the thread ends.
  thread_local std::array<std::unique_ptr<UConverter, ConverterCloser>, static_cast<std::size_t>(Page::Count)> cache;
  auto& slot = cache[static_cast<std::size_t>(page)];
  UErrorCode status = U_ZERO_ERROR;
  if (!slot) {
    UConverter* conv = ucnv_open(icu_name(page), &status);
    if (U_FAILURE(status) || conv == nullptr) return std::nullopt;
    // By default ICU writes a substitute for an unmappable character. Stopping instead yields an
    // error, so the caller gets no code rather than a wrong one.
    ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // The slot stays empty after a failure, so the next call tries to open the converter again.
    if (U_FAILURE(status)) {
      ucnv_close(conv);
      return std::nullopt;
    }
    slot.reset(conv);
  }
  // Lone surrogates and values past the Unicode range have no valid UTF-16 form.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  UChar units[2];
  int32_t count = 0;
  if (c >= 0x10000) {
    // Builds a surrogate pair: for U+1F600 the offset is 0xF600, which gives 0xD83D and 0xDE00.
    units[0] = static_cast<UChar>(0xD800 + ((c - 0x10000) >> 10));
    units[1] = static_cast<UChar>(0xDC00 + ((c - 0x10000) & 0x3FF));
    count = 2;
  } else {
    units[0] = static_cast<UChar>(c);
    count = 1;
  }
  std::array<unsigned char, 8> out{};
  status = U_ZERO_ERROR;
  ucnv_resetFromUnicode(slot.get());
  const int32_t n = ucnv_fromUChars(slot.get(), reinterpret_cast<char*>(out.data()), static_cast<int32_t>(out.size()),
                                    units, count, &status);
  if (U_FAILURE(status) || n < 0 || n > static_cast<int32_t>(out.size())) return std::nullopt;
  // Set only on success. Callers use it to tell single-byte codes from double-byte ones.
  length = static_cast<std::size_t>(n);
  return out;
}

Page page_of(ShxCodePage p) {
  switch (p) {
    case ShxCodePage::EucKr: return Page::EucKr;
    case ShxCodePage::Big5: return Page::Big5;
    case ShxCodePage::Gbk: return Page::Gbk;
    case ShxCodePage::ShiftJis: return Page::ShiftJis;
  }
  return Page::Gbk;
}

// The degree sign, the plus-minus sign and the two characters used for diameter, which SHX fonts
// keep at special shape numbers.
bool is_symbol(char32_t c) { return c == 0xB0 || c == 0xB1 || c == 0x2205 || c == 0x2300; }

}  // namespace

// Guesses the code page from the file name, and from the font's escape ranges only when no name
// rule matches. The name is reduced first: "fonts/@ExtFont2.shx" becomes "extfont2", which gives
// Shift_JIS. The first matching rule wins, so the order matters: "gbjis" is GBK because the "gb"
// prefix is tested before "jis".
ShxCodePage big_font_code_page(std::string_view big_font_name, const shx::ShxFont& big) {
  std::string_view s = trim_unicode_space(big_font_name);
  const std::size_t cut = s.find_last_of("/\\");
  if (cut != std::string_view::npos) s = s.substr(cut + 1);
  std::string n(s);
  for (char& c : n)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  while (n.ends_with(".shx")) n.resize(n.size() - 4);
  std::size_t at = 0;
  while (at < n.size() && n[at] == '@') ++at;
  n.erase(0, at);
  auto starts = [&](std::string_view p) { return n.starts_with(p); };
  auto has = [&](std::string_view p) { return n.find(p) != std::string::npos; };
  if (starts("whg") || starts("wht")) return ShxCodePage::EucKr;
  if (has("kor") || has("ksc")) return ShxCodePage::EucKr;
  if (starts("chineset")) return ShxCodePage::Big5;
  if (has("big5")) return ShxCodePage::Big5;
  if (starts("cht")) return ShxCodePage::Big5;
  if (starts("gb") || starts("hz")) return ShxCodePage::Gbk;
  if (has("chs")) return ShxCodePage::Gbk;
  if (starts("bigfont") || starts("extfont")) return ShxCodePage::ShiftJis;
  if (has("jis") || has("jpn")) return ShxCodePage::ShiftJis;
  // A range starting at 0x81 to 0xA0 is taken as a sign of Shift_JIS lead bytes; without one the
  // answer is GBK.
  for (const auto& r : big.escape_ranges)
    if (r.start >= 0x81 && r.start <= 0xA0) return ShxCodePage::ShiftJis;
  return ShxCodePage::Gbk;
}

ShxFontPair ShxFontPair::make(ShxFontRef main, ShxFontRef big, std::string_view big_font_name,
                              bool vertical_requested) {
  ShxFontPair pair;
  // Without a big font the page is only a filler, since big_font_shape_number returns before using
  // it.
  pair.code_page = big ? big_font_code_page(big_font_name, *big) : ShxCodePage::Gbk;
  // Vertical text needs the main font's support; the big font has no say. This and the line above
  // must run before the moves below empty the parameters.
  pair.vertical = vertical_requested && main && main->vertical;
  pair.main = std::move(main);
  pair.big = std::move(big);
  return pair;
}

std::optional<std::uint8_t> single_byte_code(char32_t c, SingleBytePage page, bool refuse_legacy_slots) {
  const Page p = page == SingleBytePage::Windows1252   ? Page::Windows1252
                 : page == SingleBytePage::Windows1251 ? Page::Windows1251
                                                       : Page::Ibm866;
  std::size_t length = 0;
  const auto bytes = encode(c, p, length);
  if (!bytes || length != 1) return std::nullopt;
  const std::uint8_t b = (*bytes)[0];
  // Codes 127 to 129 are where shx_shape_number looks for the degree, plus-minus and diameter
  // shapes. Windows-1252 puts the euro sign at 128, so without this test it could be drawn as
  // plus-minus.
  if (refuse_legacy_slots && b >= 127 && b <= 129) return std::nullopt;
  return b;
}

// The probe runs once per font, and concurrent callers wait for it, so the flags are complete when
// read. Fonts of another kind than Shapes keep their initial flags.
const shx::HebrewProbe& probe_hebrew_layout(const shx::ShxFont& font) {
  std::call_once(font.hebrew_once, [&font] {
    if (font.kind != shx::ShxFontKind::Shapes) return;
    auto count = [&](unsigned first, unsigned last) {
      unsigned n = 0;
      for (unsigned v = first; v <= last; ++v) n += font.has_shape(static_cast<std::uint16_t>(v)) ? 1 : 0;
      return n;
    };
    // The 27 Hebrew letters would fill 0xE0 to 0xFA here, or 0x80 to 0x9A in the DOS layout; 20 of
    // them are enough. The second count rules out fonts that also fill much of the neighbouring
    // range, as a general 8-bit font would.
    font.hebrew.iso = count(0xE0, 0xFA) >= 20 && count(0xC0, 0xDF) < 16;
    font.hebrew.dos = count(0x80, 0x9A) >= 20 && count(0xA0, 0xAF) < 8;
  });
  return font.hebrew;
}

// Collects possible shape numbers in order of preference and returns the first one the main font
// has. The returned pointer is borrowed from the pair, so it must not outlive the pair's hold on
// the font.
std::optional<std::pair<const shx::ShxFont*, std::uint16_t>> shx_shape_number(const ShxFontPair& pair, char32_t c) {
  if (!pair.main) return std::nullopt;
  const shx::ShxFont& font = *pair.main;
  const bool unicode = font.kind == shx::ShxFontKind::UniFont && font.encoding == 0;
  // The longest branch adds four candidates and add does not check bounds, so a branch with more
  // than six needs a larger array.
  std::uint32_t candidates[6];
  std::size_t count = 0;
  auto add = [&](std::uint32_t v) { candidates[count++] = v; };
  if (is_symbol(c)) {
    const std::uint32_t symbol = c == 0xB0 ? 256 : c == 0xB1 ? 257 : 258;
    const std::uint32_t legacy = c == 0xB0 ? 127 : c == 0xB1 ? 128 : 129;
    if (unicode) {
      add(c);
      // A Unicode font without U+2300 may still have U+2205, so that is tried next.
      add(c == 0x2300 ? 0x2205 : c);
      add(symbol);
      add(legacy);
    } else if (font.kind == shx::ShxFontKind::Shapes && probe_hebrew_layout(font).dos) {
      add(symbol);
      // In the DOS Hebrew layout 128 and 129 hold letters, so only the degree sign may use its old
      // slot.
      if (c == 0xB0) add(127);
    } else {
      add(symbol);
      add(c);
      add(legacy);
    }
  } else if (c < 128 || unicode) {
    if (c < 0x10000) add(c);
  } else if (c >= 0x05D0 && c <= 0x05EA && font.kind == shx::ShxFontKind::Shapes) {
    const auto& probe = probe_hebrew_layout(font);
    // Both offsets map the first letter, U+05D0, to the start of its range: 0xE0 here and 0x80
    // below.
    if (probe.iso) add(c - 0x4F0);
    if (probe.dos) add(c - 0x550);
  } else {
    // Each page that can encode the character adds a candidate: Cyrillic U+0416 has none in
    // Windows-1252, then 0xC6 in Windows-1251 and 0x86 in IBM866.
    if (auto b = single_byte_code(c, SingleBytePage::Windows1252, true)) add(*b);
    if (auto b = single_byte_code(c, SingleBytePage::Windows1251, false)) add(*b);
    if (auto b = single_byte_code(c, SingleBytePage::Ibm866, false)) add(*b);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t v = candidates[i];
    if (v != 0 && v < 0x10000 && font.has_shape(static_cast<std::uint16_t>(v)))
      return std::make_pair(&font, static_cast<std::uint16_t>(v));
  }
  return std::nullopt;
}

std::optional<std::pair<const shx::ShxFont*, std::uint16_t>> big_font_shape_number(const ShxFontPair& pair,
                                                                                   char32_t c) {
  if (!pair.big) return std::nullopt;
  std::size_t length = 0;
  const auto bytes = encode(c, page_of(pair.code_page), length);
  if (!bytes || length != 2) return std::nullopt;
  const std::uint16_t b0 = (*bytes)[0];
  // The shape number is the two-byte code with the lead byte high: U+4E2D in GBK is D6 D0, so
  // shape 0xD6D0, or 54992.
  const std::uint16_t number = static_cast<std::uint16_t>(b0 * 256 + (*bytes)[1]);
  const shx::ShxFont& big = *pair.big;
  if (big.escape_ranges.empty()) return std::nullopt;
  bool in_range = false;
  // The lead byte must fall in one of the font's own escape ranges, even if a shape with that
  // number exists.
  for (const auto& r : big.escape_ranges)
    if (r.start <= b0 && b0 <= r.end) in_range = true;
  if (!in_range || number == 0 || !big.has_shape(number)) return std::nullopt;
  return std::make_pair(&big, number);
}

// Characters up to 0xFF and the diameter signs prefer the main font. For all others the big font
// goes first, so Cyrillic letters, which GBK also encodes, come from it when it has them.
std::optional<std::pair<const shx::ShxFont*, std::uint16_t>> shx_char_lookup(const ShxFontPair& pair, char32_t c) {
  if (c <= 0xFF || c == 0x2205 || c == 0x2300) {
    if (auto r = shx_shape_number(pair, c)) return r;
    return big_font_shape_number(pair, c);
  }
  if (auto r = big_font_shape_number(pair, c)) return r;
  return shx_shape_number(pair, c);
}

}  // namespace vorn::fonts
