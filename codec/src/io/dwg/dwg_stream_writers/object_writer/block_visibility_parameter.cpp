// BLOCKVISIBILITYPARAMETER records: the one-point parameter part as read,
// then the parameter's entities and its named visibility states.
#include "io/dwg/dwg_stream_writers/object_writer/dynamic_block_element_writers.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_record_writers.h"

namespace kestrand {

namespace {

// Writes a visibility parameter from two sources: the typed record kept from reading gives the
// one-point part and the fallback flags, and the parameter's own data gives the names, entities
// and states. With no typed record, or one holding another body, the lookup returns null and the
// writer uses a default one-point part and false flags.
const VisibilityParameter* visibility_body_as_read(const BlockVisibilityParameter& parameter) {
  if (!parameter.typed.record) return nullptr;
  const DynamicBlockBody* body = std::get_if<DynamicBlockBody>(&parameter.typed.record->record);
  return body ? std::get_if<VisibilityParameter>(body) : nullptr;
}

// The count goes to the main stream and the handles to the handle stream, so the calls must follow
// the order in which the lists are read back.
void write_visibility_handles(DwgObjectWriter& writer, const std::vector<std::uint64_t>& handles) {
  writer.main().write_bit_long(static_cast<std::int32_t>(handles.size()));
  for (std::uint64_t handle : handles) writer.handles().write_handle_reference(4, handle);
}

// Takes the flag from the extra values, where any non-zero 16-bit integer means true. A missing
// entry or one of another type yields the fallback.
bool visibility_flag(const VisibilityParameterRecord& data, std::size_t index, bool fallback) {
  if (index >= data.extra.values.size()) return fallback;
  if (const auto* value = std::get_if<std::int16_t>(&data.extra.values[index])) return *value != 0;
  return fallback;
}

}  // namespace

void write_block_visibility_parameter_record(DwgObjectWriter& writer, const BlockVisibilityParameter& parameter) {
  write_object_common(writer, class_type_code(*writer.document, "BLOCKVISIBILITYPARAMETER", 132), parameter.common);
  const VisibilityParameter* as_read = visibility_body_as_read(parameter);
  write_one_point_parameter(writer, as_read ? as_read->parameter : OnePointParameter{});
  const VisibilityParameterRecord& data = parameter.data;
  BitWriter& m = writer.main();
  m.write_bit(visibility_flag(data, 0, as_read && as_read->first_flag));
  writer.text().write_variable_text(data.name);
  writer.text().write_variable_text(data.description);
  m.write_bit(visibility_flag(data, 1, as_read && as_read->second_flag));
  write_visibility_handles(writer, data.entities);
  m.write_bit_long(static_cast<std::int32_t>(data.states.size()));
  for (const VisibilityState& state : data.states) {
    writer.text().write_variable_text(state.name);
    write_visibility_handles(writer, state.entities);
    write_visibility_handles(writer, state.nodes);
  }
  finish_object_record(writer, parameter.common.handle);
}

}  // namespace kestrand
