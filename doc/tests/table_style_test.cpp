// Table styles: built-in cell styles, lookup, cleaning and storing; the
// multileader kinds and their DXF values.
#include "vorn/doc/table_style.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorn::doc {
namespace {

// Both values differ from the defaults of 0.18 and 0.06, so a built-in cell style that ignored its
// table style would show up.
TableStyle style_with_height(double height) {
  TableStyle style;
  style.text_height = height;
  style.cell_margin = 0.1;
  return style;
}

TEST(TableStyle, BuiltinCellStyles) {
  TableStyle style = style_with_height(2.0);
  CellStyle header = TableStyle::cell_style(style, "Header");
  EXPECT_EQ(header.name, "Header");
  EXPECT_EQ(header.textHeight, 2.0);
  EXPECT_EQ(header.align, 5);
  EXPECT_EQ(header.marginH, 0.1);
  // Names match without regard to case. The title text is 1.4 times the table style's height: 2.0
  // x 1.4 = 2.8.
  CellStyle title = TableStyle::cell_style(style, "TITLE");
  EXPECT_DOUBLE_EQ(title.textHeight, 2.8);
  EXPECT_TRUE(title.merge);
  CellStyle other = TableStyle::cell_style(style, "Anything");
  EXPECT_EQ(other.name, "Data");
  EXPECT_EQ(other.align, 4);
  // The fallback to Data belongs to cell_style; the built-in lookup itself reports an unknown name
  // as empty.
  EXPECT_FALSE(TableStyle::builtin_cell_style(style, "Anything").has_value());
}

TEST(TableStyle, OwnDataStyleComesBeforeBuiltinData) {
  TableStyle style = style_with_height(2.0);
  CellStyle data;
  data.name = "DATA";
  data.precision = 5;
  style.cell_styles.push_back(data);
  // An unknown name falls back to the stored data style first, while a built-in name such as
  // Header still finds its own style and not this fallback.
  EXPECT_EQ(TableStyle::cell_style(style, "Unknown").precision, 5);
  EXPECT_EQ(TableStyle::cell_style(style, "Header").name, "Header");
}

TEST(TableStyle, AddingBuiltinEqualStyleStoresNothing) {
  TableStyle style;  // text height 0.18, margin 0.06: the Data defaults
  CellStyle stored;
  stored.name = "data";
  // The changed precision makes this differ from the built-in Data style, so it is really stored
  // and there is an entry for the second call to remove.
  stored.precision = 3;
  TableStyle::add_cell_style(style, stored);
  ASSERT_EQ(style.cell_styles.size(), 1u);
  CellStyle same = CellStyle::standard_data();
  // The spaces are trimmed before names are compared. The style then equals the built-in one, so
  // the stored entry goes and nothing replaces it.
  same.name = " data ";
  TableStyle::add_cell_style(style, same);
  EXPECT_TRUE(style.cell_styles.empty());
}

TEST(TableStyle, AddingRepairsValues) {
  TableStyle style;
  CellStyle cell;
  cell.name = "Odd";
  cell.textHeight = -1;
  // NaN has no nearest bound and becomes 0, while the finite 2e9 below is cut to the upper bound
  // of 1e9.
  cell.marginH = std::numeric_limits<double>::quiet_NaN();
  cell.marginV = 2e9;
  // Alignments run from 1 to 9; a value outside becomes 4 instead of the nearest bound, whereas
  // precision is limited to 8.
  cell.align = 0;
  cell.precision = 12;
  cell.textStyle = " ";
  TableStyle::add_cell_style(style, cell);
  ASSERT_EQ(style.cell_styles.size(), 1u);
  const CellStyle& out = style.cell_styles[0];
  EXPECT_EQ(out.textHeight, 0.18);
  EXPECT_EQ(out.marginH, 0.0);
  EXPECT_EQ(out.marginV, 1e9);
  EXPECT_EQ(out.align, 4);
  EXPECT_EQ(out.precision, 8);
  EXPECT_EQ(out.textStyle, "Standard");

  CellStyle long_name;
  long_name.name = std::string(300, 'n');
  long_name.textStyle = "";
  EXPECT_EQ(sanitize_cell_style(long_name).name.size(), 255u);
  CellStyle wide_name;
  // The leading space is trimmed before the name is cut: 255 characters of two bytes give 510.
  // Cutting first would leave only 254 of them.
  wide_name.name = " ";
  for (int i = 0; i < 300; ++i) wide_name.name += "\xC3\xA9";  // two bytes per character
  EXPECT_EQ(sanitize_cell_style(wide_name).name.size(), 510u);  // characters, not bytes
  EXPECT_EQ(sanitize_cell_style(long_name).textStyle, "Standard");
}

// The bounds of each cleaned field: the bound itself stays, one step past it is repaired.
TEST(TableStyle, SanitizeBoundsTable) {
  // One margin input and one expected margin serve both the horizontal and the vertical margin.
  struct Case {
    double textHeight, marginH;
    std::uint8_t align, precision;
    double expectHeight, expectMargin;
    std::uint8_t expectAlign, expectPrecision;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Infinity is treated as invalid, not as very large: the height goes to 0.18 and the margin to
  // 0, while 3e9 is cut to 1e9. A height of 0 is also replaced, but a margin of 0 is valid.
  const Case cases[] = {
      {1e9, 1e9, 9, 8, 1e9, 1e9, 9, 8},
      {3e9, 0, 1, 7, 1e9, 0, 1, 7},
      {0, -0.5, 10, 9, 0.18, 0, 4, 8},
      {inf, inf, 255, 255, 0.18, 0, 4, 8},
      {2.5, 0.25, 5, 0, 2.5, 0.25, 5, 0},
  };
  for (const Case& c : cases) {
    CellStyle cell;
    cell.textHeight = c.textHeight;
    cell.marginH = c.marginH;
    cell.marginV = c.marginH;
    cell.align = c.align;
    cell.precision = c.precision;
    const CellStyle out = sanitize_cell_style(cell);
    EXPECT_EQ(out.textHeight, c.expectHeight) << c.textHeight;
    EXPECT_EQ(out.marginH, c.expectMargin) << c.marginH;
    EXPECT_EQ(out.marginV, c.expectMargin) << c.marginH;
    // The cast makes the failure message show a number; a std::uint8_t would be printed as a
    // character.
    EXPECT_EQ(out.align, c.expectAlign) << int(c.align);
    EXPECT_EQ(out.precision, c.expectPrecision) << int(c.precision);
  }
}

TEST(TableStyle, ReplacingAndLimit) {
  TableStyle style;
  CellStyle header;
  header.name = "Header";
  header.fill = color::Color::index(1);
  TableStyle::add_cell_style(style, header);
  header.fill = color::Color::index(2);
  // Adding a style under a stored name replaces that entry, so the count stays at 1 and the second
  // fill wins.
  TableStyle::add_cell_style(style, header);
  ASSERT_EQ(style.cell_styles.size(), 1u);
  EXPECT_EQ(style.cell_styles[0].fill, color::Color::index(2));

  style.cell_styles.clear();
  for (int i = 0; i < 64; ++i) {
    CellStyle cell;
    cell.name = std::to_string(i);
    // The names s0 to s63 are all different, so each call adds an entry and the list reaches its
    // limit of 64.
    cell.name.insert(cell.name.begin(), 's');
    TableStyle::add_cell_style(style, cell);
  }
  CellStyle extra;
  extra.name = "extra";
  // A new name is dropped silently when the list is full, and the last entry remains s63.
  TableStyle::add_cell_style(style, extra);
  EXPECT_EQ(style.cell_styles.size(), 64u);
  EXPECT_EQ(style.cell_styles.back().name, "s63");
  CellStyle again;
  // S0 matches s0 despite the case, so it is accepted even at the limit. The old entry is removed
  // and the new one goes to the end, which leaves s1 in front.
  again.name = "S0";
  again.precision = 1;
  TableStyle::add_cell_style(style, again);
  EXPECT_EQ(style.cell_styles.size(), 64u);
  EXPECT_EQ(style.cell_styles.back().name, "S0");
  EXPECT_EQ(style.cell_styles.front().name, "s1");
}

TEST(MleaderStyle, KindsDifferFromDxfValues) {
  // The enum values are not the DXF numbers: MText is 2 in DXF but 0 in the enum. Reading and
  // writing must therefore use the conversion functions, not a cast.
  EXPECT_EQ(mleader_content_from_dxf(2), MleaderContent::MText);
  EXPECT_EQ(mleader_content_from_dxf(0), MleaderContent::None);
  EXPECT_EQ(static_cast<int>(MleaderContent::MText), 0);
  EXPECT_EQ(mleader_line_type_from_dxf(1), MleaderLineType::Straight);
  EXPECT_EQ(mleader_line_type_from_dxf(0), MleaderLineType::Invisible);
  EXPECT_EQ(mleader_line_type_to_dxf(MleaderLineType::Spline), 2);
  // A number without a matching kind gives an empty result, so the caller has to choose the
  // fallback.
  EXPECT_FALSE(mleader_content_from_dxf(3).has_value());
  MleaderStyle standard;
  EXPECT_EQ(standard.dogleg_length, 0.36);
  EXPECT_EQ(standard.content_type, MleaderContent::MText);
}

}  // namespace
}  // namespace vorn::doc
