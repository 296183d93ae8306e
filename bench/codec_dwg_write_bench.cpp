// Writing a codec document of 1,000,000 entities (lines, circles, arcs, texts
// and lightweight polylines) as a DWG file: AC1015 on one thread, AC1018 on
// one thread and on eight (record encoding on parallel chunks, then the
// LZ77-compressed pages). Arguments: release (15 or 18), threads.
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cstdint>
#include <optional>

#include "codec_document_maker.h"
#include "document/cad_document.h"
#include "io/dwg/dwg_writer.h"

namespace {

constexpr std::int64_t kDwgEntities = 1'000'000;

kestrand::CadDocument& large_dwg_document() {
  static kestrand::CadDocument doc = make_mixed_codec_document(kDwgEntities);
  return doc;
}

void BM_WriteDwg(benchmark::State& state) {
  kestrand::CadDocument& doc = large_dwg_document();
  doc.version = state.range(0) == 15 ? kestrand::DwgVersion::AC1015 : kestrand::DwgVersion::AC1018;
  std::optional<tbb::global_control> limit;
  if (state.range(1) > 0) {
    limit.emplace(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(state.range(1)));
  }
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
BENCHMARK(BM_WriteDwg)
    ->ArgNames({"release", "threads"})
    ->Args({15, 1})
    ->Args({18, 1})
    ->Args({18, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
