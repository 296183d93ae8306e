// The LIGHT record, with the photometric tail that drawings in photometric
// lighting units carry.
#include <numbers>

#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"
#include "vorn/base/text.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {

namespace {

const Dictionary* named_entry_dictionary(const CadDocument& document, const Dictionary& dictionary,
                                         std::string_view name) {
  for (const DictionaryEntry& entry : dictionary.entries) {
    if (vorn::equals_ignoring_ascii_case(entry.name, name)) return document.objects.find_as<Dictionary>(entry.handle);
  }
  return nullptr;
}

// Whether the drawing's LIGHTINGUNITS variable is 2 (photometric): the DWG
// reader then expects the photometric tail in every LIGHT record.
bool photometric_lighting(const CadDocument& document) {
  const Dictionary* root = document.objects.find_as<Dictionary>(document.header.named_objects_dictionary_handle);
  if (root == nullptr) return false;
  const Dictionary* variables = named_entry_dictionary(document, *root, "AcDbVariableDictionary");
  if (variables == nullptr) return false;
  for (const DictionaryEntry& entry : variables->entries) {
    if (!vorn::equals_ignoring_ascii_case(entry.name, "LIGHTINGUNITS")) continue;
    // As the reader decides: any LIGHTINGUNITS entry of value 2.
    const DictionaryVariable* variable = document.objects.find_as<DictionaryVariable>(entry.handle);
    if (variable != nullptr && vorn::trim_unicode_space(variable->value) == "2") return true;
  }
  return false;
}

void write_light_web(DwgObjectWriter& writer, const LightWebData& web) {
  BitWriter& m = writer.main();
  m.write_bit(web.flag_290);
  writer.text().write_variable_text(web.web_file);
  m.write_bit_short(web.int_70);
  m.write_bit_double(web.real_40);
  m.write_bit_double(web.real_41);
  m.write_bit_short(web.int_71);
  m.write_bit_double(web.real_42);
  m.write_bit_short(web.int_72);
  m.write_bd_point(web.web_vector.x, web.web_vector.y, web.web_vector.z);
  m.write_bit_short(web.int_73);
  m.write_bit_double(web.real_46);
  m.write_bit_double(web.real_47);
  m.write_bit_double(web.real_48);
  m.write_bit_short(web.int_74);
  m.write_bit_short(web.int_75);
  m.write_bit_short(web.int_76);
  for (double value : {web.real_49, web.real_50, web.real_51, web.real_52, web.real_53, web.real_54}) {
    m.write_bit_double(value);
  }
  m.write_bit_short(web.int_77);
}

}  // namespace

void write_light_record(DwgObjectWriter& writer, const Light& light) {
  write_common_entity_data(writer, entity_class_code(writer, "LIGHT", 65519), light.common);
  BitWriter& m = writer.main();
  m.write_bit_long(light.light_version);
  writer.text().write_variable_text(light.light_name);
  m.write_bit_long(light.light_type);
  m.write_bit(light.is_on);
  m.write_color_by_version(light.light_color);
  m.write_bit(light.plot_glyph);
  m.write_bit_double(light.intensity);
  m.write_bd_point(light.position.x, light.position.y, light.position.z);
  m.write_bd_point(light.target.x, light.target.y, light.target.z);
  m.write_bit_long(light.attenuation_type);
  m.write_bit(light.use_attenuation_limits);
  m.write_bit_double(light.attenuation_start);
  m.write_bit_double(light.attenuation_end);
  // The document keeps the cone angles in degrees (as DXF does); the record
  // holds radians.
  m.write_bit_double(light.hotspot_angle * kRadiansPerDegree);
  m.write_bit_double(light.falloff_angle * kRadiansPerDegree);
  m.write_bit(light.cast_shadows);
  m.write_bit_long(light.shadow_type);
  m.write_bit_short(light.shadow_map_size);
  m.write_raw_char(light.shadow_softness);
  if (photometric_lighting(*writer.document)) {
    m.write_bit(light.web.has_value());
    if (light.web) write_light_web(writer, *light.web);
  }
  finish_object_record(writer, light.common.handle);
}

}  // namespace kestrand
