// MTEXT text for the font code: character escapes resolved with formatting
// codes kept, tokens (characters, braces, codes and their arguments) and the
// halves of a stacking argument. Only boundaries are found; nothing is interpreted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::dxf {

// Resolves "\U+XXXX" and "\M+nXXXX"; a decoded '\', '{' or '}' gets a backslash
// before it, a malformed escape becomes U+FFFD, and every other backslash keeps
// the character after it. Text without those escapes is handed back unchanged
// (moved, not copied).
std::string decode_dxf_escapes(std::string text);

enum class MtextTokenKind : std::uint8_t { Char, GroupOpen, GroupClose, Code, CodeWithArgument, Stack, Escaped };

struct MtextToken {
  MtextTokenKind kind = MtextTokenKind::Char;
  // Char: the character; Code, CodeWithArgument, Escaped: the character after the
  // backslash ('S' for Stack). Unused for braces.
  char32_t character = 0;
  // CodeWithArgument and Stack: the argument, a view into the text.
  std::string_view argument;

  friend bool operator==(const MtextToken&, const MtextToken&) = default;
};

struct MtextTokenReader {
  std::string_view text;
  std::size_t position = 0;  // byte offset
  // Inside a stacking argument a backslash protects the next character.
  bool escapes_in_stack = false;
};

// The next token, or nothing at the end of the text (or at a final lone backslash).
std::optional<MtextToken> next_mtext_token(MtextTokenReader& reader);

struct StackParts {
  std::string upper;
  std::string lower;
  std::optional<char> separator;  // '#', '/' or '^'

  friend bool operator==(const StackParts&, const StackParts&) = default;
};

// Cuts a stacking argument at its first unescaped '#', '/' or '^'.
StackParts split_stack_argument(std::string_view argument);

// Inner steps, exposed for tests.
std::string_view read_token_argument(MtextTokenReader& reader, bool honour_escapes);
void push_escaped_char(std::string& output, char32_t character);
std::optional<std::uint16_t> parse_hex4(std::string_view text, std::size_t position);

}  // namespace vorn::dxf
