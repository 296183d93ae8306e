// ASCII case folding and white-space trimming.
#include "vorn/base/text.h"

#include "vorn/base/utf8.h"

namespace vorn {

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  ascii_lowercase_in_place(out);
  return out;
}

std::string ascii_uppercase(std::string_view text) {
  std::string out(text);
  ascii_uppercase_in_place(out);
  return out;
}

void ascii_lowercase_in_place(std::string& text) {
  for (char& c : text) c = ascii_lower(c);
}

void ascii_uppercase_in_place(std::string& text) {
  for (char& c : text) c = ascii_upper(c);
}

// Compares folded bytes as unsigned, so bytes from 0x80 up sort after ASCII whether or not char is
// signed. When one text is a prefix of the other, the shorter comes first.
int compare_ignoring_ascii_case(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(ascii_lower(a[i]));
    const auto y = static_cast<unsigned char>(ascii_lower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::size_t AsciiCaseInsensitiveHash::operator()(std::string_view text) const {
  // FNV-1a over the folded bytes.
  std::size_t hash = static_cast<std::size_t>(0xcbf29ce484222325ULL);
  // Folds with ascii_lower just as compare_ignoring_ascii_case does, so texts that compare equal
  // there hash alike; a hash table needs both to change together.
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(ascii_lower(c));
    hash *= static_cast<std::size_t>(0x100000001b3ULL);
  }
  return hash;
}

// The result is a view into the caller's text, as in the other trims, and must not outlive it.
// Text of nothing but spaces gives an empty view.
std::string_view trim_ascii_space(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_ascii_space(text[begin])) ++begin;
  while (end > begin && is_ascii_space(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string_view trim_ascii_space_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && is_ascii_space(text[end - 1])) --end;
  return text.substr(0, end);
}

std::string_view trim_unicode_space_start(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    // An ASCII byte is a whole character: no decoding needed.
    if (const auto byte = static_cast<unsigned char>(text[begin]); byte < 0x80) {
      if (!is_unicode_space(byte)) break;
      ++begin;
      continue;
    }
    char32_t c = 0;
    const std::size_t length = utf8_decode_at(text, begin, c);
    // A length of 0 also ends the loop, which otherwise would not move on.
    if (length == 0 || !is_unicode_space(c)) break;
    begin += length;
  }
  return text.substr(begin);
}

std::string_view trim_unicode_space_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    if (const auto byte = static_cast<unsigned char>(text[end - 1]); byte < 0x80) {
      if (!is_unicode_space(byte)) break;
      --end;
      continue;
    }
    const std::size_t start = utf8_previous_start(text, end);
    char32_t c = 0;
    const std::size_t length = utf8_decode_at(text, start, c);
    // The character found by stepping back must end exactly at end; if it does not, the tail is
    // kept untrimmed.
    if (length == 0 || start + length != end || !is_unicode_space(c)) break;
    end = start;
  }
  return text.substr(0, end);
}

// If the first trim leaves nothing, the second gets an empty view and returns it.
std::string_view trim_unicode_space(std::string_view text) {
  return trim_unicode_space_end(trim_unicode_space_start(text));
}

}  // namespace vorn
