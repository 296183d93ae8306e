// UTF-8 decoding (strict and lossy) and encoding.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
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
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xD7FF, "\xED\x9F\xBF"},
      {0xE000, "\xEE\x80\x80"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    utf8_append(out, c.code_point);
    EXPECT_EQ(out, "x" + c.bytes) << static_cast<unsigned>(c.code_point);
    char32_t back = 0;
    EXPECT_EQ(utf8_decode_at(out, 1, back), c.bytes.size());
    EXPECT_EQ(back, c.code_point);
    EXPECT_TRUE(utf8_is_valid(out));
  }
}

TEST(Utf8, AppendWritesReplacementForNonScalarValues) {
  for (const char32_t c : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
    std::string out;
    utf8_append(out, c);
    EXPECT_EQ(out, "\xEF\xBF\xBD") << static_cast<unsigned>(c);
  }
}

// Ill-formed input: the strict decoder refuses it and the lossy decoder reads
// one U+FFFD over the maximal subpart, then goes on.
TEST(Utf8, IllFormedSequences) {
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t bad_length;  // the bytes one U+FFFD covers
  };
  const Case cases[] = {
      {"overlong two-byte NUL", "\xC0\x80", 1},
      {"overlong two-byte 'A'", "\xC1\x81", 1},
      {"overlong three-byte", "\xE0\x80\xAF", 1},
      {"overlong three-byte U+07FF", "\xE0\x9F\xBF", 1},
      {"overlong four-byte U+FFFF", "\xF0\x8F\xBF\xBF", 1},
      {"overlong four-byte", "\xF0\x80\x80\xAF", 1},
      {"high surrogate", "\xED\xA0\x80", 1},
      {"low surrogate", "\xED\xBF\xBF", 1},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 1},
      {"F5 lead", "\xF5\x80\x80\x80", 1},
      {"FF byte", "\xFF", 1},
      {"stray continuation", "\x80", 1},
      {"two-byte cut short", "\xC3", 1},
      {"three-byte cut short after two", "\xE2\x82", 2},
      {"three-byte broken by ASCII",
       "\xE2\x82"
       "A",
       2},
      {"four-byte cut short after three", "\xF0\x9F\x98", 3},
      {"four-byte broken after two",
       "\xF0\x9F"
       "A",
       2},
  };
  for (const Case& c : cases) {
    char32_t out = U'?';
    EXPECT_EQ(utf8_decode_at(c.bytes, 0, out), 0u) << c.what;
    EXPECT_EQ(out, U'?') << c.what;
    std::size_t length = 0;
    EXPECT_EQ(utf8_decode_lossy_at(c.bytes, 0, length), kReplacementChar) << c.what;
    EXPECT_EQ(length, c.bad_length) << c.what;
    EXPECT_FALSE(utf8_is_valid(c.bytes)) << c.what;
  }
}

TEST(Utf8, RepairReplacesEachIllFormedSequence) {
  EXPECT_EQ(utf8_repair("a\xE2\x82"
                        "b\xFF\xFE"
                        "c"),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\xEF\xBF\xBD"
            "c");
  EXPECT_EQ(utf8_repair("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(utf8_repair("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(utf8_repair(""), "");
}

TEST(Utf8, RepairOfCommandLineArguments) {
  struct Case {
    std::string in, out;
  };
  const std::string r = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain", "plain"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"\xC0\xAF", r + r},          // overlong form
      {"\xED\xA0\x80", r + r + r},  // surrogate
      {"\xE2\x82", r},              // truncated sequence
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_repair(c.in), c.out);
}

TEST(Utf8, ValidityScanHandlesLongAsciiRuns) {
  std::string text(40, 'a');
  EXPECT_TRUE(utf8_is_valid(text));
  EXPECT_TRUE(is_ascii(text));
  text[37] = '\xC3';
  EXPECT_FALSE(utf8_is_valid(text));
  EXPECT_FALSE(is_ascii(text));
  text += "\xA9";
  text[38] = '\xA9';
  text.pop_back();
  EXPECT_TRUE(utf8_is_valid(text));
  // Texts that end a few bytes after a whole word, held in buffers of exactly
  // their size: no scan reads past the last byte.
  for (const std::size_t size : {std::size_t{7}, std::size_t{9}, std::size_t{15}, std::size_t{17}}) {
    const auto bytes = std::make_unique<char[]>(size);
    std::memset(bytes.get(), 'q', size);
    const std::string_view view(bytes.get(), size);
    EXPECT_TRUE(utf8_is_valid(view)) << size;
    EXPECT_TRUE(is_ascii(view)) << size;
    EXPECT_EQ(utf8_repair(view), std::string(size, 'q')) << size;
  }
  // Short texts and tails after the last whole word, at the first byte above ASCII.
  EXPECT_FALSE(is_ascii("\x80"));
  EXPECT_FALSE(is_ascii(std::string(8, 'a') + "\x80"));
  EXPECT_TRUE(is_ascii(std::string(9, '\x7F')));
}

TEST(Utf8, CountingCuttingAndWalkingBack) {
  const std::string text =
      "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
      "b";  // a é € 😀 b
  EXPECT_EQ(utf8_length(text), 5u);
  EXPECT_EQ(utf8_prefix(text, 2), "a\xC3\xA9");
  EXPECT_EQ(utf8_prefix(text, 99), text);
  // Asking for more characters than there are reads nothing past the end.
  const auto bytes = std::make_unique<char[]>(3);
  std::memcpy(bytes.get(), "a\xC3\xA9", 3);
  EXPECT_EQ(utf8_prefix(std::string_view(bytes.get(), 3), 5), "a\xC3\xA9");
  EXPECT_EQ(utf8_previous_start(text, 10), 6u);
  EXPECT_EQ(utf8_previous_start(text, 3), 1u);
  EXPECT_EQ(utf8_to_u32(text), (std::u32string{U'a', 0xE9, 0x20AC, 0x1F600, U'b'}));
  EXPECT_EQ(u32_to_utf8(utf8_to_u32(text)), text);
  EXPECT_EQ(utf8_length("\xE2\x82"
                        "A"),
            2u);
}

TEST(Utf8, Utf16UnitsUseSurrogatePairsAndNeverSplitOneAtTheLimit) {
  const std::string text = "a\xF0\x9F\x98\x80\xFF" "b";  // a 😀, a stray byte, b
  EXPECT_EQ(utf8_to_u16(text), (std::u16string{u'a', 0xD83D, 0xDE00, 0xFFFD, u'b'}));
  EXPECT_EQ(utf8_to_u16(text, 2), std::u16string{u'a'});
  EXPECT_EQ(utf8_to_u16(text, 3), (std::u16string{u'a', 0xD83D, 0xDE00}));
  EXPECT_EQ(utf8_to_u16("", 0), std::u16string{});
  // The first and last characters that need a pair, and the last one that does not.
  EXPECT_EQ(utf8_to_u16("\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\xEF\xBF\xBF"),
            (std::u16string{0xD800, 0xDC00, 0xDBFF, 0xDFFF, 0xFFFF}));
  // The first pair-needing character is never cut in half by a one-unit limit.
  EXPECT_EQ(utf8_to_u16("\xF0\x90\x80\x80", 1), std::u16string{});
  EXPECT_EQ(utf8_to_u16("\xEF\xBF\xBF\xF0\x90\x80\x80", 2), std::u16string{0xFFFF});
}

}  // namespace
}  // namespace vorn
