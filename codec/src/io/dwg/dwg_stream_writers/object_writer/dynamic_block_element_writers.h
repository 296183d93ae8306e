// The building blocks of dynamic-block records, written in the order the
// DWG reader takes them: evaluation expressions, block elements, connection
// lists and the one-point parameter part.
#pragma once

#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"
#include "objects/dynamic_block_records.h"

namespace kestrand {

// The value in the encoding its type code takes (the code decides, as in
// the reader): 1 T, 10 and 11 2RD, 40 BD, 70 BS, 90 BL, 91 H code 5; other
// codes carry no value. A value of another kind goes out as zero.
void write_eval_value(DwgObjectWriter& writer, std::int16_t value_type, const EvalValue& value);
void write_eval_expr(DwgObjectWriter& writer, const EvalExpr& expr);
void write_block_element(DwgObjectWriter& writer, const BlockElement& element);
void write_connection_list(DwgObjectWriter& writer, const ConnectionList& list);
void write_one_point_parameter(DwgObjectWriter& writer, const OnePointParameter& parameter);
void write_two_point_parameter(DwgObjectWriter& writer, const TwoPointParameter& parameter);
void write_value_set(DwgObjectWriter& writer, const ValueSet& set);
void write_block_grip(DwgObjectWriter& writer, const BlockGrip& grip);
void write_block_action(DwgObjectWriter& writer, const BlockAction& action);
void write_action_with_base_point(DwgObjectWriter& writer, const ActionWithBasePoint& action);
// The angular constraint body the parameter object and the parameter entity
// share: the two-point parameter, its dependency, both points, the two
// names, the value, its flag and the value set.
void write_angular_constraint(DwgObjectWriter& writer, const AngularConstraintBody& body);
// One connection: BL id, then T name; a fixed set carries no count.
void write_connection(DwgObjectWriter& writer, const Connection& connection);
template <std::size_t N>
void write_connections(DwgObjectWriter& writer, const std::array<Connection, N>& connections) {
  for (const Connection& connection : connections) write_connection(writer, connection);
}

}  // namespace kestrand
