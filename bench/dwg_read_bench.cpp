// Reading whole DWG files: the largest sample drawings (from $VORN_TESTDATA or
// ../shared/testdata), once on one thread and once on the whole pool. The
// counters give the file size and the peak resident size of the process.
#include <benchmark/benchmark.h>
#include <oneapi/tbb/task_arena.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "io/dwg/dwg_reader.h"

namespace {

// Times whole-file DWG reads, with every sample registered at run time as a serial and a parallel
// case. The static initializer at the end calls register_all, whose lambdas later call read_file.
// That loads the file through testdata and load before timing, then parses the same bytes in each
// pass within an arena of the wanted size.
std::filesystem::path testdata() {
  // A variable that is set but empty counts as unset.
  if (const char* root = std::getenv("VORN_TESTDATA"); root && *root) return root;
  return std::filesystem::path(VORN_BENCH_SOURCE_DIR) / ".." / "shared" / "testdata";
}

std::vector<std::uint8_t> load(const std::string& relative) {
  // A file that cannot be opened gives an empty vector, which read_file reports as a missing
  // sample.
  std::ifstream in(testdata() / relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void read_file(benchmark::State& state, const std::string& relative, int threads) {
  const auto bytes = load(relative);
  if (bytes.empty()) {
    state.SkipWithError("sample drawing not found (set VORN_TESTDATA)");
    return;
  }
  // Zero selects the automatic size, letting TBB choose the concurrency.
  oneapi::tbb::task_arena arena(threads > 0 ? threads : oneapi::tbb::task_arena::automatic);
  std::uint64_t entities = 0;
  for (auto _ : state) {
    arena.execute([&] {
      kestrand::DwgReadOptions options;
      options.failsafe = true;
      options.input = bytes;
      auto result = kestrand::read_dwg_file_entry(options);
      // A failed read leaves the count as it was, so records stays 0 if no pass succeeds.
      if (result.ok()) entities = result.value().report.entities + result.value().report.objects;
      benchmark::DoNotOptimize(result);
    });
  }
  state.counters["file_MiB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
  state.counters["records"] = static_cast<double>(entities);
  state.counters["peak_rss_MiB"] = peak_rss_mib();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

const char* const kFiles[] = {
    "libredwg/test/test-data/2018/Dynblocks.dwg",
    "libredwg/test/test-data/2004/material.dwg",
    "libredwg/test/test-data/example_2000.dwg",
    "libredwg/test/test-data/example_r13.dwg",
};

void register_all() {
  for (const char* file : kFiles) {
    // Only the last folder and the file name are kept, giving "2018/Dynblocks.dwg" or
    // "test-data/example_2000.dwg".
    const std::string name = std::filesystem::path(file).parent_path().filename().string() + "/" +
                             std::filesystem::path(file).filename().string();
    // The lambda runs long after this loop ends, so it copies the pointer; the string literal
    // behind it lives as long as the program.
    benchmark::RegisterBenchmark(("dwg_read/serial/" + name).c_str(),
                                 [file](benchmark::State& state) { read_file(state, file, 1); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("dwg_read/parallel/" + name).c_str(),
                                 [file](benchmark::State& state) { read_file(state, file, 0); })
        ->Unit(benchmark::kMillisecond);
  }
}

// The comma expression runs register_all for its effect and yields true, because registration at
// namespace scope needs a variable to initialize. It has to happen before the benchmarks are run.
const bool registered = (register_all(), true);

}  // namespace
