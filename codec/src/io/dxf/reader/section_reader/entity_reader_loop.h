// The loop every per-entity DXF reader runs: pull pairs up to the next 0 pair
// (pushed back for the dispatcher) or the end of the stream, let the reader
// apply its own groups and hand every other group to the common entity pair
// reader. Also the small value rules the entity readers share.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/cad_color.h"
#include "core/cad_error.h"
#include "entities/entity_common.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/section_reader/group_values.h"
#include "io/dxf/reader/section_reader/common_pairs.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {

// Runs the reader loop. `apply(pair)` returns true (or a CadResult holding
// true) when the reader took the pair; other pairs go to read_common_entity_pair with `common`, whose answer
// is not looked at (pairs nobody takes are dropped). Stream and common-pair
// errors end the loop with that error.
template <class Apply>
CadResult<void> read_entity_pairs(DxfPairStream& stream, CadEntityCommon& common, Apply&& apply) {
  while (true) {
    PairResult next = stream.next_group_pair();
    if (!next.ok()) return std::move(next).error();
    if (!next.value()) return {};
    DxfPair& pair = *next.value();
    if (pair.code == 0) {
      stream.push_back(std::move(pair));
      return {};
    }
    if constexpr (std::is_same_v<std::invoke_result_t<Apply&, DxfPair&>, bool>) {
      if (apply(pair)) continue;
    } else {
      // A reader whose own groups can fail (nested records) answers a result.
      CadResult<bool> taken = apply(pair);
      if (!taken.ok()) return std::move(taken).error();
      if (taken.value()) continue;
    }
    CadResult<bool> common_result = read_common_entity_pair(stream, pair, common);
    if (!common_result.ok()) return std::move(common_result).error();
  }
}

// Sets `field` from a real-typed pair; other pairs leave it.
inline void take_real(const DxfPair& pair, double& field) {
  if (const std::optional<double> v = pair_as_real(pair)) field = *v;
}

// Sets `field` from a real-typed pair given in degrees, stored in radians.
inline void take_degrees(const DxfPair& pair, double& field) {
  if (const std::optional<double> v = pair_as_real(pair)) field = *v * kRadiansPerDegree;
}

// The colour of a 62 pair (16-bit integer or boolean), none for other values.
inline std::optional<CadColor> color_of_pair(const DxfPair& pair) {
  if (const std::optional<std::int16_t> n = pair_as_int16(pair)) return cad_color_from_number(*n);
  return std::nullopt;
}

// The line weight of a 370 pair (16-bit integer or boolean), none for other values.
inline std::optional<LineWeight> line_weight_of_pair(const DxfPair& pair) {
  if (const std::optional<std::int16_t> n = pair_as_int16(pair)) return line_weight_from_number(*n);
  return std::nullopt;
}

// Stores an accumulator's point when it has X and Y; otherwise `field` keeps its value.
inline void store_point(const PointAccumulator& point, Vector3& field) {
  if (const std::optional<Vector3> p = point.finish()) field = *p;
}

// A handle text read without trimming: an optional "+", then hexadecimal digits
// that fit in 64 bits; blanks around it, a lone sign or any other character
// give none.
inline std::optional<std::uint64_t> untrimmed_handle(std::string_view text) {
  if (text.empty() || trim_white_space(text).size() != text.size()) return std::nullopt;
  return parse_handle_text(text);
}

// The proxy graphics an entity carries under its "AcDbEntity" marker: a 92 or
// 160 byte count and 310 hexadecimal chunks. Readers whose own groups reuse
// 92 or 310 hand these pairs over only while the marker is "AcDbEntity".
struct ProxyGraphicsPairs {
  std::uint64_t declared = 0;
  std::vector<std::uint8_t> bytes;

  // Takes a 92, 160 or 310 pair; answers whether it was one.
  bool take(const DxfPair& pair) {
    if (pair.code == 92 || pair.code == 160) {
      const std::optional<std::int64_t> count = pair.value.as_int();
      declared = count && *count > 0 ? static_cast<std::uint64_t>(*count) : 0;
      return true;
    }
    if (pair.code != 310) return false;
    append_hex_bytes(bytes, pair.text);
    return true;
  }

  // Stores the graphics in `common` when a count or a chunk was read: the
  // count cuts the bytes (bytes without a count give an empty graphic).
  void finish(CadEntityCommon& common) {
    if (declared == 0 && bytes.empty()) return;
    if (declared <= bytes.size()) bytes.resize(static_cast<std::size_t>(declared));
    common.set_proxy_graphics(std::move(bytes));
  }
};

// The colour a reader held apart from the common data: a true colour that the
// common pairs set (group 420) wins whatever the order of the pairs.
inline void merge_held_color(CadEntityCommon& common, CadColor held) {
  if (!common.color.is_rgb()) common.color = held;
}

}  // namespace kestrand
