// The typeface extended data of TrueType text styles, written and read back.
#include "io/dwg/typeface_eed.h"

#include <gtest/gtest.h>

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(TypefaceEed, BuildsTheTwoItems) {
  EXPECT_EQ(build_typeface_eed(false, "Arial", 34),
            (Bytes{0x00, 0x05, 0x00, 0x00, 0x41, 0x72, 0x69, 0x61, 0x6C, 0x47, 0x22, 0x00, 0x00, 0x00}));
  EXPECT_EQ(build_typeface_eed(true, "Arial", 34), (Bytes{0x00, 0x05, 0x00, 0x41, 0x00, 0x72, 0x00, 0x69, 0x00, 0x61,
                                                          0x00, 0x6C, 0x00, 0x47, 0x22, 0x00, 0x00, 0x00}));
  const Bytes long_name = build_typeface_eed(false, std::string(300, 'x'), 0);
  EXPECT_EQ(long_name[1], 255);
  EXPECT_EQ(long_name.size(), 1u + 3u + 255u + 5u);
  // A wide name keeps every unit: its count is a 16-bit word, low byte first.
  const Bytes wide_name = build_typeface_eed(true, std::string(300, 'x'), 0x01020304);
  ASSERT_EQ(wide_name.size(), 1u + 2u + 600u + 5u);
  EXPECT_EQ((Bytes{wide_name[1], wide_name[2]}), (Bytes{0x2C, 0x01}));
  EXPECT_EQ((Bytes(wide_name.end() - 5, wide_name.end())), (Bytes{0x47, 0x04, 0x03, 0x02, 0x01}));
}

TEST(TypefaceEed, ReadsBack) {
  for (bool unicode : {false, true}) {
    const auto read = parse_text_style_font_eed(build_typeface_eed(unicode, "Arial", -7), unicode);
    ASSERT_TRUE(read.has_value()) << unicode;
    EXPECT_EQ(read->first, "Arial");
    EXPECT_EQ(read->second, -7);
  }
  // A wide name past 255 units and flags in every byte.
  const std::string wide(300, 'q');
  EXPECT_EQ(parse_text_style_font_eed(build_typeface_eed(true, wide, 0x01020304), true),
            (std::pair<std::string, std::int32_t>(wide, 0x01020304)));
}

TEST(TypefaceEed, ItemTable) {
  struct Case {
    const char* what;
    Bytes data;
    bool unicode;
    std::optional<std::pair<std::string, std::int32_t>> expected;
  };
  const std::optional<std::pair<std::string, std::int32_t>> none;
  const Case cases[] = {
      {"a short and a string without flags", {70, 1, 0, 0, 2, 0, 0, 'A', 'B'}, false, std::pair<std::string, std::int32_t>("AB", 34)},
      {"an unknown item code", {1, 0}, false, none},
      {"empty", {}, false, none},
      {"flags without a name", {71, 1, 0, 0, 0}, false, none},
      {"a string past the end", {0, 9, 0, 0, 'A'}, false, none},
      {"truncated flags after a name", {0, 1, 0, 0, 'A', 71, 1}, false, none},
      {"the first string wins, the last flags", {0, 1, 0, 0, 'A', 0, 1, 0, 0, 'B', 71, 1, 0, 0, 0, 71, 2, 0, 0, 0},
       false, std::pair<std::string, std::int32_t>("A", 2)},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_text_style_font_eed(c.data, c.unicode), c.expected) << c.what;

  // A binary chunk and a point are stepped over.
  Bytes stepped = {4, 2, 9, 9, 10};
  stepped.resize(stepped.size() + 24, 0);
  stepped.insert(stepped.end(), {0, 1, 0, 'Z', 0});
  EXPECT_EQ(parse_text_style_font_eed(stepped, true), (std::pair<std::string, std::int32_t>("Z", 34)));
}

// Each item code is stepped over by its own payload size (code byte, then 1 byte
// for 2; 8 for 3, 5 and 40 to 42; 24 for 10 to 13; 2 for 70; 4 for 71), so the
// name after it is found whole: a wrong size lands inside the zero payload.
TEST(TypefaceEed, EveryItemSizeBeforeTheName) {
  struct Case {
    std::uint8_t code;
    std::size_t payload;
    std::int32_t flags;
  };
  const Case cases[] = {{2, 1, 34},   {3, 8, 34},   {5, 8, 34},   {40, 8, 34}, {41, 8, 34}, {42, 8, 34},
                        {10, 24, 34}, {11, 24, 34}, {12, 24, 34}, {13, 24, 34}, {70, 2, 34}, {71, 4, 0}};
  for (const Case& c : cases) {
    Bytes data{c.code};
    data.resize(1 + c.payload, 0);
    data.insert(data.end(), {0, 1, 0, 0, 'A'});
    EXPECT_EQ(parse_text_style_font_eed(data, false), (std::pair<std::string, std::int32_t>("A", c.flags)))
        << int(c.code);
    data.resize(c.payload);  // the item cut one byte short
    EXPECT_EQ(parse_text_style_font_eed(data, false), std::nullopt) << int(c.code);
  }
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

TEST(TypefaceEed, AnnotativeFlags) {
  struct Case {
    Bytes data;
    std::optional<bool> flag;
  };
  const Case cases[] = {
      {{70, 1, 0}, true},
      {{70, 0, 1}, true},  // the high byte of the short counts too
      {{70, 1, 0, 70, 0, 0}, false},
      {{0, 3, 0, 0, 'A', 'N', 'O'}, std::nullopt},
      {{70, 1}, std::nullopt},
      {{99, 1, 0}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(annotative_flag_from_eed(c.data, false), c.flag);
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

// Per handle only the first group of the application is scanned.
TEST(TypefaceEed, AnnotativeFlagsOfARawExtendedDataMap) {
  constexpr std::uint64_t kApp = 0x12;
  const std::unordered_map<std::uint64_t, std::vector<EedGroup>> eed{
      {0x30, {EedGroup{0x99, {70, 1, 0}}, EedGroup{kApp, {70, 5, 0, 70, 0, 0}}}},
      {0x31, {EedGroup{kApp, {0, 9, 0, 0, 'A'}}}},
      {0x32, {EedGroup{kApp, {}}, EedGroup{kApp, {70, 1, 0}}}},
      {0x33, {EedGroup{0x99, {70, 1, 0}}}},
      {0x34, {EedGroup{kApp, {70, 3, 0}}}},
  };
  std::unordered_map<std::uint64_t, bool> flags{{0x34, false}};
  collect_annotative_flags(eed, kApp, false, flags);
  EXPECT_EQ(flags, (std::unordered_map<std::uint64_t, bool>{{0x30, false}, {0x34, true}}));
}

}  // namespace
}  // namespace kestrand
