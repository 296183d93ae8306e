// The complex line-style family: LSDEFINITION and its component records, each
// after a common head; the component type in the head picks the body.
#include <vorn/base/text.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/linetype_style_readers.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"
#include "io/dwg/dwg_list_helpers.h"

namespace kestrand {

using object_reading::read_flag;

namespace {

LinetypeStyleHead read_head(MergedReader& r) {
  LinetypeStyleHead head;
  head.name = r.read_text();
  head.head_word = r.read_bit_long();
  head.component_type = r.read_bit_long();
  if (r.main_bits_remaining() >= 128) {
    for (std::uint8_t& byte : head.identifier) byte = r.read_raw_char();
  }
  return head;
}

LinetypeDefinitionBody read_definition(MergedReader& r) {
  LinetypeDefinitionBody body;
  body.first_flag = read_flag(r);
  body.first_value = r.read_bit_double();
  body.second_value = r.read_bit_double();
  body.definition_word = r.read_bit_long();
  for (bool& flag : body.flags) flag = read_flag(r);
  body.component = r.read_handle_reference();
  return body;
}

LinetypeCompoundBody read_compound(MergedReader& r) {
  LinetypeCompoundBody body;
  const std::int32_t count = r.read_checked_count();
  // n BD values, then one handle per value (the list helpers' pairing reader).
  body.parts = read_handle_pairs(r, read_bd_list(r, 0, count));
  return body;
}

LinetypePointBody read_point_component(MergedReader& r) {
  LinetypePointBody body;
  const std::int32_t count = r.read_checked_count();
  // An entry takes at least twenty main bits (six flags, four BLs, three
  // BDs): storage follows what the main data holds and no entry is made once a
  // stream has run out.
  body.entries.reserve(object_reading::main_room(r, count, 20));
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) {
    LinetypePointEntry& entry = body.entries.emplace_back();
    for (bool& flag : entry.flags) flag = read_flag(r);
    entry.flag = read_flag(r);
    for (std::int32_t& word : entry.words) word = r.read_bit_long();
    for (double& value : entry.values) value = r.read_bit_double();
    entry.last_word = r.read_bit_long();
  }
  body.further_handle = r.read_handle_reference();
  for (LinetypePointEntry& entry : body.entries) entry.handle = r.read_handle_reference();
  return body;
}

}  // namespace

LinetypePatternBlock read_linetype_pattern_block(MergedReader& r) {
  LinetypePatternBlock block;
  for (bool& flag : block.flags) flag = read_flag(r);
  block.word = r.read_bit_long();
  for (double& value : block.values) value = r.read_bit_double();
  const bool high = read_flag(r);
  const bool low = read_flag(r);
  block.two_bits = static_cast<std::uint8_t>((high ? 2 : 0) | (low ? 1 : 0));
  const std::int32_t count = r.read_checked_count();
  // An entry takes at least fifteen main bits (five flags, three BDs, two BLs).
  block.entries.reserve(object_reading::main_room(r, count, 15));
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) {
    LinetypePatternEntry& entry = block.entries.emplace_back();
    for (bool& flag : entry.flags) flag = read_flag(r);
    for (double& value : entry.values) value = r.read_bit_double();
    for (std::int32_t& word : entry.words) word = r.read_bit_long();
  }
  return block;
}

void DwgObjectReader::read_dwg_linetype_style(LinetypeStyleBody& out, MergedReader& r, std::string_view class_name) {
  out = {};
  out.head = read_head(r);
  if (vorn::equals_ignoring_ascii_case(class_name, "LSDEFINITION")) {
    out.body = read_definition(r);
    return;
  }
  const std::int32_t type = out.head.component_type;
  if (type != 1 && type != 2 && type != 3 && type != 4 && type != 6) {
    // Left undecoded; the type goes to the read diagnostics.
    out.dropped_component_type = type;
    return;
  }
  LinetypeComponentBody component;
  component.value = r.read_bit_double();
  if (r.main_bits_remaining() >= 8) component.byte = r.read_raw_char();
  switch (type) {
    case 1: {
      LinetypeSymbolBody body;
      for (double& value : body.values) value = r.read_bit_double();
      for (bool& flag : body.flags) flag = read_flag(r);
      body.handle = r.read_handle_reference();
      component.body = body;
      break;
    }
    case 2: component.body = read_compound(r); break;
    case 3: component.body = read_linetype_pattern_block(r); break;
    case 4: component.body = read_point_component(r); break;
    default: {
      LinetypeInternalBody body;
      body.pattern = read_linetype_pattern_block(r);
      for (std::int32_t& word : body.words) word = r.read_bit_long();
      body.flag = read_flag(r);
      body.last_word = r.read_bit_long();
      component.body = std::move(body);
      break;
    }
  }
  out.body = std::move(component);
}

}  // namespace kestrand
