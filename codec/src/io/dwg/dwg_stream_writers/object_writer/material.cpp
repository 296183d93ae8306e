// MATERIAL records: name and description, the ambient, diffuse and specular
// colours, the six texture maps with their sources and, from AC1021, the
// advanced lighting values.
#include <array>

#include "io/dwg/dwg_stream_writers/object_writer/object_record_writers.h"

namespace kestrand {

namespace {

// The material's colours and factors are kept as read: three colours of
// (method, factor, value), six doubles, then three integers.
constexpr std::size_t kMaterialScalars = 9;
constexpr std::size_t kMaterialIntegers = 15;

double material_record_double(const GenericData& data, std::size_t index, double fallback) {
  if (index >= data.values.size()) return fallback;
  const TypedValue& value = data.values[index];
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* l = std::get_if<std::int32_t>(&value)) return *l;
  if (const auto* s = std::get_if<std::int16_t>(&value)) return *s;
  return fallback;
}

std::int32_t material_record_integer(const GenericData& data, std::size_t index) {
  if (index >= data.values.size()) return 0;
  const TypedValue& value = data.values[index];
  if (const auto* l = std::get_if<std::int32_t>(&value)) return *l;
  if (const auto* s = std::get_if<std::int16_t>(&value)) return *s;
  return 0;
}

void write_material_color_form(BitWriter& m, std::int32_t method, double factor, std::int32_t value) {
  m.write_raw_char(static_cast<std::uint8_t>(method));
  m.write_bit_double(factor);
  if (static_cast<std::uint8_t>(method) == 1) m.write_bit_long(value);
}

// One of the three colours, from its place in the kept values.
void write_material_color_at(BitWriter& m, const GenericData& data, std::size_t colour) {
  const std::size_t first = colour * 3;
  write_material_color_form(m, material_record_integer(data, first), material_record_double(data, first + 1, 1.0),
                            material_record_integer(data, first + 2));
}

// The procedural texture of a map: the model keeps its two-colour form.
void write_material_texture(BitWriter& m, const std::optional<ProceduralMap>& texture) {
  m.write_bit_short(0);
  const ProceduralMapColor fallback{0, 0, 1.0, true};
  for (const ProceduralMapColor* colour : {texture ? &texture->first : &fallback,
                                           texture ? &texture->second : &fallback}) {
    write_material_color_form(m, colour->kind, colour->factor, colour->value);
  }
}

void write_material_map(DwgObjectWriter& writer, const MaterialMap& map) {
  BitWriter& m = writer.main();
  m.write_bit_double(map.blend_factor);
  m.write_raw_char(map.projection);
  m.write_raw_char(map.tiling);
  m.write_raw_char(map.auto_transform);
  for (double value : map.matrix()) m.write_bit_double(value);
  const std::uint8_t source = map.procedural ? 2 : (map.use_current_scene ? 0 : 1);
  m.write_raw_char(source);
  if (source == 1) writer.text().write_variable_text(map.file_name);
  if (source == 2) write_material_texture(m, map.procedural);
}

}  // namespace

void write_material(DwgObjectWriter& writer, const Material& material) {
  const DxfClass* found = find_class(writer.document->classes, "MATERIAL");
  if (found == nullptr) return;
  write_object_common(writer, found->class_number, material.common);
  BitWriter& m = writer.main();
  const GenericData& data = material.colors_and_factors;
  const auto scalar = [&](std::size_t i) { return material_record_double(data, kMaterialScalars + i, 0.0); };
  writer.text().write_variable_text(material.name);
  writer.text().write_variable_text(material.description);
  write_material_color_at(m, data, 0);
  write_material_color_at(m, data, 1);
  write_material_map(writer, material.channels[0]);
  write_material_color_at(m, data, 2);
  write_material_map(writer, material.channels[1]);
  m.write_bit_double(scalar(0));
  write_material_map(writer, material.channels[2]);
  m.write_bit_double(scalar(1));
  write_material_map(writer, material.channels[3]);
  write_material_map(writer, material.channels[4]);
  m.write_bit_double(scalar(2));
  write_material_map(writer, material.channels[5]);
  if (writer.version_class >= 4) {
    for (std::size_t i = 3; i < 6; ++i) m.write_bit_double(scalar(i));
    for (std::size_t i = 0; i < 3; ++i) m.write_bit_long(material_record_integer(data, kMaterialIntegers + i));
  }
  finish_object_record(writer, material.common.handle);
}

}  // namespace kestrand
