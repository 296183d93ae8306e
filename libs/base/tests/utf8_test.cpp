// UTF-8 encoding and decoding of single code points.
#include <gtest/gtest.h>

#include <string>

#include "vorn/base/utf8.h"

namespace vorn {
namespace {

// Each length class at its edges: the encoder's bytes, and the decoder reading them back.
TEST(Utf8, AppendAndDecodeAtTheLengthEdges) {
  struct Case {
    char32_t code_point;
    std::string bytes;
  };
  const Case cases[] = {
      {U'A', "A"},         {0x7F, "\x7F"},         {0x80, "\xC2\x80"},          {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"}, {0xFFFD, "\xEF\xBF\xBD"}, {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    utf8_append(out, c.code_point);
    EXPECT_EQ(out, "x" + c.bytes) << static_cast<unsigned>(c.code_point);
    char32_t back = 0;
    EXPECT_EQ(utf8_decode_at(out, 1, back), c.bytes.size());
    EXPECT_EQ(back, c.code_point);
  }
}

}  // namespace
}  // namespace vorn
