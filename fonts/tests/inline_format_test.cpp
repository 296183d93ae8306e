#include "vorn/fonts/inline_format.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <utility>

#include "test_fonts.h"
#include "vorn/fonts/catalogue.h"

namespace vorn::fonts {
namespace {

FormatEntry start(double height = 1.0) {
  FormatEntry f;
  f.height = height;
  return f;
}

// The format of the first piece of the n-th word.
const FormatEntry& word_format(const ParsedText& p, std::size_t n) {
  std::size_t seen = 0;
  for (const auto& t : p.tokens) {
    if (const auto* w = std::get_if<Word>(&t)) {
      if (seen++ == n) return format_or_start(p.formats, piece_format(w->pieces.front()));
    }
  }
  ADD_FAILURE() << "no word " << n;
  return p.formats.front();
}

std::string word_text(const ParsedText& p, std::size_t n) {
  std::size_t seen = 0;
  for (const auto& t : p.tokens) {
    if (const auto* w = std::get_if<Word>(&t)) {
      if (seen++ != n) continue;
      std::string out;
      for (const auto& piece : w->pieces)
        if (const auto* r = std::get_if<Text>(&piece)) out += r->text;
      return out;
    }
  }
  return "<none>";
}

TEST(InlineFormat, HeightCodes) {
  // A and B form one word of two pieces: the closing brace restores the start format for B.
  const auto braces = parse_inline_format("{\\H2x;A}B", start());
  ASSERT_EQ(braces.tokens.size(), 1u);
  const auto& pieces = std::get<Word>(braces.tokens[0]).pieces;
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(format_or_start(braces.formats, piece_format(pieces[0])).height, 2.0);
  EXPECT_EQ(piece_format(pieces[1]), 0u);
  const auto ab = parse_inline_format("{\\H2x;A}\\H1;B", start());
  EXPECT_EQ(word_format(ab, 0).height, 2.0);
  for (const char* ignored : {"\\H0;A", "\\Hx;A", "\\H2000000;A"})
    EXPECT_EQ(word_format(parse_inline_format(ignored, start()), 0).height, 1.0) << ignored;
  EXPECT_NEAR(word_format(parse_inline_format("\\H0.0001x;A", start()), 0).height, 0.001, 1e-15);
  EXPECT_EQ(word_format(parse_inline_format("\\H3;A", start()), 0).height, 3.0);
}

TEST(InlineFormat, WidthObliqueAndColour) {
  EXPECT_NEAR(word_format(parse_inline_format("\\W0.1x;\\W0.05x;A", start()), 0).width_factor, 0.01, 1e-15);
  EXPECT_EQ(word_format(parse_inline_format("\\W0.01;A", start()), 0).width_factor, 1.0);
  EXPECT_NEAR(word_format(parse_inline_format("\\Q15;A", start()), 0).oblique, std::numbers::pi / 12, 1e-15);
  EXPECT_EQ(word_format(parse_inline_format("\\Q90;A", start()), 0).oblique, 0.0);
  // 3 times pi, divided by 180; the factor pi/180 would give 0.05235987755982989.
  EXPECT_EQ(word_format(parse_inline_format("\\Q3;A", start()), 0).oblique, 0.05235987755982988);
  const auto colours = parse_inline_format("\\C7;A \\C0;B \\C300;C", start());
  EXPECT_EQ(word_format(colours, 0).color, ColorOverride::index(7));
  EXPECT_EQ(word_format(colours, 1).color, ColorOverride::none());
  EXPECT_EQ(word_format(colours, 2).color, ColorOverride::none());
  EXPECT_EQ(word_format(parse_inline_format("\\c255;A", start()), 0).color, ColorOverride::true_color(255));
  // \c keeps the low 24 bits of its value as written: red, green and blue.
  const std::pair<const char*, std::uint32_t> rgb[] = {
      {"\\c16711680;A", 0xFF0000u}, {"\\c1193046;A", 0x123456u}, {"\\c4294967295;A", 0xFFFFFFu}};
  for (const auto& [text, value] : rgb) {
    const ColorOverride c = word_format(parse_inline_format(text, start()), 0).color;
    EXPECT_EQ(c.kind, ColorOverride::Kind::TrueColor) << text;
    EXPECT_EQ(c.value, value) << text;
  }
  EXPECT_EQ(word_format(parse_inline_format("\\A0;A", start()), 0).stack_align, 0);
  EXPECT_EQ(word_format(parse_inline_format("\\A+;A", start()), 0).stack_align, 1);
}

// Factors multiply the format in force and are clamped: heights to
// [0.001, 1000] times the starting height (whatever the current height), width
// factors to [0.01, 100]. Plain values are bounded by refusal, not clamping.
TEST(InlineFormat, FactorsClampToTheirBounds) {
  struct Case {
    const char* text;
    double start_height;
    double height;
    double width;
  };
  const Case cases[] = {
      {"\\H500;\\H999999x;A", 1.0, 1000.0, 1.0},      // 1000 x H0, not 1000 x the current height
      {"\\H999999x;\\H999999x;A", 2.0, 2000.0, 1.0},
      {"\\H500;\\H0.000001x;A", 1.0, 0.001, 1.0},     // the floor follows H0 too
      {"\\H0.5x;\\H3x;A", 4.0, 6.0, 1.0},             // inside the bounds: a plain product
      {"\\H0.5X;\\W3 X;A", 4.0, 2.0, 3.0},            // an upper-case X, after a space too, is a factor
      {"\\W99x;\\W99x;A", 1.0, 1.0, 100.0},
      {"\\W100;A", 1.0, 1.0, 1.0},                      // the bound 100 itself is refused
      {"\\W99;\\W0.5x;A", 1.0, 1.0, 49.5},
      {"\\H1000000x;A", 1.0, 1.0, 1.0},                 // a factor at the value bound is refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedText parsed = parse_inline_format(c.text, start(c.start_height));
    const FormatEntry& f = word_format(parsed, 0);
    EXPECT_DOUBLE_EQ(f.height, c.height);
    EXPECT_DOUBLE_EQ(f.width_factor, c.width);
  }
}

TEST(InlineFormat, ColourIndexCodes) {
  // Each code follows an index 3 override: 1 to 255 set an index, 0 and 256 to
  // 65535 drop the override, anything else leaves index 3 in force.
  struct Case {
    const char* code;
    ColorOverride want;
  };
  const Case cases[] = {
      {"\\C0;", ColorOverride::none()},         {"\\C1;", ColorOverride::index(1)},
      {"\\C7;", ColorOverride::index(7)},       {"\\C+7;", ColorOverride::index(7)},
      {"\\C255;", ColorOverride::index(255)},   {"\\C256;", ColorOverride::none()},
      {"\\C257;", ColorOverride::none()},       {"\\C65535;", ColorOverride::none()},
      {"\\C65536;", ColorOverride::index(3)},   {"\\C-1;", ColorOverride::index(3)},
      {"\\C;", ColorOverride::index(3)},        {"\\C++7;", ColorOverride::index(3)},
      {"\\C7.0;", ColorOverride::index(3)},     {"\\Cred;", ColorOverride::index(3)},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_inline_format(std::string("\\C3;") + c.code + "A", start());
    EXPECT_EQ(word_format(parsed, 0).color, c.want) << c.code;
  }
}

// Overrides compare by kind and, for an index or a true colour, by value; an
// index and a true colour of the same number differ.
TEST(InlineFormat, ColourOverrideEquality) {
  const ColorOverride stale_none{ColorOverride::Kind::None, 7};
  EXPECT_EQ(stale_none, ColorOverride::none());
  EXPECT_EQ(ColorOverride::index(7), ColorOverride::index(7));
  EXPECT_NE(ColorOverride::index(7), ColorOverride::index(8));
  EXPECT_NE(ColorOverride::index(7), ColorOverride::true_color(7));
  EXPECT_NE(ColorOverride::index(7), ColorOverride::none());
  EXPECT_EQ(ColorOverride::true_color(0x123456), ColorOverride::true_color(0x123456));
  EXPECT_NE(ColorOverride::true_color(0x123456), ColorOverride::true_color(0x123457));
}

// Underline, overline, stack alignment and true colour, each read from the
// format of the word after the codes.
TEST(InlineFormat, LineFlagsAlignmentAndTrueColour) {
  struct Case {
    const char* text;
    bool underline, overline;
    std::uint8_t stack_align;
    ColorOverride color;
  };
  const Case cases[] = {
      {"\\LA", true, false, 1, ColorOverride::none()},
      {"\\L\\lA", false, false, 1, ColorOverride::none()},
      {"\\OA", false, true, 1, ColorOverride::none()},
      {"\\L\\O\\oA", true, false, 1, ColorOverride::none()},
      {"{\\L}A", false, false, 1, ColorOverride::none()},
      {"\\A2;A", false, false, 2, ColorOverride::none()},
      {"\\A+002;A", false, false, 2, ColorOverride::none()},
      {"\\A0;\\A3;A", false, false, 0, ColorOverride::none()},
      {"\\A0;\\A-1;A", false, false, 0, ColorOverride::none()},
      {"\\A0;\\A-;A", false, false, 0, ColorOverride::none()},
      // The argument is trimmed of blanks before it is read.
      {"\\A 2\t;A", false, false, 2, ColorOverride::none()},
      {"\\A0;\\A +1 ;A", false, false, 1, ColorOverride::none()},
      {"\\C 5 ;A", false, false, 1, ColorOverride::index(5)},
      {"\\c\t255 ;A", false, false, 1, ColorOverride::true_color(255)},
      {"\\c+16777216;A", false, false, 1, ColorOverride::true_color(0)},
      {"\\c4294967295;A", false, false, 1, ColorOverride::true_color(0xFFFFFF)},
      {"\\C5;\\c4294967296;A", false, false, 1, ColorOverride::index(5)},
      {"\\C5;\\c-1;A", false, false, 1, ColorOverride::index(5)},
  };
  for (const Case& c : cases) {
    const ParsedText parsed = parse_inline_format(c.text, start());
    const FormatEntry& f = word_format(parsed, 0);
    EXPECT_EQ(f.underline, c.underline) << c.text;
    EXPECT_EQ(f.overline, c.overline) << c.text;
    EXPECT_EQ(f.stack_align, c.stack_align) << c.text;
    EXPECT_EQ(f.color, c.color) << c.text;
  }
}

// Escaped backslash and braces are characters of the word; a stack stays in
// the word; a line feed gives the same tokens as \P.
TEST(InlineFormat, EscapedCharactersAndStacksStayInTheWord) {
  const auto escaped = parse_inline_format("a\\\\b\\{c\\}", start());
  ASSERT_EQ(escaped.tokens.size(), 1u);
  EXPECT_EQ(word_text(escaped, 0), "a\\b{c}");
  EXPECT_EQ(std::get<Word>(escaped.tokens[0]).pieces.size(), 1u);

  const auto stacked = parse_inline_format("1\\S1/2;x", start());
  ASSERT_EQ(stacked.tokens.size(), 1u);
  const auto& pieces = std::get<Word>(stacked.tokens[0]).pieces;
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<Stack>(pieces[1]));

  const auto code = parse_inline_format("\\LA\\PB", start());
  const auto feed = parse_inline_format("\\LA\nB", start());
  ASSERT_EQ(code.tokens.size(), 3u);
  ASSERT_EQ(feed.tokens.size(), 3u);
  EXPECT_EQ(std::get<Break>(code.tokens[1]).format, std::get<Break>(feed.tokens[1]).format);
  EXPECT_EQ(std::get<Break>(code.tokens[1]).format, 1u);
  EXPECT_EQ(word_text(code, 1), "B");
  EXPECT_EQ(word_text(feed, 1), "B");
}

TEST(InlineFormat, WordsSpacesBreaks) {
  const auto nbsp = parse_inline_format("A\\~B", start());
  ASSERT_EQ(nbsp.tokens.size(), 1u);
  EXPECT_EQ(word_text(nbsp, 0), "A\u00A0B");
  EXPECT_EQ(parse_inline_format("A B", start()).tokens.size(), 3u);
  EXPECT_EQ(parse_inline_format("A  B", start()).tokens.size(), 4u);
  const auto p1 = parse_inline_format("A\\PB", start());
  const auto p2 = parse_inline_format("A\r\nB", start());
  ASSERT_EQ(p1.tokens.size(), 3u);
  ASSERT_EQ(p2.tokens.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<Break>(p1.tokens[1]));
  EXPECT_TRUE(std::holds_alternative<Break>(p2.tokens[1]));
  EXPECT_EQ(word_text(parse_inline_format("\\X", start()), 0), "\\X");
  EXPECT_TRUE(parse_inline_format("\\K\\T2;", start()).tokens.empty());
  // A backslash at the very end ends the parse: nothing of it is kept.
  const auto trailing = parse_inline_format("AB\\", start());
  ASSERT_EQ(trailing.tokens.size(), 1u);
  EXPECT_EQ(word_text(trailing, 0), "AB");
}

TEST(InlineFormat, Stacks) {
  auto stack = [](const char* text) {
    const auto p = parse_inline_format(text, start());
    return std::get<Stack>(std::get<Word>(p.tokens.at(0)).pieces.at(0));
  };
  const Stack a = stack("\\S1/2;");
  EXPECT_EQ(a.numerator, "1");
  EXPECT_EQ(a.denominator, "2");
  EXPECT_EQ(a.kind, '/');
  const Stack b = stack("\\S1\\/2#3;");
  EXPECT_EQ(b.numerator, "1/2");
  EXPECT_EQ(b.denominator, "3");
  EXPECT_EQ(b.kind, '#');
  const Stack c = stack("\\S12;");
  EXPECT_EQ(c.numerator, "12");
  EXPECT_EQ(c.denominator, "");
  EXPECT_EQ(c.kind, '/');
}

// The oblique angle must lie strictly within 85 degrees either way.
TEST(InlineFormat, ObliqueAngleLimit) {
  const double deg = std::numbers::pi / 180.0;
  const std::pair<const char*, double> cases[] = {
      {"\\Q84.5;A", 84.5 * deg}, {"\\Q-84.5;A", -84.5 * deg}, {"\\Q85;A", 0.0}, {"\\Q-85;A", 0.0}};
  for (const auto& [text, oblique] : cases)
    EXPECT_NEAR(word_format(parse_inline_format(text, start()), 0).oblique, oblique, 1e-15) << text;
}

// A font code's "i1" and "b1" parts choose the italic and bold faces of the family.
TEST(InlineFormat, FontCodeStyleFlagsChooseTheFace) {
  VORN_REQUIRE_FONT_DIR(testing::kDejaVuDir);
  struct Case {
    const char* text;
    bool bold, italic;
  };
  const Case cases[] = {{"\\fDejaVu Serif|i1;A", false, true},
                        {"\\fDejaVu Serif|b1|i1|c0;A", true, true},
                        {"\\fDejaVu Serif|b1|i0;A", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto want = match_bold_italic_face("DejaVu Serif", c.bold, c.italic);
    ASSERT_TRUE(want.has_value());
    const ParsedText parsed = parse_inline_format(c.text, start());
    const FormatEntry& f = word_format(parsed, 0);
    ASSERT_EQ(f.font.kind(), StyleFont::Kind::Outline);
    EXPECT_EQ(*f.font.outline(), *want);
  }
}

TEST(InlineFormat, FontCodesFallBackToTheStrokeFont) {
  const auto p = parse_inline_format("\\fNoSuchFont|b1;A", start());
  EXPECT_EQ(word_format(p, 0).font.kind(), StyleFont::Kind::Stroke);
  EXPECT_EQ(p.formats.size(), 2u);
  EXPECT_EQ(parse_inline_format("\\f|b1;A", start()).formats.size(), 1u);
}

TEST(InlineFormat, FormatTableIsBounded) {
  std::string text;
  for (int i = 0; i < 100005; ++i) text += "\\L";
  const auto p = parse_inline_format(text, start());
  EXPECT_EQ(p.formats.size(), kMaxFormatEntries);
}

// Braces nest 256 deep: a further "{" is ignored, so its "}" pops the 256th level.
TEST(InlineFormat, BraceDepthIsBounded) {
  const std::string text = std::string(255, '{') + "\\H2;{\\H3;{\\H4;}A";
  EXPECT_EQ(word_format(parse_inline_format(text, start()), 0).height, 2.0);
  // One level fewer: the last "{" is kept and its "}" restores height 3.
  const std::string shallower = std::string(254, '{') + "\\H2;{\\H3;{\\H4;}A";
  EXPECT_EQ(word_format(parse_inline_format(shallower, start()), 0).height, 3.0);
}

// The parse stops once the token list holds more than 200000 tokens.
TEST(InlineFormat, TokenListIsBounded) {
  const auto p = parse_inline_format(std::string(kMaxTextTokens + 50, ' ') + "A", start());
  EXPECT_EQ(p.tokens.size(), kMaxTextTokens + 1);
  EXPECT_TRUE(std::holds_alternative<Space>(p.tokens.back()));
}

}  // namespace
}  // namespace vorn::fonts
