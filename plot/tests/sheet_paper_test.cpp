// The paper, plot area and placement anchors of a plotted sheet, and the
// link annotations of a walked page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "vorn/plot/plot_helpers.h"
#include "vorn/plot/plot_output.h"
#include "vorn/plot/sheet_paper.h"
#include "setup/walk_sheet_p.h"

namespace vorn::plot {
namespace {

doc::Drawing drawing_with_layout(const doc::PageSetup& page) {
  doc::Drawing d;
  doc::Layout layout("Plan", 1);
  layout.page_setup = page;
  d.layouts.push_back(layout);
  return d;
}

TEST(SheetPaper, PaperUnitsSizesAndErrors) {
  doc::PageSetup page;
  page.paper_name = "ISO A3 (297.00 x 420.00 MM)";
  page.paper_units = 0;
  page.margins = {1, 2, 3, 4};
  const doc::Drawing d = drawing_with_layout(page);
  struct Case {
    const char* what;
    Sheet sheet;
    PlotOptions options;
    double width, height;
    std::uint8_t units;
  };
  PlotOptions letter;
  letter.paper_name = "letter";
  PlotOptions custom;
  custom.custom_paper = std::pair{9000.0, 0.5};
  PlotOptions unknown_name;  // a paper the table does not know keeps the page setup's size
  const Case cases[] = {
      {"layout paper from the table", std::string("plan"), {}, 297, 420, 1},
      {"options' paper", std::string("Plan"), letter, 215.9, 279.4, 0},
      {"custom paper clamped", std::nullopt, custom, 5080, 1, 2},
  };
  for (const Case& c : cases) {
    auto paper = sheet_paper(d, c.sheet, c.options);
    ASSERT_TRUE(paper.ok()) << c.what;
    EXPECT_EQ(paper->paper_size[0], c.width) << c.what;
    EXPECT_EQ(paper->paper_size[1], c.height) << c.what;
    EXPECT_EQ(paper->paper_units, c.units) << c.what;
  }
  // A layout keeps its own margins; model space takes the options' margins.
  PlotOptions margins;
  margins.margins_mm = std::array<double, 4>{9, 9, 9, 9};
  EXPECT_EQ(sheet_paper(d, std::string("Plan"), margins)->margins, (std::array<double, 4>{1, 2, 3, 4}));
  EXPECT_EQ(sheet_paper(d, std::nullopt, margins)->margins, (std::array<double, 4>{9, 9, 9, 9}));
  PlotOptions portrait;
  portrait.landscape = kOff;
  EXPECT_FALSE(sheet_paper(d, std::string("Plan"), portrait)->rotated);

  doc::PageSetup odd = page;
  odd.paper_name = "Plotter roll";
  odd.paper_size = {500, 700};
  odd.paper_units = 1;
  auto kept = sheet_paper(drawing_with_layout(odd), std::string("Plan"), unknown_name);
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(kept->paper_size[0], 500);
  EXPECT_EQ(kept->paper_size[1], 700);
  EXPECT_EQ(kept->paper_units, 1);
  // The kept size is clamped to 1 to 5,080 mm on each axis on its own.
  odd.paper_size = {6000, 0.25};
  auto clamped = sheet_paper(drawing_with_layout(odd), std::string("Plan"), unknown_name);
  ASSERT_TRUE(clamped.ok());
  EXPECT_EQ(clamped->paper_size[0], 5080);
  EXPECT_EQ(clamped->paper_size[1], 1);

  EXPECT_EQ(sheet_paper(d, std::string("Elevation"), {}).error().text, "no layout `Elevation`");
  PlotOptions napkin;
  napkin.paper_name = "Napkin";
  EXPECT_EQ(sheet_paper(d, std::nullopt, napkin).error().text, "unknown paper size `Napkin`");
}

TEST(SheetPaper, LayoutPlotAreaReplacesTheWindow) {
  doc::PageSetup page;
  page.plot_area = "Window";
  page.window = {10, 20, 0, 0};
  page.fit_to_paper = true;
  page.centered = true;
  page.scale = 2.0;
  const doc::Drawing windowed = drawing_with_layout(page);

  PlotOptions given;
  given.window = PlotRect{1, 1, 2, 2};
  PlotOptions o = resolve_sheet_area(windowed, std::string("Plan"), given);
  ASSERT_TRUE(o.window.has_value());
  EXPECT_EQ(*o.window, (PlotRect{0, 0, 10, 20}));
  EXPECT_EQ(o.fit_to_paper, kOn);
  EXPECT_EQ(o.center, kOn);
  EXPECT_EQ(o.scale, 2.0);

  // An explicit scale keeps the fit unset; fit off without a scale drops the window.
  given.scale = 0.5;
  o = resolve_sheet_area(windowed, std::string("Plan"), given);
  EXPECT_EQ(o.fit_to_paper, kUnset);
  EXPECT_EQ(o.scale, 0.5);
  given.scale.reset();
  given.fit_to_paper = kOff;
  EXPECT_FALSE(resolve_sheet_area(windowed, std::string("Plan"), given).window.has_value());

  // A layout plotted as its layout: no window, fit stays unset.
  const doc::Drawing plain = drawing_with_layout(doc::PageSetup{});
  o = resolve_sheet_area(plain, std::string("Plan"), PlotOptions{});
  EXPECT_FALSE(o.window.has_value());
  EXPECT_EQ(o.fit_to_paper, kUnset);
  EXPECT_EQ(o.center, kUnset);

  // Model space keeps its options.
  given = PlotOptions{};
  given.window = PlotRect{1, 1, 2, 2};
  EXPECT_EQ(resolve_sheet_area(windowed, std::nullopt, given).window, given.window);
}

TEST(SheetPaper, PlotTransformAnchors) {
  PaperFrame frame;
  frame.printable_min[0] = 1;
  frame.printable_min[1] = 2;
  frame.printable_max[0] = 9;
  frame.printable_max[1] = 6;
  frame.unit_factor = 25.4;
  const PlotRect area{10, 20, 30, 60};
  using geom::Vec2;
  struct Case {
    const char* what;
    Sheet sheet;
    std::uint8_t center;
    std::optional<std::array<double, 2>> offset;
    bool fit;
    PlotRect area;
    Vec2 area_anchor, paper_anchor;
  };
  const Case cases[] = {
      {"model, centred", std::nullopt, kUnset, std::nullopt, true, area, {20, 40}, {5, 4}},
      {"model, offset", std::nullopt, kOff, std::array<double, 2>{25.4, 50.8}, true, area, {10, 20}, {2, 4}},
      {"model, corner", std::nullopt, kOff, std::nullopt, false, area, {10, 20}, {1, 2}},
      {"model, invalid area", std::nullopt, kOff, std::nullopt, true, PlotRect{5, 0, 1, 0}, {0, 0}, {1, 2}},
      {"layout fitted", std::string("Plan"), kOff, std::nullopt, true, area, {20, 40}, {5, 4}},
      {"layout at its scale", std::string("Plan"), kOn, std::nullopt, false, area, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    PlotOptions o;
    o.center = c.center;
    o.offset_mm = c.offset;
    const auto [a, p] = plot_transform(c.sheet, c.area, c.fit, frame, o);
    EXPECT_EQ(a.x, c.area_anchor.x) << c.what;
    EXPECT_EQ(a.y, c.area_anchor.y) << c.what;
    EXPECT_NEAR(p.x, c.paper_anchor.x, 1e-12) << c.what;
    EXPECT_NEAR(p.y, c.paper_anchor.y, 1e-12) << c.what;
  }
}

TEST(WalkSheet, LinksCoverTheDrawnEntityOnThePage) {
  doc::Drawing d;
  d.model.insert(doc::Entity{doc::Line{{0, 0, 0}, {100, 50, 0}}, {}, doc::Handle{0x30}});
  d.model.insert(doc::Entity{doc::Line{{0, 50, 0}, {10, 40, 0}}, {}, doc::Handle{0x31}});
  PlotOptions o;
  o.paper_name = "ANSI A";
  o.landscape = kOn;
  const std::vector<HyperlinkPair> links = {
      {doc::Handle{0x31}, "https://example.com/second"},
      {doc::Handle{0x99}, "https://example.com/not-drawn"},
      {doc::Handle{0x30}, "https://example.com/first"},
  };
  auto walked = walk_plot_sheet(d, std::nullopt, o, links);
  ASSERT_TRUE(walked.ok()) << walked.error().text;
  const SheetPlot& plot = walked.value();
  ASSERT_EQ(plot.links.size(), 2u);  // the entity that was not drawn has no link
  EXPECT_EQ(plot.links[0].address, "https://example.com/second");
  EXPECT_EQ(plot.links[1].address, "https://example.com/first");
  // The long line spans the fitted area: 0.105 inch per unit, centred on the
  // 11 x 8.5 inch page, grown by 2 points.
  const PageLink& first = plot.links[1];
  EXPECT_NEAR(first.x0, 0.25 * 72 - 2, 0.05);
  EXPECT_NEAR(first.x1, 10.75 * 72 + 2, 0.05);
  EXPECT_NEAR(first.y0, (4.25 - 2.625) * 72 - 2, 0.05);
  EXPECT_NEAR(first.y1, (4.25 + 2.625) * 72 + 2, 0.05);
  // A link is clipped to the page.
  for (const PageLink& l : plot.links) {
    EXPECT_GE(l.x0, 0.0);
    EXPECT_LE(l.x1, 11.0 * 72);
  }
}

// Without margins the fitted line reaches both page edges: its link, grown
// by 2 points, is cut back to the page, 0 to 11 inches across.
TEST(WalkSheet, LinksAreCutToThePage) {
  doc::Drawing d;
  d.model.insert(doc::Entity{doc::Line{{0, 0, 0}, {100, 50, 0}}, {}, doc::Handle{0x30}});
  PlotOptions o;
  o.paper_name = "ANSI A";
  o.landscape = kOn;
  o.margins_mm = std::array<double, 4>{0, 0, 0, 0};
  auto walked = walk_plot_sheet(d, std::nullopt, o, {{doc::Handle{0x30}, "https://example.com/edge"}});
  ASSERT_TRUE(walked.ok()) << walked.error().text;
  ASSERT_EQ(walked->links.size(), 1u);
  EXPECT_EQ(walked->links[0].x0, 0.0);
  EXPECT_NEAR(walked->links[0].x1, 11.0 * 72, 1e-9);
}

// Styled strokes are widened on the paper in millimetres, whatever the
// paper's unit: a 1 mm line with square ends on inch paper ends half a
// millimetre past its end points.
TEST(WalkSheet, StyledStrokesWidenInMillimetresOnInchPaper) {
  doc::Drawing d;
  doc::EntityCommon red;
  red.color = doc::Color::index(1);
  red.lineweight = doc::Lineweight::value(100);
  d.model.insert(doc::Entity{doc::Line{{0, 0, 0}, {100, 50, 0}}, red, doc::Handle{0x30}});
  doc::PlotStyleTable table;
  table.kind = doc::PlotStyleTableKind::ColorDependent;
  table.styles.resize(255);
  table.styles[0].end = doc::LineEnd::Square;
  PlotOptions o;
  o.paper_name = "ANSI A";
  o.landscape = kOn;
  o.plot_lineweights = kOn;
  o.plot_style_table = std::make_shared<const doc::PlotStyleTable>(table);
  auto walked = walk_plot_sheet(d, std::nullopt, o, {});
  ASSERT_TRUE(walked.ok()) << walked.error().text;
  const SheetPlot& plot = walked.value();
  ASSERT_EQ(plot.scene.items.size(), 1u);
  ASSERT_EQ(plot.scene.items[0].kind, render::SceneItemKind::Triangles);
  const double mm_per_unit = plot.placement.scale * plot.placement.factor * 25.4 / 72;
  const geom::Vec2 along = geom::Vec2{2, 1} / std::sqrt(5.0);
  double lo = INFINITY, hi = -INFINITY;
  for (const geom::Vec2 p : plot.scene.item_points(plot.scene.items[0])) {
    lo = std::min(lo, dot(p, along));
    hi = std::max(hi, dot(p, along));
  }
  EXPECT_NEAR(lo * mm_per_unit, -0.5, 1e-6);
  EXPECT_NEAR((hi - std::sqrt(12500.0)) * mm_per_unit, 0.5, 1e-6);
}

// A layout plotted through its page setup's window at a custom scale is
// placed like a model-space window: centred, the window's middle (15, 15)
// on the middle of the printable paper.
TEST(WalkSheet, LayoutWindowIsPlacedLikeAModelWindow) {
  doc::PageSetup page;
  page.plot_area = "window";
  page.window = {10, 10, 20, 20};
  page.fit_to_paper = false;
  page.centered = true;
  page.scale = 1.0;
  page.paper_name = "ISO A4 (210.00 x 297.00 MM)";
  page.paper_size = {210, 297};
  page.margins = {0, 0, 0, 0};
  page.rotated = false;
  const doc::Drawing d = drawing_with_layout(page);
  PlotOptions o;
  o.scale = 1.0;
  o.fit_to_paper = kOff;
  auto walked = walk_plot_sheet(d, std::string("Plan"), o, {});
  ASSERT_TRUE(walked.ok()) << walked.error().text;
  const Placement& placement = walked->placement;
  EXPECT_EQ(placement.area_anchor.x, 15.0);
  EXPECT_EQ(placement.area_anchor.y, 15.0);
  auto frame = sheet_paper_in_drawing_units(d, std::string("Plan"), resolve_sheet_area(d, std::string("Plan"), o));
  ASSERT_TRUE(frame.ok());
  EXPECT_NEAR(placement.paper_anchor.x, (frame->printable_min[0] + frame->printable_max[0]) / 2, 1e-9);
  EXPECT_NEAR(placement.paper_anchor.y, (frame->printable_min[1] + frame->printable_max[1]) / 2, 1e-9);
}

// A text drawn with an outline font keeps glyph references on the page: its
// link covers the glyphs' fill boxes from corner to corner.
TEST(WalkSheet, LinkOverAnOutlineFontTextCoversItsGlyphs) {
  doc::Drawing d;
  doc::TextStyle style;
  style.name = "Sans";
  style.font = "DejaVuSans.ttf";
  d.text_styles.push_back(style);
  d.model.insert(doc::Entity{doc::Line{{0, 0, 0}, {100, 50, 0}}, {}, doc::Handle{0x30}});
  doc::Text text;
  text.text = "HoHo";
  text.style = "Sans";
  text.insertion = {40, 20, 0};
  text.height = 5;
  d.model.insert(doc::Entity{text, {}, doc::Handle{0x31}});
  PlotOptions o;
  o.paper_name = "ANSI A";
  o.landscape = kOn;
  auto walked = walk_plot_sheet(d, std::nullopt, o, {{doc::Handle{0x31}, "https://example.com/text"}});
  ASSERT_TRUE(walked.ok()) << walked.error().text;
  const SheetPlot& plot = walked.value();
  if (plot.scene.glyphs.empty()) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  ASSERT_EQ(plot.links.size(), 1u);
  const PageLink& link = plot.links[0];
  // 0.105 inch per unit: the text starts 40 units in from the page's left
  // edge at 0.25 inch, is 5 units high and about four heights wide.
  const double unit = 0.105 * 72;
  EXPECT_NEAR(link.x0, (0.25 + 40 * 0.105) * 72 - 2, unit);
  EXPECT_GT(link.x1 - link.x0, 12 * unit);
  EXPECT_LT(link.x1 - link.x0, 25 * unit);
  EXPECT_GT(link.y1 - link.y0, 4 * unit);
  EXPECT_LT(link.y1 - link.y0, 7 * unit);
}

// A construction line's link covers its base point only (its second point is
// a direction): a box of twice the margin around where the base lands.
TEST(WalkSheet, ConstructionLineLinkCoversItsBasePoint) {
  doc::Drawing d;
  d.model.insert(doc::Entity{doc::Line{{0, 0, 0}, {100, 50, 0}}, {}, doc::Handle{0x30}});
  d.model.insert(doc::Entity{doc::Ray{{60, 30, 0}, {0.6, -0.8, 0}}, {}, doc::Handle{0x32}});
  PlotOptions o;
  o.paper_name = "ANSI A";
  o.landscape = kOn;
  auto walked = walk_plot_sheet(d, std::nullopt, o, {{doc::Handle{0x32}, "https://example.com/ray"}});
  ASSERT_TRUE(walked.ok()) << walked.error().text;
  const SheetPlot& plot = walked.value();
  ASSERT_EQ(plot.links.size(), 1u);
  const PageLink& link = plot.links[0];
  // The line spans the fitted area at 0.105 inch per unit from (0.25, 1.625) inch.
  const double x = (0.25 + 60 * 0.105) * 72, y = (1.625 + 30 * 0.105) * 72;
  EXPECT_NEAR(link.x0, x - 2, 0.05);
  EXPECT_NEAR(link.x1, x + 2, 0.05);
  EXPECT_NEAR(link.y0, y - 2, 0.05);
  EXPECT_NEAR(link.y1, y + 2, 0.05);
}

// Curves are cut into chords whose deviation on paper stays within the
// plot's curve accuracy (in millimetres) without being much finer.
TEST(WalkSheet, ChordsKeepCurvesWithinTheCurveAccuracyOnPaper) {
  for (const double accuracy : {0.05, 0.5}) {
    SCOPED_TRACE(accuracy);
    doc::Drawing d;
    d.model.insert(doc::Entity{doc::Circle{{3, 4, 0}, 10}, {}, doc::Handle{0x30}});
    PlotOptions o;
    o.paper_name = "ANSI A";
    o.curve_accuracy_mm = accuracy;
    auto walked = walk_plot_sheet(d, std::nullopt, o, {});
    ASSERT_TRUE(walked.ok()) << walked.error().text;
    const SheetPlot& plot = walked.value();
    const double mm_per_unit = plot.placement.scale * plot.placement.factor * 25.4 / 72;
    double worst = 0.0;
    std::size_t chords = 0;
    for (const render::SceneItem& item : plot.scene.items) {
      if (item.kind != render::SceneItemKind::Polyline) continue;
      const auto pts = plot.scene.item_points(item);
      for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const geom::Vec2 mid = (pts[i] + pts[i + 1]) * 0.5;
        worst = std::max(worst, 10 - std::hypot(mid.x - 3, mid.y - 4));
        ++chords;
      }
    }
    ASSERT_GT(chords, 8u);
    EXPECT_LE(worst * mm_per_unit, accuracy * 1.0001);
    EXPECT_GE(worst * mm_per_unit, accuracy * 0.5);
  }
}

}  // namespace
}  // namespace vorn::plot
