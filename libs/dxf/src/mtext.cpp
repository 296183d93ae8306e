// MTEXT escapes and tokens.
#include "vorn/dxf/mtext.h"

#include "text_p.h"
#include "vorn/dxf/codepage.h"

namespace vorn::dxf {

namespace {

// Decodes character escapes in MTEXT and splits the text into tokens. The token reader advances a
// position through a text it does not own, classifies what follows a backslash, and lets codes
// with an argument read up to their semicolon. Token arguments are views into that text, so it
// must outlive them. A stack token's argument is still raw and is divided into its two halves in a
// separate step.
bool is_code_char(char32_t c) {
  switch (c) {
    case 'K': case 'L': case 'N': case 'O': case 'P': case 'k': case 'l': case 'o':
    case '\\': case '{': case '}': case '~':
      return true;
    default:
      return false;
  }
}

// 'S' is missing on purpose of the split in next_mtext_token, where its argument is read under a
// different escape rule.
bool is_code_with_argument(char32_t c) {
  switch (c) {
    case 'A': case 'C': case 'F': case 'H': case 'Q': case 'T': case 'W': case 'c': case 'f': case 'p':
      return true;
    default:
      return false;
  }
}

// The next character of UTF-8 text, moving past it.
char32_t take_char(std::string_view text, std::size_t& position) {
  std::size_t length = 0;
  const char32_t c = utf8_decode_lossy_at(text, position, length);
  position += length;
  return c;
}

}  // namespace

std::optional<std::uint16_t> parse_hex4(std::string_view text, std::size_t position) {
  const int value = detail::parse_hex4_at(text, position);
  if (value < 0) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// A decoded backslash or brace gets a backslash in front, so that the tokenizer later sees a
// literal character and not markup: "\U+007B" becomes "\{".
void push_escaped_char(std::string& output, char32_t character) {
  if (character == '\\' || character == '{' || character == '}') output.push_back('\\');
  utf8_append(output, character);
}

std::string decode_dxf_escapes(std::string input) {
  const std::string_view text = input;
  if (text.find("\\U+") == std::string_view::npos && text.find("\\M+") == std::string_view::npos) return input;
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '\\') {
      // Copy up to the next backslash in one go.
      const std::size_t next = text.find('\\', i);
      const std::size_t stop = next == std::string_view::npos ? text.size() : next;
      out.append(text.substr(i, stop - i));
      i = stop;
      continue;
    }
    // The length test comes first and covers all eight bytes read below. For "\M+182A0" the digit
    // is '1', the lead byte 0x82 and the trail byte 0xA0. A digit or pair that cannot be decoded
    // gives U+FFFD.
    if (i + 8 <= text.size() && text[i + 1] == 'M' && text[i + 2] == '+' && text[i + 3] >= '0' &&
        text[i + 3] <= '9') {
      if (const auto value = parse_hex4(text, i + 4)) {
        const auto decoded = decode_mbcs_pair(text[i + 3], static_cast<std::uint8_t>(*value >> 8),
                                              static_cast<std::uint8_t>(*value & 0xFF));
        push_escaped_char(out, decoded.value_or(0xFFFD));
        i += 8;
        continue;
      }
    }
    if (i + 7 <= text.size() && text[i + 1] == 'U' && text[i + 2] == '+') {
      if (const auto value = parse_hex4(text, i + 3)) {
        char32_t c = *value;
        std::size_t used = 7;
        // A high surrogate needs a low one in the escape right after it. D83D and DE00 give
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600 and use 14 bytes. Alone it becomes U+FFFD, and
        // what follows is read separately.
        if (*value >= 0xD800 && *value <= 0xDBFF) {
          c = 0xFFFD;
          if (i + 14 <= text.size() && text[i + 7] == '\\' && text[i + 8] == 'U' && text[i + 9] == '+') {
            const auto low = parse_hex4(text, i + 10);
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
              c = 0x10000 + ((static_cast<char32_t>(*value) - 0xD800) << 10) + (static_cast<char32_t>(*low) - 0xDC00);
              used = 14;
            }
          }
        } else if (*value >= 0xDC00 && *value <= 0xDFFF) {
          c = 0xFFFD;
        }
        push_escaped_char(out, c);
        i += used;
        continue;
      }
    }
    // Any other backslash keeps the character after it.
    out.push_back('\\');
    // Copying the next character too keeps an escaped backslash together: in "\\U+0041" the second
    // backslash does not start an escape.
    ++i;
    if (i < text.size()) {
      std::size_t length = 0;
      utf8_decode_lossy_at(text, i, length);
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

// Returns the argument without its ';' and leaves the reader after it. Without a ';' the rest of
// the text is the argument.
std::string_view read_token_argument(MtextTokenReader& reader, bool honour_escapes) {
  const std::string_view text = reader.text;
  const std::size_t start = reader.position;
  std::size_t i = start;
  while (i < text.size()) {
    if (text[i] == ';') {
      reader.position = i + 1;
      return text.substr(start, i - start);
    }
    // Skips the escaped character, so "a\;b;" yields "a\;b" with the backslash still in it.
    if (honour_escapes && text[i] == '\\' && i + 1 < text.size()) {
      ++i;
      std::size_t length = 0;
      utf8_decode_lossy_at(text, i, length);
      i += length;
      continue;
    }
    ++i;
  }
  reader.position = text.size();
  return text.substr(start);
}

std::optional<MtextToken> next_mtext_token(MtextTokenReader& reader) {
  const std::string_view text = reader.text;
  if (reader.position >= text.size()) return std::nullopt;
  const char32_t c = take_char(text, reader.position);
  if (c == '\\') {
    // A lone backslash at the end gives no token and ends the reading.
    if (reader.position >= text.size()) return std::nullopt;
    const char32_t e = take_char(text, reader.position);
    if (is_code_char(e)) return MtextToken{MtextTokenKind::Code, e, {}};
    if (is_code_with_argument(e))
      return MtextToken{MtextTokenKind::CodeWithArgument, e, read_token_argument(reader, false)};
    if (e == 'S') return MtextToken{MtextTokenKind::Stack, e, read_token_argument(reader, reader.escapes_in_stack)};
    return MtextToken{MtextTokenKind::Escaped, e, {}};
  }
  if (c == '{') return MtextToken{MtextTokenKind::GroupOpen, c, {}};
  if (c == '}') return MtextToken{MtextTokenKind::GroupClose, c, {}};
  return MtextToken{MtextTokenKind::Char, c, {}};
}

StackParts split_stack_argument(std::string_view argument) {
  StackParts parts;
  std::size_t i = 0;
  while (i < argument.size()) {
    const char c = argument[i];
    // Chosen anew for each character, as the separator switches the target from upper to lower.
    std::string& target = parts.separator ? parts.lower : parts.upper;
    if (c == '\\') {
      // A backslash with nothing after it is dropped.
      if (i + 1 >= argument.size()) break;
      std::size_t length = 0;
      utf8_decode_lossy_at(argument, i + 1, length);
      target.append(argument.substr(i + 1, length));
      i += 1 + length;
      continue;
    }
    // Just the first unescaped separator splits: "1/2/3" gives "1" and "2/3", while "1\/2#3" gives
    // "1/2" and "3".
    if (!parts.separator && (c == '#' || c == '/' || c == '^')) {
      parts.separator = c;
      ++i;
      continue;
    }
    target.push_back(c);
    ++i;
  }
  return parts;
}

}  // namespace vorn::dxf
