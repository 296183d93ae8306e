// Every output format of a plotted sheet, read back by an independent reader:
// PDF by qpdf and poppler, PNG by libpng, SVG by pugixml, EPS by Ghostscript
// and WMF record by record; plus the shared sample drawings.
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <span>
#include <sstream>

#include "png_decode_p.h"
#include "vorn/io/open.h"
#include "vorn/plot/pdf_pages.h"
#include "vorn/plot/plot_output.h"
#include "vorn/plot/wmf.h"
#include "vorn/testing/sample_drawings.h"
#include "writer_test_support_p.h"

namespace vorn::plot {
namespace {

using testing::have_tool;
using testing::run_tool;
using testing::write_temp;

// Two layers, a linked line, a text and a layout on ISO A4.
constexpr char kDrawing[] =
    "0\nSECTION\n2\nTABLES\n"
    "0\nTABLE\n2\nLAYER\n"
    "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
    "0\nLAYER\n2\nWALLS\n70\n0\n62\n1\n6\nCONTINUOUS\n"
    "0\nLAYER\n2\nDOORS\n70\n0\n62\n5\n6\nCONTINUOUS\n"
    "0\nENDTAB\n"
    "0\nTABLE\n2\nSTYLE\n0\nSTYLE\n2\nSTANDARD\n70\n0\n40\n0\n41\n1\n3\nDejaVuSans.ttf\n0\nENDTAB\n"
    "0\nTABLE\n2\nAPPID\n0\nAPPID\n2\nPE_URL\n70\n0\n0\nENDTAB\n"
    "0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n5\n30\n8\nWALLS\n10\n0\n20\n0\n30\n0\n11\n100\n21\n50\n31\n0\n"
    "1001\nPE_URL\n1000\nhttps://example.com/plan a\n"
    "0\nLINE\n5\n31\n8\nDOORS\n10\n0\n20\n50\n30\n0\n11\n100\n21\n0\n31\n0\n"
    "0\nTEXT\n5\n32\n8\n0\n10\n10\n20\n20\n30\n0\n40\n5\n1\nVORNPLOT\n"
    "0\nENDSEC\n0\nEOF\n";

doc::Drawing small_drawing() {
  const std::string_view dxf = kDrawing;
  auto opened = io::import_dxf(std::span(reinterpret_cast<const std::uint8_t*>(dxf.data()), dxf.size()));
  EXPECT_TRUE(opened.ok());
  return std::move(opened).value();
}

PlotSettings model_settings(const doc::Drawing& d, PlotFormat format) {
  PlotSettings s = default_plot_settings(d);
  s.format = format;
  s.raster_dpi = 50;
  return s;
}

std::string text_of(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(PlotFormats, PdfPassesQpdfAndShowsPageLayersLinkAndText) {
  const doc::Drawing d = small_drawing();
  auto pdf = plot_sheet_to_file(model_settings(d, PlotFormat::Pdf), d);
  ASSERT_TRUE(pdf.ok()) << pdf.error().text;
  ASSERT_EQ(text_of(*pdf).substr(0, 5), "%PDF-");
  // The default options compress the content streams: the page's colour
  // operators are not readable in the file as it stands.
  EXPECT_NE(text_of(*pdf).find("/FlateDecode"), std::string::npos);
  EXPECT_EQ(text_of(*pdf).find(" RG\n"), std::string::npos);
  if (!have_tool("qpdf") || !have_tool("pdfinfo")) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
  const auto file = write_temp(*pdf, "formats.pdf");
  const auto check = run_tool("qpdf --check '" + file.string() + "'");
  EXPECT_EQ(check.status, 0) << check.output;
  const auto info = run_tool("pdfinfo '" + file.string() + "'");
  EXPECT_NE(info.output.find("792 x 612"), std::string::npos) << info.output;  // landscape ANSI A
  EXPECT_NE(info.output.find("Creator:         Vorn"), std::string::npos) << info.output;
  // One sheet, one page, titled by the same rule as a document of many sheets.
  EXPECT_NE(info.output.find("Pages:           1\n"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("Title:           Model\n"), std::string::npos) << info.output;
  const auto plain = run_tool("qpdf --qdf --object-streams=disable '" + file.string() + "' -");
  // The linked line's address, cleaned (the blank escaped), on a link annotation.
  EXPECT_NE(plain.output.find("/URI (https://example.com/plan%20a)"), std::string::npos);
  EXPECT_NE(plain.output.find("/Name (WALLS)"), std::string::npos);
  EXPECT_NE(plain.output.find("/Name (DOORS)"), std::string::npos);
  EXPECT_NE(plain.output.find(" RG\n"), std::string::npos);
  // A single page with layers opens with its layers shown.
  EXPECT_NE(plain.output.find("/PageMode /UseOC"), std::string::npos);
  const auto text = run_tool("pdftotext '" + file.string() + "' -");
  EXPECT_NE(text.output.find("VORNPLOT"), std::string::npos) << text.output;
}

using testing::decode_png;

TEST(PlotFormats, PngDecodesToThePaperWithTheDrawingInside) {
  const doc::Drawing d = small_drawing();
  auto png = plot_sheet_to_file(model_settings(d, PlotFormat::Png), d);
  ASSERT_TRUE(png.ok()) << png.error().text;
  const auto decoded = decode_png(*png);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->width, 550u);  // 11 x 8.5 inches at 50 dpi
  EXPECT_EQ(decoded->height, 425u);
  std::size_t red = 0, other_ink = 0;
  for (std::uint32_t y = 0; y < decoded->height; ++y) {
    for (std::uint32_t x = 0; x < decoded->width; ++x) {
      const std::uint8_t* p = &decoded->rgba[(std::size_t{y} * decoded->width + x) * 4];
      ASSERT_EQ(p[3], 255);
      const bool margin = x < 10 || y < 10 || x >= decoded->width - 10 || y >= decoded->height - 10;
      if (margin) {
        ASSERT_EQ(p[0] + p[1] + p[2], 3 * 255) << x << "," << y;
      }
      if (p[0] > 200 && p[1] < 80 && p[2] < 80) ++red;  // WALLS is red
      else if (p[0] + p[1] + p[2] < 3 * 200) ++other_ink;
    }
  }
  EXPECT_GT(red, 100u);
  EXPECT_GT(other_ink, 100u);
}

TEST(PlotFormats, SvgParsesWithItsViewBoxAndShapes) {
  const doc::Drawing d = small_drawing();
  struct Case {
    Sheet sheet;
    const char* what;
  };
  for (const Case& c : {Case{std::nullopt, "model"}, Case{std::string("Layout1"), "layout"}}) {
    PlotOptions options;
    options.center = kOn;
    auto svg = plot_to_format(d, c.sheet, options, PlotFormat::Svg, 300);
    if (c.sheet && !svg.ok()) {
      EXPECT_EQ(svg.error().text, "no layout `Layout1`");
      continue;
    }
    ASSERT_TRUE(svg.ok()) << c.what << ": " << svg.error().text;
    pugi::xml_document doc;
    const std::string text = text_of(*svg);
    ASSERT_TRUE(doc.load_buffer(text.data(), text.size())) << c.what;
    const pugi::xml_node root = doc.child("svg");
    ASSERT_TRUE(root) << c.what;
    EXPECT_TRUE(root.attribute("viewBox")) << c.what;
    std::size_t shapes = 0;
    for (const pugi::xpath_node& n : doc.select_nodes("//polyline | //path | //line")) {
      (void)n;
      ++shapes;
    }
    if (!c.sheet) {
      EXPECT_GE(shapes, 2u) << c.what;
    }
  }
}

TEST(PlotFormats, EpsIsReadByGhostscriptInsideItsBoundingBox) {
  const doc::Drawing d = small_drawing();
  auto eps = plot_sheet_to_file(model_settings(d, PlotFormat::Eps), d);
  ASSERT_TRUE(eps.ok()) << eps.error().text;
  const std::string text = text_of(*eps);
  ASSERT_EQ(text.rfind("%!PS-Adobe-3.0 EPSF-3.0", 0), 0u);
  EXPECT_NE(text.find("%%BoundingBox: 0 0 792 612"), std::string::npos);
  if (!have_tool("gs")) GTEST_SKIP() << "Ghostscript is not installed";
  const auto file = write_temp(*eps, "formats.eps");
  const auto run = run_tool("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=bbox '" + file.string() + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  // The inked box: the drawing fitted and centred inside the quarter-inch margins.
  const std::size_t at = run.output.find("%%HiResBoundingBox:");
  ASSERT_NE(at, std::string::npos) << run.output;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_EQ(std::sscanf(run.output.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &x0, &y0, &x1, &y1), 4);
  EXPECT_GE(x0, 17.0);
  EXPECT_GE(y0, 17.0);
  EXPECT_LE(x1, 792.0 - 17.0);
  EXPECT_LE(y1, 612.0 - 17.0);
  EXPECT_GT(x1 - x0, 700.0);  // 100 units wide over a 756-point printable width
  // The text is shown through a Type 3 font; Ghostscript extracts it.
  EXPECT_NE(text.find("/FontType 3 def"), std::string::npos);
  const auto extracted = run_tool("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=txtwrite -sOutputFile=- '" +
                                  file.string() + "'");
  EXPECT_EQ(extracted.status, 0) << extracted.output;
}

std::uint16_t le16_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t le32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(le16_at(b, at)) | static_cast<std::uint32_t>(le16_at(b, at + 2)) << 16;
}

TEST(PlotFormats, WmfHeaderAndRecordsAreWellFormed) {
  const doc::Drawing d = small_drawing();
  auto wmf = plot_sheet_to_file(model_settings(d, PlotFormat::Wmf), d);
  ASSERT_TRUE(wmf.ok()) << wmf.error().text;
  const std::vector<std::uint8_t>& b = *wmf;
  ASSERT_GE(b.size(), 22u + 18u + 6u);
  EXPECT_EQ(le32_at(b, 0), kWmfPlaceableKey);
  std::uint16_t checksum = 0;
  for (std::size_t i = 0; i < 20; i += 2) checksum ^= le16_at(b, i);
  EXPECT_EQ(checksum, le16_at(b, 20));
  const std::uint16_t inch = le16_at(b, 14);
  const double width_in = (static_cast<std::int16_t>(le16_at(b, 10)) - static_cast<std::int16_t>(le16_at(b, 6))) /
                          static_cast<double>(inch);
  EXPECT_NEAR(width_in, 11.0, 0.01);
  // The metafile header: type 1 (memory), 9 words, version 0x0300, size in words.
  EXPECT_EQ(le16_at(b, 22), 1);
  EXPECT_EQ(le16_at(b, 24), 9);
  EXPECT_EQ(le16_at(b, 26), 0x0300);
  EXPECT_EQ(le32_at(b, 28) * 2, b.size() - 22);
  std::size_t at = 22 + 18;
  std::uint32_t largest = 0;
  std::size_t polylines = 0, texts = 0;
  std::uint16_t last = 0xFFFF;
  while (at + 6 <= b.size()) {
    const std::uint32_t words = le32_at(b, at);
    ASSERT_GE(words, 3u) << "record at " << at;
    ASSERT_LE(at + words * 2, b.size()) << "record at " << at;
    last = le16_at(b, at + 4);
    if (last == 0x0325 || last == 0x0538 || last == 0x0324) ++polylines;
    if (last == 0x0A32 || last == 0x0521) ++texts;
    largest = std::max(largest, words);
    at += words * 2;
  }
  EXPECT_EQ(at, b.size());
  EXPECT_EQ(last, 0x0000);  // the end-of-file record closes the metafile
  EXPECT_EQ(le32_at(b, 22 + 12), largest);
  EXPECT_GE(polylines, 2u);
  // The text goes out as one text record when its font is there to lay it out.
  if (testing::load_dejavu()) {
    EXPECT_EQ(texts, 1u);
    const std::string bytes(b.begin(), b.end());
    EXPECT_NE(bytes.find("VORNPLOT"), std::string::npos);
    EXPECT_NE(bytes.find("DejaVu Sans"), std::string::npos);
  }
}

// The rightmost column holding ink, or -1 on a blank picture.
int rightmost_ink(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba) {
  int right = -1;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* p = &rgba[(std::size_t{y} * width + x) * 4];
      if (p[0] + p[1] + p[2] < 3 * 200 && static_cast<int>(x) > right) right = static_cast<int>(x);
    }
  }
  return right;
}

// Model space with the fit flag unset is fitted: its SVG is the fitted one
// (the chords of a circle follow the fitted scale), not the one at scale 1.
TEST(PlotFormats, ModelSvgWithTheFitFlagUnsetIsFitted) {
  doc::Drawing d;
  d.model.insert(doc::Entity{doc::Circle{{0, 0, 0}, 500}, {}, doc::Handle{0x30}});
  auto svg_with = [&](std::uint8_t fit) {
    PlotOptions options;
    options.paper_name = "A4";
    options.fit_to_paper = fit;
    auto svg = plot_to_format(d, std::nullopt, options, PlotFormat::Svg, 300);
    EXPECT_TRUE(svg.ok());
    return svg.ok() ? text_of(*svg) : std::string();
  };
  const std::string unset = svg_with(kUnset), fitted = svg_with(kOn), at_one = svg_with(kOff);
  EXPECT_EQ(unset, fitted);
  EXPECT_NE(unset, at_one);
}

// A model-space SVG widens styled strokes at its plot scale, fitted or given:
// a 1 mm line with square ends reaches half a millimetre on paper past each
// end, (0.5 / scale) drawing units.
TEST(PlotFormats, ModelSvgWidensStyledStrokesAtThePlotScale) {
  doc::Drawing d;
  doc::EntityCommon red;
  red.color = doc::Color::index(1);
  red.lineweight = doc::Lineweight::value(100);
  d.model.insert(doc::Entity{doc::Line{{0, 0, 0}, {100, 50, 0}}, red, doc::Handle{0x30}});
  doc::PlotStyleTable table;
  table.kind = doc::PlotStyleTableKind::ColorDependent;
  table.styles.resize(255);
  table.styles[0].end = doc::LineEnd::Square;
  for (const bool fitted : {true, false}) {
    SCOPED_TRACE(fitted ? "fitted" : "at a scale of 0.5");
    PlotOptions options;
    options.paper_name = "A4";
    options.fit_to_paper = fitted ? kOn : kOff;
    if (!fitted) options.scale = 0.5;
    options.plot_lineweights = kOn;
    options.plot_style_table = std::make_shared<const doc::PlotStyleTable>(table);
    auto svg = plot_to_format(d, std::nullopt, options, PlotFormat::Svg, 300);
    ASSERT_TRUE(svg.ok()) << svg.error().text;
    auto frame = sheet_paper_in_drawing_units(d, std::nullopt, options);
    ASSERT_TRUE(frame.ok());
    const PlotRect printable{frame->printable_min[0], frame->printable_min[1], frame->printable_max[0],
                             frame->printable_max[1]};
    const double mm_per_unit = frame->unit_factor * (fitted ? fit_scale(printable, PlotRect{0, 0, 100, 50}) : 0.5);
    pugi::xml_document doc;
    const std::string text = text_of(*svg);
    ASSERT_TRUE(doc.load_buffer(text.data(), text.size()));
    const pugi::xml_node path = doc.child("svg").child("path");
    ASSERT_TRUE(path);
    // The path's points in the page frame (y down): along the line that is (2, -1) / sqrt 5.
    std::vector<double> numbers;
    std::string d_text = path.attribute("d").value();
    for (char& ch : d_text)
      if (ch == 'M' || ch == 'L' || ch == 'Z') ch = ' ';
    std::istringstream in(d_text);
    for (double v; in >> v;) numbers.push_back(v);
    ASSERT_GE(numbers.size(), 6u);
    double lo = INFINITY, hi = -INFINITY;
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
      const double t = (2 * numbers[i] - numbers[i + 1]) / std::sqrt(5.0);
      lo = std::min(lo, t);
      hi = std::max(hi, t);
    }
    EXPECT_NEAR((hi - lo - std::sqrt(12500.0)) * mm_per_unit, 1.0, 1e-3);
  }
}

// A model-space plot of area Limits plots the LIMMIN-LIMMAX rectangle in a
// file plot and in the preview; a multi-sheet PDF applies no limits window.
TEST(PlotEntries, LimitsAreaInFilePlotsAndPreviewButNotInMultiSheetPdf) {
  doc::Drawing d = small_drawing();
  d.header.set("LIMMIN", doc::HeaderValue::point(0, 0, 0));
  d.header.set("LIMMAX", doc::HeaderValue::point(400, 200, 0));
  PlotSettings extents = model_settings(d, PlotFormat::Png);
  PlotSettings limits = extents;
  limits.area = PlotArea::Limits;

  // The drawing spans x 0 to 100: fitted alone it reaches the right margin,
  // within the limits it takes a quarter of their width.
  auto whole = decode_png(plot_sheet_to_file(extents, d).value());
  auto limited = decode_png(plot_sheet_to_file(limits, d).value());
  ASSERT_TRUE(whole && limited);
  EXPECT_GT(rightmost_ink(whole->width, whole->height, whole->rgba), 500);
  const int limited_right = rightmost_ink(limited->width, limited->height, limited->rgba);
  EXPECT_GT(limited_right, 100);
  EXPECT_LT(limited_right, 160);

  auto preview_whole = plot_sheet_raster(extents, d, 50).value();
  auto preview_limited = plot_sheet_raster(limits, d, 50).value();
  EXPECT_GT(rightmost_ink(preview_whole.width, preview_whole.height, preview_whole.pixels), 500);
  EXPECT_EQ(rightmost_ink(preview_limited.width, preview_limited.height, preview_limited.pixels), limited_right);

  limits.format = extents.format = PlotFormat::Pdf;
  auto pdf_limits = plot_sheets_to_pdf(d, {limits});
  auto pdf_extents = plot_sheets_to_pdf(d, {extents});
  ASSERT_TRUE(pdf_limits.ok() && pdf_extents.ok());
  EXPECT_EQ(text_of(*pdf_limits), text_of(*pdf_extents));
  EXPECT_NE(text_of(plot_sheet_to_file(limits, d).value()), text_of(plot_sheet_to_file(extents, d).value()));
}

// The settings' format picks the output; a caller that plots another format
// sets it on its copy.
TEST(PlotEntries, FilePlotsFollowTheSettingsFormat) {
  const doc::Drawing d = small_drawing();
  PlotSettings settings = model_settings(d, PlotFormat::Png);
  settings.center = false;
  const std::pair<PlotFormat, std::string> cases[] = {
      {PlotFormat::Pdf, "%PDF-"}, {PlotFormat::Svg, "<"}, {PlotFormat::Png, "\x89PNG"}};
  for (const auto& [format, start] : cases) {
    PlotSettings copy = settings;
    copy.format = format;
    auto bytes = plot_sheet_to_file(copy, d);
    ASSERT_TRUE(bytes.ok()) << bytes.error().text;
    EXPECT_EQ(text_of(*bytes).substr(0, start.size()), start);
  }
}

TEST(PlotFormats, SheetListsBecomeOnePdfPagePerSheet) {
  const doc::Drawing d = small_drawing();
  const PlotOptions options = resolve_plot_paper(model_settings(d, PlotFormat::Pdf));
  const Sheet sheets[2] = {std::nullopt, std::nullopt};
  auto pdf = plot_sheet_pdf(d, sheets, options);
  ASSERT_TRUE(pdf.ok()) << pdf.error().text;
  auto none = plot_sheet_pdf(d, {}, options);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().text, "there are no sheets to plot");
  std::vector<PlotPage> pages{PlotPage{}};
  sheet_papers({model_settings(d, PlotFormat::Pdf)}, pages);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1].options.paper_name, options.paper_name);
  if (!have_tool("pdfinfo")) GTEST_SKIP() << "poppler-utils are not installed";
  const auto file = write_temp(*pdf, "two_sheets.pdf");
  const auto info = run_tool("pdfinfo '" + file.string() + "'");
  EXPECT_NE(info.output.find("Pages:           2"), std::string::npos) << info.output;
  EXPECT_EQ(run_tool("qpdf --check '" + file.string() + "'").status, 0);
}

TEST(PlotFormats, FailedPlotsLeaveNoFile) {
  const doc::Drawing d = small_drawing();
  PlotSettings s = model_settings(d, PlotFormat::Png);
  s.sheet = std::string("No such layout");
  auto r = plot_sheet_to_file(s, d);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text, "no layout `No such layout`");

  // A target that cannot be replaced (a folder of that name): the write fails
  // and neither a partial file nor the temporary file stays behind.
  const std::filesystem::path folder = testing::temp_dir() / "failed_plot";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "sheet.pdf" / "inner");
  auto pdf = plot_sheet_to_file(model_settings(d, PlotFormat::Pdf), d);
  ASSERT_TRUE(pdf.ok());
  EXPECT_FALSE(write_plot_output(folder / "sheet.pdf", *pdf).ok());
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1u);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "sheet.pdf"));
  std::filesystem::remove_all(folder);
}

// Shared sample drawings: every layout into one PDF, and model space in
// every other format.
TEST(PlotFormats, SampleDrawingsPlotInEveryFormat) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name : {"floorplan.dxf", "Ceco.NET-Architecture-Tm-53.dxf"}) {
    const std::filesystem::path path = testdata::find_sample(root, name);
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto opened = io::import_dxf(bytes);
    ASSERT_TRUE(opened.ok()) << name;
    const doc::Drawing& d = opened.value();
    std::vector<PlotSettings> sheets = {default_plot_settings(d)};
    for (const Sheet& sheet : layouts_in_tab_order(d, false)) sheets.push_back(plot_settings_for_layout(d, sheet).value());
    auto pdf = plot_sheets_to_pdf(d, sheets);
    ASSERT_TRUE(pdf.ok()) << name << ": " << pdf.error().text;
    if (have_tool("qpdf")) {
      const auto file = write_temp(*pdf, "sample.pdf");
      const auto check = run_tool("qpdf --check '" + file.string() + "'");
      EXPECT_EQ(check.status, 0) << name << ": " << check.output;
      const auto info = run_tool("pdfinfo '" + file.string() + "'");
      const std::size_t at = info.output.find("Pages:");
      ASSERT_NE(at, std::string::npos) << name;
      EXPECT_EQ(std::stoul(info.output.substr(at + 6)), sheets.size()) << name << ": " << info.output;
    }
    for (const Sheet& sheet : layouts_in_tab_order(d, false)) {
      auto svg = plot_to_format(d, sheet, resolve_plot_paper(plot_settings_for_layout(d, sheet).value()),
                                PlotFormat::Svg, 50);
      ASSERT_TRUE(svg.ok()) << name << " " << *sheet;
      pugi::xml_document doc;
      EXPECT_TRUE(doc.load_buffer(svg->data(), svg->size())) << name << " " << *sheet;
    }
    for (const PlotFormat format : {PlotFormat::Png, PlotFormat::Svg, PlotFormat::Eps, PlotFormat::Wmf}) {
      auto out = plot_sheet_to_file(model_settings(d, format), d);
      ASSERT_TRUE(out.ok()) << name << " format " << static_cast<int>(format) << ": " << out.error().text;
      EXPECT_GT(out->size(), 100u);
      if (format == PlotFormat::Svg) {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_buffer(out->data(), out->size())) << name;
      }
    }
  }
}

}  // namespace
}  // namespace vorn::plot
