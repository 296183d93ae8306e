// Whole-text integer and real parsing.
#include <gtest/gtest.h>

#include <cmath>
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
