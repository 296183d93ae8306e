// Evaluation expressions, block elements, value sets, connection lists and
// the common records of parameters, grips and actions.
#include "io/dwg/dwg_stream_readers/object_reader/objects/dynamic_block_elements.h"

#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"

namespace kestrand {

using object_reading::read_flag;
using object_reading::read_vector;

// Builds nested records from the inside out: a typed value sits in an expression, the expression
// opens a block element, and the element opens each parameter, grip and action. The only state the
// readers share is the position of the MergedReader, so the order of statements is the order of
// the stored fields, and a reader must be called exactly where its record begins. Counted lists
// stop growing once a stream has failed, so a list can come back shorter than its stored count.
EvalValue read_eval_value(MergedReader& r, std::int16_t value_type) {
  switch (value_type) {
    case 1: return r.read_text();
    case 10:
    case 11: {
      const double x = r.read_raw_double();
      const double y = r.read_raw_double();
      return Point2Value{x, y};
    }
    case 40: return r.read_bit_double();
    case 70: return r.read_bit_short();
    case 90: return r.read_bit_long();
    case 91: return HandleValue{r.read_handle_reference()};
    // An unlisted type consumes no bits, so the expression id is read straight after the type
    // code.
    default: return std::monostate{};
  }
}

EvalExpr read_eval_expr(MergedReader& r) {
  EvalExpr expr;
  expr.leading_id = r.read_bit_long();
  expr.group98 = r.read_bit_long();
  expr.group99 = r.read_bit_long();
  // The type has to be known before the value, since it decides both the form and the length of
  // what follows: 40 reads one bit double, 10 reads two raw doubles.
  expr.value_type = r.read_bit_short();
  expr.value = read_eval_value(r, expr.value_type);
  expr.expr_id = r.read_bit_long();
  return expr;
}

BlockElement read_block_element(MergedReader& r) {
  BlockElement element;
  element.expr = read_eval_expr(r);
  element.name = r.read_text();
  // These are the element's own 98 and 99 values, stored in addition to the pair already read
  // inside its expression.
  element.group98 = r.read_bit_long();
  element.group99 = r.read_bit_long();
  element.group1071 = r.read_bit_long();
  return element;
}

ValueSet read_value_set(MergedReader& r) {
  ValueSet set;
  set.flags = r.read_bit_long();
  set.minimum = r.read_bit_double();
  set.maximum = r.read_bit_double();
  set.increment = r.read_bit_double();
  // Unlike the connection and action lists, which use read_checked_count, this count is stored as
  // a 16-bit value and checked separately.
  const std::int32_t count = r.checked_array_count(r.read_bit_short());
  set.values.reserve(object_reading::main_room(r, count, 2));
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) set.values.push_back(r.read_bit_double());
  return set;
}

Connection read_connection(MergedReader& r) {
  Connection connection;
  connection.id = r.read_bit_long();
  connection.name = r.read_text();
  return connection;
}

ConnectionList read_connection_list(MergedReader& r) {
  const std::int32_t count = r.read_checked_count();
  ConnectionList list;
  // Two bits per item cover only the smallest possible id; the name is left out of the estimate.
  list.reserve(object_reading::main_room(r, count, 2));
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) list.push_back(read_connection(r));
  return list;
}

OnePointParameter read_one_point_parameter(MergedReader& r) {
  OnePointParameter parameter;
  parameter.element = read_block_element(r);
  parameter.flag280 = read_flag(r);
  parameter.flag281 = read_flag(r);
  parameter.point = read_vector(r);
  // The number of lists is fixed by the member, but each list starts with its own stored count, so
  // an empty list still takes up its count.
  for (ConnectionList& list : parameter.connections) list = read_connection_list(r);
  parameter.value93 = r.read_bit_long();
  return parameter;
}

TwoPointParameter read_two_point_parameter(MergedReader& r) {
  TwoPointParameter parameter;
  parameter.element = read_block_element(r);
  parameter.flag280 = read_flag(r);
  parameter.flag281 = read_flag(r);
  parameter.base_point = read_vector(r);
  parameter.end_point = read_vector(r);
  for (ConnectionList& list : parameter.connections) list = read_connection_list(r);
  for (std::int32_t& id : parameter.ids91) id = r.read_bit_long();
  parameter.value177 = r.read_bit_short();
  return parameter;
}

BlockGrip read_block_grip(MergedReader& r) {
  BlockGrip grip;
  grip.element = read_block_element(r);
  grip.id91 = r.read_bit_long();
  grip.id92 = r.read_bit_long();
  grip.location = read_vector(r);
  grip.flag280 = read_flag(r);
  grip.value93 = r.read_bit_long();
  return grip;
}

BlockAction read_block_action(MergedReader& r) {
  BlockAction action;
  action.element = read_block_element(r);
  action.location = read_vector(r);
  // Handles and ids are two separate lists with separate counts, and the second count is stored
  // after the handles. Room for handles is estimated with handle_list_room, because they may come
  // from a different stream than the ids.
  const std::int32_t handles = r.read_checked_count();
  action.handles.reserve(object_reading::handle_list_room(r, handles));
  for (std::int32_t i = 0; i < handles && !r.any_failed(); ++i) action.handles.push_back(r.read_handle_reference());
  const std::int32_t ids = r.read_checked_count();
  action.ids.reserve(object_reading::main_room(r, ids, 2));
  for (std::int32_t i = 0; i < ids && !r.any_failed(); ++i) action.ids.push_back(r.read_bit_long());
  return action;
}

ActionWithBasePoint read_action_with_base_point(MergedReader& r) {
  ActionWithBasePoint action;
  action.action = read_block_action(r);
  action.offset1011 = read_vector(r);
  // These connections have no stored count: exactly as many are read as the member holds, unlike
  // in read_connection_list.
  for (Connection& connection : action.connections) connection = read_connection(r);
  action.flag280 = read_flag(r);
  action.base_point = read_vector(r);
  return action;
}

LinearConstraintBody read_linear_constraint_parameter(MergedReader& r) {
  LinearConstraintBody body;
  // The complete two-point parameter comes first, including its connection lists and ids, and the
  // constraint's own fields follow it, ending with the value set.
  body.parameter = read_two_point_parameter(r);
  body.handle330 = r.read_handle_reference();
  body.text305 = r.read_text();
  body.text306 = r.read_text();
  body.value140 = r.read_bit_double();
  body.value_set = read_value_set(r);
  return body;
}

}  // namespace kestrand
