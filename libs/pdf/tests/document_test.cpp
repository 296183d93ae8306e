/*
 * Builds small PDF documents through the public interface and checks the bytes that come out. A
 * test that writes a file creates a document, registers fonts, images or layers to get their ids,
 * records drawing in a ContentStream with those ids, adds it as a page and finishes by moving the
 * document away. The result is then read back as qpdf objects or handed to command line tools when
 * they are installed. Helpers at the top patch a real font in memory to reach special cases, and
 * tests that need an installed font skip themselves without it.
 */
#include "vorn/pdf/document.h"

#include <gtest/gtest.h>
#include <fmt/format.h>
#include <hb.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "pdf_tools_p.h"
#include "vorn/pdf/content.h"

namespace vorn::pdf {
namespace {

using testing::have_tool;
using testing::read_pdf;
using testing::run_tool;
using testing::stream_text;
using testing::write_temp;

// The glyph ids, widths and subset tags expected further down belong to this font, for example
// glyph 57 for V with an advance of 1401 units.
const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Returns null when the file cannot be opened, which the tests turn into a skip. The bytes come in
// a shared pointer because add_font is given that pointer together with the span it covers.
std::shared_ptr<std::vector<std::uint8_t>> load_font(const char* path = kFontPath) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  return std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies byte for byte, zero bytes included, so a search covers the whole file and does not stop
// at the first zero.
std::string as_text(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

// Glyph ids and advances (em) of the characters through the font's own character map.
std::vector<std::pair<std::uint32_t, double>> glyphs_of(const std::vector<std::uint8_t>& font, std::u32string_view text) {
  // HarfBuzz reads the vector's storage in place and gets no release callback, so `font` has to
  // stay alive and unchanged until the three objects are destroyed below.
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(font.data()), static_cast<unsigned>(font.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* hb = hb_font_create(face);
  std::vector<std::pair<std::uint32_t, double>> out;
  for (char32_t c : text) {
    hb_codepoint_t g = 0;
    // A character the font does not map ends up as glyph 0, the missing glyph, and still gets an
    // entry, so the output lines up with `text` index by index.
    hb_font_get_nominal_glyph(hb, c, &g);
    // A new HarfBuzz font is scaled to the face's units per em, so the division gives em: 1401 /
    // 2048 = 0.684 for V in DejaVu Sans.
    out.emplace_back(g, hb_font_get_glyph_h_advance(hb, g) / double(hb_face_get_upem(face)));
  }
  hb_font_destroy(hb);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return out;
}

// Font files store numbers with the high byte first: 0x12, 0x34 gives 0x1234. An offset past the
// end throws through at() instead of reading outside the vector.
std::uint16_t be16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b.at(at) << 8 | b.at(at + 1));
}

// Takes a wide value for the callers' convenience but stores its low 16 bits, so lengths and
// offsets passed here must stay below 65536.
void put_be16(std::vector<std::uint8_t>& b, std::size_t at, std::size_t v) {
  b.at(at) = static_cast<std::uint8_t>(v >> 8);
  b.at(at + 1) = static_cast<std::uint8_t>(v);
}

// The font with its PostScript name (name id 6) replaced by ASCII `name`,
// written over the storage of the licence text (name id 13) of the same
// platform so that long names fit too.
std::shared_ptr<std::vector<std::uint8_t>> with_postscript_name(const std::vector<std::uint8_t>& font,
                                                               std::string_view name) {
  // Works on a copy, since the caller goes on using the unpatched font beside the renamed one.
  auto out = std::make_shared<std::vector<std::uint8_t>>(font);
  std::vector<std::uint8_t>& b = *out;
  std::size_t table = 0;
  // The table count is at byte 4 and the 16-byte directory entries start at byte 12, so entry 2 is
  // at 44. Within an entry the tag comes first, the offset at 8 and the length at 12.
  for (std::size_t i = 0, n = be16(b, 4); i < n; ++i) {
    const std::size_t entry = 12 + 16 * i;
    if (std::memcmp(b.data() + entry, "name", 4) == 0) table = std::size_t{be16(b, entry + 8)} << 16 | be16(b, entry + 10);
  }
  // Zero can stand for "not found" because the start of the file is taken by the header and no
  // table can begin there.
  if (table == 0) return nullptr;
  // The name table holds its record count at 2 and the offset of the string storage at 4, counted
  // from the start of the table.
  const std::size_t count = be16(b, table + 2), storage = table + be16(b, table + 4);
  // Records of 12 bytes follow the 6-byte header. The fields used here are the platform at 0, the
  // name id at 6, the length at 8 and the string offset at 10.
  auto record = [&](std::size_t i) { return table + 6 + 12 * i; };
  for (std::size_t i = 0; i < count; ++i) {
    if (be16(b, record(i) + 6) != 6) continue;
    const bool wide = be16(b, record(i)) != 1;  // Unicode and Windows names are UTF-16BE
    for (std::size_t k = 0; k < count; ++k) {
      // The platform has to match because it decides how the text is encoded; storage borrowed
      // from another platform could be sized for one byte per character instead of two.
      if (be16(b, record(k) + 6) != 13 || be16(b, record(k)) != be16(b, record(i))) continue;
      const std::size_t offset = be16(b, record(k) + 10), room = be16(b, record(k) + 8);
      const std::size_t length = name.size() * (wide ? 2 : 1);
      // Writing past the room of the licence text would run into other strings. A name of 200
      // characters needs 400 bytes in a UTF-16 record.
      if (length > room) return nullptr;
      for (std::size_t c = 0; c < name.size(); ++c) {
        if (wide) {
          // ASCII becomes UTF-16BE with a zero high byte, so 'B' is stored as 00 42.
          put_be16(b, storage + offset + 2 * c, static_cast<std::uint8_t>(name[c]));
        } else {
          b.at(storage + offset + c) = static_cast<std::uint8_t>(name[c]);
        }
      }
      // The record now points at the overwritten storage. String offsets count from the storage
      // start in both records, so the licence record's offset is copied without adjustment.
      put_be16(b, record(i) + 8, length);
      put_be16(b, record(i) + 10, offset);
    }
  }
  return out;
}

// The upper half is widened to 32 unsigned bits before the shift; as a plain int, a half of 0x8000
// or more would shift into the sign bit.
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t{be16(b, at)} << 16 | be16(b, at + 2);
}

// Writes the upper half first, so 0x00010039 is stored as 00 01 00 39.
void put_be32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  put_be16(b, at, v >> 16);
  put_be16(b, at + 2, v & 0xFFFF);
}

// Offset of the table `tag` in the font file, 0 when it has none.
std::size_t table_offset(const std::vector<std::uint8_t>& b, const char* tag) {
  for (std::size_t i = 0, n = be16(b, 4); i < n; ++i) {
    const std::size_t entry = 12 + 16 * i;
    // Four bytes are compared, so the tag must have exactly four characters, padded with a space
    // where needed, as in "cvt ".
    if (std::memcmp(b.data() + entry, tag, 4) == 0) return be32(b, entry + 8);
  }
  return 0;
}

// The font with its table `tag` replaced by `size` zero bytes stored at the
// end of the file.
std::shared_ptr<std::vector<std::uint8_t>> with_table_resized(const std::vector<std::uint8_t>& font, const char* tag,
                                                              std::size_t size) {
  auto out = std::make_shared<std::vector<std::uint8_t>>(font);
  std::vector<std::uint8_t>& b = *out;
  // Tables start on four-byte boundaries, so the size is rounded up first: 10 bytes become (10 +
  // 3) / 4 * 4 = 12.
  b.resize((b.size() + 3) / 4 * 4);
  const std::size_t at = b.size();
  // Growing the vector fills it with zeros, and these are the new table's content. The padding at
  // its end is not part of the size recorded in the directory.
  b.resize(at + (size + 3) / 4 * 4);
  for (std::size_t i = 0, n = be16(b, 4); i < n; ++i) {
    const std::size_t entry = 12 + 16 * i;
    if (std::memcmp(b.data() + entry, tag, 4) != 0) continue;
    // Just the directory entry is redirected. The old table stays where it was, so the offsets of
    // the other tables remain valid.
    put_be32(b, entry + 8, static_cast<std::uint32_t>(at));
    put_be32(b, entry + 12, static_cast<std::uint32_t>(size));
    return out;
  }
  // No directory entry is ever added, so a font that lacks the table cannot be given one this way.
  return nullptr;
}

// Everything here is fixed, the date included, so two documents built from it can be compared byte
// by byte. The dash in the title takes the text beyond ASCII.
DocumentInfo vorn_info() {
  DocumentInfo info;
  info.creator = "Vorn";
  info.producer = "Vorn";
  info.title = "Plan – Ebene 1";
  info.creation_date = pdf_date(1700000000);
  return info;
}

// Only the font kinds can be avoided by drawing the glyphs as outlines.
TEST(PdfError, FontFailuresAreTheFontKinds) {
  const std::pair<PdfErrorKind, bool> kinds[] = {{PdfErrorKind::Internal, false},     {PdfErrorKind::FontTooLarge, true},
                                                 {PdfErrorKind::FontAllocation, true}, {PdfErrorKind::FontUnreadable, true},
                                                 {PdfErrorKind::PrintProfile, false}};
  for (const auto& [kind, font] : kinds) {
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ((PdfError{kind, "x"}.is_font_failure()), font) << static_cast<int>(kind);
  }
  // An error nobody has filled in counts as internal and therefore not as a font failure.
  EXPECT_EQ(PdfError{}.kind, PdfErrorKind::Internal);
}

// 1700000000 seconds after the epoch is 14 November 2023, 22:13:20 UTC, and the final Z marks the
// time as UTC.
TEST(PdfDate, FormatsUtc) { EXPECT_EQ(pdf_date(1700000000), "D:20231114221320Z"); }

// Every input of the image hash changes it (the flag only the second half);
// the values themselves are pinned so that a change to the mixing shows.
TEST(PdfImageHash, CoversPixelsAlphaSizeAndFlag) {
  // 3 x 2 pixels need 18 colour bytes and 6 alpha bytes. Neither is a multiple of 8, so both
  // planes end in a partial block.
  const std::vector<std::uint8_t> rgb{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  const std::vector<std::uint8_t> alpha{20, 21, 22, 23, 24, 25};
  const RasterImage base{3, 2, rgb, alpha, false};
  const auto h = pdf_image_hash(base);
  EXPECT_EQ(h, (std::array<std::uint64_t, 2>{5514865918531463360ull, 4774997097607321045ull}));
  // Flips the lowest bit of one byte in a copy. It is used on the first and last colour byte and
  // on the last alpha byte, so a hash that drops an end of a plane shows.
  auto changed = [&](std::size_t at, bool in_alpha) {
    std::vector<std::uint8_t> v = in_alpha ? alpha : rgb;
    v[at] ^= 1;
    return v;
  };
  const auto rgb0 = changed(0, false), rgb17 = changed(17, false), alpha5 = changed(5, true);
  // The sizes 2 x 3 and 6 x 1 cover the same 6 pixels as 3 x 2, so those variants differ from the
  // base in nothing but width and height.
  const RasterImage variants[] = {
      {3, 2, rgb0, alpha, false},  {3, 2, rgb17, alpha, false}, {3, 2, rgb, alpha5, false},
      {2, 3, rgb, alpha, false},   {6, 1, rgb, alpha, false},   {3, 2, rgb, {}, false},
      {3, 2, rgb, alpha, true}};
  // The sets start with the base's halves. An insertion then fails if a variant matches the base
  // or an earlier variant.
  std::set<std::uint64_t> firsts{h[0]}, seconds{h[1]};
  for (const RasterImage& v : variants) {
    const auto hv = pdf_image_hash(v);
    // The variant with the flag has the same first half as the base, so inserting that half would
    // fail; its second half is checked like the others.
    if (!v.interpolate) {
      EXPECT_TRUE(firsts.insert(hv[0]).second) << v.width << "x" << v.height;
    }
    EXPECT_TRUE(seconds.insert(hv[1]).second) << v.width << "x" << v.height;
  }
  // Hashing equal input again must give the same pair, or equal images would not be found a second
  // time.
  EXPECT_EQ(pdf_image_hash(RasterImage{3, 2, rgb, alpha, false}), h);
  // Planes of whole 8-byte blocks, with no tail.
  const std::vector<std::uint8_t> rgb24(24, 0x5A), alpha8(8, 0xA5);
  EXPECT_EQ(pdf_image_hash(RasterImage{4, 2, rgb24, alpha8, true}), (std::array<std::uint64_t, 2>{13848340242085460974ull, 15170009900277861381ull}));
}

TEST(PdfDocument, WritesPagesLayersLinksAndAFontSubsetThatToolsAccept) {
  auto font = load_font();
  if (!font) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  PdfDocument doc = create_pdf_document({}, vorn_info());
  // Makes the viewer open with its layer panel showing; it appears below as /PageMode /UseOC.
  doc.set_pdf_open_with_layers(true);
  const LayerId walls = doc.add_layer("Walls", true);
  const LayerId hidden = doc.add_layer("Hidden notes", false);
  const FontId f = doc.add_font(font, *font, 0);
  // The same pointer, bytes and face give back the existing id instead of adding a second font.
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
    // Narrowing to char works because the word is plain ASCII; other characters would need
    // encoding as UTF-8.
    ch += static_cast<char>(word[i]);
    page1.show_glyph(f, gids[i].first, ch, 24, 0, 0, 24, x, 400);
    // Advances are in em, so they are multiplied by the font size: V moves x from 100 to about
    // 116.4. The even spacing lets the text tool join the glyphs into one word.
    x += 24 * gids[i].second;
  }
  // The rectangle encloses the word drawn at (100, 400). The escaped space in the address must
  // reach the file unchanged.
  LinkAnnotation link{90, 390, 170, 430, "https://example.com/a%20b"};
  ASSERT_TRUE(doc.add_page(595.276, 841.89, page1, std::span(&link, 1)).ok());

  ContentStream page2;
  page2.move_to(0, 0);
  page2.line_to(100, 100);
  page2.stroke();
  ASSERT_TRUE(doc.add_page(1190.551, 841.89, page2, {}).ok());
  // The count is read before the document is moved into finish_pdf_document.
  EXPECT_EQ(doc.page_count(), 2u);

  auto bytes = finish_pdf_document(std::move(doc));
  ASSERT_TRUE(bytes.ok()) << bytes.error().message;
  const std::string text = as_text(*bytes);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind("%PDF-1.5", 0), 0u);

  auto path = write_temp(*bytes, "document.pdf");
  if (have_tool("qpdf")) {
    auto check = run_tool("qpdf --check " + path.string());
    EXPECT_EQ(check.status, 0) << check.output;
    auto json = run_tool("qpdf --show-object=trailer --filtered-stream-data " + path.string());
    // This rewrites the file with streams unpacked and object streams dissolved, so dictionary
    // entries can be searched as plain text.
    auto root = run_tool("qpdf --qdf --object-streams=disable " + path.string() + " -");
    EXPECT_NE(root.output.find("/PageMode /UseOC"), std::string::npos);
    EXPECT_NE(root.output.find("/Name (Layers)"), std::string::npos);
    EXPECT_NE(root.output.find("/URI (https://example.com/a%20b)"), std::string::npos);
    EXPECT_NE(root.output.find("/Producer (Vorn)"), std::string::npos);
  } else {
    // A message instead of a skip, because a skip would leave the test here and drop the poppler
    // checks below.
    std::printf("qpdf is not installed: the structure check is skipped\n");
  }
  if (!have_tool("pdfinfo")) GTEST_SKIP() << "poppler-utils are not installed";
  auto info = run_tool("pdfinfo -f 1 -l 2 " + path.string());
  // pdfinfo prints six significant digits, so the second page's width of 1190.551 appears as
  // 1190.55.
  EXPECT_NE(info.output.find("Page    1 size:  595.276 x 841.89 pts (A4)"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("Page    2 size:  1190.55 x 841.89 pts"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("Creator:         Vorn"), std::string::npos);
  auto fonts = run_tool("pdffonts " + path.string());
  EXPECT_NE(fonts.output.find("DejaVuSans"), std::string::npos) << fonts.output;
  // The three "yes" columns say that the font is embedded, is a subset and has a Unicode map.
  EXPECT_NE(fonts.output.find("CID TrueType      Identity-H       yes yes yes"), std::string::npos) << fonts.output;
  auto words = run_tool("pdftotext -f 1 -l 1 " + path.string() + " -");
  // The page shows glyph ids, not characters, so the word can be found only if the ToUnicode map
  // leads back to its letters.
  EXPECT_NE(words.output.find("Vorn"), std::string::npos) << words.output;
}

// Either way, streams that come compressed (images, fonts) are written as given.
TEST(PdfDocument, LeavesContentUncompressedWhenAsked) {
  // Compression is on by default, so the tests that pass {} as settings write compressed content.
  EXPECT_TRUE(WriterSettings{}.compress_streams);
  const std::vector<std::uint8_t> zlib{0x78, 0x9C, 0xE3, 0x12, 0x91, 0x03, 0x00, 0x00, 0x67, 0x00, 0x3D};
  for (bool compress : {true, false}) {
    WriterSettings settings;
    settings.compress_streams = compress;
    PdfDocument doc = create_pdf_document(settings, vorn_info());
    // The caller supplies the hash for an image that is already compressed; it need not be
    // computed from the pixels.
    const ImageId image = doc.add_deflated_image(DeflatedImage{1, 1, zlib, {}, false, {1, 2}}).value();
    ContentStream c;
    c.move_to(1.5, 2.25);
    c.line_to(3, 4);
    c.stroke();
    c.draw_image(image);
    ASSERT_TRUE(doc.add_page(100, 100, c, {}).ok());
    const auto bytes = finish_pdf_document(std::move(doc)).value();
    const std::string text = as_text(bytes);
    // The operators are readable in the file exactly when compression is off, so one comparison
    // covers both runs.
    EXPECT_EQ(text.find("1.5 2.25 m") != std::string::npos, !compress);
    auto pdf = read_pdf(bytes);
    QPDFObjectHandle page = pdf->getAllPages().at(0);
    QPDFObjectHandle xobject = page.getKey("/Resources").getKey("/XObject").getKey(fmt::format("/Im{}", image));
    EXPECT_EQ(xobject.getDict().getKey("/Filter").getName(), "/FlateDecode") << compress;
    auto raw = xobject.getRawStreamData();
    // The raw bytes are compared, not the decoded pixels, because compressing again could change
    // the stream while the pixels stay equal.
    EXPECT_EQ(std::vector<std::uint8_t>(raw->getBuffer(), raw->getBuffer() + raw->getSize()), zlib) << compress;
  }
}

// The same drawing gives the same bytes: the file identifier is derived from
// the content, not from the time of writing.
TEST(PdfDocument, SameDocumentGivesTheSameBytes) {
  // Builds the document from nothing on every call, so equal bytes cannot come from state kept
  // between calls.
  auto write = [](const char* title) {
    DocumentInfo info = vorn_info();
    info.title = title;
    PdfDocument doc = create_pdf_document({}, info);
    ContentStream c;
    c.move_to(1, 2);
    c.line_to(3, 4);
    c.stroke();
    EXPECT_TRUE(doc.add_page(100, 100, c, {}).ok());
    return finish_pdf_document(std::move(doc)).value();
  };
  const auto first = write("Plan");
  ::usleep(1100 * 1000);  // a second later
  EXPECT_EQ(write("Plan"), first);
  // A different title alone must change the file.
  EXPECT_NE(write("Other plan"), first);
}

TEST(PdfDocument, EqualImagesShareOneObject) {
  PdfDocument doc = create_pdf_document({}, vorn_info());
  // 2 x 2 pixels with three colour bytes each make 12 bytes, and the alpha plane has one byte per
  // pixel.
  std::vector<std::uint8_t> rgb(2 * 2 * 3, 200), alpha(4, 128);
  RasterImage a{2, 2, rgb, alpha, false};
  RasterImage b{2, 2, rgb, {}, false};
  auto ia = doc.add_image(a).value();
  // Equal pixels, alpha, size and flag return the first id.
  EXPECT_EQ(doc.add_image(a).value(), ia);
  auto ib = doc.add_image(b).value();
  // The colours are the same, but one image has alpha and the other has none, so they must not be
  // merged.
  EXPECT_NE(ib, ia);
  // 3 x 2 pixels would need 18 colour bytes and just 12 are given.
  EXPECT_FALSE(doc.add_image(RasterImage{3, 2, rgb, {}, false}).ok());
  ContentStream c;
  c.save();
  // An image fills the unit square, so this matrix puts it at (10, 10) with a size of 50 x 50.
  // Save and restore keep the matrix from affecting later drawing.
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

// The subset of DejaVu Sans as objects: the font descriptor with the metrics
// of the font (2048 units per em scaled to 1000; head box -2090 -948 3673 2524,
// hhea ascender 1901 and descender -483), the widths of the glyphs
// used on any page, and the text map, where a glyph drawn without text gets its
// character from the font and the first text given for a glyph wins.
TEST(PdfDocument, EmbedsTheFontSubsetWithMetricsWidthsAndTextMap) {
  auto font = load_font();
  if (!font) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  // Equal bytes at another address. The ids below differ, so fonts are told apart by where their
  // bytes are and not by comparing content.
  auto copy = std::make_shared<std::vector<std::uint8_t>>(*font);
  PdfDocument doc = create_pdf_document({}, vorn_info());
  const FontId f = doc.add_font(font, *font, 0);
  const FontId g = doc.add_font(copy, *copy, 0);
  EXPECT_NE(f, g);
  EXPECT_EQ(doc.add_font(copy, *copy, 0), g);
  // This face is registered but never drawn with, and the document below still finishes without an
  // error.
  const FontId face1 = doc.add_font(font, *font, 1);  // another face of the same bytes
  EXPECT_NE(face1, f);
  EXPECT_EQ(doc.add_font(font, *font, 1), face1);
  // Glyph ids of DejaVu Sans (6253 glyphs): V 57, o 82, n 81, r 85.
  ContentStream page1;
  page1.show_glyph(f, 57, "V", 10, 0, 0, 10, 0, 0);
  // Drawn without text, so its character has to come from the font itself: glyph 82 appears in the
  // map as 006F, the letter o.
  page1.show_glyph(f, 82, "", 10, 0, 0, 10, 7, 0);
  // Ids run from 0 to 6252, so this one is just past the end. It keeps its entry in the text map
  // but gets no width.
  page1.show_glyph(f, 6253, "?", 10, 0, 0, 10, 14, 0);     // the font has 6253 glyphs
  // The low 16 bits of this id are 57, the glyph for V. It must not leave its "!" in the text map
  // under that code.
  page1.show_glyph(f, 0x10039, "!", 10, 0, 0, 10, 21, 0);  // past any two-byte code
  ContentStream page2;
  // Glyph 57 was already recorded with "V" on the first page, so this "X" must not replace it.
  page2.show_glyph(f, 57, "X", 10, 0, 0, 10, 0, 0);
  page2.show_glyph(f, 81, "n", 10, 0, 0, 10, 7, 0);
  page2.show_glyph(g, 57, "V", 10, 0, 0, 10, 14, 0);
  ASSERT_TRUE(doc.add_page(100, 100, page1, {}).ok());
  ASSERT_TRUE(doc.add_page(100, 100, page2, {}).ok());
  auto bytes = finish_pdf_document(std::move(doc));
  ASSERT_TRUE(bytes.ok()) << bytes.error().message;
  auto pdf = read_pdf(*bytes);
  // The second page is the one that uses both fonts. Each font object still gathers glyphs from
  // the whole document, so glyph 82 from the first page is expected too.
  QPDFObjectHandle page = pdf->getAllPages().at(1);
  QPDFObjectHandle fonts = page.getKey("/Resources").getKey("/Font");
  // Lists the fonts drawn with on this page, so the registered but unused face does not appear.
  EXPECT_EQ(fonts.getKeys(), (std::set<std::string>{fmt::format("/F{}", f), fmt::format("/F{}", g)}));

  QPDFObjectHandle type0 = fonts.getKey(fmt::format("/F{}", f));
  EXPECT_EQ(type0.getKey("/Type").getName(), "/Font");
  EXPECT_EQ(type0.getKey("/Subtype").getName(), "/Type0");
  EXPECT_EQ(type0.getKey("/Encoding").getName(), "/Identity-H");
  const std::string base = type0.getKey("/BaseFont").getName();
  // A slash, six tag letters, a plus sign and the ten letters of DejaVuSans make 18. The substr
  // calls below rely on this layout.
  ASSERT_EQ(base.size(), 18u) << base;
  EXPECT_EQ(base.substr(7), "+DejaVuSans");
  for (char c : base.substr(1, 6)) EXPECT_TRUE(c >= 'A' && c <= 'Z') << base;
  EXPECT_NE(fonts.getKey(fmt::format("/F{}", g)).getKey("/BaseFont").getName(), base);  // each subset its own tag
  // The tags come from the font's number and the glyph ids recorded (a 64-bit
  // FNV-1a style hash over them, read as six base-26 letters).
  EXPECT_EQ(base, "/HCIWTW+DejaVuSans");
  EXPECT_EQ(fonts.getKey(fmt::format("/F{}", g)).getKey("/BaseFont").getName(), "/XRYWUZ+DejaVuSans");

  ASSERT_EQ(type0.getKey("/DescendantFonts").getArrayNItems(), 1);
  QPDFObjectHandle cid = type0.getKey("/DescendantFonts").getArrayItem(0);
  EXPECT_EQ(cid.getKey("/Type").getName(), "/Font");
  EXPECT_EQ(cid.getKey("/Subtype").getName(), "/CIDFontType2");
  EXPECT_EQ(cid.getKey("/BaseFont").getName(), base);
  // With Identity-H and this map, the character code is the glyph id. The subset must therefore
  // keep the original numbering.
  EXPECT_EQ(cid.getKey("/CIDToGIDMap").getName(), "/Identity");
  EXPECT_EQ(cid.getKey("/CIDSystemInfo").unparse(), "<< /Ordering (Identity) /Registry (Adobe) /Supplement 0 >>");
  // Entries are ordered by glyph id, each followed by its width in thousandths of an em: 1401 /
  // 2048 * 1000 = 684.082031.
  EXPECT_EQ(cid.getKey("/W").unparse(), "[ 57 [ 684.082031 ] 81 [ 633.789062 ] 82 [ 611.816406 ] ]");
  // The second font was drawn with glyph 57 alone, so the two fonts' glyph sets are kept apart.
  EXPECT_EQ(fonts.getKey(fmt::format("/F{}", g)).getKey("/DescendantFonts").getArrayItem(0).getKey("/W").unparse(),
            "[ 57 [ 684.082031 ] ]");

  QPDFObjectHandle descriptor = cid.getKey("/FontDescriptor");
  EXPECT_EQ(descriptor.getKey("/Type").getName(), "/FontDescriptor");
  EXPECT_EQ(descriptor.getKey("/FontName").getName(), base);
  EXPECT_EQ(descriptor.getKey("/Flags").getIntValue(), 4);
  // Each edge is scaled by 1000 / 2048, so the left edge -2090 becomes -1020.507812.
  EXPECT_EQ(descriptor.getKey("/FontBBox").unparse(), "[ -1020.507812 -462.890625 1793.457031 1232.421875 ]");
  EXPECT_EQ(descriptor.getKey("/ItalicAngle").unparse(), "0");
  EXPECT_EQ(descriptor.getKey("/Ascent").unparse(), "928.222656");
  EXPECT_EQ(descriptor.getKey("/Descent").unparse(), "-235.839844");
  EXPECT_EQ(descriptor.getKey("/CapHeight").unparse(), "728.027344");
  EXPECT_EQ(descriptor.getKey("/StemV").getIntValue(), 80);
  EXPECT_FALSE(descriptor.hasKey("/FontFile3"));

  // The embedded file is a TrueType subset that keeps the glyph ids: the
  // glyphs used have outlines, the others are empty.
  QPDFObjectHandle file = descriptor.getKey("/FontFile2");
  const std::string data = stream_text(file);
  // /Length1 is the size of the font program after decoding, not that of the stored stream.
  EXPECT_EQ(file.getDict().getKey("/Length1").getIntValue(), static_cast<long long>(data.size()));
  EXPECT_FALSE(file.getDict().hasKey("/Subtype"));
  ASSERT_GT(data.size(), 12u);
  // The explicit length is needed because the marker contains zero bytes, where a plain C string
  // would end.
  EXPECT_EQ(data.substr(0, 4), std::string("\0\1\0\0", 4));
  EXPECT_LT(data.size(), font->size() / 10);
  hb_blob_t* blob = hb_blob_create(data.data(), static_cast<unsigned>(data.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* sub = hb_font_create(face);
  // A failed lookup and a box of zero width both count as having no outline.
  auto has_outline = [&](hb_codepoint_t gid) {
    hb_glyph_extents_t e{};
    return hb_font_get_glyph_extents(sub, gid, &e) && e.width != 0;
  };
  EXPECT_TRUE(has_outline(57));
  EXPECT_TRUE(has_outline(81));
  EXPECT_TRUE(has_outline(82));
  // Glyph 85 is the letter r, which no page draws, so its slot stays but is empty.
  EXPECT_FALSE(has_outline(85));
  hb_font_destroy(sub);
  hb_face_destroy(face);
  hb_blob_destroy(blob);

  const std::string cmap = stream_text(type0.getKey("/ToUnicode"));
  // The codes are hexadecimal glyph ids: 57 is 0039, 81 is 0051, 82 is 0052 and 6253 is 186D.
  EXPECT_NE(cmap.find("4 beginbfchar\n<0039> <0056>\n<0051> <006E>\n<0052> <006F>\n<186D> <003F>\nendbfchar"),
            std::string::npos)
      << cmap;
}

// The subset holds the glyphs drawn and no others. Here glyph 1 of the font
// gets the outline of the missing glyph (its entry in the glyph location
// table moved back to the start), so keeping it would show.
TEST(PdfDocument, SubsetKeepsOnlyTheGlyphsDrawn) {
  auto font = load_font();
  if (!font) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  // The installed font is kept unpatched because the loop below runs over both.
  auto moved = std::make_shared<std::vector<std::uint8_t>>(*font);
  const std::size_t head = table_offset(*moved, "head"), loca = table_offset(*moved, "loca");
  ASSERT_NE(head, 0u);
  ASSERT_NE(loca, 0u);
  ASSERT_EQ(be16(*moved, head + 50), 1u);  // long glyph locations
  // Glyph 0 starting at offset 0 is what lets a zero in the next entry hand its outline to glyph
  // 1.
  ASSERT_EQ(be32(*moved, loca), 0u);
  ASSERT_EQ(be32(*moved, loca + 4), be32(*moved, loca + 8));  // glyph 1 has no outline
  // A glyph's outline runs from its own entry to the next one. With entry 1 at zero, glyph 0
  // becomes empty and glyph 1 covers what glyph 0 had.
  put_be32(*moved, loca + 4, 0);                                // now the one of glyph 0
  for (const auto& source : {font, moved}) {
    // Names the font in failure messages, since both rounds run the same checks.
    SCOPED_TRACE(source == font ? "font as installed" : "glyph 1 with an outline");
    PdfDocument doc = create_pdf_document({}, vorn_info());
    const FontId f = doc.add_font(source, *source, 0);
    ContentStream c;
    c.show_glyph(f, 57, "V", 10, 0, 0, 10, 0, 0);
    ASSERT_TRUE(doc.add_page(100, 100, c, {}).ok());
    auto bytes = finish_pdf_document(std::move(doc));
    ASSERT_TRUE(bytes.ok()) << bytes.error().message;
    auto pdf = read_pdf(*bytes);
    QPDFObjectHandle page = pdf->getAllPages().at(0);
    QPDFObjectHandle cid =
        page.getKey("/Resources").getKey("/Font").getKey(fmt::format("/F{}", f)).getKey("/DescendantFonts").getArrayItem(0);
    EXPECT_EQ(cid.getKey("/W").unparse(), "[ 57 [ 684.082031 ] ]");
    const std::string data = stream_text(cid.getKey("/FontDescriptor").getKey("/FontFile2"));
    hb_blob_t* blob = hb_blob_create(data.data(), static_cast<unsigned>(data.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* sub = hb_font_create(face);
    // Returns -1 when the lookup fails, so the checks for 0 accept an empty glyph but not an
    // unreadable one.
    auto outline_width = [&](hb_codepoint_t gid) {
      hb_glyph_extents_t e{};
      return hb_font_get_glyph_extents(sub, gid, &e) ? e.width : -1;
    };
    // Ids count from 0, so keeping glyph 57 in its place takes 58 slots.
    EXPECT_EQ(hb_face_get_glyph_count(face), 58u);  // glyph ids kept up to the last one drawn
    EXPECT_EQ(outline_width(0), 0);  // the missing glyph is kept, without its box
    EXPECT_EQ(outline_width(1), 0);
    EXPECT_GT(outline_width(57), 0);
    EXPECT_EQ(outline_width(56), 0);
    hb_font_destroy(sub);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }
}

// A subset larger than the embedding limit is refused as a font failure (the
// glyphs can still be drawn as outlines); one of exactly the limit is embedded.
// The font's control value table, which the subset keeps as it is, is sized
// to land there.
TEST(PdfDocument, FontsPastTheEmbeddingLimitAreAFontFailure) {
  auto font = load_font();
  if (!font) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  // Returns the result unopened, since one caller expects success and reads the bytes while
  // another expects the error. The font pointer must not be null, as it is dereferenced at once.
  auto write = [](const std::shared_ptr<std::vector<std::uint8_t>>& source) {
    PdfDocument doc = create_pdf_document({}, vorn_info());
    const FontId f = doc.add_font(source, *source, 0);
    ContentStream c;
    c.show_glyph(f, 57, "V", 10, 0, 0, 10, 0, 0);
    EXPECT_TRUE(doc.add_page(100, 100, c, {}).ok());
    return finish_pdf_document(std::move(doc));
  };
  // The size of the embedded font file, which is the subset's.
  auto subset_size = [](const std::vector<std::uint8_t>& bytes) {
    auto pdf = read_pdf(bytes);
    QPDFObjectHandle page = pdf->getAllPages().at(0);
    // The document holds a single font, so its id is 0 and its resource name is /F0.
    QPDFObjectHandle cid = page.getKey("/Resources").getKey("/Font").getKey("/F0").getKey("/DescendantFonts").getArrayItem(0);
    return static_cast<std::size_t>(cid.getKey("/FontDescriptor").getKey("/FontFile2").getDict().getKey("/Length1").getIntValue());
  };
  std::size_t small = 0;
  {
    // A first run with a four-byte table measures how large the rest of the subset is.
    auto bytes = write(with_table_resized(*font, "cvt ", 4));
    ASSERT_TRUE(bytes.ok()) << bytes.error().message;
    small = subset_size(*bytes);
  }
  // Both sizes are unsigned, so the subtraction below would wrap around if the baseline were
  // already past the limit.
  ASSERT_LT(small, kFontEmbeddingLimit);
  // The measured size already includes the four-byte table, so those 4 are added back. If the
  // baseline were 10000, the table would get 33544436 bytes and the total would be 9996 + 33544436
  // = 33554432.
  const std::size_t fill = kFontEmbeddingLimit - small + 4;
  {
    auto bytes = write(with_table_resized(*font, "cvt ", fill));
    ASSERT_TRUE(bytes.ok()) << bytes.error().message;
    EXPECT_EQ(subset_size(*bytes), kFontEmbeddingLimit);
    EXPECT_EQ(kFontEmbeddingLimit, 33554432u);
  }
  // Four more bytes is the next step that keeps the table aligned, so this is the smallest excess
  // this method can make.
  auto past = write(with_table_resized(*font, "cvt ", fill + 4));
  ASSERT_FALSE(past.ok());
  EXPECT_EQ(past.error().kind, PdfErrorKind::FontTooLarge);
  EXPECT_EQ(past.error().message, "font exceeds the 33554432-byte embedding limit");
}

// A font with CFF outlines is embedded as an OpenType file under a Type 0 CID
// font, which has no glyph id map.
TEST(PdfDocument, EmbedsACffFontAsOpenType) {
  const char* path = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
  auto font = load_font(path);
  if (!font) GTEST_SKIP() << path << " is not installed";
  // The id is looked up through the font's character map, so the test does not depend on a fixed
  // glyph number.
  const auto glyph = glyphs_of(*font, U"A").at(0);
  // Glyph 0 would mean that the font does not map A, and the checks below would then describe the
  // missing glyph.
  ASSERT_NE(glyph.first, 0u);
  PdfDocument doc = create_pdf_document({}, vorn_info());
  const FontId f = doc.add_font(font, *font, 0);
  ContentStream c;
  c.show_glyph(f, glyph.first, "A", 10, 0, 0, 10, 0, 0);
  ASSERT_TRUE(doc.add_page(100, 100, c, {}).ok());
  auto bytes = finish_pdf_document(std::move(doc));
  ASSERT_TRUE(bytes.ok()) << bytes.error().message;
  auto pdf = read_pdf(*bytes);
  QPDFObjectHandle page = pdf->getAllPages().at(0);
  QPDFObjectHandle type0 = page.getKey("/Resources").getKey("/Font").getKey(fmt::format("/F{}", f));
  EXPECT_EQ(type0.getKey("/BaseFont").getName().substr(7), "+NimbusSans-Regular");
  QPDFObjectHandle cid = type0.getKey("/DescendantFonts").getArrayItem(0);
  EXPECT_EQ(cid.getKey("/Subtype").getName(), "/CIDFontType0");
  EXPECT_FALSE(cid.hasKey("/CIDToGIDMap"));
  // A single glyph gives two items, its id and an array holding its width.
  ASSERT_EQ(cid.getKey("/W").getArrayNItems(), 2);
  EXPECT_EQ(cid.getKey("/W").getArrayItem(0).getIntValue(), glyph.first);
  // The advance is in em and the file uses thousandths, hence the factor. The tolerance covers the
  // rounding of the written number.
  EXPECT_NEAR(cid.getKey("/W").getArrayItem(1).getArrayItem(0).getNumericValue(), glyph.second * 1000, 0.001);
  QPDFObjectHandle descriptor = cid.getKey("/FontDescriptor");
  EXPECT_FALSE(descriptor.hasKey("/FontFile2"));
  QPDFObjectHandle file = descriptor.getKey("/FontFile3");
  ASSERT_TRUE(file.isStream());
  EXPECT_EQ(file.getDict().getKey("/Subtype").getName(), "/OpenType");
  EXPECT_FALSE(file.getDict().hasKey("/Length1"));
  // "OTTO" is the marker that opens an OpenType file with CFF outlines.
  EXPECT_EQ(stream_text(file).substr(0, 4), "OTTO");
}

// The font's name in the file keeps only letters, digits, '-' and '_', at most
// 127 of them; with none left it is "Font" and the font's number.
TEST(PdfDocument, NamesTheFontByItsPostScriptNameInPlainCharacters) {
  auto font = load_font();
  if (!font) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  // The first name surrounds the kept ranges with their direct neighbours: '/' and ':' around the
  // digits, '@' and '[' around the capitals, '`' and '{' around the small letters. An off-by-one
  // in a range would let one through.
  struct Case {
    std::string postscript;
    std::string base;
  } cases[] = {{"AZaz09-_@[`{/: (x)", "AZaz09-_x"},
               {std::string(200, 'B'), std::string(127, 'B')},
               {"(#) .", "Font1"}};
  for (const Case& k : cases) {
    auto renamed = with_postscript_name(*font, k.postscript);
    // Null would mean that the font has no name table or too little licence text to hold the name.
    ASSERT_TRUE(renamed);
    PdfDocument doc = create_pdf_document({}, vorn_info());
    // Added first, so the renamed font gets number 1, which is where the expected "Font1" comes
    // from.
    const FontId plain = doc.add_font(font, *font, 0);
    const FontId f = doc.add_font(renamed, *renamed, 0);
    ContentStream c;
    c.show_glyph(plain, 57, "V", 10, 0, 0, 10, 0, 0);
    c.show_glyph(f, 57, "V", 10, 0, 0, 10, 10, 0);
    ASSERT_TRUE(doc.add_page(100, 100, c, {}).ok());
    auto bytes = finish_pdf_document(std::move(doc));
    ASSERT_TRUE(bytes.ok()) << bytes.error().message;
    auto pdf = read_pdf(*bytes);
    QPDFObjectHandle page = pdf->getAllPages().at(0);
    QPDFObjectHandle fonts = page.getKey("/Resources").getKey("/Font");
    // The other font in the same document keeps its own name.
    EXPECT_EQ(fonts.getKey(fmt::format("/F{}", plain)).getKey("/BaseFont").getName().substr(7), "+DejaVuSans");
    EXPECT_EQ(fonts.getKey(fmt::format("/F{}", f)).getKey("/BaseFont").getName().substr(7), "+" + k.base);
  }
}

// A font is found again only for the same bytes (start and length) and face.
TEST(PdfDocument, AFontIsFoundAgainOnlyForTheSameBytesAndFace) {
  // These bytes are no font at all, which is fine here because adding one does not read it;
  // nothing is finished in this test.
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(64, 0x41);
  const std::span<const std::uint8_t> all(*bytes);
  PdfDocument doc = create_pdf_document({}, vorn_info());
  const FontId whole = doc.add_font(bytes, all, 0);
  // Shares its start with the whole range but not its length, while the next one has this length
  // but another start. Comparing just one of the two would merge some of them.
  const FontId head = doc.add_font(bytes, all.first(32), 0);
  const FontId tail = doc.add_font(bytes, all.subspan(32), 0);
  const FontId other_face = doc.add_font(bytes, all, 1);
  EXPECT_EQ((std::set<FontId>{whole, head, tail, other_face}).size(), 4u);
  // Looked up again after the others were added, so a match must work for earlier entries and not
  // just for the latest.
  EXPECT_EQ(doc.add_font(bytes, all, 0), whole);
  EXPECT_EQ(doc.add_font(bytes, all.first(32), 0), head);
  EXPECT_EQ(doc.add_font(bytes, all.subspan(32), 0), tail);
  EXPECT_EQ(doc.add_font(bytes, all, 1), other_face);
}

TEST(PdfDocument, UnreadableFontIsAFontFailure) {
  auto junk = std::make_shared<std::vector<std::uint8_t>>(64, 0x41);
  PdfDocument doc = create_pdf_document({}, vorn_info());
  const FontId f = doc.add_font(junk, *junk, 0);
  ContentStream c;
  c.show_glyph(f, 3, "A", 10, 0, 0, 10, 0, 0);
  // Adding the font and the page both succeed. The bytes are read when the document is finished,
  // so the failure appears there.
  ASSERT_TRUE(doc.add_page(100, 100, c, {}).ok());
  auto r = finish_pdf_document(std::move(doc));
  ASSERT_FALSE(r.ok());
  // Being a font failure tells the caller that drawing the glyphs as outlines can avoid it.
  EXPECT_TRUE(r.error().is_font_failure());
  EXPECT_EQ(r.error().message, "font could not be read for embedding");
}

// A page may only use what the document has: the first id past the end is refused too.
TEST(PdfDocument, UnknownResourcesAreRefused) {
  // An unreadable font is enough, because the page is refused for its id before any font would be
  // embedded.
  auto junk = std::make_shared<std::vector<std::uint8_t>>(64, 0x41);
  std::vector<std::uint8_t> rgb(3, 7);
  struct Case {
    const char* use;
    const char* message;
  } cases[] = {{"font", "PDF export failed internally: a page uses an unknown font"},
               {"image", "PDF export failed internally: a page uses an unknown image"},
               {"layer", "PDF export failed internally: a page uses an unknown layer"}};
  for (const Case& k : cases) {
    // With nothing registered the id used is 0; with one of each registered it is 1. Both equal
    // the count, the first value that is out of range.
    for (bool one_known : {false, true}) {
      SCOPED_TRACE(std::string(k.use) + (one_known ? " past one known" : " with none known"));
      PdfDocument doc = create_pdf_document({}, vorn_info());
      std::uint32_t id = 0;
      if (one_known) {
        doc.add_font(junk, *junk, 0);
        ASSERT_TRUE(doc.add_image(RasterImage{1, 1, rgb, {}, false}).ok());
        doc.add_layer("Known", true);
        id = 1;
      }
      ContentStream c;
      // Comparing through string_view compares the characters; two char pointers would compare
      // addresses.
      if (std::string_view(k.use) == "font") c.show_glyph(id, 3, "A", 10, 0, 0, 10, 0, 0);
      if (std::string_view(k.use) == "image") c.draw_image(id);
      if (std::string_view(k.use) == "layer") c.begin_layer(id);
      auto r = doc.add_page(100, 100, c, {});
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().kind, PdfErrorKind::Internal);
      EXPECT_EQ(r.error().message, k.message);
      // A refused page leaves the document as it was.
      EXPECT_EQ(doc.page_count(), 0u);
    }
  }
}

// The written objects read back: document information, layers with the hidden
// ones switched off, the page box, link annotations without a border, the
// transparency states and the content itself.
TEST(PdfDocument, WritesInfoLayersLinksAndStatesAsObjects) {
  DocumentInfo info;
  info.title = "Plan – Ebene 1";
  info.subject = "Subject";
  info.authors = "A. Author";
  info.keywords = "walls, doors";
  info.creation_date = "D:20240131120000Z";
  info.modification_date = "D:20240201080000Z";
  PdfDocument doc = create_pdf_document({}, info);
  // The visible layer sits between two hidden ones, so the list of hidden layers has to skip an
  // entry and not just take a leading run.
  const LayerId first = doc.add_layer("Hidden first", false);
  const LayerId shown = doc.add_layer("Shown", true);
  const LayerId last = doc.add_layer("Hidden last", false);
  EXPECT_EQ(doc.layer_count(), 3u);
  // Opening with the layer panel is off unless asked for, which is why /PageMode must be missing
  // below.
  EXPECT_FALSE(doc.pdf_open_with_layers());
  ContentStream c;
  c.begin_layer(first);
  c.opacity(50);
  c.move_to(1, 2);
  c.line_to(3, 4);
  c.stroke();
  c.end_layer();
  c.begin_layer(last);
  c.opacity(7);
  c.end_layer();
  std::vector<LinkAnnotation> links{{10, 20, 30, 40.5, "https://example.com/x"}, {1, 2, 3, 4, "mailto:a@b.c"}};
  ASSERT_TRUE(doc.add_page(612, 792.5, c, links).ok());
  const auto bytes = finish_pdf_document(std::move(doc)).value();
  auto pdf = read_pdf(bytes);

  QPDFObjectHandle dict = pdf->getTrailer().getKey("/Info");
  EXPECT_EQ(dict.getKey("/Title").getUTF8Value(), "Plan – Ebene 1");
  EXPECT_EQ(dict.getKey("/Subject").getUTF8Value(), "Subject");
  EXPECT_EQ(dict.getKey("/Author").getUTF8Value(), "A. Author");
  EXPECT_EQ(dict.getKey("/Keywords").getUTF8Value(), "walls, doors");
  EXPECT_EQ(dict.getKey("/CreationDate").getUTF8Value(), "D:20240131120000Z");
  EXPECT_EQ(dict.getKey("/ModDate").getUTF8Value(), "D:20240201080000Z");
  EXPECT_FALSE(dict.hasKey("/Creator"));  // empty texts are left out
  EXPECT_FALSE(dict.hasKey("/Producer"));

  QPDFObjectHandle root = pdf->getRoot();
  EXPECT_FALSE(root.hasKey("/PageMode"));
  QPDFObjectHandle ocp = root.getKey("/OCProperties");
  // Compares object numbers, so the lists must refer to the very same layer objects and not to
  // equal copies.
  auto ids = [](QPDFObjectHandle array) {
    std::vector<int> out;
    for (auto& item : array.getArrayAsVector()) out.push_back(item.getObjectID());
    return out;
  };
  const std::vector<int> ocgs = ids(ocp.getKey("/OCGs"));
  // Stops here on a wrong count, because the lines below index into the list.
  ASSERT_EQ(ocgs.size(), 3u);
  EXPECT_EQ(ocp.getKey("/OCGs").getArrayItem(0).getKey("/Name").getUTF8Value(), "Hidden first");
  EXPECT_EQ(ocp.getKey("/OCGs").getArrayItem(1).getKey("/Type").getName(), "/OCG");
  QPDFObjectHandle config = ocp.getKey("/D");
  EXPECT_EQ(config.getKey("/Name").getUTF8Value(), "Layers");
  EXPECT_EQ(ids(config.getKey("/Order")), ocgs);
  EXPECT_EQ(ids(config.getKey("/OFF")), (std::vector<int>{ocgs[0], ocgs[2]}));
  (void)shown;

  ASSERT_EQ(pdf->getAllPages().size(), 1u);
  QPDFObjectHandle page = pdf->getAllPages()[0];
  EXPECT_EQ(page.getKey("/MediaBox").unparse(), "[ 0 0 612 792.5 ]");
  QPDFObjectHandle resources = page.getKey("/Resources");
  // The resource name carries the layer id, the same name the content stream writes after /OC.
  EXPECT_EQ(resources.getKey("/Properties").getKey("/L0").getObjectID(), ocgs[0]);
  EXPECT_EQ(resources.getKey("/Properties").getKey("/L2").getObjectID(), ocgs[2]);
  // The visible layer was never used on this page, so it is not among the page's resources.
  EXPECT_FALSE(resources.getKey("/Properties").hasKey("/L1"));
  EXPECT_FALSE(resources.hasKey("/Font"));
  EXPECT_FALSE(resources.hasKey("/XObject"));
  QPDFObjectHandle states = resources.getKey("/ExtGState");
  // One state per opacity used, named by its percentage: 50 becomes 0.5 and 7 becomes 0.07, for
  // both fill and stroke.
  EXPECT_EQ(states.getKeys(), (std::set<std::string>{"/GA50", "/GA7"}));
  EXPECT_EQ(states.getKey("/GA50").getKey("/Type").getName(), "/ExtGState");
  EXPECT_EQ(states.getKey("/GA50").getKey("/ca").getNumericValue(), 0.5);
  EXPECT_EQ(states.getKey("/GA50").getKey("/CA").getNumericValue(), 0.5);
  EXPECT_EQ(states.getKey("/GA7").getKey("/ca").getNumericValue(), 0.07);
  EXPECT_EQ(states.getKey("/GA7").getKey("/CA").getNumericValue(), 0.07);
  // After decoding, the page's content is exactly what the stream recorded, with nothing put
  // around it.
  EXPECT_EQ(stream_text(page.getKey("/Contents")), c.bytes());

  QPDFObjectHandle annots = page.getKey("/Annots");
  // The loop below reads two entries and the matching links by index.
  ASSERT_EQ(annots.getArrayNItems(), 2);
  for (int i = 0; i < 2; ++i) {
    QPDFObjectHandle a = annots.getArrayItem(i);
    EXPECT_EQ(a.getKey("/Type").getName(), "/Annot");
    EXPECT_EQ(a.getKey("/Subtype").getName(), "/Link");
    EXPECT_EQ(a.getKey("/Border").unparse(), "[ 0 0 0 ]");
    EXPECT_EQ(a.getKey("/A").getKey("/S").getName(), "/URI");
    EXPECT_EQ(a.getKey("/A").getKey("/URI").getUTF8Value(), links[i].uri);
  }
  EXPECT_EQ(annots.getArrayItem(0).getKey("/Rect").unparse(), "[ 10 20 30 40.5 ]");
  EXPECT_EQ(annots.getArrayItem(1).getKey("/Rect").unparse(), "[ 1 2 3 4 ]");
}

// Every layer is listed in order, and exactly the hidden ones are off; eight
// layers fill the lists to their capacity.
TEST(PdfDocument, ListsEveryLayerAndSwitchesOffTheHiddenOnes) {
  PdfDocument doc = create_pdf_document({}, vorn_info());
  // Hidden layers are at 1, 2, 5 and 7, so there are neighbours, a single one and the last
  // position among them.
  const bool visible[] = {true, false, false, true, true, false, true, false};
  for (int i = 0; i < 8; ++i) doc.add_layer(fmt::format("Layer {}", i), visible[i]);
  EXPECT_EQ(doc.layer_count(), 8u);
  ContentStream c;
  // One layer is used on the page, yet all eight must be listed in the document.
  c.begin_layer(7);
  c.end_layer();
  ASSERT_TRUE(doc.add_page(100, 100, c, {}).ok());
  const auto bytes = finish_pdf_document(std::move(doc)).value();
  auto pdf = read_pdf(bytes);
  QPDFObjectHandle ocp = pdf->getRoot().getKey("/OCProperties");
  std::vector<std::string> names, off;
  std::vector<int> ocgs, order;
  for (auto& g : ocp.getKey("/OCGs").getArrayAsVector()) {
    names.push_back(g.getKey("/Name").getUTF8Value());
    ocgs.push_back(g.getObjectID());
  }
  for (auto& g : ocp.getKey("/D").getKey("/Order").getArrayAsVector()) order.push_back(g.getObjectID());
  for (auto& g : ocp.getKey("/D").getKey("/OFF").getArrayAsVector()) off.push_back(g.getKey("/Name").getUTF8Value());
  EXPECT_EQ(names, (std::vector<std::string>{"Layer 0", "Layer 1", "Layer 2", "Layer 3", "Layer 4", "Layer 5", "Layer 6",
                                             "Layer 7"}));
  // Equal object numbers in equal order show that the panel lists the layers as they were added.
  EXPECT_EQ(order, ocgs);
  EXPECT_EQ(off, (std::vector<std::string>{"Layer 1", "Layer 2", "Layer 5", "Layer 7"}));
}

// Images are 8-bit RGB XObjects, their alpha a gray soft mask; both planes
// decode to the pixels given.
TEST(PdfDocument, WritesImagesAsRgbWithAGraySoftMask) {
  PdfDocument doc = create_pdf_document({}, vorn_info());
  doc.set_pdf_open_with_layers(true);  // without layers there is nothing to show
  EXPECT_TRUE(doc.pdf_open_with_layers());
  const std::vector<std::uint8_t> rgb{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  const std::vector<std::uint8_t> alpha{0, 50, 100, 150, 200, 250};
  // This image has alpha and the interpolation flag set; the next one has the same colours and
  // neither.
  const ImageId masked = doc.add_image(RasterImage{3, 2, rgb, alpha, true}).value();
  RasterImage opaque_image;  // the flag left at its default
  opaque_image.width = 3;
  opaque_image.height = 2;
  opaque_image.rgb = rgb;
  const ImageId opaque = doc.add_image(opaque_image).value();
  // Stored without compression: the writer keeps given streams as they are.
  const std::vector<std::uint8_t> zlib{0x78, 0x01, 0x01, 0x03, 0x00, 0xFC, 0xFF, 0x0A, 0x14, 0x1E, 0x00, 0x67, 0x00, 0x3D};
  DeflatedImage packed_image;  // the flag left at its default
  packed_image.width = 1;
  packed_image.height = 1;
  packed_image.rgb_zlib = zlib;
  packed_image.hash = {1, 2};
  const ImageId packed = doc.add_deflated_image(packed_image).value();
  // The same pixels in another shape or with the other flag are other images.
  const ImageId tall = doc.add_image(RasterImage{2, 3, rgb, {}, false}).value();
  const ImageId smooth = doc.add_image(RasterImage{3, 2, rgb, {}, true}).value();
  // No two of the five calls were answered with an existing image.
  EXPECT_EQ((std::set<ImageId>{masked, opaque, tall, smooth, packed}).size(), 5u);
  EXPECT_EQ(doc.add_image(RasterImage{2, 3, rgb, {}, false}).value(), tall);
  ContentStream c;
  c.draw_image(masked);
  c.draw_image(opaque);
  c.draw_image(packed);
  ASSERT_TRUE(doc.add_page(100, 100, c, {}).ok());
  const auto bytes = finish_pdf_document(std::move(doc)).value();
  auto pdf = read_pdf(bytes);
  EXPECT_FALSE(pdf->getRoot().hasKey("/OCProperties"));
  EXPECT_FALSE(pdf->getRoot().hasKey("/PageMode"));
  QPDFObjectHandle first_page = pdf->getAllPages().at(0);
  QPDFObjectHandle xobjects = first_page.getKey("/Resources").getKey("/XObject");
  // The tall and smooth images were added but not drawn, so the page does not list them.
  EXPECT_EQ(xobjects.getKeys(), (std::set<std::string>{fmt::format("/Im{}", masked), fmt::format("/Im{}", opaque),
                                                        fmt::format("/Im{}", packed)}));
  // Works for the colour plane and the mask alike, but expects 3 x 2 pixels, so the packed image
  // is checked separately.
  auto check_plane = [](QPDFObjectHandle s, const char* space, const std::vector<std::uint8_t>& data) {
    QPDFObjectHandle d = s.getDict();
    EXPECT_EQ(d.getKey("/Type").getName(), "/XObject");
    EXPECT_EQ(d.getKey("/Subtype").getName(), "/Image");
    EXPECT_EQ(d.getKey("/Width").getIntValue(), 3);
    EXPECT_EQ(d.getKey("/Height").getIntValue(), 2);
    EXPECT_EQ(d.getKey("/ColorSpace").getName(), space);
    EXPECT_EQ(d.getKey("/BitsPerComponent").getIntValue(), 8);
    EXPECT_EQ(d.getKey("/Filter").getName(), "/FlateDecode");
    EXPECT_EQ(stream_text(s), std::string(data.begin(), data.end()));
    // The stored stream is one zlib stream at level 6 (its header says so)
    // with nothing after it.
    auto raw = s.getRawStreamData();
    ASSERT_GE(raw->getSize(), 2u);
    EXPECT_EQ(raw->getBuffer()[0], 0x78);
    EXPECT_EQ(raw->getBuffer()[1], 0x9C);
    // The 16 spare bytes give a stream that decodes to too much data some room, so it shows up as
    // a wrong size.
    std::vector<Bytef> plain(data.size() + 16);
    uLongf plain_size = plain.size();
    uLong raw_size = raw->getSize();
    // uncompress2 writes the number of input bytes it consumed back to raw_size. If that equals
    // the stored size, nothing follows the zlib stream.
    EXPECT_EQ(uncompress2(plain.data(), &plain_size, raw->getBuffer(), &raw_size), Z_OK);
    EXPECT_EQ(plain_size, data.size());
    EXPECT_EQ(raw_size, raw->getSize());
  };
  QPDFObjectHandle with_mask = xobjects.getKey(fmt::format("/Im{}", masked));
  check_plane(with_mask, "/DeviceRGB", rgb);
  EXPECT_TRUE(with_mask.getDict().getKey("/Interpolate").getBoolValue());
  // The mask is an image of its own, with the same size as the colours but one gray channel.
  check_plane(with_mask.getDict().getKey("/SMask"), "/DeviceGray", alpha);
  // The flag is passed on to the mask, so colours and edges are smoothed alike.
  EXPECT_TRUE(with_mask.getDict().getKey("/SMask").getDict().getKey("/Interpolate").getBoolValue());
  QPDFObjectHandle plain = xobjects.getKey(fmt::format("/Im{}", opaque));
  check_plane(plain, "/DeviceRGB", rgb);
  EXPECT_FALSE(plain.getDict().hasKey("/SMask"));
  // A flag that is off leaves the key out instead of writing false.
  EXPECT_FALSE(plain.getDict().hasKey("/Interpolate"));
  QPDFObjectHandle given_packed = xobjects.getKey(fmt::format("/Im{}", packed));
  EXPECT_EQ(stream_text(given_packed), "\x0A\x14\x1E");
  auto raw = given_packed.getRawStreamData();
  EXPECT_EQ(std::vector<std::uint8_t>(raw->getBuffer(), raw->getBuffer() + raw->getSize()), zlib);
  EXPECT_EQ(given_packed.getDict().getKey("/Width").getIntValue(), 1);
  EXPECT_FALSE(given_packed.getDict().hasKey("/SMask"));
  EXPECT_FALSE(given_packed.getDict().hasKey("/Interpolate"));
}

TEST(PdfDocument, RefusesImagesWhosePixelsDoNotMatchTheirSize) {
  const std::vector<std::uint8_t> rgb(12, 9), alpha(4, 1), short_alpha(3, 1);
  // 12 colour bytes fit 2 x 2 pixels. 2 x 1 would need 6 and 2 x 3 would need 18, and the short
  // alpha has 3 bytes where 4 are needed.
  struct Case {
    RasterImage image;
    const char* what;
  } cases[] = {{{0, 4, rgb, {}, false}, "zero width"},
               {{4, 0, rgb, {}, false}, "zero height"},
               {{2, 1, rgb, {}, false}, "too many colour bytes"},
               {{2, 3, rgb, {}, false}, "too few colour bytes"},
               {{2, 2, rgb, short_alpha, false}, "short alpha"}};
  for (const Case& k : cases) {
    PdfDocument doc = create_pdf_document({}, vorn_info());
    auto r = doc.add_image(k.image);
    ASSERT_FALSE(r.ok()) << k.what;
    EXPECT_EQ(r.error().message, "PDF export failed internally: an image's pixel data does not match its size") << k.what;
  }
  PdfDocument doc = create_pdf_document({}, vorn_info());
  // The same colours with the right size and a full alpha plane are accepted, so the refusals
  // above are due to the mismatch.
  EXPECT_TRUE(doc.add_image(RasterImage{2, 2, rgb, alpha, false}).ok());
  // A size left unset is zero.
  const std::vector<std::uint8_t> one_pixel(3, 9);
  RasterImage no_width, no_height;
  no_width.height = 1;
  no_width.rgb = one_pixel;
  no_height.width = 1;
  no_height.rgb = one_pixel;
  EXPECT_FALSE(doc.add_image(no_width).ok());
  EXPECT_FALSE(doc.add_image(no_height).ok());

  // Images given as zlib streams: found again by their hash, refused without pixels.
  const std::vector<std::uint8_t> zlib{0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01};
  const DeflatedImage deflated{1, 1, zlib, {}, false, {5, 6}};
  const ImageId id = doc.add_deflated_image(deflated).value();
  DeflatedImage again = deflated;
  again.width = 7;  // the hash alone identifies the image
  // The known hash is answered with the existing id although the width differs, so callers must
  // give different images different hashes.
  EXPECT_EQ(doc.add_deflated_image(again).value(), id);
  DeflatedImage packed_no_width, packed_no_height;
  packed_no_width.height = 1;
  packed_no_width.rgb_zlib = zlib;
  // The refused images need hashes of their own; with {5, 6} they would be found as the image
  // already stored.
  packed_no_width.hash = {11};
  packed_no_height.width = 1;
  packed_no_height.rgb_zlib = zlib;
  packed_no_height.hash = {12};
  for (DeflatedImage bad : {DeflatedImage{0, 1, zlib, {}, false, {1}}, DeflatedImage{1, 0, zlib, {}, false, {2}},
                            DeflatedImage{1, 1, {}, {}, false, {3}}, packed_no_width, packed_no_height}) {
    auto r = doc.add_deflated_image(bad);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "PDF export failed internally: an image has no pixel data");
  }
}

}  // namespace
}  // namespace vorn::pdf
