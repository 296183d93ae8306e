#include "vorn/dxf/text_chunks.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn::dxf {
namespace {

// An escape cut by the seam between two chunks is decoded once the second
// chunk is appended; escapes that are not cut, or not valid, stay literal.
TEST(AppendTextChunk, DecodesOnlyAnEscapeTheSeamCuts) {
  struct Case {
    const char* text;
    const char* chunk;
    const char* expected;
  };
  const Case cases[] = {
      {"ab\\U+00", "E9cd", "ab\xC3\xA9" "cd"},
      {"ab\\", "U+00E9", "ab\xC3\xA9"},
      {"ab\\U", "+0041x", "abAx"},
      {"ab\\U+004", "1", "abA"},
      {"\\M+182", "60", "\xEF\xBC\xA1"},   // Shift_JIS 82 60: U+FF21
      {"\\M+1826", "0z", "\xEF\xBC\xA1" "z"},  // the backslash seven bytes before the seam
      {"x\\U+0041", "\\U+00", "x\\U+0041\\U+00"},  // whole before the seam: left as it is
      {"abc", "\\U+0041", "abc\\U+0041"},
      {"", "\\U+0041", "\\U+0041"},
      {"\\U+00", "G1", "\\U+00G1"},
      {"a\\M+6AB", "CD", "a\\M+6ABCD"},
      {"a\\M+5C4", "E3", "a\xE4\xBD\xA0"},  // GBK C4 E3: U+4F60
      {"a\\M+1", "8", "a\\M+18"},  // still too short once joined
      {"\\u+00", "41", "\\u+0041"},
      {"\\U+0\\", "U+0041", "\\U+0A"},  // the cut escape starts at the last backslash
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    append_text_chunk(text, c.chunk);
    EXPECT_EQ(text, c.expected) << c.text << " + " << c.chunk;
  }
}

}  // namespace
}  // namespace vorn::dxf
