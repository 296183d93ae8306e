// The one-scan facts about a byte string that choose how the reader decodes it.
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <atomic>

#include "text_p.h"

namespace vorn::dxf::detail {

namespace {

// Texts from this size on are checked in parts on worker threads.
constexpr std::size_t kParallelByteScanBytes = std::size_t{8} << 20;
constexpr std::size_t kByteScanPartBytes = std::size_t{2} << 20;

// Whether the text is all ASCII and holds a '%', the parts checked at once.
void scan_ascii_in_parts(std::string_view bytes, bool& has_high_byte, bool& has_percent) {
  const std::size_t parts = (bytes.size() + kByteScanPartBytes - 1) / kByteScanPartBytes;
  std::atomic<bool> high{false};
  std::atomic<bool> percent{false};
  tbb::parallel_for(std::size_t{0}, parts, [&](std::size_t i) {
    const std::string_view part = bytes.substr(i * kByteScanPartBytes, kByteScanPartBytes);
    if (!is_ascii(part))
      high.store(true, std::memory_order_relaxed);
    else if (part.find('%') != std::string_view::npos)
      percent.store(true, std::memory_order_relaxed);
  });
  has_high_byte = high.load();
  has_percent = percent.load();
}

}  // namespace

ByteScan scan_bytes(std::string_view bytes) {
  ByteScan scan;
  if (bytes.size() >= kParallelByteScanBytes && tbb::this_task_arena::max_concurrency() > 1) {
    scan_ascii_in_parts(bytes, scan.has_high_byte, scan.has_percent);
  } else {
    scan.has_high_byte = !is_ascii(bytes);
    scan.has_percent = !scan.has_high_byte && bytes.find('%') != std::string_view::npos;
  }
  scan.valid_utf8 = !scan.has_high_byte || utf8_is_valid(bytes);
  return scan;
}

}  // namespace vorn::dxf::detail
