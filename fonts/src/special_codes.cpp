// Decoding of the %% special codes and of code escapes in drawing text.
#include "vorn/fonts/special_codes.h"

#include "text_p.h"
#include "vorn/base/utf8.h"
#include "vorn/dxf/mtext.h"

namespace vorn::fonts {

namespace {

// Turns drawing text with inline codes into plain characters. One path scans code points for %%
// codes and \U+ escapes, and yields characters that each carry the underline and overline state in
// force at that point. The other runs the text through the DXF escape decoder and the MTEXT token
// reader, keeps what reads as text and drops the formatting. The two paths share no state.
constexpr char32_t lower_ascii(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

int hex_value(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

}  // namespace

// Replaces the contents of out, so a caller can reuse one vector. Underline and overline start
// switched off at each call, and their codes toggle them without yielding a character; a run left
// open lasts to the end of the text.
void decode_special_codes_into(std::string_view text, std::vector<StyledChar>& out) {
  out.clear();
  thread_local std::vector<char32_t> cps;
  detail::to_code_points(text, cps);
  const std::size_t n = cps.size();
  out.reserve(n);
  bool underline = false;
  bool overline = false;
  std::size_t i = 0;
  auto produce = [&](char32_t c) { out.push_back({c, underline, overline}); };
  while (i < n) {
    const char32_t c = cps[i];
    if (c == '%' && i + 1 < n && cps[i + 1] == '%') {
      const char32_t letter = i + 2 < n ? lower_ascii(cps[i + 2]) : U' ';
      switch (letter) {
        case '%': produce('%'); i += 3; continue;
        case 'c': produce(0x2300); i += 3; continue;
        case 'd': produce(0x00B0); i += 3; continue;
        case 'p': produce(0x00B1); i += 3; continue;
        case 'o': overline = !overline; i += 3; continue;
        case 'u': underline = !underline; i += 3; continue;
        default: break;
      }
      // A code takes at most three decimal digits: %%065 gives 65, the letter A, and %%1234 gives
      // character 123 followed by a plain 4.
      if (letter >= '0' && letter <= '9') {
        std::size_t j = i + 2;
        char32_t value = 0;
        while (j < n && j < i + 5 && cps[j] >= '0' && cps[j] <= '9') {
          value = value * 10 + (cps[j] - '0');
          ++j;
        }
        produce(value);
        i = j;
        continue;
      }
      // An unknown code stays literal. Stepping by one lets the second percent sign be read again
      // as a possible start, so %%x comes out as those three characters.
      produce('%');
      i += 1;
      continue;
    }
    // The escape is seven characters long, such as \U+00B0. A bad hex digit or a surrogate value
    // leaves it undecoded, and its backslash is then kept as a plain character.
    if (c == '\\' && i + 6 < n && (cps[i + 1] == 'U' || cps[i + 1] == 'u') && cps[i + 2] == '+') {
      int value = 0;
      bool ok = true;
      for (std::size_t k = i + 3; k < i + 7; ++k) {
        const int h = hex_value(cps[k]);
        if (h < 0) {
          ok = false;
          break;
        }
        value = value * 16 + h;
      }
      if (ok && !(value >= 0xD800 && value <= 0xDFFF)) {
        produce(static_cast<char32_t>(value));
        i += 7;
        continue;
      }
    }
    produce(c);
    ++i;
  }
}

std::vector<StyledChar> decode_special_codes(std::string_view text) {
  std::vector<StyledChar> out;
  decode_special_codes_into(text, out);
  return out;
}

std::string decode_code_escapes(std::string_view text) {
  const std::string decoded = dxf::decode_dxf_escapes(std::string(text));
  std::string out;
  out.reserve(decoded.size());
  dxf::MtextTokenReader reader{decoded, 0, true};
  while (auto token = dxf::next_mtext_token(reader)) {
    switch (token->kind) {
      case dxf::MtextTokenKind::Char:
        if (token->character != '\r') utf8_append(out, token->character);
        break;
      case dxf::MtextTokenKind::GroupOpen:
      case dxf::MtextTokenKind::GroupClose:
        break;
      case dxf::MtextTokenKind::Code:
        switch (token->character) {
          case '\\': case '{': case '}': utf8_append(out, token->character); break;
          case 'N': case 'P': out.push_back('\n'); break;
          case '~': out.push_back(' '); break;
          default: break;
        }
        break;
      case dxf::MtextTokenKind::CodeWithArgument:
        break;
      // The separators # and ^ become a slash. A digit right before the stack gets a space, so 3
      // followed by 1#2 reads 3 1/2 and not 31/2. Trailing slashes go, so 2^ reads 2.
      case dxf::MtextTokenKind::Stack: {
        std::string stacked(token->argument);
        for (char& ch : stacked)
          if (ch == '#' || ch == '^') ch = '/';
        if (!out.empty() && !stacked.empty() && out.back() >= '0' && out.back() <= '9' && stacked.front() >= '0' &&
            stacked.front() <= '9')
          out.push_back(' ');
        while (!stacked.empty() && stacked.back() == '/') stacked.pop_back();
        out += stacked;
        break;
      }
      case dxf::MtextTokenKind::Escaped:
        out.push_back('\\');
        if (token->character != '\r') utf8_append(out, token->character);
        break;
    }
  }
  return out;
}

}  // namespace vorn::fonts
