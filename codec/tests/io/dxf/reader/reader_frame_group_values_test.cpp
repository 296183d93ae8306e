/*
 * Checks the conversions from group value texts and raw numbers to handles, integers, bytes,
 * colours, line weights, transparencies and points. Most tests run a table of inputs and expected
 * results, with the input printed on a mismatch. The text parsers are tested alone first, then the
 * typed views that also depend on the group code of the pair, and last PointAccumulator, which
 * keeps state from one pair to the next.
 */
#include "io/dxf/reader/section_reader/group_values.h"

#include <gtest/gtest.h>

#include "reader_frame_streams.h"

namespace kestrand {
namespace {

using reader_testing::pair_of;

TEST(ReaderGroupValues, HexHandleTexts) {
  struct Case {
    const char* text;
    std::uint64_t value;
  };
  // Blanks around the text and a leading plus are accepted; a minus, a prefix or an inner blank
  // gives 0. The width limit is on the value, not on the number of digits: leading zeros are free,
  // but a 1 followed by sixteen zeros needs 65 bits and gives 0. A result of 0 thus does not tell
  // a bad text from a real zero.
  const Case cases[] = {
      {" 1F ", 31},
      {"+ff", 255},
      {"-1", 0},
      {"+", 0},
      {"", 0},
      {"0x10", 0},
      {"FFFFFFFFFFFFFFFF", 18446744073709551615ull},
      {"0000000000000000001", 1},
      {"10000000000000000", 0},
      {"1 2", 0},
      {"aB\xC3\xA9", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_hex_u64(c.text), c.value) << c.text;
}

TEST(ReaderGroupValues, DecimalTexts) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  };
  // The accepted range runs from the signed 32-bit minimum to the unsigned 32-bit maximum. Values
  // above 2147483647 keep their bits and come out negative, so 4294967295 gives -1.
  const Case cases[] = {
      {"4294967295", -1},
      {"2147483648", -2147483647 - 1},
      {"4294967296", std::nullopt},
      {"-2147483649", std::nullopt},
      {"+7", 7},
      {"-0", 0},
      {"1.0", std::nullopt},
      {" 12 ", 12},
      {"-", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_decimal_value(c.text), c.value) << c.text;
}

TEST(ReaderGroupValues, HexByteTexts) {
  struct Case {
    const char* text;
    std::vector<std::uint8_t> bytes;
  };
  // Digits are taken two at a time, and a pair with a bad digit is dropped whole: "4G41" loses
  // "4G" and gives 0x41. An odd last digit is dropped too, so "ABC" gives just 0xAB.
  const Case cases[] = {
      {"0aFf", {0x0A, 0xFF}},
      {"ABC", {0xAB}},
      {"zz10", {0x10}},
      {"4G41", {0x41}},
      {"A", {}},
      {"  4A  ", {0x4A}},
  };
  for (const Case& c : cases) {
    // The byte already in the buffer shows that the call appends and does not clear.
    std::vector<std::uint8_t> buffer{0x99};
    append_hex_bytes(buffer, c.text);
    std::vector<std::uint8_t> expected{0x99};
    expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(buffer, expected) << c.text;
  }
}

TEST(ReaderGroupValues, RawColourValues) {
  struct Case {
    std::uint32_t raw;
    CadColor color;
  };
  // The top byte picks the kind and the low bytes carry the index or the three colour channels.
  // With a top byte of zero the number is read plainly: 0 is by block, 7 an index, 256 by layer,
  // and 16711680, which is 0xFF0000, a true colour.
  const Case cases[] = {
      {0xC3000000u, CadColor::by_block()},
      {0xC3000005u, CadColor::index(5)},
      {0xC2123456u, CadColor::rgb(0x12, 0x34, 0x56)},
      {0xC5000001u, CadColor::rgb(0, 0, 1)},
      {0xC8000000u, CadColor::special()},
      {0xC0000007u, CadColor::by_layer()},
      {0xC1000007u, CadColor::by_block()},
      {7, CadColor::index(7)},
      {0, CadColor::by_block()},
      {256, CadColor::by_layer()},
      {16711680, CadColor::rgb(255, 0, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(color_from_raw_value(c.raw), c.color) << std::hex << c.raw;
}

TEST(ReaderGroupValues, TypedViewsOfPairs) {
  EXPECT_EQ(pair_as_real(pair_of(40, "2.5")), 2.5);
  EXPECT_EQ(pair_as_real(pair_of(70, "2")), std::nullopt);  // integer-typed
  EXPECT_EQ(pair_as_real(pair_of(1, "2.5")), std::nullopt);  // text
  EXPECT_EQ(pair_as_int16(pair_of(70, "-32768")), -32768);
  EXPECT_EQ(pair_as_int16(pair_of(70, "70000")), std::nullopt);
  // A boolean-typed group gives 0 or 1, so 5 becomes 1.
  EXPECT_EQ(pair_as_int16(pair_of(290, "5")), 1);
  EXPECT_EQ(pair_as_int16(pair_of(40, "1.0")), std::nullopt);
  EXPECT_EQ(pair_as_int32(pair_of(90, "70000")), 70000);
  // The group itself can hold 2147483648, but the value is one past the signed 32-bit maximum.
  EXPECT_EQ(pair_as_int32(pair_of(160, "2147483648")), std::nullopt);
  EXPECT_EQ(pair_as_int32(pair_of(290, "0")), 0);
  EXPECT_EQ(pair_as_handle(pair_of(5, " +1A ")), 0x1Au);
  // Unlike parse_hex_u64, this view tells a written 0 from a text that is no handle.
  EXPECT_EQ(pair_as_handle(pair_of(5, "0")), 0u);
  EXPECT_EQ(pair_as_handle(pair_of(5, "zz")), std::nullopt);
}

TEST(ReaderGroupValues, CommonGroupConversions) {
  EXPECT_EQ(line_weight_from_number(-1), LineWeight::by_layer());
  EXPECT_EQ(line_weight_from_number(-2), LineWeight::by_block());
  EXPECT_EQ(line_weight_from_number(-3), LineWeight::by_default());
  EXPECT_EQ(line_weight_from_number(-4), LineWeight::of(-4));
  EXPECT_EQ(line_weight_from_number(0), LineWeight::of(0));
  EXPECT_EQ(line_weight_from_number(211), LineWeight::of(211));

  EXPECT_EQ(true_color_from_raw_value(pair_of(420, "16711680")), CadColor::rgb(255, 0, 0));
  // Only the low three bytes count: 4294967295 is 0xFFFFFFFF, which gives 255 for each channel.
  EXPECT_EQ(true_color_from_raw_value(pair_of(420, "4294967295")), CadColor::rgb(255, 255, 255));
  EXPECT_EQ(true_color_from_raw_value(pair_of(420, "-1")), CadColor::rgb(255, 255, 255));
  EXPECT_EQ(true_color_from_raw_value(pair_of(420, "4294967296")), std::nullopt);
  EXPECT_EQ(true_color_from_raw_value(pair_of(290, "1")), std::nullopt);  // boolean-typed

  // The function takes a signed number; the cast lets the cases be written as unsigned hex.
  const auto transparency = [](std::uint32_t raw) { return transparency_from_raw_value(static_cast<std::int32_t>(raw)); };
  EXPECT_EQ(transparency(0x020000FFu), CadTransparency::value(0));
  EXPECT_EQ(transparency(0x02000000u), CadTransparency::value(255));
  // A value is stored inverted, as 255 minus the low byte: 255 - 16 = 239, or 0xEF.
  EXPECT_EQ(transparency(0x03000010u), CadTransparency::value(0xEF));
  // For the by-block and by-layer kinds the low byte is kept as it is, not inverted.
  EXPECT_EQ(transparency(0x01000007u), (CadTransparency{CadTransparency::Kind::ByBlock, 7}));
  EXPECT_EQ(transparency(0x05000010u), (CadTransparency{CadTransparency::Kind::ByLayer, 16}));
  EXPECT_EQ(transparency(0), CadTransparency::by_layer());
}

TEST(ReaderGroupValues, PointAssembly) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::int32_t, const char*>> pairs;
    std::optional<Vector3> point;
  };
  // A point needs X and Y, while a missing Z becomes 0. The first coordinate binds the accumulator
  // to its point: after 11 the pairs 10 and 20 are refused, and 21 gives the Y. An X that is no
  // number binds as well but leaves no value, so the later 11 is refused and no point results.
  const Case cases[] = {
      {"x and y", {{10, "1"}, {20, "2"}}, Vector3(1, 2, 0)},
      {"y and z only", {{20, "2"}, {30, "3"}}, std::nullopt},
      {"x and z only", {{10, "1"}, {30, "3"}}, std::nullopt},
      {"last x wins", {{10, "1"}, {10, "4"}, {20, "2"}, {30, "3"}}, Vector3(4, 2, 3)},
      {"other point refused", {{11, "9"}, {10, "1"}, {20, "2"}, {21, "8"}}, Vector3(9, 8, 0)},
      {"untyped x binds only", {{10, "abc"}, {20, "2"}, {11, "5"}}, std::nullopt},
      {"extended-data slot", {{1011, "1"}, {1021, "2"}, {1031, "3"}}, Vector3(1, 2, 3)},
  };
  for (const Case& c : cases) {
    // The binding lasts as long as the object, so each case needs a fresh one.
    PointAccumulator point;
    for (const auto& [code, text] : c.pairs) point.accept(pair_of(code, text));
    EXPECT_EQ(point.finish(), c.point) << c.name;
  }

  PointAccumulator point;
  EXPECT_FALSE(point.accept(pair_of(19, "1")));  // not a coordinate
  EXPECT_FALSE(point.bound());
  EXPECT_TRUE(point.accept(pair_of(10, "abc")));
  EXPECT_TRUE(point.bound());
  // 10 has bound the point, so 21, the Y of another point, is refused while 30, its own Z, is
  // taken.
  EXPECT_FALSE(point.accept(pair_of(21, "1")));
  EXPECT_TRUE(point.accept(pair_of(30, "1")));
}

}  // namespace
}  // namespace kestrand
