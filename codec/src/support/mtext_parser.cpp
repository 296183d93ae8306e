// MTEXT inline-format parser.
#include "support/mtext_parser.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/code_page.h"
#include "vorn/base/numbers.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"

namespace kestrand {

namespace {

// ASCII whitespace alone counts as blank. A no-break space (U+00A0) does not, so trim() leaves it
// in place.
bool is_blank(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Shrinks the view from both ends without copying. The result still points into the caller's
// characters and lives no longer than they do. Text of nothing but blanks becomes empty.
std::u32string_view trim(std::u32string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// Success is reported through ok because an empty result is also what empty input gives. A single
// character from 0x80 up rejects the whole text, so the cast to char below cannot lose bits.
std::string ascii_of(std::u32string_view s, bool& ok) {
  std::string out;
  out.reserve(s.size());
  ok = true;
  for (const char32_t c : s) {
    if (c >= 0x80) {
      ok = false;
      return {};
    }
    out.push_back(static_cast<char>(c));
  }
  return out;
}

// Numbers of the format codes: the base library's decimal syntax (with the
// words "inf" and "nan"), on texts that are plain ASCII.
std::optional<double> parse_real(std::u32string_view s) {
  bool ok = false;
  const std::string text = ascii_of(s, ok);
  if (!ok) return std::nullopt;
  return vorn::parse_real(text, vorn::RealSyntax{.words = true});
}

// Parses at 64 bits first and checks the range of T afterwards, so a value that is too large is
// refused instead of wrapping: "300" read as uint8_t gives nullopt, not 44.
template <class T>
std::optional<T> parse_unsigned(std::u32string_view s) {
  bool ok = false;
  const std::string text = ascii_of(s, ok);
  if (!ok) return std::nullopt;
  const std::optional<std::uint64_t> value = vorn::parse_uint64(text);
  if (!value || *value > std::numeric_limits<T>::max()) return std::nullopt;
  return static_cast<T>(*value);
}

std::optional<std::int32_t> parse_int32(std::u32string_view s) {
  bool ok = false;
  const std::string text = ascii_of(s, ok);
  if (!ok) return std::nullopt;
  return vorn::parse_int32(text);
}

std::string utf8(std::u32string_view s) { return vorn::u32_to_utf8(s); }

// A single forward pass over m_p.chars. Ordinary characters collect in pending, flush() turns them
// into a run carrying the format on top of the stack, and runs collect in the current paragraph
// until a break closes it. Codes change the top of the stack, so pending text has to be flushed
// before each change. All results and the position live in the MTextParser passed in; this class
// adds just the group counts. The views handed around here point into m_p.chars, which must not be
// modified during the pass.
class Parser {
 public:
  // Gives each format already on the stack a count of zero. The stack must not be empty, since
  // run() uses m_repeats.back() at once; parse_mtext_format() sees to that. From here on m_repeats
  // and the stack have the same length.
  Parser(MTextParser& p, bool merge) : m_p(p), m_merge(merge), m_repeats(p.stack.size(), 0) {}

  void run() {
    while (!at_end()) {
      const char32_t c = peek();
      if (c == '\t') {
        m_p.pending.push_back('\t');
        ++m_p.position;
      } else if (c == '\n') {
        ++m_p.position;
        paragraph_end();
      } else if (c < 32) {
        // Tab and newline were taken above, so this covers the other control characters, carriage
        // return included, and puts one space for each.
        m_p.pending.push_back(' ');
        ++m_p.position;
      } else if (c == '%') {
        percent();
      } else if (c == '^') {
        caret();
      } else if (c == '{') {
        // No flush here: opening a group leaves the format as it is, so text before and after the
        // brace can share a run.
        ++m_repeats.back();
        ++m_p.position;
      } else if (c == '}') {
        // Text inside the group must get the group's format, so it is flushed before the level
        // goes away.
        flush();
        // A positive count means the innermost group never changed the format, and undoing the
        // count closes it. Otherwise the level has its own stack entry, which is popped. An
        // unmatched "}" finds one entry and no count: it changes nothing and is left out of the
        // text.
        if (m_repeats.back() > 0) {
          --m_repeats.back();
        } else if (m_p.stack.size() > 1) {
          m_p.stack.pop_back();
          m_repeats.pop_back();
        }
        ++m_p.position;
      } else if (c == '\\') {
        // code() may change the format or add a fraction run, so the text before the backslash is
        // closed off first. Even an escape such as "\~" therefore splits the text: "a\~b" gives
        // two runs unless merging is on.
        flush();
        code();
      } else {
        vorn::utf8_append(m_p.pending, c);
        ++m_p.position;
      }
    }
    flush();
    // The last paragraph is kept if it has runs. "a\P" thus gives one paragraph, while "a\P\Pb"
    // gives three, the middle one empty, because paragraph_end() pushes without this test.
    if (!m_p.current.runs.empty()) m_p.paragraphs.push_back(std::move(m_p.current));
    m_p.current = MTextParagraph{};
  }

 private:
  bool at_end() const { return m_p.position >= m_p.chars.size(); }
  // Returns 0 past the end, which a zero character in the text would give too. Where that
  // difference matters, callers ask has() as well.
  char32_t peek(std::size_t ahead = 0) const {
    const std::size_t i = m_p.position + ahead;
    return i < m_p.chars.size() ? m_p.chars[i] : 0;
  }
  bool has(std::size_t ahead) const { return m_p.position + ahead < m_p.chars.size(); }
  const MTextFormatState& top() const { return m_p.stack.back(); }
  // The format in force, to be changed: a group level still equal to the one
  // below it becomes a copy of its own first.
  MTextFormatState& edit_top() {
    // Example: after "{{" the count is 2 on one stack entry. The first format code makes it 1 and
    // pushes a copy with count 0. The next "}" pops that copy, and the one after takes the count
    // to 0. The returned reference holds until the stack changes again, so callers use it at once.
    if (m_repeats.back() > 0) {
      --m_repeats.back();
      m_p.stack.push_back(m_p.stack.back());
      m_repeats.push_back(0);
    }
    return m_p.stack.back();
  }

  void flush() {
    // Returning early keeps empty runs out when codes follow each other directly.
    if (m_p.pending.empty()) return;
    MTextRun run{top(), std::move(m_p.pending), std::nullopt};
    // A moved-from string is valid but its content is unspecified, so it is cleared before more
    // text is added.
    m_p.pending.clear();
    if (m_merge) {
      push_or_merge_run(m_p, std::move(run));
    } else {
      m_p.current.runs.push_back(std::move(run));
    }
  }

  void paragraph_end() {
    flush();
    m_p.paragraphs.push_back(std::move(m_p.current));
    // The next paragraph starts from defaults: indents, alignment and tab stops are not carried
    // over. The format stack is untouched, so character formatting runs on across the break.
    m_p.current = MTextParagraph{};
  }

  void percent() {
    // A single "%" is plain text. One character is consumed, and the next is read by run() as
    // usual.
    if (peek(1) != '%' || !has(1)) {
      m_p.pending.push_back('%');
      ++m_p.position;
      return;
    }
    if (!has(2)) {  // "%%" at the very end gives nothing
      m_p.position += 2;
      return;
    }
    const char32_t c = peek(2);
    switch (c) {
      case 'c':
      case 'C':
        vorn::utf8_append(m_p.pending, 0x00D8);
        m_p.position += 3;
        return;
      case 'd':
      case 'D':
        vorn::utf8_append(m_p.pending, 0x00B0);
        m_p.position += 3;
        return;
      case 'p':
      case 'P':
        vorn::utf8_append(m_p.pending, 0x00B1);
        m_p.position += 3;
        return;
      case '%':
        m_p.pending.push_back('%');
        m_p.position += 3;
        // A fourth percent sign belongs to the same code, so "%%%" and "%%%%" both give one "%".
        if (!at_end() && peek() == '%') ++m_p.position;
        return;
      default:
        // An unknown letter keeps the whole code as text: "%%x" stays "%%x".
        m_p.pending += "%%";
        vorn::utf8_append(m_p.pending, c);
        m_p.position += 3;
        return;
    }
  }

  void caret() {
    // Caret codes: "^I" is a tab, "^J" ends the paragraph and "^M" vanishes. With any other
    // follower, or none, the caret itself is text and the follower is read by run() in its own
    // right, so "^{" still opens a group.
    if (!has(1)) {
      m_p.pending.push_back('^');
      ++m_p.position;
      return;
    }
    const char32_t c = peek(1);
    if (c == 'I') {
      m_p.pending.push_back('\t');
      m_p.position += 2;
    } else if (c == 'J') {
      m_p.position += 2;
      paragraph_end();
    } else if (c == 'M') {
      m_p.position += 2;
    } else {
      m_p.pending.push_back('^');
      ++m_p.position;
    }
  }

  // ---- arguments ------------------------------------------------------------

  std::u32string_view read_code_argument() {
    // Takes everything up to the next ";" and moves past it; the ";" is not part of the result.
    // Without one, the rest of the text is the argument.
    const std::size_t start = m_p.position;
    std::size_t end = start;
    while (end < m_p.chars.size() && m_p.chars[end] != ';') ++end;
    m_p.position = end < m_p.chars.size() ? end + 1 : end;
    return std::u32string_view(m_p.chars).substr(start, end - start);
  }

  // The argument up to ";" read as a decimal integer. Only a sign and digits
  // can form one, so the scan stops at the first other character instead of
  // running on to the ";": a failed number costs no more than its digits, and
  // text full of colour codes without semicolons stays linear.
  std::optional<std::int32_t> read_code_number() {
    // A bare ";" is an empty argument and is consumed, so "\C;" leaves no stray semicolon in the
    // text.
    if (!at_end() && peek() == ';') {
      ++m_p.position;
      return std::nullopt;
    }
    const std::size_t start = m_p.position;
    std::size_t end = start;
    if (end < m_p.chars.size() && (m_p.chars[end] == '+' || m_p.chars[end] == '-')) ++end;
    while (end < m_p.chars.size() && m_p.chars[end] >= '0' && m_p.chars[end] <= '9') ++end;
    // Any failure from here on leaves the position alone, so the characters are read again as
    // text. The end of the text closes a number just as ";" does.
    if (end < m_p.chars.size() && m_p.chars[end] != ';') return std::nullopt;
    const auto value = parse_int32(std::u32string_view(m_p.chars).substr(start, end - start));
    if (!value) return std::nullopt;
    m_p.position = end < m_p.chars.size() ? end + 1 : end;
    return value;
  }

  std::u32string_view read_size_argument() {
    // Sizes may end at an "x" as well as at ";". The "x" stays in the result, where size_code()
    // looks for it, and a ";" right after it is skipped. "\H2.5x;abc" and "\H2.5xabc" both yield
    // "2.5x" and go on at "abc".
    const std::size_t start = m_p.position;
    std::size_t end = start;
    while (end < m_p.chars.size()) {
      const char32_t c = m_p.chars[end];
      if (c == ';') {
        m_p.position = end + 1;
        return std::u32string_view(m_p.chars).substr(start, end - start);
      }
      if (c == 'x' || c == 'X') {
        ++end;
        m_p.position = end;
        if (end < m_p.chars.size() && m_p.chars[end] == ';') ++m_p.position;
        return std::u32string_view(m_p.chars).substr(start, end - start);
      }
      ++end;
    }
    m_p.position = end;
    return std::u32string_view(m_p.chars).substr(start, end - start);
  }

  // ---- codes ----------------------------------------------------------------

  void text_code(char32_t c) {
    m_p.pending.push_back('\\');
    vorn::utf8_append(m_p.pending, c);
    m_p.position += 2;
  }

  void code() {
    // On entry the position is on the backslash and pending is empty, since run() has just
    // flushed. A lone backslash at the end is text.
    if (!has(1)) {
      m_p.pending.push_back('\\');
      ++m_p.position;
      return;
    }
    const char32_t c = peek(1);
    switch (c) {
      case ';':
      case '{':
      case '}':
      case '\\':
        vorn::utf8_append(m_p.pending, c);
        m_p.position += 2;
        return;
      case '~':
        vorn::utf8_append(m_p.pending, 0x00A0);
        m_p.position += 2;
        return;
      case 'P':
        m_p.position += 2;
        paragraph_end();
        return;
      case 'N':
        m_p.position += 2;
        paragraph_end();
        // Must follow paragraph_end(), which replaces m_p.current: the mark belongs to the new
        // paragraph, not the one just closed.
        m_p.current.starts_column = true;
        return;
      case 'X':
        m_p.position += 2;
        return;
      case 'L':
      case 'l':
      case 'O':
      case 'o':
      case 'K':
      case 'k': {
        // Each pair shares one bit: the capital sets it, the small letter clears it, and the other
        // flags keep their state.
        const std::uint8_t bit = (c == 'L' || c == 'l')   ? MTextFormatState::kUnderline
                                 : (c == 'O' || c == 'o') ? MTextFormatState::kOverline
                                                          : MTextFormatState::kStrikeThrough;
        MTextFormatState& f = edit_top();
        if (c == 'L' || c == 'O' || c == 'K') {
          f.flags = static_cast<std::uint8_t>(f.flags | bit);
        } else {
          f.flags = static_cast<std::uint8_t>(f.flags & ~bit);
        }
        m_p.position += 2;
        return;
      }
      default:
        break;
    }
    // The codes below may take arguments, so the position moves past the backslash and letter
    // first. Whatever turns out not to be a code has to undo this step.
    m_p.position += 2;
    switch (c) {
      case 'b': {
        // An argument that does not parse changes nothing. Of those that do, 1 sets the flag and
        // every other value up to 255 clears it.
        if (const auto v = parse_unsigned<std::uint8_t>(trim(read_code_argument()))) {
          MTextFormatState& f = edit_top();
          if (*v == 1) {
            f.flags = static_cast<std::uint8_t>(f.flags | MTextFormatState::kStrikeThrough);
          } else {
            f.flags = static_cast<std::uint8_t>(f.flags & ~MTextFormatState::kStrikeThrough);
          }
        }
        return;
      }
      case 'A': {
        const auto v = parse_unsigned<std::uint8_t>(read_code_argument());
        // Unlike most codes here, a bad argument still has an effect: anything but 1 or 2 sets the
        // alignment to 0.
        edit_top().alignment = (v && (*v == 1 || *v == 2)) ? *v : std::uint8_t{0};
        return;
      }
      case 'Q':
        if (const auto v = parse_real(trim(read_code_argument()))) edit_top().oblique_angle = *v;
        return;
      case 'H':
      case 'W':
      case 'w':
      case 'T':
        size_code(c, read_size_argument());
        return;
      case 'C':
        color_code();
        return;
      case 'c': {
        if (const auto v = parse_unsigned<std::uint32_t>(trim(read_code_argument()))) {
          MTextFormatState& f = edit_top();
          // The three components are taken from the lowest byte up, and bits above 24 are ignored:
          // 255 gives {255, 0, 0} and 65280 gives {0, 255, 0}. The indexed colour is dropped so
          // that the later of "\C" and "\c" decides.
          f.true_color = std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(*v & 0xFF),
                                                     static_cast<std::uint8_t>((*v >> 8) & 0xFF),
                                                     static_cast<std::uint8_t>((*v >> 16) & 0xFF)};
          f.color.reset();
        }
        return;
      }
      case 'f':
        apply_font_code(read_code_argument());
        return;
      case 'F':
        // After "\FN" the whole argument is the face name, so commas and bars in it do not split
        // off options as they do in apply_font_code().
        if (!at_end() && peek() == 'N') {
          ++m_p.position;
          const std::u32string_view name = trim(read_code_argument());
          if (!name.empty()) {
            MTextFont font;
            font.face_name = utf8(name);
            edit_top().font = std::move(font);
          }
        } else {
          apply_font_code(read_code_argument());
        }
        return;
      case 'S':
      case 's':
        fraction_code(read_code_argument());
        return;
      case 'p':
        paragraph_code();
        return;
      case 'B':
      case 't':
        // The argument is read to skip it; nothing is stored and no text appears.
        read_code_argument();
        return;
      case 'U':
        if (!at_end() && peek() == '+') {
          unicode_escape();
          return;
        }
        break;
      case 'M':
        if (!at_end() && peek() == '+') {
          mbcs_escape();
          return;
        }
        break;
      default:
        break;
    }
    // An unlisted code: the backslash and the character are text.
    m_p.position -= 2;
    text_code(c);
  }

  void size_code(char32_t code, std::u32string_view argument) {
    bool relative = false;
    if (!argument.empty() && (argument.back() == 'x' || argument.back() == 'X')) {
      relative = true;
      argument.remove_suffix(1);
    }
    // A number that does not parse returns before edit_top(), so neither the format nor the group
    // counts change.
    const auto parsed = parse_real(trim(argument));
    if (!parsed) return;
    const double v = *parsed;
    MTextFormatState& f = edit_top();
    switch (code) {
      case 'H':
        // A relative height multiplies what is already set and keeps its kind: "\H5;\H0.5x;" gives
        // Absolute 2.5. With no height set it starts a Factor, and further ones multiply that:
        // "\H2x;\H1.5x;" gives Factor 3.
        if (!relative) {
          f.height = {MTextHeight::Kind::Absolute, std::fabs(v)};
        } else if (f.height.kind == MTextHeight::Kind::Unset) {
          f.height = {MTextHeight::Kind::Factor, std::fabs(v)};
        } else {
          f.height.value *= std::fabs(v);
        }
        return;
      case 'W':
      case 'w':
        // A relative width with none set counts from 1.0, so "\W0.8;\W0.5x;" gives 0.4. The sign
        // is dropped in both forms.
        f.width_factor = relative ? std::fabs(v) * f.width_factor.value_or(1.0) : std::fabs(v);
        return;
      default:  // 'T'
        // Absolute tracking keeps its sign, unlike height and width. The relative factor loses its
        // own sign, but a negative value already set stays negative.
        f.tracking = relative ? std::fabs(v) * f.tracking.value_or(1.0) : v;
        return;
    }
  }

  static std::optional<MTextColor> color_of(std::int32_t n) {
    // 0 and 256 are the two special values and 1 to 255 are indexes. Anything outside gives no
    // colour at all.
    if (n < 0 || n > 256) return std::nullopt;
    if (n == 0) return MTextColor{MTextColor::Kind::ByBlock, 0};
    if (n == 256) return MTextColor{MTextColor::Kind::ByLayer, 0};
    return MTextColor{MTextColor::Kind::Index, static_cast<std::uint32_t>(n)};
  }

  void color_code() {
    MTextFormatState& f = edit_top();
    // All three colours are cleared before the number is read, so a code with a missing or
    // malformed number still removes the colours in force.
    f.color.reset();
    f.second_color.reset();
    f.true_color.reset();
    const auto first = read_code_number();
    if (!first) return;
    f.color = color_of(*first);
    // A second number counts if it runs straight to ";" or the end of the text. In "\C1;5 m" the
    // blank stops it, the position stays put, and "5 m" remains text.
    if (const auto second = read_code_number()) f.second_color = color_of(*second);
  }

  void apply_font_code(std::u32string_view argument) {
    std::vector<std::u32string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= argument.size(); ++i) {
      // The round at i == size() closes the last part, so an argument without separators gives one
      // part. Empty parts are kept here and skipped later.
      if (i == argument.size() || argument[i] == ',' || argument[i] == '|') {
        parts.push_back(argument.substr(start, i - start));
        start = i + 1;
      }
    }
    if (parts.empty()) return;
    const std::u32string_view face = trim(parts[0]);
    // Without a face name the code is ignored and the font in force stays.
    if (face.empty()) return;
    // Starts from a fresh font, so settings the code does not mention fall back to defaults
    // instead of coming from the previous font. "Arial|b0|i1|c0|p34" gives face Arial, not bold,
    // italic, charset 0 and pitch 34.
    MTextFont font;
    font.face_name = utf8(face);
    for (std::size_t i = 1; i < parts.size(); ++i) {
      const std::u32string_view part = trim(parts[i]);
      if (part.empty()) continue;
      if (part == U"b0" || part == U"b1") {
        font.bold = part[1] == '1';
      } else if (part == U"i0" || part == U"i1") {
        font.italic = part[1] == '1';
      } else if (part[0] == 'p' && parse_unsigned<std::uint8_t>(trim(part.substr(1)))) {
        font.pitch = parse_unsigned<std::uint8_t>(trim(part.substr(1)));
      } else if (part[0] == 'c' && parse_unsigned<std::uint16_t>(trim(part.substr(1)))) {
        font.charset = parse_unsigned<std::uint16_t>(trim(part.substr(1)));
      } else {
        // Parts that match no known form are kept as written. That includes numbers out of range:
        // "p300" does not fit the 8-bit pitch and ends up here.
        font.options.push_back(utf8(part));
      }
    }
    edit_top().font = std::move(font);
  }

  void fraction_code(std::u32string_view argument) {
    MTextFraction fraction;
    std::u32string numerator;
    std::u32string denominator;
    bool separated = false;
    for (std::size_t i = 0; i < argument.size(); ++i) {
      const char32_t c = argument[i];
      // The first separator splits the text, and later ones belong to the denominator: "1/2/3"
      // gives "1" over "2/3". With no separator everything is numerator and the kind keeps its
      // initial value.
      if (separated) {
        denominator.push_back(c);
      } else if (c == '^') {
        separated = true;
        fraction.kind = 2;
        // One space after the caret is part of the separator, so "1^ 2" has the denominator "2".
        if (i + 1 < argument.size() && argument[i + 1] == ' ') ++i;
      } else if (c == '/' || c == '#') {
        separated = true;
        fraction.kind = c == '/' ? 0 : 1;
      } else {
        numerator.push_back(c);
      }
    }
    fraction.numerator = utf8(numerator);
    fraction.denominator = utf8(denominator);
    // Added straight to the paragraph, which keeps the order right because run() flushed the text
    // before it. Its own text is empty; the content is in the fraction.
    m_p.current.runs.push_back(MTextRun{top(), {}, std::move(fraction)});
  }

  void paragraph_code() {
    const std::size_t after_p = m_p.position;
    const std::u32string_view argument = read_code_argument();
    // A blank argument turns the code into a paragraph break that also resets the format of the
    // current level. The position goes back to just after the letter, since no argument was used.
    // Enclosing levels keep their formats.
    if (trim(argument).empty()) {
      m_p.position = after_p;
      paragraph_end();
      edit_top() = MTextFormatState{};
      return;
    }
    MTextParagraph& paragraph = m_p.current;
    std::size_t i = 0;
    const auto is_digit = [](char32_t c) { return c >= '0' && c <= '9'; };
    const auto take_number = [&]() {
      // Moves i past the number and one comma after it, whether or not the number parses, so the
      // main loop goes on at the next setting. For "i-1.5,l2" it returns -1.5 and stops at "l".
      const std::size_t start = i;
      while (i < argument.size() && (argument[i] == '-' || argument[i] == '.' || is_digit(argument[i]))) ++i;
      const auto v = parse_real(argument.substr(start, i - start));
      if (i < argument.size() && argument[i] == ',') ++i;
      return v;
    };
    while (i < argument.size()) {
      const char32_t c = argument[i];
      switch (c) {
        case 'i':
        case 'b':
        case 'a': {
          ++i;
          const auto v = take_number();
          // A number that does not parse leaves the old setting in place.
          if (v) (c == 'i' ? paragraph.first_line_indent : c == 'b' ? paragraph.space_before : paragraph.space_after) = v;
          break;
        }
        case 'l':
        case 'r': {
          ++i;
          // These two need a digit right after the letter, so a minus sign or a leading point sets
          // nothing, and the default case skips those characters one by one.
          if (i < argument.size() && is_digit(argument[i])) {
            const auto v = take_number();
            if (v) (c == 'l' ? paragraph.left_indent : paragraph.right_indent) = v;
          }
          break;
        }
        case 'q': {
          // A "q" at the very end has no letter to read; it is stepped over so that the loop ends.
          if (i + 1 >= argument.size()) {
            ++i;
            break;
          }
          const char32_t a = vorn::ascii_lower(argument[i + 1]);
          // Example: "qc" gives 3, and "qj" and "q*" both give 4. A letter not listed gives 0.
          paragraph.alignment = a == 'l' ? 1 : a == 'r' ? 2 : a == 'c' ? 3 : (a == 'j' || a == '*') ? 4 : a == 'd' ? 5 : 0;
          i += 2;
          break;
        }
        case 's': {
          ++i;
          // "s*" stores a Reset, "se1.5" Exact 1.5 and "sm1.2" Multiple 1.2. With any other
          // follower the spacing is unchanged.
          if (i < argument.size() && argument[i] == '*') {
            paragraph.line_spacing = MTextLineSpacing{MTextLineSpacing::Kind::Reset, 0.0};
            ++i;
            if (i < argument.size() && argument[i] == ',') ++i;
          } else if (i < argument.size() && (argument[i] == 'e' || argument[i] == 'm')) {
            const auto kind = argument[i] == 'e' ? MTextLineSpacing::Kind::Exact : MTextLineSpacing::Kind::Multiple;
            ++i;
            if (const auto v = take_number()) paragraph.line_spacing = MTextLineSpacing{kind, *v};
          }
          break;
        }
        case 't': {
          ++i;
          const std::size_t start = i;
          // Defines which characters can belong to a tab list. The list ends at the first other
          // one, so settings may follow it: in "t4,c8,i2" the "i" ends the list and is read as an
          // indent.
          const auto tab_char = [&](char32_t t) {
            return is_digit(t) || t == ',' || t == '-' || t == '.' || t == 'C' || t == 'D' || t == 'R' || t == 'c' ||
                   t == 'd' || t == 'r';
          };
          while (i < argument.size() && tab_char(argument[i])) ++i;
          tab_stops(argument.substr(start, i - start), paragraph.tab_stops);
          break;
        }
        default:
          // Commas between settings and unknown letters are skipped singly; without this step the
          // loop would not end.
          ++i;
          break;
      }
    }
  }

  // Splits at commas and appends one stop per readable part, keeping stops already there.
  // "4,c8,r12,d.16" gives Left 4, Center 8, Right 12 and a decimal stop at 16 with the separator
  // ".".
  static void tab_stops(std::u32string_view list, std::vector<MTextTabStop>& stops) {
    std::vector<std::u32string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= list.size(); ++i) {
      if (i == list.size() || list[i] == ',') {
        parts.push_back(list.substr(start, i - start));
        start = i + 1;
      }
    }
    for (std::size_t k = 0; k < parts.size(); ++k) {
      const std::u32string_view part = parts[k];
      if (part.empty()) continue;
      const char32_t head = part[0];
      if (head == 'c' || head == 'C' || head == 'r' || head == 'R') {
        if (const auto v = parse_real(part.substr(1))) {
          stops.push_back({(head == 'c' || head == 'C') ? MTextTabStop::Kind::Center : MTextTabStop::Kind::Right, *v, 0});
        }
      } else if (head == 'd' || head == 'D') {
        // A decimal stop whose separator is a comma gets cut in two by the split: "d,16" arrives
        // as "d" and "16". The number is therefore taken from the next part, and k skips it so
        // that it does not become a Left stop as well. If it does not parse, k stays and that part
        // is read on its own.
        if (part.size() == 1) {
          if (k + 1 < parts.size()) {
            if (const auto v = parse_real(parts[k + 1])) {
              stops.push_back({MTextTabStop::Kind::DecimalWithSeparator, *v, ','});
              ++k;
            }
          }
        } else if (part[1] == '.') {
          if (const auto v = parse_real(part.substr(2))) {
            stops.push_back({MTextTabStop::Kind::DecimalWithSeparator, *v, '.'});
          }
        } else if (const auto v = parse_real(part.substr(1))) {
          stops.push_back({MTextTabStop::Kind::Decimal, *v, 0});
        }
      } else if (const auto v = parse_real(part)) {
        stops.push_back({MTextTabStop::Kind::Left, *v, 0});
      }
    }
  }

  static int hex_value(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    return -1;
  }

  // "\U+XXXX": exactly four hexadecimal digits, a surrogate pair written as two
  // escapes, as the drawing's text escapes are read everywhere else; a letter
  // after the four digits stays text ("\U+00B0C" is a degree sign and "C").
  // Taking every following hex digit would turn such common texts into other
  // characters, so the four-digit form is kept.
  std::optional<std::uint16_t> unit_at(std::size_t at) const {
    // The length test comes first, so the seven characters of the escape can be indexed without
    // further checks. Callers may pass a position at or past the end.
    if (at + 7 > m_p.chars.size() || m_p.chars[at] != '\\' || m_p.chars[at + 1] != 'U' || m_p.chars[at + 2] != '+') {
      return std::nullopt;
    }
    unsigned v = 0;
    for (std::size_t k = at + 3; k < at + 7; ++k) {
      const int d = hex_value(m_p.chars[k]);
      if (d < 0) return std::nullopt;
      v = v * 16 + static_cast<unsigned>(d);
    }
    return static_cast<std::uint16_t>(v);
  }

  void unicode_escape() {
    const std::size_t at = m_p.position - 2;  // the backslash
    const auto v = unit_at(at);
    // Not a complete escape: the backslash and "U" become text, and run() reads on from the "+".
    if (!v) {
      m_p.position = at;
      text_code('U');
      return;
    }
    if (*v >= 0xD800 && *v <= 0xDBFF) {
      const auto w = unit_at(at + 7);
      if (w && *w >= 0xDC00 && *w <= 0xDFFF) {
        // Example: D83D and DE00 give 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. Both escapes, 14
        // characters, are consumed.
        vorn::utf8_append(m_p.pending, 0x10000 + (char32_t{*v} - 0xD800) * 0x400 + (char32_t{*w} - 0xDC00));
        m_p.position = at + 14;
        return;
      }
      // A high surrogate without its partner yields no text. Just its own seven characters are
      // skipped, so an escape after it is still read for itself.
      m_p.position = at + 7;
      return;
    }
    if (*v >= 0xDC00 && *v <= 0xDFFF) {
      m_p.position = at + 7;
      return;
    }
    vorn::utf8_append(m_p.pending, *v);
    m_p.position = at + 7;
  }

  void mbcs_escape() {
    const std::size_t at = m_p.position - 2;
    // The escape is eight characters long: the backslash, "M", "+" and five more.
    // decode_text_escapes() does the decoding, and a result equal to the input is taken to mean
    // that nothing was decoded.
    if (at + 8 <= m_p.chars.size()) {
      const std::string escape = utf8(std::u32string_view(m_p.chars).substr(at, 8));
      const std::string decoded = decode_text_escapes(escape);
      if (decoded != escape) {
        m_p.pending += decoded;
        m_p.position = at + 8;
        return;
      }
    }
    // Two characters become text and the position is set just after them, so the "+" and what
    // follows go through run().
    m_p.pending += "\\M";
    m_p.position = at + 2;
  }

  MTextParser& m_p;
  bool m_merge;
  // Per stack entry, how many group levels above it are still equal to it: a
  // "{" costs a count, not a copy of the format, until a code changes the
  // level (text of nothing but braces would otherwise hold a copy per brace).
  std::vector<std::size_t> m_repeats;
};

}  // namespace

// Joins neighbouring runs that the codes had split although their formats are equal. Fractions are
// kept apart on either side. It looks at the current paragraph alone, so text is not joined across
// a break.
void push_or_merge_run(MTextParser& parser, MTextRun run) {
  auto& runs = parser.current.runs;
  if (!runs.empty() && !runs.back().fraction && !run.fraction && runs.back().format == run.format) {
    runs.back().text += run.text;
    return;
  }
  runs.push_back(std::move(run));
}

// Continues from the parser's own position, stack and pending text, so a caller can prepare these
// first. An empty stack gets a default format, which Parser relies on.
void parse_mtext_format(MTextParser& parser, bool merge_runs) {
  if (parser.stack.empty()) parser.stack.emplace_back();
  Parser(parser, merge_runs).run();
}

std::vector<MTextParagraph> mtext_runs_for_explode(std::string_view text, bool merge_runs) {
  if (text.empty()) return {};
  MTextParser parser;
  parser.chars = vorn::utf8_to_u32(text);
  parser.stack.emplace_back();
  // A leading "{" is consumed here and given a stack entry of its own, so its "}" pops that entry
  // and returns to the default format below.
  if (!parser.chars.empty() && parser.chars[0] == '{') {
    parser.position = 1;
    parser.stack.push_back(parser.stack.back());
  }
  parse_mtext_format(parser, merge_runs);
  // The move is spelled out because a member of a local object is not moved implicitly on return.
  return std::move(parser.paragraphs);
}

namespace {

std::string mtext_plain_paragraphs_text(const std::vector<MTextParagraph>& paragraphs, bool spell_fractions) {
  std::string out;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    // The line break goes between paragraphs, with none at the end, and an empty paragraph still
    // leaves an empty line.
    if (i > 0) out.push_back('\n');
    for (const MTextRun& run : paragraphs[i].runs) {
      if (run.fraction && spell_fractions) {
        out += run.fraction->numerator;
        // Kind 2, the caret form, is written with a space, as in "1 2"; the others use a slash,
        // "1/2". When fractions are not spelled out they are left out entirely, with no
        // placeholder.
        out += run.fraction->kind == 2 ? " " : "/";
        out += run.fraction->denominator;
      } else if (!run.fraction) {
        out += run.text;
      }
    }
  }
  return out;
}

}  // namespace

std::string mtext_paragraphs_text(const std::vector<MTextParagraph>& paragraphs) {
  return mtext_plain_paragraphs_text(paragraphs, false);
}

std::string join_paragraph_texts(const std::vector<MTextParagraph>& paragraphs) {
  return mtext_plain_paragraphs_text(paragraphs, true);
}

}  // namespace kestrand
