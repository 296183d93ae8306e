// Writing a codec document of 1,000,000 entities (lines, circles, arcs, texts
// and lightweight polylines) as an AC1018 DWG file: record encoding on
// parallel chunks, then the LZ77-compressed pages.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "document/cad_document.h"
#include "io/dwg/dwg_writer.h"

namespace {

constexpr std::int64_t kDwgEntities = 1'000'000;

const kestrand::CadDocument& large_dwg_document() {
  static const kestrand::CadDocument doc = [] {
    kestrand::CadDocument d = kestrand::new_document();
    d.version = kestrand::DwgVersion::AC1018;
    d.entities.reserve(kDwgEntities);
    for (std::int64_t i = 0; i < kDwgEntities; ++i) {
      const double x = static_cast<double>(i % 1000) * 1.25;
      const double y = static_cast<double>(i / 1000) * 0.75;
      switch (i % 5) {
        case 0: {
          kestrand::Line line;
          line.start = {x, y, 0.0};
          line.end = {x + 1.0, y + 0.5, 0.0};
          (void)d.add_entity(kestrand::CadEntity(line));
          break;
        }
        case 1: {
          kestrand::Circle circle;
          circle.center = {x, y, 0.0};
          circle.radius = 0.3;
          (void)d.add_entity(kestrand::CadEntity(circle));
          break;
        }
        case 2: {
          kestrand::Arc arc;
          arc.center = {x, y, 0.0};
          arc.radius = 0.4;
          (void)d.add_entity(kestrand::CadEntity(arc));
          break;
        }
        case 3: {
          kestrand::Text text;
          text.insertion_point = {x, y, 0.0};
          text.text = "Label " + std::to_string(i);
          (void)d.add_entity(kestrand::CadEntity(text));
          break;
        }
        default: {
          kestrand::LwPolyline polyline;
          polyline.vertices = {{x, y}, {x + 1.0, y}, {x + 1.0, y + 0.5}, {x, y + 0.5}};
          polyline.closed = true;
          (void)d.add_entity(kestrand::CadEntity(polyline));
          break;
        }
      }
    }
    return d;
  }();
  return doc;
}

void BM_WriteDwgAc1018(benchmark::State& state) {
  const kestrand::CadDocument& doc = large_dwg_document();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto written = kestrand::write_dwg_file(doc);
    if (!written.ok()) {
      state.SkipWithError(written.error().message().c_str());
      return;
    }
    bytes = written.value().size();
    benchmark::DoNotOptimize(written.value().data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * kDwgEntities);
}
BENCHMARK(BM_WriteDwgAc1018)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
