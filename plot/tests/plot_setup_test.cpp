// Plot settings, writer options, helpers of the writers and PNG output.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "png_decode_p.h"
#include "vorn/pdf/document.h"
#include "vorn/plot/paper_sizes.h"
#include "vorn/plot/plot_helpers.h"
#include "vorn/plot/plot_settings.h"
#include "vorn/plot/png_writer.h"

namespace vorn::plot {
namespace {

// Builds a drawing whose header holds just the listed variables, set in list order. A variable
// that isn't listed stays as a default-constructed drawing has it, which lets the tests below also
// cover an unset INSUNITS or MEASUREMENT.
doc::Drawing drawing_with(std::vector<std::pair<std::string, doc::HeaderValue>> vars) {
  doc::Drawing d;
  for (auto& [name, value] : vars) d.header.set(name, value);
  return d;
}

// The paper comes from INSUNITS first. MEASUREMENT counts only where the unit names neither an
// inch-based nor a metric size, as with 0 and 25: with MEASUREMENT 1 those give A4, and without it
// 25 falls back to ANSI A.
TEST(PlotSettings, ModelSpacePaperFromUnits) {
  using HV = doc::HeaderValue;
  // The order of vars matters for the failure message, which prints the first variable's name and
  // value, so INSUNITS is listed ahead of MEASUREMENT.
  struct Case {
    std::vector<std::pair<std::string, HV>> vars;
    const char* paper;
  };
  const std::vector<Case> cases = {
      {{{"INSUNITS", HV::integer(4)}}, "ISO A4 (210.00 x 297.00 MM)"},
      {{{"INSUNITS", HV::integer(1)}, {"MEASUREMENT", HV::integer(1)}}, "ANSI A (8.50 x 11.00 Inches)"},
      {{{"INSUNITS", HV::integer(0)}, {"MEASUREMENT", HV::integer(1)}}, "ISO A4 (210.00 x 297.00 MM)"},
      {{}, "ANSI A (8.50 x 11.00 Inches)"},
      {{{"INSUNITS", HV::integer(25)}, {"MEASUREMENT", HV::integer(1)}}, "ISO A4 (210.00 x 297.00 MM)"},
      {{{"INSUNITS", HV::real(4.4)}}, "ISO A4 (210.00 x 297.00 MM)"},
      // Each end of the unit ranges: inch-based units keep ANSI A even where
      // MEASUREMENT asks for metric paper, metric ones take A4 without it.
      {{{"INSUNITS", HV::integer(24)}, {"MEASUREMENT", HV::integer(1)}}, "ANSI A (8.50 x 11.00 Inches)"},
      {{{"INSUNITS", HV::integer(21)}, {"MEASUREMENT", HV::integer(1)}}, "ANSI A (8.50 x 11.00 Inches)"},
      {{{"INSUNITS", HV::integer(10)}, {"MEASUREMENT", HV::integer(1)}}, "ANSI A (8.50 x 11.00 Inches)"},
      {{{"INSUNITS", HV::integer(7)}}, "ISO A4 (210.00 x 297.00 MM)"},
      {{{"INSUNITS", HV::integer(11)}}, "ISO A4 (210.00 x 297.00 MM)"},
      {{{"INSUNITS", HV::integer(20)}}, "ISO A4 (210.00 x 297.00 MM)"},
      {{{"INSUNITS", HV::integer(25)}}, "ANSI A (8.50 x 11.00 Inches)"},
      {{{"MEASUREMENT", HV::integer(0)}}, "ANSI A (8.50 x 11.00 Inches)"},
  };
  for (const Case& c : cases) {
    const PlotSettings s = default_plot_settings(drawing_with(c.vars));
    // The empty case has no first variable to index, hence the two guards in the message. A value
    // with no integer form prints as -1.
    EXPECT_EQ(s.paper_name, c.paper) << (c.vars.empty() ? std::string("no units") : c.vars[0].first) << " "
                                     << (c.vars.empty() ? 0 : c.vars[0].second.as_int().value_or(-1));
  }
  // The other defaults are read from a drawing without any variables. The scale of 1.0 has no
  // effect while fit_to_paper is on, since resolve_plot_paper then passes no scale on.
  const PlotSettings s = default_plot_settings(drawing_with({}));
  EXPECT_EQ(s.area, PlotArea::Extents);
  EXPECT_TRUE(s.fit_to_paper);
  EXPECT_TRUE(s.center);
  EXPECT_EQ(s.scale, 1.0);
  EXPECT_EQ(s.raster_dpi, 300.0);
  EXPECT_EQ(s.curve_accuracy_mm, 0.05);
  EXPECT_EQ(s.device_name, "None");
  EXPECT_EQ(s.format, PlotFormat::Pdf);
  // A sheet without a value stands for model space; a layout is given by its name.
  EXPECT_FALSE(s.sheet.has_value());
}

// Device and area texts are compared whole, without regard to letter case or outer spaces. Nothing
// here fails: an unknown device gives PDF and an unknown or empty area gives Extents.
TEST(PlotSettings, DeviceAndAreaTexts) {
  EXPECT_EQ(plot_format_from_device("  VORN SVG "), PlotFormat::Svg);
  // One extra letter is enough to miss SVG, so a comparison by prefix would break this case.
  EXPECT_EQ(plot_format_from_device("vorn svgx"), PlotFormat::Pdf);
  EXPECT_EQ(plot_format_from_device("vorn"), PlotFormat::Pdf);
  EXPECT_EQ(plot_format_from_device("Vorn PNG"), PlotFormat::Png);
  EXPECT_EQ(parse_plot_area_kind(" window"), PlotArea::Window);
  EXPECT_EQ(parse_plot_area_kind("DISPLAY"), PlotArea::Display);
  EXPECT_EQ(parse_plot_area_kind("limits "), PlotArea::Limits);
  EXPECT_EQ(parse_plot_area_kind("view"), PlotArea::Extents);
  EXPECT_EQ(parse_plot_area_kind(""), PlotArea::Extents);
  doc::PageSetup page;
  // Trimming only decides whether the device name is blank. A blank one becomes "None", while any
  // other is kept exactly as stored, outer spaces included.
  page.device = "   ";
  EXPECT_EQ(settings_from_page_setup(std::string("A"), page).device_name, "None");
  page.device = " Plotter ";
  EXPECT_EQ(settings_from_page_setup(std::string("A"), page).device_name, " Plotter ");
  page.margins = {1, 2, 3, 4};
  EXPECT_EQ(settings_from_page_setup(std::string("A"), page).margins_mm, (std::array<double, 4>{1, 2, 3, 4}));
}

TEST(PlotSettings, PageSetupFlagsAreCopied) {
  // Each flag turned away from its default reaches the settings on its own.
  struct Case {
    const char* what;
    // The pointers to members pair a page setup flag with the setting it must reach, so one loop
    // covers all five. A new flag needs only a new row.
    bool doc::PageSetup::*page;
    bool PlotSettings::*settings;
  };
  const Case cases[] = {{"landscape", &doc::PageSetup::rotated, &PlotSettings::landscape},
                        {"fit", &doc::PageSetup::fit_to_paper, &PlotSettings::fit_to_paper},
                        {"centre", &doc::PageSetup::centered, &PlotSettings::center},
                        {"lineweights", &doc::PageSetup::print_lineweights, &PlotSettings::plot_lineweights},
                        {"transparency", &doc::PageSetup::plot_transparency, &PlotSettings::plot_transparency}};
  // Settings made from an untouched page setup serve as the baseline that every flipped flag must
  // differ from.
  const PlotSettings plain = settings_from_page_setup(std::string("A"), doc::PageSetup{});
  EXPECT_FALSE(plain.plot_transparency);
  for (const Case& c : cases) {
    doc::PageSetup page;
    // Flipping the default, instead of setting true, keeps the test valid for flags that start on
    // as well as for those that start off.
    page.*c.page = !(page.*c.page);
    const PlotSettings s = settings_from_page_setup(std::string("A"), page);
    EXPECT_EQ(s.*c.settings, page.*c.page) << c.what;
    // The first check alone would pass if the setting were wired to something that happens to hold
    // the same value. This one shows that the flip itself changed the setting.
    EXPECT_NE(s.*c.settings, plain.*c.settings) << c.what;
  }
}

// The number given to each layout is its tab order. Second and Third share 1 and must keep the
// order in which they were added, so the sort has to be stable.
TEST(PlotSettings, LayoutsAndWindows) {
  doc::Drawing d;
  d.layouts.push_back(doc::Layout("First", 2));
  d.layouts.push_back(doc::Layout("Second", 1));
  d.layouts.push_back(doc::Layout("Third", 1));
  // Model space is the entry without a value. It leads the list when the flag asks for it and is
  // absent otherwise, which leaves three entries.
  const std::vector<Sheet> order = {std::nullopt, "Second", "Third", "First"};
  EXPECT_EQ(layouts_in_tab_order(d, true), order);
  EXPECT_EQ(layouts_in_tab_order(d, false).size(), 3u);
  {
    // Tab orders compare as unsigned 32-bit numbers: a stored -1 is 0xFFFFFFFF and goes last.
    doc::Drawing wrapped;
    wrapped.layouts.push_back(doc::Layout("Late", -1));
    wrapped.layouts.push_back(doc::Layout("Early", 3));
    EXPECT_EQ(layouts_in_tab_order(wrapped, false), (std::vector<Sheet>{"Early", "Late"}));
  }

  // An unknown name is reported as an error that quotes the name, not replaced by another sheet.
  auto missing = plot_settings_for_layout(d, std::string("Nope"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().to_string(), "no layout `Nope`");
  // The lookup ignores letter case: "second" finds the layout stored as "Second".
  auto found = plot_settings_for_layout(d, std::string("second"));
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found->area, PlotArea::Layout);
  EXPECT_FALSE(found->window.has_value());

  // Index 0 is First because items are held in the order they were added, whatever their tab
  // order.
  d.layouts.items_mut()[0].page_setup.plot_area = "Window";
  d.layouts.items_mut()[0].page_setup.window = {10, 5, 2, 8};
  auto windowed = plot_settings_for_layout(d, std::string("First"));
  ASSERT_TRUE(windowed->window.has_value());
  // The page setup's window gives two opposite corners in any order. Each axis is sorted: x 10 and
  // 2 become 2 to 10, and y 5 and 8 stay, giving {2, 5, 10, 8}.
  EXPECT_EQ(*windowed->window, (PlotRect{2, 5, 10, 8}));
  // A layout sheet plots its layout whatever its page setup's plot type; model space reads the type.
  EXPECT_EQ(windowed->area, PlotArea::Layout);
  doc::PageSetup limits;
  limits.plot_area = "limits";
  EXPECT_EQ(settings_from_page_setup(std::string("First"), limits).area, PlotArea::Layout);
  EXPECT_EQ(settings_from_page_setup(std::nullopt, limits).area, PlotArea::Limits);
}

// sheet_limits_area gives a rectangle for model space only, either from the window or from LIMMIN
// and LIMMAX. The header variables set along the way carry over from one check to the next, so the
// order of the steps matters.
TEST(PlotSettings, LimitsArea) {
  PlotSettings s;
  s.area = PlotArea::Window;
  // Here x runs from 10 down to 2. The window is not sorted at this point, unlike in
  // plot_settings_for_layout, so a reversed one yields no area.
  s.window = PlotRect{10, 5, 2, 8};
  doc::Drawing d;
  EXPECT_EQ(sheet_limits_area(s, d), std::nullopt);
  // The left and right sides are both 1, so the window has no width and yields no area.
  s.window = PlotRect{1, 1, 1, 4};
  EXPECT_EQ(sheet_limits_area(s, d), std::nullopt);
  s.window = PlotRect{1, 4, 3, 4};  // no height
  EXPECT_EQ(sheet_limits_area(s, d), std::nullopt);
  s.window = PlotRect{1, 1, 3, 4};
  EXPECT_EQ(sheet_limits_area(s, d), (PlotRect{1, 1, 3, 4}));
  s.area = PlotArea::Limits;
  // Neither limit variable is set yet, so the defaults apply: (0, 0) to (12, 9).
  EXPECT_EQ(sheet_limits_area(s, d), (PlotRect{0, 0, 12, 9}));
  // Unlike a window, limits with swapped corners are sorted, so (5, 5) and (1, 1) give {1, 1, 5,
  // 5}.
  d.header.set("LIMMIN", doc::HeaderValue::point(5, 5, 0));
  d.header.set("LIMMAX", doc::HeaderValue::point(1, 1, 0));
  EXPECT_EQ(sheet_limits_area(s, d), (PlotRect{1, 1, 5, 5}));
  // A NaN side takes the other value for both; NaN on both sides gives the defaults.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  d.header.set("LIMMIN", doc::HeaderValue::point(nan, 2, 0));
  d.header.set("LIMMAX", doc::HeaderValue::point(3, nan, 0));
  // x is NaN in LIMMIN and 3 in LIMMAX, so both sides become 3, and y likewise becomes 2. The
  // result has no area but is still returned: limits do not go through the size check that a
  // window does.
  EXPECT_EQ(sheet_limits_area(s, d), (PlotRect{3, 2, 3, 2}));
  // LIMMIN is still (NaN, 2), so x is now NaN on both sides. The defaults then replace the whole
  // rectangle, and the usable y range of 2 to 7 is lost with it.
  d.header.set("LIMMAX", doc::HeaderValue::point(nan, 7, 0));
  EXPECT_EQ(sheet_limits_area(s, d), (PlotRect{0, 0, 12, 9}));
  d.header.set("LIMMAX", doc::HeaderValue::text("1,1"));  // not a point: (12, 9)
  // LIMMIN is still (NaN, 2) and LIMMAX counts as (12, 9): x takes 12 for both sides and y runs
  // from 2 to 9.
  EXPECT_EQ(sheet_limits_area(s, d), (PlotRect{12, 2, 12, 9}));
  // A named sheet has no limits area, even though the area kind is still Limits.
  s.sheet = "Layout1";
  EXPECT_EQ(sheet_limits_area(s, d), std::nullopt);
}

TEST(PlotSettings, WriterOptions) {
  PlotSettings s;
  // A style name that reads "none" after trimming, in any letter case, means no plot style.
  s.plot_style_name = " NONE ";
  s.fit_to_paper = true;
  // The scale and the offset are set on purpose although fit and centring are on. Each must be
  // dropped from the options, because fit decides the scale and centring decides the position.
  s.scale = 5;
  s.center = true;
  s.offset_mm = {3, 4};
  PlotOptions o = resolve_plot_paper(s);
  EXPECT_FALSE(o.plot_style_name.has_value());
  EXPECT_FALSE(o.scale.has_value());
  EXPECT_FALSE(o.offset_mm.has_value());
  EXPECT_EQ(o.paper_name, "ANSI A (8.50 x 11.00 Inches)");
  // A paper name found in the table needs no custom size.
  EXPECT_FALSE(o.custom_paper.has_value());
  EXPECT_EQ(o.curve_accuracy_mm, 0.05);
  EXPECT_EQ(o.compress_streams, 1);
  EXPECT_EQ(o.text_as_outlines, 0);
  EXPECT_EQ(o.entity_hyperlinks, 1);

  // The trailing space survives: trimming is used only to recognise "none", and a real style name
  // goes to the writer as it is stored.
  s.plot_style_name = "pens.ctb ";
  s.fit_to_paper = false;
  // With fit off the scale would count, but only a positive finite one is passed on, so -1 leaves
  // the option empty.
  s.scale = -1;
  // A name outside the paper table makes the settings' own size the custom paper. That is still
  // the default here, with a width of 8.5 x 25.4 = 215.9 mm.
  s.paper_name = "My Paper";
  s.sheet = "Layout1";
  o = resolve_plot_paper(s);
  EXPECT_EQ(o.plot_style_name, "pens.ctb ");
  EXPECT_FALSE(o.scale.has_value());
  ASSERT_TRUE(o.custom_paper.has_value());
  EXPECT_EQ(o.custom_paper->first, 215.9);
  // For a layout sheet the offset is passed even though center is still true, since the centre
  // flag itself is left unset and the margins are not passed at all. Compare the model space rules
  // in the next test.
  EXPECT_EQ(o.offset_mm, (std::array<double, 2>{3, 4}));
  EXPECT_EQ(o.center, kUnset);
  EXPECT_FALSE(o.margins_mm.has_value());
}

// Model space: the window and the margins go to the writer, the offset only
// while the plot is not centred; the flags become 0 or 1, and any positive
// finite scale (a subnormal one too) is kept while fit is off.
TEST(PlotSettings, ModelSpaceWriterOptions) {
  PlotSettings s = default_plot_settings(doc::Drawing{});
  EXPECT_EQ(s.offset_mm, (std::array<double, 2>{0, 0}));
  EXPECT_FALSE(s.window.has_value());
  s.window = PlotRect{1, 2, 3, 4};
  s.margins_mm = {1, 2, 3, 4};
  s.offset_mm = {5, 6};
  s.center = false;
  s.fit_to_paper = false;
  s.landscape = false;
  s.plot_transparency = true;
  // The smallest positive double shows that the test on the scale is "greater than zero" and not a
  // comparison with some small tolerance.
  s.scale = std::numeric_limits<double>::denorm_min();
  s.plot_style_table = std::make_shared<const doc::PlotStyleTable>();
  const PlotOptions o = resolve_plot_paper(s);
  EXPECT_EQ(o.window, s.window);
  EXPECT_EQ(o.margins_mm, s.margins_mm);
  EXPECT_EQ(o.offset_mm, s.offset_mm);
  EXPECT_EQ(o.scale, std::numeric_limits<double>::denorm_min());
  // Pointers are compared here, so the options must refer to the very same table and not to a copy
  // of it.
  EXPECT_EQ(o.plot_style_table, s.plot_style_table);
  EXPECT_EQ(o.landscape, kOff);
  EXPECT_EQ(o.fit_to_paper, kOff);
  EXPECT_EQ(o.center, kOff);
  // This flag was not touched above, so it shows that lineweights are plotted by default.
  EXPECT_EQ(o.plot_lineweights, kOn);
  EXPECT_EQ(o.plot_transparency, kOn);
  // The title, the links and the output path are not part of the settings and stay empty for the
  // caller to fill.
  EXPECT_FALSE(o.title.size() || o.hyperlinks.size() || o.output_path);

  // A4 takes the table row's size as well as its name.
  doc::Drawing metric;
  metric.header.set("INSUNITS", doc::HeaderValue::integer(4));
  const PlotSettings a4 = default_plot_settings(metric);
  EXPECT_EQ(a4.paper_width_mm, 210.0);
  EXPECT_EQ(a4.paper_height_mm, 297.0);

  // A layout's "window" page setup whose window has no area plots no window.
  doc::Drawing d;
  d.layouts.push_back(doc::Layout("Sheet", 1));
  d.layouts.items_mut()[0].page_setup.plot_area = "window";
  // x starts and ends at 2, so the window has no width. The layout still loads without an error
  // and simply carries no window.
  d.layouts.items_mut()[0].page_setup.window = {2, 5, 2, 8};
  const auto flat = plot_settings_for_layout(d, std::string("Sheet"));
  ASSERT_TRUE(flat.ok());
  EXPECT_FALSE(flat->window.has_value());
  EXPECT_EQ(flat->sheet, Sheet("Sheet"));
}

// Names are matched without regard to letter case, spaces and punctuation, against the full name
// as well as the aliases: "iso-a4" and a full name with a space missing both find A4. An empty
// text finds nothing.
TEST(PaperSizes, LookupAndOrder) {
  EXPECT_EQ(paper_size_by_name("letter")->name, "ANSI A (8.50 x 11.00 Inches)");
  EXPECT_EQ(paper_size_by_name("iso-a4")->name, "ISO A4 (210.00 x 297.00 MM)");
  EXPECT_EQ(paper_size_by_name("ISO A4 (210.00 x297.00 mm)")->name, "ISO A4 (210.00 x 297.00 MM)");
  EXPECT_EQ(paper_size_by_name("Tabloid")->name, "ANSI B (11.00 x 17.00 Inches)");
  EXPECT_FALSE(paper_size_by_name("").has_value());
  const auto all = paper_sizes();
  ASSERT_EQ(all.size(), 25u);
  // The first alias identifies a row in these checks, so the order inside each alias list matters,
  // not just the order of the rows.
  EXPECT_EQ(all[0].aliases[0], "A4");
  EXPECT_EQ(all[4].aliases[0], "A0");
  EXPECT_EQ(all[5].aliases[0], "A5");
  // The whole order: the five large ISO A sizes from A4 up, then the rest in
  // table order.
  const std::vector<std::string> order{"A4",     "A3",     "A2",     "A1",     "A0",     "A5",     "A6",
                                       "B0",     "B1",     "B2",     "B3",     "B4",     "B5",     "ANSI A",
                                       "Legal",  "ANSI B", "ANSI C", "ANSI D", "ANSI E", "ARCH A", "ARCH B",
                                       "ARCH C", "ARCH D", "ARCH E1", "ARCH E"};
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(all[i].aliases.front(), order[i]) << i;
  // Each size keeps its sizes in millimetres, its unit and every alias.
  struct Case {
    const char* name;
    // The sizes are compared exactly, with no tolerance. Inch papers hold the product with 25.4:
    // 11 x 25.4 = 279.4 and 17 x 25.4 = 431.8.
    double width_mm, height_mm;
    bool inches;
    std::vector<std::string> aliases;
  };
  const Case cases[] = {
      {"ISO A3 (297.00 x 420.00 MM)", 297, 420, false, {"A3", "ISO A3"}},
      {"ANSI B (11.00 x 17.00 Inches)", 279.4, 431.8, true, {"ANSI B", "Tabloid", "Ledger", "B-size"}},
      {"Legal (8.50 x 14.00 Inches)", 215.9, 355.6, true, {"Legal"}},
  };
  for (const Case& c : cases) {
    const auto paper = paper_size_by_name(c.name);
    ASSERT_TRUE(paper.has_value()) << c.name;
    EXPECT_EQ(paper->width_mm, c.width_mm) << c.name;
    EXPECT_EQ(paper->height_mm, c.height_mm) << c.name;
    EXPECT_EQ(paper->inches, c.inches) << c.name;
    EXPECT_EQ(paper->aliases, c.aliases) << c.name;
    // The row found by name must also be in the full list exactly once, with every member equal,
    // so the lookup and the list cannot drift apart and the row is not duplicated.
    EXPECT_EQ(std::count(all.begin(), all.end(), *paper), 1) << c.name;
  }
}

TEST(PlotHelpers, LinksAndLists) {
  std::vector<PageLink> links(5);
  // Three of the five links must go: a script address in mixed case, one a byte over the limit of
  // 2048, and a blank one. The other two stay in their order.
  links[0].address = "JavaScript:alert(1)";
  links[1].address = "  http://x.test/a  ";
  links[2].address = std::string(2049, 'a');
  links[3].address = "   ";
  links[4].address = "file.pdf";
  std::vector<PageLink> kept = links;
  sanitize_page_links(kept);
  ASSERT_EQ(kept.size(), 2u);
  // sanitize_page_links only removes links and never rewrites them, so the outer spaces are still
  // there. clean_link_address below is the one that trims and escapes.
  EXPECT_EQ(kept[0].address, "  http://x.test/a  ");
  EXPECT_EQ(kept[1].address, "file.pdf");
  // The outer spaces are trimmed first and the rest is escaped afterwards. In the other order they
  // would turn into %20 and stay.
  EXPECT_EQ(clean_link_address(" a b\x01 "), "a%20b%01");
  EXPECT_EQ(clean_link_address("data:x"), std::nullopt);

  const std::vector<HyperlinkPair> pairs = {{doc::Handle{1}, std::string(3000, 'a')}, {doc::Handle{2}, "b"},
                                            {doc::Handle{3}, "c"}};
  // The limit counts the links that are kept, not the pairs read. The first pair is too long and
  // uses up no place, so handles 2 and 3 fill the two places.
  const auto own = own_hyperlinks(pairs, 2);
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[0].first, doc::Handle{2});

  doc::Drawing d;
  doc::Entity e{doc::Line{}, {}, doc::Handle{0x20}};
  // Each group is a value followed by its code. The application name matches despite its case and
  // spaces, the 1070 group in between is passed over, and the address is stored trimmed.
  e.common.set_xdata({{" pe_url ", 1001}, {"x", 1070}, {" http://a ", 1000}});
  d.model.insert(e);
  doc::Layout layout("L", 1);
  // The same entity goes into all three stores under falling handles: 0x20, 0x10, 0x5. A result
  // sorted by handle would come out in the reverse of the order expected below.
  e.handle = doc::Handle{0x10};
  layout.store.insert(e);
  d.layouts.push_back(layout);
  doc::Block block;
  block.name = "B";
  e.handle = doc::Handle{0x5};
  block.store.insert(e);
  d.blocks.insert(std::move(block));
  // Model space, then layouts, then blocks, whatever the handles.
  const auto stored = entity_link_pairs(d, {});
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0].first, doc::Handle{0x20});
  EXPECT_EQ(stored[0].second, "http://a");
  EXPECT_EQ(stored[1].first, doc::Handle{0x10});
  EXPECT_EQ(stored[2].first, doc::Handle{0x5});
  // The second argument lists handles to leave out; without 0x10 two of the three links remain.
  EXPECT_EQ(entity_link_pairs(d, {doc::Handle{0x10}}).size(), 2u);

  // The address is the first 1000 group after the "PE_URL" group and before
  // the next 1001 group; without one, or when empty or too long, no link.
  struct LinkCase {
    std::vector<doc::RawGroup> groups;
    std::optional<std::string> address;
  };
  const LinkCase link_cases[] = {
      {{{"PE_URL", 1001}, {"a", 1000}, {"b", 1000}}, "a"},
      {{{"OTHER", 1001}, {"x", 1000}, {"PE_URL", 1001}, {"y", 1000}}, "y"},
      {{{"PE_URL", 1001}, {"3", 1070}}, std::nullopt},
      {{{"PE_URL", 1001}, {"OTHER", 1001}, {"z", 1000}}, std::nullopt},
      {{{"PE_URL", 1001}, {"   ", 1000}}, std::nullopt},
      {{{"PE_URL", 1001}, {std::string(2049, 'a'), 1000}}, std::nullopt},
      {{{"PE_URL", 1001}, {std::string(2048, 'a'), 1000}}, std::string(2048, 'a')},
  };
  for (const LinkCase& c : link_cases) {
    doc::Entity linked{doc::Line{}, {}, doc::Handle{0x30}};
    linked.common.set_xdata(c.groups);
    const auto pair = entity_hyperlink(linked);
    // The result is reduced to its address so that a case with no link compares as an empty
    // optional.
    EXPECT_EQ(pair ? std::optional<std::string>(pair->second) : std::nullopt, c.address);
  }

  // Either separator splits, and empty pieces are kept: ";;" leaves one in the middle and the
  // final comma leaves one at the end.
  const std::vector<std::string> pieces = {"a", "b", "", "c", ""};
  EXPECT_EQ(split_trimmed("a, b;;c,", ',', ';'), pieces);
  // Empty text still gives one empty piece, so the result is not an empty list.
  EXPECT_EQ(split_trimmed("", ',', ';'), std::vector<std::string>{""});
  // Here empty and unreadable pieces are dropped instead: the gap after the comma and the "x"
  // leave no trace among the four numbers.
  EXPECT_EQ(parse_lengths_mm("1, 2;x 3 4", ',', ';', ' '), (std::vector<double>{1, 2, 3, 4}));
  // A number with "in" or a double quote is in inches and is multiplied by 25.4, so 2in is 50.8
  // mm.
  EXPECT_EQ(parse_length_mm(" 2in"), 50.8);
  EXPECT_EQ(parse_length_mm("1\""), 25.4);
  EXPECT_EQ(parse_length_mm("5 mm"), 5.0);
  // A text that would parse as NaN is refused, so no such value reaches the page sizes through
  // this function.
  EXPECT_EQ(parse_length_mm("nan"), std::nullopt);
}

// Every row of the WMF text table, with the edges of its ranges: ASCII and
// Latin-1 keep their values, the Cyrillic letters and the listed punctuation
// take their Windows-1251 bytes, everything else (the C1 controls included)
// becomes "?".
TEST(PlotHelpers, WmfTextBytesByRange) {
  // Each row is a code point and its byte. The main Cyrillic run is shifted by 848: 1040 becomes
  // 192 and 1103 becomes 255. Ё (1025) and ё (1105) lie outside that run and have their own
  // entries. Latin-1 keeps 160 to 255, so the two ranges share bytes and the encoding cannot be
  // reversed.
  const std::pair<char32_t, std::uint8_t> cases[] = {
      {0, 0},      {65, 65},    {127, 127},  {128, 63},   {159, 63},   {160, 160},   {255, 255},  {256, 63},
      {1024, 63},  {1025, 168}, {1039, 63},  {1040, 192}, {1071, 223}, {1072, 224},  {1103, 255}, {1104, 63},
      {1105, 184}, {1106, 63},  {8211, 150}, {8212, 151}, {8216, 145}, {8217, 146},  {8220, 147}, {8221, 148},
      {8226, 149}, {8230, 133}, {8364, 136}, {8470, 185}, {8218, 63},  {0x1F600, 63}};
  for (const auto& [character, byte] : cases) {
    EXPECT_EQ(encode_wmf_text(std::u32string(1, character)), std::vector<std::uint8_t>{byte})
        << static_cast<std::uint32_t>(character);
  }
  EXPECT_TRUE(encode_wmf_text(U"").empty());
}

// Link addresses at the length limit: 2048 bytes after trimming pass, 2049
// do not; a scheme is matched without regard to letter case, and an address
// without a colon is all scheme; the bytes kept unescaped run from "!" to
// "~" inclusive.
TEST(PlotHelpers, LinkAddressLimitsAndSchemes) {
  // The text is 2052 bytes long with its four spaces and passes, so the limit has to be applied
  // after trimming.
  EXPECT_TRUE(clean_link_address("  " + std::string(2048, 'a') + "  ").has_value());
  EXPECT_FALSE(clean_link_address(std::string(2049, 'a')).has_value());
  EXPECT_FALSE(clean_link_address(" VBScript:x").has_value());
  EXPECT_FALSE(clean_link_address("data").has_value());
  // The scheme is compared whole, so one that merely begins with "data" is accepted.
  EXPECT_TRUE(clean_link_address("datax:y").has_value());
  EXPECT_FALSE(clean_link_address("").has_value());
  // Both ends of the range stay as they are; DEL and the high bytes just
  // outside it are escaped.
  const std::pair<std::string_view, std::string_view> bytes[] = {
      {"!", "!"}, {"~", "~"}, {"http://x/~u!", "http://x/~u!"}, {"a\x7F.", "a%7F."}, {"a\x80.", "a%80."},
      {"a\xFF.", "a%FF."}};
  // In the inputs the full stop after a hex escape also ends it: a letter from a to f there would
  // be read as a further hex digit.
  for (const auto& [in, out] : bytes) EXPECT_EQ(clean_link_address(in), out) << out;
  const std::vector<HyperlinkPair> pairs = {{doc::Handle{1}, std::string(2048, 'a')},
                                            {doc::Handle{2}, std::string(2049, 'b')},
                                            {doc::Handle{3}, "c"},
                                            {doc::Handle{4}, "d"}};
  // Handle 1 is exactly at the limit and stays, handle 2 is one byte over and is skipped, handle 3
  // takes the second place, and handle 4 finds none left.
  const auto own = own_hyperlinks(pairs, 2);
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[0].first, doc::Handle{1});
  EXPECT_EQ(own[1].first, doc::Handle{3});
  EXPECT_TRUE(own_hyperlinks(pairs, 0).empty());
}

// Coordinates may reach 1e7 in either direction, the limit included. One point that is too large,
// infinite or NaN rejects the whole path, not just that point.
TEST(PlotHelpers, PointsTextAndImages) {
  EXPECT_TRUE(path_points_f32({{1e7, 0}}).has_value());
  EXPECT_FALSE(path_points_f32({{1.0000001e7, 0}}).has_value());
  EXPECT_FALSE(path_points_f32({{std::nan(""), 0}}).has_value());
  EXPECT_TRUE(path_points_f32({{-1e7, 1e7}}).has_value());
  EXPECT_FALSE(path_points_f32({{0, 0}, {0, -std::numeric_limits<double>::infinity()}}).has_value());
  EXPECT_EQ(path_points_f32({{0.1, 3}}), (std::vector<std::array<float, 2>>{{0.1f, 3.0f}}));
  const Placement placement{{1, 1}, {10, 20}, 2, 0.5};
  // The point is moved by the first vector, scaled, moved by the second and scaled again: x is ((2
  // - 1) x 2 + 10) x 0.5 = 6 and y is ((3 - 1) x 2 + 20) x 0.5 = 12.
  EXPECT_EQ(place_points({{2, 3}}, placement), (std::vector<Vec2>{{6, 12}}));
  // Glyph units are divided by 1000, and an empty stroke stays in the list, so stroke positions
  // are preserved.
  EXPECT_EQ(glyph_strokes_to_em({{{1000, 500}}, {}}), (std::vector<std::vector<Vec2>>{{{1, 0.5}}, {}}));
  EXPECT_EQ(encode_wmf_text(U"Ёж…éΩ\x85"), (std::vector<std::uint8_t>{168, 230, 133, 233, 63, 63}));

  std::string sink;
  const std::vector<Vec2> two{{12, 5}, {10, 20}};
  // The second argument is the top left corner and y is flipped to run downwards: (12, 5) becomes
  // 12 - 10 = 2 and 20 - 5 = 15. Every point, the last one too, is followed by a space.
  ASSERT_TRUE((SvgPointList{two, {10, 20}, 2}.write(sink)));
  EXPECT_EQ(sink, "2.00,15.00 0.00,0.00 ");
  sink.clear();
  // A NaN coordinate is written as zero, since "nan" is no valid number in SVG path or point data.
  const std::vector<Vec2> not_a_number{{std::nan(""), 20}};
  SvgPointList{not_a_number, {0, 20}, 1}.write(sink);
  EXPECT_EQ(sink, "0.0,0.0 ");
  sink.clear();
  // Precisions beyond the common ones are written in full.
  const std::vector<Vec2> one{{1.5, 0}};
  ASSERT_TRUE((SvgPointList{one, {0, 0}, 70}.write(sink)));
  EXPECT_EQ(sink, "1.5" + std::string(69, '0') + ",0." + std::string(70, '0') + " ");
  sink.clear();
  // Points are taken three at a time by default. Seven give two triangles, and the seventh is
  // dropped.
  std::vector<Vec2> seven(7, Vec2{0, 0});
  SvgTrianglePath{seven, {0, 0}, 0}.write(sink);
  EXPECT_EQ(sink, "M0 0L0 0L0 0ZM0 0L0 0L0 0Z");
  sink.clear();
  const std::vector<Vec2> pair{{0, 0}, {1, 1}};
  SvgTrianglePath{pair, {0, 0}, 0}.write(sink);
  EXPECT_EQ(sink, "");
  // Groups of four: the full groups are no triangles, a last group of three is one.
  std::vector<Vec2> seven_numbered;
  for (int i = 0; i < 7; ++i) seven_numbered.push_back({static_cast<double>(i), 0});
  // The sink is still empty after the check above. With groups of four, points 0 to 3 are skipped
  // and the remaining 4, 5 and 6 form the one triangle.
  SvgTrianglePath{seven_numbered, {0, 0}, 0, 4}.write(sink);
  EXPECT_EQ(sink, "M4 0L5 0L6 0Z");
  sink.clear();
  // Seven points in pairs leave a last group of one, so no group has three points and nothing is
  // written.
  SvgTrianglePath{seven_numbered, {0, 0}, 0, 2}.write(sink);
  EXPECT_EQ(sink, "");

  // A 2 x 2 picture needs 2 x 2 x 3 = 12 colour bytes and 2 x 2 = 4 alpha bytes.
  PdfRasterInput good{std::vector<std::uint8_t>(12, 7), std::vector<std::uint8_t>(4, 1), 2, 2, false};
  PdfRasterResult made = pdf_image_from_raster(good);
  ASSERT_TRUE(made.image.has_value());
  EXPECT_TRUE(made.image->alpha_zlib.has_value());
  // One byte too few and one too many both fail: the length must match exactly.
  for (std::size_t rgb_bytes : {11u, 13u}) {
    EXPECT_EQ(pdf_image_from_raster({std::vector<std::uint8_t>(rgb_bytes), std::nullopt, 2, 2, false}).error,
              "color channel length doesn't match the image dimensions")
        << rgb_bytes;
  }
  EXPECT_EQ(pdf_image_from_raster({std::vector<std::uint8_t>(12), std::vector<std::uint8_t>(3), 2, 2, false}).error,
            "alpha channel length doesn't match the image dimensions");
  // A picture of no size with no data is consistent and is accepted.
  EXPECT_TRUE(pdf_image_from_raster({{}, std::nullopt, 0, 0, false}).image.has_value());
  // Three bytes a pixel must fit in 64 bits: 0xFFFFFFFF x 0x55555555 x 3 just does.
  EXPECT_EQ(pdf_image_from_raster({{}, std::nullopt, 0xFFFFFFFFu, 0xFFFFFFFFu, false}).error,
            "image dimensions are too large");
  EXPECT_EQ(pdf_image_from_raster({{}, std::nullopt, 0xFFFFFFFFu, 0x55555556u, false}).error,
            "image dimensions are too large");
  // This size passes the overflow check, so the error comes from the next step, which finds no
  // colour data. The two messages show which check stopped the input.
  EXPECT_EQ(pdf_image_from_raster({{}, std::nullopt, 0xFFFFFFFFu, 0x55555555u, false}).error,
            "color channel length doesn't match the image dimensions");
}

// The image object holds each channel as one zlib stream of level 6 (header
// 78 9C) that inflates to the input, and the PDF writer's hash of the image.
TEST(PlotHelpers, RasterImageStreamsAndHash) {
  std::vector<std::uint8_t> rgb(2 * 3 * 3);
  // The 18 bytes run from 0 to 187 without wrapping, so all differ and any swap of pixels or
  // channels would show.
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 11);
  const std::vector<std::uint8_t> alpha{0, 50, 100, 150, 200, 250};
  const PdfRasterResult made = pdf_image_from_raster({rgb, alpha, 3, 2, false});
  ASSERT_TRUE(made.image.has_value()) << made.error;
  // The buffer has exactly the expected size. A longer stream makes uncompress fail, and a shorter
  // one shrinks the result, so the comparison by the caller fails.
  auto inflate = [](const std::vector<std::uint8_t>& stream, std::size_t size) {
    std::vector<std::uint8_t> out(size);
    uLongf length = static_cast<uLongf>(size);
    EXPECT_EQ(uncompress(out.data(), &length, stream.data(), static_cast<uLong>(stream.size())), Z_OK);
    out.resize(length);
    return out;
  };
  const PdfRasterImage& image = *made.image;
  ASSERT_GE(image.rgb_zlib.size(), 2u);
  EXPECT_EQ(image.rgb_zlib[0], 0x78);
  EXPECT_EQ(image.rgb_zlib[1], 0x9C);
  EXPECT_EQ(inflate(image.rgb_zlib, rgb.size()), rgb);
  ASSERT_TRUE(image.alpha_zlib.has_value());
  EXPECT_EQ(inflate(*image.alpha_zlib, alpha.size()), alpha);
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  // The expected hash is computed from the raw pixels, not from the compressed streams. It must be
  // the writer's own function, so that an image made here and the same image built inside the PDF
  // writer get one hash.
  pdf::RasterImage same;
  same.width = 3;
  same.height = 2;
  same.rgb = rgb;
  same.alpha = alpha;
  same.interpolate = false;
  EXPECT_EQ(image.hash, pdf::pdf_image_hash(same));
  const PdfRasterResult flagged = pdf_image_from_raster({rgb, alpha, 3, 2, true});
  ASSERT_TRUE(flagged.image.has_value());
  EXPECT_TRUE(flagged.image->flag);
  // The flag and the presence of alpha both enter the hash; otherwise images that differ only in
  // these would be taken for the same one.
  EXPECT_NE(flagged.image->hash, image.hash);
  EXPECT_NE(pdf_image_from_raster({rgb, std::nullopt, 3, 2, false}).image->hash, image.hash);
}

using testing::decode_png;

TEST(PngOutput, RoundTripsThroughADecoder) {
  // The last size has more rows than fit in one 131-row group of that width, so the round trip
  // also crosses from one IDAT chunk to the next.
  for (const auto& [w, h] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 1}, {3, 2}, {1000, 140}}) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    // The product alone repeats every 256 bytes. The second term changes every 128 bytes, so a row
    // or block put in the wrong place is noticed.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>((i * 37) ^ (i >> 7));
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(encode_png_image(png, w, h, rgba));
    EXPECT_EQ(png[0], 0x89);
    const auto decoded = decode_png(png);
    ASSERT_TRUE(decoded.has_value()) << w;
    EXPECT_EQ(decoded->width, w);
    EXPECT_EQ(decoded->rgba, rgba);
  }
  std::vector<std::uint8_t> out;
  // A 2 x 2 picture needs 16 bytes, so 15 is refused, as is a width of zero. Both checks come
  // before any output, and the buffer stays empty.
  EXPECT_FALSE(encode_png_image(out, 2, 2, std::vector<std::uint8_t>(15)));
  EXPECT_FALSE(encode_png_image(out, 0, 2, {}));
  EXPECT_TRUE(out.empty());
}

// The IDAT chunks of a file, in order.
std::vector<std::vector<std::uint8_t>> idat_chunks(const std::vector<std::uint8_t>& png) {
  std::vector<std::vector<std::uint8_t>> chunks;
  // The walk starts after the 8-byte signature. A chunk takes 12 bytes besides its data: 4 each
  // for the length, the type and the CRC. The input has to be a complete PNG, because the stored
  // length is trusted when the data is copied.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    // Each byte is widened before the shift: a plain byte promotes to a signed int, and shifting a
    // large one left by 24 would not fit in it.
    const std::size_t length = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                               (std::size_t{png[at + 2]} << 8) | png[at + 3];
    if (std::string(png.begin() + static_cast<std::ptrdiff_t>(at + 4), png.begin() + static_cast<std::ptrdiff_t>(at + 8)) == "IDAT")
      chunks.emplace_back(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                          png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    at += length + 12;
  }
  return chunks;
}

TEST(PngOutput, RowGroupsGoOutAsOneIdatEach) {
  // 524,288 raw bytes a group: 131 rows of a 1,000-pixel picture (4,001 bytes a
  // row with its filter byte), one row of a 200,000-pixel one. The first chunk
  // starts with the zlib header of level 6.
  struct Case {
    std::uint32_t width, height;
    std::size_t chunks;
  };
  // Rows are never split. 131 x 4,001 = 524,131 bytes still fit in a group, so row 132 opens a
  // second one and row 263 a third. A row of 800,001 bytes is larger than a group, so each such
  // row gets its own.
  for (const Case c : {Case{1, 1, 1}, Case{1000, 131, 1}, Case{1000, 132, 2}, Case{1000, 263, 3}, Case{200000, 3, 3}}) {
    std::vector<std::uint8_t> png;
    // The single repeated byte compresses to very little, so the chunk counts can only follow from
    // the raw size of the rows.
    ASSERT_TRUE(encode_png_image(png, c.width, c.height,
                                 std::vector<std::uint8_t>(std::size_t{c.width} * 4 * c.height, 0x5A)));
    const auto chunks = idat_chunks(png);
    ASSERT_EQ(chunks.size(), c.chunks) << c.width << " x " << c.height;
    EXPECT_EQ(chunks.front()[0], 0x78);
    EXPECT_EQ(chunks.front()[1], 0x9C);
    EXPECT_TRUE(testing::decode_png(png).has_value());
  }
}

// Each compression level index starts the data with the zlib header of its
// deflate level, and the file reads back with every level.
TEST(PngOutput, LevelIndexPicksTheZlibHeader) {
  using image_codecs::ColorModel;
  using image_codecs::SampleType;
  // These are the second header bytes for level indexes 0 to 3. The zlib header has just two bits
  // for the level, so different levels can share a byte, as the first two entries do.
  const std::uint8_t flags[4] = {0x01, 0x01, 0x9C, 0xDA};
  const std::vector<std::uint8_t> rgba = {1, 2, 3, 255, 200, 100, 50, 128};
  for (std::uint8_t level = 0; level < 4; ++level) {
    std::vector<std::uint8_t> out;
    PngBandError error;
    const auto band = image_codecs::Image::create(2, 1, ColorModel::Rgba, SampleType::U8, rgba);
    ASSERT_TRUE(band.ok());
    // The first band only tells start the width and the sample format. Its rows are not written
    // yet, which is why the same band goes to write_band next.
    auto writer = PngBandWriter::start(out, band.value(), 1, level, &error);
    ASSERT_TRUE(writer.has_value()) << error.message;
    // write_band and finish return an error or nothing, so a false value here means success.
    ASSERT_FALSE(writer->write_band(band.value()).has_value());
    ASSERT_FALSE(writer->finish().has_value());
    const auto chunks = idat_chunks(out);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0][0], 0x78);
    EXPECT_EQ(chunks[0][1], flags[level]) << int{level};
    const auto decoded = testing::decode_png(out);
    ASSERT_TRUE(decoded.has_value()) << int{level};
    // The second pixel has an alpha of 128, so colours multiplied by alpha on the way would not
    // compare equal.
    EXPECT_EQ(decoded->rgba, rgba);
  }
}

// The file of one pixel, chunk by chunk: the signature, IHDR, a single IDAT
// holding the zlib header, the deflated filtered row and the Adler-32 of that
// row, then IEND; every chunk's CRC-32 covers its type and data.
TEST(PngOutput, OnePixelFileHasHeaderOneDataChunkAndEnd) {
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(encode_png_image(png, 1, 1, {10, 20, 30, 40}));
  const std::vector<std::uint8_t> signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  ASSERT_GT(png.size(), signature.size());
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
  // Reads a big-endian number at an offset in the file, as PNG stores its lengths, sizes and
  // checksums.
  auto u32 = [&png](std::size_t at) {
    return (std::uint32_t{png[at]} << 24) | (std::uint32_t{png[at + 1]} << 16) | (std::uint32_t{png[at + 2]} << 8) |
           png[at + 3];
  };
  std::vector<std::string> types;
  std::vector<std::vector<std::uint8_t>> data;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length = u32(at);
    // This stops the test on a wrong length before the slices below could read past the end of the
    // file.
    ASSERT_LE(at + 12 + length, png.size());
    types.emplace_back(png.begin() + static_cast<std::ptrdiff_t>(at + 4), png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    data.emplace_back(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                      png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    // The CRC follows the data and leaves out the length field, hence the start at the type and
    // the count of length + 4.
    EXPECT_EQ(u32(at + 8 + length), crc32(0, png.data() + at + 4, static_cast<uInt>(length + 4))) << types.back();
    at += length + 12;
  }
  ASSERT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  // Width 1 and height 1 take four bytes each, then come 8 bits a sample, colour type 6 (RGBA),
  // and zeros for compression, filter method and no interlacing.
  EXPECT_EQ(data[0], (std::vector<std::uint8_t>{0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0}));
  const std::vector<std::uint8_t>& idat = data[1];
  // Two header bytes and four checksum bytes frame the deflated data, so anything usable is longer
  // than six. The reads from both ends below rely on it.
  ASSERT_GT(idat.size(), 6u);
  EXPECT_EQ(idat[0], 0x78);
  EXPECT_EQ(idat[1], 0x9C);
  // The buffer is larger than the five bytes expected, so a row that is too long shows up as a
  // wrong size and not as a failed call.
  std::vector<std::uint8_t> row(16);
  uLongf row_length = row.size();
  ASSERT_EQ(uncompress(row.data(), &row_length, idat.data(), static_cast<uLong>(idat.size())), Z_OK);
  row.resize(row_length);
  // Whatever the row's filter, a single pixel's bytes pass through it unchanged.
  ASSERT_EQ(row.size(), 5u);
  // The leading filter byte is skipped. The filters predict from the left and upper neighbours,
  // and a single pixel has none, so nothing is subtracted.
  EXPECT_EQ(std::vector<std::uint8_t>(row.begin() + 1, row.end()), (std::vector<std::uint8_t>{10, 20, 30, 40}));
  // The checksum covers the uncompressed row with its filter byte and starts from 1. It sits
  // big-endian in the last four bytes of the stream.
  const std::uint32_t adler = static_cast<std::uint32_t>(adler32(1, row.data(), static_cast<uInt>(row.size())));
  const std::size_t end = idat.size();
  EXPECT_EQ((std::uint32_t{idat[end - 4]} << 24) | (std::uint32_t{idat[end - 3]} << 16) |
                (std::uint32_t{idat[end - 2]} << 8) | idat[end - 1],
            adler);
  EXPECT_TRUE(data[2].empty());
}

// A band of rows as the writer takes it.
image_codecs::Image band_of(std::uint32_t width, std::uint32_t height, image_codecs::ColorModel model,
                            image_codecs::SampleType type, std::vector<std::uint8_t> bytes) {
  auto image = image_codecs::Image::create(width, height, model, type, std::move(bytes));
  // A function that returns a value cannot use ASSERT, so a failure is recorded here and the next
  // line hands back an empty image to let the test go on.
  EXPECT_TRUE(image.ok());
  return image.ok() ? std::move(image.value()) : image_codecs::Image::create(0, 0, model, type, {}).value();
}

// The samples of a 16-bit grey file, as the reference decoder reads them.
std::vector<std::uint16_t> gray16_samples(const std::vector<std::uint8_t>& png, std::size_t count) {
  png_image image{};
  // libpng requires the version to be set and the rest to be zero before the read begins.
  image.version = PNG_IMAGE_VERSION;
  std::vector<std::uint16_t> samples(count);
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  // The format is chosen between the two calls because the first one fills it in from the file.
  // The linear grey format gives one 16-bit number a pixel in the machine's byte order, so count
  // must be width x height.
  image.format = PNG_FORMAT_LINEAR_Y;
  if (!png_image_finish_read(&image, nullptr, samples.data(), 0, nullptr)) return {};
  return samples;
}

TEST(PngOutput, BandMisuse) {
  using image_codecs::ColorModel;
  using image_codecs::SampleType;
  std::vector<std::uint8_t> out;
  const auto first = band_of(100, 1, ColorModel::Rgba, SampleType::U8, std::vector<std::uint8_t>(400));
  PngBandError error;
  // The picture is announced with five rows, while each band below has just one.
  auto writer = PngBandWriter::start(out, first, 5, 2, &error);
  ASSERT_TRUE(writer.has_value());
  const auto narrow = band_of(99, 1, ColorModel::Rgba, SampleType::U8, std::vector<std::uint8_t>(396));
  // A refused band leaves the writer usable and adds no rows: the three good bands that follow
  // still go in, and the count reported later is 3.
  EXPECT_EQ(writer->write_band(narrow)->message, "a 99 px wide band for a 100 px wide image");
  for (int i = 0; i < 3; ++i) ASSERT_FALSE(writer->write_band(first).has_value());
  // An early finish reports the missing rows but closes the picture all the same, as the next
  // checks show.
  EXPECT_EQ(writer->finish()->message, "3 of the image's 5 rows were written");
  // The picture is closed once: a second finish reports nothing and adds no second end chunk.
  const std::size_t closed_size = out.size();
  EXPECT_FALSE(writer->finish().has_value());
  EXPECT_EQ(out.size(), closed_size);
  std::vector<std::uint8_t> two_rows;
  auto short_picture = PngBandWriter::start(two_rows, first, 2, 2, &error);
  const auto three = band_of(100, 3, ColorModel::Rgba, SampleType::U8, std::vector<std::uint8_t>(1200));
  // A band is measured against the picture's height as a whole. Three rows do not fit in two, and
  // the band is refused instead of being cut.
  EXPECT_EQ(short_picture->write_band(three)->message, "more than the image's 2 rows");
  // An empty first band and a picture of no rows both fail at the start with the same message,
  // delivered through the error pointer because the returned writer is empty.
  EXPECT_FALSE(PngBandWriter::start(out, band_of(0, 0, ColorModel::Rgba, SampleType::U8, {}), 1, 2, &error));
  EXPECT_EQ(error.message, "cannot encode an empty image");
  EXPECT_FALSE(PngBandWriter::start(out, first, 0, 2, &error));
  EXPECT_EQ(error.message, "cannot encode an empty image");

  // 16-bit grey is stored high byte first.
  std::vector<std::uint8_t> gray16;
  // The band holds its samples in the machine's order, here low byte first, so the bytes 34 12
  // mean 0x1234. Without a swap the decoder would read 0x3412.
  const auto g = band_of(1, 1, ColorModel::Gray, SampleType::U16, {0x34, 0x12});
  auto w16 = PngBandWriter::start(gray16, g, 1, 2, &error);
  ASSERT_FALSE(w16->write_band(g).has_value());
  ASSERT_FALSE(w16->finish().has_value());
  const std::size_t gray16_size = gray16.size();
  EXPECT_FALSE(w16->finish().has_value());
  EXPECT_EQ(gray16.size(), gray16_size);
  EXPECT_EQ(gray16_samples(gray16, 1), std::vector<std::uint16_t>{0x1234});
}

TEST(PngOutput, FloatBandsAreStoredAs16BitSamples) {
  // PNG has no float samples: the header takes the 16-bit form of the first
  // band's format, and the band's samples are converted to it.
  using image_codecs::ColorModel;
  using image_codecs::SampleType;
  const float values[2] = {1.0f, 0.25f};
  std::vector<std::uint8_t> bytes(sizeof values);
  // The band takes raw bytes, so the floats are copied bit for bit and not converted.
  std::memcpy(bytes.data(), values, sizeof values);
  const auto band = band_of(1, 2, ColorModel::Gray, SampleType::F32, bytes);
  std::vector<std::uint8_t> out;
  PngBandError error;
  auto writer = PngBandWriter::start(out, band, 2, 2, &error);
  ASSERT_TRUE(writer.has_value()) << error.message;
  ASSERT_FALSE(writer->write_band(band).has_value());
  ASSERT_FALSE(writer->finish().has_value());
  // The signature and the whole IHDR chunk take 8 + 12 + 13 = 33 bytes, so the fixed offsets below
  // lie inside the file.
  ASSERT_GT(out.size(), 33u);
  // Offset 24 is the signature (8), the chunk's length and type (8), then width and height (8).
  EXPECT_EQ(out[24], 16);  // IHDR bit depth
  EXPECT_EQ(out[25], 0);   // IHDR colour type: grey
  // The range 0 to 1 is spread over 0 to 65535 and rounded: 0.25 x 65535 = 16383.75 becomes 16384,
  // where cutting off would give 16383.
  EXPECT_EQ(gray16_samples(out, 2), (std::vector<std::uint16_t>{65535, 16384}));
}

TEST(PngOutput, BandsOfAnotherLayoutAreConvertedToThePictures) {
  // An RGBA picture whose second row arrives as 8-bit grey: the grey becomes
  // an opaque colour of the same level.
  using image_codecs::ColorModel;
  using image_codecs::SampleType;
  std::vector<std::uint8_t> out;
  const auto first = band_of(2, 1, ColorModel::Rgba, SampleType::U8, {10, 20, 30, 40, 50, 60, 70, 80});
  PngBandError error;
  // The first band fixes the picture as RGBA, and later bands are converted to that instead of
  // changing it.
  auto writer = PngBandWriter::start(out, first, 2, 2, &error);
  ASSERT_TRUE(writer.has_value());
  ASSERT_FALSE(writer->write_band(first).has_value());
  ASSERT_FALSE(writer->write_band(band_of(2, 1, ColorModel::Gray, SampleType::U8, {0, 200})).has_value());
  ASSERT_FALSE(writer->finish().has_value());
  const auto decoded = decode_png(out);
  ASSERT_TRUE(decoded.has_value());
  // The first row keeps its alpha values of 40 and 80. Only the grey row gets 255, because it has
  // no alpha of its own: 200 becomes 200, 200, 200, 255.
  const std::vector<std::uint8_t> expected = {10, 20, 30, 40, 50, 60, 70, 80, 0, 0, 0, 255, 200, 200, 200, 255};
  EXPECT_EQ(decoded->rgba, expected);
}

}  // namespace
}  // namespace vorn::plot
