// A byte run kept for writing back unchanged, as pieces of at most 4096 bytes
// with a sequence number each.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kestrand {

struct ByteChunk {
  std::vector<std::uint8_t> bytes;
  std::uint32_t index = 0;
  friend bool operator==(const ByteChunk&, const ByteChunk&) = default;
};

using ChunkedBytes = std::vector<ByteChunk>;

// Pieces of 4096 bytes in order (the last one shorter), numbered from 0.
ChunkedBytes split_into_chunks(const std::uint8_t* data, std::size_t size);
inline ChunkedBytes split_into_chunks(std::span<const std::uint8_t> bytes) {
  return split_into_chunks(bytes.data(), bytes.size());
}
// The pieces in sequence order (stable), concatenated.
std::vector<std::uint8_t> collect_entry_refs(const ChunkedBytes& chunks);

}  // namespace kestrand
