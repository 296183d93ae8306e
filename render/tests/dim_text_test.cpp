#include <gtest/gtest.h>

#include "dim/text_p.h"

namespace vorn::render {
namespace {

struct NumberCase {
  double value;
  NumberFormat format;
  const char* text;
};

class DimensionNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DimensionNumbers, Format) {
  EXPECT_EQ(format_dimension_number(GetParam().value, GetParam().format), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Units, DimensionNumbers,
    ::testing::Values(NumberCase{12.5, {".", 0.0, 2, 4, 8, 0}, "12.5"},
                      NumberCase{12.375, {".", 0.25, 2, 4, 8, 0}, "12.5"},
                      NumberCase{-0.0004, {".", 0.0, 2, 2, 0, 0}, "0.00"},
                      NumberCase{0.5, {".", 0.0, 2, 2, 4, 0}, ".50"},
                      NumberCase{0.5, {".", 0.0, 2, 2, 12, 0}, ".5"},
                      NumberCase{12.5, {",", 0.0, 2, 2, 0, 0}, "12,50"},
                      NumberCase{12.5, {"--", 0.0, 2, 2, 0, 0}, "12--50"},
                      NumberCase{0.0, {".", 0.0, 1, 2, 0, 0}, "0.00E+00"},
                      NumberCase{9.999, {".", 0.0, 1, 2, 0, 0}, "1.00E+01"},
                      NumberCase{2.5, {".", 0.0, 5, 4, 0, 0}, "2\\S1/2;"},
                      NumberCase{2.5, {".", 0.0, 5, 4, 0, 2}, "2 1/2"},
                      NumberCase{-0.001, {".", 0.0, 5, 4, 0, 0}, "0"},
                      NumberCase{30.5, {".", 0.0, 4, 2, 0, 0}, "2'-6\\S1/2;\""},
                      NumberCase{24.0, {".", 0.0, 4, 2, 0, 0}, "2'"},
                      NumberCase{24.0, {".", 0.0, 4, 2, 1, 0}, "2'-0\""},
                      NumberCase{0.0, {".", 0.0, 4, 2, 0, 0}, "0\""},
                      NumberCase{0.0, {".", 0.0, 4, 2, 2, 0}, "0'"}));

TEST(DimensionText, TolerancesOverridesAndLimits) {
  doc::Dimension dimension;
  doc::DimStyle style = doc::DimStyle::standard();
  style.decimals = 2;
  style.tolDecimals = 2;
  style.tolerance = true;
  style.tolPlus = 0.05;
  style.tolMinus = 0.05;
  style.post = "<> mm";
  EXPECT_EQ(format_dimension_text(dimension, style, "", 12.0), "12.00 mm%%p0.05 mm");
  style.limits = true;
  style.post.clear();
  EXPECT_EQ(format_dimension_text(dimension, style, "", 12.0), "{\\H1.4286x;\\S12.05^11.95;}");
  style = doc::DimStyle::standard();
  style.decimals = 2;
  dimension.text = " ";
  EXPECT_EQ(format_dimension_text(dimension, style, "", 12.0), "");
  dimension.text = "<> TYP";
  EXPECT_EQ(format_dimension_text(dimension, style, "", 12.0), "12.00 TYP");
}

TEST(DimensionText, AnglesAndTemplateLimit) {
  EXPECT_EQ(format_dimension_angle(1, 3, 0, ".", 0.0), "0\u00B00'0\"");
  EXPECT_EQ(format_dimension_angle(0, 0, 0, ".", 1.5707963267948966), "90\u00B0");
  const std::string many(40'000, 'x');
  EXPECT_EQ(insert_measurement_text("<><>", many).size(), kDimTextLimit);
}

}  // namespace
}  // namespace vorn::render
