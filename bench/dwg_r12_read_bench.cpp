// Reading an AC1009 file of 200,000 entities (lines, circles and texts in
// turn) written by the codec's own AC1009 writer, on one thread. The counters
// give the file size and the peak resident size of the process.
#include <benchmark/benchmark.h>
#include <oneapi/tbb/task_arena.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "document/cad_document.h"
#include "io/dwg/r12/reader.h"
#include "io/dwg/r12/writer.h"

namespace {

// Times the AC1009 reader on a file built in memory, so no disk access is measured. The file is
// written once before the timed loop, and each pass parses the same bytes inside a one-thread
// arena. A failed write or read ends up as a benchmark error instead of counters.
constexpr int kEntities = 200000;

std::vector<std::uint8_t> r12_bench_file() {
  kestrand::CadDocument document = kestrand::new_document();
  document.version = kestrand::DwgVersion::AC1009;
  for (int i = 0; i < kEntities; ++i) {
    const double x = i % 1000;
    // Divided as integers before the conversion, so y is a whole row number: i = 2503 gives x =
    // 503, y = 2 and, as 2503 % 3 is 1, a circle.
    const double y = i / 1000;
    switch (i % 3) {
      case 0: {
        kestrand::Line line;
        line.start = {x, y, 0.0};
        line.end = {x + 0.5, y + 0.5, 0.0};
        (void)document.add_entity(kestrand::CadEntity(line));
        break;
      }
      case 1: {
        kestrand::Circle circle;
        circle.center = {x, y, 0.0};
        circle.radius = 0.25;
        (void)document.add_entity(kestrand::CadEntity(circle));
        break;
      }
      default: {
        kestrand::Text text;
        text.text = "T";
        text.insertion_point = {x, y, 0.0};
        (void)document.add_entity(kestrand::CadEntity(text));
        break;
      }
    }
  }
  auto bytes = kestrand::write_r12_dwg(document);
  // An empty vector stands for a failed write; BM_ReadR12File tests for it before timing.
  return bytes.ok() ? std::move(bytes.value()) : std::vector<std::uint8_t>();
}

// Linux reports ru_maxrss in KiB, hence the division to MiB. It is a high-water mark for the whole
// process, so building the document and writing the file count towards it too.
double r12_peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ReadR12File(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = r12_bench_file();
  if (bytes.empty()) {
    state.SkipWithError("the AC1009 file could not be written");
    return;
  }
  // The arena's single slot goes to the calling thread, so parallel algorithms started inside
  // execute get no helpers.
  oneapi::tbb::task_arena arena(1);
  std::size_t entities = 0;
  std::string failure;
  for (auto _ : state) {
    arena.execute([&] {
      auto document = kestrand::read_r12_dwg(bytes, {}, std::nullopt);
      if (document.ok()) entities = document.value().entities.size();
      else failure = document.error().message();
      benchmark::DoNotOptimize(document);
    });
  }
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  state.counters["file_MiB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
  state.counters["entities"] = static_cast<double>(entities);
  state.counters["peak_rss_MiB"] = r12_peak_rss_mib();
}
BENCHMARK(BM_ReadR12File)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
