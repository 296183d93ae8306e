// A small driver for measuring the import's peak memory and wall time on a
// file: `io_import_peak <file.dxf> [threads]` reads the file, imports it and
// prints the time, the record count and the size; run it under
// `/usr/bin/time -f %M`. `io_import_peak --write <entities> <file.dxf> [mixed|full]`
// writes a generated drawing first.
#include <tbb/global_control.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "dxf_drawing_maker.h"
#include "vorn/base/file.h"
#include "vorn/io/open.h"

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--write") {
    const std::string form = argc >= 5 ? argv[4] : "";
    const auto data = vorn::bench::make_dxf_drawing(
        std::atoi(argv[2]), form == "mixed"  ? vorn::bench::DxfDrawingForm::mixed
                            : form == "full" ? vorn::bench::DxfDrawingForm::full
                                             : vorn::bench::DxfDrawingForm::plain);
    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    std::printf("wrote %zu bytes\n", data.size());
    return out ? 0 : 1;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: io_import_peak <file.dxf> [threads] | --write <entities> <file.dxf> [mixed|full]\n");
    return 2;
  }
  const std::size_t threads = argc >= 3 ? static_cast<std::size_t>(std::atoi(argv[2])) : 0;
  std::vector<tbb::global_control> limit;
  if (threads > 0) limit.emplace_back(tbb::global_control::max_allowed_parallelism, threads);
  // One sized read of the whole file (no growth by copying, no per-byte stream calls).
  auto file = vorn::read_file_bounded(argv[1], std::uint64_t{1} << 34);
  if (!file.ok()) {
    std::fprintf(stderr, "%s\n", file.error().message.c_str());
    return 1;
  }
  const std::string& bytes = file.value();
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  const auto start = std::chrono::steady_clock::now();
  auto drawing = vorn::io::import_dxf(data);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!drawing.ok()) {
    std::fprintf(stderr, "import failed\n");
    return 1;
  }
  std::printf("%.3f s, %llu model records, %.1f MB\n", seconds,
              static_cast<unsigned long long>(drawing.value().model.len()), static_cast<double>(data.size()) / 1e6);
  return 0;
}
