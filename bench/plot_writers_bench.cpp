// Plot writers on two sheets: about 2,500 multi-line texts of Hangul and Latin
// (100,000 glyphs kept as references, as plot scenes keep them: fonts embedded
// as subsets in PDF, Type 3 fonts in EPS, text records or filled outlines in
// WMF, filled outlines in SVG) and 100,000 lines on 16 layers. Also the PNG
// encoder on a 4000×3000 raster.
#include <benchmark/benchmark.h>
#include <hb.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "vorn/doc/drawing.h"
#include "vorn/image_codecs/png.h"
#include "vorn/pdf/document.h"
#include "vorn/plot/eps.h"
#include "vorn/plot/pdf_page.h"
#include "vorn/plot/svg_writer.h"
#include "vorn/plot/wmf.h"

namespace {

using namespace vorn;

// Times the plot writers and the PNG encoder on generated input. base_sheet supplies the paper,
// text_sheet and line_sheet fill its scene, and every benchmark prepares its input before the
// timed loop, then encodes that same input on each pass. The PDF runs also need a drawing with
// enough layers for the layer indices in the scene. The output size of the last pass is reported
// as a counter. The text runs read two installed fonts and are skipped with an error when either
// cannot be opened.
render::SharedFontData load(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  return std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                           std::istreambuf_iterator<char>());
}

// Looks up each character on its own, without shaping, so the result has exactly one id per
// character and text_sheet can index ids and characters alike.
std::vector<std::uint16_t> glyph_ids(const std::vector<std::uint8_t>& font, std::u32string_view text) {
  // The blob borrows the font's bytes instead of copying them, so the vector must outlive it; all
  // three HarfBuzz objects are released before the function returns.
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(font.data()), static_cast<unsigned>(font.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* hb = hb_font_create(face);
  std::vector<std::uint16_t> out;
  for (char32_t c : text) {
    hb_codepoint_t g = 0;
    // A character the font lacks yields 0, the missing-glyph id, and still gets an entry, which
    // keeps ids and text aligned.
    hb_font_get_nominal_glyph(hb, c, &g);
    out.push_back(static_cast<std::uint16_t>(g));
  }
  hb_font_destroy(hb);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return out;
}

plot::SheetPlot base_sheet() {
  plot::SheetPlot p;
  p.paper_width = 841;  // A1 landscape, millimetres, 1:1
  p.paper_height = 594;
  // Points per millimetre: the 841 mm width comes to about 2,384 points.
  p.placement.factor = 72.0 / 25.4;
  return p;
}

// 2,500 texts of 40 characters (half Hangul syllables, half Latin), 50 per row.
plot::SheetPlot text_sheet(const render::SharedFontData& hangul, const render::SharedFontData& latin) {
  plot::SheetPlot p = base_sheet();
  render::Scene& s = p.scene;
  std::u32string hangul_text, latin_text = U"Survey point elevation level 0123456789 ";
  // Steps of 397 give 20 different syllables: U+AC00, U+AD8D and so on up to U+C977.
  for (int i = 0; i < 20; ++i) hangul_text += static_cast<char32_t>(0xAC00 + (i * 397) % 11172);
  const auto hangul_ids = glyph_ids(*hangul, hangul_text);
  const auto latin_ids = glyph_ids(*latin, latin_text);
  for (int t = 0; t < 2500; ++t) {
    // The grid stays on the paper: text 49 starts at x = 813.6 and its last glyph ends at 829.6 of
    // 841, and the bottom row ends at y = 575.5 of 594.
    const double x0 = 10 + (t % 50) * 16.4, y0 = 10 + (t / 50) * 11.5;
    for (int g = 0; g < 40; ++g) {
      const bool is_hangul = g < 20;
      render::SceneGlyph glyph;
      glyph.face = is_hangul ? hangul : latin;
      // Adding t rotates the Hangul line by one syllable per text, so neighbouring texts differ;
      // the Latin line is the same in every text.
      glyph.code = is_hangul ? hangul_ids[(g + t) % 20] : latin_ids[g % 20];
      glyph.origin = {x0 + (g % 20) * 0.8, y0 + (is_hangul ? 0 : 1.2)};
      glyph.x_axis = {0.8, 0};
      glyph.y_axis = {0, 0.8};
      // Takes the character at the same index that picked the glyph id; change both expressions
      // together.
      glyph.style_flags = is_hangul ? hangul_text[(g + t) % 20] : latin_text[g % 20];
      glyph.fill_min = glyph.origin;
      glyph.fill_max = glyph.origin + render::Vec2{0.8, 0.8};
      // The index of the item pushed just below, so it must be read before that push.
      glyph.item = static_cast<std::uint32_t>(s.items.size());
      s.glyphs.push_back(glyph);
      // The glyph's fill item stays empty until a writer that fills glyphs places it.
      render::SceneItem item;
      item.kind = render::SceneItemKind::Triangles;
      item.first = 0;
      item.count = 0;
      s.items.push_back(item);
      s.bounds.add(glyph.fill_min);
      s.bounds.add(glyph.fill_max);
      // Runs parallel to items, one layer index for each; all 40 glyphs of a text share a layer.
      s.item_layers.push_back(static_cast<std::uint32_t>(t % 4));
    }
  }
  return p;
}

plot::SheetPlot line_sheet() {
  plot::SheetPlot p = base_sheet();
  render::Scene& s = p.scene;
  s.points.reserve(200000);
  // The counter is 64-bit because i * 104729 passes 10 billion near the end, beyond 32 bits.
  for (std::int64_t i = 0; i < 100000; ++i) {
    // Scatters the starts over the sheet in a repeatable way: i = 1 gives x = 791.9 and y = 32.9.
    // The largest end point is (803.6, 581.2), still on the paper.
    const double x = static_cast<double>(i * 7919 % 8000) * 0.1, y = static_cast<double>(i * 104729 % 5800) * 0.1;
    s.points.push_back({x, y});
    s.points.push_back({x + 3.7, y + 1.3});
    render::SceneItem item;
    // Line i owns points 2i and 2i + 1, so the two pushes above must stay paired with one item.
    item.first = static_cast<std::uint32_t>(2 * i);
    item.count = 2;
    item.rgb = {static_cast<std::uint8_t>(i % 7 * 40), 0, 0};
    item.lineweight = (i % 3) * 0.25f;
    s.items.push_back(item);
    s.item_layers.push_back(static_cast<std::uint32_t>(i % 16));
  }
  for (const auto& pt : s.points) s.bounds.add(pt);
  return p;
}

// Callers pass a count that covers the scene's layer indices: 4 for t % 4 in text_sheet, 16 for i
// % 16 in line_sheet.
doc::Drawing drawing_with_layers(int n) {
  doc::Drawing d;
  std::vector<doc::Layer> layers;
  for (int i = 0; i < n; ++i) layers.push_back(doc::Layer::named("Layer " + std::to_string(i)));
  d.layers = doc::NameTable<doc::Layer>(std::move(layers));
  return d;
}

// Runs the whole path from an empty document to finished bytes, so document creation and layer
// groups are timed too. A size of 0 means that painting or finishing failed.
std::size_t sheet_to_pdf(const plot::SheetPlot& sheet, const doc::Drawing& drawing) {
  pdf::DocumentInfo info;
  info.creator = info.producer = "Vorn";
  auto document = pdf::create_pdf_document({}, info);
  plot::LayerGroupMap groups;
  // Must come before painting, which takes the groups filled here.
  plot::write_pdf_layer_groups(groups, document, drawing, sheet.scene.item_layers);
  plot::PdfPaintContext ctx;
  if (!plot::paint_pdf_page(document, sheet, groups, ctx).ok()) return 0;
  auto bytes = pdf::finish_pdf_document(std::move(document));
  return bytes.ok() ? bytes->size() : 0;
}

void BM_TextHeavySheetToPdf(benchmark::State& state) {
  auto hangul = load("/usr/share/fonts/truetype/nanum/NanumGothic.ttf");
  auto latin = load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (!hangul || !latin) {
    state.SkipWithError("NanumGothic.ttf (fonts-nanum) or DejaVuSans.ttf is not installed");
    // Leaving here matters: text_sheet dereferences both fonts.
    return;
  }
  const auto sheet = text_sheet(hangul, latin);
  const auto drawing = drawing_with_layers(4);
  std::size_t size = 0;
  for (auto _ : state) size = sheet_to_pdf(sheet, drawing);
  state.counters["pdf_bytes"] = static_cast<double>(size);
  state.counters["glyphs"] = static_cast<double>(sheet.scene.glyphs.size());
}
BENCHMARK(BM_TextHeavySheetToPdf)->Unit(benchmark::kMillisecond);

// The text-heavy sheet through the writers that do not embed fonts.
void text_sheet_to(benchmark::State& state, int format) {
  auto hangul = load("/usr/share/fonts/truetype/nanum/NanumGothic.ttf");
  auto latin = load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (!hangul || !latin) {
    state.SkipWithError("NanumGothic.ttf (fonts-nanum) or DejaVuSans.ttf is not installed");
    return;
  }
  const auto sheet = text_sheet(hangul, latin);
  std::size_t size = 0;
  for (auto _ : state) {
    // 0 selects EPS and 1 WMF; the SVG benchmark passes 2, which lands in the default case.
    switch (format) {
      case 0: size = plot::write_eps(sheet).value().size(); break;
      case 1: size = plot::write_wmf_sheet(sheet).value().size(); break;
      default: size = plot::write_svg(sheet.scene, std::nullopt, std::nullopt).size(); break;
    }
  }
  state.counters["file_bytes"] = static_cast<double>(size);
}
void BM_TextHeavySheetToEps(benchmark::State& state) { text_sheet_to(state, 0); }
void BM_TextHeavySheetToWmf(benchmark::State& state) { text_sheet_to(state, 1); }
void BM_TextHeavySheetToSvg(benchmark::State& state) { text_sheet_to(state, 2); }
BENCHMARK(BM_TextHeavySheetToEps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextHeavySheetToWmf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextHeavySheetToSvg)->Unit(benchmark::kMillisecond);

void BM_LineSheetToPdf(benchmark::State& state) {
  const auto sheet = line_sheet();
  const auto drawing = drawing_with_layers(16);
  std::size_t size = 0;
  for (auto _ : state) size = sheet_to_pdf(sheet, drawing);
  state.counters["pdf_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_LineSheetToPdf)->Unit(benchmark::kMillisecond);

void BM_LineSheetToSvg(benchmark::State& state) {
  const auto sheet = line_sheet();
  std::size_t size = 0;
  for (auto _ : state) size = plot::write_svg(sheet.scene, std::nullopt, std::nullopt).size();
  state.counters["svg_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_LineSheetToSvg)->Unit(benchmark::kMillisecond);

void BM_LineSheetToWmf(benchmark::State& state) {
  const auto sheet = line_sheet();
  std::size_t size = 0;
  for (auto _ : state) size = plot::write_wmf_sheet(sheet).value().size();
  state.counters["wmf_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_LineSheetToWmf)->Unit(benchmark::kMillisecond);

void BM_EncodePng(benchmark::State& state) {
  const std::uint32_t w = 4000, h = 3000;
  std::vector<std::uint8_t> px(std::size_t{w} * h * 4);
  // A gradient that steps every 16 columns and 8 rows, with channels 60 apart: the first pixel is
  // 0, 60, 120, 180. Larger sums wrap at 256, so the red of the last pixel is 249 + 374 = 623,
  // stored as 111.
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>((i / 4 % w) / 16 + (i / 4 / w) / 8 + (i % 4) * 60);
  auto image = image_codecs::Image::create(w, h, image_codecs::ColorModel::Rgba, image_codecs::SampleType::U8, px).value();
  image_codecs::EncoderOptions options;
  options.threads = static_cast<unsigned>(state.range(0));
  std::size_t size = 0;
  for (auto _ : state) size = image_codecs::encode_png(image, options).value().size();
  state.counters["png_bytes"] = static_cast<double>(size);
}
// The argument is the encoder's thread count. Wall time is used because the main thread's CPU time
// would leave out work done on other threads.
BENCHMARK(BM_EncodePng)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
