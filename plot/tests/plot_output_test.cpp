// Raster of a sheet, output dispatch, PDF assembly, entry points and files.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "setup/plot_scene_p.h"
#include "vorn/io/open.h"
#include "vorn/plot/pdf_pages.h"
#include "vorn/plot/plot_output.h"
#include "vorn/plot/svg_writer.h"

namespace vorn::plot {
namespace {

doc::Drawing two_layouts() {
  doc::Drawing d;
  doc::Layout a("Sheet A", 1);
  a.page_setup.paper_name = "ISO A3 (297.00 x 420.00 MM)";
  a.page_setup.rotated = false;
  doc::Layout b("Sheet B", 2);
  d.layouts.push_back(a);
  d.layouts.push_back(b);
  d.model.insert(doc::Entity{doc::Line{{0, 0, 0}, {100, 50, 0}}, {}, doc::Handle{0x30}});
  return d;
}

TEST(PlotRaster, PaperFrameUnitsAndOrientation) {
  doc::Drawing d = two_layouts();
  PlotOptions o;
  o.landscape = kOn;
  auto frame = sheet_paper_in_drawing_units(d, std::nullopt, o);
  ASSERT_TRUE(frame.ok());
  EXPECT_EQ(frame->unit_factor, 25.4);
  EXPECT_NEAR(frame->paper_size[0], 11.0, 1e-12);
  EXPECT_NEAR(frame->paper_size[1], 8.5, 1e-12);
  EXPECT_NEAR(frame->printable_min[0], 0.25, 1e-12);
  o.landscape = kOff;
  frame = sheet_paper_in_drawing_units(d, std::nullopt, o);
  EXPECT_NEAR(frame->paper_size[0], 8.5, 1e-12);
  o.margins_mm = std::array<double, 4>{200, -1, 20, 0};
  frame = sheet_paper_in_drawing_units(d, std::nullopt, o);
  EXPECT_EQ(frame->printable_min[0], 0.0);  // margins reach the width: whole paper
  EXPECT_EQ(frame->printable_max[1], frame->paper_size[1]);
  // A paper of no known unit follows MEASUREMENT: 1 is millimetres, anything else inches.
  PlotOptions custom;
  custom.custom_paper = std::pair{200.0, 300.0};
  d.header.set("MEASUREMENT", doc::HeaderValue::integer(1));
  EXPECT_EQ(sheet_paper_in_drawing_units(d, std::nullopt, custom)->unit_factor, 1.0);
  d.header.set("MEASUREMENT", doc::HeaderValue::integer(0));
  EXPECT_EQ(sheet_paper_in_drawing_units(d, std::nullopt, custom)->unit_factor, 25.4);
  d.header.set("MEASUREMENT", doc::HeaderValue::real(1.2));
  EXPECT_EQ(sheet_paper_in_drawing_units(d, std::nullopt, custom)->unit_factor, 1.0);
  d.header.set("MEASUREMENT", doc::HeaderValue::integer(0));
  auto a3 = sheet_paper_in_drawing_units(d, std::string("sheet a"), PlotOptions{});
  ASSERT_TRUE(a3.ok());
  EXPECT_EQ(a3->unit_factor, 1.0);
  EXPECT_EQ(a3->paper_size[0], 297.0);
  auto missing = sheet_paper_in_drawing_units(d, std::string("Nope"), PlotOptions{});
  EXPECT_EQ(missing.error().text, "no layout `Nope`");
  PlotOptions unknown;
  unknown.paper_name = "Napkin";
  EXPECT_EQ(sheet_paper_in_drawing_units(d, std::nullopt, unknown).error().text, "unknown paper size `Napkin`");
}

// The printable area takes each margin from its own side (left, bottom,
// right, top), and the whole paper when the margins leave no width or no
// height; a paper side that is not finite takes the letter size.
TEST(PlotRaster, PrintableAreaFromEachMargin) {
  doc::Drawing d;
  d.header.set("MEASUREMENT", doc::HeaderValue::integer(1));  // millimetres
  struct Case {
    const char* what;
    std::pair<double, double> paper;
    bool landscape;
    std::array<double, 4> margins;
    std::array<double, 2> size, min, max;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"portrait", {150, 240}, false, {5, 10, 15, 20}, {150, 240}, {5, 10}, {135, 220}},
      {"landscape", {150, 240}, true, {5, 10, 15, 20}, {240, 150}, {5, 10}, {225, 130}},
      {"no height left", {150, 240}, false, {5, 150, 15, 100}, {150, 240}, {0, 0}, {150, 240}},
      {"no width left", {150, 240}, false, {100, 10, 50, 20}, {150, 240}, {0, 0}, {150, 240}},
      {"sides not finite", {nan, nan}, false, {0, 0, 0, 0}, {215.9, 279.4}, {0, 0}, {215.9, 279.4}},
  };
  for (const Case& c : cases) {
    PlotOptions o;
    o.custom_paper = c.paper;
    o.landscape = c.landscape ? kOn : kOff;
    o.margins_mm = c.margins;
    auto frame = sheet_paper_in_drawing_units(d, std::nullopt, o);
    ASSERT_TRUE(frame.ok()) << c.what;
    EXPECT_EQ(frame->unit_factor, 1.0) << c.what;
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(frame->paper_size[i], c.size[i], 1e-9) << c.what << " " << i;
      EXPECT_NEAR(frame->printable_min[i], c.min[i], 1e-9) << c.what << " " << i;
      EXPECT_NEAR(frame->printable_max[i], c.max[i], 1e-9) << c.what << " " << i;
    }
  }
}

TEST(PlotRaster, ResolutionLimits) {
  doc::Drawing d = two_layouts();
  PlotOptions o;
  o.landscape = kOff;
  struct Case {
    double dpi;
    std::uint32_t width;
  };
  for (const Case c : {Case{std::nan(""), 2550}, Case{10, 425}, Case{300, 2550}}) {
    auto r = render_sheet_raster(d, std::nullopt, o, c.dpi);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->width, c.width) << c.dpi;
  }
  // Above 2,400 dpi the resolution is cut to 2,400: a 10 mm paper is 945 pixels wide.
  PlotOptions tiny;
  tiny.custom_paper = std::pair{10.0, 10.0};
  for (const double dpi : {2400.0, 10000.0, double{INFINITY}}) {
    auto r = render_sheet_raster(d, std::nullopt, tiny, dpi);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->width, dpi == INFINITY ? 118u : 945u) << dpi;  // infinite: 300 dpi
  }
  o.paper_name = "A0";
  auto big = render_sheet_raster(d, std::nullopt, o, 2400);
  ASSERT_TRUE(big.ok());
  EXPECT_LE(static_cast<double>(big->width) * big->height, 40'000'000.0 * 1.001);
  EXPECT_LE(big->height, 16384u);
  EXPECT_NEAR(static_cast<double>(big->height) / big->width, 1189.0 / 841.0, 1e-3);
}

// The fit scale is the smaller ratio of printable to area extents; an invalid
// area, or a result that is not positive and finite, gives 1.
TEST(PlotRaster, FitScale) {
  const double big = std::numeric_limits<double>::max();
  const struct {
    PlotRect printable, area;
    double scale;
  } cases[] = {
      {{0, 0, 10, 8}, {0, 0, 100, 50}, 0.1},
      {{0, 0, 10, 8}, {0, 0, 20, 10}, 0.5},
      {{0, 0, 10, 8}, {5, 5, 4, 6}, 1.0},              // area min above max
      {{10, 0, 0, 8}, {0, 0, 20, 10}, 1.0},            // printable not valid: extents 0
      {{0, 0, 1, 1}, {3, 3, 3, 3}, 1e12},              // a point area: extents of 1e-12
      {{0, 0, 10, 8}, {0, 3, 20, 3}, 0.5},             // a flat area: only the width counts
      {{0, 0, 10, 8}, {-big, 0, big, 10}, 10 / big},  // an overflowing span counts as the largest
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(fit_scale(c.printable, c.area), c.scale) << c.area.min_x << " " << c.area.max_x;
}

// The four placement cases before the build: a valid window is placed like
// model space; model space (or a layout fitted to its paper) is placed and
// fitted unless fitting is off; a layout that does not fit keeps its own
// coordinates at the custom scale.
TEST(PlotRaster, TransparencySwitchFallsBackToThePageSetup) {
  // A set switch wins; an unset one takes the sheet's page setup flag.
  struct Case {
    std::uint8_t option;
    bool page_flag, expected;
  };
  const Case cases[] = {{kUnset, true, true}, {kUnset, false, false}, {kOff, true, false}, {kOn, false, true}};
  for (const Case& c : cases) {
    PlotOptions options;
    options.plot_transparency = c.option;
    PaperFrame frame;
    frame.paper.plot_transparency = c.page_flag;
    EXPECT_EQ(plot_transparency_on(options, frame), c.expected) << int(c.option) << " " << c.page_flag;
  }
}

TEST(PlotRaster, PlacementBeforeTheBuild) {
  doc::Drawing d = two_layouts();
  PaperFrame frame;
  frame.printable_max[0] = 10;
  frame.printable_max[1] = 8;
  const Sheet model;
  const Sheet layout = std::string("Sheet A");
  const PlotRect window{0, 0, 20, 10};
  const PlotRect backwards{20, 0, 0, 10};
  struct Case {
    Sheet sheet;
    std::optional<PlotRect> window;
    std::uint8_t fit;
    std::optional<double> scale;
    bool model_like, transform, as_model;
    double placed_scale;
  };
  const Case cases[] = {
      {model, std::nullopt, kUnset, std::nullopt, true, true, true, 0.1},  // extents 100 x 50 fitted
      {model, std::nullopt, kOff, 2.0, true, true, true, 2.0},
      {model, std::nullopt, kOff, -1.0, true, true, true, 1.0},            // no usable custom scale
      {model, window, kUnset, 3.0, true, true, true, 0.5},
      {model, backwards, kOff, 3.0, true, true, true, 3.0},                // an invalid window is none
      {layout, std::nullopt, kUnset, 3.0, false, false, true, 3.0},
      {layout, window, kUnset, 3.0, false, true, true, 3.0},
      {layout, std::nullopt, kOn, 3.0, true, true, false, 1.0},            // the empty layout: fit gives 1
  };
  for (const Case& c : cases) {
    PlotOptions o;
    o.window = c.window;
    o.fit_to_paper = c.fit;
    o.scale = c.scale;
    const SheetPlacing p = plot_area_before_build(d, c.sheet, o, frame);
    const std::string shown = c.sheet.value_or("model") + (c.window ? " window" : "") + " fit " + std::to_string(c.fit);
    EXPECT_EQ(p.model_like, c.model_like) << shown;
    EXPECT_EQ(p.transform, c.transform) << shown;
    if (p.transform) {
      EXPECT_EQ(p.as_model, c.as_model) << shown;
    }
    EXPECT_DOUBLE_EQ(p.scale, c.placed_scale) << shown;
  }
}

TEST(PlotRaster, PixelsOfASmallSheetShowTheFittedLine) {
  doc::Drawing d = two_layouts();
  PlotSettings s = default_plot_settings(d);
  auto pixels = plot_sheet_raster(s, d, 50);
  ASSERT_TRUE(pixels.ok());
  EXPECT_EQ(pixels->width, 550u);  // landscape ANSI A at 50 dpi
  EXPECT_EQ(pixels->height, 425u);
  ASSERT_EQ(pixels->pixels.size(), 550u * 425u * 4u);
  auto at = [&](std::uint32_t x, std::uint32_t y) { return &pixels->pixels[(std::size_t{y} * 550 + x) * 4]; };
  auto dark = [&](std::uint32_t x, std::uint32_t y) { return at(x, y)[0] < 128 && at(x, y)[3] == 255; };
  // The line (0, 0)-(100, 50) is fitted into the 10.5 x 8 inch printable area
  // and centred: 0.105 inch per unit, from (12.5, 343.75) to (537.5, 81.25) pixels.
  EXPECT_TRUE(dark(275, 212) || dark(275, 213));
  EXPECT_TRUE(dark(20, 340) || dark(20, 339) || dark(20, 341));
  std::size_t inked = 0;
  for (std::uint32_t y = 0; y < 425; ++y) {
    for (std::uint32_t x = 0; x < 550; ++x) {
      if (at(x, y)[0] != 255) ++inked;
      // Outside the printable area (a quarter inch, 12.5 pixels) the paper stays white.
      if (x < 12 || x >= 538 || y < 12 || y >= 413) {
        ASSERT_EQ(at(x, y)[0], 255) << x << "," << y;
      }
    }
  }
  EXPECT_GT(inked, 500u);
  EXPECT_LT(inked, 3000u);
  EXPECT_EQ(plot_sheet_raster(s, d, std::nan(""))->width, 1650u);  // 150 dpi
  EXPECT_EQ(plot_sheet_raster(s, d, 2400)->width, 6600u);          // 600 dpi
  EXPECT_EQ(plot_sheet_raster(s, d, 10)->width, 550u);            // 50 dpi
  EXPECT_EQ(plot_sheet_raster(s, d, INFINITY)->width, 1650u);      // 150 dpi
}

// A 2 mm line is 2 mm wide on the raster when lineweights are plotted: at
// 100 dpi about 7.9 pixels, whether the paper is measured in inches or in
// millimetres; with lineweights off every stroke is the 1-pixel minimum.
TEST(PlotRaster, LineweightsScaleWithTheResolutionOnEveryPaper) {
  doc::Drawing d;
  doc::EntityCommon common;
  common.lineweight = doc::Lineweight::value(200);
  d.model.insert(doc::Entity{doc::Line{{0, 0, 0}, {100, 0, 0}}, common, doc::Handle{0x30}});
  for (const std::int64_t measurement : {0, 1}) {
    d.header.set("MEASUREMENT", doc::HeaderValue::integer(measurement));
    for (const std::uint8_t lineweights : {kOff, kOn}) {
      PlotOptions o;
      o.landscape = kOn;
      o.plot_lineweights = lineweights;
      auto r = render_sheet_raster(d, std::nullopt, o, 100);
      ASSERT_TRUE(r.ok());
      const std::uint32_t x = r->width / 2;
      int dark = 0;
      for (std::uint32_t y = 0; y < r->height; ++y)
        if (r->pixels[(std::size_t{y} * r->width + x) * 4] < 128) ++dark;
      const std::string shown = "MEASUREMENT " + std::to_string(measurement) + " lineweights " +
                                std::to_string(lineweights);
      if (lineweights == kOn) {
        EXPECT_GE(dark, 7) << shown;
        EXPECT_LE(dark, 9) << shown;
      } else {
        EXPECT_GE(dark, 1) << shown;
        EXPECT_LE(dark, 2) << shown;
      }
    }
  }
}

TEST(PlotDispatch, OffsetsAreCheckedForEveryFormat) {
  doc::Drawing d = two_layouts();
  for (const PlotFormat format :
       {PlotFormat::Pdf, PlotFormat::Png, PlotFormat::Svg, PlotFormat::Eps, PlotFormat::Wmf}) {
    for (const auto& offset : std::vector<std::array<double, 2>>{{100000.5, 0}, {std::nan(""), 0}, {0, INFINITY}}) {
      // A centred plot ignores its offset, yet the offset is still checked.
      for (const std::uint8_t center : {kUnset, kOn}) {
        PlotOptions o;
        o.offset_mm = offset;
        o.center = center;
        auto r = plot_to_format(d, std::nullopt, o, format, 50);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().text, "plot offset must contain two finite values within \xC2\xB1" "100000 mm");
      }
    }
    PlotOptions edge;
    edge.offset_mm = std::array<double, 2>{100000, -100000};
    auto r = plot_to_format(d, std::nullopt, edge, format, 50);
    EXPECT_TRUE(r.ok()) << static_cast<int>(format) << ": " << r.error().text;
  }
}

// Model space as SVG: each case's bytes equal those of the plot it must be
// the same as, and differ from the one it must not be.
TEST(PlotDispatch, ModelSvgWindowLineweightsAndCurveAccuracy) {
  doc::Drawing d;
  doc::EntityCommon heavy;
  heavy.lineweight = doc::Lineweight::value(200);
  d.model.insert(doc::Entity{doc::Line{{0, 0, 0}, {100, 0, 0}}, heavy, doc::Handle{0x30}});
  d.model.insert(doc::Entity{doc::Circle{{50, 40, 0}, 30}, {}, doc::Handle{0x31}});
  auto svg = [&](const PlotOptions& o) {
    auto r = plot_to_format(d, std::nullopt, o, PlotFormat::Svg, 50);
    EXPECT_TRUE(r.ok()) << r.error().text;
    return r.ok() ? std::string(r->begin(), r->end()) : std::string();
  };
  const std::string plain = svg(PlotOptions{});
  ASSERT_FALSE(plain.empty());
  struct Case {
    const char* what;
    PlotOptions same;   // plots like `like`
    PlotOptions like;
    PlotOptions other;  // plots otherwise
  };
  auto with = [](auto set) {
    PlotOptions o;
    set(o);
    return o;
  };
  const Case cases[] = {
      {"inverted window: the extents, no window",
       with([](PlotOptions& o) { o.window = PlotRect{60, 0, 10, 50}; }), PlotOptions{},
       with([](PlotOptions& o) { o.window = PlotRect{10, 0, 60, 50}; })},
      {"lineweights unset: on", PlotOptions{}, with([](PlotOptions& o) { o.plot_lineweights = kOn; }),
       with([](PlotOptions& o) { o.plot_lineweights = kOff; })},
      {"accuracy 20 mm: 0.05 mm", with([](PlotOptions& o) { o.curve_accuracy_mm = 20.0; }),
       with([](PlotOptions& o) { o.curve_accuracy_mm = 0.05; }),
       with([](PlotOptions& o) { o.curve_accuracy_mm = 10.0; })},
      {"accuracy 0.0001 mm: 0.05 mm", with([](PlotOptions& o) { o.curve_accuracy_mm = 0.0001; }), PlotOptions{},
       with([](PlotOptions& o) { o.curve_accuracy_mm = 0.001; })},
  };
  for (const Case& c : cases) {
    const std::string same = svg(c.same);
    EXPECT_EQ(same, svg(c.like)) << c.what;
    EXPECT_NE(same, svg(c.other)) << c.what;
  }
  // The coarsest accuracy asked for is used as it stands: fewer points than the default.
  PlotOptions coarse;
  coarse.curve_accuracy_mm = 10.0;
  EXPECT_LT(svg(coarse).size(), plain.size());
}

TEST(PlotDispatch, LayoutSvgShowsTheWholePaper) {
  doc::Drawing d = two_layouts();
  auto svg = plot_to_format(d, std::string("Sheet A"), PlotOptions{}, PlotFormat::Svg, 50);
  ASSERT_TRUE(svg.ok()) << svg.error().text;
  const std::string text(svg->begin(), svg->end());
  const std::size_t at = text.find("viewBox=\"");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(text.substr(at, 21), "viewBox=\"0 0 297 420\"");  // ISO A3 upright, in millimetres
}

// The SVG of a layout shows an entity's transparency only when asked to.
TEST(PlotDispatch, LayoutSvgShowsTransparencyOnlyWhenAsked) {
  doc::Drawing d = two_layouts();
  doc::EntityCommon half;
  half.transparency = doc::Transparency::percentage(40);
  d.layouts.items_mut()[0].store.insert(doc::Entity{doc::Line{{20, 30, 0}, {150, 70, 0}}, half, doc::Handle{0x40}});
  for (const bool shown : {true, false}) {
    const auto svg = plot_sheet_svg(d, "Sheet A", SvgWindow{0, 0, 297, 420}, shown, std::nullopt);
    const std::string text(svg.begin(), svg.end());
    ASSERT_NE(text.find("<polyline"), std::string::npos) << text;
    EXPECT_EQ(text.find("opacity=\"") != std::string::npos, shown) << text;
  }
}

TEST(PlotDispatch, CurveAccuracyOutsideItsRangeIsTheDefault) {
  struct Case {
    std::optional<double> given;
    double used;
  } cases[] = {{20, 0.05}, {0.0001, 0.05}, {10, 10}, {0.001, 0.001}, {0.2, 0.2},
               {std::nan(""), 0.05}, {INFINITY, 0.05}, {std::nullopt, 0.05}};
  for (const Case& c : cases) {
    PlotOptions o;
    o.curve_accuracy_mm = c.given;
    EXPECT_EQ(plot_curve_accuracy(o), c.used) << c.given.value_or(-1);
  }
}

TEST(PlotDispatch, PngOfASheet) {
  doc::Drawing d = two_layouts();
  PlotSettings s = default_plot_settings(d);
  s.format = PlotFormat::Png;
  s.raster_dpi = 50;
  auto png = plot_sheet_to_file(s, d);
  ASSERT_TRUE(png.ok());
  ASSERT_GT(png->size(), 33u);
  EXPECT_EQ(std::string(png->begin() + 12, png->begin() + 16), "IHDR");
  const std::uint32_t width = static_cast<std::uint32_t>((*png)[16]) << 24 | (*png)[17] << 16 | (*png)[18] << 8 | (*png)[19];
  EXPECT_EQ(width, 550u);
}

// Page sizes as poppler's pdfinfo reports them ("792 x 612"), or none
// without the tool.
std::optional<std::vector<std::string>> page_sizes(const std::vector<std::uint8_t>& pdf) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "vorn_plot_pages_test.pdf";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
  }
  const std::string command = "pdfinfo -f 1 -l 300 '" + file.string() + "' 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string text;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  const int status = pclose(pipe);
  std::filesystem::remove(file);
  if (status != 0 || text.empty()) return std::nullopt;
  std::vector<std::string> sizes;
  for (std::size_t at = text.find(" size: "); at != std::string::npos; at = text.find(" size: ", at + 1)) {
    if (text.compare(at - 1, 1, "e") == 0) continue;  // "File size:"/"Page size:" without a number
    std::size_t start = at + 7;
    while (start < text.size() && text[start] == ' ') ++start;
    const std::size_t end = text.find(" pts", start);
    if (end == std::string::npos) continue;
    sizes.push_back(text.substr(start, end - start));
  }
  return sizes;
}

TEST(PlotPdf, PagesInListOrderWithTheirPapers) {
  doc::Drawing d = two_layouts();
  std::vector<PlotSettings> sheets;
  for (const Sheet& sheet : layouts_in_tab_order(d, true)) sheets.push_back(plot_settings_for_layout(d, sheet).value());
  auto pdf = plot_sheets_to_pdf(d, sheets);
  ASSERT_TRUE(pdf.ok()) << pdf.error().text;
  EXPECT_EQ(std::string(pdf->begin(), pdf->begin() + 5), "%PDF-");
  if (const auto sizes = page_sizes(*pdf)) {
    const std::vector<std::string> expected = {"792 x 612", "841.89 x 1190.55", "792 x 612"};
    EXPECT_EQ(*sizes, expected);
  }
  EXPECT_EQ(plot_sheets_to_pdf(d, {}).error().text, "there are no sheets to plot");
  EXPECT_EQ(plot_sheets_to_pdf(d, std::vector<PlotSettings>(257)).error().text, "at most 256 sheets fit in one PDF");
  std::vector<PlotSettings> bad = {sheets[0]};
  bad[0].sheet = "Gone";
  EXPECT_EQ(plot_sheets_to_pdf(d, bad).error().text, "no layout `Gone`");
}

// A page writer that records what the assembly asks of it.
class FakeWriter : public PdfPageWriter {
 public:
  PdfDocumentInfo info;
  std::size_t links_per_page = 0;
  int fail_walk_at = -1;
  bool fail_finish_once = false;
  bool fail_finish_always = false;
  int finishes = 0;
  std::vector<std::size_t> painted_links;
  std::vector<std::size_t> hyperlinks_seen;
  std::set<std::uint32_t> groups;
  bool layers_shown = false;
  int walks = 0;
  bool embed_seen = true;
  std::vector<std::uint32_t> layers = {0, 1, 1};
  std::vector<std::string> page_addresses;  // when set, every page's link addresses
  std::vector<std::string> painted_addresses;

  void create_document(const PdfDocumentInfo& i) override {
    info = i;
    painted_links.clear();
    hyperlinks_seen.clear();
  }
  PlotResult<WalkedSheet> walk_sheet(const doc::Drawing&, const PlotPage&,
                                     const std::vector<HyperlinkPair>& hyperlinks) override {
    if (walks++ == fail_walk_at) return PlotError::message("unknown paper size `X`");
    hyperlinks_seen.push_back(hyperlinks.size());
    WalkedSheet sheet;
    sheet.links.resize(page_addresses.empty() ? links_per_page : page_addresses.size());
    for (std::size_t i = 0; i < sheet.links.size(); ++i)
      sheet.links[i].address = page_addresses.empty() ? "http://a" : page_addresses[i];
    sheet.item_layers = layers;
    return sheet;
  }
  void add_layer_groups(const doc::Drawing&, const std::vector<std::uint32_t>& layers) override {
    groups.insert(layers.begin(), layers.end());
  }
  std::size_t layer_group_count() const override { return groups.size(); }
  PlotResult<bool> paint_page(WalkedSheet sheet, bool embed) override {
    painted_links.push_back(sheet.links.size());
    if (!page_addresses.empty() && painted_addresses.empty())
      for (const PageLink& l : sheet.links) painted_addresses.push_back(l.address);
    embed_seen = embed;
    return true;
  }
  void open_with_layers() override { layers_shown = true; }
  PlotResult<std::vector<std::uint8_t>> finish() override {
    ++finishes;
    if (fail_finish_always) return PlotError::message("font could not be read for embedding");
    if (fail_finish_once) {
      fail_finish_once = false;
      return PlotError::message("font could not be read for embedding");
    }
    return std::vector<std::uint8_t>{'%'};
  }
};

TEST(PlotPdf, TitleLinksLayersAndFailures) {
  doc::Drawing d = two_layouts();
  FakeWriter w;
  PlotOptions doc_options;
  std::vector<PlotPage> pages = {PlotPage{std::nullopt, {}}};
  ASSERT_TRUE(write_pdf_document(w, d, pages, doc_options).ok());
  EXPECT_EQ(w.info.title, "Model");
  EXPECT_EQ(w.info.creator, "Vorn");
  EXPECT_EQ(w.info.producer, "Vorn");
  EXPECT_TRUE(w.layers_shown);

  FakeWriter two;
  pages = {PlotPage{std::string("Sheet B"), {}}, PlotPage{std::nullopt, {}}};
  ASSERT_TRUE(write_pdf_document(two, d, pages, doc_options).ok());
  EXPECT_EQ(two.info.title, "Sheet B");
  EXPECT_FALSE(two.layers_shown);
  EXPECT_EQ(two.groups.size(), 2u);

  std::string long_title;
  for (int i = 0; i < 1500; ++i) long_title += "\xC3\xA9";
  doc_options.title = long_title;
  FakeWriter titled;
  ASSERT_TRUE(write_pdf_document(titled, d, pages, doc_options).ok());
  EXPECT_EQ(titled.info.title.size(), 2000u);

  FakeWriter links;
  links.links_per_page = 50000;
  pages.assign(3, PlotPage{std::nullopt, {}});
  ASSERT_TRUE(write_pdf_document(links, d, pages, PlotOptions{}).ok());
  EXPECT_EQ(links.painted_links, (std::vector<std::size_t>{50000, 50000, 0}));

  // The page that crosses the link budget keeps only its first annotations;
  // the pages after it are walked without the hyperlink list.
  FakeWriter crossing;
  crossing.links_per_page = 40000;
  PlotOptions with_link;
  with_link.hyperlinks = {{doc::Handle{0x30}, "http://example.com"}};
  pages.assign(4, PlotPage{std::nullopt, {}});
  ASSERT_TRUE(write_pdf_document(crossing, d, pages, with_link).ok());
  EXPECT_EQ(crossing.painted_links, (std::vector<std::size_t>{40000, 40000, 20000, 0}));
  EXPECT_EQ(crossing.hyperlinks_seen, (std::vector<std::size_t>{1, 1, 1, 0}));

  // A single page whose scene uses no layer gets no groups and opens without the layer panel.
  FakeWriter no_layers;
  no_layers.layers.clear();
  pages.assign(1, PlotPage{std::nullopt, {}});
  ASSERT_TRUE(write_pdf_document(no_layers, d, pages, PlotOptions{}).ok());
  EXPECT_EQ(no_layers.layer_group_count(), 0u);
  EXPECT_FALSE(no_layers.layers_shown);

  FakeWriter failing;
  failing.fail_walk_at = 2;
  pages.assign(5, PlotPage{std::nullopt, {}});
  auto failed = write_pdf_document(failing, d, pages, PlotOptions{});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().text, "unknown paper size `X`");
  EXPECT_EQ(failing.walks, 3);  // the pages after the failing one are not walked

  FakeWriter retry;
  retry.fail_finish_once = true;
  pages.assign(1, PlotPage{std::nullopt, {}});
  ASSERT_TRUE(write_pdf_document(retry, d, pages, PlotOptions{}).ok());
  EXPECT_FALSE(retry.embed_seen);  // the second attempt draws text as outlines
}

// A library failure while finishing is retried once with text as outlines;
// when that fails too, or when the first attempt already drew outlines, it is
// reported as the export failure with the library's text.
TEST(PlotPdf, LibraryFailureRetriesOnceThenReportsTheExportFailure) {
  doc::Drawing d = two_layouts();
  const std::vector<PlotPage> pages = {PlotPage{std::nullopt, {}}};
  for (const std::uint8_t outlines : {std::uint8_t{0}, std::uint8_t{1}}) {
    SCOPED_TRACE(static_cast<int>(outlines));
    FakeWriter w;
    w.fail_finish_always = true;
    PlotOptions options;
    options.text_as_outlines = outlines;
    auto result = write_pdf_document(w, d, pages, options);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text, "PDF export failed: font could not be read for embedding");
    EXPECT_EQ(w.finishes, outlines ? 1 : 2);
    EXPECT_FALSE(w.embed_seen);
  }
}

// Link annotations whose address the link check refuses are dropped before
// the budget is counted, so they take no place of a kept one; the document's
// compression follows the document options.
TEST(PlotPdf, RefusedLinksAreDroppedBeforeTheBudget) {
  doc::Drawing d = two_layouts();
  FakeWriter w;
  w.page_addresses = {"javascript:alert(1)", "http://a", " DATA:text/html,x", "https://b", "vbscript:x"};
  std::vector<PlotPage> pages = {PlotPage{std::nullopt, {}}};
  PlotOptions options;
  options.compress_streams = 0;
  ASSERT_TRUE(write_pdf_document(w, d, pages, options).ok());
  EXPECT_EQ(w.painted_addresses, (std::vector<std::string>{"http://a", "https://b"}));
  EXPECT_FALSE(w.info.compress_streams);

  FakeWriter full;
  full.page_addresses.assign(10, "javascript:x");
  full.page_addresses.resize(10 + kPdfLinkBudget, "http://a");
  pages.assign(2, PlotPage{std::nullopt, {}});
  ASSERT_TRUE(write_pdf_document(full, d, pages, PlotOptions{}).ok());
  EXPECT_EQ(full.painted_links, (std::vector<std::size_t>{kPdfLinkBudget, 0}));
  EXPECT_TRUE(full.info.compress_streams);
}

// Output of a poppler tool run on the PDF (`tool 'file' tail`), or none without it.
std::optional<std::string> poppler_output(const std::vector<std::uint8_t>& pdf, const std::string& tool,
                                          const std::string& tail) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "vorn_plot_content_test.pdf";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
  }
  const std::string command = tool + " '" + file.string() + "' " + tail + " 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string text;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  const int status = pclose(pipe);
  std::filesystem::remove(file);
  if (status != 0) return std::nullopt;
  return text;
}

TEST(PlotPdf, DrawingGeometryAndTextReachThePage) {
  const std::string dxf =
      "0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n5\n30\n8\n0\n10\n0\n20\n0\n30\n0\n11\n100\n21\n50\n31\n0\n"
      "0\nTEXT\n5\n31\n8\n0\n10\n10\n20\n20\n30\n0\n40\n8\n1\nVORN-PLOT\n"
      "0\nENDSEC\n0\nEOF\n";
  auto opened = io::import_dxf(std::span(reinterpret_cast<const std::uint8_t*>(dxf.data()), dxf.size()));
  ASSERT_TRUE(opened.ok());
  const doc::Drawing& d = opened.value();
  auto pdf = plot_sheets_to_pdf(d, {plot_settings_for_layout(d, std::nullopt).value()});
  ASSERT_TRUE(pdf.ok()) << pdf.error().text;
  const auto text = poppler_output(*pdf, "pdftotext", "-");
  if (!text) GTEST_SKIP() << "pdftotext is not installed";
  if (text->find("VORN-PLOT") != std::string::npos) return;
  // Text drawn as outlines: the page must still show dark pixels.
  const auto image = poppler_output(*pdf, "pdftoppm -gray -r 30", "");
  ASSERT_TRUE(image.has_value());
  std::size_t dark = 0;
  for (std::size_t i = image->size() > 64 ? 64 : 0; i < image->size(); ++i)
    if (static_cast<unsigned char>((*image)[i]) < 128) ++dark;
  EXPECT_GT(dark, 10u);
}

TEST(PlotFiles, WrittenThroughATemporaryFile) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vorn_plot_files_test";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::vector<std::uint8_t> bytes = {'a', 'b'};
  ASSERT_TRUE(write_plot_output(folder / "out.png", bytes).ok());
  std::ifstream in(folder / "out.png", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "ab");
  auto failed = write_plot_output(folder / "missing" / "out.png", bytes);
  EXPECT_FALSE(failed.ok());
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1u);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vorn::plot
