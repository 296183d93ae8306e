// The class-based entities the codec keeps as ExtendedEntity: cameras,
// section objects, arc-aligned and remote text, position markers,
// coordination models, point clouds, proxy entities, the old OLE frame,
// layout print configurations, format entities, the dynamic-block parameter
// and grip entities and the entities of classes the codec keeps by name, in
// the order their readers take them.
#include <charconv>
#include <cmath>
#include <string>

#include "io/dwg/dwg_stream_writers/object_writer/dynamic_block_element_writers.h"
#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_record_writers.h"
#include "io/dwg/embedded_entity.h"
#include "io/dwg/registered_class_blob.h"
#include "objects/dynamic_block_records.h"
#include "support/codec_lookups.h"
#include "support/compound_file.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

// A real as the text the arc-aligned text keeps it in: the shortest decimal
// that reads back to the value, without exponent.
std::string real_text(double value) {
  // Non-finite values are settled before the conversion, so a NaN gets this one spelling whatever
  // its sign, and infinities keep theirs.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // Fixed notation can run long: the largest double has 309 integer digits and the smallest ones
  // need over 320 places after the point. 400 characters hold either with a sign, which is why the
  // conversion's error code is not looked at. For example 2.5 gives "2.5" and 1e21 gives a 1 with
  // 21 zeros, not "1e+21".
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

void put_extended_point(BitWriter& m, const Vector3& p) { m.write_bd_point(p.x, p.y, p.z); }

void write_vertex_list(BitWriter& m, const std::vector<Vector3>& vertices) {
  // The count goes first, so an empty list is a lone 0 and whatever follows it stays in place.
  m.write_bit_long(static_cast<std::int32_t>(vertices.size()));
  for (const Vector3& vertex : vertices) put_extended_point(m, vertex);
}

// Numbers and points go to the main stream, the name to the text stream and the settings reference
// to the handle stream. The order of the calls is the field order within each stream.
void write_section_object(DwgObjectWriter& writer, const ExtendedSectionObject& section) {
  BitWriter& m = writer.main();
  m.write_bit_long(section.state);
  m.write_bit_long(section.flags);
  writer.text().write_variable_text(section.name);
  put_extended_point(m, section.vertical_direction);
  m.write_bit_double(section.top_height);
  m.write_bit_double(section.bottom_height);
  m.write_bit_short(section.value_70);
  m.write_color_by_version(section.indicator_color);
  // Each outline carries its own count, so either may be empty without shifting the other.
  write_vertex_list(m, section.vertices);
  write_vertex_list(m, section.back_line_vertices);
  writer.handles().write_handle_reference(5, section.geometry_settings_handle);
}

void write_arc_aligned_text(DwgObjectWriter& writer, const ExtendedArcAlignedText& text) {
  BitWriter& m = writer.main();
  BitWriter& t = writer.text();
  // Six measures of this entity travel as decimal text made by real_text: height, width factor,
  // character spacing and the three offsets. The radius and the angles further down stay binary
  // reals, so the two groups must not be written the same way.
  t.write_variable_text(real_text(text.text_height));
  t.write_variable_text(real_text(text.width_factor));
  t.write_variable_text(real_text(text.character_spacing));
  t.write_variable_text(text.style_name);
  t.write_variable_text(text.font_name);
  t.write_variable_text(text.bigfont_name);
  t.write_variable_text(text.text);
  t.write_variable_text(real_text(text.offset_from_arc));
  t.write_variable_text(real_text(text.right_offset));
  t.write_variable_text(real_text(text.left_offset));
  put_extended_point(m, text.center);
  m.write_bit_double(text.radius);
  m.write_bit_double(text.start_angle);
  m.write_bit_double(text.end_angle);
  put_extended_point(m, text.normal);
  m.write_bit_long(text.color);
  // Groups 77, 78, 79, 74, 75, 76, 72, 70, 280, 73, 71.
  const auto& v = text.values;
  // Neither array is in stream order. By the group list above, values[0..4] hold groups 71, 72,
  // 73, 77 and 78, and flags[0..5] hold 70, 74, 75, 76, 79 and 280. The first word written is
  // therefore values[3], group 77, and the last is values[0], group 71.
  const auto& f = text.flags;
  // The flags are cast because a braced list in a range-for must have a single element type. All
  // eleven values then go out as bit shorts.
  for (std::int16_t word : {v[3], v[4], static_cast<std::int16_t>(f[4]), static_cast<std::int16_t>(f[1]),
                            static_cast<std::int16_t>(f[2]), static_cast<std::int16_t>(f[3]), v[1],
                            static_cast<std::int16_t>(f[0]), static_cast<std::int16_t>(f[5]), v[2], v[0]}) {
    m.write_bit_short(word);
  }
  // Code 5 is a hard pointer, the code extended_reference_code gives for kind 4.
  writer.handles().write_handle_reference(5, text.arc_handle);
}

void write_rtext(DwgObjectWriter& writer, const ExtendedRText& text) {
  BitWriter& m = writer.main();
  put_extended_point(m, text.insertion_point);
  put_extended_point(m, text.normal);
  m.write_bit_double(text.rotation);
  m.write_bit_double(text.height);
  m.write_bit_short(text.flags);
  writer.text().write_variable_text(text.contents);
  std::uint64_t style = text.style_handle;
  // A stored handle wins over the style name. The name is looked up only when the handle is 0, and
  // if no such style exists a 0 reference is still written, so the handle stream keeps its entry.
  if (style == 0) {
    if (const TextStyleRecord* record = writer.document->text_styles.get(text.style_name)) style = record->handle;
  }
  writer.handles().write_handle_reference(5, style);
}

void write_old_ole_frame(DwgObjectWriter& writer, const ExtendedOleFrame& frame) {
  BitWriter& m = writer.main();
  m.write_bit_short(frame.value_70);
  // The second short exists only from version class 2, which is AC1015, onwards. Writing it for an
  // older release would shift the byte count after it.
  if (writer.version_class >= 2) m.write_bit_short(frame.value_71);
  // The compound file is built in full first, because its size in bytes must precede its content.
  const std::vector<std::uint8_t> bytes = build_compound_file(frame.document);
  m.write_bit_long(static_cast<std::int32_t>(bytes.size()));
  m.write_raw_bytes(bytes);
}

void write_position_marker(DwgObjectWriter& writer, const ExtendedPositionMarker& marker) {
  BitWriter& m = writer.main();
  m.write_bit_long(marker.value_90);
  put_extended_point(m, marker.position);
  m.write_bit_double(marker.radius);
  writer.text().write_variable_text(marker.notes);
  m.write_bit_double(marker.landing_gap);
  m.write_bit(marker.flags[0]);
  m.write_raw_char(marker.value_280);
  m.write_bit(marker.flags[1]);
  // This flag, just written to the record, also decides whether a label follows. When it is clear
  // the body ends here, even if the marker holds an embedded text.
  if (!marker.flags[1]) return;
  // A label the marker holds is written as it is; the notes and radius do not override it.
  if (marker.embedded_mtext) {
    write_embedded_mtext(writer, *marker.embedded_mtext);
    return;
  }
  // A marker flagged with a label but holding none gets one from its text.
  MText label = MText::make(marker.notes, marker.position);
  // The made-up label lies in the XY plane without rotation at the marker's position. Its height
  // is the marker's radius, so a radius of 2.5 gives text 2.5 high.
  label.normal = {0.0, 0.0, 1.0};
  label.rotation = 0.0;
  label.height = marker.radius;
  label.style_name = "STANDARD";
  write_embedded_mtext(writer, label);
}

void write_coordination_model(DwgObjectWriter& writer, const ExtendedCoordinationModel& model) {
  BitWriter& m = writer.main();
  m.write_bit_short(model.value_70);
  writer.handles().write_handle_reference(2, model.definition_handle);
  // No count precedes the placement values, so their number and stored order are part of the
  // record's layout.
  for (double value : model.placement.m) m.write_bit_double(value);
  m.write_bit_double(model.unit_factor);
}

// The DWG reference code of a kept reference kind: 1 soft owner, 2 hard
// owner, 3 soft pointer, 4 hard pointer; anything else 0.
std::uint8_t extended_reference_code(std::uint8_t kind) { return kind >= 1 && kind <= 4 ? kind + 1 : 0; }

void write_extended_references(DwgObjectWriter& writer, const std::vector<ProxyObjectReference>& references) {
  // No count is written here either. Kind 3 goes out with code 4 and kind 4 with code 5, while an
  // unknown kind such as 9 gets code 0 but still takes its place, so later references keep their
  // position.
  for (const ProxyObjectReference& reference : references) {
    writer.handles().write_handle_reference(extended_reference_code(reference.kind), reference.handle);
  }
}

// The DXF name of the document class numbered as the proxy's class id.
std::string proxy_entity_class_name(const DwgObjectWriter& writer, std::int32_t class_id) {
  // A class id without a class in the document yields an empty name, and the caller still writes
  // that text field.
  const DxfClass* found = class_by_number(writer, class_id);
  return found != nullptr ? found->dxf_name : std::string();
}

void write_proxy_entity_body(DwgObjectWriter& writer, const ExtendedProxyEntity& proxy) {
  BitWriter& m = writer.main();
  m.write_bit_long(proxy.application_class_id);
  if (version_at_least(writer.version, DwgVersion::AC1018)) {
    writer.text().write_variable_text(proxy_entity_class_name(writer, proxy.application_class_id));
  }
  // Only the low 16 bits of the drawing version are kept, so nothing spills into the upper half,
  // which the packed form below needs for the maintenance number.
  const std::uint32_t version = static_cast<std::uint32_t>(proxy.drawing_version) & 0xFFFFu;
  if (writer.version == DwgVersion::AC1032) {
    m.write_bit_long(static_cast<std::int32_t>(version));
    m.write_bit_long(proxy.maintenance_version);
  } else {
    // Releases other than AC1032 take both numbers in one long. Drawing version 33 with
    // maintenance 3 becomes 3 * 65536 + 33 = 196641. The shift is done unsigned, so a large
    // maintenance number cannot overflow a signed value.
    m.write_bit_long(static_cast<std::int32_t>((static_cast<std::uint32_t>(proxy.maintenance_version) << 16) | version));
  }
  if (writer.version_class >= 2) m.write_bit(proxy.data_format != 0);
  // Lengths are given in bits because the data may end inside a byte: 13 bits occupy two bytes, of
  // which the last three bits are not written. The string data has its own bit count and goes to
  // the text stream.
  m.write_bits_from_bytes(join_binary_chunks(proxy.entity_data), proxy.entity_data.total_bits);
  writer.text().write_bits_from_bytes(join_binary_chunks(proxy.string_data), proxy.string_data_bits);
  write_extended_references(writer, proxy.references);
}

// An entity of a class the codec keeps by name travels as a proxy entity
// whose data is the codec's registered-class record: the bytes kept with it,
// or a record naming its class when it kept none.
void write_named_entity_body(DwgObjectWriter& writer, const ExtendedNamed& named) {
  BitWriter& m = writer.main();
  // This body follows the field order of write_proxy_entity_body: class id, class name, versions,
  // format bit, data, references. A change to the layout there has to be made here too.
  m.write_bit_long(498);
  if (version_at_least(writer.version, DwgVersion::AC1018)) writer.text().write_variable_text(named.name);
  // Both version numbers are zero: two longs for AC1032, and one packed long, also zero, for the
  // other releases.
  if (writer.version == DwgVersion::AC1032) m.write_bit_long(0);
  m.write_bit_long(0);
  if (writer.version_class >= 2) m.write_bit(true);
  if (!named.class_data.empty()) {
    // Kept bytes are whole, so 5 bytes count as 40 bits. The ull factor makes the product 64 bits
    // wide.
    m.write_bits_from_bytes(named.class_data, named.class_data.size() * 8ull);
  } else {
    // A record read from DXF: its values go into the record, under their
    // subclass markers, so that a later read restores them.
    std::vector<RegisteredClassItem> items;
    items.reserve(named.values.size());
    for (const CustomRecordValue& value : named.values) {
      append_registered_items(items, value.subclass, DataItem{value.code, value.value});
    }
    // The entity's own class name comes first, then the C++ name from the document's class table.
    // If neither is there, the record is built with an empty class name.
    std::string class_name = named.class_name;
    if (class_name.empty()) {
      if (const DxfClass* known = find_class(writer.document->classes, named.name)) class_name = known->cpp_class_name;
    }
    const BinaryChunks blob = build_registered_class_blob(named.name, class_name, items, {});
    m.write_bits_from_bytes(join_binary_chunks(blob), blob.total_bits);
  }
  write_extended_references(writer, named.references);
}

bool is_angular_constraint_entity(const DynamicBlockEntity& entity) {
  return vorn::equals_ignoring_ascii_case(entity.name, "BLOCKANGULARCONSTRAINTPARAMETERENTITY");
}

// The dynamic-block entity kinds whose record is written: the fifteen known
// parameter and grip entities.
bool dynamic_block_entity_written(const DynamicBlockEntity& entity) {
  // Both ends of the range count: 70 - 56 + 1 = 15 kinds. The name must not be empty because
  // write_extended_entity looks up the class code by it.
  return entity.inner_tag >= 56 && entity.inner_tag <= 70 && !entity.name.empty();
}

}  // namespace

// This test gates write_extended_entity. A kind accepted here needs a case in the switch there,
// since its default returns with nothing written and nothing counted.
bool extended_entity_is_written(const ExtendedEntity& entity) {
  switch (entity.kind()) {
    case ExtendedEntity::Kind::Camera:
    case ExtendedEntity::Kind::SectionObject:
    case ExtendedEntity::Kind::ArcAlignedText:
    case ExtendedEntity::Kind::RText:
    case ExtendedEntity::Kind::PositionMarker:
    case ExtendedEntity::Kind::CoordinationModel:
    case ExtendedEntity::Kind::PointCloud:
    case ExtendedEntity::Kind::PointCloudEx:
    case ExtendedEntity::Kind::ProxyEntity:
    case ExtendedEntity::Kind::OleFrame:
    case ExtendedEntity::Kind::LayoutPrintConfig:
    case ExtendedEntity::Kind::Format:
    case ExtendedEntity::Kind::Named: return true;
    case ExtendedEntity::Kind::DynamicBlockEntity:
      // The payload must hold the type that kind() reports; std::get throws if they disagree.
      return dynamic_block_entity_written(std::get<DynamicBlockEntity>(entity.payload));
    default: return false;
  }
}

void write_extended_entity(DwgObjectWriter& writer, const ExtendedEntity& entity) {
  // Refused entities are counted under their type name before a single bit is written, so no
  // partial record is left behind.
  if (!extended_entity_is_written(entity)) return count_unwritten_record(writer, extended_entity_type_name(entity));
  const CadEntityCommon& common = entity.common;
  // Writes the common entity data under the class code found for the name. It must run before the
  // body, which follows that data in the record.
  const auto start = [&](std::string_view name, std::uint16_t fallback) {
    write_common_entity_data(writer, entity_class_code(writer, name, fallback), common);
  };
  switch (entity.kind()) {
    case ExtendedEntity::Kind::Camera:
      start("CAMERA", 65516);
      writer.handles().write_handle_reference(5, std::get<ExtendedCamera>(entity.payload).view_handle);
      break;
    case ExtendedEntity::Kind::SectionObject:
      start("SECTIONOBJECT", 65515);
      write_section_object(writer, std::get<ExtendedSectionObject>(entity.payload));
      break;
    case ExtendedEntity::Kind::ArcAlignedText:
      start("ARCALIGNEDTEXT", 65514);
      write_arc_aligned_text(writer, std::get<ExtendedArcAlignedText>(entity.payload));
      break;
    case ExtendedEntity::Kind::RText:
      start("RTEXT", 65513);
      write_rtext(writer, std::get<ExtendedRText>(entity.payload));
      break;
    case ExtendedEntity::Kind::PositionMarker:
      start("POSITIONMARKER", 65512);
      write_position_marker(writer, std::get<ExtendedPositionMarker>(entity.payload));
      break;
    case ExtendedEntity::Kind::CoordinationModel:
      start("COORDINATION_MODEL", 65511);
      write_coordination_model(writer, std::get<ExtendedCoordinationModel>(entity.payload));
      break;
    case ExtendedEntity::Kind::PointCloud:
      start("ACDBPOINTCLOUD", 65510);
      write_point_cloud_body(writer, std::get<ExtendedPointCloud>(entity.payload));
      break;
    case ExtendedEntity::Kind::PointCloudEx:
      start("ACDBPOINTCLOUDEX", 65509);
      write_point_cloud_ex_body(writer, std::get<ExtendedPointCloudEx>(entity.payload));
      break;
    case ExtendedEntity::Kind::ProxyEntity: {
      // The record's graphics are the proxy's own, rebuilt from its chunks
      // (present and empty when it kept none).
      const ExtendedProxyEntity& proxy = std::get<ExtendedProxyEntity>(entity.payload);
      // The entity is const and its graphics belong to the common data, so a copy carries them.
      // They have to be set before that data is written.
      CadEntityCommon with_graphics = common;
      with_graphics.set_proxy_graphics(join_binary_chunks(proxy.graphics));
      write_common_entity_data(writer, 498, with_graphics);
      write_proxy_entity_body(writer, proxy);
      break;
    }
    case ExtendedEntity::Kind::Named:
      write_common_entity_data(writer, 498, common);
      write_named_entity_body(writer, std::get<ExtendedNamed>(entity.payload));
      break;
    case ExtendedEntity::Kind::OleFrame:
      // The OLE frame has a fixed type number, so no class is looked up by name.
      write_common_entity_data(writer, 43, common);
      write_old_ole_frame(writer, std::get<ExtendedOleFrame>(entity.payload));
      break;
    case ExtendedEntity::Kind::LayoutPrintConfig: {
      start("LAYOUTPRINTCONFIG", 0);
      const ExtendedLayoutPrintConfig& config = std::get<ExtendedLayoutPrintConfig>(entity.payload);
      writer.main().write_bit_short(config.value_a);
      writer.main().write_bit_short(config.value_93);
      break;
    }
    // This kind has no fields of its own: the record is the common data alone.
    case ExtendedEntity::Kind::Format: start("Format", 0); break;
    case ExtendedEntity::Kind::DynamicBlockEntity: {
      const DynamicBlockEntity& dynamic = std::get<DynamicBlockEntity>(entity.payload);
      start(dynamic.name, 0);
      // Only the angular constraint adds a body here; the other dynamic-block kinds end after the
      // common data. A constraint without a stored body gets a default one, so its fields are
      // still present.
      if (is_angular_constraint_entity(dynamic)) {
        write_angular_constraint(writer, dynamic.angular_constraint ? *dynamic.angular_constraint
                                                                    : AngularConstraintBody{});
      }
      break;
    }
    default: return;
  }
  // Every case that wrote common data must break to reach this call, which closes the record under
  // the entity's handle.
  finish_object_record(writer, common.handle);
}

}  // namespace kestrand
