// Header variables: name normalisation, conversions and the default sets.
#include "vorn/doc/header_vars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorn::doc {
namespace {

TEST(HeaderVars, NamesIgnoreDollarsAndAsciiCase) {
  HeaderVars vars;
  vars.set("CLAYER", HeaderValue::text("Walls"));
  for (const char* name : {"$$clayer", "clayer", "CLAYER", "$Clayer"}) {
    ASSERT_NE(vars.get(name), nullptr) << name;
    EXPECT_EQ(*vars.get(name)->as_text_ptr(), "Walls") << name;
  }
  vars.set("$ltscale", HeaderValue::real(2.0));
  vars.set("LTSCALE", HeaderValue::real(3.0));
  EXPECT_EQ(vars.size(), 2u);
  EXPECT_EQ(*vars.get("LTSCALE")->as_real_ptr(), 3.0);
  EXPECT_EQ(vars.entries().begin()->first, "CLAYER");
  vars.set("$$$", HeaderValue::integer(1));
  EXPECT_NE(vars.get(""), nullptr);
}

TEST(HeaderVars, NonAsciiLettersAreNotFolded) {
  HeaderVars vars;
  vars.set("\xC3\xA4x", HeaderValue::integer(1));  // lower-case a-umlaut
  vars.set("\xC3\x84x", HeaderValue::integer(2));  // upper-case A-umlaut
  EXPECT_EQ(vars.size(), 2u);
  EXPECT_EQ(vars.get_int_or("\xC3\xA4X", 0), 1);
}

TEST(HeaderValue, AsIntTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    HeaderValue value;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {HeaderValue::integer(-9), -9},
      {HeaderValue::real(2.5), 3},
      {HeaderValue::real(-2.5), -3},
      {HeaderValue::real(1e300), std::numeric_limits<std::int64_t>::max()},
      {HeaderValue::real(-1e300), std::numeric_limits<std::int64_t>::min()},
      {HeaderValue::real(nan), std::nullopt},
      {HeaderValue::real(INFINITY), std::nullopt},
      {HeaderValue::text("  42 "), 42},
      {HeaderValue::text("+7"), 7},
      {HeaderValue::text("-7"), -7},
      {HeaderValue::text("\xE3\x80\x80"
                         "5\t"),
       5},  // ideographic space
      {HeaderValue::text("4.2"), std::nullopt},
      {HeaderValue::text(""), std::nullopt},
      {HeaderValue::text("+"), std::nullopt},
      {HeaderValue::text("-"), std::nullopt},
      {HeaderValue::text("1 2"), std::nullopt},
      {HeaderValue::text("1e3"), std::nullopt},
      {HeaderValue::text("9223372036854775807"), std::numeric_limits<std::int64_t>::max()},
      {HeaderValue::text("-9223372036854775808"), std::numeric_limits<std::int64_t>::min()},
      {HeaderValue::text("9223372036854775808"), std::nullopt},
      {HeaderValue::point(1, 2, 3), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.as_int(), c.expected);
  }
}

TEST(HeaderVars, GetRealOrTable) {
  struct Case {
    HeaderValue value;
    double expected;
  };
  const Case cases[] = {
      {HeaderValue::text("1e400"), -1.0},
      {HeaderValue::text("nan"), -1.0},
      {HeaderValue::text("INF"), -1.0},
      {HeaderValue::text(" 2.5 "), 2.5},
      {HeaderValue::text("-1E2"), -100.0},
      {HeaderValue::text("abc"), -1.0},
      {HeaderValue::text("0x10"), -1.0},
      {HeaderValue::text("1e-400"), 0.0},
      {HeaderValue::text("0." + std::string(400, '0') + "1"), 0.0},
      {HeaderValue::text("1" + std::string(400, '0')), -1.0},
      {HeaderValue::text("+.5"), 0.5},
      {HeaderValue::text("5."), 5.0},
      {HeaderValue::text("."), -1.0},
      {HeaderValue::text("1e"), -1.0},
      {HeaderValue::integer(3), 3.0},
      {HeaderValue::real(std::numeric_limits<double>::quiet_NaN()), -1.0},
      {HeaderValue::point(1, 2, 3), -1.0},
  };
  for (const Case& c : cases) {
    HeaderVars vars;
    vars.set("X", c.value);
    EXPECT_EQ(vars.get_real_or("x", -1.0), c.expected);
  }
  EXPECT_EQ(HeaderVars{}.get_real_or("MISSING", 7.0), 7.0);
}

TEST(HeaderVars, GetIntOrFallsBack) {
  HeaderVars vars;
  vars.set("A", HeaderValue::real(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(vars.get_int_or("A", 11), 11);
  EXPECT_EQ(vars.get_int_or("B", 12), 12);
}

TEST(HeaderVars, DefaultSets) {
  const HeaderVars base = HeaderVars::base_defaults();
  EXPECT_EQ(base.size(), 33u);
  const HeaderVars metric = HeaderVars::metric_defaults();
  const HeaderVars imperial = HeaderVars::imperial_defaults();
  for (const auto& [name, value] : base) {
    ASSERT_NE(metric.get(name), nullptr) << name;
    ASSERT_NE(imperial.get(name), nullptr) << name;
  }
  EXPECT_EQ(metric.size(), 33u + 7u);
  EXPECT_EQ(imperial.size(), 33u + 9u);
  EXPECT_EQ(metric.get("CHAMFERA"), nullptr);
  ASSERT_NE(imperial.get("CHAMFERA"), nullptr);
  EXPECT_EQ(*imperial.get("CHAMFERA"), HeaderValue::real(0.0));
  EXPECT_EQ(*metric.get("INSUNITS"), HeaderValue::integer(4));
  EXPECT_EQ(*imperial.get("INSUNITS"), HeaderValue::integer(1));
  EXPECT_EQ(*metric.get("LIMMAX"), HeaderValue::point(420, 297, 0));
  EXPECT_EQ(*imperial.get("LIMMAX"), HeaderValue::point(12, 9, 0));
  EXPECT_EQ(*base.get("CECOLOR"), HeaderValue::integer(256));
  EXPECT_EQ(*base.get("CANNOSCALE"), HeaderValue::text("1:1"));
  EXPECT_EQ(*base.get("SNAPUNIT"), HeaderValue::point(0.5, 0.5, 0));
}

}  // namespace
}  // namespace vorn::doc
