/*
 * Cuts a byte buffer into numbered chunks of at most 4096 bytes and joins such chunks back into
 * one buffer by number, whatever order they arrive in.
 */
#include "entities/chunked_bytes.h"

#include <algorithm>

namespace kestrand {

namespace {
constexpr std::size_t kChunkSize = 4096;
}  // namespace

ChunkedBytes split_into_chunks(const std::uint8_t* data, std::size_t size) {
  ChunkedBytes chunks;
  // Rounds up: 4097 bytes give 8192 / 4096 = 2 chunks, and 0 bytes give none.
  chunks.reserve((size + kChunkSize - 1) / kChunkSize);
  for (std::size_t offset = 0; offset < size; offset += kChunkSize) {
    const std::size_t n = std::min(kChunkSize, size - offset);
    chunks.push_back({std::vector<std::uint8_t>(data + offset, data + offset + n),
                      static_cast<std::uint32_t>(chunks.size())});
  }
  return chunks;
}

std::vector<std::uint8_t> collect_entry_refs(const ChunkedBytes& chunks) {
  std::vector<const ByteChunk*> order;
  order.reserve(chunks.size());
  std::size_t total = 0;
  for (const ByteChunk& c : chunks) {
    order.push_back(&c);
    total += c.bytes.size();
  }
  // Sorts pointers, so no chunk bytes are moved; chunks with equal indexes keep their list order.
  std::stable_sort(order.begin(), order.end(), [](const ByteChunk* a, const ByteChunk* b) {
    return a->index < b->index;
  });
  std::vector<std::uint8_t> out;
  out.reserve(total);
  for (const ByteChunk* c : order) out.insert(out.end(), c->bytes.begin(), c->bytes.end());
  return out;
}

}  // namespace kestrand
