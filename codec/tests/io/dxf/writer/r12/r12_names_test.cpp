// Release 12 symbol names: the filter, unique names with suffixes, anonymous
// block names and the name tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "io/dxf/writer/r12/r12_writer_p.h"

namespace kestrand {
namespace {

// Feeds source names to an R12NameMapper and checks the name handed back for each. Filtering puts
// underscores in place of characters that are not allowed and cuts the result to 31 characters; a
// result already taken, letter case aside, gets a suffix _1, _2 and so on, for which the base is
// shortened if needed. The mapper remembers the source names and the names given, so a repeated
// source gets its earlier name and the order of calls decides which name stays free of a suffix.
TEST(R12Names, UniqueNamesInRegistrationOrder) {
  const std::string forty(40, 'L');
  const std::string forty_other = std::string(31, 'L') + "XXXXXXXXX";
  const struct {
    std::string source;
    std::string expected;
  } cases[] = {
      {"Walls", "Walls"},
      {"WALLS", "Walls"},
      {"walls 2", "walls_2"},
      {"walls_2", "walls_2_1"},
      {"Plan.A", "Plan_A"},
      {forty, std::string(31, 'L')},
      {forty_other, std::string(29, 'L') + "_1"},
      {"\u0416\u0416\u0416", "___"},
      {"", "_"},
      {"D.", "D_"},
      {"D,", "D__1"},
      {"D;", "D__2"},
      {"Wall-2$x_9", "Wall-2$x_9"},
      {"-$_", "-$_"},
  };
  R12NameMapper mapper;
  for (const auto& c : cases) EXPECT_EQ(unique_r12_name(mapper, c.source), c.expected) << c.source;
  // This lookup ignores letter case, and a name that was never registered gives nullopt.
  EXPECT_EQ(mapped_r12_name(mapper, "plan.a"), "Plan_A");
  EXPECT_EQ(mapped_r12_name(mapper, "Never"), std::nullopt);
}

TEST(R12Names, LongSuffixesCutTheBase) {
  R12NameMapper mapper;
  const std::string base(31, 'n');
  unique_r12_name(mapper, base);
  // Each of these nine names is 31 n's after the cut, so they use up _1 to _9; the tenth needs
  // three characters for _10 and keeps 28 of the base.
  for (int i = 1; i <= 9; ++i) unique_r12_name(mapper, base + std::string(static_cast<std::size_t>(i), 'x'));
  EXPECT_EQ(unique_r12_name(mapper, base + "0123456789"), std::string(28, 'n') + "_10");
}

TEST(R12Names, DefaultsComeFirst) {
  R12NameMapper mapper;
  EXPECT_EQ(unique_r12_name(mapper, "0"), "0");
  EXPECT_EQ(unique_r12_name(mapper, "0"), "0");
  R12NameMapper linetypes;
  // Registering the default first fixes its spelling: a document's own Continuous then maps to it
  // and gets no suffix.
  unique_r12_name(linetypes, "CONTINUOUS");
  EXPECT_EQ(unique_r12_name(linetypes, "Continuous"), "CONTINUOUS");
}

TEST(R12Names, AnonymousBlockNamesAreUniqueToo) {
  R12NameMapper mapper;
  EXPECT_EQ(unique_r12_anonymous_name(mapper, "*U12"), "*U12");
  EXPECT_EQ(unique_r12_anonymous_name(mapper, "*D 3"), "*D_3");
  EXPECT_EQ(unique_r12_anonymous_name(mapper, "*"), "*_");
  EXPECT_EQ(unique_r12_anonymous_name(mapper, "*D.3"), "*D_3_1") << "a name handed out before is not reused";
  EXPECT_EQ(unique_r12_anonymous_name(mapper, "*u12"), "*U12") << "the same source name keeps its name";
  // The asterisk is not counted in the 31 characters, hence 32 here.
  EXPECT_EQ(unique_r12_anonymous_name(mapper, "*" + std::string(40, 'A')).size(), 32u);
}

// Many names that filter to one base (three Cyrillic letters each give "___")
// take that base's suffixes in turn, passing over one taken before; the
// allocator goes on from the last suffix it gave for the base instead of
// trying every earlier one again.
TEST(R12Names, ManyNamesOfOneBaseTakeSuffixesInTime) {
  constexpr std::size_t kCount = 20000;
  const auto cyrillic = [](std::size_t i) {
    std::string name;
    // The index is written as three base-64 digits, each one a two-byte UTF-8 letter, so all 20000
    // names differ (64 * 64 * 64 = 262144 are possible).
    for (std::size_t k = 0, rest = i; k < 3; ++k, rest /= 64) {
      name.push_back(static_cast<char>(0xD0));
      name.push_back(static_cast<char>(0x80 + rest % 64));
    }
    return name;
  };
  R12NameMapper mapper;
  // This takes the third suffix of the base ___ in advance, so the names that follow must step
  // from ____2 to ____4.
  EXPECT_EQ(unique_r12_name(mapper, "____3"), "____3");
  std::vector<std::string> given;
  given.reserve(kCount);
  const auto started = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < kCount; ++i) {
    given.push_back(unique_r12_name(mapper, cyrillic(i)));
    // Another base is asked for halfway, to show that its suffixes start at 1 and leave the first
    // base's count alone.
    if (i == kCount / 2) {
      EXPECT_EQ(unique_r12_name(mapper, "A."), "A_");
    }
    if (i == kCount / 2 + 1) {
      EXPECT_EQ(unique_r12_name(mapper, "A,"), "A__1");
    }
  }
  // Trying every suffix from 1 for each name would come to about 20000 * 20000 / 2 = 200 million
  // attempts.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  for (std::size_t i = 0; i < kCount; ++i) {
    const std::string expected = i == 0 ? "___" : "____" + std::to_string(i < 3 ? i : i + 1);
    ASSERT_EQ(given[i], expected) << i;
  }
  EXPECT_EQ(unique_r12_name(mapper, cyrillic(7)), "____8") << "a source name asked again keeps its name";
  EXPECT_EQ(unique_r12_name(mapper, "\u0416\u0416\u0416\u0416"), "____") << "a longer base is another base";
}

// Names that are already taken with a suffix, filtered names that meet an
// earlier suffixed name, letter case, and long names that share their first
// 31 characters: each base passes over every suffix some other name holds.
TEST(R12Names, SuffixesPassOverNamesTakenBefore) {
  const std::string q31(31, 'Q');
  const std::string q29(29, 'Q');
  const struct {
    std::string source;
    std::string expected;
  } cases[] = {
      {"A_1", "A_1"},
      {"A", "A"},
      {"a", "A"},
      {"A.", "A_"},
      {"A,", "A__1"},
      {"A__2", "A__2"},
      {"a;", "a__3"},
      {"A_", "A__4"},
      {"A__1", "A__1_1"},
      {"a__5", "a__5"},
      {"A:", "A__6"},
      {"A__1.", "A__1_"},
      {"A__1,", "A__1__1"},
      {q29 + "_2", q29 + "_2"},
      {q31, q31},
      {q31 + "a", q29 + "_1"},
      {q31 + "b", q29 + "_3"},
      {q31 + "B", q29 + "_3"},
      {q31 + "d", q29 + "_4"},
      {q29 + "_5", q29 + "_5"},
      {q31 + "c", q29 + "_6"},
      {q29 + "_6", q29 + "_7"},
      {"\u0416", "_"},
      {"\u0436", "__1"},
      {"_", "__2"},
      {"", "__3"},
  };
  // The rows depend on one another: for "a;" the base a_ and its suffixes 1 and 2 are taken by
  // earlier rows, so it gets a__3. The two Cyrillic letters differ in case alone and still count
  // as separate sources.
  R12NameMapper mapper;
  for (const auto& c : cases) EXPECT_EQ(unique_r12_name(mapper, c.source), c.expected) << c.source;
  for (const auto& c : cases) EXPECT_EQ(unique_r12_name(mapper, c.source), c.expected) << "again: " << c.source;
}

// Random names of a few letters in both cases, blanks, dots, underscores,
// digits and a Cyrillic letter, some behind a long run of one letter, some
// anonymous, all through one allocator: each gets what trying every suffix
// from 1 on gives, the way the names were given out before suffixes were
// counted per base.
TEST(R12Names, SuffixesAsTryingEveryNumberFromOneGives) {
  // A slow but plain allocator to compare with: it restarts at suffix 1 for each new source and
  // tests every candidate against all names used.
  struct Reference {
    std::unordered_map<std::string, std::string> mapped;
    std::unordered_set<std::string> used;
    static std::string upper(std::string text) {
      for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
      return text;
    }
    std::string give(const std::string& source, const std::string& lead, const std::string& base) {
      if (auto found = mapped.find(upper(source)); found != mapped.end()) return found->second;
      std::string candidate = lead + base;
      for (std::uint64_t n = 1; used.count(upper(candidate)) != 0; ++n) {
        const std::string suffix = "_" + std::to_string(n);
        // The suffix is kept whole and the base gives way: with _10 it keeps at most 28
        // characters. The lead is left out of the count, and the base must arrive already filtered
        // and cut.
        candidate = lead + base.substr(0, std::min<std::size_t>(base.size(), 31 - suffix.size())) + suffix;
      }
      used.insert(upper(candidate));
      mapped.emplace(upper(source), candidate);
      return candidate;
    }
  };
  const char* const pieces[] = {"A", "a", "B", "_", "1", "2", ".", " ", "\u0416", "_1", "_2"};
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  // The start value is fixed, so every run draws the same names; it must not be 0, because shifts
  // and XOR would then give 0 for ever.
  auto next = [&state](std::uint64_t bound) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state % bound;
  };
  std::size_t suffixed = 0;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    R12NameMapper mapper;
    Reference reference;
    for (int k = 0; k < 80; ++k) {
      std::string name;
      const std::uint64_t run = next(4);
      // The runs bring names up to the cut: after 31 letters the added pieces vanish and the names
      // share a base, while 29 letters plus the piece _1 look just like a suffixed name.
      if (run != 0) name = std::string(run == 1 ? 27 : run == 2 ? 29 : 31, 'Q');
      for (std::uint64_t p = next(4) + 1; p > 0; --p) name += pieces[next(std::size(pieces))];
      const bool anonymous = next(4) == 0;
      std::string expected;
      std::string given;
      if (anonymous) {
        name = "*" + name;
        expected = reference.give(name, "*", sanitize_r12_name(name.substr(1)));
        given = unique_r12_anonymous_name(mapper, name);
      } else {
        expected = reference.give(name, "", sanitize_r12_name(name));
        given = unique_r12_name(mapper, name);
      }
      ASSERT_EQ(given, expected) << name;
      if (expected.size() > 2 && expected[expected.size() - 2] == '_') ++suffixed;
    }
  }
  EXPECT_GT(suffixed, 3000u) << "the draw gives many suffixed names";
}

TEST(R12Names, NameTests) {
  EXPECT_TRUE(is_r12_bylayer_or_byblock("ByLayer"));
  EXPECT_TRUE(is_r12_bylayer_or_byblock("BYBLOCK"));
  EXPECT_FALSE(is_r12_bylayer_or_byblock("ByLayer "));
  EXPECT_TRUE(is_r12_model_space_name("*MODEL_SPACE"));
  EXPECT_FALSE(is_r12_model_space_name("*Model_Space0"));
  EXPECT_TRUE(is_r12_paper_space_name("*Paper_Space"));
  EXPECT_TRUE(is_r12_paper_space_name("*paper_space12"));
  EXPECT_FALSE(is_r12_paper_space_name("*Paper_Spac"));
  // The last letter takes two bytes in UTF-8, so the text is longer than *Paper_Space and must
  // fail on its content, not on its length.
  EXPECT_FALSE(is_r12_paper_space_name("*Paper_Spac\u00e9"));
}

}  // namespace
}  // namespace kestrand
