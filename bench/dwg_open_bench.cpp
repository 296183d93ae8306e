// End-to-end open of the largest sample DWGs through the DWG worker: process
// start, request over the pipe, the worker's read and DXF write, the reply and
// the DXF import. The worker is the viewer executable itself.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "vorn/base/file.h"
#include "vorn/dwg/bridge.h"
#include "vorn/io/open.h"

namespace {

std::filesystem::path sample(const char* relative) {
  const char* variable = std::getenv("VORN_TESTDATA");
  const std::filesystem::path root = variable != nullptr && *variable != '\0' ? variable : VORN_TESTDATA_DIR;
  return root / relative;
}

void open_dwg(benchmark::State& state, const char* relative) {
  const std::filesystem::path path = sample(relative);
  std::vector<std::uint8_t> data;
  if (vorn::read_at_most(path, vorn::io::kDwgInputLimit, data) != 0) {
    state.SkipWithError(("sample drawing missing: " + path.string()).c_str());
    return;
  }
  vorn::dwg::use_worker(VORN_VIEWER_EXECUTABLE, {"--dwg-worker"});
  bool opened = false;
  for (auto _ : state) {
    auto result = vorn::io::open_drawing(data, path);
    opened = result.ok();
    benchmark::DoNotOptimize(result);
  }
  state.SetLabel(opened ? "opened" : "refused by the worker");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

BENCHMARK_CAPTURE(open_dwg, dynblocks_2018, "libredwg/test/test-data/2018/Dynblocks.dwg")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open_dwg, material_2004, "libredwg/test/test-data/2004/material.dwg")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open_dwg, example_2000, "libredwg/test/test-data/example_2000.dwg")->Unit(benchmark::kMillisecond);

}  // namespace
