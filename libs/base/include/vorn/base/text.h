// Small text services shared by every reader: ASCII case folding, comparison
// and hashing that ignore ASCII case, and white-space trimming (ASCII and
// Unicode White_Space over UTF-8 text). Bytes from 0x80 are never folded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn {

constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char32_t ascii_lower(char32_t c) { return (c >= U'A' && c <= U'Z') ? c - U'A' + U'a' : c; }
constexpr char32_t ascii_upper(char32_t c) { return (c >= U'a' && c <= U'z') ? c - U'a' + U'A' : c; }

// A copy with the ASCII letters folded; other bytes unchanged.
std::string ascii_lowercase(std::string_view text);
std::string ascii_uppercase(std::string_view text);
void ascii_lowercase_in_place(std::string& text);
void ascii_uppercase_in_place(std::string& text);

// Same length and equal bytes, ASCII letters compared without case.
constexpr bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}
constexpr bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_ignoring_ascii_case(text.substr(0, prefix.size()), prefix);
}
constexpr bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         equals_ignoring_ascii_case(text.substr(text.size() - suffix.size()), suffix);
}
// Orders texts by their bytes after folding ASCII letters to lower case: <0, 0 or >0.
int compare_ignoring_ascii_case(std::string_view a, std::string_view b);

// Hash and comparison objects for maps keyed by text without ASCII case
// (transparent, so a string_view looks up a std::string key without a copy).
struct AsciiCaseInsensitiveHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const;
};
struct AsciiCaseInsensitiveEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return equals_ignoring_ascii_case(a, b); }
};
struct AsciiCaseInsensitiveLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    return compare_ignoring_ascii_case(a, b) < 0;
  }
};

// ASCII white space: space, tab, LF, FF and CR (not VT).
constexpr bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
std::string_view trim_ascii_space(std::string_view text);
std::string_view trim_ascii_space_end(std::string_view text);

// The code points with the Unicode White_Space property.
constexpr bool is_unicode_space(char32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x85) return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}
// The UTF-8 text without leading and trailing Unicode white space; ill-formed
// bytes are never white space.
std::string_view trim_unicode_space(std::string_view text);
std::string_view trim_unicode_space_start(std::string_view text);
std::string_view trim_unicode_space_end(std::string_view text);

// The value of a hexadecimal digit of either case, or -1.
constexpr int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace vorn
