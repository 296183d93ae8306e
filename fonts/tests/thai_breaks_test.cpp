#include "vorn/fonts/thai_breaks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vorn::fonts {
namespace {

TEST(ThaiBreaks, FindsWordBoundariesAndCaches) {
  const std::string text = "\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E40\u0E1B\u0E47\u0E19";  // ภาษาไทยเป็น
  const BreakList breaks = thai_break_positions(text);
  EXPECT_EQ(*breaks, (std::vector<std::size_t>{4, 7}));
  EXPECT_EQ(thai_break_positions(text), breaks);  // same shared list from the cache
  EXPECT_TRUE(thai_break_positions("hello world")->empty());
  EXPECT_TRUE(thai_break_positions(std::string(4001 * 3 / 3, 'a') + "\u0E01")->empty());
}

// The cache keeps at most 8,192 texts: once it holds that many, the next new text empties it.
TEST(ThaiBreaks, FullCacheIsEmptiedBeforeTheNextText) {
  const std::string text = "\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E01\u0E02";
  const BreakList first = thai_break_positions(text);
  EXPECT_EQ(thai_break_positions(text), first);
  for (int i = 0; i < 8192; ++i) thai_break_positions("\u0E01" + std::to_string(i));
  const BreakList again = thai_break_positions(text);
  EXPECT_NE(again, first);  // computed anew after the cache was emptied
  EXPECT_EQ(*again, *first);
}

// The cache is emptied exactly when a new text arrives while it holds 8,192
// entries. A lookup of a kept text changes nothing; a text found missing tells
// that the cache was emptied, and its lookup puts it back.
TEST(ThaiBreaks, CacheIsEmptiedWhenANewTextFindsItHolding8192Entries) {
  auto text = [](const char* kind, int i) { return "\u0E02" + std::string(kind) + std::to_string(i); };
  const std::string probe = text("p", 0);
  BreakList kept = thai_break_positions(probe);
  // First bring the cache to a known state: emptied, then the newest text and the probe.
  int i = 0;
  for (; i < 9000; ++i) {
    thai_break_positions(text("a", i));
    if (thai_break_positions(probe) != kept) break;
  }
  ASSERT_LT(i, 9000) << "the cache was never emptied";
  kept = thai_break_positions(probe);
  for (int k = 0; k < 8190; ++k) thai_break_positions(text("b", k));  // 8,192 entries now
  EXPECT_EQ(thai_break_positions(probe), kept);
  thai_break_positions(text("c", 0));
  EXPECT_NE(thai_break_positions(probe), kept);
}

// Texts of more than 4,000 characters are not segmented; up to the cap they are.
TEST(ThaiBreaks, LongTextsAboveTheCapAreNotSegmented) {
  auto repeated = [](std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += "\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22";  // 7 characters
    return text;
  };
  EXPECT_FALSE(thai_break_positions(repeated(571))->empty());  // 3,997 characters
  EXPECT_TRUE(thai_break_positions(repeated(572))->empty());   // 4,004 characters
  EXPECT_FALSE(thai_break_positions(repeated(571) + "\u0E20\u0E32\u0E29")->empty());         // 4,000 characters
  EXPECT_TRUE(thai_break_positions(repeated(571) + "\u0E20\u0E32\u0E29\u0E32")->empty());   // 4,001 characters
}

// Only breaks between two Thai characters are kept: never next to Latin text, a space or an object.
TEST(ThaiBreaks, BreaksNextToOtherTextAreDropped) {
  const std::string thai = "\u0E20\u0E32\u0E29\u0E32";  // 4 characters, one word
  struct Case {
    std::string text;
    std::vector<std::size_t> breaks;
  };
  const Case cases[] = {
      {"abc" + thai, {}},
      {thai + "abc", {}},
      {thai + " " + thai, {}},
      {thai + "\uFFFC" + thai, {}},
      {"abc " + thai + "\u0E44\u0E17\u0E22", {8}},
  };
  for (const Case& c : cases) EXPECT_EQ(*thai_break_positions(c.text), c.breaks) << c.text;
}

// Texts where the segmenter offers a break that the Thai rules refuse: before
// U+0E45 LAKKHANGYAO (at 6), before the nonspacing mark U+0E4B (at 5) and
// before the vowels SARA AA and SARA A.
TEST(ThaiBreaks, RefusedOpportunitiesAreNotKept) {
  struct Case {
    std::string text;
    std::size_t refused;
  };
  const Case cases[] = {
      {"\u0E13\u0E01\u0E27\u0E2B\u0E23\u0E34\u0E45\u0E0C", 6},
      {"\u0E23\u0E23\u0E34\u0E01\u0E2F\u0E4B\u0E32", 5},
      // Before U+0E32 SARA AA (at 4) and before U+0E30 SARA A (at 4).
      {"\u0E2F\u0E1E\u0E25\u0E30\u0E32\u0E2A", 4},
      {"\u0E45\u0E42\u0E2A\u0E15\u0E30", 4},
  };
  for (const Case& c : cases) {
    const BreakList breaks = thai_break_positions(c.text);
    EXPECT_EQ(std::count(breaks->begin(), breaks->end(), c.refused), 0) << c.refused;
  }
}

TEST(ThaiBreaks, SplitsWordsAtBreaksAndKeepsOtherWordsWhole) {
  const std::vector<TextPiece> latin{Text{"hello", 0}};
  EXPECT_EQ(split_thai_words(latin).size(), 1u);
  const std::vector<TextPiece> thai{Text{"\u0E20\u0E32\u0E29\u0E32", 0}, Text{"\u0E44\u0E17\u0E22", 1},
                                    Text{"", 2}, Text{"\u0E40\u0E1B\u0E47\u0E19", 1}};
  const auto parts = split_thai_words(thai);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(std::get<Text>(parts[0][0]).text, "\u0E20\u0E32\u0E29\u0E32");
  EXPECT_EQ(std::get<Text>(parts[1][0]).format, 1u);
  EXPECT_EQ(parts[1].size(), 1u);  // the empty piece disappears
  EXPECT_EQ(parts[2].size(), 1u);
  const std::vector<TextPiece> whole{Text{"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22", 3}};
  const auto cut = split_thai_words(whole);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(std::get<Text>(cut[1][0]).text, "\u0E44\u0E17\u0E22");
  EXPECT_EQ(std::get<Text>(cut[1][0]).format, 3u);
  // A stack counts as one object character: it stays with the word before it,
  // and the breaks of the text after it fall at their own characters.
  const std::vector<TextPiece> stacked{Text{"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22", 0}, Stack{"1", "2", '/', 0},
                                       Text{"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22", 0}};
  const auto around = split_thai_words(stacked);
  ASSERT_EQ(around.size(), 3u);
  ASSERT_EQ(around[1].size(), 3u);
  EXPECT_EQ(std::get<Text>(around[0][0]).text, "\u0E20\u0E32\u0E29\u0E32");
  EXPECT_EQ(std::get<Text>(around[1][0]).text, "\u0E44\u0E17\u0E22");
  EXPECT_TRUE(std::holds_alternative<Stack>(around[1][1]));
  EXPECT_EQ(std::get<Text>(around[1][2]).text, "\u0E20\u0E32\u0E29\u0E32");
  ASSERT_EQ(around[2].size(), 1u);
  EXPECT_EQ(std::get<Text>(around[2][0]).text, "\u0E44\u0E17\u0E22");
}

}  // namespace
}  // namespace vorn::fonts
