// The readers of the base parts every associative-framework body begins
// with, shared by the associative object reader and the constraint groups.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "io/dwg/assoc_record_fields.h"
#include "io/dwg/dwg_stream_readers/merged_reader.h"
#include "objects/assoc_records.h"

namespace kestrand::assoc_reading {

using assoc_fields::from_ac1027;

// Declares readers that take their fields from the current position of the shared MergedReader, so
// callers must keep to the stored order: a constraint group reads its action data first and its
// dependency handles only after the work plane.
std::vector<std::uint64_t> read_handle_list(MergedReader& r, std::int32_t count);
AssocTypedValue read_assoc_typed_value(MergedReader& r);
std::vector<AssocValueParam> read_assoc_value_params(MergedReader& r, std::int32_t count);
AssocActionData read_assoc_action_data(MergedReader& r);
AssocDependencyData read_assoc_dependency_data(MergedReader& r);
AssocActionParamData read_assoc_action_param(MergedReader& r, DwgVersion version);
AssocActionParamData read_assoc_compound_param(MergedReader& r, DwgVersion version, bool with_dependency);
AssocSingleDependencyParam read_assoc_single_dependency_param(MergedReader& r, DwgVersion version);
ParamBasedBodyData read_param_based_body_data(MergedReader& r, DwgVersion version);

ConstraintGroup read_constraint_group(MergedReader& r, DwgVersion version);
// The class name selects the layout. With legacy set, the second flag is taken as true without
// being read; current adds one stored real to tags 13 and 14, which otherwise get 0.0. A result
// with tag 0 has consumed nothing.
ConstraintNodeBody read_constraint_node_body(MergedReader& r, std::string_view class_name, bool legacy,
                                             bool current);

}  // namespace kestrand::assoc_reading
