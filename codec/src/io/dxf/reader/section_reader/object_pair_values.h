// What the object readers share on top of the group-value primitives: the
// strict handle rule (the text as read, an optional "+", hexadecimal digits
// that fit 64 bits) and the pull of the next pair of the object being read.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "core/cad_error.h"
#include "io/dxf/dxf_pair.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/section_reader/group_values.h"
#include "vorn/base/numbers.h"

namespace kestrand {

// The handle of the text as read; none when it is no handle.
inline std::optional<std::uint64_t> strict_handle(const DxfPair& pair) { return vorn::parse_hex_uint64(pair.text); }

// Degrees to radians as the readers store angles.

// The next pair of the object being read, or none when the object ends: at a
// 0 pair, which is pushed back for the OBJECTS loop, or at the end of the
// stream. A stream error is passed on.
inline CadResult<std::optional<DxfPair>> next_object_pair(DxfPairStream& stream) {
  PairResult result = stream.next_group_pair();
  if (!result.ok()) return std::move(result).error();
  std::optional<DxfPair> pair = std::move(result).value();
  if (pair && pair->code == 0) {
    stream.push_back(std::move(*pair));
    return std::optional<DxfPair>{};
  }
  return pair;
}

}  // namespace kestrand
