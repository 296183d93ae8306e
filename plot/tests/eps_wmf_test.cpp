#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fmt/format.h>

#include "vorn/plot/eps.h"
#include "vorn/plot/wmf.h"
#include "writer_test_support_p.h"

namespace vorn::plot {
namespace {

using namespace testing;

TEST(Eps, GhostscriptDrawsTheSheet) {
  auto eps = write_eps(sample_sheet(nullptr));
  ASSERT_TRUE(eps.ok()) << eps.error().display();
  const std::string text(eps->begin(), eps->end());
  EXPECT_EQ(text.rfind("%!PS-Adobe-3.0 EPSF-3.0\n", 0), 0u);
  EXPECT_NE(text.find("%%BoundingBox: 0 0 596 842\n"), std::string::npos);
  EXPECT_NE(text.find("%%EOF\n"), std::string::npos);
  if (!have_tool("gs")) GTEST_SKIP() << "Ghostscript is not installed";
  auto path = write_temp(*eps, "sheet.eps");
  auto ppm_path = temp_dir() / "eps.ppm";
  auto run = run_tool("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=ppmraw -r25.4 -sOutputFile=" +
                      ppm_path.string() + " " + path.string());
  ASSERT_EQ(run.status, 0) << run.output;
  auto ppm = read_ppm(ppm_path);
  ASSERT_TRUE(ppm.has_value());
  EXPECT_NEAR(ppm->width, 210, 1);
  EXPECT_EQ(ppm->at(130, 297 - 130), (std::array<std::uint8_t, 3>{0, 0, 255}));
  EXPECT_EQ(ppm->at(112, 297 - 112), (std::array<std::uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ(ppm->at(25, 297 - 55), (std::array<std::uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(ppm->at(35, 297 - 55), (std::array<std::uint8_t, 3>{0, 255, 0}));
  // Pixel (1, 1) is yellow at half alpha: composited onto white.
  EXPECT_EQ(ppm->at(35, 297 - 45), (std::array<std::uint8_t, 3>{255, 255, 127}));
}

// Ghostscript's picture of an EPS at 72 dpi.
std::optional<Ppm> eps_pixels(const std::vector<std::uint8_t>& eps, const std::string& name) {
  auto path = write_temp(eps, name + ".eps");
  auto ppm_path = temp_dir() / (name + ".ppm");
  auto run = run_tool("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=ppmraw -r72 -sOutputFile=" +
                      ppm_path.string() + " " + path.string());
  EXPECT_EQ(run.status, 0) << run.output;
  return read_ppm(ppm_path);
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

SheetPlot a4_sheet() {
  SheetPlot plot;
  plot.paper_width = 210;
  plot.paper_height = 297;
  plot.placement.factor = 72.0 / 25.4;
  return plot;
}

TEST(Eps, TextIsShownThroughType3FontsDefinedOncePerGlyph) {
  auto font = load_dejavu();
  if (!font) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  SheetPlot plot = a4_sheet();
  add_glyph_text(plot.scene, font, U"Vorn Vorn", {20, 200}, {12, 0}, {0, 12}, {0, 0, 255});
  add_glyph_text(plot.scene, font, U"Vorn", {60, 100}, {0, 15}, {-15, 0});  // turned a quarter
  auto eps = write_eps(plot);
  ASSERT_TRUE(eps.ok()) << eps.error().display();
  const std::string text(eps->begin(), eps->end());
  EXPECT_EQ(count_of(text, "/FontType 3 def"), 1u);
  // V, o, r, n and the space: each procedure defined once, shown 13 times.
  EXPECT_EQ(count_of(text, "setcachedevice") + count_of(text, "setcharwidth} def"), 5u + 1);
  EXPECT_EQ(count_of(text, "/g" + std::to_string(glyph_of(*font, U'V').first) + " {"), 1u);
  EXPECT_EQ(count_of(text, " T\n"), 13u);
  EXPECT_EQ(count_of(text, " SF\n"), 2u);  // one font matrix per direction
  EXPECT_EQ(text.find(" t\n"), std::string::npos);  // no triangle fills

  if (!have_tool("gs")) GTEST_SKIP() << "Ghostscript is not installed";
  // The same sheet with the glyphs filled as outlines draws the same pixels.
  SheetPlot filled = plot;
  render::Scene::place_glyph_fills(filled.scene);
  filled.scene.glyphs.clear();
  auto outline_eps = write_eps(filled);
  ASSERT_TRUE(outline_eps.ok());
  ASSERT_NE(std::string(outline_eps->begin(), outline_eps->end()).find(" t\n"), std::string::npos);
  auto a = eps_pixels(*eps, "type3");
  auto b = eps_pixels(*outline_eps, "outlines");
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->rgb.size(), b->rgb.size());
  std::size_t inked = 0, differ = 0, blue = 0;
  for (int y = 0; y < a->height; ++y) {
    for (int x = 0; x < a->width; ++x) {
      const auto pa = a->at(x, y), pb = b->at(x, y);
      if (pb != std::array<std::uint8_t, 3>{255, 255, 255}) ++inked;
      if (pa != pb) ++differ;
      if (pa == std::array<std::uint8_t, 3>{0, 0, 255}) ++blue;
    }
  }
  EXPECT_GT(inked, 1000u);
  EXPECT_GT(blue, 500u);
  // Edge pixels only: glyphs from the font cache keep to their outline more
  // tightly than filled paths do.
  EXPECT_LT(differ * 5, inked) << differ << " of " << inked;
}

// A glyph whose fill item was dropped (it points one past the last item, as
// when the budget refused the fill) is not drawn; the others still are.
TEST(Eps, GlyphWithoutItsFillItemIsNotShown) {
  auto font = load_dejavu();
  if (!font) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  SheetPlot plot = a4_sheet();
  add_glyph_text(plot.scene, font, U"Vor", {20, 200}, {12, 0}, {0, 12});
  plot.scene.items.pop_back();
  plot.scene.item_layers.pop_back();
  ASSERT_EQ(plot.scene.glyphs.back().item, plot.scene.items.size());
  auto eps = write_eps(plot);
  ASSERT_TRUE(eps.ok()) << eps.error().display();
  const std::string text(eps->begin(), eps->end());
  EXPECT_EQ(count_of(text, " T\n"), 2u);
  EXPECT_EQ(count_of(text, "/g" + std::to_string(glyph_of(*font, U'r').first) + " {"), 0u);
}

// A line after a fill of another colour is stroked in its own colour.
TEST(Eps, PolylineAfterAFillIsStrokedInItsOwnColour) {
  using render::SceneItemKind;
  SheetPlot plot = a4_sheet();
  render::Scene& s = plot.scene;
  s.fill_points = {{20, 20}, {60, 20}, {60, 60}};
  s.items.push_back(item_of(SceneItemKind::Triangles, 0, 3, {0, 0, 255}));
  s.item_layers.push_back(0);
  s.points = {{20, 150}, {180, 150}};
  s.items.push_back(item_of(SceneItemKind::Polyline, 0, 2, {255, 0, 0}));
  s.items.back().lineweight = 2.0f;
  s.item_layers.push_back(0);
  for (const auto& p : s.points) s.bounds.add(p);
  for (const auto& p : s.fill_points) s.bounds.add(p);
  auto eps = write_eps(plot);
  ASSERT_TRUE(eps.ok()) << eps.error().display();
  const std::string text(eps->begin(), eps->end());
  const std::size_t stroke = text.find(" m\n");
  ASSERT_NE(stroke, std::string::npos);
  const std::size_t colour = text.rfind(" c\n", stroke);
  ASSERT_NE(colour, std::string::npos);
  EXPECT_EQ(text.substr(text.rfind('\n', colour) + 1, colour - text.rfind('\n', colour) - 1), "1 0 0");

  if (!have_tool("gs")) GTEST_SKIP() << "Ghostscript is not installed";
  auto ppm = eps_pixels(*eps, "line_colour");
  ASSERT_TRUE(ppm.has_value());
  // 100 mm across, 150 mm up on the 72 dpi page: the middle of the 2 mm line.
  EXPECT_EQ(ppm->at(283, 842 - 425), (std::array<std::uint8_t, 3>{255, 0, 0}));
}

// The numbers of the first stroked segment "x0 y0 m x1 y1 l s" of an EPS.
std::vector<double> eps_first_segment(const std::string& text) {
  const std::size_t end = text.find(" l s\n");
  if (end == std::string::npos) return {};
  const std::size_t start = text.rfind('\n', end) + 1;
  std::string line = text.substr(start, end - start);
  const std::size_t m = line.find(" m ");
  if (m == std::string::npos) return {};
  line.replace(m, 3, " ");
  std::istringstream numbers(line);
  std::vector<double> out;
  for (double v; numbers >> v;) out.push_back(v);
  return out;
}

// A construction line is stroked past the page: a ray from its base point
// along its direction, an infinite line both ways.
TEST(Eps, ConstructionLinesReachPastThePage) {
  using render::SceneItemKind;
  for (const std::uint8_t flags : {std::uint8_t{1}, std::uint8_t{0}}) {
    SCOPED_TRACE(static_cast<int>(flags));
    SheetPlot plot = a4_sheet();
    plot.scene.points = {{100, 150}, {1, 0}};  // base point (mm), direction
    plot.scene.items.push_back(item_of(SceneItemKind::ConstructionLine, 0, 2, {0, 0, 255}));
    plot.scene.items.back().construction_flags = flags;
    plot.scene.item_layers.push_back(0);
    auto eps = write_eps(plot);
    ASSERT_TRUE(eps.ok()) << eps.error().display();
    const std::string text(eps->begin(), eps->end());
    const auto seg = eps_first_segment(text);
    ASSERT_EQ(seg.size(), 4u) << text;
    const double x = 100 * 72.0 / 25.4, y = 150 * 72.0 / 25.4;
    if (flags & 1) {
      EXPECT_NEAR(seg[0], x, 0.01);
    } else {
      EXPECT_LT(seg[0], 0.0);
    }
    EXPECT_NEAR(seg[1], y, 0.01);
    EXPECT_GT(seg[2], 596.0);
    EXPECT_NEAR(seg[3], y, 0.01);
    if (!have_tool("gs")) continue;
    auto ppm = eps_pixels(*eps, flags ? "ray" : "xline");
    ASSERT_TRUE(ppm.has_value());
    auto blue_near = [&](int px) {
      for (int row = 842 - static_cast<int>(y) - 2; row <= 842 - static_cast<int>(y) + 2; ++row)
        if (ppm->at(px, row) == std::array<std::uint8_t, 3>{0, 0, 255}) return true;
      return false;
    };
    EXPECT_TRUE(blue_near(500));
    EXPECT_EQ(blue_near(100), flags == 0);
  }
}

// An image with clip rings is clipped to them (even-odd); a ring of fewer than
// three points is left out. Its pixels are written as hexadecimal lines of at
// most 39 bytes.
TEST(Eps, ClippedImageAndLongPixelRows) {
  using render::SceneItemKind;
  auto eps_of = [](std::vector<std::vector<render::Vec2>> rings, std::uint32_t width) {
    SheetPlot plot = a4_sheet();
    auto pixels = std::make_shared<render::PixelBuffer>();
    pixels->width = width;
    pixels->height = 1;
    for (std::uint32_t i = 0; i < width; ++i) {
      const bool left = i < width / 2;
      pixels->bytes.insert(pixels->bytes.end(), {static_cast<std::uint8_t>(left ? 255 : 0),
                                                 static_cast<std::uint8_t>(left ? 0 : 255), static_cast<std::uint8_t>(i), 255});
    }
    render::SceneImage image;
    image.pixels = pixels;
    image.origin = {20, 60};  // top-left corner, 40 mm wide, 20 mm high
    image.u_step = {40.0 / width, 0};
    image.v_step = {0, -20};
    image.clip_rings = std::move(rings);
    plot.scene.images.push_back(image);
    plot.scene.points = {{20, 60}, {60, 60}, {60, 40}, {20, 40}};
    plot.scene.items.push_back(item_of(SceneItemKind::Image, 0, 4, {0, 0, 0}));
    plot.scene.item_layers.push_back(0);
    auto eps = write_eps(plot);
    EXPECT_TRUE(eps.ok()) << eps.error().display();
    return eps.ok() ? *eps : std::vector<std::uint8_t>{};
  };
  // The left half of the image, and a two-point ring that does not count.
  const std::vector<std::vector<render::Vec2>> left_half = {{{20, 40}, {40, 40}, {40, 60}, {20, 60}}, {{0, 0}, {1, 1}}};
  const auto clipped = eps_of(left_half, 20);
  const std::string text(clipped.begin(), clipped.end());
  EXPECT_EQ(count_of(text, "eoclip newpath\n"), 1u);
  EXPECT_EQ(count_of(text, "\nh\n"), 1u);
  const auto unclipped = eps_of({{{0, 0}, {1, 1}}}, 20);
  EXPECT_EQ(std::string(unclipped.begin(), unclipped.end()).find("eoclip"), std::string::npos);

  // 20 pixels of 3 bytes: lines of 78, then 42 hexadecimal digits.
  const std::string key = "filter >> image\n";
  const std::size_t data = text.find(key);
  ASSERT_NE(data, std::string::npos);
  const std::size_t end = text.find(">\ngrestore", data);
  ASSERT_NE(end, std::string::npos);
  const std::string hex = text.substr(data + key.size(), end - data - key.size());
  EXPECT_EQ(hex.find('\n'), 78u) << hex;
  std::string expected;
  for (int i = 0; i < 20; ++i) expected += fmt::format("{}{:02x}", i < 10 ? "ff00" : "00ff", i);
  std::string joined = hex;
  std::erase(joined, '\n');
  EXPECT_EQ(joined, expected);

  if (!have_tool("gs")) GTEST_SKIP() << "Ghostscript is not installed";
  auto ppm = eps_pixels(clipped, "clipped_image");
  ASSERT_TRUE(ppm.has_value());
  const int row = 842 - static_cast<int>(50 * 72.0 / 25.4);
  EXPECT_EQ(ppm->at(static_cast<int>(30 * 72.0 / 25.4), row)[0], 255);  // red, inside the clip
  EXPECT_EQ(ppm->at(static_cast<int>(50 * 72.0 / 25.4), row), (std::array<std::uint8_t, 3>{255, 255, 255}));
  auto whole = eps_pixels(unclipped, "unclipped_image");
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->at(static_cast<int>(50 * 72.0 / 25.4), row)[1], 255);  // green, drawn
}

// An image is painted only when all its corners are page coordinates in range;
// one corner beyond the range (here 1 mm is about 2.83 points, the range
// +-10,000,000 points) leaves the image out.
TEST(Eps, ImageWithACornerOutOfRangeIsLeftOut) {
  using render::SceneItemKind;
  struct Case {
    const char* what;
    render::Vec2 origin;  // the top-left corner, in millimetres
    render::Vec2 u_step;
    render::Vec2 v_step;
    bool painted;
  };
  const Case cases[] = {
      {"every corner in range", {20, 60}, {40, 0}, {0, -20}, true},
      {"a tall image reaching far below the page", {20, 60}, {40, 0}, {0, -3e6}, true},
      {"top-left corner beyond the range", {20, 4e6}, {40, 0}, {0, -3e6}, false},
      {"bottom-left corner beyond the range", {20, 60}, {40, 0}, {0, -4e6}, false},
      {"right edge beyond the range", {20, 60}, {4e6, 0}, {0, -20}, false},
  };
  for (const Case& c : cases) {
    SheetPlot plot = a4_sheet();
    auto pixels = std::make_shared<render::PixelBuffer>();
    pixels->width = 1;
    pixels->height = 1;
    pixels->bytes = {255, 0, 0, 255};
    render::SceneImage image;
    image.pixels = pixels;
    image.origin = c.origin;
    image.u_step = c.u_step;
    image.v_step = c.v_step;
    plot.scene.images.push_back(image);
    plot.scene.points = {{20, 60}, {60, 60}, {60, 40}, {20, 40}};
    plot.scene.items.push_back(item_of(SceneItemKind::Image, 0, 4, {0, 0, 0}));
    plot.scene.item_layers.push_back(0);
    auto eps = write_eps(plot);
    ASSERT_TRUE(eps.ok()) << eps.error().display();
    const std::string text(eps->begin(), eps->end());
    EXPECT_EQ(text.find("filter >> image\n") != std::string::npos, c.painted) << c.what;
  }
}

TEST(Eps, PaperWithoutSizeIsAnError) {
  SheetPlot plot;
  auto r = write_eps(plot);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(), "the sheet's paper has no size");
  auto wmf = write_wmf_sheet(plot);
  ASSERT_FALSE(wmf.ok());
  EXPECT_EQ(wmf.error().display(), "the sheet's paper has no size");
}

std::uint16_t u16(const std::vector<std::uint8_t>& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) { return u16(b, at) | (std::uint32_t{u16(b, at + 2)} << 16); }

struct WmfRecord {
  std::uint32_t size;
  std::uint16_t function;
  std::size_t offset;  // of the first parameter
};

std::vector<WmfRecord> records_of(const std::vector<std::uint8_t>& b) {
  std::vector<WmfRecord> out;
  std::size_t at = 22 + 18;
  while (at + 6 <= b.size()) {
    WmfRecord r{u32(b, at), u16(b, at + 4), at + 6};
    out.push_back(r);
    if (r.size < 3) break;
    at += std::size_t{r.size} * 2;
  }
  return out;
}

TEST(Wmf, PlaceableHeaderAndRecordsByteByByte) {
  SheetPlot plot;
  plot.paper_width = 100;
  plot.paper_height = 50;
  plot.placement.factor = 72.0 / 25.4;
  plot.scene.points = {{10, 10}, {90, 40}};
  plot.scene.items.push_back(item_of(render::SceneItemKind::Polyline, 0, 2, {255, 0, 0}));
  plot.scene.items.back().lineweight = 0.5f;
  plot.scene.fill_points = {{0, 0}, {10, 0}, {0, 10}};
  plot.scene.items.push_back(item_of(render::SceneItemKind::Triangles, 0, 3, {0, 0, 255}));
  auto r = write_wmf_sheet(plot);
  ASSERT_TRUE(r.ok());
  const auto& b = *r;
  // Placeable header: key, handle 0, box 0 0 w h at 1440 per inch, checksum.
  EXPECT_EQ(u32(b, 0), kWmfPlaceableKey);
  EXPECT_EQ(u16(b, 4), 0);
  EXPECT_EQ(u16(b, 6), 0);
  EXPECT_EQ(u16(b, 8), 0);
  EXPECT_EQ(u16(b, 10), 5669);  // 100 mm at 1440 per inch
  EXPECT_EQ(u16(b, 12), 2835);
  EXPECT_EQ(u16(b, 14), 1440);
  EXPECT_EQ(u32(b, 16), 0u);
  std::uint16_t sum = 0;
  for (int i = 0; i < 10; ++i) sum ^= u16(b, 2 * i);
  EXPECT_EQ(u16(b, 20), sum);
  // Metafile header.
  EXPECT_EQ(u16(b, 22), 1);
  EXPECT_EQ(u16(b, 24), 9);
  EXPECT_EQ(u16(b, 26), 0x0300);
  EXPECT_EQ(u32(b, 28) * 2, b.size() - 22);
  EXPECT_EQ(u16(b, 32), 2);

  auto recs = records_of(b);
  ASSERT_GE(recs.size(), 10u);
  EXPECT_EQ(recs[0].function, 0x0103);
  EXPECT_EQ(recs[1].function, 0x020B);
  EXPECT_EQ(recs[2].function, 0x020C);
  EXPECT_EQ(u16(b, recs[2].offset), 2835);  // y extent first
  EXPECT_EQ(u16(b, recs[2].offset + 2), 5669);
  // Red pen, selected, then the polyline with y measured from the top.
  EXPECT_EQ(recs[5].function, 0x02FA);
  EXPECT_EQ(u16(b, recs[5].offset + 2), 28);  // 0.5 mm wide: round(0.5 / 25.4 * 1440)
  EXPECT_EQ(u32(b, recs[5].offset + 6), 0x0000FFu);
  EXPECT_EQ(recs[6].function, 0x012D);
  EXPECT_EQ(recs[7].function, 0x0325);
  EXPECT_EQ(recs[7].size, 3u + 1 + 4);
  EXPECT_EQ(u16(b, recs[7].offset), 2);
  EXPECT_EQ(u16(b, recs[7].offset + 2), 567);
  EXPECT_EQ(u16(b, recs[7].offset + 4), 2835 - 567);
  // The triangle: a new blue pen in slot 0, a blue brush in slot 1, a poly-polygon.
  std::size_t i = 8;
  EXPECT_EQ(recs[i].function, 0x01F0);
  EXPECT_EQ(u16(b, recs[i].offset), 0);
  EXPECT_EQ(recs[i + 1].function, 0x02FA);
  EXPECT_EQ(recs[i + 3].function, 0x02FC);
  EXPECT_EQ(u32(b, recs[i + 3].offset + 2), 0xFF0000u);
  EXPECT_EQ(recs[i + 4].function, 0x012D);
  EXPECT_EQ(u16(b, recs[i + 4].offset), 1);
  EXPECT_EQ(recs[i + 5].function, 0x0538);
  EXPECT_EQ(u16(b, recs[i + 5].offset), 1);
  EXPECT_EQ(u16(b, recs[i + 5].offset + 2), 3);
  EXPECT_EQ(recs.back().function, 0x0000);
  EXPECT_EQ(recs.back().size, 3u);
  std::uint32_t largest = 0;
  for (const auto& rec : recs) largest = std::max(largest, rec.size);
  EXPECT_EQ(u32(b, 34), largest);
}

TEST(Wmf, LargePaperLowersTheUnitsPerInchAndLongPolylinesAreSplit) {
  SheetPlot plot;
  plot.paper_width = 1189;  // A0
  plot.paper_height = 841;
  plot.placement.factor = 72.0 / 25.4;
  for (int i = 0; i < 40000; ++i) plot.scene.points.push_back({i * 0.02, (i % 7) * 1.0});
  plot.scene.items.push_back(item_of(render::SceneItemKind::Polyline, 0, 40000, {0, 0, 0}));
  auto r = write_wmf_sheet(plot);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(u16(*r, 14), 683);  // floor(32000 / 46.81 in)
  std::size_t polylines = 0, points = 0;
  for (const auto& rec : records_of(*r)) {
    if (rec.function == 0x0325) {
      ++polylines;
      points += u16(*r, rec.offset);
    }
  }
  EXPECT_EQ(polylines, 3u);
  EXPECT_EQ(points, 40000u + 2);  // the split points are shared
}

TEST(Wmf, ImagesBecomeStretchedDibs) {
  auto r = write_wmf_sheet(sample_sheet(nullptr));
  ASSERT_TRUE(r.ok());
  bool found = false;
  for (const auto& rec : records_of(*r)) {
    if (rec.function != 0x0F43) continue;
    found = true;
    EXPECT_EQ(u32(*r, rec.offset), 0x00CC0020u);
    EXPECT_EQ(u16(*r, rec.offset + 6), 2);   // source height
    // The destination box: the image spans x 20..40 mm and y 40..60 mm on
    // the 297 mm page, its top edge at y 60 measured from the page's top.
    EXPECT_EQ(static_cast<std::int16_t>(u16(*r, rec.offset + 14)), 1134);  // height: 20 mm at 1440 per inch
    EXPECT_EQ(static_cast<std::int16_t>(u16(*r, rec.offset + 16)), 1134);  // width
    EXPECT_EQ(static_cast<std::int16_t>(u16(*r, rec.offset + 18)), 13436);  // top: round(237 / 25.4 * 1440)
    EXPECT_EQ(static_cast<std::int16_t>(u16(*r, rec.offset + 20)), 1134);   // left: round(20 / 25.4 * 1440)
    EXPECT_EQ(u32(*r, rec.offset + 22), 40u);  // BITMAPINFOHEADER size
    // The bottom row comes first: pixel (0, 1) is blue, stored B G R.
    EXPECT_EQ((*r)[rec.offset + 22 + 40], 255);
    EXPECT_EQ((*r)[rec.offset + 22 + 42], 0);
    // The top row comes second, after the bottom row padded to 8 bytes: red
    // then green, each channel in its own byte (B G R), then the padding.
    const std::size_t top = rec.offset + 22 + 40 + 8;
    EXPECT_EQ(std::vector<std::uint8_t>(r->begin() + static_cast<std::ptrdiff_t>(top),
                                        r->begin() + static_cast<std::ptrdiff_t>(top + 8)),
              (std::vector<std::uint8_t>{0, 0, 255, 0, 255, 0, 0, 0}));
  }
  EXPECT_TRUE(found);
}

std::vector<WmfRecord> records_named(const std::vector<std::uint8_t>& b, std::uint16_t function) {
  std::vector<WmfRecord> out;
  for (const WmfRecord& r : records_of(b)) {
    if (r.function == function) out.push_back(r);
  }
  return out;
}

// A point is a small filled square around it: one polygon record of four corners.
TEST(Wmf, PointsBecomeSmallFilledSquares) {
  SheetPlot plot;
  plot.paper_width = 100;
  plot.paper_height = 50;
  plot.placement.factor = 72.0 / 25.4;
  plot.scene.points = {{10, 10}};
  plot.scene.items.push_back(item_of(render::SceneItemKind::Point, 0, 1, {0, 128, 0}));
  auto r = write_wmf_sheet(plot);
  ASSERT_TRUE(r.ok());
  const auto& b = *r;
  const auto squares = records_named(b, 0x0324);
  ASSERT_EQ(squares.size(), 1u);
  const std::size_t at = squares[0].offset;
  EXPECT_EQ(squares[0].size, 3u + 1 + 8);
  EXPECT_EQ(u16(b, at), 4);
  const auto x = [&](int k) { return static_cast<std::int16_t>(u16(b, at + 2 + 4 * k)); };
  const auto y = [&](int k) { return static_cast<std::int16_t>(u16(b, at + 4 + 4 * k)); };
  EXPECT_LT(x(0), x(2));
  EXPECT_LT(y(0), y(2));
  EXPECT_EQ(x(0) + x(2), 2 * 567);
  EXPECT_EQ(y(0) + y(2), 2 * (2835 - 567));
}

// A4 at the finest units a WMF gets: 1440 per inch.
constexpr double kA4UnitsPerMm = 1440 / 25.4;

TEST(Wmf, TextRunsBecomeFontAndTextRecordsByteByByte) {
  auto font = load_dejavu();
  if (!font) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  SheetPlot plot = a4_sheet();
  add_glyph_text(plot.scene, font, U"Vorn", {20, 200}, {10, 0}, {0, 10}, {0, 0, 255});
  auto r = write_wmf_sheet(plot);
  ASSERT_TRUE(r.ok());
  const auto& b = *r;
  EXPECT_EQ(u16(b, 14), 1440);
  EXPECT_EQ(u16(b, 32), 3);  // pen, brush and font slots
  EXPECT_TRUE(records_named(b, 0x0538).empty());  // no glyph fills

  const auto fonts = records_named(b, 0x02FB);
  ASSERT_EQ(fonts.size(), 1u);
  const std::size_t f = fonts[0].offset;
  EXPECT_EQ(fonts[0].size, 3u + 25);
  EXPECT_EQ(static_cast<std::int16_t>(u16(b, f)), -static_cast<int>(std::lround(10 * kA4UnitsPerMm)));
  EXPECT_EQ(u16(b, f + 2), 0);    // width
  EXPECT_EQ(u16(b, f + 4), 0);    // escapement
  EXPECT_EQ(u16(b, f + 8), 400);  // weight
  EXPECT_EQ(b[f + 10], 0);        // not italic
  EXPECT_EQ(b[f + 13], 0);        // Western character set
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[f + 18])), "DejaVu Sans");
  // The font takes slot 2 once the pen and brush hold 0 and 1.
  const auto selects = records_named(b, 0x012D);
  ASSERT_FALSE(selects.empty());
  EXPECT_EQ(u16(b, selects.back().offset), 2);
  const auto align = records_named(b, 0x012E);
  ASSERT_EQ(align.size(), 1u);
  EXPECT_EQ(u16(b, align[0].offset), 24);  // baseline
  const auto colour = records_named(b, 0x0209);
  ASSERT_EQ(colour.size(), 1u);
  EXPECT_EQ(u32(b, colour[0].offset), 0xFF0000u);

  const auto texts = records_named(b, 0x0A32);
  ASSERT_EQ(texts.size(), 1u);
  const std::size_t t = texts[0].offset;
  EXPECT_EQ(texts[0].size, 3u + 4 + 2 + 4);
  EXPECT_EQ(u16(b, t), std::lround((297 - 200) * kA4UnitsPerMm));
  EXPECT_EQ(u16(b, t + 2), std::lround(20 * kA4UnitsPerMm));
  EXPECT_EQ(u16(b, t + 4), 4);
  EXPECT_EQ(u16(b, t + 6), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[t + 8]), 4), "Vorn");
  double at = 0;
  for (int k = 0; k < 4; ++k) {
    const double next = at + 10 * glyph_of(*font, U"Vorn"[k]).second;
    EXPECT_EQ(static_cast<std::int16_t>(u16(b, t + 12 + 2 * k)),
              std::lround(next * kA4UnitsPerMm) - std::lround(at * kA4UnitsPerMm)) << k;
    at = next;
  }

  // Glyphs laid out without their character, or from another one (as a
  // shaped form is), are written as the character the face maps to them.
  SheetPlot unnamed = a4_sheet();
  add_glyph_text(unnamed.scene, font, U"Vorn", {20, 200}, {10, 0}, {0, 10}, {0, 0, 255});
  unnamed.scene.glyphs[0].style_flags = 0;
  unnamed.scene.glyphs[1].style_flags = U'X';
  auto again = write_wmf_sheet(unnamed);
  ASSERT_TRUE(again.ok());
  const auto unnamed_texts = records_named(*again, 0x0A32);
  ASSERT_EQ(unnamed_texts.size(), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&(*again)[unnamed_texts[0].offset + 8]), 4), "Vorn");
}

// A ray is a two-point polyline from its base point to past the page, an
// infinite line one from past the page on both sides.
TEST(Wmf, ConstructionLinesReachPastThePage) {
  for (const std::uint8_t flags : {std::uint8_t{1}, std::uint8_t{0}}) {
    SCOPED_TRACE(static_cast<int>(flags));
    SheetPlot plot = a4_sheet();
    plot.scene.points = {{100, 150}, {1, 0}};
    plot.scene.items.push_back(item_of(render::SceneItemKind::ConstructionLine, 0, 2, {0, 0, 255}));
    plot.scene.items.back().construction_flags = flags;
    plot.scene.item_layers.push_back(0);
    auto r = write_wmf_sheet(plot);
    ASSERT_TRUE(r.ok());
    const auto& b = *r;
    const auto lines = records_named(b, 0x0325);
    ASSERT_EQ(lines.size(), 1u);
    const std::size_t at = lines[0].offset;
    EXPECT_EQ(u16(b, at), 2);
    const auto x0 = static_cast<std::int16_t>(u16(b, at + 2)), y0 = static_cast<std::int16_t>(u16(b, at + 4));
    const auto x1 = static_cast<std::int16_t>(u16(b, at + 6)), y1 = static_cast<std::int16_t>(u16(b, at + 8));
    if (flags & 1) {
      EXPECT_EQ(x0, std::lround(100 * kA4UnitsPerMm));
    } else {
      EXPECT_LT(x0, 0);
    }
    EXPECT_GT(x1, std::lround(210 * kA4UnitsPerMm));
    EXPECT_EQ(y0, std::lround(147 * kA4UnitsPerMm));
    EXPECT_EQ(y1, y0);
  }
}

TEST(Wmf, CharacterSetFollowsTheRunAndTurnedTextKeepsItsAngle) {
  auto font = load_dejavu();
  if (!font) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  SheetPlot plot = a4_sheet();
  // Cyrillic, then a Latin-1 letter: two runs, two character sets.
  add_glyph_text(plot.scene, font, U"\u0416\u2026\u00E9", {20, 200}, {5, 0}, {0, 5});
  // Turned a quarter to the left: one run of two characters up the page.
  add_glyph_text(plot.scene, font, U"AB", {100, 50}, {0, 5}, {-5, 0});
  auto r = write_wmf_sheet(plot);
  ASSERT_TRUE(r.ok());
  const auto& b = *r;
  const auto fonts = records_named(b, 0x02FB);
  const auto texts = records_named(b, 0x0A32);
  ASSERT_EQ(fonts.size(), 3u);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(b[fonts[0].offset + 13], 204);  // Cyrillic
  EXPECT_EQ(u16(b, texts[0].offset + 4), 2);
  EXPECT_EQ(b[texts[0].offset + 8], 198);   // Zhe
  EXPECT_EQ(b[texts[0].offset + 9], 133);   // ellipsis
  EXPECT_EQ(b[fonts[1].offset + 13], 0);
  EXPECT_EQ(b[texts[1].offset + 8], 233);   // e acute
  EXPECT_EQ(u16(b, fonts[2].offset + 4), 900);  // escapement, tenths of a degree
  EXPECT_EQ(u16(b, fonts[2].offset + 6), 900);  // orientation
  EXPECT_EQ(u16(b, texts[2].offset + 4), 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[texts[2].offset + 8]), 2), "AB");
  // Fonts are replaced in their slot.
  const auto deletes = records_named(b, 0x01F0);
  ASSERT_EQ(deletes.size(), 2u);
  EXPECT_EQ(u16(b, deletes[0].offset), 2);
}

TEST(Wmf, GlyphsNoFontCanShowAreFilledOutlines) {
  auto font = load_dejavu();
  if (!font) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  struct Case {
    const char* what;
    std::u32string text;
    render::Vec2 x_axis, y_axis;
  };
  const Case cases[] = {
      {"narrowed", U"ab", {4, 0}, {0, 5}},
      {"slanted", U"ab", {5, 0}, {1, 5}},
      {"mirrored", U"ab", {-5, 0}, {0, 5}},
      {"no single-byte code", U"\u03A9", {5, 0}, {0, 5}},
      {"too small for a font height", U"ab", {0.001, 0}, {0, 0.001}},
  };
  for (const Case& c : cases) {
    SheetPlot plot = a4_sheet();
    add_glyph_text(plot.scene, font, c.text, {20, 200}, c.x_axis, c.y_axis);
    SheetPlot filled = plot;
    render::Scene::place_glyph_fills(filled.scene);
    filled.scene.glyphs.clear();
    auto r = write_wmf_sheet(plot);
    auto expected = write_wmf_sheet(filled);
    ASSERT_TRUE(r.ok() && expected.ok());
    EXPECT_TRUE(records_named(*r, 0x0A32).empty()) << c.what;
    // Identical to the same sheet with its glyphs filled beforehand.
    EXPECT_EQ(*r, *expected) << c.what;
  }
}

// Line widths are in points, a point is a dot of half a point around it, and
// an image's placement matrix carries both pixel steps, also when the image
// is turned (pixel steps off the axes).
TEST(Eps, LineWidthsPointDotsAndTurnedImageMatrix) {
  using render::SceneItemKind;
  SheetPlot plot = a4_sheet();
  render::Scene& s = plot.scene;
  s.points = {{20, 150}, {180, 150}, {50, 250}, {20, 60}, {40, 60}, {40, 40}, {20, 40}};
  s.items.push_back(item_of(SceneItemKind::Polyline, 0, 2, {255, 0, 0}));
  s.items.back().lineweight = 0.5f;
  s.items.push_back(item_of(SceneItemKind::Point, 2, 1, {0, 0, 0}));
  auto pixels = std::make_shared<render::PixelBuffer>();
  pixels->width = 2;
  pixels->height = 2;
  pixels->bytes.assign(16, 255);
  render::SceneImage image;
  image.pixels = pixels;
  image.origin = {20, 60};
  image.u_step = {4, 3};   // millimetres per pixel along a row
  image.v_step = {3, -4};  // ... and down a column
  s.images.push_back(image);
  s.items.push_back(item_of(SceneItemKind::Image, 3, 4, {0, 0, 0}));
  s.items.back().image = 0;
  s.item_layers.assign(s.items.size(), 0);
  auto eps = write_eps(plot);
  ASSERT_TRUE(eps.ok()) << eps.error().display();
  const std::string text(eps->begin(), eps->end());
  const double k = 72.0 / 25.4;
  auto numbers_before = [&](const std::string& op, std::size_t count) {
    std::vector<double> out;
    const std::size_t end = text.find(op);
    if (end == std::string::npos) return out;
    std::size_t start = end;
    for (std::size_t n = 0; n < count && start > 0;) {
      --start;
      if (text[start] == ' ' || text[start] == '\n') ++n;
    }
    std::istringstream in(text.substr(start + 1, end - start - 1));
    for (double v; in >> v;) out.push_back(v);
    return out;
  };
  const auto width = numbers_before(" w\n", 1);
  ASSERT_EQ(width.size(), 1u) << text;
  EXPECT_NEAR(width[0], 0.5 * k, 1e-3);
  const auto dot = numbers_before(" rectfill\n", 4);
  ASSERT_EQ(dot.size(), 4u) << text;
  EXPECT_NEAR(dot[0], 50 * k - 0.25, 1e-3);
  EXPECT_NEAR(dot[1], 250 * k - 0.25, 1e-3);
  EXPECT_NEAR(dot[2], 0.5, 1e-3);
  EXPECT_NEAR(dot[3], 0.5, 1e-3);
  // [u v' o]: u = 2 pixels along (4, 3) mm, v = 2 pixels along (3, -4) mm,
  // the matrix holding u, -v and the image's lower-left corner o = origin + v.
  const std::size_t concat = text.find("] concat\n");
  ASSERT_NE(concat, std::string::npos) << text;
  const std::size_t open = text.rfind('[', concat);
  std::istringstream in(text.substr(open + 1, concat - open - 1));
  std::vector<double> matrix;
  for (double v; in >> v;) matrix.push_back(v);
  ASSERT_EQ(matrix.size(), 6u) << text;
  const double expected[6] = {8 * k, 6 * k, -6 * k, 8 * k, 26 * k, 52 * k};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(matrix[i], expected[i], 1e-3) << i;
}

// Each glyph procedure starts with the glyph's advance in em (the font's
// advance per thousand over 1000).
TEST(Eps, GlyphProceduresStartWithTheAdvanceInEm) {
  auto font = load_dejavu();
  if (!font) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  SheetPlot plot = a4_sheet();
  add_glyph_text(plot.scene, font, U"Wi", {20, 200}, {12, 0}, {0, 12});
  auto eps = write_eps(plot);
  ASSERT_TRUE(eps.ok()) << eps.error().display();
  const std::string text(eps->begin(), eps->end());
  for (char32_t c : {U'W', U'i'}) {
    const auto [gid, advance] = glyph_of(*font, c);
    const std::string head = "/g" + std::to_string(gid) + " {";
    const std::size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NEAR(std::stod(text.substr(at + head.size(), 12)), advance, 1e-5) << static_cast<int>(c);
  }
}

// The font record names each face's weight and italic flag, read from the
// face itself.
TEST(Wmf, FontRecordsCarryTheWeightAndItalicFlagOfTheFace) {
  struct Case {
    const char* file;
    std::uint16_t weight;
    std::uint8_t italic;
  };
  const Case cases[] = {
      {"DejaVuSans.ttf", 400, 0},
      {"DejaVuSans-Bold.ttf", 700, 0},
      {"DejaVuSans-Oblique.ttf", 400, 1},
      {"DejaVuSans-BoldOblique.ttf", 700, 1},
  };
  for (const Case& c : cases) {
    std::ifstream in(std::string("/usr/share/fonts/truetype/dejavu/") + c.file, std::ios::binary);
    if (!in) GTEST_SKIP() << c.file << " is not installed";
    auto font = std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                                  std::istreambuf_iterator<char>());
    SheetPlot plot = a4_sheet();
    add_glyph_text(plot.scene, font, U"Ab", {20, 200}, {10, 0}, {0, 10});
    auto r = write_wmf_sheet(plot);
    ASSERT_TRUE(r.ok());
    const auto fonts = records_named(*r, 0x02FB);
    ASSERT_EQ(fonts.size(), 1u) << c.file;
    EXPECT_EQ(u16(*r, fonts[0].offset + 8), c.weight) << c.file;
    EXPECT_EQ((*r)[fonts[0].offset + 10], c.italic) << c.file;
  }
}

// Text turned clockwise keeps its angle as a positive escapement (tenths of
// a degree counter-clockwise, 0 to 3599), and a glyph placed behind the last
// one on the baseline starts a run of its own.
TEST(Wmf, TurnedTextAnglesAndGlyphsBehindTheRun) {
  auto font = load_dejavu();
  if (!font) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  struct Case {
    const char* what;
    render::Vec2 x_axis, y_axis;
    std::uint16_t escapement;
  };
  const double c30 = 5 * std::sqrt(3.0) / 2, s30 = 2.5;
  const Case cases[] = {
      {"level", {5, 0}, {0, 5}, 0},
      {"30 degrees up", {c30, s30}, {-s30, c30}, 300},
      {"30 degrees down", {c30, -s30}, {s30, c30}, 3300},
      {"a quarter down", {0, -5}, {5, 0}, 2700},
  };
  for (const Case& c : cases) {
    SheetPlot plot = a4_sheet();
    add_glyph_text(plot.scene, font, U"AB", {100, 150}, c.x_axis, c.y_axis);
    auto r = write_wmf_sheet(plot);
    ASSERT_TRUE(r.ok());
    const auto fonts = records_named(*r, 0x02FB);
    ASSERT_EQ(fonts.size(), 1u) << c.what;
    EXPECT_EQ(u16(*r, fonts[0].offset + 4), c.escapement) << c.what;
    EXPECT_EQ(u16(*r, fonts[0].offset + 6), c.escapement) << c.what;
    ASSERT_EQ(records_named(*r, 0x0A32).size(), 1u) << c.what;
  }
  // "B" is laid out first, "A" after it but 20 mm to its left: two text records.
  SheetPlot plot = a4_sheet();
  add_glyph_text(plot.scene, font, U"B", {100, 150}, {5, 0}, {0, 5});
  add_glyph_text(plot.scene, font, U"A", {80, 150}, {5, 0}, {0, 5});
  auto r = write_wmf_sheet(plot);
  ASSERT_TRUE(r.ok());
  const auto texts = records_named(*r, 0x0A32);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ((*r)[texts[0].offset + 8], 'B');
  EXPECT_EQ((*r)[texts[1].offset + 8], 'A');
  EXPECT_EQ(u16(*r, texts[1].offset + 2), std::lround(80 * kA4UnitsPerMm));
}

}  // namespace
}  // namespace vorn::plot
