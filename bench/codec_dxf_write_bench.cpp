// Writing a codec document of 1,000,000 entities (lines, circles, arcs, texts
// and lightweight polylines) as text DXF and as binary DXF.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "codec_document_maker.h"
#include "document/cad_document.h"
#include "io/dxf/writer/document_writer.h"

namespace {

// Times the DXF writer in its text and binary forms on the same document. Both benchmarks go
// through write_document and differ only in the flag they pass. The document is built once per
// process, on first use and ahead of the timed loop, so its construction is not measured.
constexpr std::int64_t kEntities = 1'000'000;

const kestrand::CadDocument& large_document() {
  static const kestrand::CadDocument doc = make_mixed_codec_document(kEntities);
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
  // Uses the size from the last pass for all passes, which holds as long as equal input gives
  // equal output size.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
}

void write_text_dxf(benchmark::State& state) { write_document(state, false); }
void write_binary_dxf(benchmark::State& state) { write_document(state, true); }
BENCHMARK(write_text_dxf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(write_binary_dxf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
