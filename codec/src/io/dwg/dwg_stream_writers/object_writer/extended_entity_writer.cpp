// The class-based entities the codec keeps as ExtendedEntity: cameras,
// section objects, arc-aligned and remote text, point clouds, the old OLE frame, layout
// print configurations, format entities and the dynamic-block parameter and
// grip entities, in the order their readers take them.
#include <charconv>
#include <cmath>
#include <string>

#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"
#include "support/codec_lookups.h"
#include "support/compound_file.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

// A real as the text the arc-aligned text keeps it in: the shortest decimal
// that reads back to the value, without exponent.
std::string real_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

void put_extended_point(BitWriter& m, const Vector3& p) { m.write_bd_point(p.x, p.y, p.z); }

void write_vertex_list(BitWriter& m, const std::vector<Vector3>& vertices) {
  m.write_bit_long(static_cast<std::int32_t>(vertices.size()));
  for (const Vector3& vertex : vertices) put_extended_point(m, vertex);
}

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
  write_vertex_list(m, section.vertices);
  write_vertex_list(m, section.back_line_vertices);
  writer.handles().write_handle_reference(5, section.geometry_settings_handle);
}

void write_arc_aligned_text(DwgObjectWriter& writer, const ExtendedArcAlignedText& text) {
  BitWriter& m = writer.main();
  BitWriter& t = writer.text();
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
  const auto& f = text.flags;
  for (std::int16_t word : {v[3], v[4], static_cast<std::int16_t>(f[4]), static_cast<std::int16_t>(f[1]),
                            static_cast<std::int16_t>(f[2]), static_cast<std::int16_t>(f[3]), v[1],
                            static_cast<std::int16_t>(f[0]), static_cast<std::int16_t>(f[5]), v[2], v[0]}) {
    m.write_bit_short(word);
  }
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
  if (style == 0) {
    if (const TextStyleRecord* record = writer.document->text_styles.get(text.style_name)) style = record->handle;
  }
  writer.handles().write_handle_reference(5, style);
}

void write_old_ole_frame(DwgObjectWriter& writer, const ExtendedOleFrame& frame) {
  BitWriter& m = writer.main();
  m.write_bit_short(frame.value_70);
  if (writer.version_class >= 2) m.write_bit_short(frame.value_71);
  const std::vector<std::uint8_t> bytes = build_compound_file(frame.document);
  m.write_bit_long(static_cast<std::int32_t>(bytes.size()));
  m.write_raw_bytes(bytes);
}

// The DXF name of a dynamic-block entity kind whose record is written: the
// parameter and grip entities without a body of their own.
bool dynamic_block_entity_without_body(const DynamicBlockEntity& entity) {
  return entity.inner_tag >= 56 && entity.inner_tag <= 70 && !entity.name.empty() &&
         !vorn::equals_ignoring_ascii_case(entity.name, "BLOCKANGULARCONSTRAINTPARAMETERENTITY");
}

}  // namespace

bool extended_entity_is_written(const ExtendedEntity& entity) {
  switch (entity.kind()) {
    case ExtendedEntity::Kind::Camera:
    case ExtendedEntity::Kind::SectionObject:
    case ExtendedEntity::Kind::ArcAlignedText:
    case ExtendedEntity::Kind::RText:
    case ExtendedEntity::Kind::PointCloud:
    case ExtendedEntity::Kind::PointCloudEx:
    case ExtendedEntity::Kind::OleFrame:
    case ExtendedEntity::Kind::LayoutPrintConfig:
    case ExtendedEntity::Kind::Format: return true;
    case ExtendedEntity::Kind::DynamicBlock:
      return dynamic_block_entity_without_body(std::get<DynamicBlockEntity>(entity.payload));
    default: return false;
  }
}

void write_extended_entity(DwgObjectWriter& writer, const ExtendedEntity& entity) {
  if (!extended_entity_is_written(entity)) return count_unwritten_record(writer, extended_entity_type_name(entity));
  const CadEntityCommon& common = entity.common;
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
    case ExtendedEntity::Kind::PointCloud:
      start("ACDBPOINTCLOUD", 65510);
      write_point_cloud_body(writer, std::get<ExtendedPointCloud>(entity.payload));
      break;
    case ExtendedEntity::Kind::PointCloudEx:
      start("ACDBPOINTCLOUDEX", 65509);
      write_point_cloud_ex_body(writer, std::get<ExtendedPointCloudEx>(entity.payload));
      break;
    case ExtendedEntity::Kind::OleFrame:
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
    case ExtendedEntity::Kind::Format: start("Format", 0); break;
    case ExtendedEntity::Kind::DynamicBlock:
      start(std::get<DynamicBlockEntity>(entity.payload).name, 0);
      break;
    default: return;
  }
  finish_object_record(writer, common.handle);
}

}  // namespace kestrand
