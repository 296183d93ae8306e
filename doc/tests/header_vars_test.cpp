// Header variables: name normalisation, conversions and the default sets.
#include "vorn/doc/header_vars.h"

#include <gtest/gtest.h>

#include <optional>

#include <cmath>
#include <limits>

namespace vorn::doc {
namespace {

// Checks the header variable store, which maps normalised names to typed values, together with the
// lenient number conversions and the default sets for new drawings. Names lose their leading
// dollars and have ASCII letters upper-cased both on set and on get, so different spellings reach
// one entry. HeaderValue::as_int and get_real_or turn stored reals and text into numbers; when
// that fails, the first gives no value and the second gives the caller's fallback. The metric and
// imperial sets hold all the base variables plus their own unit-dependent ones.
TEST(HeaderVars, NamesIgnoreDollarsAndAsciiCase) {
  HeaderVars vars;
  vars.set("CLAYER", HeaderValue::text("Walls"));
  for (const char* name : {"$$clayer", "clayer", "CLAYER", "$Clayer"}) {
    ASSERT_NE(vars.get(name), nullptr) << name;
    EXPECT_EQ(*vars.get(name)->as_text_ptr(), "Walls") << name;
  }
  vars.set("$ltscale", HeaderValue::real(2.0));
  vars.set("LTSCALE", HeaderValue::real(3.0));
  // Both spellings of LTSCALE share one entry and the second set replaced its value, so the
  // entries are CLAYER and LTSCALE.
  EXPECT_EQ(vars.size(), 2u);
  EXPECT_EQ(*vars.get("LTSCALE")->as_real_ptr(), 3.0);
  EXPECT_EQ(vars.entries().begin()->first, "CLAYER");
  // A name made up of dollars alone normalises to the empty string, which is a valid key.
  vars.set("$$$", HeaderValue::integer(1));
  EXPECT_NE(vars.get(""), nullptr);
}

TEST(HeaderVars, NonAsciiLettersAreNotFolded) {
  HeaderVars vars;
  vars.set("\xC3\xA4x", HeaderValue::integer(1));  // lower-case a-umlaut
  vars.set("\xC3\x84x", HeaderValue::integer(2));  // upper-case A-umlaut
  EXPECT_EQ(vars.size(), 2u);
  // The lookup folds the trailing X but leaves the two umlaut bytes as they are, so it finds the
  // lower-case entry and not the other one.
  EXPECT_EQ(vars.get_int_or("\xC3\xA4X", 0), 1);
}

TEST(HeaderValue, AsIntTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    HeaderValue value;
    std::optional<std::int64_t> expected;
  };
  // Reals round half away from zero, 2.5 to 3 and -2.5 to -3, and finite ones out of range are
  // clamped to the nearest limit. Text is stricter: it must be a whole integer after trimming, and
  // one past the limit gives no value instead of being clamped. The ideographic space literal is
  // split in two because a hex escape takes in all the hex digits that follow, so a "5" in the
  // same literal would become part of it.
  const Case cases[] = {
      {HeaderValue::integer(-9), -9},
      {HeaderValue::real(2.5), 3},
      {HeaderValue::real(-2.5), -3},
      {HeaderValue::real(1e300), std::numeric_limits<std::int64_t>::max()},
      {HeaderValue::real(-1e300), std::numeric_limits<std::int64_t>::min()},
      // 2^63 itself is at the top of the range, -2^63 is still inside it.
      {HeaderValue::real(9223372036854775808.0), std::numeric_limits<std::int64_t>::max()},
      {HeaderValue::real(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min()},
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
  // Overflow such as 1e400 counts as a failure, while underflow such as 1e-400 is accepted as 0.0.
  // The same holds for long plain digits without an exponent. Hex, "nan" and "INF" are refused,
  // though some library number parsers accept them. A digit is needed on at least one side of the
  // point, so "+.5" and "5." pass and "." does not. No valid row has the value -1.0, so that
  // result can just mean the fallback.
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
  // The variable exists but NaN has no integer form, so the fallback is used just as for the name
  // that was never set.
  EXPECT_EQ(vars.get_int_or("A", 11), 11);
  EXPECT_EQ(vars.get_int_or("B", 12), 12);
}

TEST(HeaderVars, DefaultSets) {
  const HeaderVars base = HeaderVars::base_defaults();
  EXPECT_EQ(base.size(), 33u);
  const HeaderVars metric = HeaderVars::metric_defaults();
  const HeaderVars imperial = HeaderVars::imperial_defaults();
  // Every base name must also be in both unit sets, so the size checks below count additions
  // alone.
  for (const auto& [name, value] : base) {
    ASSERT_NE(metric.get(name), nullptr) << name;
    ASSERT_NE(imperial.get(name), nullptr) << name;
  }
  // Imperial has two more than metric, CHAMFERA and CHAMFERB. A variable added to the defaults
  // changes these totals as well as the tables in the next test.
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

// Every default value with its kind, as a new drawing's header starts.
TEST(HeaderVars, DefaultValuesAndKinds) {
  struct Entry {
    const char* name;
    HeaderValue value;
  };
  const Entry base[] = {
      {"ACADVER", HeaderValue::text("AC1032")},   {"CLAYER", HeaderValue::text("0")},
      {"CECOLOR", HeaderValue::integer(256)},     {"CELTYPE", HeaderValue::text("ByLayer")},
      {"CELWEIGHT", HeaderValue::integer(-1)},    {"CELTSCALE", HeaderValue::real(1.0)},
      {"LTSCALE", HeaderValue::real(1.0)},        {"PSLTSCALE", HeaderValue::integer(1)},
      {"TEXTSTYLE", HeaderValue::text("Standard")}, {"DIMSTYLE", HeaderValue::text("Standard")},
      {"CMLEADERSTYLE", HeaderValue::text("Standard")}, {"CTABLESTYLE", HeaderValue::text("Standard")},
      {"LUNITS", HeaderValue::integer(2)},        {"LUPREC", HeaderValue::integer(4)},
      {"AUNITS", HeaderValue::integer(0)},        {"AUPREC", HeaderValue::integer(0)},
      {"ANGBASE", HeaderValue::real(0.0)},        {"ANGDIR", HeaderValue::integer(0)},
      {"PDMODE", HeaderValue::integer(0)},        {"PDSIZE", HeaderValue::real(0.0)},
      {"FILLMODE", HeaderValue::integer(1)},      {"MIRRTEXT", HeaderValue::integer(0)},
      {"ATTMODE", HeaderValue::integer(1)},       {"THICKNESS", HeaderValue::real(0.0)},
      {"ELEVATION", HeaderValue::real(0.0)},      {"LWDISPLAY", HeaderValue::integer(0)},
      {"INSBASE", HeaderValue::point(0, 0, 0)},   {"SNAPBASE", HeaderValue::point(0, 0, 0)},
      {"SNAPANG", HeaderValue::real(0.0)},        {"SNAPUNIT", HeaderValue::point(0.5, 0.5, 0)},
      {"GRIDUNIT", HeaderValue::point(0.5, 0.5, 0)}, {"CANNOSCALE", HeaderValue::text("1:1")},
      {"ANNOALLVISIBLE", HeaderValue::integer(1)},
  };
  // The order matters: index 1 is read as metric and index 2 as imperial further down.
  const HeaderVars sets[] = {HeaderVars::base_defaults(), HeaderVars::metric_defaults(),
                             HeaderVars::imperial_defaults()};
  for (const HeaderVars& set : sets) {
    for (const Entry& entry : base) {
      const HeaderValue* value = set.get(entry.name);
      // ASSERT leaves the test at once, which keeps the next line from dereferencing a null
      // pointer when a name is missing.
      ASSERT_NE(value, nullptr) << entry.name;
      EXPECT_EQ(*value, entry.value) << entry.name;
    }
  }
  struct Unit {
    const char* name;
    // An empty optional says that the metric set must not have the variable at all, which differs
    // from having it with the value zero.
    std::optional<HeaderValue> metric;
    HeaderValue imperial;
  };
  const Unit units[] = {
      {"MEASUREMENT", HeaderValue::integer(1), HeaderValue::integer(0)},
      {"INSUNITS", HeaderValue::integer(4), HeaderValue::integer(1)},
      {"TEXTSIZE", HeaderValue::real(2.5), HeaderValue::real(0.2)},
      {"DIMSCALE", HeaderValue::real(1.0), HeaderValue::real(1.0)},
      {"FILLETRAD", HeaderValue::real(0.0), HeaderValue::real(0.0)},
      {"CHAMFERA", std::nullopt, HeaderValue::real(0.0)},
      {"CHAMFERB", std::nullopt, HeaderValue::real(0.0)},
      {"LIMMIN", HeaderValue::point(0, 0, 0), HeaderValue::point(0, 0, 0)},
      {"LIMMAX", HeaderValue::point(420, 297, 0), HeaderValue::point(12, 9, 0)},
  };
  const HeaderVars& metric = sets[1];
  const HeaderVars& imperial = sets[2];
  for (const Unit& unit : units) {
    // Unit-dependent variables must be absent from the base set, so a caller that starts from it
    // alone gets no value for them.
    EXPECT_EQ(sets[0].get(unit.name), nullptr) << unit.name;
    const HeaderValue* m = metric.get(unit.name);
    // Presence is compared first, so a variable that is missing or one too many is reported by
    // name. The value is compared just when both sides have one, since this EXPECT lets the loop
    // go on.
    EXPECT_EQ(m != nullptr, unit.metric.has_value()) << unit.name;
    if (m != nullptr && unit.metric) {
      EXPECT_EQ(*m, *unit.metric) << unit.name;
    }
    const HeaderValue* i = imperial.get(unit.name);
    ASSERT_NE(i, nullptr) << unit.name;
    EXPECT_EQ(*i, unit.imperial) << unit.name;
  }
}

}  // namespace
}  // namespace vorn::doc
