// Writing a codec document of 1,000,000 entities (lines, circles, arcs, texts
// and lightweight polylines) as text DXF and as binary DXF.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "document/cad_document.h"
#include "io/dxf/writer/document_writer.h"

namespace {

constexpr std::int64_t kEntities = 1'000'000;

const kestrand::CadDocument& large_document() {
  static const kestrand::CadDocument doc = [] {
    kestrand::CadDocument d = kestrand::new_document();
    d.entities.reserve(kEntities);
    for (std::int64_t i = 0; i < kEntities; ++i) {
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

void write_document(benchmark::State& state, bool binary) {
  const kestrand::CadDocument& doc = large_document();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto output = kestrand::write_dxf_document({&doc, 255, binary});
    if (!output.ok()) {
      state.SkipWithError(output.error().message().c_str());
      return;
    }
    bytes = output->bytes.size();
    benchmark::DoNotOptimize(output->bytes.data());
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
}

void write_text_dxf(benchmark::State& state) { write_document(state, false); }
void write_binary_dxf(benchmark::State& state) { write_document(state, true); }
BENCHMARK(write_text_dxf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(write_binary_dxf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
