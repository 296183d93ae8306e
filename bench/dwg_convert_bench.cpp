// The DWG-to-DXF conversion the worker runs for one request, on the largest
// sample DWGs (from $VORN_TESTDATA or ../shared/testdata): the codec's read,
// the repack of kept application records, the proxy passes, the fix-ups and
// the DXF write. The counters give the DWG and the DXF size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vorn/dwg/dwg_to_dxf.h"

namespace {

std::filesystem::path sample(const char* relative) {
  const char* variable = std::getenv("VORN_TESTDATA");
  const std::filesystem::path root = variable != nullptr && *variable != '\0' ? variable : VORN_TESTDATA_DIR;
  return root / relative;
}

void convert(benchmark::State& state, const char* relative) {
  std::ifstream in(sample(relative), std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.empty()) {
    state.SkipWithError("sample drawing not found (set VORN_TESTDATA)");
    return;
  }
  std::size_t written = 0;
  for (auto _ : state) {
    auto result = vorn::dwg::dwg_to_dxf(bytes, std::uint64_t{512} << 20, std::uint64_t{1} << 30);
    written = result.ok() ? result.value().payload.size() : 0;
    benchmark::DoNotOptimize(result);
  }
  if (written == 0) state.SkipWithError("the conversion refused the drawing");
  state.counters["dwg_MiB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
  state.counters["dxf_MiB"] = static_cast<double>(written) / (1024.0 * 1024.0);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK_CAPTURE(convert, dynblocks_2018, "libredwg/test/test-data/2018/Dynblocks.dwg")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convert, material_2004, "libredwg/test/test-data/2004/material.dwg")
    ->Unit(benchmark::kMillisecond);
// The sample with the most kept application records (300 become proxy objects).
BENCHMARK_CAPTURE(convert, proxies_2013, "libredwg/test/test-data/2013/gh44-error.dwg")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convert, example_2000, "libredwg/test/test-data/example_2000.dwg")->Unit(benchmark::kMillisecond);

}  // namespace
