// Evaluation expressions, block elements, connection lists and one-point
// parameters of dynamic-block records.
#include "io/dwg/dwg_stream_writers/object_writer/dynamic_block_element_writers.h"

#include <algorithm>

namespace kestrand {

namespace {

// The held type must match T exactly; nothing is converted. A value holding the int32 5 under code
// 70, which asks for an int16, therefore yields the fallback 0.
template <class T>
T eval_value_or(const EvalValue& value, T fallback) {
  const T* held = std::get_if<T>(&value);
  return held ? *held : fallback;
}

}  // namespace

void write_eval_value(DwgObjectWriter& writer, std::int16_t value_type, const EvalValue& value) {
  BitWriter& m = writer.main();
  switch (value_type) {
    case 1: writer.text().write_variable_text(eval_value_or<std::string>(value, {})); break;
    case 10:
    // Codes 10 and 11 share one encoding, two raw doubles without a z.
    case 11: {
      const Point2Value point = eval_value_or<Point2Value>(value, {});
      m.write_raw_double(point.x);
      m.write_raw_double(point.y);
      break;
    }
    case 40: m.write_bit_double(eval_value_or<double>(value, 0.0)); break;
    // The type has to be spelled out: a plain 0 would make T an int, and a stored int16 would no
    // longer be found.
    case 70: m.write_bit_short(eval_value_or<std::int16_t>(value, 0)); break;
    case 90: m.write_bit_long(eval_value_or<std::int32_t>(value, 0)); break;
    case 91: writer.handles().write_handle_reference(5, eval_value_or<HandleValue>(value, {}).value); break;
    // Nothing is written, so a reader that has seen the type code must expect no value after it.
    default: break;
  }
}

// The type code must go out before the value, since it tells the reader which encoding follows.
// The same code is passed to write_eval_value, which keeps the two in step even when the value
// holds another kind.
void write_eval_expr(DwgObjectWriter& writer, const EvalExpr& expr) {
  BitWriter& m = writer.main();
  m.write_bit_long(expr.leading_id);
  m.write_bit_long(expr.group98);
  m.write_bit_long(expr.group99);
  m.write_bit_short(expr.value_type);
  write_eval_value(writer, expr.value_type, expr.value);
  m.write_bit_long(expr.expr_id);
}

// Parameters, grips and actions all begin with this part, so a change here moves the fields of
// every one of them.
void write_block_element(DwgObjectWriter& writer, const BlockElement& element) {
  write_eval_expr(writer, element.expr);
  writer.text().write_variable_text(element.name);
  BitWriter& m = writer.main();
  m.write_bit_long(element.group98);
  m.write_bit_long(element.group99);
  m.write_bit_long(element.group1071);
}

void write_connection(DwgObjectWriter& writer, const Connection& connection) {
  writer.main().write_bit_long(connection.id);
  writer.text().write_variable_text(connection.name);
}

// The count comes first and an empty list is just a zero. Fixed sets go through write_connections
// instead, which writes no count.
void write_connection_list(DwgObjectWriter& writer, const ConnectionList& list) {
  writer.main().write_bit_long(static_cast<std::int32_t>(list.size()));
  for (const Connection& connection : list) write_connection(writer, connection);
}

void write_one_point_parameter(DwgObjectWriter& writer, const OnePointParameter& parameter) {
  write_block_element(writer, parameter.element);
  BitWriter& m = writer.main();
  m.write_bit(parameter.flag280);
  m.write_bit(parameter.flag281);
  m.write_bd_point(parameter.point.x, parameter.point.y, parameter.point.z);
  // Each list brings its own count, but the number of lists is not written, so the reader has to
  // know it beforehand.
  for (const ConnectionList& list : parameter.connections) write_connection_list(writer, list);
  m.write_bit_long(parameter.value93);
}

void write_two_point_parameter(DwgObjectWriter& writer, const TwoPointParameter& parameter) {
  write_block_element(writer, parameter.element);
  BitWriter& m = writer.main();
  m.write_bit(parameter.flag280);
  m.write_bit(parameter.flag281);
  m.write_bd_point(parameter.base_point.x, parameter.base_point.y, parameter.base_point.z);
  m.write_bd_point(parameter.end_point.x, parameter.end_point.y, parameter.end_point.z);
  for (const ConnectionList& list : parameter.connections) write_connection_list(writer, list);
  // These ids go out without a count, unlike the id list of an action.
  for (std::int32_t id : parameter.ids91) m.write_bit_long(id);
  m.write_bit_short(parameter.value177);
}

// The value count is a BS: a longer list is cut to what it can count.
void write_value_set(DwgObjectWriter& writer, const ValueSet& set) {
  BitWriter& m = writer.main();
  m.write_bit_long(set.flags);
  m.write_bit_double(set.minimum);
  m.write_bit_double(set.maximum);
  m.write_bit_double(set.increment);
  // The same limited count drives the field and the loop, so they always agree. With 40000 values,
  // 32767 are announced and written; an unlimited cast would have announced -25536.
  const std::size_t count = std::min<std::size_t>(set.values.size(), 32767);
  m.write_bit_short(static_cast<std::int16_t>(count));
  for (std::size_t i = 0; i < count; ++i) m.write_bit_double(set.values[i]);
}

void write_block_grip(DwgObjectWriter& writer, const BlockGrip& grip) {
  write_block_element(writer, grip.element);
  BitWriter& m = writer.main();
  m.write_bit_long(grip.id91);
  m.write_bit_long(grip.id92);
  m.write_bd_point(grip.location.x, grip.location.y, grip.location.z);
  m.write_bit(grip.flag280);
  m.write_bit_long(grip.value93);
}

void write_block_action(DwgObjectWriter& writer, const BlockAction& action) {
  write_block_element(writer, action.element);
  BitWriter& m = writer.main();
  m.write_bd_point(action.location.x, action.location.y, action.location.z);
  // The count goes to the main writer and the references to the handle writer. Two handles and no
  // ids give the longs 2 and 0 in the main data.
  m.write_bit_long(static_cast<std::int32_t>(action.handles.size()));
  for (std::uint64_t handle : action.handles) writer.handles().write_handle_reference(4, handle);
  m.write_bit_long(static_cast<std::int32_t>(action.ids.size()));
  for (std::int32_t id : action.ids) m.write_bit_long(id);
}

// Rotate and scale actions start with this part and then add their own extra connections. The
// connections here sit between the offset and the flag, without a count.
void write_action_with_base_point(DwgObjectWriter& writer, const ActionWithBasePoint& action) {
  write_block_action(writer, action.action);
  BitWriter& m = writer.main();
  m.write_bd_point(action.offset1011.x, action.offset1011.y, action.offset1011.z);
  write_connections(writer, action.connections);
  m.write_bit(action.flag280);
  m.write_bd_point(action.base_point.x, action.base_point.y, action.base_point.z);
}

}  // namespace kestrand
