// The default drawings and the standard annotation scales.
#include "vorn/doc/drawing_defaults.h"

#include <gtest/gtest.h>

#include "vorn/doc/drawing.h"
#include "vorn/doc/drawing_styles.h"

namespace vorn::doc {
namespace {

TEST(DefaultScales, StandardAndDefaultLists) {
  std::vector<AnnoScale> standard = standard_scales();
  // The standard list has twelve entries from 1:1 down to 1:100 at indexes 0 to 11, then five
  // enlargements from 2:1 to 100:1 at 12 to 16. The spot checks at 11 and 12 sit on the border
  // between the two groups.
  ASSERT_EQ(standard.size(), 17u);
  EXPECT_EQ(standard.front(), (AnnoScale{"1:1", 1, 1}));
  EXPECT_EQ(standard[11], (AnnoScale{"1:100", 1, 100}));
  EXPECT_EQ(standard[12], (AnnoScale{"2:1", 2, 1}));
  EXPECT_EQ(standard.back(), (AnnoScale{"100:1", 100, 1}));
  std::vector<AnnoScale> all = default_annotation_scales();
  ASSERT_EQ(all.size(), 33u);
  // Index 17 is the first architectural scale after the 17 standard ones, and 16 of them bring the
  // total to 33. The paper side is the fraction of an inch, 1/128 = 0.0078125, and the drawing
  // side is one foot written as 12 inches.
  EXPECT_EQ(all[17], (AnnoScale{"1/128\" = 1'-0\"", 0.0078125, 12}));
  EXPECT_EQ(all.back(), (AnnoScale{"1'-0\" = 1'-0\"", 12, 12}));
}

// Every entry of both lists, written out from the table of standard and
// architectural scales, so that a wrong name or unit anywhere shows.
TEST(DefaultScales, EveryEntryInOrder) {
  // The fractions have powers of two below the line, for example 3/32 = 0.09375, so a double holds
  // them exactly and the lists can be compared without a tolerance.
  const std::vector<AnnoScale> expected = {
      {"1:1", 1, 1},
      {"1:2", 1, 2},
      {"1:4", 1, 4},
      {"1:5", 1, 5},
      {"1:8", 1, 8},
      {"1:10", 1, 10},
      {"1:16", 1, 16},
      {"1:20", 1, 20},
      {"1:30", 1, 30},
      {"1:40", 1, 40},
      {"1:50", 1, 50},
      {"1:100", 1, 100},
      {"2:1", 2, 1},
      {"4:1", 4, 1},
      {"8:1", 8, 1},
      {"10:1", 10, 1},
      {"100:1", 100, 1},
      {"1/128\" = 1'-0\"", 0.0078125, 12},
      {"1/64\" = 1'-0\"", 0.015625, 12},
      {"1/32\" = 1'-0\"", 0.03125, 12},
      {"1/16\" = 1'-0\"", 0.0625, 12},
      {"3/32\" = 1'-0\"", 0.09375, 12},
      {"1/8\" = 1'-0\"", 0.125, 12},
      {"3/16\" = 1'-0\"", 0.1875, 12},
      {"1/4\" = 1'-0\"", 0.25, 12},
      {"3/8\" = 1'-0\"", 0.375, 12},
      {"1/2\" = 1'-0\"", 0.5, 12},
      {"3/4\" = 1'-0\"", 0.75, 12},
      {"1\" = 1'-0\"", 1, 12},
      {"1-1/2\" = 1'-0\"", 1.5, 12},
      {"3\" = 1'-0\"", 3, 12},
      {"6\" = 1'-0\"", 6, 12},
      {"1'-0\" = 1'-0\"", 12, 12},
  };
  EXPECT_EQ(default_annotation_scales(), expected);
  // The standard list must be the exact beginning of the full list, so a standard scale added at
  // the end of the full list would break this check.
  EXPECT_EQ(standard_scales(), std::vector<AnnoScale>(expected.begin(), expected.begin() + 17));
}

TEST(DefaultDrawing, Contents) {
  Drawing drawing = Drawing::new_default();
  EXPECT_TRUE(drawing.header.empty());
  // An unset header variable is reported as a null pointer and not as an empty value, so callers
  // have to test the result before using it.
  EXPECT_EQ(drawing.header.get("CLAYER"), nullptr);
  // The sizes of the lists are checked with ASSERT wherever elements are read by index afterwards,
  // so a missing entry ends the test instead of reading outside the list.
  ASSERT_EQ(drawing.layers.size(), 2u);
  EXPECT_EQ(drawing.layers[0].name, "0");
  EXPECT_TRUE(drawing.layers[0].plot);
  EXPECT_EQ(drawing.layers[0].color, Color::index(7));
  EXPECT_EQ(drawing.layers[1].name, "Defpoints");
  EXPECT_FALSE(drawing.layers[1].plot);
  ASSERT_EQ(drawing.linetypes.size(), 3u);
  EXPECT_EQ(drawing.linetypes[2].description, "Solid line");
  ASSERT_EQ(drawing.text_styles.size(), 1u);
  EXPECT_EQ(drawing.text_styles[0].font, "Vorn Stroke");
  EXPECT_EQ(drawing.text_styles[0].width_factor, 1.0);
  ASSERT_EQ(drawing.dim_styles.size(), 1u);
  EXPECT_EQ(drawing.dim_styles[0], DimStyle::standard());
  EXPECT_EQ(drawing.layers[0].linetype, "Continuous");
  EXPECT_EQ(drawing.layers[0].plot_style, "Normal");
  EXPECT_TRUE(drawing.layers[0].on);
  EXPECT_FALSE(drawing.layers[0].frozen);
  EXPECT_FALSE(drawing.layers[0].locked);
  EXPECT_TRUE(drawing.layers[0].description.empty());
  // "Defpoints" has the values of "0" except its name and plot flag.
  Layer defpoints = drawing.layers[0];
  // Editing a copy of layer "0" and comparing it whole makes any other difference between the two
  // layers fail, including one in a field added to Layer later.
  defpoints.name = "Defpoints";
  defpoints.plot = false;
  EXPECT_EQ(drawing.layers[1], defpoints);
  // ByBlock and ByLayer are real entries of the list with no description and no pattern.
  // Continuous also has an empty pattern and differs only in its name and description.
  EXPECT_EQ(drawing.linetypes[0], (Linetype{"ByBlock", "", {}}));
  EXPECT_EQ(drawing.linetypes[1], (Linetype{"ByLayer", "", {}}));
  EXPECT_EQ(drawing.linetypes[2], (Linetype{"Continuous", "Solid line", {}}));
  ASSERT_EQ(drawing.mleader_styles.size(), 1u);
  EXPECT_EQ(drawing.mleader_styles[0].dogleg_length, 0.36);
  const MleaderStyle& mleader = drawing.mleader_styles[0];
  EXPECT_EQ(mleader.name, "Standard");
  EXPECT_EQ(mleader.text_style, "Standard");
  EXPECT_TRUE(mleader.block_name.empty());
  EXPECT_EQ(mleader.arrow_size, 0.18);
  EXPECT_EQ(mleader.text_height, 0.18);
  EXPECT_EQ(mleader.landing_gap, 0.09);
  EXPECT_EQ(mleader.max_leader_points, 2);
  EXPECT_EQ(mleader.first_segment_angle, 0.0);
  EXPECT_EQ(mleader.second_segment_angle, 0.0);
  EXPECT_FALSE(mleader.annotative);
  EXPECT_TRUE(mleader.landing_enabled);
  EXPECT_TRUE(mleader.dogleg_enabled);
  EXPECT_EQ(mleader.content_type, MleaderContent::MText);
  EXPECT_EQ(mleader.leader_line_type, MleaderLineType::Straight);
  ASSERT_EQ(drawing.table_styles.size(), 1u);
  EXPECT_EQ(drawing.table_styles[0].cell_margin, 0.06);
  EXPECT_TRUE(drawing.table_styles[0].cell_styles.empty());
  ASSERT_EQ(drawing.mline_styles.size(), 1u);
  // This name is in capitals, unlike the "Standard" of the multileader style, and the comparison
  // here is exact.
  EXPECT_EQ(drawing.mline_styles[0].name, "STANDARD");
  EXPECT_EQ(drawing.blocks.size(), 0u);
  ASSERT_EQ(drawing.layouts.size(), 2u);
  EXPECT_EQ(drawing.layouts[0].name, "Layout1");
  EXPECT_EQ(drawing.layouts[0].tab_order, 1);
  EXPECT_EQ(drawing.layouts[1].name, "Layout2");
  EXPECT_EQ(drawing.layouts[1].tab_order, 2);
  // The second layout keeps a default page setup, while the model space has none at all: the
  // optional is empty and doesn't hold a default object.
  EXPECT_EQ(drawing.layouts[1].page_setup, PageSetup{});
  EXPECT_FALSE(drawing.model_page_setup.has_value());
  EXPECT_EQ(drawing.annotation_scales.size(), 33u);
  EXPECT_TRUE(drawing.constraints.empty());
  EXPECT_TRUE(drawing.parametric.parameters.empty());
  EXPECT_EQ(drawing.parametric.settings, ParametricSettings::defaults());
  EXPECT_EQ(drawing.handle_seed, 256u);
  EXPECT_TRUE(drawing.reserved_handles.empty());
  EXPECT_FALSE(drawing.date_text.has_value());
  EXPECT_TRUE(drawing.field_values.empty());
  EXPECT_TRUE(drawing.plot_style_tables.empty());
}

TEST(DefaultDrawing, MetricVariant) {
  Drawing drawing = Drawing::new_metric_default();
  EXPECT_EQ(drawing.annotation_scales.size(), 17u);
  ASSERT_EQ(drawing.dim_styles.size(), 2u);
  EXPECT_EQ(drawing.dim_styles[0].name, "Standard");
  EXPECT_EQ(drawing.dim_styles[1], DimStyle::iso25());
  // The lookup ignores case and returns the position in the list, so "iso-25" finds "ISO-25" at
  // index 1, after Standard.
  EXPECT_EQ(drawing.dim_styles.find_index("iso-25"), 1u);
  EXPECT_EQ(*drawing.header.get("DIMSTYLE"), HeaderValue::text("ISO-25"));
  // The fallback of -1 differs from both expected values, so a variable missing from the header
  // can't pass as a correct one.
  EXPECT_EQ(drawing.header.get_int_or("MEASUREMENT", -1), 1);
  EXPECT_EQ(drawing.header.get_int_or("INSUNITS", -1), 4);
  EXPECT_EQ(drawing.mleader_styles[0].arrow_size, 2.5);
  EXPECT_EQ(drawing.mleader_styles[0].dogleg_length, 5.0);
  EXPECT_EQ(drawing.mleader_styles[0].name, "Standard");
  EXPECT_EQ(drawing.table_styles[0].text_height, 2.5);
  EXPECT_EQ(drawing.table_styles[0].cell_margin, 1.0);
  EXPECT_EQ(drawing.layers.size(), 2u);

  // The metric styles differ from the default ones only in their sizes.
  const Drawing imperial = Drawing::new_default();
  // The expected style is a copy of the default drawing's own, so only the four sizes set below
  // may differ. Its name, angles, line type and flags must stay the same.
  MleaderStyle mleader = imperial.mleader_styles.at(0);
  mleader.arrow_size = 2.5;
  mleader.text_height = 2.5;
  mleader.landing_gap = 0.625;
  mleader.dogleg_length = 5.0;
  // Comparing with a one-element list checks the number of styles as well as their content.
  EXPECT_EQ(drawing.mleader_styles, std::vector<MleaderStyle>{mleader});
  TableStyle table = imperial.table_styles.at(0);
  table.text_height = 2.5;
  table.cell_margin = 1.0;
  EXPECT_EQ(drawing.table_styles, std::vector<TableStyle>{table});
  EXPECT_EQ(drawing.layers, imperial.layers);
  EXPECT_EQ(drawing.linetypes, imperial.linetypes);
  EXPECT_EQ(drawing.text_styles, imperial.text_styles);
  EXPECT_EQ(drawing.mline_styles, imperial.mline_styles);
  EXPECT_EQ(drawing.handle_seed, 256u);
}

TEST(DefaultDrawing, ParametricSettings) {
  ParametricSettings settings = ParametricSettings::defaults();
  EXPECT_FALSE(settings.infer);
  EXPECT_EQ(settings.distanceTolerance, 0.05);
  // Only the number of types and the two ends of the list are fixed here, so a change of order in
  // the middle would go unnoticed by this test.
  ASSERT_EQ(settings.autoTypes.size(), 9u);
  EXPECT_EQ(settings.autoTypes.front(), "Coincident");
  EXPECT_EQ(settings.autoTypes.back(), "Equal");
  EXPECT_EQ(settings.barTransparency, 50);
}

TEST(DrawingStyles, LookupsUseTheDrawing) {
  Drawing drawing = Drawing::new_metric_default();
  // The lengths are scaled to millimetres for this metric drawing: 0.125 × 25.4 = 3.175 for the
  // hatch spacing and 0.5 × 25.4 = 12.7 for the first dash. EXPECT_DOUBLE_EQ leaves room for the
  // rounding of such a product.
  EXPECT_DOUBLE_EQ(hatch_pattern_for_drawing(drawing, "ANSI31")->lines[0].offset_y, 3.175);
  EXPECT_DOUBLE_EQ(linetype_library_for_drawing(drawing)[6].pattern[0].length, 12.7);
  PlotStyleTable own;
  own.name = "Default.ctb";
  own.description = "own";
  drawing.plot_style_tables.push_back(own);
  // A table stored in the drawing is found without regard to case, and its description shows that
  // the drawing's own table is the one returned.
  EXPECT_EQ(drawing.plot_style_table("default.ctb")->description, "own");
  // The word none, even in small letters and with spaces around it, means no plot style table, so
  // the lookup gives an empty optional.
  EXPECT_FALSE(drawing.plot_style_table(" none ").has_value());
  // Only one table was pushed above, so the list of names covers more than the tables added here.
  EXPECT_EQ(drawing.plot_style_table_names().size(), 5u);
}

}  // namespace
}  // namespace vorn::doc
