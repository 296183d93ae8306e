// The output of the DWG file layouts: a growable byte buffer with a write
// position. Writing past the end extends it; writing at a position past the
// current length first fills the gap with zeros; the layouts move the position
// back to write file headers last.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace kestrand {

struct ByteCursor {
  std::vector<std::uint8_t> bytes;
  std::uint64_t position = 0;

  void write(std::span<const std::uint8_t> data) {
    const auto at = static_cast<std::size_t>(position);
    if (bytes.size() < at) bytes.resize(at, 0);
    const std::size_t overlap = std::min(data.size(), bytes.size() - at);
    std::copy_n(data.begin(), overlap, bytes.begin() + static_cast<std::ptrdiff_t>(at));
    bytes.insert(bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(overlap), data.end());
    position += data.size();
  }
};

}  // namespace kestrand
