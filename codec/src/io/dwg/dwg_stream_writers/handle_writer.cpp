#include "io/dwg/dwg_stream_writers/handle_writer.h"

#include <fmt/format.h>

#include <algorithm>

#include "io/dwg/dwg_crc.h"

namespace kestrand {

namespace {

constexpr std::size_t kMaxChunk = 2032;

// 7 bits a byte, lowest first, 0x80 on every byte but the last.
std::size_t put_unsigned_modular(std::uint8_t* out, std::uint64_t value) {
  std::size_t n = 0;
  do {
    std::uint8_t byte = value & 0x7F;
    value >>= 7;
    if (value != 0) byte |= 0x80;
    out[n++] = byte;
  } while (value != 0);
  return n;
}

// The magnitude 7 bits a byte; the last byte holds at most 6 bits and 0x40
// for a negative value.
std::size_t put_signed_modular(std::uint8_t* out, std::int64_t value) {
  const bool negative = value < 0;
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::size_t n = 0;
  while (magnitude >= 0x40) {
    out[n++] = static_cast<std::uint8_t>(0x80 | (magnitude & 0x7F));
    magnitude >>= 7;
  }
  out[n++] = static_cast<std::uint8_t>(magnitude | (negative ? 0x40 : 0));
  return n;
}

// The pairs in ascending (signed) handle order, equal handles in list order.
// Handles of a drawing are mostly a dense range: then each pair goes straight
// to the slot of its handle, and only a repeated handle or a sparse range
// falls back to a stable sort.
std::vector<HandleOffsetPair> sorted_by_handle(std::span<const HandleOffsetPair> pairs) {
  std::vector<HandleOffsetPair> sorted(pairs.begin(), pairs.end());
  if (!pairs.empty()) {
    const auto [low, high] = std::minmax_element(
        pairs.begin(), pairs.end(), [](const HandleOffsetPair& a, const HandleOffsetPair& b) { return a.first < b.first; });
    const std::uint64_t range = high->first - low->first;
    if (high->first < (1ull << 63) && range < 4 * static_cast<std::uint64_t>(pairs.size())) {
      constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
      std::vector<std::uint32_t> slot_of(static_cast<std::size_t>(range) + 1, kEmpty);
      bool repeated = pairs.size() >= kEmpty;
      for (std::size_t i = 0; i < pairs.size() && !repeated; ++i) {
        std::uint32_t& slot = slot_of[static_cast<std::size_t>(pairs[i].first - low->first)];
        repeated = slot != kEmpty;
        slot = static_cast<std::uint32_t>(i);
      }
      if (!repeated) {
        std::size_t at = 0;
        for (const std::uint32_t index : slot_of) {
          if (index != kEmpty) sorted[at++] = pairs[index];
        }
        return sorted;
      }
    }
  }
  std::stable_sort(sorted.begin(), sorted.end(), [](const HandleOffsetPair& a, const HandleOffsetPair& b) {
    return static_cast<std::int64_t>(a.first) < static_cast<std::int64_t>(b.first);
  });
  return sorted;
}

}  // namespace

std::vector<HandleOffsetPair> widen_handle_offsets(std::span<const std::pair<std::uint64_t, std::uint32_t>> list) {
  std::vector<HandleOffsetPair> pairs;
  pairs.reserve(list.size());
  for (const auto& [handle, offset] : list) pairs.emplace_back(handle, offset);
  return pairs;
}

void close_handle_section(std::vector<std::uint8_t>& buffer, std::size_t chunk_start) {
  const std::size_t size = buffer.size() - chunk_start;
  buffer[chunk_start] = static_cast<std::uint8_t>(size >> 8);
  buffer[chunk_start + 1] = static_cast<std::uint8_t>(size & 0xFF);
  const std::uint16_t crc = dwg_crc16(std::span(buffer).subspan(chunk_start), 0xC0C1);
  buffer.push_back(static_cast<std::uint8_t>(crc >> 8));
  buffer.push_back(static_cast<std::uint8_t>(crc & 0xFF));
}

CadResult<std::vector<std::uint8_t>> write_handle_map_section(std::span<const HandleOffsetPair> pairs,
                                                              std::uint32_t base) {
  const std::vector<HandleOffsetPair> sorted = sorted_by_handle(pairs);
  std::vector<std::uint8_t> out;
  out.reserve(sorted.size() * 4 + 64);
  out.push_back(0);
  out.push_back(0);
  std::size_t chunk_start = 0;
  std::uint64_t previous_handle = 0;
  std::uint32_t previous_offset = 0;
  bool chunk_has_pairs = false;
  std::uint8_t encoded[20];
  for (const auto& [handle, offset] : sorted) {
    const std::uint64_t absolute = offset + base;
    if (absolute < offset || absolute > 0xFFFFFFFFull) {
      return CadError::invalid_format(fmt::format(
          "The record of handle 0x{:X} starts at offset {}, past the 4 GiB the handle map can hold", handle, absolute));
    }
    const auto value = static_cast<std::uint32_t>(absolute);
    auto encode = [&](std::uint64_t handle_from, std::uint32_t offset_from) {
      const std::size_t n = put_unsigned_modular(encoded, handle - handle_from);
      // The offset delta stays in 64 bits, as the reader adds it: a jump of 2 GiB or more keeps its sign.
      return n + put_signed_modular(encoded + n, static_cast<std::int64_t>(value) - offset_from);
    };
    std::size_t length = chunk_has_pairs ? encode(previous_handle, previous_offset) : encode(0, 0);
    if (out.size() - chunk_start + length > kMaxChunk) {
      close_handle_section(out, chunk_start);
      chunk_start = out.size();
      out.push_back(0);
      out.push_back(0);
      length = encode(0, 0);
    }
    out.insert(out.end(), encoded, encoded + length);
    chunk_has_pairs = true;
    previous_handle = handle;
    previous_offset = value;
  }
  close_handle_section(out, chunk_start);
  const std::size_t last = out.size();
  out.push_back(0);
  out.push_back(0);
  close_handle_section(out, last);
  return out;
}

}  // namespace kestrand
