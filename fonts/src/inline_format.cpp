// Parsing of the inline formatting codes of multi-line text into words, spaces
// and breaks over a table of formats.
#include "vorn/fonts/inline_format.h"

// g++ 12 reports moved-from vectors inside the token variant as maybe uninitialized (a known false positive).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "number_p.h"
#include "vorn/base/utf8.h"
#include "vorn/dxf/mtext.h"
#include "vorn/fonts/catalogue.h"

namespace vorn::fonts {

namespace {

// Turns formatted text into words, spaces and breaks that refer by index to a growing table of
// formats. The reader's tokens drive a parser that gathers pieces into the current word and
// flushes it at a space or a break. A formatting code adds a changed copy of the current entry and
// makes it current, while a closing brace returns to the index saved at its opening. Existing
// entries are not edited, because earlier tokens still point at them.
const FormatEntry& default_format() {
  static const FormatEntry entry{};
  return entry;
}

constexpr std::size_t kMaxBraceDepth = 256;

// Holds the word being built, the index of the current format and the indexes to restore when
// groups close. Entry 0 of the table is the starting format.
struct Parser {
  ParsedText result;
  std::vector<TextPiece> word;
  std::size_t current = 0;
  std::vector<std::size_t> braces;

  void end_word() {
    if (word.empty()) return;
    result.tokens.push_back(Word{std::move(word)});
    // Brings the moved-from vector back to a known empty state before the next word.
    word.clear();
  }
  // A space or newline ends the word and becomes a token of its own. A carriage return is dropped,
  // so a CR LF pair gives one break.
  void plain(char32_t c) {
    if (c == '\n') {
      end_word();
      result.tokens.push_back(Break{current});
    } else if (c == '\r') {
    } else if (c == ' ') {
      end_word();
      result.tokens.push_back(Space{current});
    } else {
      push_char(word, c, current);
    }
  }
  void change(const std::function<void(FormatEntry&)>& f) { current = derive_format(result.formats, current, f); }
  const FormatEntry& now() const { return format_or_start(result.formats, current); }
};

// Argument with an "x" factor suffix: (value text, factor?).
std::pair<std::string_view, bool> factor_suffix(std::string_view arg) {
  if (!arg.empty() && (arg.back() == 'x' || arg.back() == 'X')) {
    arg.remove_suffix(1);
    return {trim_ascii_space(arg), true};
  }
  return {arg, false};
}

void apply_code(Parser& p, char32_t code, std::string_view raw) {
  const std::string_view arg = trim_ascii_space(raw);
  switch (code) {
    case 'A': {
      if (arg == "+" || arg == "-") return;
      const auto v = detail::parse_unsigned(arg, std::numeric_limits<std::uint64_t>::max() / 20);
      if (v && *v <= 2) p.change([a = static_cast<std::uint8_t>(*v)](FormatEntry& f) { f.stack_align = a; });
      return;
    }
    case 'C': {
      const auto v = detail::parse_unsigned(arg, 65535);
      if (!v) return;
      // Numbers outside 1 to 255, such as 0 and 256, remove the colour override.
      const ColorOverride c = (*v >= 1 && *v <= 255) ? ColorOverride::index(static_cast<std::uint16_t>(*v))
                                                     : ColorOverride::none();
      p.change([c](FormatEntry& f) { f.color = c; });
      return;
    }
    case 'c': {
      const auto v = detail::parse_unsigned(arg, 0xFFFFFFFFull);
      if (!v) return;
      const ColorOverride c = ColorOverride::true_color(static_cast<std::uint32_t>(*v));
      p.change([c](FormatEntry& f) { f.color = c; });
      return;
    }
    case 'H': {
      const auto [text, factor] = factor_suffix(arg);
      const auto v = detail::parse_finite(text);
      // Written as a negated range test so that NaN is refused as well.
      if (!v || !(*v > 0.0 && *v < 1000000.0)) return;
      if (factor) {
        const double h0 = format_or_start(p.result.formats, 0).height;
        double hi = 1000.0 * h0;
        if (!std::isfinite(hi)) hi = std::numeric_limits<double>::max();
        // Keeps repeated factors within a thousandth and a thousand times the starting height.
        // From 2.5, "2x" gives 5, and the bounds are 0.0025 and 2500. The inner max keeps the
        // upper bound from falling below the lower one, which std::clamp requires.
        const double h = std::clamp(*v * p.now().height, 0.001 * h0, std::max(hi, 0.001 * h0));
        p.change([h](FormatEntry& f) { f.height = h; });
      } else {
        p.change([h = *v](FormatEntry& f) { f.height = h; });
      }
      return;
    }
    case 'W': {
      const auto [text, factor] = factor_suffix(arg);
      const auto v = detail::parse_finite(text);
      if (!v || !(*v > 0.01 && *v < 100.0)) return;
      // A factor multiplies the current width: "2x" at 0.8 gives 1.6. The product is clamped
      // because repeated factors could leave the range accepted for single values.
      const double w = factor ? std::clamp(*v * p.now().width_factor, 0.01, 100.0) : *v;
      p.change([w](FormatEntry& f) { f.width_factor = w; });
      return;
    }
    case 'Q': {
      const auto v = detail::parse_finite(arg);
      if (!v || !(std::fabs(*v) < 85.0)) return;
      // Times pi, then divided by 180: the factor pi/180 differs in the last bit for some angles.
      p.change([o = *v * std::numbers::pi / 180.0](FormatEntry& f) { f.oblique = o; });
      return;
    }
    case 'F':
    case 'f': {
      const std::size_t bar = arg.find('|');
      const std::string_view name = trim_ascii_space(arg.substr(0, bar));
      if (name.empty()) return;
      bool bold = false;
      bool italic = false;
      if (bar != std::string_view::npos) {
        std::string_view rest = arg.substr(bar + 1);
        // Flags follow the name between bars: "name|b1|i0" sets bold and leaves italic off. Other
        // parts are ignored.
        while (true) {
          const std::size_t next = rest.find('|');
          const std::string_view part = rest.substr(0, next);
          if (part == "b1") bold = true;
          if (part == "i1") italic = true;
          if (next == std::string_view::npos) break;
          rest.remove_prefix(next + 1);
        }
      }
      StyleFont font;
      std::optional<FontFace> face;
      // A styled face is tried first; without one, the plain name is resolved and the request for
      // bold or italic is dropped.
      if (bold || italic) face = match_bold_italic_face(name, bold, italic);
      if (face)
        font = StyleFont::outline_face(std::move(*face));
      else
        font = resolve_style_font(name, {}, false);
      // Capturing by reference is fine here because the function runs before change returns.
      p.change([&font](FormatEntry& f) { f.font = font; });
      return;
    }
    default:
      return;  // \T (tracking) and \p (paragraph settings, read by the paragraph path)
  }
}

}  // namespace

// An index out of range falls back to entry 0, and an empty table to a default entry. The
// reference may point into the table, so it must not be used after an entry is added.
const FormatEntry& format_or_start(const FormatTable& table, std::size_t index) {
  if (index < table.size()) return table[index];
  if (!table.empty()) return table[0];
  return default_format();
}

// Extends the last run when it has the same format. A stack or another format in between starts a
// new run, so each run has one format.
void push_char(std::vector<TextPiece>& word, char32_t ch, std::size_t format) {
  if (!word.empty()) {
    if (auto* run = std::get_if<Text>(&word.back()); run != nullptr && run->format == format) {
      utf8_append(run->text, ch);
      return;
    }
  }
  Text run;
  run.format = format;
  utf8_append(run.text, ch);
  word.emplace_back(std::move(run));
}

std::size_t derive_format(FormatTable& table, std::size_t current, const std::function<void(FormatEntry&)>& change) {
  // A full table drops the change and keeps the current index, so the text goes on in its old
  // format.
  if (table.size() >= kMaxFormatEntries) return current;
  // Works on a copy because adding an entry can move the whole table in memory.
  FormatEntry copy = current < table.size() ? table[current] : default_format();
  change(copy);
  table.push_back(std::move(copy));
  return table.size() - 1;
}

ParsedText parse_inline_format(std::string_view text, const FormatEntry& start) {
  Parser p;
  p.result.formats.push_back(start);
  dxf::MtextTokenReader reader{text, 0, true};
  // The limit is tested between reader tokens, and one of these can add both a word and a
  // separator, so the result may slightly exceed it.
  while (p.result.tokens.size() <= kMaxTextTokens) {
    const auto token = dxf::next_mtext_token(reader);
    if (!token) break;
    switch (token->kind) {
      case dxf::MtextTokenKind::Char:
        p.plain(token->character);
        break;
      case dxf::MtextTokenKind::GroupOpen:
        // Opening a group saves the format and does not end the word, so formatting can change in
        // the middle of one.
        if (p.braces.size() < kMaxBraceDepth) p.braces.push_back(p.current);
        break;
      case dxf::MtextTokenKind::GroupClose:
        // A closing brace without an open group has no effect.
        if (!p.braces.empty()) {
          p.current = p.braces.back();
          p.braces.pop_back();
        }
        break;
      case dxf::MtextTokenKind::Code:
        switch (token->character) {
          case 'L': p.change([](FormatEntry& f) { f.underline = true; }); break;
          case 'l': p.change([](FormatEntry& f) { f.underline = false; }); break;
          case 'O': p.change([](FormatEntry& f) { f.overline = true; }); break;
          case 'o': p.change([](FormatEntry& f) { f.overline = false; }); break;
          case 'P':
          case 'N':
            p.end_word();
            p.result.tokens.push_back(Break{p.current});
            break;
          case '\\':
          case '{':
          case '}':
            push_char(p.word, token->character, p.current);
            break;
          case '~':
            // A no-break space goes into the word instead of becoming a space token, so the text
            // on both sides stays together.
            push_char(p.word, 0x00A0, p.current);
            break;
          default:
            break;  // \K, \k
        }
        break;
      case dxf::MtextTokenKind::CodeWithArgument:
        apply_code(p, token->character, token->argument);
        break;
      case dxf::MtextTokenKind::Stack: {
        auto parts = dxf::split_stack_argument(token->argument);
        Stack stack;
        stack.numerator = std::move(parts.upper);
        stack.denominator = std::move(parts.lower);
        stack.kind = parts.separator.value_or('/');
        stack.format = p.current;
        // A stack is a piece of the current word, so it stays attached to the text beside it.
        p.word.emplace_back(std::move(stack));
        break;
      }
      case dxf::MtextTokenKind::Escaped:
        // Keeps the backslash as visible text; the character after it takes the ordinary path, so
        // a space there still ends the word.
        push_char(p.word, '\\', p.current);
        p.plain(token->character);
        break;
    }
  }
  // Flushes the last word, which no separator has ended.
  p.end_word();
  return std::move(p.result);
}

// Gives the format of the last token, not the parser's final one: a code after the last character
// has no effect on it. Empty text gives 0, the starting format.
std::size_t last_token_format(const ParsedText& parsed) {
  if (parsed.tokens.empty()) return 0;
  const TextToken& t = parsed.tokens.back();
  if (const auto* w = std::get_if<Word>(&t)) return w->pieces.empty() ? 0 : piece_format(w->pieces.back());
  if (const auto* s = std::get_if<Space>(&t)) return s->format;
  return std::get<Break>(t).format;
}

}  // namespace vorn::fonts
