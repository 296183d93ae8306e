// The photometric tail of the LIGHT record: written when the drawing's
// LIGHTINGUNITS variable is 2, and read back by the LIGHT reader in
// photometric mode from the written record. Also the unit of the cone angles:
// radians in the record, degrees in the document.
#include <gtest/gtest.h>

#include <iterator>
#include <numbers>
#include <vector>

#include "io/dwg/dwg_stream_readers/common_data.h"
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/object_writer_readback.h"

namespace kestrand {
namespace {

// Adds LIGHTINGUNITS with the value to the drawing's variable dictionary.
void add_lighting_units(CadDocument& document, const std::string& value) {
  auto* root = document.objects.find_mut_as<Dictionary>(document.header.named_objects_dictionary_handle);
  ASSERT_NE(root, nullptr);
  Dictionary variables;
  variables.common.handle = document.take_handle();
  variables.common.owner = document.header.named_objects_dictionary_handle;
  DictionaryVariable variable;
  variable.common.handle = document.take_handle();
  variable.common.owner = variables.common.handle;
  variable.value = value;
  variables.entries.push_back({"LIGHTINGUNITS", variable.common.handle});
  root->entries.push_back({"AcDbVariableDictionary", variables.common.handle});
  document.objects.insert(variable.common.handle, std::move(variable));
  const std::uint64_t handle = variables.common.handle;
  document.objects.insert(handle, std::move(variables));
}

// The LIGHT record of the handle, read from the written section.
std::optional<LightBody> written_light(const ReadBack& back, DwgVersion version, std::uint64_t handle, bool photometric) {
  DwgClassMap classes;
  for (const DxfClass& c : back.document.classes.classes) classes[static_cast<std::uint16_t>(c.class_number)] = c;
  auto reader = DwgObjectReader::create(make_dwg_bytes(back.output.object_data), version, std::move(classes));
  if (!reader.ok()) return std::nullopt;
  for (const auto& [record_handle, offset] : back.output.handle_offsets) {
    if (record_handle != handle) continue;
    auto framed = read_object_record_at(reader.value(), offset);
    if (!framed.ok()) return std::nullopt;
    MergedReader& record = framed.value().reader;
    read_entity_common_data(reader.value(), record, framed.value().type_code);
    LightBody body;
    DwgObjectReader::read_light(body, record, photometric);
    if (record.first_stream_error()) return std::nullopt;
    return body;
  }
  return std::nullopt;
}

TEST(LightPhotometricTail, WebDataComesBackInPhotometricUnits) {
  for (DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1032}) {
    for (bool with_web : {true, false}) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(version) << (with_web ? " web" : " no web"));
      CadDocument document = new_document();
      DxfClass light_class = DxfClass::make("LIGHT", "AcDbLight");
      light_class.is_an_entity = true;
      light_class.class_number = static_cast<std::int16_t>(500 + document.classes.classes.size());
      document.classes.push_class(std::move(light_class));
      add_lighting_units(document, "2");
      Light light;
      light.light_name = "Web light";
      light.light_type = 3;
      light.shadow_softness = 4;
      if (with_web) {
        LightWebData web;
        web.flag_290 = true;
        web.web_file = "spot.ies";
        web.int_70 = 2;
        web.real_40 = 1.5;
        web.web_vector = {1, 2, 3};
        web.int_76 = 6;
        web.real_54 = 2.5;
        web.int_77 = 4;
        // Every other field distinct, so a field taken from its neighbour shows.
        web.real_41 = 41.5;
        web.real_42 = 42.5;
        web.real_46 = 46.5;
        web.real_47 = 47.5;
        web.real_48 = 48.5;
        web.real_49 = 49.5;
        web.real_50 = 50.5;
        web.real_51 = 51.5;
        web.real_52 = 52.5;
        web.real_53 = 53.5;
        web.int_71 = 71;
        web.int_72 = 72;
        web.int_73 = 73;
        web.int_74 = 74;
        web.int_75 = 75;
        light.web = web;
        light.has_web = true;
      }
      auto added = document.add_entity(CadEntity(light));
      ASSERT_TRUE(added.ok());
      const ReadBack back = write_and_read_back(document, version);
      const std::optional<LightBody> body = written_light(back, version, added.value(), true);
      ASSERT_TRUE(body.has_value());
      EXPECT_EQ(body->name, "Web light");
      EXPECT_EQ(body->shadow_map_softness, 4);
      ASSERT_EQ(body->photometric_data.has_value(), with_web);
      if (!with_web) continue;
      const LightPhotometric& p = *body->photometric_data;
      EXPECT_TRUE(p.flag_290);
      EXPECT_EQ(p.text_300, "spot.ies");
      EXPECT_EQ(p.short_70, 2);
      EXPECT_EQ(p.real_40, 1.5);
      EXPECT_EQ(p.point_43, (Vector3{1, 2, 3}));
      EXPECT_EQ(p.short_76, 6);
      EXPECT_EQ(p.real_54, 2.5);
      EXPECT_EQ(p.short_77, 4);

      // The document built from the written file carries the same web data.
      const CadEntity* entity = back.document.entity(added.value());
      ASSERT_NE(entity, nullptr);
      const Light* read = entity->get_if<Light>();
      ASSERT_NE(read, nullptr);
      ASSERT_TRUE(read->web.has_value());
      const LightWebData& w = *read->web;
      EXPECT_TRUE(w.flag_290);
      EXPECT_EQ(w.web_file, "spot.ies");
      EXPECT_EQ(w.web_vector, (Vector3{1, 2, 3}));
      const double reals[] = {w.real_40, w.real_41, w.real_42, w.real_46, w.real_47, w.real_48,
                              w.real_49, w.real_50, w.real_51, w.real_52, w.real_53, w.real_54};
      EXPECT_EQ(std::vector<double>(std::begin(reals), std::end(reals)),
                (std::vector<double>{1.5, 41.5, 42.5, 46.5, 47.5, 48.5, 49.5, 50.5, 51.5, 52.5, 53.5, 2.5}));
      const int shorts[] = {w.int_70, w.int_71, w.int_72, w.int_73, w.int_74, w.int_75, w.int_76, w.int_77};
      EXPECT_EQ(std::vector<int>(std::begin(shorts), std::end(shorts)),
                (std::vector<int>{2, 71, 72, 73, 74, 75, 6, 4}));
    }
  }
}

// The document keeps a light's hotspot and falloff angles in degrees, as DXF
// groups 50 and 51 carry them; the DWG record holds them in radians (the
// sample drawings hold 0.785398... and 0.872664... where their DXF twins hold
// 45 and 50). The written record is read with the LIGHT reader itself, and the
// whole document comes back through the DWG document builder.
TEST(LightConeAngles, RadiansInTheRecordDegreesInTheDocument) {
  struct Case {
    double hotspot_degrees;
    double falloff_degrees;
    double hotspot_radians;
    double falloff_radians;
  };
  const Case cases[] = {
      {45.0, 50.0, std::numbers::pi / 4, 0.8726646259971648},  // the sample drawings' spotlight
      {30.0, 90.0, std::numbers::pi / 6, std::numbers::pi / 2},
      {0.0, 180.0, 0.0, std::numbers::pi},
  };
  for (DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1032}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(version) << " hotspot " << c.hotspot_degrees);
      CadDocument document = new_document();
      DxfClass light_class = DxfClass::make("LIGHT", "AcDbLight");
      light_class.is_an_entity = true;
      light_class.class_number = static_cast<std::int16_t>(500 + document.classes.classes.size());
      document.classes.push_class(std::move(light_class));
      Light light;
      light.light_type = 3;
      light.hotspot_angle = c.hotspot_degrees;
      light.falloff_angle = c.falloff_degrees;
      auto added = document.add_entity(CadEntity(light));
      ASSERT_TRUE(added.ok());
      const ReadBack back = write_and_read_back(document, version);
      const std::optional<LightBody> body = written_light(back, version, added.value(), false);
      ASSERT_TRUE(body.has_value());
      EXPECT_DOUBLE_EQ(body->hotspot_angle, c.hotspot_radians);
      EXPECT_DOUBLE_EQ(body->falloff_angle, c.falloff_radians);
      const CadEntity* entity = back.document.entity(added.value());
      ASSERT_NE(entity, nullptr);
      const Light* read = entity->get_if<Light>();
      ASSERT_NE(read, nullptr);
      EXPECT_DOUBLE_EQ(read->hotspot_angle, c.hotspot_degrees);
      EXPECT_DOUBLE_EQ(read->falloff_angle, c.falloff_degrees);
    }
  }
}

}  // namespace
}  // namespace kestrand
