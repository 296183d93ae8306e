// Whole-text integer and real parsing.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <limits>
#include <optional>

#include "vorn/base/numbers.h"

namespace vorn {
namespace {

TEST(Numbers, Integers) {
  struct Case {
    std::string_view text;
    std::optional<std::int64_t> value;
  };
  const Case cases[] = {
      {"0", 0},
      {"+42", 42},
      {"-7", -7},
      {"0009", 9},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", {}},
      {"", {}},
      {"+", {}},
      {"-", {}},
      {"+-1", {}},
      {" 1", {}},
      {"1 ", {}},
      {"1.0", {}},
      {"0x10", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_int64(c.text), c.value) << c.text;
  EXPECT_EQ(parse_int32("2147483647"), 2147483647);
  EXPECT_EQ(parse_int32("2147483648"), std::nullopt);
  EXPECT_EQ(parse_uint64("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(parse_uint64("-1"), std::nullopt);
  EXPECT_EQ(parse_uint64("+1"), 1u);
}

TEST(Numbers, HexadecimalHandles) {
  EXPECT_EQ(parse_hex_uint64("1F"), 0x1Fu);
  EXPECT_EQ(parse_hex_uint64("+a0"), 0xA0u);
  EXPECT_EQ(parse_hex_uint64("FFFFFFFFFFFFFFFF"), UINT64_MAX);
  EXPECT_EQ(parse_hex_uint64("0000000000000000001"), 1u);  // leading zeros do not overflow
  for (const char* bad : {"", "+", "-1", "1G", "0x1F", " 1F", "10000000000000000", "++1"})
    EXPECT_EQ(parse_hex_uint64(bad), std::nullopt) << bad;
}

TEST(Numbers, Reals) {
  struct Case {
    std::string_view text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"1", 1.0},
      {"-2.5", -2.5},
      {"+.5", 0.5},
      {"5.", 5.0},
      {"1e3", 1000.0},
      {"1E-3", 0.001},
      {"-0", -0.0},
      {"1e400", std::numeric_limits<double>::infinity()},
      {"-1e400", -std::numeric_limits<double>::infinity()},
      {"1e-400", 0.0},
      {"0e999999", 0.0},
      {"", {}},
      {".", {}},
      {"e5", {}},
      {"1e", {}},
      {"1e+", {}},
      {"--1", {}},
      {"+-1", {}},
      {" 1", {}},
      {"1 ", {}},
      {"0x1p3", {}},
      {"inf", {}},
      {"nan", {}},
      {"1,5", {}},
  };
  for (const Case& c : cases) {
    const auto got = parse_real(c.text);
    ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(*got, *c.value) << c.text;
      EXPECT_EQ(std::signbit(*got), std::signbit(*c.value)) << c.text;
    }
  }
}

// The quick path for plain decimals gives the correctly rounded value that
// from_chars gives, and leaves every other form to the full parser.
TEST(Numbers, PlainDecimalsMatchTheFullParser) {
  const auto full = [](std::string_view text) {
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
  };
  const std::string_view exact_cases[] = {
      "0.000000", "-0.0", "100.0", "2.500000", "0.1", "0.3", "123456.789", "9007199254740992",
      "-900719925474.0992", "0.1234567890123456", ".0000000000000000001", "5.", ".5",
  };
  for (const std::string_view text : exact_cases) {
    const auto quick = parse_plain_decimal(text);
    ASSERT_TRUE(quick.has_value()) << text;
    EXPECT_EQ(*quick, full(text)) << text;
    EXPECT_EQ(std::signbit(*quick), std::signbit(full(text))) << text;
  }
  // Beyond 2^53, more than 19 digits, a fraction of 23 digits, a '+', an
  // exponent or a lone point are left to the full parser.
  for (const std::string_view text : {"9007199254740993", "12345678901234567890", "0.00000000000000000000001",
                                      "+1", "1e3", ".", "-", "", "1.2.3", "0x10"}) {
    EXPECT_EQ(parse_plain_decimal(text), std::nullopt) << text;
  }
  // Decimals with six fraction digits, as drawings write coordinates.
  for (int i = -200000; i <= 200000; i += 7) {
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, i * 0.013, std::chars_format::fixed, 6);
    const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
    ASSERT_EQ(parse_real(text), full(text)) << text;
  }
}

// A value beyond the range of a double overflows or underflows by the
// position of its first non-zero digit and its exponent, whatever zeros lead
// the digits.
TEST(Numbers, OutOfRangeRealsGoByTheirMagnitude) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const std::string zeros(400, '0');
  struct Case {
    std::string text;
    double value;
  };
  const Case cases[] = {
      {zeros + "1e-330", 0.0},               // 1e-330
      {zeros + "1e310", inf},                // 1e310
      {"1" + zeros + "e-90", inf},           // 1e310
      {"-1" + zeros + "e-730", -0.0},        // -1e-330
      {"0." + zeros + "1e710", inf},         // 1e309
      {"0." + zeros + "1e-0", 0.0},          // 1e-401
      {"0." + zeros + "1e+70", 0.0},         // 1e-331
      {"0000.0001e-330", 0.0},               // 1e-334
      {"0000.0001e400", inf},                // 1e396
      {"00001000e306", inf},                 // 1e309
      {"00001000e-330", 0.0},                // 1e-327
      // Exponents of thirty digits, far past any integer type.
      {"1e" + std::string(30, '9'), inf},
      {"1e-" + std::string(30, '9'), 0.0},
      {"-0.5e+" + std::string(30, '7'), -inf},
  };
  for (const Case& c : cases) {
    const auto got = parse_real(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_EQ(*got, c.value) << c.text.substr(0, 12) << "... " << c.text.size();
    EXPECT_EQ(std::signbit(*got), std::signbit(c.value)) << c.text.substr(0, 12);
  }
}

// The shortest text that reads back as the same double: as many digits as it
// takes and no more, and the shorter of the fixed and the exponent forms.
TEST(Numbers, ShortestRealText) {
  struct Case {
    double value;
    std::string_view text;
  };
  const Case cases[] = {
      {0.1, "0.1"},        {1.0 / 3.0, "0.3333333333333333"}, {2.0 / 3.0, "0.6666666666666666"},
      {100.0, "100"},      {-0.0, "-0"},                       {2.5e-7, "2.5e-07"},
      {1e21, "1e+21"},     {0.1 + 0.2, "0.30000000000000004"}, {123456.789, "123456.789"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shortest_real_text(c.value), c.text) << c.text;
    EXPECT_EQ(parse_real(shortest_real_text(c.value)), c.value) << c.text;
  }
}

TEST(Numbers, RealWordsAndFiniteOnly) {
  const RealSyntax words{.words = true};
  EXPECT_EQ(parse_real("-Infinity", words), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(parse_real("INF", words), std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(*parse_real("NaN", words)));
  EXPECT_FALSE(std::signbit(*parse_real("-nan", words)));
  EXPECT_EQ(parse_real("nan(1)", words), std::nullopt);
  const RealSyntax finite{.words = true, .finite_only = true};
  EXPECT_EQ(parse_real("inf", finite), std::nullopt);
  EXPECT_EQ(parse_real("1e400", finite), std::nullopt);
  EXPECT_EQ(parse_real("1e-400", finite), 0.0);
}

}  // namespace
}  // namespace vorn
