// Readers of the DWG records FIELD, FIELDLIST and the miscellaneous objects
// kept with little data. They read through the record's merged reader, whose
// type is a template parameter: any reader with these operations serves.
//   read_variable_text() -> std::string        T
//   read_bit_long() -> int32_t                  BL
//   read_bit_short() -> int16_t                 BS
//   read_raw_char() -> uint8_t                  RC
//   read_bit() -> bool                          B
//   read_bit_double() -> double                 BD
//   read_3bd() -> Vector3                       3BD
//   ensure_bits(n) -> bool                      n bits remain, no fault so far
//   read_handle_reference() -> uint64_t         H
//   checked_array_count(int32_t) -> uint64_t    a count the record can hold, else 0
//   read_table_content_data(version_class, strings_in_text_stream) -> TypedValue
//   read_table_cell_style() -> CellStyle
// Reads past the end yield zeros and never fail; counts go through
// checked_array_count, so a count never reserves more than the record holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "objects/cad_object.h"
#include "tables/name_key.h"

namespace kestrand {

template <class Reader>
Field read_field(Reader& reader, uint8_t version_class) {
  Field field;
  field.evaluator_id = reader.read_variable_text();
  field.field_code = reader.read_variable_text();
  uint64_t child_count = reader.checked_array_count(reader.read_bit_long());
  uint64_t object_count = reader.checked_array_count(reader.read_bit_long());
  if (version_class < 4) field.format = reader.read_variable_text();
  field.evaluation_option = reader.read_bit_long();
  field.filing_option = reader.read_bit_long();
  field.field_state = reader.read_bit_long();
  field.evaluation_status = reader.read_bit_long();
  field.error_code = reader.read_bit_long();
  field.error_message = reader.read_variable_text();
  field.value = reader.read_table_content_data(version_class, version_class > 3);
  field.value_string = reader.read_variable_text();
  field.value_string_length = reader.read_bit_long();
  uint64_t value_count = reader.checked_array_count(reader.read_bit_long());
  field.child_values.reserve(value_count);
  for (uint64_t i = 0; i < value_count; ++i) {
    std::string key = reader.read_variable_text();
    TypedValue value = reader.read_table_content_data(version_class, version_class > 3);
    field.child_values.emplace_back(std::move(key), std::move(value));
  }
  field.child_handles.reserve(child_count);
  for (uint64_t i = 0; i < child_count; ++i) field.child_handles.push_back(reader.read_handle_reference());
  field.object_handles.reserve(object_count);
  for (uint64_t i = 0; i < object_count; ++i) field.object_handles.push_back(reader.read_handle_reference());
  return field;
}

template <class Reader>
FieldList read_field_list(Reader& reader) {
  FieldList list;
  uint64_t count = reader.checked_array_count(reader.read_bit_long());
  list.flag = reader.ensure_bits(1) ? reader.read_bit() : false;
  list.field_handles.reserve(count);
  for (uint64_t i = 0; i < count; ++i) list.field_handles.push_back(reader.read_handle_reference());
  return list;
}

// The body of a class-based record that no other reader claims; none when the
// class name (upper-cased by the full Unicode mapping) is not one of these.
template <class Reader>
std::optional<MiscObject> read_class_object_body(Reader& reader, std::string_view class_name) {
  const std::string name = name_key(class_name);
  MiscObject object;
  if (name == "INDEX") {
    object.kind = MiscObject::Kind::Index;
    object.first_long = reader.read_bit_long();
    object.second_long = reader.read_bit_long();
  } else if (name == "IDBUFFER") {
    object.kind = MiscObject::Kind::IdBuffer;
    object.leading_byte = reader.read_raw_char();
    uint64_t count = reader.checked_array_count(reader.read_bit_long());
    object.handles.reserve(count);
    for (uint64_t i = 0; i < count; ++i) object.handles.push_back(reader.read_handle_reference());
  } else if (name == "BREAKDATA") {
    object.kind = MiscObject::Kind::BreakData;
    object.header_short = reader.read_bit_short();
    uint64_t count = reader.checked_array_count(reader.read_bit_long());
    object.break_entries.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
      BreakDataEntry entry;
      entry.kind_short = reader.read_bit_short();
      entry.flag = reader.ensure_bits(1) ? reader.read_bit() : false;
      entry.first_long = reader.read_bit_long();
      entry.second_short = reader.read_bit_short();
      entry.second_long = reader.read_bit_long();
      entry.first_point = reader.read_3bd();
      entry.second_point = reader.read_3bd();
      entry.third_short = reader.read_bit_short();
      object.break_entries.push_back(entry);
    }
    object.first_handle = reader.read_handle_reference();
    object.second_handle = reader.read_handle_reference();
  } else if (name == "ACDSRECORD") {
    object.kind = MiscObject::Kind::AcdsRecord;
  } else if (name == "ACDSSCHEMA") {
    object.kind = MiscObject::Kind::AcdsSchema;
  } else if (name == "LAYER_INDEX") {
    object.kind = MiscObject::Kind::LayerIndex;
    object.first_long = reader.read_bit_long();
    object.second_long = reader.read_bit_long();
    uint64_t count = reader.checked_array_count(reader.read_bit_long());
    object.layer_entries.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
      LayerIndexEntry entry;
      entry.index_long = reader.read_bit_long();
      entry.text = reader.read_variable_text();
      entry.handle = reader.read_handle_reference();
      object.layer_entries.push_back(std::move(entry));
    }
  } else if (name == "CELLSTYLEMAP") {
    object.kind = MiscObject::Kind::CellStyleMap;
    uint64_t count = reader.checked_array_count(reader.read_bit_long());
    object.cell_styles.reserve(count);
    for (uint64_t i = 0; i < count; ++i) object.cell_styles.push_back(reader.read_table_cell_style());
  } else if (name == "BREAKPOINTREF") {
    object.kind = MiscObject::Kind::BreakPointRef;
  } else if (name == "TABLEGEOMETRY") {
    object.kind = MiscObject::Kind::TableGeometry;
    object.first_long = reader.read_bit_long();
    object.second_long = reader.read_bit_long();
    uint64_t cell_count = reader.checked_array_count(reader.read_bit_long());
    object.cells.reserve(cell_count);
    for (uint64_t i = 0; i < cell_count; ++i) {
      TableGeometryCell cell;
      cell.cell_long = reader.read_bit_long();
      cell.first_double = reader.read_bit_double();
      cell.second_double = reader.read_bit_double();
      cell.handle = reader.read_handle_reference();
      uint64_t entry_count = reader.checked_array_count(reader.read_bit_long());
      cell.geometry.reserve(entry_count);
      for (uint64_t j = 0; j < entry_count; ++j) {
        TableGeometryEntry entry;
        entry.first_point = reader.read_3bd();
        entry.second_point = reader.read_3bd();
        entry.double_1 = reader.read_bit_double();
        entry.double_2 = reader.read_bit_double();
        entry.double_3 = reader.read_bit_double();
        entry.double_4 = reader.read_bit_double();
        entry.entry_long = reader.read_bit_long();
        cell.geometry.push_back(entry);
      }
      object.cells.push_back(std::move(cell));
    }
  } else if (name == "LONG_TRANSACTION") {
    object.kind = MiscObject::Kind::LongTransaction;
  } else if (name == "PARTIAL_VIEWING_FILTER") {
    object.kind = MiscObject::Kind::PartialViewingFilter;
  } else {
    return std::nullopt;
  }
  return object;
}

}  // namespace kestrand
