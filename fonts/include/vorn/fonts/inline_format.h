// Inline formatting codes of multi-line text: the text cut into words, spaces
// and paragraph breaks over a table of formats (font, colour, height, width
// factor, slant, underline, overline, stack alignment).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vorn/fonts/style_font.h"

namespace vorn::fonts {

struct ColorOverride {
  enum class Kind : std::uint8_t { None, Index, TrueColor };
  Kind kind = Kind::None;
  std::uint32_t value = 0;  // colour index 1..255, or 24-bit RGB as written

  static ColorOverride none() { return {}; }
  static ColorOverride index(std::uint16_t i) { return {Kind::Index, i}; }
  static ColorOverride true_color(std::uint32_t rgb) { return {Kind::TrueColor, rgb & 0xFFFFFFu}; }
  // Two "none" overrides are equal whatever their unused value holds.
  friend bool operator==(const ColorOverride& a, const ColorOverride& b) {
    return a.kind == b.kind && (a.kind == Kind::None || a.value == b.value);
  }
};

struct FormatEntry {
  StyleFont font;
  ColorOverride color;
  double height = 1.0;
  double width_factor = 1.0;
  double oblique = 0.0;  // radians
  bool underline = false;
  bool overline = false;
  std::uint8_t stack_align = 1;
};

using FormatTable = std::vector<FormatEntry>;

struct Text {
  std::string text;  // UTF-8
  std::size_t format = 0;
};
struct Stack {
  std::string numerator;
  std::string denominator;
  char kind = '/';  // '/', '#' or '^'
  std::size_t format = 0;
};
using TextPiece = std::variant<Text, Stack>;

inline std::size_t piece_format(const TextPiece& piece) {
  return std::visit([](const auto& p) { return p.format; }, piece);
}

struct Word {
  std::vector<TextPiece> pieces;
};
struct Space {
  std::size_t format = 0;
};
struct Break {
  std::size_t format = 0;
};
using TextToken = std::variant<Word, Space, Break>;

struct ParsedText {
  std::vector<TextToken> tokens;
  FormatTable formats;
};

constexpr std::size_t kMaxFormatEntries = 100000;
constexpr std::size_t kMaxTextTokens = 200000;

// Parses escape-decoded text; start becomes format 0.
ParsedText parse_inline_format(std::string_view text, const FormatEntry& start);

// The helpers of the parse, exposed for the paragraph scan and tests.
void push_char(std::vector<TextPiece>& word, char32_t ch, std::size_t format);
std::size_t derive_format(FormatTable& table, std::size_t current, const std::function<void(FormatEntry&)>& change);
const FormatEntry& format_or_start(const FormatTable& table, std::size_t index);
// Format of the last token (0 without tokens).
std::size_t last_token_format(const ParsedText& parsed);

}  // namespace vorn::fonts
