// ASCII case folding, case-insensitive comparison and hashing, trimming.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unordered_map>

#include "vorn/base/text.h"

namespace vorn {
namespace {

// Checks that the text helpers change or ignore case for ASCII letters only and leave the bytes of
// multi-byte UTF-8 characters alone. Comparison and trimming run from tables, where each row goes
// through two related functions, so their answers are pinned side by side. The map test then uses
// the hash, equality and order functors as the standard containers do.
TEST(Text, CaseFoldingTouchesOnlyAsciiLetters) {
  EXPECT_EQ(ascii_lowercase("ByLayer \xC3\x89[Z]@`{"), "bylayer \xC3\x89[z]@`{");
  EXPECT_EQ(ascii_uppercase("byblock \xC3\xA9"), "BYBLOCK \xC3\xA9");
  std::string text = "MixEd";
  ascii_lowercase_in_place(text);
  EXPECT_EQ(text, "mixed");
}

TEST(Text, ComparisonIgnoringAsciiCase) {
  struct Case {
    std::string_view a, b;
    int order;
  };
  // The row "_" against "a" fixes the folding direction: '_' is 0x5F, below 'a' (0x61) but above
  // 'A' (0x41), so folding to upper case would flip the sign. The last row keeps é and É distinct,
  // ordered by their second bytes, 0xA9 over 0x89.
  const Case cases[] = {
      {"Standard", "STANDARD", 0}, {"abc", "abd", -1}, {"ABD", "abc", 1},
      {"ab", "abc", -1},           {"", "", 0},        {"_", "a", -1},
      {"\xC3\xA9", "\xC3\x89", 1},
  };
  for (const Case& c : cases) {
    const int got = compare_ignoring_ascii_case(c.a, c.b);
    // Only the sign of the result counts: a return of 32 becomes 1 - 0 = 1, and -32 becomes 0 - 1
    // = -1.
    EXPECT_EQ((got > 0) - (got < 0), c.order) << c.a << " / " << c.b;
    EXPECT_EQ(equals_ignoring_ascii_case(c.a, c.b), c.order == 0) << c.a << " / " << c.b;
  }
  EXPECT_TRUE(starts_with_ignoring_ascii_case("AcDbLine", "acdb"));
  EXPECT_FALSE(starts_with_ignoring_ascii_case("Ac", "acdb"));
  EXPECT_TRUE(ends_with_ignoring_ascii_case("drawing.DXF", ".dxf"));
}

TEST(Text, CaseInsensitiveMapsFindKeysInAnyCase) {
  std::unordered_map<std::string, int, AsciiCaseInsensitiveHash, AsciiCaseInsensitiveEqual> hashed{
      {"Layer0", 1}};
  EXPECT_EQ(hashed.count("LAYER0"), 1u);
  // Keys that compare equal must hash equally, or a lookup could search the wrong bucket.
  EXPECT_EQ(AsciiCaseInsensitiveHash{}("AbC"), AsciiCaseInsensitiveHash{}("aBc"));
  std::map<std::string, int, AsciiCaseInsensitiveLess> ordered{{"b", 2}, {"A", 1}};
  EXPECT_EQ(ordered.begin()->first, "A");
  // A string_view doesn't convert implicitly to std::string, so this lookup compiles only while
  // the comparator is transparent.
  EXPECT_EQ(ordered.find(std::string_view("B"))->second, 2);
}

TEST(Text, TrimmingWhiteSpace) {
  struct Case {
    std::string_view text, unicode, ascii;
  };
  // In the " \v\f " row the ASCII trim removes the spaces and the form feed but stops at the
  // vertical tab, which the Unicode trim also removes.
  const Case cases[] = {
      {"  a b \t\r\n", "a b", "a b"},
      {"\xC2\xA0x\xE3\x80\x80", "x", "\xC2\xA0x\xE3\x80\x80"},  // no-break space, ideographic space
      {"\xE2\x80\x83\xE2\x80\xA8 y \xC2\x85", "y", "\xE2\x80\x83\xE2\x80\xA8 y \xC2\x85"},
      {"\xE2\x80\x8B"
       "z",
       "\xE2\x80\x8B"
       "z",
       "\xE2\x80\x8B"
       "z"},                                          // zero-width space is not white space
      {"\xA0 q \xA0", "\xA0 q \xA0", "\xA0 q \xA0"},  // a lone byte is never white space
      {" \v\f ", "", "\v"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trim_unicode_space(c.text), c.unicode);
    EXPECT_EQ(trim_ascii_space(c.text), c.ascii);
  }
  // The trailing space must survive a trim of the start.
  EXPECT_EQ(trim_unicode_space_start("\xC2\xA0 a "), "a ");
  EXPECT_EQ(trim_unicode_space_end(" a\xC2\xA0"), " a");
  EXPECT_EQ(trim_ascii_space_end(" a\r\n"), " a");
  EXPECT_EQ(trim_ascii_space_end(" \t "), "");  // all blank: nothing is left
  // The one-sided Unicode trims of an all-blank text leave nothing either,
  // down to its first byte.
  for (const std::string_view blank : {" ", " \t ", "\n\xC2\xA0 ", "\xE3\x80\x80 "}) {
    EXPECT_EQ(trim_unicode_space_end(blank), "") << blank;
    EXPECT_EQ(trim_unicode_space_start(blank), "") << blank;
  }
}

TEST(Text, TrimsUnicodeSpaceAroundColourTexts) {
  EXPECT_EQ(trim_unicode_space("  a b \n"), "a b");
  EXPECT_EQ(trim_unicode_space("\xE3\x80\x80x\xE2\x80\xA8"), "x");
  EXPECT_EQ(trim_unicode_space("\xC3\xA9"), "\xC3\xA9");  // é is not space
  EXPECT_EQ(trim_unicode_space("\xFF "), "\xFF");         // a malformed byte stays
  EXPECT_EQ(trim_unicode_space("   "), "");
  EXPECT_TRUE(equals_ignoring_ascii_case("DefPoints", "DEFPOINTS"));
  EXPECT_FALSE(equals_ignoring_ascii_case("a", "ab"));
}

TEST(Text, HexDigits) {
  EXPECT_EQ(hex_digit_value('0'), 0);
  EXPECT_EQ(hex_digit_value('f'), 15);
  EXPECT_EQ(hex_digit_value('F'), 15);
  // 'g' is the first letter past the range; failure is -1 because 0 is a valid digit value.
  EXPECT_EQ(hex_digit_value('g'), -1);
}

}  // namespace
}  // namespace vorn
