/*
 * Pins the exact strings that dimension values turn into, from a bare number up to the finished
 * label. The first tests feed format_dimension_number directly with a value and a format. The next
 * ones go through format_dimension_text, where a style and a dimension record add tolerances,
 * limits, alternate units, a prefix, a suffix or an override around the same kind of number. The
 * last ones cover angles given in radians and the two template functions, including the length
 * limit on their output. Expected strings contain inline codes such as \S for a stacked pair and
 * \H for a height factor.
 */
#include <gtest/gtest.h>

#include "dim/text_p.h"

namespace vorn::render {
namespace {

struct NumberCase {
  double value;
  // Rows fill this by position: decimal separator, rounding step (0.0 for none), unit, precision,
  // zero suppression, fraction form. Units are 1 scientific, 2 decimal, 3 engineering, 4
  // architectural and 5 fractional. For units 4 and 5 the precision p means steps of 1/2^p instead
  // of a digit count.
  NumberFormat format;
  const char* text;
};

class DimensionNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DimensionNumbers, Format) {
  EXPECT_EQ(format_dimension_number(GetParam().value, GetParam().format), GetParam().text);
}

// With step 0.25, 12.375 is 49.5 steps, so it goes to 50 steps and prints 12.5. In decimal units
// suppression 4 drops the leading zero, 8 the trailing zeros and 12 both. In feet and inches the
// same field works differently: 24.0 gives 2' under 0 but 2'-0" under 1. The capped architectural
// row follows from 9e15 quarter inches: divided by 4 and by 12 that is 187500000000000 feet.
INSTANTIATE_TEST_SUITE_P(
    Units, DimensionNumbers,
    ::testing::Values(NumberCase{12.5, {".", 0.0, 2, 4, 8, 0}, "12.5"},
                      NumberCase{12.375, {".", 0.25, 2, 4, 8, 0}, "12.5"},
                      // Halves of the rounding step go away from zero, not to the even step.
                      NumberCase{12.125, {".", 0.25, 2, 2, 0, 0}, "12.25"},
                      NumberCase{-12.125, {".", 0.25, 2, 2, 0, 0}, "-12.25"},
                      NumberCase{-0.0004, {".", 0.0, 2, 2, 0, 0}, "0.00"},
                      NumberCase{0.5, {".", 0.0, 2, 2, 4, 0}, ".50"},
                      NumberCase{0.5, {".", 0.0, 2, 2, 12, 0}, ".5"},
                      NumberCase{12.5, {",", 0.0, 2, 2, 0, 0}, "12,50"},
                      NumberCase{12.5, {"--", 0.0, 2, 2, 0, 0}, "12--50"},
                      NumberCase{0.0, {".", 0.0, 1, 2, 0, 0}, "0.00E+00"},
                      NumberCase{9.999, {".", 0.0, 1, 2, 0, 0}, "1.00E+01"},
                      NumberCase{-7.25, {".", 0.0, 1, 2, 0, 0}, "-7.25E+00"},
                      NumberCase{2.5, {".", 0.0, 5, 4, 0, 0}, "2\\S1/2;"},
                      NumberCase{2.5, {".", 0.0, 5, 4, 0, 2}, "2 1/2"},
                      NumberCase{-0.001, {".", 0.0, 5, 4, 0, 0}, "0"},
                      NumberCase{30.5, {".", 0.0, 4, 2, 0, 0}, "2'-6\\S1/2;\""},
                      NumberCase{24.0, {".", 0.0, 4, 2, 0, 0}, "2'"},
                      NumberCase{24.0, {".", 0.0, 4, 2, 1, 0}, "2'-0\""},
                      NumberCase{0.0, {".", 0.0, 4, 2, 0, 0}, "0\""},
                      NumberCase{0.0, {".", 0.0, 4, 2, 2, 0}, "0'"},
                      NumberCase{30.5, {".", 0.0, 3, 2, 0, 0}, "2'-6.50\""},
                      // Engineering inches drop their leading zero with bit 4.
                      NumberCase{24.5, {".", 0.0, 3, 2, 4, 0}, "2'-.50\""},
                      // A negative value that rounds to no feet and no inches has no minus sign.
                      NumberCase{-0.001, {".", 0.0, 4, 2, 0, 0}, "0\""},
                      NumberCase{-30.5, {".", 0.0, 4, 2, 0, 0}, "-2'-6\\S1/2;\""},
                      NumberCase{24.0, {".", 0.0, 3, 2, 0, 0}, "2'"},
                      // Scientific with a negative exponent; an exact binary tie rounds to the even digit.
                      NumberCase{15.0, {".", 0.0, 1, 4, 0, 0}, "1.5000E+01"},
                      NumberCase{0.0025, {".", 0.0, 1, 2, 0, 0}, "2.50E-03"},
                      NumberCase{5e-324, {".", 0.0, 1, 2, 0, 0}, "4.94E-324"},
                      NumberCase{0.125, {".", 0.0, 2, 2, 0, 0}, "0.12"},
                      NumberCase{-0.5, {".", 0.0, 2, 2, 4, 0}, "-.50"},
                      // The count of 1/2^p inch is capped at 9e15 before feet, inches and fraction.
                      NumberCase{1e300, {".", 0.0, 4, 2, 0, 0}, "187500000000000'"},
                      NumberCase{1e300, {".", 0.0, 5, 0, 0, 0}, "9000000000000000"}));

TEST(DimensionNumbers, HugeEngineeringValueSaturatesTheFeet) {
  const std::string text = format_dimension_number(1e300, {".", 0.0, 3, 0, 0, 0});
  // Searching backwards from position 0 can match at the start alone, so this is a prefix test;
  // the inches after the foot mark stay unchecked.
  EXPECT_EQ(text.rfind("18000000000000000000'", 0), 0u) << text;
}

// One style is changed step by step, so the checks depend on their order: a setting stays in force
// until a later line clears it or the style is replaced.
TEST(DimensionText, TolerancesOverridesAndLimits) {
  doc::Dimension dimension;
  doc::DimStyle style = doc::DimStyle::standard();
  style.decimals = 2;
  style.tolDecimals = 2;
  style.tolerance = true;
  style.tolPlus = 0.05;
  style.tolMinus = 0.05;
  style.post = "<> mm";
  // Equal tolerances collapse into one %%p value, and the post template is applied to the number
  // and to the tolerance, so the suffix appears twice.
  EXPECT_EQ(format_dimension_text(dimension, style, "", 12.0), "12.00 mm%%p0.05 mm");
  // The tolerance flag is still set here; limits take over and print 12 + 0.05 above 12 - 0.05.
  style.limits = true;
  style.post.clear();
  EXPECT_EQ(format_dimension_text(dimension, style, "", 12.0), "{\\H1.4286x;\\S12.05^11.95;}");
  // Limits leave the prefix out; without them it stands before the number, inside the template.
  EXPECT_EQ(format_dimension_text(dimension, style, "R", 12.0), "{\\H1.4286x;\\S12.05^11.95;}");
  style.limits = false;
  style.tolerance = false;
  style.post = "<> mm";
  EXPECT_EQ(format_dimension_text(dimension, style, "R", 12.0), "R12.00 mm");
  style = doc::DimStyle::standard();
  style.decimals = 2;
  // An override made of blanks suppresses the label entirely, measurement included.
  dimension.text = " ";
  EXPECT_EQ(format_dimension_text(dimension, style, "", 12.0), "");
  dimension.text = "<> TYP";
  EXPECT_EQ(format_dimension_text(dimension, style, "", 12.0), "12.00 TYP");
}

struct StyleTextCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table must not capture anything.
  void (*change)(doc::DimStyle&, doc::Dimension&);
  const char* text;
};

TEST(DimensionText, StyleRulesAroundTheNumber) {
  const StyleTextCase cases[] = {
      {"unequal tolerances, top aligned", [](doc::DimStyle& s, doc::Dimension&) {
         s.tolerance = true; s.tolPlus = 0.05; s.tolMinus = 0.02; s.tolJust = 1;
       }, "12.00{\\H1.4286x;\\S+0.05^-0.02;}"},
      {"negative lower tolerance, bottom aligned", [](doc::DimStyle& s, doc::Dimension&) {
         // The lower value is printed as the negated tolMinus, so -0.02 comes out as +0.02.
         // Justification 0 writes \A0, while 1 in the row above writes no \A code.
         s.tolerance = true; s.tolPlus = 0.05; s.tolMinus = -0.02; s.tolJust = 0;
       }, "12.00{\\H1.4286x;\\A0;\\S+0.05^+0.02;}"},
      {"limits win over tolerances", [](doc::DimStyle& s, doc::Dimension&) {
         // The pair is 12 + 0.5 over 12 - 0.25. A tolScale of 0.7 gives the factor 1; the 1.4286
         // in other rows equals 1 / 0.7.
         s.tolerance = true; s.limits = true; s.tolPlus = 0.5; s.tolMinus = 0.25; s.tolScale = 0.7;
       }, "{\\H1x;\\S12.50^11.75;}"},
      {"alternate units with their template", [](doc::DimStyle& s, doc::Dimension&) {
         s.alt = true; s.altUnit = 2; s.altFactor = 25.4; s.altDecimals = 1; s.altPost = "<> mm";
       }, "12.00 [304.8 mm]"},
      {"alternate fractional units are not stacked", [](doc::DimStyle& s, doc::Dimension&) {
         s.alt = true; s.altUnit = 7; s.altFactor = 0.25; s.altDecimals = 2;
       }, "12.00 [3]"},
      {"alternate architectural units are not stacked", [](doc::DimStyle& s, doc::Dimension&) {
         // 12 * 1.0625 is 12.75 inches, that is 1 foot and 3/4 inch; the zero whole inches are
         // left out.
         s.alt = true; s.altUnit = 6; s.altFactor = 1.0625; s.altDecimals = 2;
       }, "12.00 [1'-3/4\"]"},
      {"an upper tolerance of zero has no sign; the alignment digit stops at 2", [](doc::DimStyle& s, doc::Dimension&) {
         s.tolerance = true; s.tolPlus = 0.0; s.tolMinus = 0.02; s.tolJust = 5;
       }, "12.00{\\H1.4286x;\\A2;\\S0.00^-0.02;}"},
      {"the linear factor scales the measured value", [](doc::DimStyle& s, doc::Dimension&) {
         s.linearFactor = 2.5;
       }, "30.00"},
      {"tolerances take their own precision", [](doc::DimStyle& s, doc::Dimension&) {
         s.tolerance = true; s.tolPlus = 0.05; s.tolMinus = 0.05; s.tolDecimals = 3;
       }, "12.00%%p0.050"},
      {"alternate unit 5 is fractional", [](doc::DimStyle& s, doc::Dimension&) {
         s.alt = true; s.altUnit = 5; s.altFactor = 0.25; s.altDecimals = 2;
       }, "12.00 [3]"},
      {"engineering feet with zero inches shown under rule 3", [](doc::DimStyle& s, doc::Dimension&) {
         s.linearUnit = 3; s.zeroSuppression = 3; s.decimals = 1;
       }, "1'-0.0\""},
      {"override of no-break spaces hides the text", [](doc::DimStyle&, doc::Dimension& d) {
         // U+00A0 is the no-break space and U+3000 the ideographic space; both take several bytes
         // in UTF-8, so a blank test on ASCII spaces would miss them.
         d.text = "\u00A0\u3000";
       }, ""},
      {"inspection label and rate around the value", [](doc::DimStyle&, doc::Dimension& d) {
         // The inspection must be assigned before its fields are reached through the arrow.
         d.inspection = doc::DimInspection{};
         d.inspection->label = "A";
         d.inspection->rate = "100%";
       }, "A  12.00  100%"},
  };
  for (const StyleTextCase& c : cases) {
    doc::DimStyle style = doc::DimStyle::standard();
    style.decimals = 2;
    style.tolDecimals = 2;
    doc::Dimension dimension;
    // Runs after the defaults are set, so a row can override them, as the one with tolDecimals = 3
    // does. Style and dimension are new for each row, which keeps rows independent.
    c.change(style, dimension);
    EXPECT_EQ(format_dimension_text(dimension, style, "", 12.0), c.text) << c.name;
  }
}

// The arguments are unit, precision, zero suppression, separator and the angle in radians. Unit 0
// is decimal degrees, 1 degrees-minutes-seconds, 2 grads and 3 radians.
TEST(DimensionText, AnglesAndTemplateLimit) {
  EXPECT_EQ(format_dimension_angle(1, 3, 0, ".", 0.0), "0\u00B00'0\"");
  EXPECT_EQ(format_dimension_angle(0, 0, 0, ".", 1.5707963267948966), "90\u00B0");
  // Degrees and minutes at precision 1 and 2, grads and radians.
  EXPECT_EQ(format_dimension_angle(1, 2, 0, ".", 30.5 / 57.29577951308232), "30\u00B030'");
  EXPECT_EQ(format_dimension_angle(2, 1, 0, ".", 1.5707963267948966), "100.0g");
  EXPECT_EQ(format_dimension_angle(3, 2, 4, ".", 0.5), ".50r");
  // Degrees, minutes and seconds round to whole degrees, minutes or seconds by
  // the precision; a negative angle shows as zero.
  const double degree = 1.0 / 57.29577951308232;
  EXPECT_EQ(format_dimension_angle(1, 0, 0, ".", 30.6 * degree), "31\u00B0");
  // 30.51 degrees is 30 degrees and 30.6 minutes, which rounds to 31 minutes.
  EXPECT_EQ(format_dimension_angle(1, 1, 0, ".", 30.51 * degree), "30\u00B031'");
  EXPECT_EQ(format_dimension_angle(1, 2, 0, ".", 30.51 * degree), "30\u00B031'");
  // Precision 3 adds seconds: 0.5125 degrees is 30.75 minutes, so 30 minutes and 45 seconds.
  EXPECT_EQ(format_dimension_angle(1, 3, 0, ".", 30.5125 * degree), "30\u00B030'45\"");
  EXPECT_EQ(format_dimension_angle(1, 0, 0, ".", -0.5), "0\u00B0");
  const std::string many(40'000, 'x');
  // Two copies would take 80,000 bytes; the result is cut to exactly the limit, which therefore
  // applies to the output and not to each inserted piece.
  EXPECT_EQ(insert_measurement_text("<><>", many).size(), kDimTextLimit);
  // A two-byte character that would straddle the limit is left out whole.
  const std::string odd(kDimTextLimit - 1, 'x');
  EXPECT_EQ(apply_post_template("\u00B0", odd), odd);
  // Here the straddling character comes from the measurement, whereas above it came from the
  // suffix.
  EXPECT_EQ(insert_measurement_text("<>", odd + "\u00B0"), odd);
}

// Every "<>" of a template is replaced by the measurement, left to right, and
// the other characters are copied, the last one included; a post text without
// "<>" is a suffix after the number.
TEST(DimensionText, TemplatesReplaceEveryMarkerAndKeepTheRest) {
  struct Case {
    std::string_view text;
    std::string_view expected;
  };
  const Case inserted[] = {
      {"<>", "12"}, {"<>m", "12m"}, {"x", "x"}, {"a<>b<>c", "a12b12c"}, {"<> TYP", "12 TYP"}, {"", ""}, {"<", "<"},
  };
  for (const Case& c : inserted) EXPECT_EQ(insert_measurement_text(c.text, "12"), c.expected) << c.text;
  // Without a marker the two functions differ: insert_measurement_text returns "x" with no number,
  // while apply_post_template puts the number in front, so "mm" gives "12mm".
  const Case posts[] = {{"mm", "12mm"}, {"<> mm", "12 mm"}, {"(<>)", "(12)"}, {"", "12"}};
  for (const Case& c : posts) EXPECT_EQ(apply_post_template(c.text, "12"), c.expected) << c.text;
}

}  // namespace
}  // namespace vorn::render
