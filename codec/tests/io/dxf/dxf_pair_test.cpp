/*
 * Pins how a DXF group code and its text line become a typed pair. The code alone picks the kind
 * of value; the parser then reads the trimmed text as that kind, and text that does not fit leaves
 * the value empty while the pair still keeps its code and raw text. Further tests cover the table
 * of listed codes, handles read from a finished pair, the plain integer parsers, and the split of
 * point codes into an axis and a slot. The tests share no state.
 */
#include "io/dxf/dxf_pair.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrand {
namespace {

// The cases sit at range edges and at exceptions inside a range: 79 is still an Int16 but 80 falls
// in a gap, and 1004 and 1005 differ from the strings on either side of them.
TEST(GroupValueKind, KindsByCodeRange) {
  struct Case {
    std::int32_t code;
    GroupValueKind kind;
  };
  const Case cases[] = {
      {0, GroupValueKind::String},     {9, GroupValueKind::String},     {10, GroupValueKind::Double},
      {38, GroupValueKind::Double},    {39, GroupValueKind::Double},    {59, GroupValueKind::Double},
      {60, GroupValueKind::Int16},     {79, GroupValueKind::Int16},     {80, GroupValueKind::Unknown},
      {90, GroupValueKind::Int32},     {100, GroupValueKind::String},   {110, GroupValueKind::Double},
      {160, GroupValueKind::Int64},    {170, GroupValueKind::Int16},    {210, GroupValueKind::Double},
      {240, GroupValueKind::Unknown},  {270, GroupValueKind::Int16},    {280, GroupValueKind::Int8},
      {290, GroupValueKind::Bool},     {300, GroupValueKind::String},   {310, GroupValueKind::Binary},
      {320, GroupValueKind::Handle},   {369, GroupValueKind::Handle},   {370, GroupValueKind::Int16},
      {390, GroupValueKind::Handle},   {400, GroupValueKind::Int16},    {410, GroupValueKind::String},
      {420, GroupValueKind::Int32},    {430, GroupValueKind::String},   {440, GroupValueKind::Int32},
      {460, GroupValueKind::Double},   {470, GroupValueKind::String},   {480, GroupValueKind::Handle},
      {481, GroupValueKind::Handle},   {482, GroupValueKind::Unknown},  {999, GroupValueKind::String},
      {1000, GroupValueKind::String},  {1003, GroupValueKind::String},  {1004, GroupValueKind::Binary},
      {1005, GroupValueKind::Handle},  {1009, GroupValueKind::String},  {1010, GroupValueKind::Double},
      {1059, GroupValueKind::Double},  {1070, GroupValueKind::Int16},   {1071, GroupValueKind::Int32},
      {1072, GroupValueKind::Unknown}, {-1, GroupValueKind::Unknown},   {-5, GroupValueKind::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(group_value_kind(c.code), c.kind) << c.code;
}

// A listed code comes back unchanged, an unlisted one as the marker -9999.
TEST(GroupValueKind, ListedCodes) {
  for (const std::int32_t code : {-7, 4, 19, 1006, 1072}) EXPECT_EQ(listed_group_code(code), -9999) << code;
  for (const std::int32_t code : {-6, 0, 999, 1032, 1071}) EXPECT_EQ(listed_group_code(code), code) << code;
  int listed = 0;
  // The marker lies outside the scanned range, so it can't equal the code and only listed codes
  // are counted. The total notices an entry added or lost that the samples above don't name, so a
  // change to the table has to update it.
  for (std::int32_t code = -100; code < 2000; ++code) listed += listed_group_code(code) == code;
  EXPECT_EQ(listed, 304);
}

TEST(ParseGroupValue, TypesTheValueAndKeepsTheText) {
  struct Case {
    std::int32_t code;
    const char* text;
    PairValue::Tag tag;
    double number;  // the Int or Double value, or the Bool as 0/1
  };
  // Rows tagged None don't use their number. The first 160 text is past the 64-bit maximum
  // 9223372036854775807. A 290 value is read as a 32-bit integer and any nonzero result is true,
  // so -5 gives true but 3000000000 gives no value. Reals don't fail on range: 1e400 becomes
  // infinity and 1e-400 becomes zero.
  const Case cases[] = {
      {70, " 42 ", PairValue::Tag::Int, 42},
      {70, "70000", PairValue::Tag::Int, 70000},  // no narrowing here
      {70, "7\xE3\x80\x80", PairValue::Tag::Int, 7},  // an ideographic space at the end only
      {70, "\t7\xC2\x85", PairValue::Tag::Int, 7},     // a tab before, U+0085 after
      {90, "+", PairValue::Tag::None, 0},
      {90, "-0", PairValue::Tag::Int, 0},
      {90, "+17", PairValue::Tag::Int, 17},
      {90, "1.5", PairValue::Tag::None, 0},
      {160, "12345678901234567890", PairValue::Tag::None, 0},
      {160, "-9223372036854775808", PairValue::Tag::Int, -9223372036854775808.0},
      {290, "0", PairValue::Tag::Bool, 0},
      {290, "-5", PairValue::Tag::Bool, 1},
      {290, "2", PairValue::Tag::Bool, 1},
      {290, "3000000000", PairValue::Tag::None, 0},
      {290, "true", PairValue::Tag::None, 0},
      {10, "1.5", PairValue::Tag::Double, 1.5},
      {10, " -.5e2\t", PairValue::Tag::Double, -50},
      {10, "5.", PairValue::Tag::Double, 5},
      {10, "+1E-3", PairValue::Tag::Double, 0.001},
      {10, "1e400", PairValue::Tag::Double, HUGE_VAL},
      {10, "-1e400", PairValue::Tag::Double, -HUGE_VAL},
      {10, "1e-400", PairValue::Tag::Double, 0},
      {10, "Infinity", PairValue::Tag::Double, HUGE_VAL},
      {10, "0x10", PairValue::Tag::None, 0},
      {10, ".", PairValue::Tag::None, 0},
      {10, "1e", PairValue::Tag::None, 0},
      {10, "1,5", PairValue::Tag::None, 0},
      {1, "42", PairValue::Tag::None, 0},
      {5, "1F", PairValue::Tag::None, 0},
  };
  for (const Case& c : cases) {
    const DxfPair pair = parse_group_value(c.code, c.text);
    // The text is compared untrimmed: " 42 " parses as 42 but keeps both blanks.
    EXPECT_EQ(pair.text, c.text);
    EXPECT_EQ(pair.code, c.code);
    // A wrong tag has to stop the test here, because the branches below dereference the optional
    // that belongs to the expected tag.
    ASSERT_EQ(pair.value.tag, c.tag) << c.code << " '" << c.text << "'";
    if (c.tag == PairValue::Tag::Int) {
      // Comparing as double is exact for these rows: the widest value, -9223372036854775808, is a
      // power of two. An integer such as 9223372036854775807 would round and need its own check.
      EXPECT_EQ(static_cast<double>(*pair.value.as_int()), c.number) << c.text;
    }
    if (c.tag == PairValue::Tag::Double) {
      EXPECT_EQ(*pair.value.as_double(), c.number) << c.text;
    }
    if (c.tag == PairValue::Tag::Bool) {
      EXPECT_EQ(*pair.value.as_bool(), c.number != 0) << c.text;
    }
  }
  // NaN is unequal even to itself, so it can't be a row of the table.
  EXPECT_TRUE(std::isnan(*parse_group_value(40, "nan").value.as_double()));
  // Unicode white space around a number is trimmed for parsing only.
  const DxfPair spaced = parse_group_value(70, "\xC2\xA0" "7\xE3\x80\x80");
  EXPECT_EQ(spaced.value.as_int(), 7);
  // The literal is split because a hex escape takes in every hex digit that follows: without the
  // break, \xA0 and 7 would merge into one escape too large for a char.
  EXPECT_EQ(spaced.text, "\xC2\xA0" "7\xE3\x80\x80");
}

TEST(ParseGroupValue, CheckedCode) {
  EXPECT_EQ(parse_group_value(1032, "1").checked_code, 1032);
  EXPECT_EQ(parse_group_value(1032, "1").value.as_double(), 1.0);
  // An unlisted code still yields a pair; only its checked code turns into the marker.
  EXPECT_EQ(parse_group_value(19, "1").checked_code, -9999);
  // A pair built from a ready value has its code checked in the same way as a parsed one.
  EXPECT_EQ(make_pair(40, "2.0", PairValue::from_double(2)).checked_code, 40);
}

// Parsing under code 5 leaves the value empty, so the handle is worked out from the text: 1F is 1
// * 16 + 15 = 31.
TEST(PairHandleValue, HexadecimalRules) {
  const auto handle = [](const char* text) { return pair_handle_value(parse_group_value(5, text)); };
  EXPECT_EQ(handle("+1F"), 31u);
  EXPECT_EQ(handle("00000000000000001F"), 31u);
  EXPECT_EQ(handle(" 1a "), 26u);
  // The limit is on the value, not on the digit count: sixteen F digits just fill 64 bits, one
  // more significant digit overflows to no value, and leading zeros cost nothing.
  EXPECT_EQ(handle("FFFFFFFFFFFFFFFF"), 0xFFFFFFFFFFFFFFFFu);
  EXPECT_EQ(handle("1FFFFFFFFFFFFFFFF"), std::nullopt);
  EXPECT_EQ(handle("1G"), std::nullopt);
  EXPECT_EQ(handle("-1F"), std::nullopt);
  EXPECT_EQ(handle("+"), std::nullopt);
  EXPECT_EQ(handle(""), std::nullopt);
}

TEST(NumberParsers, UnsignedAndInt32) {
  EXPECT_EQ(parse_unsigned_value("+18446744073709551615"), 18446744073709551615u);
  EXPECT_EQ(parse_unsigned_value("-1"), std::nullopt);
  EXPECT_EQ(parse_unsigned_value("18446744073709551616"), std::nullopt);
  // Written as a subtraction because 2147483648 doesn't fit an int, so negating that literal would
  // give a wider type.
  EXPECT_EQ(parse_int32_value(" -2147483648 "), -2147483647 - 1);
  EXPECT_EQ(parse_int32_value("2147483648"), std::nullopt);
  EXPECT_EQ(parse_int32_value("-"), std::nullopt);
  EXPECT_EQ(parse_int32_value("007"), 7);
}

// Y codes lie 10 and Z codes 20 above the X code of the same point, so 122 and 132 both go back to
// 112 and share slot 12. The slot ranges 0 to 8, 10 to 12, 21 to 24 and 100 to 103 don't overlap,
// which keeps points of different code families apart.
TEST(CoordinateCodes, AxisAndPointSlot) {
  struct Case {
    std::int32_t code;
    std::optional<PointAxis> axis;
    std::optional<std::uint8_t> slot;
  };
  const Case cases[] = {
      {10, PointAxis::X, 0},    {20, PointAxis::Y, 0},    {30, PointAxis::Z, 0},    {18, PointAxis::X, 8},
      {38, PointAxis::Z, 8},    {19, {}, {}},             {29, {}, {}},             {39, {}, {}},
      {110, PointAxis::X, 10},  {122, PointAxis::Y, 12},  {132, PointAxis::Z, 12},  {113, {}, {}},
      {210, PointAxis::X, 21},  {223, PointAxis::Y, 24},  {233, PointAxis::Z, 24},  {214, {}, {}},
      {213, PointAxis::X, 24},  {212, PointAxis::X, 23},  {221, PointAxis::Y, 22},  {234, {}, {}},
      {1010, PointAxis::X, 100}, {1023, PointAxis::Y, 103}, {1031, PointAxis::Z, 101}, {1014, {}, {}},
      {1013, PointAxis::X, 103}, {1030, PointAxis::Z, 100}, {1033, PointAxis::Z, 103}, {1034, {}, {}},
      {111, PointAxis::X, 11},  {130, PointAxis::Z, 10},  {37, PointAxis::Z, 7},    {28, PointAxis::Y, 8},
  };
  for (const Case& c : cases) {
    // Axis and slot must agree on which codes are coordinates: in the table both are set or both
    // are empty.
    EXPECT_EQ(coordinate_axis_of_code(c.code), c.axis) << c.code;
    EXPECT_EQ(point_index_of_code(c.code), c.slot) << c.code;
  }
}

}  // namespace
}  // namespace kestrand
