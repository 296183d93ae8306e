// Small field readers the entity body readers share.
#pragma once

#include <array>

#include "core/vector3.h"
#include "io/dwg/dwg_stream_readers/merged_reader.h"

namespace kestrand::entity_fields {

inline Vector3 vec(const std::array<double, 3>& p) { return Vector3{p[0], p[1], p[2]}; }

// B read by hand: a bit that is not there counts as 0 (and the stream keeps the
// truncation).
inline bool flag(MergedReader& reader) { return reader.main().ensure_bits(1) && reader.main().read_bit(); }

inline Vector3 bd3(MergedReader& reader) { return vec(reader.read_3bd()); }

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

}  // namespace kestrand::entity_fields
