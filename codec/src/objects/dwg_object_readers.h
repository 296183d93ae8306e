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
//   failed() -> bool                            a read has run past the record's end
//   read_table_content_data(version_class, strings_in_text_stream, format_out = nullptr) -> TypedValue
//   read_table_cell_style() -> CellStyle
// Reads past the end yield zeros; counts go through checked_array_count, lists
// reserve no more than a modest fixed number of items up front (an item may
// take far more memory than the one record bit the count check allows it),
// and no item is made once a read has run past the end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/record_fields.h"
#include "objects/auxiliary_object_fields.h"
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
  field.value = reader.read_table_content_data(version_class, version_class > 3, &field.value_format);
  field.value_string = reader.read_variable_text();
  field.value_string_length = reader.read_bit_long();
  uint64_t value_count = reader.checked_array_count(reader.read_bit_long());
  field.child_values.reserve(record_fields::list_reserve(static_cast<int64_t>(value_count)));
  for (uint64_t i = 0; i < value_count && !reader.failed(); ++i) {
    std::string key = reader.read_variable_text();
    TypedValue value = reader.read_table_content_data(version_class, version_class > 3);
    field.child_values.emplace_back(std::move(key), std::move(value));
  }
  field.child_handles.reserve(record_fields::list_reserve(static_cast<int64_t>(child_count)));
  for (uint64_t i = 0; i < child_count && !reader.failed(); ++i) {
    field.child_handles.push_back(reader.read_handle_reference());
  }
  field.object_handles.reserve(record_fields::list_reserve(static_cast<int64_t>(object_count)));
  for (uint64_t i = 0; i < object_count && !reader.failed(); ++i) {
    field.object_handles.push_back(reader.read_handle_reference());
  }
  return field;
}

template <class Reader>
FieldList read_field_list(Reader& reader) {
  FieldList list;
  uint64_t count = reader.checked_array_count(reader.read_bit_long());
  list.flag = reader.ensure_bits(1) ? reader.read_bit() : false;
  list.field_handles.reserve(record_fields::list_reserve(static_cast<int64_t>(count)));
  for (uint64_t i = 0; i < count && !reader.failed(); ++i) list.field_handles.push_back(reader.read_handle_reference());
  return list;
}

namespace record_fields {

// The reading field stream over one of the readers above, for the shared
// descriptions of objects/auxiliary_object_fields.h. Lists run to their
// checked counts unless a read runs past the end, as the readers' own loops
// do.
template <class Reader>
class ReaderFields {
 public:
  static constexpr bool kReading = true;
  explicit ReaderFields(Reader& reader) : r_(reader) {}
  bool failed() const { return r_.failed(); }
  void bl(int32_t& value) { value = r_.read_bit_long(); }
  void bs(int16_t& value) { value = r_.read_bit_short(); }
  void rc(uint8_t& value) { value = r_.read_raw_char(); }
  void b(bool& value) { value = r_.ensure_bits(1) ? r_.read_bit() : false; }
  void bd(double& value) { value = r_.read_bit_double(); }
  void t(std::string& value) { value = r_.read_variable_text(); }
  void p3(Vector3& value) { value = r_.read_3bd(); }
  void h(uint8_t /*code*/, uint64_t& value) { value = r_.read_handle_reference(); }
  int32_t count_bl(size_t /*size*/) { return static_cast<int32_t>(r_.checked_array_count(r_.read_bit_long())); }

 private:
  Reader& r_;
};

}  // namespace record_fields

// The body of a class-based record that no other reader claims; none when the
// class name (upper-cased by the full Unicode mapping) is not one of these.
// MiscObject is one flat record, so the entry lists of BREAKDATA and
// LAYER_INDEX are named break_entries and layer_entries.
template <class Reader>
std::optional<MiscObject> read_class_object_body(Reader& reader, std::string_view class_name) {
  const std::string name = name_key(class_name);
  MiscObject object;
  if (name == "INDEX") {
    object.kind = MiscObject::Kind::Index;
  } else if (name == "IDBUFFER") {
    object.kind = MiscObject::Kind::IdBuffer;
  } else if (name == "BREAKDATA") {
    object.kind = MiscObject::Kind::BreakData;
  } else if (name == "ACDSRECORD") {
    object.kind = MiscObject::Kind::AcdsRecord;
  } else if (name == "ACDSSCHEMA") {
    object.kind = MiscObject::Kind::AcdsSchema;
  } else if (name == "LAYER_INDEX") {
    object.kind = MiscObject::Kind::LayerIndex;
  } else if (name == "CELLSTYLEMAP") {
    object.kind = MiscObject::Kind::CellStyleMap;
    uint64_t count = reader.checked_array_count(reader.read_bit_long());
    object.cell_styles.reserve(record_fields::list_reserve(static_cast<int64_t>(count)));
    for (uint64_t i = 0; i < count && !reader.failed(); ++i) object.cell_styles.push_back(reader.read_table_cell_style());
    return object;
  } else if (name == "BREAKPOINTREF") {
    object.kind = MiscObject::Kind::BreakPointRef;
  } else if (name == "TABLEGEOMETRY") {
    object.kind = MiscObject::Kind::TableGeometry;
  } else if (name == "LONG_TRANSACTION") {
    object.kind = MiscObject::Kind::LongTransaction;
  } else if (name == "PARTIAL_VIEWING_FILTER") {
    object.kind = MiscObject::Kind::PartialViewingFilter;
  } else {
    return std::nullopt;
  }
  record_fields::ReaderFields<Reader> fields(reader);
  record_fields::visit_fields(fields, object);
  return object;
}

}  // namespace kestrand
