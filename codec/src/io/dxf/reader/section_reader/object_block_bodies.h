// The typed bodies of dynamic-block records, built from the record's
// collected pairs by type name (exact comparison). Each reader gives none for
// a name it does not build.
#pragma once

#include <optional>
#include <string_view>

#include "core/cad_error.h"
#include "io/dxf/reader/section_reader/object_pairs_by_subclass.h"
#include "objects/dynamic_block_records.h"

namespace kestrand {

std::optional<DynamicBlockBody> read_block_grip_body(const PairsBySubclass& pairs, std::string_view type_name);
// The polar stretch action refuses a record that announces extension data.
CadResult<std::optional<DynamicBlockBody>> read_block_action_body(const PairsBySubclass& pairs,
                                                                  std::string_view type_name);
std::optional<DynamicBlockBody> read_block_parameter_body(const PairsBySubclass& pairs, std::string_view type_name);
std::optional<DynamicBlockBody> read_block_constraint_body(const PairsBySubclass& pairs, std::string_view type_name);
// Evaluation graph, representation data, proxy node, grip expression and the
// parameter dependency body.
std::optional<DynamicBlockBody> read_block_auxiliary_body(const PairsBySubclass& pairs, std::string_view type_name,
                                                          std::string_view marker);

}  // namespace kestrand
