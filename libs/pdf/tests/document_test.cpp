#include "vorn/pdf/document.h"

#include <gtest/gtest.h>
#include <hb.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "pdf_tools_p.h"
#include "vorn/pdf/content.h"

namespace vorn::pdf {
namespace {

using testing::have_tool;
using testing::run_tool;
using testing::write_temp;

const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::shared_ptr<std::vector<std::uint8_t>> load_font() {
  std::ifstream in(kFontPath, std::ios::binary);
  if (!in) return nullptr;
  return std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string as_text(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

// Glyph ids and advances (em) of the characters through the font's own character map.
std::vector<std::pair<std::uint32_t, double>> glyphs_of(const std::vector<std::uint8_t>& font, std::u32string_view text) {
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(font.data()), static_cast<unsigned>(font.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* hb = hb_font_create(face);
  std::vector<std::pair<std::uint32_t, double>> out;
  for (char32_t c : text) {
    hb_codepoint_t g = 0;
    hb_font_get_nominal_glyph(hb, c, &g);
    out.emplace_back(g, hb_font_get_glyph_h_advance(hb, g) / double(hb_face_get_upem(face)));
  }
  hb_font_destroy(hb);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return out;
}

DocumentInfo vorn_info() {
  DocumentInfo info;
  info.creator = "Vorn";
  info.producer = "Vorn";
  info.title = "Plan – Ebene 1";
  info.creation_date = pdf_date(1700000000);
  return info;
}

TEST(PdfDate, FormatsUtc) { EXPECT_EQ(pdf_date(1700000000), "D:20231114221320Z"); }

TEST(PdfDocument, WritesPagesLayersLinksAndAFontSubsetThatToolsAccept) {
  auto font = load_font();
  if (!font) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  PdfDocument doc = create_pdf_document({}, vorn_info());
  doc.set_pdf_open_with_layers(true);
  const LayerId walls = doc.add_layer("Walls", true);
  const LayerId hidden = doc.add_layer("Hidden notes", false);
  const FontId f = doc.add_font(font, *font, 0);
  EXPECT_EQ(doc.add_font(font, *font, 0), f);

  ContentStream page1;
  page1.begin_layer(walls);
  page1.stroke_rgb(255, 0, 0);
  page1.line_width(0.5);
  page1.move_to(10, 10);
  page1.line_to(200, 300);
  page1.stroke();
  page1.end_layer();
  page1.begin_layer(hidden);
  page1.opacity(50);
  page1.fill_rgb(0, 0, 255);
  page1.rectangle(50, 50, 20, 20);
  page1.fill_nonzero();
  page1.end_layer();
  const std::u32string word = U"Vorn";
  const auto gids = glyphs_of(*font, word);
  double x = 100;
  for (std::size_t i = 0; i < gids.size(); ++i) {
    std::string ch;
    ch += static_cast<char>(word[i]);
    page1.show_glyph(f, gids[i].first, ch, 24, 0, 0, 24, x, 400);
    x += 24 * gids[i].second;
  }
  LinkAnnotation link{90, 390, 170, 430, "https://example.com/a%20b"};
  ASSERT_TRUE(doc.add_page(595.276, 841.89, page1, std::span(&link, 1)).ok());

  ContentStream page2;
  page2.move_to(0, 0);
  page2.line_to(100, 100);
  page2.stroke();
  ASSERT_TRUE(doc.add_page(1190.551, 841.89, page2, {}).ok());
  EXPECT_EQ(doc.page_count(), 2u);

  auto bytes = finish_pdf_document(std::move(doc));
  ASSERT_TRUE(bytes.ok()) << bytes.error().message;
  const std::string text = as_text(*bytes);
  EXPECT_EQ(text.rfind("%PDF-1.5", 0), 0u);

  auto path = write_temp(*bytes, "document.pdf");
  if (have_tool("qpdf")) {
    auto check = run_tool("qpdf --check " + path.string());
    EXPECT_EQ(check.status, 0) << check.output;
    auto json = run_tool("qpdf --show-object=trailer --filtered-stream-data " + path.string());
    auto root = run_tool("qpdf --qdf --object-streams=disable " + path.string() + " -");
    EXPECT_NE(root.output.find("/PageMode /UseOC"), std::string::npos);
    EXPECT_NE(root.output.find("/Name (Layers)"), std::string::npos);
    EXPECT_NE(root.output.find("/URI (https://example.com/a%20b)"), std::string::npos);
    EXPECT_NE(root.output.find("/Producer (Vorn)"), std::string::npos);
  } else {
    std::printf("qpdf is not installed: the structure check is skipped\n");
  }
  if (!have_tool("pdfinfo")) GTEST_SKIP() << "poppler-utils are not installed";
  auto info = run_tool("pdfinfo -f 1 -l 2 " + path.string());
  EXPECT_NE(info.output.find("Page    1 size:  595.276 x 841.89 pts (A4)"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("Page    2 size:  1190.55 x 841.89 pts"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("Creator:         Vorn"), std::string::npos);
  auto fonts = run_tool("pdffonts " + path.string());
  EXPECT_NE(fonts.output.find("DejaVuSans"), std::string::npos) << fonts.output;
  EXPECT_NE(fonts.output.find("CID TrueType      Identity-H       yes yes yes"), std::string::npos) << fonts.output;
  auto words = run_tool("pdftotext -f 1 -l 1 " + path.string() + " -");
  EXPECT_NE(words.output.find("Vorn"), std::string::npos) << words.output;
}

TEST(PdfDocument, LeavesContentUncompressedWhenAsked) {
  for (bool compress : {true, false}) {
    WriterSettings settings;
    settings.compress_streams = compress;
    PdfDocument doc = create_pdf_document(settings, vorn_info());
    ContentStream c;
    c.move_to(1.5, 2.25);
    c.line_to(3, 4);
    c.stroke();
    ASSERT_TRUE(doc.add_page(100, 100, c, {}).ok());
    const std::string text = as_text(finish_pdf_document(std::move(doc)).value());
    EXPECT_EQ(text.find("1.5 2.25 m") != std::string::npos, !compress);
  }
}

TEST(PdfDocument, EqualImagesShareOneObject) {
  PdfDocument doc = create_pdf_document({}, vorn_info());
  std::vector<std::uint8_t> rgb(2 * 2 * 3, 200), alpha(4, 128);
  RasterImage a{2, 2, rgb, alpha, false};
  RasterImage b{2, 2, rgb, {}, false};
  auto ia = doc.add_image(a).value();
  EXPECT_EQ(doc.add_image(a).value(), ia);
  auto ib = doc.add_image(b).value();
  EXPECT_NE(ib, ia);
  EXPECT_FALSE(doc.add_image(RasterImage{3, 2, rgb, {}, false}).ok());
  ContentStream c;
  c.save();
  c.transform(50, 0, 0, 50, 10, 10);
  c.draw_image(ia);
  c.restore();
  ASSERT_TRUE(doc.add_page(100, 100, c, {}).ok());
  auto bytes = finish_pdf_document(std::move(doc)).value();
  if (have_tool("qpdf")) {
    auto path = write_temp(bytes, "image.pdf");
    auto check = run_tool("qpdf --check " + path.string());
    EXPECT_EQ(check.status, 0) << check.output;
  }
}

TEST(PdfDocument, UnreadableFontIsAFontFailure) {
  auto junk = std::make_shared<std::vector<std::uint8_t>>(64, 0x41);
  PdfDocument doc = create_pdf_document({}, vorn_info());
  const FontId f = doc.add_font(junk, *junk, 0);
  ContentStream c;
  c.show_glyph(f, 3, "A", 10, 0, 0, 10, 0, 0);
  ASSERT_TRUE(doc.add_page(100, 100, c, {}).ok());
  auto r = finish_pdf_document(std::move(doc));
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().is_font_failure());
  EXPECT_EQ(r.error().message, "font could not be read for embedding");
}

TEST(PdfDocument, UnknownResourcesAreRefused) {
  PdfDocument doc = create_pdf_document({}, vorn_info());
  ContentStream c;
  c.begin_layer(7);
  c.end_layer();
  auto r = doc.add_page(100, 100, c, {});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "PDF export failed internally: a page uses an unknown layer");
}

}  // namespace
}  // namespace vorn::pdf
