// Small field readers the entity body readers share.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/vector3.h"
#include "entities/entity_common.h"
#include "io/dwg/dwg_stream_readers/merged_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"

namespace kestrand::entity_fields {

inline Vector3 vec(const std::array<double, 3>& p) { return Vector3{p[0], p[1], p[2]}; }

// B read by hand: a bit that is not there counts as 0 (and the stream keeps the
// truncation). The same helpers serve the object readers.
inline bool flag(MergedReader& reader) { return object_reading::read_flag(reader); }

inline Vector3 bd3(MergedReader& reader) { return object_reading::read_vector(reader); }

inline Point2d rd2(MergedReader& reader) {
  const auto p = reader.read_2rd();
  return Point2d{p[0], p[1]};
}

// BD with its code: code 0 is a full RD.
struct CodedDouble {
  double value = 0.0;
  std::uint8_t code = 2;
};
inline CodedDouble coded_bd(MergedReader& reader) {
  const std::uint8_t code = reader.read_2bits();
  switch (code) {
    case 0: return {reader.read_raw_double(), 0};
    case 1: return {1.0, 1};
    default: return {0.0, code};
  }
}

// Reads `count` items (a count the caller has already checked) with
// `read_item`. Memory is reserved only for as many items as the main data can
// hold at `min_bits` bits each, and reading stops once a stream has failed, so
// a corrupt count costs neither memory nor time.
template <class T, class ReadItem>
void read_list(MergedReader& reader, std::vector<T>& out, std::int64_t count, std::uint64_t min_bits,
               ReadItem&& read_item) {
  out.clear();
  if (count <= 0) return;
  const std::uint64_t room = reader.main_bits_remaining() / std::max<std::uint64_t>(min_bits, 1);
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(count), room)));
  for (std::int64_t i = 0; i < count && !reader.any_failed(); ++i) out.push_back(read_item());
}

}  // namespace kestrand::entity_fields
