// Whole DXF import of generated drawings: the plain one (layers, linetypes, a
// few blocks and many lines, polylines, circles, texts and block references)
// the mixed one (adds arcs, MTEXT, hatches and dimensions) and the full one
// (every record with its handle, owner and subclass markers), on one thread
// and on all cores.
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "dxf_drawing_maker.h"
#include "vorn/io/open.h"

namespace {

void run_import(benchmark::State& state, vorn::bench::DxfDrawingForm form) {
  const auto data = vorn::bench::make_dxf_drawing(static_cast<int>(state.range(0)), form);
  std::optional<tbb::global_control> limit;
  if (state.range(1) > 0) {
    limit.emplace(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(state.range(1)));
  }
  for (auto _ : state) {
    auto r = vorn::io::import_dxf(data);
    if (!r.ok()) state.SkipWithError("import failed");
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
  state.counters["entities"] = static_cast<double>(state.range(0));
  state.counters["MB"] = static_cast<double>(data.size()) / 1e6;
}

// Arguments: entities, threads (0: all cores).
void BM_ImportDxf(benchmark::State& state) { run_import(state, vorn::bench::DxfDrawingForm::plain); }
BENCHMARK(BM_ImportDxf)
    ->Args({200'000, 0})
    ->Args({1'000'000, 1})
    ->Args({1'000'000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ImportMixedDxf(benchmark::State& state) { run_import(state, vorn::bench::DxfDrawingForm::mixed); }
BENCHMARK(BM_ImportMixedDxf)->Args({300'000, 1})->Args({300'000, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

// The full form at the size of a 148 MB drawing.
void BM_ImportFullDxf(benchmark::State& state) { run_import(state, vorn::bench::DxfDrawingForm::full); }
BENCHMARK(BM_ImportFullDxf)->Args({840'000, 1})->Args({840'000, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
