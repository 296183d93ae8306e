// The codec's DXF reader on the generated plain drawing (layers, a few blocks
// and lines, polylines, circles, texts and block references), the same text
// the viewer's import benchmark reads; one thread and all cores.
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "dxf_drawing_maker.h"
#include "kestrand/io/dxf/dxf_reader.h"

namespace {

void BM_CodecReadDxf(benchmark::State& state) {
  const auto data = vorn::bench::make_dxf_drawing(static_cast<int>(state.range(0)), vorn::bench::DxfDrawingForm::plain);
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  std::optional<tbb::global_control> limit;
  if (state.range(1) > 0) {
    limit.emplace(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(state.range(1)));
  }
  for (auto _ : state) {
    auto stream = kestrand::open_dxf_pair_stream(text);
    if (!stream.ok()) {
      state.SkipWithError("no pair stream");
      break;
    }
    kestrand::DxfReadRequest request;
    request.stream = std::move(stream).value();
    auto document = kestrand::read_dxf_document(std::move(request));
    if (!document.ok()) {
      state.SkipWithError("read failed");
      break;
    }
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
  state.counters["entities"] = static_cast<double>(state.range(0));
  state.counters["MB"] = static_cast<double>(data.size()) / 1e6;
}
// Arguments: entities, threads (0: all cores).
BENCHMARK(BM_CodecReadDxf)->Args({1'000'000, 1})->Args({1'000'000, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

// The pair stream alone over the same drawing: lines split, codes read,
// values typed (most of them plain decimals) and pairs handed out.
void BM_CodecDxfPairs(benchmark::State& state) {
  const auto data = vorn::bench::make_dxf_drawing(static_cast<int>(state.range(0)), vorn::bench::DxfDrawingForm::plain);
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  std::int64_t pairs = 0;
  for (auto _ : state) {
    auto stream = kestrand::open_dxf_pair_stream(text);
    if (!stream.ok()) {
      state.SkipWithError("no pair stream");
      break;
    }
    double sum = 0.0;
    while (true) {
      kestrand::PairResult pair = (*stream)->next_group_pair();
      if (!pair.ok() || !pair.value()) break;
      if (pair.value()->value.is_double()) sum += pair.value()->value.real;
      ++pairs;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
  state.counters["pairs"] = benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CodecDxfPairs)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
