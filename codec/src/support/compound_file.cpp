// Compound-file framing used by the OLE2FRAME payload.
#include "support/compound_file.h"

#include <algorithm>
#include <array>

namespace kestrand {

namespace {
constexpr std::array<std::uint8_t, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t kChunkSize = 4096;
}  // namespace

std::vector<CompoundChunk> split_into_chunks(const std::uint8_t* data, std::size_t size) {
  std::vector<CompoundChunk> chunks;
  chunks.reserve((size + kChunkSize - 1) / kChunkSize);
  for (std::size_t offset = 0; offset < size; offset += kChunkSize) {
    const std::size_t n = std::min(kChunkSize, size - offset);
    chunks.push_back({std::vector<std::uint8_t>(data + offset, data + offset + n),
                      static_cast<std::int32_t>(chunks.size())});
  }
  return chunks;
}

std::vector<std::uint8_t> collect_entry_refs(const std::vector<CompoundChunk>& chunks) {
  std::vector<const CompoundChunk*> order;
  order.reserve(chunks.size());
  std::size_t total = 0;
  for (const CompoundChunk& c : chunks) {
    order.push_back(&c);
    total += c.bytes.size();
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const CompoundChunk* a, const CompoundChunk* b) { return a->sequence < b->sequence; });
  std::vector<std::uint8_t> out;
  out.reserve(total);
  for (const CompoundChunk* c : order) out.insert(out.end(), c->bytes.begin(), c->bytes.end());
  return out;
}

CompoundFile placeholder_read_compound_file(const std::vector<std::uint8_t>& data) {
  CompoundFile compound;
  std::size_t at = data.size();
  if (data.size() >= kSignature.size() + 512) {
    const auto it = std::search(data.begin(), data.end(), kSignature.begin(), kSignature.end());
    if (it != data.end() && static_cast<std::size_t>(data.end() - it) >= kSignature.size() + 512) {
      at = static_cast<std::size_t>(it - data.begin());
    }
  }
  compound.leading_chunks = split_into_chunks(data.data(), at);
  compound.file.assign(data.begin() + static_cast<std::ptrdiff_t>(at), data.end());
  return compound;
}

std::vector<std::uint8_t> placeholder_build_compound_file(const CompoundFile& compound) {
  std::vector<std::uint8_t> out = collect_entry_refs(compound.leading_chunks);
  out.insert(out.end(), compound.file.begin(), compound.file.end());
  out.insert(out.end(), compound.trailing.begin(), compound.trailing.end());
  return out;
}

}  // namespace kestrand
