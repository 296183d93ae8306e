// The base records that the dynamic-block bodies are built from, read from a
// record's collected pairs: the evaluation expression, the block element, the
// connection lists, the grip, action and parameter bases and the value sets.
// Nothing here fails: a missing or invalid value gives the field's default.
#pragma once

#include <cstdint>
#include <string_view>

#include "io/dxf/reader/section_reader/object_pairs_by_subclass.h"
#include "objects/dynamic_block_records.h"

namespace kestrand {

EvalExpr read_eval_expr(const PairsBySubclass& pairs);
BlockElement read_block_element(const PairsBySubclass& pairs);
// max(ids, names) connections matched by position.
ConnectionList read_connection_list(const PairsBySubclass& pairs, std::string_view marker, std::int32_t id_code,
                                    std::int32_t name_code);
// Exactly `count` connections: entry i from the last id_base + i and
// name_base + i values.
template <std::size_t N>
std::array<Connection, N> read_numbered_connections(const PairsBySubclass& pairs, std::string_view marker,
                                                    std::int32_t id_base, std::int32_t name_base) {
  std::array<Connection, N> out;
  for (std::size_t i = 0; i < N; ++i) {
    const auto offset = static_cast<std::int32_t>(i);
    out[i].id = pairs.last_int32(marker, id_base + offset);
    out[i].name = pairs.last_string(marker, name_base + offset);
  }
  return out;
}

BlockGrip read_block_grip(const PairsBySubclass& pairs);
BlockAction read_block_action(const PairsBySubclass& pairs);
OnePointParameter read_block_1pt_parameter(const PairsBySubclass& pairs);
TwoPointParameter read_block_2pt_parameter(const PairsBySubclass& pairs);
ValueSet read_value_set(const PairsBySubclass& pairs, std::string_view marker, std::int32_t integer_code,
                        std::int32_t first_real_code, std::int32_t text_code);

// The flag rule of the bodies: the last integer of the code is not 0.
inline bool last_flag(const PairsBySubclass& pairs, std::string_view marker, std::int32_t code) {
  return pairs.last_int32(marker, code) != 0;
}

}  // namespace kestrand
