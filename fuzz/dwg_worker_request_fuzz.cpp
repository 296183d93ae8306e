// The worker reads its request from a pipe that anything could write to; the
// parent reads the worker's reply. Both parsers take arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "vorn/base/verify.h"
#include "vorn/dwg/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  auto request = vorn::dwg::parse_worker_request(bytes);
  if (request.ok()) {
    // Every view lies inside the input.
    const auto inside = [&](const void* p, std::size_t n) {
      const auto* at = static_cast<const std::uint8_t*>(p);
      return n == 0 || (at >= data && at + n <= data + size);
    };
    VORN_VERIFY(inside(request->label.data(), request->label.size()));
    VORN_VERIFY(inside(request->payload.data(), request->payload.size()));
    if (request->version_floor) VORN_VERIFY(inside(request->version_floor->data(), request->version_floor->size()));
  }
  auto reply = vorn::dwg::parse_worker_reply(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  if (const auto* output = std::get_if<vorn::dwg::ConversionOutput>(&reply)) VORN_VERIFY(output->payload.size() <= size);
  return 0;
}
