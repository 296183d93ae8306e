// Whole plots from a drawing: each run builds the sheet's scene and writes the
// file. Two drawings: 100,000 lines on 16 layers, and about 2,500 multi-line
// texts of Hangul and Latin (NanumGothic and DejaVu Sans).
#include <benchmark/benchmark.h>

#include <string>

#include "vorn/io/open.h"
#include "vorn/plot/plot_output.h"

namespace {

using namespace vorn;

// Generates DXF texts, imports them into drawings and times how long a sheet takes to become a
// file or a raster. A common helper writes the header and tables, and the two drawing builders add
// their entities and close the file. The line drawing is built once and shared, while the text
// drawing is built for each requested size. Most benchmarks go through one timing loop that
// differs by drawing and plot settings, and the raster one has its own loop.
doc::Drawing import(const std::string& dxf) {
  auto opened = io::import_dxf(std::span(reinterpret_cast<const std::uint8_t*>(dxf.data()), dxf.size()));
  // A failed import gives a default-constructed drawing instead of an error.
  if (!opened.ok()) return {};
  return std::move(opened).value();
}

// Stops inside the open ENTITIES section, so the caller must append its entities and then the
// ENDSEC and EOF groups. Units value 4 stands for millimetres in DXF.
std::string header_and_tables(int layers, const char* font) {
  std::string dxf = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n";
  dxf += "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n";
  for (int i = 0; i < layers; ++i)
    dxf += "0\nLAYER\n2\nL" + std::to_string(i) + "\n70\n0\n62\n" + std::to_string(1 + i % 7) + "\n6\nCONTINUOUS\n";
  dxf += "0\nENDTAB\n0\nTABLE\n2\nSTYLE\n0\nSTYLE\n2\nSTANDARD\n70\n0\n40\n0\n41\n1\n3\n";
  // Fills the value of the group 3 that ends the previous piece. Codes and values alternate by
  // line, so the pieces must join exactly here.
  dxf += font;
  dxf += "\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  return dxf;
}

const doc::Drawing& line_drawing() {
  static const doc::Drawing drawing = [] {
    std::string dxf = header_and_tables(16, "DejaVuSans.ttf");
    for (std::int64_t i = 0; i < 100000; ++i) {
      const double x = static_cast<double>(i * 7919 % 8000) * 0.1, y = static_cast<double>(i * 104729 % 5800) * 0.1;
      dxf += "0\nLINE\n8\nL" + std::to_string(i % 16) + "\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) +
             "\n11\n" + std::to_string(x + 3.7) + "\n21\n" + std::to_string(y + 1.3) + "\n";
    }
    dxf += "0\nENDSEC\n0\nEOF\n";
    return import(dxf);
  }();
  return drawing;
}

doc::Drawing make_text_drawing(int texts) {
  {
    std::string dxf = header_and_tables(4, "NanumGothic.ttf");
    std::string hangul;
    for (int i = 0; i < 20; ++i) {
      // Steps through the Hangul syllables, which begin at AC00 hex and number 11172. The
      // remainder keeps the code inside that block.
      const char32_t c = static_cast<char32_t>(0xAC00 + (i * 397) % 11172);
      // These code points take three bytes in UTF-8: AC00 becomes EA B0 80. DXF text is UTF-8 from
      // the AC1021 version named in the header, so the bytes can be written as they are.
      hangul += static_cast<char>(0xE0 | (c >> 12));
      hangul += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      hangul += static_cast<char>(0x80 | (c & 0x3F));
    }
    for (int t = 0; t < texts; ++t) {
      // Fifty texts to a row, with integer division giving the row: text 51 lies at (26.4, 21.5).
      const double x = 10 + (t % 50) * 16.4, y = 10 + (t / 50) * 11.5;
      dxf += "0\nMTEXT\n8\nL" + std::to_string(t % 4) + "\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) +
             "\n40\n0.8\n41\n20\n1\n" + hangul + "\\PSurvey point " + std::to_string(t) + " elevation level\n";
    }
    dxf += "0\nENDSEC\n0\nEOF\n";
    return import(dxf);
  }
}

plot::PlotSettings settings_for(const doc::Drawing& d, plot::PlotFormat format) {
  plot::PlotSettings s = plot::default_plot_settings(d);
  s.format = format;
  return s;
}

void run(benchmark::State& state, const doc::Drawing& d, const plot::PlotSettings& s) {
  std::size_t size = 0;
  for (auto _ : state) {
    auto bytes = plot::plot_sheet_to_file(s, d);
    if (!bytes.ok()) {
      state.SkipWithError(bytes.error().text.c_str());
      // Returns at once, so a failed plot reports no file size.
      return;
    }
    size = bytes->size();
  }
  state.counters["file_bytes"] = static_cast<double>(size);
}

// The drawing is built while the arguments are evaluated, before the timed loop, and later calls
// reuse it.
void BM_LineDrawingToPdf(benchmark::State& state) { run(state, line_drawing(), settings_for(line_drawing(), plot::PlotFormat::Pdf)); }
void BM_LineDrawingToSvg(benchmark::State& state) { run(state, line_drawing(), settings_for(line_drawing(), plot::PlotFormat::Svg)); }
void BM_LineDrawingToWmf(benchmark::State& state) { run(state, line_drawing(), settings_for(line_drawing(), plot::PlotFormat::Wmf)); }
void BM_LineDrawingToEps(benchmark::State& state) { run(state, line_drawing(), settings_for(line_drawing(), plot::PlotFormat::Eps)); }

// A 1016 × 762 mm paper at 100 dpi: a 4000 × 3000 raster.
void BM_LineDrawingToPng4000x3000(benchmark::State& state) {
  plot::PlotSettings s = settings_for(line_drawing(), plot::PlotFormat::Png);
  s.paper_name = "custom";
  // At 25.4 mm to the inch and 100 dpi, 762 mm makes 3000 pixels and 1016 mm makes 4000.
  s.paper_width_mm = 762;
  s.paper_height_mm = 1016;
  s.raster_dpi = 100;
  run(state, line_drawing(), s);
}

// The same sheet painted into its 4000 × 3000 raster, without the PNG encoding.
void BM_LineDrawingRaster4000x3000(benchmark::State& state) {
  plot::PlotSettings s = settings_for(line_drawing(), plot::PlotFormat::Png);
  s.paper_name = "custom";
  s.paper_width_mm = 762;
  s.paper_height_mm = 1016;
  // The paper is resolved once, outside the loop, so the passes time the painting alone.
  plot::PlotOptions options = plot::resolve_plot_paper(s);
  for (auto _ : state) {
    auto raster = plot::render_sheet_raster(line_drawing(), std::nullopt, options, 100);
    // A width of 4000 pixels belongs to the 1016 mm side, which is entered above as the height.
    if (!raster.ok() || raster->width != 4000) {
      state.SkipWithError("the raster was not painted at 4000 x 3000");
      return;
    }
  }
}

// state.range(0) multi-line texts.
void BM_TextDrawingToPdf(benchmark::State& state) {
  // Built anew each time the library calls this function, but outside the timed loop.
  const doc::Drawing drawing = make_text_drawing(static_cast<int>(state.range(0)));
  run(state, drawing, settings_for(drawing, plot::PlotFormat::Pdf));
}

BENCHMARK(BM_LineDrawingToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LineDrawingToSvg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LineDrawingToWmf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LineDrawingToEps)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LineDrawingToPng4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LineDrawingRaster4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextDrawingToPdf)->Arg(250)->Arg(2500)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
