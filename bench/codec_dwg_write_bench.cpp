// Writing a codec document of 1,000,000 entities (lines, circles, arcs, texts
// and lightweight polylines) as an AC1018 DWG file: record encoding on
// parallel chunks, then the LZ77-compressed pages.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "codec_document_maker.h"
#include "document/cad_document.h"
#include "io/dwg/dwg_writer.h"

namespace {

constexpr std::int64_t kDwgEntities = 1'000'000;

const kestrand::CadDocument& large_dwg_document() {
  static const kestrand::CadDocument doc = [] {
    kestrand::CadDocument d = make_mixed_codec_document(kDwgEntities);
    d.version = kestrand::DwgVersion::AC1018;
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
