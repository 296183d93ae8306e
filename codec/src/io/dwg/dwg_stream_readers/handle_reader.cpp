/*
 * Decodes blocks of variable-length delta pairs into a map from handle to record offset.
 * read_handle_map walks the blocks and calls the two decoders in turn, and each moves the shared
 * cursor past the bytes it used.
 */
#include "io/dwg/dwg_stream_readers/handle_reader.h"

#include <algorithm>

namespace kestrand {

namespace {

// Unsigned modular char: 7 bits per byte, lowest first, high bit = more.
std::uint64_t read_unsigned(std::span<const std::uint8_t> bytes, std::size_t& at) {
  std::uint64_t value = 0;
  unsigned shift = 0;
  while (at < bytes.size()) {
    const std::uint8_t byte = bytes[at++];
    value |= std::uint64_t{byte & 0x7Fu} << (shift % 64);
    shift += 7;
    if ((byte & 0x80) == 0) break;
  }
  return value;
}

// Signed modular char: the last byte gives 6 bits and the sign (0x40).
std::int64_t read_signed(std::span<const std::uint8_t> bytes, std::size_t& at) {
  std::uint64_t value = 0;
  unsigned shift = 0;
  while (at < bytes.size()) {
    const std::uint8_t byte = bytes[at++];
    if (byte & 0x80) {
      value |= std::uint64_t{byte & 0x7Fu} << (shift % 64);
      shift += 7;
      continue;
    }
    value |= std::uint64_t{byte & 0x3Fu} << (shift % 64);
    if (byte & 0x40) return static_cast<std::int64_t>(0 - value);
    break;
  }
  return static_cast<std::int64_t>(value);
}

}  // namespace

HandleMap read_handle_map(std::span<const std::uint8_t> bytes) {
  HandleMap map;
  std::size_t p = 0;
  while (p + 2 <= bytes.size()) {
    // The big-endian size counts its own two bytes, so pairs start at p + 2, and a size below 3
    // leaves no room for one and ends the walk.
    const std::size_t block = (std::size_t{bytes[p]} << 8) | bytes[p + 1];
    if (block < 3 || block > 2048) break;
    const std::size_t end = std::min(bytes.size(), p + block);
    std::size_t q = p + 2;
    // Both sums restart at zero in each block: handle deltas 5 and 3 give handles 5 and 8. A
    // repeated handle keeps the last offset read.
    std::uint64_t handle = 0;
    std::uint64_t offset = 0;
    while (q < end) {
      handle += read_unsigned(bytes, q);
      offset += static_cast<std::uint64_t>(read_signed(bytes, q));
      map[handle] = static_cast<std::int64_t>(offset);
    }
    p = bytes.size() - q >= 2 ? q + 2 : q;
  }
  return map;
}

}  // namespace kestrand
