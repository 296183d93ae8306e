// The R2004 LZ77 compressor on one thread, over the record data of a written
// drawing (100,000 mixed entities as an AC1015 file, the uncompressed layout)
// cut into the 0x7400-byte pages the paged layout compresses.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "codec_document_maker.h"
#include "document/cad_document.h"
#include "io/dwg/compression/lz77_compressor.h"
#include "io/dwg/dwg_writer.h"

namespace {

const std::vector<std::uint8_t>& drawing_bytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    kestrand::CadDocument doc = make_mixed_codec_document(100'000);
    doc.version = kestrand::DwgVersion::AC1015;
    auto written = kestrand::write_dwg_file(doc);
    return written.ok() ? std::move(written).value() : std::vector<std::uint8_t>{};
  }();
  return bytes;
}

void BM_CompressLz77Pages(benchmark::State& state) {
  const std::vector<std::uint8_t>& data = drawing_bytes();
  if (data.empty()) {
    state.SkipWithError("the drawing could not be written");
    return;
  }
  constexpr std::size_t kPage = 0x7400;
  auto table = std::make_unique<kestrand::Lz77Table>();
  std::size_t compressed = 0;
  for (auto _ : state) {
    compressed = 0;
    for (std::size_t at = 0; at + kPage <= data.size(); at += kPage) {
      const std::span<const std::uint8_t> page(data.data() + at, kPage);
      compressed += kestrand::compress_lz77(*table, page, 0, kPage).size();
    }
    benchmark::DoNotOptimize(compressed);
  }
  const std::size_t pages = data.size() / kPage;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pages * kPage));
  state.counters["ratio_percent"] = 100.0 * static_cast<double>(compressed) / static_cast<double>(pages * kPage);
}
BENCHMARK(BM_CompressLz77Pages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
