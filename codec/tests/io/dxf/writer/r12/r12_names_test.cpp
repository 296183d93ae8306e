// Release 12 symbol names: the filter, unique names with suffixes, anonymous
// block names and the name tests.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "io/dxf/writer/r12/r12_writer_p.h"

namespace kestrand {
namespace {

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
  };
  R12NameMapper mapper;
  for (const auto& c : cases) EXPECT_EQ(unique_r12_name(mapper, c.source), c.expected) << c.source;
  EXPECT_EQ(mapped_r12_name(mapper, "plan.a"), "Plan_A");
  EXPECT_EQ(mapped_r12_name(mapper, "Never"), std::nullopt);
}

TEST(R12Names, LongSuffixesCutTheBase) {
  R12NameMapper mapper;
  const std::string base(31, 'n');
  unique_r12_name(mapper, base);
  for (int i = 1; i <= 9; ++i) unique_r12_name(mapper, base + std::string(static_cast<std::size_t>(i), 'x'));
  EXPECT_EQ(unique_r12_name(mapper, base + "0123456789"), std::string(28, 'n') + "_10");
}

TEST(R12Names, DefaultsComeFirst) {
  R12NameMapper mapper;
  EXPECT_EQ(unique_r12_name(mapper, "0"), "0");
  EXPECT_EQ(unique_r12_name(mapper, "0"), "0");
  R12NameMapper linetypes;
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
    for (std::size_t k = 0, rest = i; k < 3; ++k, rest /= 64) {
      name.push_back(static_cast<char>(0xD0));
      name.push_back(static_cast<char>(0x80 + rest % 64));
    }
    return name;
  };
  R12NameMapper mapper;
  EXPECT_EQ(unique_r12_name(mapper, "____3"), "____3");
  std::vector<std::string> given;
  given.reserve(kCount);
  const auto started = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < kCount; ++i) {
    given.push_back(unique_r12_name(mapper, cyrillic(i)));
    if (i == kCount / 2) {
      EXPECT_EQ(unique_r12_name(mapper, "A."), "A_");
    }
    if (i == kCount / 2 + 1) {
      EXPECT_EQ(unique_r12_name(mapper, "A,"), "A__1");
    }
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  for (std::size_t i = 0; i < kCount; ++i) {
    const std::string expected = i == 0 ? "___" : "____" + std::to_string(i < 3 ? i : i + 1);
    ASSERT_EQ(given[i], expected) << i;
  }
  EXPECT_EQ(unique_r12_name(mapper, cyrillic(7)), "____8") << "a source name asked again keeps its name";
  EXPECT_EQ(unique_r12_name(mapper, "\u0416\u0416\u0416\u0416"), "____") << "a longer base is another base";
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
  EXPECT_FALSE(is_r12_paper_space_name("*Paper_Spac\u00e9"));
}

}  // namespace
}  // namespace kestrand
