// The building blocks of dynamic-block bodies, shared by the parameter, grip,
// action, visibility and solid-history readers.
#pragma once

#include "io/dwg/dwg_stream_readers/merged_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/dynamic_block_bodies.h"

namespace kestrand {

EvalExpr read_eval_expr(MergedReader& r);
EvalValue read_eval_value(MergedReader& r, std::int16_t value_type);
BlockElement read_block_element(MergedReader& r);
ValueSet read_value_set(MergedReader& r);
ConnectionList read_connection_list(MergedReader& r);
// One connection: BL id, then T name.
Connection read_connection(MergedReader& r);
OnePointParameter read_one_point_parameter(MergedReader& r);
TwoPointParameter read_two_point_parameter(MergedReader& r);
BlockGrip read_block_grip(MergedReader& r);
BlockAction read_block_action(MergedReader& r);
ActionWithBasePoint read_action_with_base_point(MergedReader& r);
LinearConstraintBody read_linear_constraint_parameter(MergedReader& r);

}  // namespace kestrand
