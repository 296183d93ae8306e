/*
 * Builds small sheets in memory, plots them to PDF bytes and checks the result from the outside:
 * qpdf for structure, poppler's tools for fonts, text and rendered pixels. Most tests go through
 * one helper that creates the document, writes the layer groups, paints the page and finishes the
 * file; a few call those steps directly to check one of them. Scene data is in millimetres with y
 * upwards, while PDF output is in points and rendered images count rows from the top, so many
 * expected values are conversions. A missing tool or font skips the checks that depend on it.
 */
#include "vorn/plot/pdf_page.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

#include "writer_test_support_p.h"

namespace vorn::plot {
namespace {

using namespace testing;

// The position in the table is what item_layers refers to: 0 is "0", 1 is "Walls" and 2 is "Off
// layer". Tests below rely on these indices, so new layers belong at the end.
doc::Drawing drawing_with_layers() {
  doc::Drawing d;
  std::vector<doc::Layer> layers{doc::Layer::named("0"), doc::Layer::named("Walls"), doc::Layer::named("Off layer")};
  layers[2].on = false;
  d.layers = doc::NameTable<doc::Layer>(std::move(layers));
  return d;
}

// Runs the whole plot in the order the parts depend on: the groups must exist before painting,
// because the painter receives the map from layer index to group. Failures are reported with
// EXPECT, so the helper carries on, and a document that cannot be finished gives an empty vector.
std::vector<std::uint8_t> plot_to_pdf(const SheetPlot& plot, bool embed, const doc::Drawing& drawing,
                                      LayerGroupMap* groups_out = nullptr) {
  pdf::DocumentInfo info;
  info.creator = info.producer = "Vorn";
  auto doc = pdf::create_pdf_document({}, info);
  LayerGroupMap groups;
  write_pdf_layer_groups(groups, doc, drawing, plot.scene.item_layers);
  PdfPaintContext ctx;
  ctx.embed_fonts = embed;
  auto painted = paint_pdf_page(doc, plot, groups, ctx);
  EXPECT_TRUE(painted.ok()) << painted.error().display();
  // Copied before finishing, so a caller can inspect the groups after the document itself has been
  // moved away.
  if (groups_out) *groups_out = groups;
  auto bytes = pdf::finish_pdf_document(std::move(doc));
  EXPECT_TRUE(bytes.ok()) << bytes.error().message;
  return bytes.ok() ? *bytes : std::vector<std::uint8_t>{};
}

// Covers the whole chain on one sheet: structure by qpdf, page size, fonts and text by poppler,
// and finally colours at known places.
TEST(PdfPage, PaintsASheetThatPopplerReadsBack) {
  auto font = load_dejavu();
  if (!font) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  SheetPlot plot = sample_sheet(font);
  // The rectangle is in points, not millimetres: a y of 560 to 600 would lie far above a sheet 297
  // mm high, but fits within its 841.89 points.
  plot.links.push_back({28, 560, 120, 600, "https://example.com/"});
  LayerGroupMap groups;
  auto bytes = plot_to_pdf(plot, true, drawing_with_layers(), &groups);
  EXPECT_EQ(groups.size(), 2u);
  auto path = write_temp(bytes, "sheet.pdf");
  if (have_tool("qpdf")) {
    auto check = run_tool("qpdf --check " + path.string());
    EXPECT_EQ(check.status, 0) << check.output;
    // The qdf form has uncompressed streams, and with object streams disabled the dictionaries are
    // plain text too, so names and links can be found by a string search.
    auto qdf = run_tool("qpdf --qdf --object-streams=disable " + path.string() + " -");
    EXPECT_NE(qdf.output.find("/Name (Walls)"), std::string::npos);
    EXPECT_NE(qdf.output.find("/URI (https://example.com/)"), std::string::npos);
  }
  if (!have_tool("pdftoppm")) GTEST_SKIP() << "poppler-utils are not installed";
  // 210 mm * 72 / 25.4 = 595.276 and 297 mm * 72 / 25.4 = 841.89, so this fails if the page box is
  // written in millimetres or rounded to whole points.
  EXPECT_NE(run_tool("pdfinfo " + path.string()).output.find("595.276 x 841.89 pts (A4)"), std::string::npos);
  auto fonts = run_tool("pdffonts " + path.string());
  // The plus sign ends the tag that PDF puts before the name of a subset font, so a font embedded
  // whole would not match.
  EXPECT_NE(fonts.output.find("+DejaVuSans"), std::string::npos) << fonts.output;
  // These are pdffonts' columns for embedded, subset and has a Unicode map. The last is what lets
  // text be extracted.
  EXPECT_NE(fonts.output.find("yes yes yes"), std::string::npos) << fonts.output;
  EXPECT_NE(run_tool("pdftotext " + path.string() + " -").output.find("Vorn"), std::string::npos);

  // Pixels at 25.4 dpi: one pixel per millimetre, y from the top.
  auto ppm_base = temp_dir() / "sheet";
  // ASSERT, since the checks below read the image this command writes. With -singlefile the name
  // gets no page number, so the output is exactly the base plus ".ppm".
  ASSERT_EQ(run_tool("pdftoppm -r 25.4 -singlefile " + path.string() + " " + ppm_base.string()).status, 0);
  auto ppm = read_ppm(ppm_base.string() + ".ppm");
  ASSERT_TRUE(ppm.has_value());
  // The tolerance allows for the renderer rounding a fractional page size up to a whole pixel.
  EXPECT_NEAR(ppm->width, 210, 1);
  EXPECT_EQ(ppm->at(130, 297 - 130), (std::array<std::uint8_t, 3>{0, 0, 255}));      // the blue square
  EXPECT_EQ(ppm->at(112, 297 - 112), (std::array<std::uint8_t, 3>{255, 255, 255}));  // the mask
  EXPECT_EQ(ppm->at(25, 297 - 55), (std::array<std::uint8_t, 3>{255, 0, 0}));        // image pixel (0, 0)
  EXPECT_EQ(ppm->at(35, 297 - 55), (std::array<std::uint8_t, 3>{0, 255, 0}));        // image pixel (1, 0)
  EXPECT_EQ(ppm->at(25, 297 - 45), (std::array<std::uint8_t, 3>{0, 0, 255}));        // image pixel (0, 1)
}

// Lays out five characters by hand, two Hangul syllables and then a space and Latin letters, to
// check subsetting and extraction beyond ASCII.
TEST(PdfPage, HangulGlyphsAreEmbeddedAndExtractable) {
  std::ifstream in("/usr/share/fonts/truetype/nanum/NanumGothic.ttf", std::ios::binary);
  if (!in) GTEST_SKIP() << "NanumGothic.ttf is not installed (package fonts-nanum, in the setup script)";
  render::SharedFontData font = std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                                                 std::istreambuf_iterator<char>());
  SheetPlot plot;
  plot.paper_width = 210;
  plot.paper_height = 297;
  // Points per millimetre, about 2.8346. It scales sheet coordinates to page coordinates.
  plot.placement.factor = 72.0 / 25.4;
  double x = 20;
  for (char32_t c : std::u32string(U"\uD55C\uAE00 OKZ")) {
    auto [gid, adv] = glyph_of(*font, c);
    render::SceneGlyph g;
    g.face = font;
    g.origin = {x, 150};
    g.x_axis = {10, 0};
    g.y_axis = {0, 10};
    // The code is the glyph's index in the font, not a character. The character travels separately
    // in style_flags, which is where the extracted text comes from.
    g.code = gid;
    g.style_flags = c;
    if (c != U'Z') {
      // A glyph reference: an empty fill item linked to it.
      g.item = static_cast<std::uint32_t>(plot.scene.items.size());
      // The index was taken from the size before this push, so it names the item being added. The
      // item has an empty range and fills nothing itself; it is there for the glyph to refer to.
      plot.scene.items.push_back(item_of(render::SceneItemKind::Triangles, 0, 0, {0, 0, 0}));
    }
    // The Z is linked to no item, as a glyph whose item was clipped away: not drawn.
    plot.scene.glyphs.push_back(g);
    // The advance is a fraction of the em, so it is multiplied by the same 10 mm as the glyph's
    // axes.
    x += 10 * adv;
  }
  auto bytes = plot_to_pdf(plot, true, doc::Drawing{});
  if (!have_tool("pdftotext")) GTEST_SKIP() << "poppler-utils are not installed";
  auto path = write_temp(bytes, "hangul.pdf");
  EXPECT_EQ(run_tool("qpdf --check " + path.string()).status, 0);
  EXPECT_NE(run_tool("pdffonts " + path.string()).output.find("+NanumGothic"), std::string::npos);
  auto text = run_tool("pdftotext " + path.string() + " -").output;
  // The UTF-8 bytes of U+D55C and U+AE00, next to each other as they were laid out.
  EXPECT_NE(text.find("\xED\x95\x9C\xEA\xB8\x80"), std::string::npos) << text;
  EXPECT_NE(text.find("OK"), std::string::npos) << text;
  EXPECT_EQ(text.find("Z"), std::string::npos) << text;
}

// The laid-out character is a glyph's text for extraction, even where the
// font maps the glyph to another: the glyph of "K" laid out for "Q" reads "Q".
TEST(PdfPage, GlyphTextComesFromTheLayout) {
  std::ifstream in("/usr/share/fonts/truetype/nanum/NanumGothic.ttf", std::ios::binary);
  if (!in) GTEST_SKIP() << "NanumGothic.ttf is not installed (package fonts-nanum, in the setup script)";
  render::SharedFontData font = std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                                                 std::istreambuf_iterator<char>());
  SheetPlot plot;
  plot.paper_width = 210;
  plot.paper_height = 297;
  plot.placement.factor = 72.0 / 25.4;
  render::SceneGlyph g;
  g.face = font;
  g.origin = {20, 150};
  g.x_axis = {10, 0};
  g.y_axis = {0, 10};
  // The shape is K's while the character below is Q, so the extracted letter shows which of the
  // two was used.
  g.code = glyph_of(*font, U'K').first;
  g.style_flags = U'Q';
  g.item = 0;
  plot.scene.items.push_back(item_of(render::SceneItemKind::Triangles, 0, 0, {0, 0, 0}));
  plot.scene.glyphs.push_back(g);
  auto bytes = plot_to_pdf(plot, true, doc::Drawing{});
  if (!have_tool("pdftotext")) GTEST_SKIP() << "poppler-utils are not installed";
  auto path = write_temp(bytes, "glyph_text.pdf");
  const std::string text = run_tool("pdftotext " + path.string() + " -").output;
  EXPECT_NE(text.find('Q'), std::string::npos) << text;
  EXPECT_EQ(text.find('K'), std::string::npos) << text;
}

// With embedding off, the text must leave no font behind in the file. The painting checks inside
// the helper have already run by the time a missing pdffonts skips the rest.
TEST(PdfPage, WithoutFontEmbeddingGlyphsAreFilledOutlines) {
  auto font = load_dejavu();
  if (!font) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  auto bytes = plot_to_pdf(sample_sheet(font), false, drawing_with_layers());
  if (!have_tool("pdffonts")) GTEST_SKIP() << "poppler-utils are not installed";
  auto path = write_temp(bytes, "outlines.pdf");
  auto fonts = run_tool("pdffonts " + path.string());
  EXPECT_EQ(fonts.output.find("DejaVu"), std::string::npos) << fonts.output;
}

TEST(PdfPage, LayerGroupsAreMadeOncePerLayerWithinTheTable) {
  auto drawing = drawing_with_layers();
  pdf::DocumentInfo info;
  auto doc = pdf::create_pdf_document({}, info);
  LayerGroupMap groups;
  // Repeats 2 and 0, and adds an index beyond the three-layer table and the marker for no layer.
  // Two distinct valid layers remain, hence two groups.
  const std::uint32_t layers[] = {2, 0, 2, 7, render::kNoLayer, 0};
  write_pdf_layer_groups(groups, doc, drawing, layers);
  EXPECT_EQ(groups.size(), 2u);
  EXPECT_EQ(doc.layer_count(), 2u);
  // The same map is passed again, so layers already in it must not get a second group in the
  // document.
  write_pdf_layer_groups(groups, doc, drawing, layers);
  EXPECT_EQ(doc.layer_count(), 2u);
}

// The table is larger than the group limit and its first name longer than the name limit, so one
// document exercises both.
TEST(PdfPage, LayerGroupsStopAt4096AndTakeTheFirst1000Characters) {
  doc::Drawing d;
  std::vector<doc::Layer> layers;
  std::string long_name;
  // Three UTF-8 bytes for one character, U+D55C. The limit therefore has to count characters: a
  // cut at 1000 bytes would leave 333 of them and a broken one.
  for (int i = 0; i < 1500; ++i) long_name += "\xED\x95\x9C";
  layers.push_back(doc::Layer::named(long_name));
  for (int i = 1; i < 5000; ++i) layers.push_back(doc::Layer::named("L" + std::to_string(i)));
  d.layers = doc::NameTable<doc::Layer>(std::move(layers));
  std::vector<std::uint32_t> used(5000);
  // Indices are offered in ascending order, so the limit keeps layers 0 to 4095 and layer 4096 is
  // the first without a group.
  for (std::uint32_t i = 0; i < used.size(); ++i) used[i] = i;
  auto doc = pdf::create_pdf_document({}, {});
  LayerGroupMap groups;
  write_pdf_layer_groups(groups, doc, d, used);
  EXPECT_EQ(groups.size(), kMaxLayerGroups);
  EXPECT_TRUE(groups.contains(4095));
  EXPECT_FALSE(groups.contains(4096));
  auto bytes = pdf::finish_pdf_document(std::move(doc));
  ASSERT_TRUE(bytes.ok());
  if (!have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  auto path = write_temp(*bytes, "groups.pdf");
  auto qdf = run_tool("qpdf --qdf --object-streams=disable " + path.string() + " -").output;
  // The long name is written as UTF-16: 1000 characters of U+D55C, then the end of the string.
  std::string expected = "<feff";
  for (int i = 0; i < 1000; ++i) expected += "d55c";
  expected += ">";
  EXPECT_NE(qdf.find(expected), std::string::npos);
}

TEST(PdfPage, PathsBeyondTheCoordinateLimitAreLeftOut) {
  SheetPlot plot;
  plot.paper_width = 100;
  plot.paper_height = 100;
  // Items take pairs from this pool: the first reaches 1e9, the second holds a NaN and the third
  // is ordinary. The fourth asks for 200 points from index 4 when the pool has six.
  plot.scene.points = {{0, 0}, {1e9, 0}, {0, 0}, {std::nan(""), 1}, {1, 1}, {2, 2}};
  plot.scene.items = {item_of(render::SceneItemKind::Polyline, 0, 2, {1, 2, 3}),
                      item_of(render::SceneItemKind::Polyline, 2, 2, {1, 2, 3}),
                      item_of(render::SceneItemKind::Polyline, 4, 2, {1, 2, 3}),
                      item_of(render::SceneItemKind::Polyline, 4, 200, {1, 2, 3})};  // range outside the pool
  auto bytes = plot_to_pdf(plot, true, doc::Drawing{});
  if (!have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  auto path = write_temp(bytes, "limits.pdf");
  auto content = run_tool("qpdf --show-object=4 --filtered-stream-data " + path.string());
  auto qdf = run_tool("qpdf --qdf --object-streams=disable " + path.string() + " -");
  // The ordinary line must survive between the rejected ones, which shows that a bad path is left
  // out alone and does not end the page.
  EXPECT_NE(qdf.output.find("1 1 m\n2 2 l\nS"), std::string::npos) << qdf.output;
  EXPECT_EQ(qdf.output.find("1000000000"), std::string::npos);
}

// A ray and an infinite line are stroked across the page, a transparent item
// sets its opacity through a graphics state, and an image with clip rings is
// clipped to them (a ring of fewer than three points is left out).
TEST(PdfPage, ConstructionLinesOpacityAndClippedImages) {
  using render::SceneItemKind;
  SheetPlot plot;
  plot.paper_width = 210;
  plot.paper_height = 297;
  plot.placement.factor = 72.0 / 25.4;
  render::Scene& s = plot.scene;
  // A construction line takes two points, a base and a direction: {100, 250} with {1, 0} runs to
  // the right. The next pair is the infinite line, then come the image's four corners and the
  // single point.
  s.points = {{100, 250}, {1, 0}, {100, 200}, {1, 0}, {20, 60}, {60, 60}, {60, 40}, {20, 40}, {150, 100}};
  s.items.push_back(item_of(SceneItemKind::ConstructionLine, 0, 2, {0, 0, 255}));
  s.items.back().construction_flags = 1;  // a ray
  s.items.push_back(item_of(SceneItemKind::ConstructionLine, 2, 2, {0, 0, 255}));
  auto pixels = std::make_shared<render::PixelBuffer>();
  pixels->width = 2;
  pixels->height = 1;
  // Two RGBA pixels, red then green, so the visible colour tells which half of the image was
  // painted.
  pixels->bytes = {255, 0, 0, 255, 0, 255, 0, 255};
  render::SceneImage image;
  image.pixels = pixels;
  image.origin = {20, 60};  // top-left corner, 40 mm wide, 20 mm high
  image.u_step = {20, 0};
  image.v_step = {0, -20};
  image.clip_rings = {{{20, 40}, {40, 40}, {40, 60}, {20, 60}}, {{0, 0}, {1, 1}}};  // the left half
  s.images.push_back(image);
  s.items.push_back(item_of(SceneItemKind::Image, 4, 4, {0, 0, 0}));
  s.items.push_back(item_of(SceneItemKind::Point, 8, 1, {0, 0, 0}));
  // 40 percent transparent means an opacity of 0.6, which the checks below look for as /GA60 and
  // /ca 0.6.
  s.items.back().transparency = 40;
  s.item_layers.assign(s.items.size(), 0);
  auto bytes = plot_to_pdf(plot, true, drawing_with_layers());
  if (!have_tool("qpdf") || !have_tool("pdftoppm")) GTEST_SKIP() << "qpdf or poppler-utils are not installed";
  auto path = write_temp(bytes, "construction.pdf");
  auto qdf = run_tool("qpdf --qdf --object-streams=disable " + path.string() + " -").output;
  EXPECT_NE(qdf.find("/GA60 gs"), std::string::npos);
  EXPECT_NE(qdf.find("/ca 0.6"), std::string::npos);
  EXPECT_NE(qdf.find("W*"), std::string::npos);  // the even-odd clip

  // Pixels at 72 dpi: one per point, y from the top.
  auto ppm_base = temp_dir() / "construction";
  ASSERT_EQ(run_tool("pdftoppm -r 72 -singlefile " + path.string() + " " + ppm_base.string()).status, 0);
  auto ppm = read_ppm(ppm_base.string() + ".ppm");
  ASSERT_TRUE(ppm.has_value());
  const double k = 72.0 / 25.4;
  auto px = [&](double x) { return static_cast<int>(x * k); };
  // Flips y to rows from the top. For y = 250 mm, 250 * k is 708.66, cut to 708, so on an image
  // 842 rows high the row is 133.
  auto py = [&](double y) { return ppm->height - 1 - static_cast<int>(y * k); };
  // Searches five rows because a thin line may fall between pixels and be blended with the white
  // around it. White passes the blue test but fails the red one, so blank paper does not count.
  auto bluish_near = [&](int x, int y) {
    for (int row = y - 2; row <= y + 2; ++row) {
      const auto c = ppm->at(x, row);
      if (c[2] > 200 && c[0] < 200) return true;
    }
    return false;
  };
  EXPECT_TRUE(bluish_near(px(200), py(250)));  // the ray, ahead of its base
  EXPECT_FALSE(bluish_near(px(10), py(250)));   // ... not behind it
  EXPECT_TRUE(bluish_near(px(10), py(200)));   // the infinite line both ways
  EXPECT_TRUE(bluish_near(px(200), py(200)));
  EXPECT_EQ(ppm->at(px(30), py(50)), (std::array<std::uint8_t, 3>{255, 0, 0}));      // inside the clip
  // Without the clip this place would show the image's second pixel, green.
  EXPECT_EQ(ppm->at(px(50), py(50)), (std::array<std::uint8_t, 3>{255, 255, 255}));  // clipped away
}

// A default SheetPlot has no paper size, and painting must report that as an error value instead
// of producing a page.
TEST(PdfPage, PaperWithoutSizeIsAnError) {
  SheetPlot plot;
  auto doc = pdf::create_pdf_document({}, {});
  PdfPaintContext ctx;
  auto r = paint_pdf_page(doc, plot, {}, ctx);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(), "the sheet's paper has no size");
}

// Stroke widths are in points; a point is a dot of half a point around it;
// an image's saved state is restored, so the colour and width are set again
// for the line after it; a mask is painted opaque whatever its item's
// transparency; and the group of a layer that is off starts hidden.
TEST(PdfPage, WidthsDotsStateAfterImagesOpaqueMasksAndHiddenLayers) {
  using render::SceneItemKind;
  SheetPlot plot;
  plot.paper_width = 210;
  plot.paper_height = 297;
  plot.placement.factor = 72.0 / 25.4;
  render::Scene& s = plot.scene;
  s.points = {{20, 150}, {180, 150}, {50, 250}, {20, 60}, {30, 60}, {30, 50}, {20, 50}, {20, 100}, {180, 100}};
  s.items.push_back(item_of(SceneItemKind::Polyline, 0, 2, {255, 0, 0}));
  s.items.back().lineweight = 0.5f;
  s.items.push_back(item_of(SceneItemKind::Point, 2, 1, {0, 0, 0}));
  auto pixels = std::make_shared<render::PixelBuffer>();
  pixels->width = 1;
  pixels->height = 1;
  pixels->bytes = {0, 255, 0, 255};
  render::SceneImage image;
  image.pixels = pixels;
  image.origin = {20, 60};
  image.u_step = {10, 0};
  image.v_step = {0, -10};
  s.images.push_back(image);
  s.items.push_back(item_of(SceneItemKind::Image, 3, 4, {0, 0, 0}));
  // The index into the scene's images, not into its items.
  s.items.back().image = 0;
  s.items.push_back(item_of(SceneItemKind::Polyline, 7, 2, {255, 0, 0}));
  s.items.back().lineweight = 0.5f;
  s.item_layers.assign(s.items.size(), 0);
  // Filled shapes take their ranges from this pool, separate from the points used by lines, so the
  // mask's range starts at 0 again.
  s.fill_points = {{100, 20}, {140, 20}, {100, 60}};
  s.items.push_back(item_of(SceneItemKind::Mask, 0, 3, {0, 0, 0}));
  s.items.back().transparency = 40;
  // item_layers runs parallel to items. The assign above covered the first four, so this entry
  // belongs to the mask.
  s.item_layers.push_back(2);  // "Off layer"
  auto bytes = plot_to_pdf(plot, true, drawing_with_layers());
  if (!have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  auto path = write_temp(bytes, "widths.pdf");
  const std::string qdf = run_tool("qpdf --qdf --object-streams=disable " + path.string() + " -").output;
  const double k = 72.0 / 25.4;
  // The numbers on the line that ends with `op`, at or after `from`.
  auto operands = [&](const std::string& op, std::size_t from = 0) {
    std::vector<double> out;
    // Finds the first match only. An operator that is missing gives an empty vector, which is why
    // callers check the size before indexing.
    const std::size_t end = qdf.find(" " + op + "\n", from);
    if (end == std::string::npos) return out;
    const std::size_t start = qdf.rfind('\n', end) + 1;
    std::istringstream in(qdf.substr(start, end - start));
    for (double v; in >> v;) out.push_back(v);
    return out;
  };
  const auto width = operands("w");
  ASSERT_EQ(width.size(), 1u) << qdf;
  // 0.5 mm * 72 / 25.4 is about 1.417 points.
  EXPECT_NEAR(width[0], 0.5 * k, 1e-3);
  const auto dot = operands("re");
  ASSERT_EQ(dot.size(), 4u) << qdf;
  // The rectangle starts a quarter point left of the centre: 50 mm is 141.732 points, so x is
  // 141.482. With a side of 0.5 the dot is centred on the point.
  EXPECT_NEAR(dot[0], 50 * k - 0.25, 1e-3);
  EXPECT_NEAR(dot[1], 250 * k - 0.25, 1e-3);
  EXPECT_NEAR(dot[2], 0.5, 1e-9);
  EXPECT_NEAR(dot[3], 0.5, 1e-9);
  // After the image's restore the red stroke colour and the width come again.
  const std::size_t restore = qdf.find("\nQ\n");
  ASSERT_NE(restore, std::string::npos) << qdf;
  EXPECT_EQ(operands("RG", restore), (std::vector<double>{1, 0, 0})) << qdf;
  ASSERT_EQ(operands("w", restore).size(), 1u) << qdf;
  EXPECT_NEAR(operands("w", restore)[0], 0.5 * k, 1e-3);
  // The mask is the one item here with a transparency, so any graphics state operator would mean
  // it was not painted opaque.
  EXPECT_EQ(qdf.find(" gs\n"), std::string::npos) << qdf;  // nothing transparent
  // The hidden group is listed under /OFF.
  const std::size_t off = qdf.find("/OFF [");
  ASSERT_NE(off, std::string::npos) << qdf;
  // Skips the six characters of "/OFF [" and the white space after them. A digit begins an object
  // reference; an empty list would show the closing bracket instead.
  const std::size_t first = qdf.find_first_not_of(" \n", off + 6);
  ASSERT_NE(first, std::string::npos);
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(qdf[first]))) << qdf.substr(off, 40);
}

}  // namespace
}  // namespace vorn::plot
