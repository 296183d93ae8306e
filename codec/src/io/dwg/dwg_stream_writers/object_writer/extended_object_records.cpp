// Extended-object records: the type code, the common object data and the
// sub-kind's fields. Most bodies are written through the field descriptions
// the DWG reader reads them with; the spatial index, the macro project, the
// data table and the document options are written here by hand.
#include <utility>

#include "io/dwg/dwg_stream_writers/object_writer/field_writer.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_record_writers.h"
#include "io/dwg/extended_object_fields.h"
#include "objects/typed_records.h"
#include "support/class_names.h"
#include "support/compound_file.h"

namespace kestrand {

namespace {

constexpr std::uint8_t kVbaProjectKind = 4;
constexpr std::uint8_t kViewRepKind = 49;

template <std::size_t... I>
ExtendedObjectBody empty_body_of(std::size_t kind, std::index_sequence<I...>) {
  ExtendedObjectBody body;
  ((kind == I ? (body.emplace<I>(), 0) : 0), ...);
  return body;
}

// Timestamp, reals, then the handles in the main stream and a closing 0.
void write_spatial_index(DwgObjectWriter& writer, const SpatialIndex& index) {
  BitWriter& m = writer.main();
  m.write_bit_long(index.julian_day);
  m.write_bit_long(index.milliseconds);
  for (double value : index.reals) m.write_bit_double(value);
  const auto count = record_fields::written_count(index.handles.size(), 0x7FFFFFFF);
  m.write_bit_long(count);
  for (std::int32_t i = 0; i < count; ++i) m.write_handle_reference(5, index.handles[static_cast<std::size_t>(i)]);
  m.write_bit_long(0);
}

void write_vba_project(DwgObjectWriter& writer, const VbaProject& project) {
  const std::vector<std::uint8_t> bytes = build_compound_file(project.project);
  writer.main().write_bit_long(static_cast<std::int32_t>(bytes.size()));
  writer.main().write_raw_bytes(bytes);
}

// The model's table: version, shape, name, then per column its type, name
// and one cell per row (types 5 and 6 are handles).
void write_data_table(DwgObjectWriter& writer, const std::optional<DataTable>& stored) {
  static const DataTable kEmpty;
  const DataTable& table = stored ? *stored : kEmpty;
  BitWriter& m = writer.main();
  m.write_bit_short(table.flags);
  m.write_bit_long(static_cast<std::int32_t>(table.columns.size()));
  m.write_bit_long(table.row_count);
  writer.text().write_variable_text(table.name);
  for (const DataTableColumn& column : table.columns) {
    m.write_bit_long(column.value_type);
    writer.text().write_variable_text(column.name);
    if (column.value_type == 5 || column.value_type == 6) {
      for (std::uint64_t handle : column.cells) writer.handles().write_handle_reference(4, handle);
      continue;
    }
    for (const DataItem::Value& value : column.values) {
      if (const auto* integer = std::get_if<std::int32_t>(&value)) {
        m.write_bit_long(*integer);
      } else if (const auto* real = std::get_if<double>(&value)) {
        m.write_bit_double(*real);
      } else if (const auto* text = std::get_if<std::string>(&value)) {
        writer.text().write_variable_text(*text);
      } else if (const auto* point = std::get_if<Vector3>(&value)) {
        m.write_bd_point(point->x, point->y, point->z);
      }
    }
  }
}

void write_extended_body(DwgObjectWriter& writer, const ExtendedObject& object, const ExtendedObjectBody& body) {
  std::visit(
      [&](const auto& b) {
        using T = std::decay_t<decltype(b)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
        } else if constexpr (std::is_same_v<T, SpatialIndex>) {
          write_spatial_index(writer, b);
        } else if constexpr (std::is_same_v<T, VbaProject>) {
          write_vba_project(writer, b);
        } else if constexpr (std::is_same_v<T, DataTableBody>) {
          write_data_table(writer, object.data_table);
        } else if constexpr (std::is_same_v<T, CsacDocumentOptions>) {
          writer.main().write_bit_short(b.class_version);
        } else if constexpr (std::is_same_v<T, ViewRepOrientationDef>) {
        } else {
          record_fields::write_described(writer, b);
        }
      },
      body);
}

}  // namespace

// The options keep the bytes of the record they were read with but not the
// release nor, from AC1024, the size of its handle stream: the bytes go back
// when the drawing was read from the output release (or from no DWG file)
// and, from AC1024, the preserved-record map gives that size.
bool extended_object_copied_raw(DwgObjectWriter& writer, const ExtendedObject& object) {
  if (!object.record) return false;
  const auto* options = std::get_if<CsacDocumentOptions>(&object.record->body);
  if (options == nullptr || options->record_bytes.empty()) return false;
  const CadDocument& document = *writer.document;
  const std::uint64_t handle = object.common.handle;
  const bool source_suits =
      document.source_version == 255 || document.source_version == static_cast<std::uint8_t>(writer.version);
  if (writer.is_excluded_from_raw(handle) || !source_suits) return false;
  std::uint64_t handle_stream_bits = 0;
  if (writer.version_class >= 5) {
    auto it = document.raw_records.find(handle);
    if (it == document.raw_records.end() || !it->second.record ||
        it->second.record->version != static_cast<std::uint8_t>(writer.version)) {
      return false;
    }
    handle_stream_bits = it->second.record->handle_stream_bits;
  }
  write_raw_record(writer, handle, options->record_bytes, handle_stream_bits);
  return true;
}

void write_extended_object(DwgObjectWriter& writer, const ExtendedObject& object) {
  const std::size_t kind = object.sub_kind < std::variant_size_v<ExtendedObjectBody> ? object.sub_kind : 0;
  std::int16_t type_code = 500;
  if (kind == kVbaProjectKind) {
    // The macro project is stored from AC1015 on.
    if (writer.version_class < 2) return;
    type_code = 81;
  } else {
    type_code = class_type_code(*writer.document, extended_object_type_name(static_cast<std::uint32_t>(kind)), 500);
  }
  const ObjectCommonRx& common = object.common;
  write_common_object_data(writer, type_code, common.handle, common.owner, common.reactors, common.reactors.size(),
                           common.extension_dictionary.has_value(), common.extension_dictionary, {},
                           kind == kViewRepKind);
  // The body the reader decoded when it is of the object's kind, else the
  // kind's empty body.
  if (object.record && object.record->body.index() == kind) {
    write_extended_body(writer, object, object.record->body);
  } else {
    write_extended_body(writer, object,
                        empty_body_of(kind, std::make_index_sequence<std::variant_size_v<ExtendedObjectBody>>{}));
  }
  finish_object_record(writer, common.handle);
}

}  // namespace kestrand
