// Whole DXF import of a generated drawing: layers, linetypes, a few blocks,
// and many lines, polylines, circles, texts and block references.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vorn/io/open.h"

namespace {

std::vector<std::uint8_t> make_drawing(int entities) {
  std::string s;
  s.reserve(static_cast<std::size_t>(entities) * 160 + 4096);
  auto tag = [&](int code, const std::string& value) {
    s += std::to_string(code);
    s += '\n';
    s += value;
    s += '\n';
  };
  tag(0, "SECTION");
  tag(2, "HEADER");
  tag(9, "$ACADVER");
  tag(1, "AC1015");
  tag(9, "$HANDSEED");
  tag(5, "FFFFFF");
  tag(0, "ENDSEC");
  tag(0, "SECTION");
  tag(2, "TABLES");
  tag(0, "TABLE");
  tag(2, "LAYER");
  for (int i = 0; i < 20; ++i) {
    tag(0, "LAYER");
    tag(2, "Layer" + std::to_string(i));
    tag(70, "0");
    tag(62, std::to_string(1 + i % 7));
    tag(6, "Continuous");
  }
  tag(0, "ENDTAB");
  tag(0, "ENDSEC");
  tag(0, "SECTION");
  tag(2, "BLOCKS");
  for (int b = 0; b < 10; ++b) {
    tag(0, "BLOCK");
    tag(2, "B" + std::to_string(b));
    tag(70, "0");
    tag(10, "0.0");
    tag(20, "0.0");
    tag(30, "0.0");
    for (int k = 0; k < 4; ++k) {
      tag(0, "LINE");
      tag(8, "0");
      tag(10, std::to_string(k));
      tag(20, "0.0");
      tag(11, std::to_string(k + 1));
      tag(21, "1.0");
    }
    tag(0, "ENDBLK");
  }
  tag(0, "ENDSEC");
  tag(0, "SECTION");
  tag(2, "ENTITIES");
  char hex[32];
  for (int i = 0; i < entities; ++i) {
    std::snprintf(hex, sizeof hex, "%X", 0x1000 + i);
    const std::string layer = "Layer" + std::to_string(i % 20);
    const std::string x = std::to_string(i * 0.5), y = std::to_string((i % 1000) * 0.25);
    switch (i % 5) {
      case 0:
        tag(0, "LINE");
        tag(5, hex);
        tag(8, layer);
        tag(10, x);
        tag(20, y);
        tag(30, "0.0");
        tag(11, x);
        tag(21, "100.0");
        tag(31, "0.0");
        break;
      case 1:
        tag(0, "LWPOLYLINE");
        tag(5, hex);
        tag(8, layer);
        tag(90, "4");
        tag(70, "1");
        for (int k = 0; k < 4; ++k) {
          tag(10, std::to_string(i + k));
          tag(20, std::to_string(k * 2));
        }
        break;
      case 2:
        tag(0, "CIRCLE");
        tag(5, hex);
        tag(8, layer);
        tag(10, x);
        tag(20, y);
        tag(40, "2.5");
        break;
      case 3:
        tag(0, "TEXT");
        tag(5, hex);
        tag(8, layer);
        tag(10, x);
        tag(20, y);
        tag(40, "2.5");
        tag(1, "Room " + std::to_string(i));
        break;
      default:
        tag(0, "INSERT");
        tag(5, hex);
        tag(8, layer);
        tag(2, "B" + std::to_string(i % 10));
        tag(10, x);
        tag(20, y);
        break;
    }
  }
  tag(0, "ENDSEC");
  tag(0, "EOF");
  return {s.begin(), s.end()};
}

void BM_ImportDxf(benchmark::State& state) {
  const auto data = make_drawing(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto r = vorn::io::import_dxf(data);
    if (!r.ok()) state.SkipWithError("import failed");
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
  state.counters["entities"] = static_cast<double>(state.range(0));
  state.counters["MB"] = static_cast<double>(data.size()) / 1e6;
}
BENCHMARK(BM_ImportDxf)->Arg(200'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
