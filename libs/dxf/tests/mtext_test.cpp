/*
 * Checks three steps of MTEXT handling on literal inputs: resolving character escapes, splitting
 * text into tokens, and cutting a stack argument in two. The token tests drain one reader through
 * tokens_of and compare the whole list with tokens built by the small helpers, so a missing, extra
 * or reordered token fails. Stack arguments leave the reader with their backslashes still in
 * place, and split_stack_argument removes them.
 */
#include "vorn/dxf/mtext.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn::dxf {
namespace {

// The reader carries the position between calls, so one instance must serve the whole loop, which
// ends at the first empty result.
std::vector<MtextToken> tokens_of(std::string_view text, bool escapes_in_stack = false) {
  MtextTokenReader reader{text, 0, escapes_in_stack};
  std::vector<MtextToken> tokens;
  while (auto token = next_mtext_token(reader)) tokens.push_back(*token);
  return tokens;
}

MtextToken ch(char32_t c) { return {MtextTokenKind::Char, c, {}}; }
MtextToken code(char32_t c) { return {MtextTokenKind::Code, c, {}}; }
MtextToken with_arg(char32_t c, std::string_view argument) { return {MtextTokenKind::CodeWithArgument, c, argument}; }
MtextToken stack(std::string_view argument) { return {MtextTokenKind::Stack, 'S', argument}; }
MtextToken escaped(char32_t c) { return {MtextTokenKind::Escaped, c, {}}; }
const MtextToken kOpen{MtextTokenKind::GroupOpen, '{', {}};
const MtextToken kClose{MtextTokenKind::GroupClose, '}', {}};

TEST(DecodeDxfEscapes, ResolvesCharacterEscapesAndKeepsCodes) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // A decoded brace or backslash gains a backslash, so \U+007B stays a literal character and opens
  // no group. Surrogate halves join: D83D and DE00 give 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600,
  // while an unpaired half becomes U+FFFD.
  const Case cases[] = {
      {"\\P\\S1/2;{\\fArial;x}", "\\P\\S1/2;{\\fArial;x}"},
      {"a\\U+00E9\\P", "a\xC3\xA9\\P"},
      {"\\U+007B", "\\{"},
      {"\\U+005C\\U+007D", "\\\\\\}"},
      {"\\U+D83D\\U+DE00", "\xF0\x9F\x98\x80"},
      {"\\U+D83Dx", "\xEF\xBF\xBDx"},
      {"\\U+DC00", "\xEF\xBF\xBD"},
      {"\\U+D83D\\U+0041", "\xEF\xBF\xBD" "A"},
      {"\\U+D800\\U+DC00", "\xF0\x90\x80\x80"},  // U+10000
      {"\\U+DBFF\\U+DFFF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF
      {"\\M+08260", "\xEF\xBF\xBD"},  // digit 0: no code page
      {"\\M+6ABCD", "\xEF\xBF\xBD"},
      {"\\M+182A0", "\xE3\x81\x82"},
      {"\\M+1FFFF", "\xEF\xBF\xBD"},
      {"\\M+x1234\\U+0041", "\\M+x1234A"},
      {"\\\\U+0041", "\\\\U+0041"},
      {"\\U+00G0 \\U+0041", "\\U+00G0 A"},
      {"end\\", "end\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_dxf_escapes(c.text), c.expected) << c.text;
}

TEST(DecodeDxfEscapes, TextWithoutEscapesIsHandedBack) {
  // The length must exceed the small-string buffer: only heap text keeps its address when moved.
  std::string text(100, 'x');
  const char* buffer = text.data();
  const std::string result = decode_dxf_escapes(std::move(text));
  EXPECT_EQ(result.data(), buffer);
}

TEST(NextMtextToken, SplitsCharactersBracesAndCodes) {
  EXPECT_EQ(tokens_of("{\\fArial|b1;ab\\P\\S1/2;}"),
            (std::vector<MtextToken>{kOpen, with_arg('f', "Arial|b1"), ch('a'), ch('b'), code('P'), stack("1/2"),
                                     kClose}));
  EXPECT_EQ(tokens_of("\\H2.5x"), (std::vector<MtextToken>{with_arg('H', "2.5x")}));
  // A lone backslash at the end yields no token.
  EXPECT_EQ(tokens_of("a\\"), (std::vector<MtextToken>{ch('a')}));
  EXPECT_EQ(tokens_of("\\{\\~\\\\\\Ux\\1\\p;"),
            (std::vector<MtextToken>{code('{'), code('~'), code('\\'), escaped('U'), ch('x'), escaped('1'),
                                     with_arg('p', "")}));
  EXPECT_EQ(tokens_of("\xC3\xA9\\\xC3\xA9"), (std::vector<MtextToken>{ch(0xE9), escaped(0xE9)}));
  EXPECT_TRUE(tokens_of("").empty());
}

TEST(NextMtextToken, EveryLetterAfterABackslashHasItsKind) {
  // The three lists and S together hold each ASCII letter once in either case.
  for (const char c : std::string_view("KLNOPklo\\{}~"))
    EXPECT_EQ(tokens_of(std::string{'\\', c}), (std::vector<MtextToken>{code(c)})) << c;
  // The semicolon ends the argument and is dropped; x shows where reading resumes.
  for (const char c : std::string_view("ACFHQTWcfp"))
    EXPECT_EQ(tokens_of(std::string{'\\', c} + "1;x"), (std::vector<MtextToken>{with_arg(c, "1"), ch('x')})) << c;
  EXPECT_EQ(tokens_of("\\S1;x"), (std::vector<MtextToken>{stack("1"), ch('x')}));
  for (const char c : std::string_view("BDEGIJMRUVXYZabdeghijmnqrstuvwxyz[]^_`|;0@ "))
    EXPECT_EQ(tokens_of(std::string{'\\', c} + "1;"), (std::vector<MtextToken>{escaped(c), ch('1'), ch(';')})) << c;
}

TEST(NextMtextToken, StackArgumentEscapesFollowTheFlag) {
  EXPECT_EQ(tokens_of("\\S1\\;2;", true), (std::vector<MtextToken>{stack("1\\;2")}));
  // Without the flag the first semicolon ends the argument even after a backslash, leaving "2;" as
  // plain characters.
  EXPECT_EQ(tokens_of("\\S1\\;2;", false), (std::vector<MtextToken>{stack("1\\"), ch('2'), ch(';')}));
}

TEST(SplitStackArgument, CutsAtTheFirstSeparator) {
  EXPECT_EQ(split_stack_argument("1/2"), (StackParts{"1", "2", '/'}));
  EXPECT_EQ(split_stack_argument("a#b/c"), (StackParts{"a", "b/c", '#'}));
  EXPECT_EQ(split_stack_argument("12"), (StackParts{"12", "", std::nullopt}));
  // The escaped slash is text, so the cut falls at the caret.
  EXPECT_EQ(split_stack_argument("1\\/2^3"), (StackParts{"1/2", "3", '^'}));
  EXPECT_EQ(split_stack_argument("x^\\"), (StackParts{"x", "", '^'}));
  EXPECT_EQ(split_stack_argument(""), (StackParts{"", "", std::nullopt}));
}

}  // namespace
}  // namespace vorn::dxf
