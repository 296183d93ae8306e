#include <gtest/gtest.h>

#include <cstring>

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

TEST(Eps, PaperWithoutSizeIsAnError) {
  SheetPlot plot;
  auto r = write_eps(plot);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(), "the sheet's paper has no size");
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
    EXPECT_EQ(u32(*r, rec.offset + 22), 40u);  // BITMAPINFOHEADER size
    // The bottom row comes first: pixel (0, 1) is blue, stored B G R.
    EXPECT_EQ((*r)[rec.offset + 22 + 40], 255);
    EXPECT_EQ((*r)[rec.offset + 22 + 42], 0);
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace vorn::plot
