/*
 * Checks how read_light_entity turns group pairs into a Light, including its optional photometric
 * part. The reader works in two modes: pairs fill the light itself until 295 arrives with 1, after
 * which the same group codes fill light.web instead. The position of 295 in the test data
 * therefore decides where a value such as 40 or 290 ends up. The remaining tests cover the on/off
 * switches, values that are out of range or unreadable, and the proxy graphics held under the
 * entity marker.
 */
#include <gtest/gtest.h>

#include <iterator>

#include "io/dxf/reader/section_reader/entity_readers.h"
#include "reader_entity_test_support.h"

namespace kestrand {
namespace {

using reader_test::PairSource;
using reader_test::read_ok;

TEST(ReaderEntityLight, Defaults) {
  // The 0 pair ends the light before any group is read, so the checks below see the defaults
  // alone.
  PairSource source({{0, "LINE"}});
  const Light light = read_ok(read_light_entity(source.stream()));
  EXPECT_EQ(light.light_type, 2);
  EXPECT_TRUE(light.light_name.empty());
  EXPECT_EQ(light.intensity, 1.0);
  EXPECT_EQ(light.light_color, CadColor::index(7));
  EXPECT_TRUE(light.is_on);
  EXPECT_FALSE(light.web);
  EXPECT_FALSE(light.common.proxy_graphics());
}

TEST(ReaderEntityLight, PhotometricModeTakesTheLaterPairs) {
  // 50 comes before 295 and sets hotspot_angle, but 40 comes after it and goes to web->real_40,
  // which leaves intensity at its default 1.0. The second 1 does not overwrite the name "Lamp".
  PairSource source({{1, "Lamp"}, {50, "45.0"}, {295, "1"}, {40, "500.0"}, {300, "lamp.ies"}, {1, "Other"},
                     {71, "3"}, {290, "1"}});
  const Light light = read_ok(read_light_entity(source.stream()));
  EXPECT_EQ(light.light_name, "Lamp");
  EXPECT_EQ(light.hotspot_angle, 45.0);
  EXPECT_EQ(light.intensity, 1.0);
  EXPECT_TRUE(light.has_web);
  ASSERT_TRUE(light.web);
  EXPECT_EQ(light.web->real_40, 500.0);
  EXPECT_EQ(light.web->web_file, "lamp.ies");
  EXPECT_EQ(light.web->int_71, 3);
  EXPECT_TRUE(light.web->flag_290);
  // No pair supplies this vector; (1, 1, 1) is its default.
  EXPECT_EQ(light.web->web_vector, (Vector3{1.0, 1.0, 1.0}));
}

// Every main-mode group, then every photometric group, each with a value of
// its own that differs from the field's default and from its neighbours.
TEST(ReaderEntityLight, EveryGroupLandsInItsField) {
  // Codes 40, 41, 42, 50, 51, 70, 72, 73 and 290 occur twice, once on each side of 295, so moving
  // 295 would send values to the wrong half. The first 290 is 0 because is_on already defaults to
  // true.
  PairSource source({{1, "Lamp"},   {10, "1"},    {20, "2"},    {30, "3"},    {11, "4"},    {21, "5"},
                     {31, "6"},     {40, "2.5"},  {41, "3.5"},  {42, "4.5"},  {50, "30"},   {51, "45"},
                     {63, "3"},     {90, "4"},    {70, "3"},    {72, "5"},    {73, "6"},    {91, "256"},
                     {290, "0"},    {291, "1"},   {292, "1"},   {293, "1"},   {280, "9"},   {295, "1"},
                     {300, "lamp.ies"}, {40, "11"}, {41, "12"},  {42, "13"},   {46, "14"},   {47, "15"},
                     {48, "16"},    {49, "17"},   {50, "18"},   {51, "19"},   {52, "20"},   {54, "21"},
                     {70, "31"},    {71, "32"},   {72, "33"},   {73, "34"},   {74, "35"},   {75, "36"},
                     {76, "37"},    {77, "38"},   {290, "1"}});
  const Light light = read_ok(read_light_entity(source.stream()));
  EXPECT_EQ(light.light_name, "Lamp");
  EXPECT_EQ(light.position, (Vector3{1, 2, 3}));
  EXPECT_EQ(light.target, (Vector3{4, 5, 6}));
  EXPECT_EQ(light.intensity, 2.5);
  EXPECT_EQ(light.attenuation_start, 3.5);
  EXPECT_EQ(light.attenuation_end, 4.5);
  // Light angles stay in degrees, unlike the rotation of an INSERT, which is converted to radians.
  EXPECT_EQ(light.hotspot_angle, 30.0);
  EXPECT_EQ(light.falloff_angle, 45.0);
  EXPECT_EQ(light.light_color, CadColor::index(3));
  EXPECT_EQ(light.light_version, 4);
  EXPECT_EQ(light.light_type, 3);
  EXPECT_EQ(light.attenuation_type, 5);
  EXPECT_EQ(light.shadow_type, 6);
  EXPECT_EQ(light.shadow_map_size, 256);
  EXPECT_FALSE(light.is_on);
  EXPECT_TRUE(light.plot_glyph);
  EXPECT_TRUE(light.use_attenuation_limits);
  EXPECT_TRUE(light.cast_shadows);
  EXPECT_EQ(light.shadow_softness, 9);
  EXPECT_TRUE(light.has_web);
  ASSERT_TRUE(light.web);
  const LightWebData& web = *light.web;
  EXPECT_EQ(web.web_file, "lamp.ies");
  const double reals[] = {web.real_40, web.real_41, web.real_42, web.real_46, web.real_47, web.real_48,
                          web.real_49, web.real_50, web.real_51, web.real_52, web.real_54};
  // The test data numbers the reals 11 to 21 in the order of their group codes, so index 3,
  // real_46, must hold 14. The printed index shows which field got the wrong value.
  for (std::size_t i = 0; i < std::size(reals); ++i) EXPECT_EQ(reals[i], 11.0 + static_cast<double>(i)) << i;
  const std::int16_t integers[] = {web.int_70, web.int_71, web.int_72, web.int_73,
                                   web.int_74, web.int_75, web.int_76, web.int_77};
  // The same scheme for 70 to 77, numbered from 31: int_74 at index 4 must hold 35.
  for (std::size_t i = 0; i < std::size(integers); ++i) EXPECT_EQ(integers[i], 31 + static_cast<int>(i)) << i;
  EXPECT_TRUE(web.flag_290);
  EXPECT_EQ(web.web_vector, (Vector3{1, 1, 1}));
}

// Each of the switches 290 to 293 lands in its own field and no other.
TEST(ReaderEntityLight, SwitchGroupsEachSetTheirOwnField) {
  // The order must follow the group codes, as index i stands for group 290 + i in the loops below.
  constexpr bool Light::*kSwitches[] = {&Light::is_on, &Light::plot_glyph, &Light::use_attenuation_limits,
                                        &Light::cast_shadows};
  for (int on = 0; on < 4; ++on) {
    SCOPED_TRACE(290 + on);
    std::vector<reader_test::GroupPair> pairs;
    // Sends all four switches, with a single one set. The explicit zeros are needed because is_on
    // would otherwise stay true by default. With on = 2, 292 carries "1" and just
    // use_attenuation_limits may be true.
    for (int code = 0; code < 4; ++code) pairs.push_back({290 + code, code == on ? "1" : "0"});
    PairSource source(pairs);
    const Light light = read_ok(read_light_entity(source.stream()));
    for (int field = 0; field < 4; ++field) EXPECT_EQ(light.*kSwitches[field], field == on) << "field " << field;
  }
}

TEST(ReaderEntityLight, ColourSoftnessAndProxyGraphics) {
  struct SoftCase {
    const char* value;
    std::uint8_t softness;
  };
  // Softness is clamped to the range of a byte. A plain conversion would wrap 300 to 44 and -5 to
  // 251.
  for (const SoftCase& c : {SoftCase{"-5", 0}, SoftCase{"300", 255}, SoftCase{"12", 12}}) {
    PairSource source({{280, c.value}});
    EXPECT_EQ(read_ok(read_light_entity(source.stream())).shadow_softness, c.softness) << c.value;
  }
  // An unreadable 63 does not keep the default index 7 but gives by_layer, whereas an unreadable
  // 421 counts as 0 and so gives black.
  PairSource bad_colour({{63, "x"}});
  EXPECT_EQ(read_ok(read_light_entity(bad_colour.stream())).light_color, CadColor::by_layer());
  PairSource text_rgb({{421, "x"}});
  EXPECT_EQ(read_ok(read_light_entity(text_rgb.stream())).light_color, CadColor::rgb(0, 0, 0));

  // The count in 92 cuts the six bytes of the chunk to four. The 310 after the AcDbLight marker no
  // longer belongs to the graphics, so AA is not appended.
  PairSource proxy({{100, "AcDbEntity"}, {92, "4"}, {310, "0102030405FF"}, {100, "AcDbLight"}, {310, "AA"}});
  const Light with_proxy = read_ok(read_light_entity(proxy.stream()));
  ASSERT_TRUE(with_proxy.common.proxy_graphics());
  EXPECT_EQ(*with_proxy.common.proxy_graphics(), (std::vector<std::uint8_t>{1, 2, 3, 4}));

  // Three hexadecimal digits make one whole byte, and the last digit is dropped. Ending up with
  // fewer bytes than the 8 announced is accepted.
  PairSource odd({{100, "AcDbEntity"}, {92, "8"}, {310, "0A1"}});
  const Light odd_light = read_ok(read_light_entity(odd.stream()));
  ASSERT_TRUE(odd_light.common.proxy_graphics());
  EXPECT_EQ(*odd_light.common.proxy_graphics(), (std::vector<std::uint8_t>{0x0A}));
}

}  // namespace
}  // namespace kestrand
