// A small driver for measuring the codec DXF reader's peak memory and wall time
// on a file: `codec_dxf_read_peak <file.dxf> [threads]` reads the file into the
// codec document and prints the time, the entity count and the size; run it
// under `/usr/bin/time -v`. Files are made with `io_import_peak --write`.
#include <tbb/global_control.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kestrand/io/dxf/dxf_reader.h"
#include "vorn/base/file.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: codec_dxf_read_peak <file.dxf> [threads]\n");
    return 2;
  }
  const std::size_t threads = argc >= 3 ? static_cast<std::size_t>(std::atoi(argv[2])) : 0;
  std::vector<tbb::global_control> limit;
  if (threads > 0) limit.emplace_back(tbb::global_control::max_allowed_parallelism, threads);
  auto file = vorn::read_file_bounded(argv[1], std::uint64_t{1} << 34);
  if (!file.ok()) {
    std::fprintf(stderr, "%s\n", file.error().message.c_str());
    return 1;
  }
  const std::string& bytes = file.value();
  const auto start = std::chrono::steady_clock::now();
  auto stream = kestrand::open_dxf_pair_stream(bytes);
  if (!stream.ok()) {
    std::fprintf(stderr, "%s\n", stream.error().message().c_str());
    return 1;
  }
  kestrand::DxfReadRequest request;
  request.stream = std::move(stream).value();
  auto document = kestrand::read_dxf_document(std::move(request));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!document.ok()) {
    std::fprintf(stderr, "read failed: %s\n", document.error().message().c_str());
    return 1;
  }
  std::printf("%.3f s, %zu entities, %.1f MB\n", seconds, document.value().entities.size(),
              static_cast<double>(bytes.size()) / 1e6);
  return 0;
}
