#include "support/mtext_parser.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vorn/base/utf8.h"

namespace kestrand {
namespace {

std::vector<MTextParagraph> parse(std::string_view text, bool merge = true) { return mtext_runs_for_explode(text, merge); }

// The single run of a one-paragraph, one-run parse.
MTextRun only_run(std::string_view text) {
  const auto paragraphs = parse(text);
  EXPECT_EQ(paragraphs.size(), 1u) << text;
  if (paragraphs.size() != 1 || paragraphs[0].runs.empty()) return {};
  EXPECT_EQ(paragraphs[0].runs.size(), 1u) << text;
  return paragraphs[0].runs.back();
}

std::string u(char32_t c) {
  std::string s;
  vorn::utf8_append(s, c);
  return s;
}

TEST(MTextParser, ParagraphsAndColumns) {
  EXPECT_TRUE(parse("").empty());
  const auto abc = parse("abc");
  ASSERT_EQ(abc.size(), 1u);
  EXPECT_EQ(abc[0].runs[0].text, "abc");
  EXPECT_EQ(abc[0].runs[0].format, MTextFormatState{});
  EXPECT_EQ(parse("A\\PB").size(), 2u);
  EXPECT_EQ(parse("A\\P").size(), 1u);
  const auto leading = parse("\\PA");
  ASSERT_EQ(leading.size(), 2u);
  EXPECT_TRUE(leading[0].runs.empty());
  const auto column = parse("A\\NB");
  ASSERT_EQ(column.size(), 2u);
  EXPECT_TRUE(column[1].starts_column);
  EXPECT_EQ(parse("a\nb^Jc").size(), 3u);
  EXPECT_EQ(mtext_paragraphs_text(parse("a\tb^Ic\x01")), "a\tb\tc ");
}

TEST(MTextParser, GroupsAndMerging) {
  const auto grouped = parse("{\\H2x;B}C");
  ASSERT_EQ(grouped[0].runs.size(), 2u);
  EXPECT_EQ(grouped[0].runs[0].format.height, (MTextHeight{MTextHeight::Kind::Factor, 2}));
  EXPECT_EQ(grouped[0].runs[1].format.height.kind, MTextHeight::Kind::Unset);
  EXPECT_EQ(parse("x}y")[0].runs.size(), 1u);
  EXPECT_EQ(parse("x}y", false)[0].runs.size(), 2u);
  EXPECT_EQ(mtext_paragraphs_text(parse("x}y")), "xy");
}

// A finished run joins the last one only when both are plain text with equal
// settings; a stacked fraction on either side stays a run of its own.
TEST(MTextParser, MergingKeepsStackedFractionsApart) {
  MTextFormatState wide;
  wide.width_factor = 2.0;
  MTextFormatState not_a_number;
  not_a_number.width_factor = std::nan("");
  const MTextFraction half{"1", "2", 0};
  struct Case {
    const char* what;
    std::vector<MTextRun> pushed;
    std::vector<MTextRun> expected;
  };
  const Case cases[] = {
      {"first run", {{{}, "a", std::nullopt}}, {{{}, "a", std::nullopt}}},
      {"equal settings", {{{}, "a", std::nullopt}, {{}, "b", std::nullopt}}, {{{}, "ab", std::nullopt}}},
      {"other settings",
       {{{}, "a", std::nullopt}, {wide, "b", std::nullopt}},
       {{{}, "a", std::nullopt}, {wide, "b", std::nullopt}}},
      {"fraction after text",
       {{{}, "a", std::nullopt}, {{}, "", half}},
       {{{}, "a", std::nullopt}, {{}, "", half}}},
      {"text after fraction",
       {{{}, "", half}, {{}, "b", std::nullopt}},
       {{{}, "", half}, {{}, "b", std::nullopt}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MTextParser parser;
    for (const MTextRun& run : c.pushed) push_or_merge_run(parser, run);
    EXPECT_EQ(parser.current.runs, c.expected);
  }
  MTextParser nan_runs;
  push_or_merge_run(nan_runs, {not_a_number, "a", std::nullopt});
  push_or_merge_run(nan_runs, {not_a_number, "b", std::nullopt});
  EXPECT_EQ(nan_runs.current.runs.size(), 2u);  // NaN settings never compare equal

  const auto between = parse("a\\S1/2;b");
  ASSERT_EQ(between.size(), 1u);
  ASSERT_EQ(between[0].runs.size(), 3u);
  EXPECT_EQ(between[0].runs[1].fraction, half);
}

// Runs of whole contents: a leading brace opens a group like any other, and
// the merge switch decides whether equal neighbours join.
TEST(MTextParser, RunsOfWholeContents) {
  MTextFormatState underlined;
  underlined.flags = 1;
  const struct {
    const char* text;
    bool merge;
    std::vector<MTextRun> expected;
  } cases[] = {
      {"{\\Lab}cd", true, {{underlined, "ab", std::nullopt}, {{}, "cd", std::nullopt}}},
      {"a{b}c", true, {{{}, "abc", std::nullopt}}},
      {"a{b}c", false, {{{}, "ab", std::nullopt}, {{}, "c", std::nullopt}}},
  };
  for (const auto& c : cases) {
    const auto paragraphs = parse(c.text, c.merge);
    ASSERT_EQ(paragraphs.size(), 1u) << c.text;
    EXPECT_EQ(paragraphs[0].runs, c.expected) << c.text << (c.merge ? " merged" : " unmerged");
  }
  EXPECT_EQ(mtext_paragraphs_text(parse("a\\Pb")), "a\nb");
}

TEST(MTextParser, SizeCodes) {
  EXPECT_EQ(only_run("\\H2x;\\H3x;t").format.height, (MTextHeight{MTextHeight::Kind::Factor, 6}));
  EXPECT_EQ(only_run("\\H10;\\H0.5x;t").format.height, (MTextHeight{MTextHeight::Kind::Absolute, 5}));
  EXPECT_EQ(only_run("\\W-2;t").format.width_factor, 2.0);
  EXPECT_EQ(only_run("\\W2;\\w1.5x;t").format.width_factor, 3.0);
  EXPECT_EQ(only_run("\\T-0.5;t").format.tracking, -0.5);
  EXPECT_EQ(only_run("\\T2x;t").format.tracking, 2.0);
  EXPECT_EQ(only_run("\\Hx;t").format, MTextFormatState{});
  EXPECT_EQ(only_run("\\Q-15;t").format.oblique_angle, -15.0);
  EXPECT_EQ(only_run("\\Qabc;t").format.oblique_angle, std::nullopt);
  // Negative sizes count by their magnitude, except an absolute tracking; a
  // relative width or tracking without a value before it multiplies 1.
  EXPECT_EQ(only_run("\\H-3;t").format.height, (MTextHeight{MTextHeight::Kind::Absolute, 3}));
  EXPECT_EQ(only_run("\\H-2x;t").format.height, (MTextHeight{MTextHeight::Kind::Factor, 2}));
  EXPECT_EQ(only_run("\\T0.5;\\T-3x;t").format.tracking, 1.5);
  EXPECT_EQ(only_run("\\w1.5x;t").format.width_factor, 1.5);
  EXPECT_EQ(only_run("\\Q 15 ;t").format.oblique_angle, 15.0);
  // An upper-case X marks a relative size as the lower-case one does.
  EXPECT_EQ(only_run("\\H2X;t").format.height, (MTextHeight{MTextHeight::Kind::Factor, 2}));
  EXPECT_EQ(only_run("\\W2;\\W3X;t").format.width_factor, 6.0);
}

TEST(MTextParser, ColourCodes) {
  EXPECT_EQ(only_run("\\C;t").format.color, std::nullopt);
  const MTextRun red = only_run("\\C1;\\Cred;");
  EXPECT_EQ(red.text, "red;");
  EXPECT_EQ(red.format.color, std::nullopt);
  EXPECT_EQ(only_run("\\C300;t").format.color, std::nullopt);
  const MTextRun two = only_run("\\C1;2;t");
  EXPECT_EQ(two.format.color, (MTextColor{MTextColor::Kind::Index, 1}));
  EXPECT_EQ(two.format.second_color, (MTextColor{MTextColor::Kind::Index, 2}));
  EXPECT_EQ(only_run("\\C0;t").format.color, (MTextColor{MTextColor::Kind::ByBlock, 0}));
  EXPECT_EQ(only_run("\\C256;t").format.color, (MTextColor{MTextColor::Kind::ByLayer, 0}));
  const MTextRun true_color = only_run("\\C3;\\c255;t");
  EXPECT_EQ(true_color.format.true_color, (std::array<std::uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(true_color.format.color, std::nullopt);
  // The three bytes are the low, middle and high byte of the number, and the
  // second colour is left as it was.
  const MTextRun mixed = only_run("\\C1;2;\\c1193046;t");  // 0x123456
  EXPECT_EQ(mixed.format.true_color, (std::array<std::uint8_t, 3>{0x56, 0x34, 0x12}));
  EXPECT_EQ(mixed.format.color, std::nullopt);
  EXPECT_EQ(mixed.format.second_color, (MTextColor{MTextColor::Kind::Index, 2}));
  // "\C" starts the colour over: an earlier second colour and true colour go.
  const MTextRun again = only_run("\\C1;2;\\C3;t");
  EXPECT_EQ(again.format.color, (MTextColor{MTextColor::Kind::Index, 3}));
  EXPECT_EQ(again.format.second_color, std::nullopt);
  const MTextRun after_true = only_run("\\c255;\\C3;t");
  EXPECT_EQ(after_true.format.true_color, std::nullopt);
  EXPECT_EQ(after_true.format.color, (MTextColor{MTextColor::Kind::Index, 3}));
}

TEST(MTextParser, FlagAlignmentAndFontCodes) {
  EXPECT_EQ(only_run("\\L\\O\\Kt").format.flags, 7);
  EXPECT_EQ(only_run("\\L\\O\\K\\l\\o\\kt").format.flags, 0);
  EXPECT_EQ(only_run("\\b1;t").format.flags, MTextFormatState::kStrikeThrough);
  EXPECT_EQ(only_run("\\K\\b0;t").format.flags, 0);
  EXPECT_EQ(only_run("\\A1;t").format.alignment, 1);
  EXPECT_EQ(only_run("\\A5;t").format.alignment, 0);
  EXPECT_EQ(only_run("\\A;t").format.alignment, 0);
  EXPECT_EQ(only_run("\\A 1;t").format.alignment, 0);
  EXPECT_EQ(only_run("\\A2;t").format.alignment, 2);
  // "\b" takes a trimmed number, and any number but 1 turns strike-through off.
  EXPECT_EQ(only_run("\\b 1 ;t").format.flags, MTextFormatState::kStrikeThrough);
  EXPECT_EQ(only_run("\\K\\b2;t").format.flags, 0);
  EXPECT_EQ(only_run("\\fArial|b0|i1;t").format.font->bold, false);
  EXPECT_EQ(only_run("\\fArial|b0|i1;t").format.font->italic, true);
  const MTextRun font = only_run("\\fArial|b1|i0|c0|p34;t");
  ASSERT_TRUE(font.format.font);
  EXPECT_EQ(font.format.font->face_name, "Arial");
  EXPECT_EQ(font.format.font->bold, true);
  EXPECT_EQ(font.format.font->italic, false);
  EXPECT_EQ(font.format.font->charset, 0);
  EXPECT_EQ(font.format.font->pitch, 34);
  EXPECT_TRUE(font.format.font->options.empty());
  EXPECT_EQ(only_run("\\fArial,b1;t").format.font->bold, true);
  EXPECT_EQ(only_run("\\fArial,x9, ;t").format.font->options, std::vector<std::string>{"x9"});
  EXPECT_FALSE(only_run("\\f|b1;t").format.font);
  const MTextRun named = only_run("\\FNsimplex.shx;t");
  EXPECT_EQ(named.format.font->face_name, "simplex.shx");
  EXPECT_FALSE(only_run("\\FN;t").format.font);
  EXPECT_FALSE(only_run("\\FN ;t").format.font);
  EXPECT_EQ(only_run("\\Fromans|i1;t").format.font->italic, true);
  EXPECT_EQ(only_run("\\Bx;\\tq;\\Xt").text, "t");
}

// A font code is held once: the groups and runs after it share that copy, so
// a long font code followed by many groups and runs costs its memory once
// (a copy per group and run made such text quadratic in memory and time).
TEST(MTextParser, FontIsSharedByTheGroupsAndRunsThatCopyIt) {
  const std::string face(4096, 'F');
  std::string text = "\\f" + face + "|b1;";
  for (int i = 0; i < 2000; ++i) text += "{\\La}\\lb";
  const auto paragraphs = parse(text);
  ASSERT_EQ(paragraphs.size(), 1u);
  const std::vector<MTextRun>& runs = paragraphs[0].runs;
  ASSERT_EQ(runs.size(), 4000u);
  for (const MTextRun& run : runs) {
    ASSERT_TRUE(run.format.font);
    ASSERT_EQ(&*run.format.font, &*runs[0].format.font);
  }
  EXPECT_EQ(runs[0].format.font->face_name, face);
  EXPECT_EQ(runs[0].format.font->bold, true);
  EXPECT_EQ(runs[0].format.flags, MTextFormatState::kUnderline);
  EXPECT_EQ(runs[1].format.flags, 0);
  // Equal fonts set apart still compare equal, so their runs merge.
  const auto merged = parse("\\fArial;a\\fArial;b");
  ASSERT_EQ(merged[0].runs.size(), 1u);
  EXPECT_EQ(merged[0].runs[0].text, "ab");
}

// Groups nested deeper than any drawing needs cost a count each, not a copy
// of the format each, until a code changes a level (a copy per brace held
// about 130 bytes per input byte); the formats stay those of the groups.
TEST(MTextParser, DeepGroupsCostNoCopyPerBrace) {
  constexpr int kDepth = 1000000;
  const std::string text = "\\L" + std::string(kDepth, '{') + "\\la" + std::string(kDepth, '}') + "b";
  const auto paragraphs = parse(text);
  ASSERT_EQ(paragraphs.size(), 1u);
  const std::vector<MTextRun>& runs = paragraphs[0].runs;
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "a");
  EXPECT_EQ(runs[0].format.flags, 0);
  EXPECT_EQ(runs[1].text, "b");
  EXPECT_EQ(runs[1].format.flags, MTextFormatState::kUnderline);

  // Unclosed groups: the parser's stack holds the levels that differ, not one
  // format per brace.
  MTextParser parser;
  parser.chars = vorn::utf8_to_u32("\\L" + std::string(kDepth, '{') + "\\Oa" + std::string(kDepth, '{') + "b");
  parser.stack.emplace_back();
  parse_mtext_format(parser, true);
  EXPECT_LE(parser.stack.size(), 2u);
  ASSERT_EQ(parser.paragraphs.size(), 1u);
  EXPECT_EQ(parser.paragraphs[0].runs.back().format.flags, MTextFormatState::kUnderline | MTextFormatState::kOverline);
}

TEST(MTextParser, StackedFractions) {
  struct Case {
    const char* text;
    const char* numerator;
    const char* denominator;
    int kind;
  };
  const Case cases[] = {{"\\S1/2;", "1", "2", 0}, {"\\S1^ 2;", "1", "2", 2}, {"\\S1/2/3;", "1", "2/3", 0},
                        {"\\S12;", "12", "", 0},   {"\\S3#4;", "3", "4", 1},
                        {"\\s5/6;", "5", "6", 0}};
  for (const Case& c : cases) {
    const MTextRun run = only_run(c.text);
    ASSERT_TRUE(run.fraction) << c.text;
    EXPECT_EQ(run.fraction->numerator, c.numerator);
    EXPECT_EQ(run.fraction->denominator, c.denominator);
    EXPECT_EQ(run.fraction->kind, c.kind);
  }
  EXPECT_EQ(join_paragraph_texts(parse("a\\S1/2;b\\S3^4;")), "a1/2b3 4");
  EXPECT_EQ(join_paragraph_texts(parse("a\\S5#6;\\Pb")), "a5/6\nb");
  EXPECT_EQ(join_paragraph_texts({}), "");
  // A fraction carries the format in force where it stands.
  const auto sized = parse("\\H2;\\L\\S1/2;");
  ASSERT_EQ(sized.size(), 1u);
  ASSERT_EQ(sized[0].runs.size(), 1u);
  ASSERT_TRUE(sized[0].runs[0].fraction);
  EXPECT_EQ(sized[0].runs[0].format.height, (MTextHeight{MTextHeight::Kind::Absolute, 2}));
  EXPECT_EQ(sized[0].runs[0].format.flags, MTextFormatState::kUnderline);
  // The plain run texts leave the fraction out: its run has no text.
  EXPECT_EQ(mtext_paragraphs_text(parse("a\\S1/2;b")), "ab");
}

TEST(MTextParser, SpecialsAndLiteralCodes) {
  struct Case {
    const char* text;
    std::string expected;
  };
  const Case cases[] = {
      {"%%c10", u(0xD8) + "10"},
      {"%%d%%p", u(0xB0) + u(0xB1)},
      {"%%C%%D%%P", u(0xD8) + u(0xB0) + u(0xB1)},
      {"a%%%", "a%"},
      {"a%%%%", "a%"},
      {"ab%%", "ab"},
      {"%%\\P", "%%\\P"},
      {"5%", "5%"},
      // A single "%" is text even when a letter of the "%%" codes follows it.
      {"5%d", "5%d"},
      {"%c10%p", "%c10%p"},
      {"\\U+0041", "A"},
      {"\\U+00B0C", u(0xB0) + "C"},
      {"\\U+0041BC", "ABC"},
      {"\\U+D83D\\U+DE00", u(0x1F600)},
      {"\\U+00e9", u(0xE9)},
      // The last pair of the surrogate ranges is the last code point.
      {"\\U+DBFF\\U+DFFF", u(0x10FFFF)},
      {"\\U+D800\\U+DC00", u(0x10000)},
      // Every control character below a space is read as a space.
      {"a\x1f" "b", "a b"},
      // A surrogate that is not part of a pair is no character: nothing is kept.
      {"a\\U+D83Db", "ab"},
      {"a\\U+DE00b", "ab"},
      {"\\U+D83D\\U+0041", "A"},
      {"\\U+12", "\\U+12"},
      {"\\M+18140x", u(0x3000) + "x"},
      {"x\\M+18140", "x" + u(0x3000)},
      {"\\M+1FFFF", "\\M+1FFFF"},
      {"\\M+18", "\\M+18"},
      {"\\q", "\\q"},
      {"a\\", "a\\"},
      {"a^", "a^"},
      {"a^Mb", "ab"},
      {"a^b", "a^b"},
      {"\\\\\\{\\}\\;", "\\{};"},
      {"a\\~b", "a" + u(0xA0) + "b"},
      {"\\7x", "\\7x"},
  };
  for (const Case& c : cases) EXPECT_EQ(mtext_paragraphs_text(parse(c.text)), c.expected) << c.text;
}

TEST(MTextParser, ParagraphProperties) {
  const auto reset = parse("\\H2;a\\p;b");
  ASSERT_EQ(reset.size(), 2u);
  EXPECT_EQ(reset[1].runs[0].text, ";b");
  EXPECT_EQ(reset[1].runs[0].format, MTextFormatState{});
  const auto centred = parse("text\\pxqc;more");
  ASSERT_EQ(centred.size(), 1u);
  EXPECT_EQ(centred[0].alignment, 3);
  EXPECT_EQ(mtext_paragraphs_text(centred), "textmore");
  EXPECT_FALSE(parse("t\\pxl-2;")[0].left_indent);
  const auto indents = parse("t\\pxi-1.5,l3,r2,b1,a0.5,se2;");
  EXPECT_EQ(indents[0].first_line_indent, -1.5);
  EXPECT_EQ(indents[0].left_indent, 3.0);
  EXPECT_EQ(indents[0].right_indent, 2.0);
  EXPECT_EQ(indents[0].space_before, 1.0);
  EXPECT_EQ(indents[0].space_after, 0.5);
  EXPECT_EQ(indents[0].line_spacing, (MTextLineSpacing{MTextLineSpacing::Kind::Exact, 2.0}));
  const auto tabs = parse("t\\pxtc5,r10,d.4,8,d,6,D7;");
  const std::vector<MTextTabStop> expected = {{MTextTabStop::Kind::Center, 5, 0},
                                              {MTextTabStop::Kind::Right, 10, 0},
                                              {MTextTabStop::Kind::DecimalWithSeparator, 4, '.'},
                                              {MTextTabStop::Kind::Left, 8, 0},
                                              {MTextTabStop::Kind::DecimalWithSeparator, 6, ','},
                                              {MTextTabStop::Kind::Decimal, 7, 0}};
  EXPECT_EQ(tabs[0].tab_stops, expected);
  EXPECT_EQ(parse("t\\pxq*;")[0].alignment, 4);
  // Every alignment letter, in either case, and one that is none of them.
  const std::pair<const char*, int> alignments[] = {{"l", 1}, {"r", 2}, {"c", 3}, {"j", 4}, {"d", 5},
                                                     {"L", 1}, {"R", 2}, {"D", 5}, {"x", 0}};
  for (const auto& [letter, alignment] : alignments) {
    EXPECT_EQ(parse(std::string("t\\pxq") + letter + ";")[0].alignment, alignment) << letter;
  }
  EXPECT_EQ(parse("t\\pxsm1.5;")[0].line_spacing, (MTextLineSpacing{MTextLineSpacing::Kind::Multiple, 1.5}));
  EXPECT_EQ(parse("t\\pxtC5,R6;")[0].tab_stops,
            (std::vector<MTextTabStop>{{MTextTabStop::Kind::Center, 5, 0}, {MTextTabStop::Kind::Right, 6, 0}}));
  EXPECT_EQ(parse("t\\pxs*;")[0].line_spacing, (MTextLineSpacing{MTextLineSpacing::Kind::Reset, 0}));
  // A decimal stop "d" needs the position after its comma; a last "d" is no stop.
  EXPECT_EQ(parse("t\\pxt5,d;")[0].tab_stops, (std::vector<MTextTabStop>{{MTextTabStop::Kind::Left, 5, 0}}));
  // A tab list ends at the first character it cannot hold; the items after it are read on.
  const auto after_tabs = parse("t\\pxt4,8,l2,qc;");
  EXPECT_EQ(after_tabs[0].tab_stops,
            (std::vector<MTextTabStop>{{MTextTabStop::Kind::Left, 4, 0}, {MTextTabStop::Kind::Left, 8, 0}}));
  EXPECT_EQ(after_tabs[0].left_indent, 2.0);
  EXPECT_EQ(after_tabs[0].alignment, 3);
  // A paragraph's own properties and column start stay with it: the next paragraph begins plain.
  const auto next = parse("\\pxqc,i1,tc5;a\\Pb\\NC\\PD");
  ASSERT_EQ(next.size(), 4u);
  EXPECT_EQ(next[0].alignment, 3);
  EXPECT_EQ(next[0].first_line_indent, 1.0);
  EXPECT_EQ(next[1].runs[0].text, "b");
  EXPECT_FALSE(next[1].alignment);
  EXPECT_FALSE(next[1].first_line_indent);
  EXPECT_TRUE(next[1].tab_stops.empty());
  EXPECT_TRUE(next[2].starts_column);
  EXPECT_FALSE(next[3].starts_column);
}

TEST(MTextParser, WholeTextInBracesAndUnclosedGroups) {
  const auto braced = parse("{\\H2;ab}c");
  ASSERT_EQ(braced[0].runs.size(), 2u);
  EXPECT_EQ(braced[0].runs[1].format.height.kind, MTextHeight::Kind::Unset);
  const auto open = parse("{\\L{a");
  EXPECT_EQ(open[0].runs[0].format.flags, MTextFormatState::kUnderline);
}

// A colour number is read up to its semicolon; a lone semicolon ends the code
// and is consumed, and a number outside 0..256 leaves that colour cleared.
TEST(MTextParser, ColourNumbersAndTheirSemicolons) {
  const MTextColor index1{MTextColor::Kind::Index, 1};
  const MTextColor index2{MTextColor::Kind::Index, 2};
  const struct {
    const char* text;
    std::optional<MTextColor> color;
    std::optional<MTextColor> second;
    const char* rest;
  } cases[] = {
      {"\\C1;;t", index1, std::nullopt, "t"},
      {"\\C+2;t", index2, std::nullopt, "t"},
      {"\\C-1;t", std::nullopt, std::nullopt, "t"},
      {"\\C1;300;t", index1, std::nullopt, "t"},
      {"\\C1;2;3;", index1, index2, "3;"},
      {"\\C1;99999999999;", index1, std::nullopt, "99999999999;"},
      {"\\C2;\\C;t", std::nullopt, std::nullopt, "t"},
      {"\\C1;\\c65280;t", std::nullopt, std::nullopt, "t"},
  };
  for (const auto& c : cases) {
    const MTextRun run = only_run(c.text);
    EXPECT_EQ(run.format.color, c.color) << c.text;
    EXPECT_EQ(run.format.second_color, c.second) << c.text;
    EXPECT_EQ(run.text, c.rest) << c.text;
  }
  // Bits above the low 24 are dropped; a number beyond 32 bits changes nothing.
  EXPECT_EQ(only_run("\\c16777471;t").format.true_color, (std::array<std::uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(only_run("\\c65280;t").format.true_color, (std::array<std::uint8_t, 3>{0, 255, 0}));
  EXPECT_EQ(only_run("\\c4294967296;t").format.true_color, std::nullopt);
  // The largest 32-bit number still counts: its low 24 bits are all set.
  EXPECT_EQ(only_run("\\c4294967295;t").format.true_color, (std::array<std::uint8_t, 3>{255, 255, 255}));
}

}  // namespace
}  // namespace kestrand
