/*
 * Pins down how a DXF tag, a group code paired with a typed value, is classified, read, printed,
 * parsed and stored. The group code chooses a value kind and an integer width, while the value
 * itself gets its kind from the factory that builds it. The numeric readers as_int and as_real
 * convert between kinds and give zero for text that is no number. Below them, parse_dxf_decimal
 * still tells infinity, NaN and malformed text apart. The last tests cover the value's own
 * storage, which holds short text inline and longer text on the heap.
 */
#include "vorn/dxf/tag.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace vorn::dxf {
namespace {

// The two limits that as_int clamps to when a number does not fit.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// The value comes first in a DxfTag and the group code second. Code 1 lies within the text range 0
// to 9.
DxfTag text_tag(std::string text) { return DxfTag{DxfValue::from_text(std::move(text)), 1}; }

// Checks the ranges at their edges, where an off-by-one would show: 79 is still a 16-bit integer
// and 80 is already text, for example. Negative codes and codes above the last range fall back to
// Text.
TEST(DxfValueKind, FollowsGroupCodeRanges) {
  struct Case {
    std::int32_t code;
    DxfValueKind kind;
    // Bits64 doubles as the answer for kinds that are not Int, so the width tells something only
    // in the Int rows. Of those, just 160 and 169 are really 64 bits wide.
    DxfIntWidth width;
  };
  const Case cases[] = {
      {0, DxfValueKind::Text, DxfIntWidth::Bits64},     {9, DxfValueKind::Text, DxfIntWidth::Bits64},
      {10, DxfValueKind::Real, DxfIntWidth::Bits64},    {59, DxfValueKind::Real, DxfIntWidth::Bits64},
      {60, DxfValueKind::Int, DxfIntWidth::Bits16},     {79, DxfValueKind::Int, DxfIntWidth::Bits16},
      {80, DxfValueKind::Text, DxfIntWidth::Bits64},    {90, DxfValueKind::Int, DxfIntWidth::Bits32},
      {100, DxfValueKind::Text, DxfIntWidth::Bits64},   {110, DxfValueKind::Real, DxfIntWidth::Bits64},
      {150, DxfValueKind::Text, DxfIntWidth::Bits64},   {160, DxfValueKind::Int, DxfIntWidth::Bits64},
      {170, DxfValueKind::Int, DxfIntWidth::Bits16},    {180, DxfValueKind::Text, DxfIntWidth::Bits64},
      {210, DxfValueKind::Real, DxfIntWidth::Bits64},   {270, DxfValueKind::Int, DxfIntWidth::Bits16},
      {290, DxfValueKind::Bool, DxfIntWidth::Bits64},   {300, DxfValueKind::Text, DxfIntWidth::Bits64},
      {310, DxfValueKind::Hex, DxfIntWidth::Bits64},    {330, DxfValueKind::Text, DxfIntWidth::Bits64},
      {370, DxfValueKind::Int, DxfIntWidth::Bits16},    {390, DxfValueKind::Text, DxfIntWidth::Bits64},
      {400, DxfValueKind::Int, DxfIntWidth::Bits16},    {410, DxfValueKind::Text, DxfIntWidth::Bits64},
      {420, DxfValueKind::Int, DxfIntWidth::Bits32},    {430, DxfValueKind::Text, DxfIntWidth::Bits64},
      {440, DxfValueKind::Int, DxfIntWidth::Bits32},    {460, DxfValueKind::Real, DxfIntWidth::Bits64},
      {470, DxfValueKind::Text, DxfIntWidth::Bits64},   {1000, DxfValueKind::Text, DxfIntWidth::Bits64},
      {1004, DxfValueKind::Hex, DxfIntWidth::Bits64},   {1005, DxfValueKind::Text, DxfIntWidth::Bits64},
      {1010, DxfValueKind::Real, DxfIntWidth::Bits64},  {1060, DxfValueKind::Int, DxfIntWidth::Bits16},
      {1070, DxfValueKind::Int, DxfIntWidth::Bits16},   {1071, DxfValueKind::Int, DxfIntWidth::Bits32},
      {1072, DxfValueKind::Text, DxfIntWidth::Bits64},  {-1, DxfValueKind::Text, DxfIntWidth::Bits64},
      {-5000, DxfValueKind::Text, DxfIntWidth::Bits64}, {100000, DxfValueKind::Text, DxfIntWidth::Bits64},
      // The last code of every range and the first code after it.
      {89, DxfValueKind::Text, DxfIntWidth::Bits64},    {99, DxfValueKind::Int, DxfIntWidth::Bits32},
      {109, DxfValueKind::Text, DxfIntWidth::Bits64},   {149, DxfValueKind::Real, DxfIntWidth::Bits64},
      {159, DxfValueKind::Text, DxfIntWidth::Bits64},   {169, DxfValueKind::Int, DxfIntWidth::Bits64},
      {179, DxfValueKind::Int, DxfIntWidth::Bits16},    {209, DxfValueKind::Text, DxfIntWidth::Bits64},
      {239, DxfValueKind::Real, DxfIntWidth::Bits64},   {240, DxfValueKind::Text, DxfIntWidth::Bits64},
      {269, DxfValueKind::Text, DxfIntWidth::Bits64},   {280, DxfValueKind::Int, DxfIntWidth::Bits16},
      {289, DxfValueKind::Int, DxfIntWidth::Bits16},    {299, DxfValueKind::Bool, DxfIntWidth::Bits64},
      {309, DxfValueKind::Text, DxfIntWidth::Bits64},   {319, DxfValueKind::Hex, DxfIntWidth::Bits64},
      {320, DxfValueKind::Text, DxfIntWidth::Bits64},   {369, DxfValueKind::Text, DxfIntWidth::Bits64},
      {389, DxfValueKind::Int, DxfIntWidth::Bits16},    {399, DxfValueKind::Text, DxfIntWidth::Bits64},
      {409, DxfValueKind::Int, DxfIntWidth::Bits16},    {419, DxfValueKind::Text, DxfIntWidth::Bits64},
      {429, DxfValueKind::Int, DxfIntWidth::Bits32},    {439, DxfValueKind::Text, DxfIntWidth::Bits64},
      {459, DxfValueKind::Int, DxfIntWidth::Bits32},    {469, DxfValueKind::Real, DxfIntWidth::Bits64},
      {999, DxfValueKind::Text, DxfIntWidth::Bits64},   {1003, DxfValueKind::Text, DxfIntWidth::Bits64},
      {1009, DxfValueKind::Text, DxfIntWidth::Bits64},  {1059, DxfValueKind::Real, DxfIntWidth::Bits64},
      {1069, DxfValueKind::Int, DxfIntWidth::Bits16},
  };
  for (const auto& c : cases) {
    // The code is streamed into the message because a failure inside the loop would not otherwise
    // say which row broke.
    EXPECT_EQ(dxf_value_kind(c.code), c.kind) << c.code;
    EXPECT_EQ(dxf_int_width(c.code), c.width) << c.code;
  }
}

// Text is trimmed and must then be a number as a whole: "1,5" gives 0, not the leading 1.
// Fractions and exponents are accepted and cut toward zero, so "2.9" gives 2 and "1e3" gives 1000.
TEST(DxfTagAsInt, ReadsTextAndOtherKinds) {
  // Twenty nines make 10^20 - 1, beyond the 64-bit maximum of about 9.22 * 10^18, so the result
  // clamps to the limit of the matching sign.
  const std::string twenty_nines(20, '9');
  struct Case {
    std::string text;
    std::int64_t expected;
  };
  // The literal "\xC2\xA0" "5\t" is split because a hex escape takes every hex digit that follows,
  // and the 5 would become part of it.
  const Case cases[] = {
      {" 12 ", 12},       {"+7", 7},           {"-0", 0},      {"1e3", 1000},
      {"2.9", 2},         {"-2.9", -2},        {"abc", 0},     {"", 0},
      {"inf", 0},         {"nan", 0},          {"+", 0},       {twenty_nines, kMax},
      {"-" + twenty_nines, kMin}, {"\xC2\xA0" "5\t", 5}, {"1,5", 0},  {"0x10", 0},
      // Past 2^53 the exact parse keeps every digit that a double would round away.
      {"9007199254740993", 9007199254740993LL}, {"-9223372036854775807", kMin + 1},
      {" 9007199254740993\t", 9007199254740993LL},
  };
  for (const auto& c : cases) EXPECT_EQ(text_tag(c.text).as_int(), c.expected) << c.text;

  EXPECT_EQ((DxfTag{DxfValue::from_real(1e300), 10}.as_int()), kMax);
  EXPECT_EQ((DxfTag{DxfValue::from_real(-1e300), 10}.as_int()), kMin);
  // kMax is 2^63 - 1, which has no exact double and rounds up to 2^63. A check that only asks
  // whether the value is greater than kMax as a double would let 2^63 through to an undefined
  // cast.
  EXPECT_EQ((DxfTag{DxfValue::from_real(9223372036854775808.0), 10}.as_int()), kMax);  // 2^63
  // Cutting goes toward zero; rounding down would give -3.
  EXPECT_EQ((DxfTag{DxfValue::from_real(-2.5), 10}.as_int()), -2);
  // Hex data is not a number to the readers: "0A" gives 0, not 10.
  EXPECT_EQ((DxfTag{DxfValue::from_hex("0A"), 310}.as_int()), 0);
  EXPECT_EQ((DxfTag{DxfValue::from_bool(true), 290}.as_int()), 1);
  EXPECT_EQ((DxfTag{DxfValue::from_int(-42), 70}.as_int()), -42);
}

// Either side of the decimal point may be empty, but not both, and an exponent mark needs digits
// after it. One leading plus is allowed.
TEST(DxfTagAsReal, ReadsTextAndOtherKinds) {
  EXPECT_EQ(text_tag("1,5").as_real(), 0.0);
  EXPECT_EQ(text_tag(" 2.5 ").as_real(), 2.5);
  EXPECT_EQ(text_tag("+.5").as_real(), 0.5);
  EXPECT_EQ(text_tag("5.").as_real(), 5.0);
  EXPECT_EQ(text_tag(".").as_real(), 0.0);
  EXPECT_EQ(text_tag("1e").as_real(), 0.0);
  EXPECT_EQ(text_tag("+-1").as_real(), 0.0);
  // Overflow differs by reader: here it ends as 0.0, although parse_dxf_decimal gives infinity for
  // the same text and as_int clamps oversized values.
  EXPECT_EQ(text_tag("1e400").as_real(), 0.0);
  EXPECT_EQ(text_tag("-Infinity").as_real(), 0.0);
  EXPECT_EQ(text_tag("1 000").as_real(), 0.0);
  EXPECT_EQ((DxfTag{DxfValue::from_int(-3), 70}.as_real()), -3.0);
  EXPECT_EQ((DxfTag{DxfValue::from_bool(true), 290}.as_real()), 1.0);
  EXPECT_EQ((DxfTag{DxfValue::from_hex("FF"), 310}.as_real()), 0.0);
  // NaN never compares equal to anything, so this passes only if the NaN has been replaced by a
  // real zero.
  EXPECT_EQ((DxfTag{DxfValue::from_real(std::numeric_limits<double>::quiet_NaN()), 10}.as_real()), 0.0);
}

TEST(DxfTagText, FormatsEveryKind) {
  struct Case {
    double value;
    const char* text;
  };
  // Plain notation runs from 1e-10 up to just below 1e16, with scientific notation outside it.
  // There is always a digit after the point, and the digits are the fewest that read back as the
  // same double, so 1/3 stops after sixteen threes.
  const Case reals[] = {
      {5.0, "5.0"},
      {0.1, "0.1"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {1e16, "1.0E+16"},
      {9.99e15, "9990000000000000.0"},
      {1e15, "1000000000000000.0"},
      {1e-10, "0.0000000001"},
      {1e-11, "1.0E-11"},
      {1.5e-11, "1.5E-11"},
      {1e20, "1.0E+20"},
      {2.5e100, "2.5E+100"},
      {-1234.5678, "-1234.5678"},
      {1.0 / 3.0, "0.3333333333333333"},
      {std::numeric_limits<double>::infinity(), "0.0"},
  };
  for (const auto& c : reals) {
    EXPECT_EQ(format_dxf_real(c.value), c.text) << c.text;
  }
  EXPECT_EQ((DxfTag{DxfValue::from_real(5.0), 10}.text()), "5.0");
  EXPECT_EQ((DxfTag{DxfValue::from_int(-42), 70}.text()), "-42");
  EXPECT_EQ((DxfTag{DxfValue::from_int(0), 70}.text()), "0");
  EXPECT_EQ((DxfTag{DxfValue::from_bool(false), 290}.text()), "0");
  EXPECT_EQ((DxfTag{DxfValue::from_bool(true), 290}.text()), "1");
  // Hex digits keep the letter case they came in.
  EXPECT_EQ((DxfTag{DxfValue::from_hex("0a1B20"), 310}.text()), "0a1B20");
  // Printing does not trim; the numeric readers do that for themselves.
  EXPECT_EQ(text_tag("  untrimmed ").text(), "  untrimmed ");
}

// White space is matched as whole UTF-8 sequences, not byte by byte, and white space between other
// characters stays.
TEST(TrimText, RemovesUnicodeWhiteSpaceAtBothEnds) {
  EXPECT_EQ(trim_text(" \xC2\xA0 \xC2\xA0"), "");
  EXPECT_EQ(trim_text(" a\tb "), "a\tb");
  EXPECT_EQ(trim_text("\xE3\x80\x80x\xE2\x80\xA8"), "x");  // U+3000, U+2028
  EXPECT_EQ(trim_text("\x0B\x0C" "y\x85"), "y\x85");        // a lone byte 0x85 is not U+0085
  EXPECT_EQ(trim_text("z\xC2\x85"), "z");                    // U+0085
  EXPECT_EQ(trim_text("\xE2\x80\x8B" "k"), "\xE2\x80\x8B" "k");  // U+200B is not white space
  // Trimming the end alone keeps leading spaces, the same distinction is_dxf_keyword makes below
  // between "SECTION " and " SECTION".
  EXPECT_EQ(trim_text_end("  EOF \r"), "  EOF");
}

TEST(DxfTag, KeywordNeedsCodeZeroAndExactText) {
  EXPECT_TRUE(is_dxf_keyword(DxfTag{DxfValue::from_text("SECTION "), 0}, "SECTION"));
  EXPECT_FALSE(is_dxf_keyword(DxfTag{DxfValue::from_text(" SECTION"), 0}, "SECTION"));
  EXPECT_FALSE(is_dxf_keyword(DxfTag{DxfValue::from_text("section"), 0}, "SECTION"));
  EXPECT_FALSE(is_dxf_keyword(DxfTag{DxfValue::from_text("SECTION"), 1}, "SECTION"));
}

// A well-formed number outside the range of double still parses: to infinity when too large, to
// zero when too small, keeping its sign. An empty result is left for text that is no number.
TEST(ParseDxfDecimal, OutOfRangeTextsOverflowOrUnderflowByTheirSize) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string text;
    double expected;
  };
  // The exponent alone does not decide the direction. A 1 with 400 zeros and e-5 is 10^395 and
  // overflows despite its negative exponent, while 1000e-330 is 10^-327, below the smallest
  // double, and becomes zero. The twenty-digit exponent does not even fit a 64-bit integer.
  const Case cases[] = {
      {"1e400", kInf},       {"-1e400", -kInf},      {"0.001e400", kInf},         {"-0.001e400", -kInf},
      {"1" + std::string(400, '0') + "e-5", kInf}, {"1e-400", 0.0}, {"-1e-400", -0.0},
      {"1000e-330", 0.0},    {"-000.0001e-330", -0.0}, {"5e+99999999999999999999", kInf},
      // Leading zeros only place the first significant digit: 10^-1001 * 10^600.
      {"0." + std::string(1000, '0') + "1e600", 0.0}, {"-0." + std::string(1000, '0') + "1e600", -0.0},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_dxf_decimal(c.text);
    // Must stop the test here, since reading an empty optional below is undefined.
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, c.expected) << c.text;
    // -0.0 equals 0.0, so the comparison above cannot see a lost sign.
    EXPECT_EQ(std::signbit(*parsed), std::signbit(c.expected)) << c.text;
  }
  // Only the bare words read as non-finite values: "nan(...)" is no decimal number.
  EXPECT_TRUE(std::isnan(*parse_dxf_decimal("NaN")));
  EXPECT_EQ(*parse_dxf_decimal("-INFINITY"), -kInf);
  // std::from_chars takes the forms with parentheses as NaN, so the parser has to turn them away
  // itself.
  EXPECT_EQ(parse_dxf_decimal("nan(1)"), std::nullopt);
  EXPECT_EQ(parse_dxf_decimal("nan()"), std::nullopt);
  // A real group holds 0.0 for an overflow, whatever its sign.
  EXPECT_EQ(DxfValue::from_real(*parse_dxf_decimal("-0.001e400")).text(), "0.0");
}

}  // namespace
}  // namespace vorn::dxf

namespace vorn::dxf {
namespace {

// Walks one value through the changes between inline and heap storage, where a stale pointer or a
// double release would show. heap_value is read again near the end, so moving from its copy must
// leave it intact.
TEST(DxfValue, CopiesMovesAndReassignsShortAndLongText) {
  const std::string long_text(100, 'L');
  DxfValue inline_value = DxfValue::from_text("short");
  DxfValue heap_value = DxfValue::from_text(long_text);
  DxfValue copy = heap_value;
  EXPECT_EQ(copy.stored_text(), long_text);
  DxfValue moved = std::move(copy);
  EXPECT_EQ(moved.stored_text(), long_text);
  copy = inline_value;  // assigning into a moved-from value
  EXPECT_EQ(copy.stored_text(), "short");
  moved = inline_value;  // heap replaced by inline text
  EXPECT_EQ(moved.stored_text(), "short");
  moved = heap_value;
  moved = moved;  // self-assignment keeps the value
  EXPECT_EQ(moved.stored_text(), long_text);
  // Assigning a value's own text (or a fragment of it) to itself.
  moved.assign_text(moved.stored_text().substr(10, 50));
  // The source characters belong to the value being overwritten, so they must be copied before the
  // old storage goes. Fifty bytes still need the heap; the five bytes of the next call fit inline.
  EXPECT_EQ(moved.stored_text(), std::string(50, 'L'));
  moved.assign_text(moved.stored_text().substr(1, 5));
  EXPECT_EQ(moved.stored_text(), "LLLLL");
  moved.assign_real(2.5);
  EXPECT_EQ(moved.kind(), DxfValueKind::Real);
  // stored_text gives only held characters and is empty for a number, whereas text would format it
  // as "2.5".
  EXPECT_EQ(moved.stored_text(), "");
  EXPECT_EQ(moved.real_value(), 2.5);
  // Text of exactly the inline size and one byte more.
  const std::string edge(22, 'e'), over(23, 'o');
  EXPECT_EQ(DxfValue::from_text(edge).stored_text(), edge);
  EXPECT_EQ(DxfValue::from_hex(over).stored_text(), over);
  EXPECT_EQ(DxfValue::from_hex(over).kind(), DxfValueKind::Hex);
  // Equality covers the kind as well as the characters.
  EXPECT_NE(DxfValue::from_hex("AB"), DxfValue::from_text("AB"));
  // The explicit length 3 keeps the NUL and the b; the literal alone would end at the NUL. The
  // value must likewise store a length instead of searching for a terminator.
  std::string with_nul("a\0b", 3);
  EXPECT_EQ(DxfValue::from_text(with_nul).stored_text(), with_nul);
}

// The texts sit where a shortcut could go wrong: integers around 2^53, where doubles stop holding
// every whole number, 17 or more significant digits, many leading zeros, a bare point at either
// end, and the smallest normal double.
TEST(ParseDxfDecimal, QuickPathAgreesWithTheGeneralParse) {
  // Plain decimals take a shortcut; it must give the same doubles as from_chars.
  const char* texts[] = {"0",          "-0",          "0.1",           "123.456789",   "-9999.999999",
                         "0.30000000000000004",       "9007199254740993", "9007199254740992.5",
                         "1234567890123456789",       "0.0000000000000000000001", "5.", "-.5",
                         "00000000000000000000001.5", "3.141592653589793", "1e5", "2.2250738585072014e-308"};
  for (const char* text : texts) {
    const std::string_view view(text);
    double expected = 0.0;
    const char* begin = view.data();
    // The result code can be ignored because every listed text is well formed, in range and free
    // of a leading plus, which from_chars would refuse.
    std::from_chars(begin, begin + view.size(), expected);
    const auto parsed = parse_dxf_decimal(view);
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_EQ(*parsed, expected) << text;
    // Needed for "-0", whose sign the equality check cannot see.
    EXPECT_EQ(std::signbit(*parsed), std::signbit(expected)) << text;
  }
}

}  // namespace
}  // namespace vorn::dxf
