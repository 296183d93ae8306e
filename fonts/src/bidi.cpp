// Bidirectional ordering of one line with ICU's UBiDi, and Arabic reshaping.
#include "vorn/fonts/bidi.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <memory>

#include "text_p.h"

namespace vorn::fonts {

namespace {

// Puts one line of text into display order and picks the contextual shapes of its Arabic letters.
// For ordering, code points become UTF-16, ICU analyses them as one paragraph, and the resulting
// offsets are mapped back to code point indices through a table of start offsets. Shaping is
// separate: each character gets a joining class, the classes of its neighbours give a form number
// from 0 to 3, and that number selects a presentation form the face can draw. Shaping looks at
// neighbours in the order given, so it needs characters in logical order, before any reversal for
// display.
struct BidiCloser {
  void operator()(UBiDi* b) const { ubidi_close(b); }
};
using BidiPtr = std::unique_ptr<UBiDi, BidiCloser>;

// Values other than 0 and 1 let ICU take the level from the first strong character, and left to
// right when there is none.
UBiDiLevel paragraph_level(std::uint8_t direction) {
  if (direction == 0) return 0;
  if (direction == 1) return 1;
  return UBIDI_DEFAULT_LTR;
}

// Analyses UTF-16 text as one paragraph; null on failure.
BidiPtr analyse(const std::u16string& text, std::uint8_t direction) {
  UErrorCode status = U_ZERO_ERROR;
  BidiPtr bidi(ubidi_openSized(static_cast<int32_t>(text.size()), 0, &status));
  if (U_FAILURE(status) || !bidi) return nullptr;
  // ICU keeps a pointer to the text instead of copying it, so the string must outlive the returned
  // object and stay unchanged. Callers declare the string before the BidiPtr, which is therefore
  // destroyed first.
  ubidi_setPara(bidi.get(), text.data(), static_cast<int32_t>(text.size()), paragraph_level(direction), nullptr,
                &status);
  if (U_FAILURE(status)) return nullptr;
  return bidi;
}

// UTF-16 form of code points and the UTF-16 offset at which each starts.
// The text is analysed as one paragraph: a paragraph separator (line feed,
// carriage return, U+2029 and the other characters of bidi class B) would make
// UBiDi split it, give the later part a level of its own and refuse a line
// across the split, so it goes in as a segment separator (U+001F), which takes
// the paragraph level under rule L1 as well.
std::u16string to_utf16(std::span<const char32_t> chars, std::vector<std::int32_t>& starts) {
  std::u16string out;
  out.reserve(chars.size());
  starts.clear();
  starts.reserve(chars.size());
  for (char32_t c : chars) {
    starts.push_back(static_cast<std::int32_t>(out.size()));
    // Surrogate values and values past U+10FFFF are replaced one for one, so the character count
    // and the indices in starts still match the input.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (u_charDirection(static_cast<UChar32>(c)) == U_BLOCK_SEPARATOR) c = 0x1F;
    if (c >= 0x10000) {
      // U+1F600 gives v = 0xF600, hence the pair 0xD83D 0xDE00; the next character then starts two
      // units later.
      const char32_t v = c - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

}  // namespace

// Runs come out in visual order from left to right, each a half-open range of logical character
// indices. If ICU fails, the whole line becomes one run, right to left only when direction is 1.
std::vector<VisualRun> bidi_visual_runs(std::span<const char32_t> chars, std::uint8_t direction) {
  std::vector<VisualRun> runs;
  if (chars.empty()) return runs;
  std::vector<std::int32_t> starts;
  const std::u16string text = to_utf16(chars, starts);
  BidiPtr bidi = analyse(text, direction);
  if (!bidi) {
    runs.push_back({0, chars.size(), direction == 1});
    return runs;
  }
  UErrorCode status = U_ZERO_ERROR;
  const int32_t count = ubidi_countRuns(bidi.get(), &status);
  if (U_FAILURE(status)) {
    runs.push_back({0, chars.size(), direction == 1});
    return runs;
  }
  // Works because starts is strictly increasing. With starts {0, 1, 3}, offset 3 gives character
  // 2, and the end offset 4, past the last start, gives 3, the character count.
  auto to_char = [&](std::int32_t offset) {
    return static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), offset) - starts.begin());
  };
  for (int32_t i = 0; i < count; ++i) {
    int32_t start = 0;
    int32_t length = 0;
    const UBiDiDirection dir = ubidi_getVisualRun(bidi.get(), i, &start, &length);
    const std::size_t s = to_char(start);
    const std::size_t e = to_char(start + length);
    if (e <= s) continue;
    runs.push_back({s, e, dir == UBIDI_RTL});
  }
  return runs;
}

std::vector<std::uint8_t> bidi_char_levels(std::string_view text, std::uint8_t direction) {
  std::vector<std::uint8_t> levels;
  if (text.empty()) return levels;
  const std::vector<char32_t> chars = detail::code_points(text);
  std::vector<std::int32_t> starts;
  const std::u16string u16 = to_utf16(chars, starts);
  BidiPtr bidi = analyse(u16, direction);
  // These levels are the answer on every failure path below: 1 for an explicit right-to-left
  // direction, otherwise 0.
  levels.assign(chars.size(), direction == 1 ? 1 : 0);
  if (!bidi) return levels;
  UErrorCode status = U_ZERO_ERROR;
  // Line levels after rule L1 (trailing white space takes the paragraph level).
  BidiPtr line(ubidi_openSized(static_cast<int32_t>(u16.size()), 0, &status));
  if (U_FAILURE(status) || !line) return levels;
  // The line object refers to the paragraph object, so bidi must stay alive while line is used;
  // declaring line later ensures that.
  ubidi_setLine(bidi.get(), 0, static_cast<int32_t>(u16.size()), line.get(), &status);
  if (U_FAILURE(status)) return levels;
  const UBiDiLevel* raw = ubidi_getLevels(line.get(), &status);
  if (U_FAILURE(status) || raw == nullptr) return levels;
  // ICU has one level per UTF-16 unit. Reading at the start offset gives one per character, as
  // both halves of a surrogate pair share a level.
  for (std::size_t i = 0; i < chars.size(); ++i) levels[i] = raw[starts[i]];
  return levels;
}

// Returns 2 for letters that join on both sides, 1 for those that join only to the preceding
// letter, 3 for characters that make neighbours join without changing shape, 4 for marks that
// joining looks through, and 0 for the rest.
std::uint8_t joining_class(char32_t c) {
  struct Range {
    char32_t first;
    char32_t last;
  };
  static constexpr Range kDual[] = {
      {0x0620, 0x0620}, {0x0626, 0x0626}, {0x0628, 0x0628}, {0x062A, 0x062E}, {0x0633, 0x063F}, {0x0641, 0x0647},
      {0x0649, 0x064A}, {0x066E, 0x066F}, {0x0678, 0x0687}, {0x069A, 0x06BF}, {0x06C1, 0x06C2}, {0x06CC, 0x06CC},
      {0x06CE, 0x06CE}, {0x06D0, 0x06D1}, {0x06FA, 0x06FC}, {0x06FF, 0x06FF}, {0x0750, 0x0758}, {0x075C, 0x076A},
      {0x076D, 0x0770}, {0x0772, 0x0772}, {0x0775, 0x0777}, {0x077A, 0x077F}};
  static constexpr Range kRight[] = {
      {0x0622, 0x0625}, {0x0627, 0x0627}, {0x0629, 0x0629}, {0x062F, 0x0632}, {0x0648, 0x0648}, {0x0671, 0x0673},
      {0x0675, 0x0677}, {0x0688, 0x0699}, {0x06C0, 0x06C0}, {0x06C3, 0x06CB}, {0x06CD, 0x06CD}, {0x06CF, 0x06CF},
      {0x06D2, 0x06D3}, {0x06D5, 0x06D5}, {0x06EE, 0x06EF}, {0x0759, 0x075B}, {0x076B, 0x076C}, {0x0771, 0x0771},
      {0x0773, 0x0774}, {0x0778, 0x0779}};
  for (const auto& r : kDual)
    if (c >= r.first && c <= r.last) return 2;
  for (const auto& r : kRight)
    if (c >= r.first && c <= r.last) return 1;
  if (c == 0x0640 || c == 0x200D) return 3;
  if (detail::is_nonspacing_mark(c)) return 4;
  return 0;
}

// The form is two bits: 1 when joined to the previous letter, 2 when joined to the next, so 0 is
// isolated, 1 final, 2 initial and 3 medial. Beh, alef, beh gives 2, 1, 0, because alef does not
// join forward. Characters of other classes get no value.
std::vector<std::optional<std::uint8_t>> arabic_joining_forms(std::span<const char32_t> chars) {
  const std::size_t n = chars.size();
  std::vector<std::uint8_t> classes(n);
  for (std::size_t i = 0; i < n; ++i) classes[i] = joining_class(chars[i]);
  std::vector<std::optional<std::uint8_t>> forms(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t cls = classes[i];
    if (cls != 1 && cls != 2) continue;
    std::uint8_t form = 0;
    // Only the nearest character that is not a mark decides. A class 1 letter there leaves the bit
    // clear, since it never joins to what follows.
    for (std::size_t j = i; j-- > 0;) {
      if (classes[j] == 4) continue;
      if (classes[j] == 2 || classes[j] == 3) form = 1;
      break;
    }
    if (cls == 2) {
      for (std::size_t j = i + 1; j < n; ++j) {
        if (classes[j] == 4) continue;
        if (classes[j] == 1 || classes[j] == 2 || classes[j] == 3) form += 2;
        break;
      }
    }
    forms[i] = form;
  }
  return forms;
}

std::optional<char32_t> presentation_form(char32_t c, std::uint8_t form) {
  struct Row {
    char32_t first;
    char32_t last;
    char32_t base;
    std::uint8_t count;
  };
  static constexpr Row kRows[] = {
      {0x0621, 0x0621, 0xFE80, 1}, {0x0622, 0x0625, 0xFE81, 2}, {0x0626, 0x0626, 0xFE89, 4},
      {0x0627, 0x0627, 0xFE8D, 2}, {0x0628, 0x0628, 0xFE8F, 4}, {0x0629, 0x0629, 0xFE93, 2},
      {0x062A, 0x062E, 0xFE95, 4}, {0x062F, 0x0632, 0xFEA9, 2}, {0x0633, 0x063A, 0xFEB1, 4},
      {0x0641, 0x0647, 0xFED1, 4}, {0x0648, 0x0649, 0xFEED, 2}, {0x064A, 0x064A, 0xFEF1, 4},
      {0x0671, 0x0671, 0xFB50, 2}, {0x0679, 0x0679, 0xFB66, 4}, {0x067E, 0x067E, 0xFB56, 4},
      {0x0686, 0x0686, 0xFB7A, 4}, {0x0688, 0x0688, 0xFB88, 2}, {0x0691, 0x0691, 0xFB8C, 2},
      {0x0698, 0x0698, 0xFB8A, 2}, {0x06A9, 0x06A9, 0xFB8E, 4}, {0x06AF, 0x06AF, 0xFB92, 4},
      {0x06BA, 0x06BA, 0xFB9E, 2}, {0x06BE, 0x06BE, 0xFBAA, 4}, {0x06C0, 0x06C0, 0xFBA4, 2},
      {0x06C1, 0x06C1, 0xFBA6, 4}, {0x06CC, 0x06CC, 0xFBFC, 4}, {0x06D2, 0x06D2, 0xFBAE, 2}};
  for (const auto& r : kRows) {
    if (c < r.first || c > r.last) continue;
    // Each letter of a row owns count consecutive code points. U+062B in form 2 gives 0xFE95 + 1 *
    // 4 + 2 = 0xFE9B.
    const char32_t base = r.base + (c - r.first) * r.count;
    // Rows with two shapes hold only isolated and final, so initial falls back to isolated and
    // medial to final: U+0649 in form 3 takes index 1, U+FEF0. A one-shape row yields nothing for
    // forms 1 and 3.
    const int index = form < r.count ? form : form - 2;
    if (index < 0 || index >= r.count) return std::nullopt;
    return base + static_cast<char32_t>(index);
  }
  return std::nullopt;
}

std::vector<std::pair<char32_t, std::size_t>> reshape_arabic_run(std::span<const char32_t> chars,
                                                                 const FontFace& face) {
  // Forms are computed over the whole run before any ligature is made, so merging two letters
  // cannot change the shape of their neighbours.
  const auto forms = arabic_joining_forms(chars);
  std::vector<std::pair<char32_t, std::size_t>> out;
  out.reserve(chars.size());
  std::size_t p = 0;
  while (p < chars.size()) {
    if (chars[p] == 0x0644) {
      // Marks between lam and alef do not prevent the ligature; q stops at the first character
      // that is not a mark.
      std::size_t q = p + 1;
      while (q < chars.size() && detail::is_nonspacing_mark(chars[q])) ++q;
      if (q < chars.size()) {
        char32_t lig = 0;
        switch (chars[q]) {
          case 0x0622: lig = 0xFEF5; break;
          case 0x0623: lig = 0xFEF7; break;
          case 0x0625: lig = 0xFEF9; break;
          case 0x0627: lig = 0xFEFB; break;
          default: break;
        }
        if (lig != 0) {
          // The final shape follows the isolated one. Lam before alef has form 2 at the start of a
          // word, giving U+FEFB, and form 3 after beh, giving U+FEFC.
          if (forms[p] && (*forms[p] == 1 || *forms[p] == 3)) ++lig;
          if (FontFace::has_glyph(face, lig)) {
            out.emplace_back(lig, p);
            // The marks follow the ligature with their own source indices. The alef's index is
            // absent from the output, so callers cannot expect one entry per input character.
            for (std::size_t m = p + 1; m < q; ++m) out.emplace_back(chars[m], m);
            p = q + 1;
            continue;
          }
        }
      }
    }
    char32_t c = chars[p];
    if (forms[p]) {
      // A letter keeps its base code point when the face lacks the shaped glyph.
      if (const auto pf = presentation_form(c, *forms[p]); pf && FontFace::has_glyph(face, *pf)) c = *pf;
    }
    out.emplace_back(c, p);
    ++p;
  }
  return out;
}

}  // namespace vorn::fonts
