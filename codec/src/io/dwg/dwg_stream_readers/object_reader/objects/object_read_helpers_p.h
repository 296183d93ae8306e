// Small reading steps the object body readers share.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/line_weight.h"
#include "core/record_fields.h"
#include "core/vector3.h"
#include "io/dwg/dwg_stream_readers/merged_reader.h"

namespace kestrand::object_reading {

// One B read by hand: false (and the truncation recorded) when no bit is left.
inline bool read_flag(MergedReader& r) { return r.main().ensure_bits(1) && r.read_bit(); }

inline Vector3 read_vector(MergedReader& r) {
  const std::array<double, 3> p = r.read_3bd();
  return {p[0], p[1], p[2]};
}

// A 16-bit line weight word: -1 ByLayer, -2 ByBlock, -3 Default, else explicit.
inline LineWeight line_weight_from_word(std::int32_t word) {
  return LineWeight::from_dxf(static_cast<std::int16_t>(word));
}

// A handle reference; none for the null handle.
inline std::optional<std::uint64_t> optional_handle(MergedReader& r) {
  const std::uint64_t handle = r.read_handle_reference();
  return handle != 0 ? std::optional<std::uint64_t>(handle) : std::nullopt;
}

// A count of items kept up to `cap`: how many to keep and how many to read and
// leave out, so the fields after the list are read from the right place.
struct CappedCount {
  std::uint32_t keep = 0;
  std::uint32_t drop = 0;
};
inline CappedCount cap_count(std::int64_t count, std::uint32_t cap) {
  if (count <= 0) return {};
  const auto n = static_cast<std::uint64_t>(count);
  return n > cap ? CappedCount{cap, static_cast<std::uint32_t>(n - cap)} : CappedCount{static_cast<std::uint32_t>(n), 0};
}

// How many of `count` list items to reserve storage for when each takes at
// least `min_bits` of a stream that has `bits` left. The record-wide count
// check allows one record bit per item, but an item may take hundreds of bytes
// in memory: storage is sized by what the stream can hold, never by the count
// alone, and a list that really is longer grows as it is read.
inline std::size_t list_room(std::int64_t count, std::uint64_t bits, std::uint64_t min_bits) {
  if (count <= 0) return 0;
  return static_cast<std::size_t>(
      std::min<std::uint64_t>(static_cast<std::uint64_t>(count), bits / std::max<std::uint64_t>(min_bits, 1)));
}
// Items that start with a main-data field of at least `min_bits` bits.
inline std::size_t main_room(const MergedReader& r, std::int64_t count, std::uint64_t min_bits) {
  return list_room(count, r.main_bits_remaining(), min_bits);
}
// Handle references: each takes at least a byte of the handle stream.
inline std::size_t handle_list_room(const MergedReader& r, std::int64_t count) {
  return list_room(count, r.handle_bits_remaining(), 8);
}
// Lists of texts alone, whose texts may lie in a stream of their own: the
// shared modest reservation of list readers.
using record_fields::list_reserve;

}  // namespace kestrand::object_reading
