#include <gtest/gtest.h>

#include "io/dxf/reader/section_reader/entity_readers.h"
#include "reader_entity_test_support.h"

namespace kestrand {
namespace {

using reader_test::PairSource;
using reader_test::read_ok;

TEST(ReaderEntityLight, Defaults) {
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
  EXPECT_EQ(light.web->web_vector, (Vector3{1.0, 1.0, 1.0}));
}

TEST(ReaderEntityLight, ColourSoftnessAndProxyGraphics) {
  struct SoftCase {
    const char* value;
    std::uint8_t softness;
  };
  for (const SoftCase& c : {SoftCase{"-5", 0}, SoftCase{"300", 255}, SoftCase{"12", 12}}) {
    PairSource source({{280, c.value}});
    EXPECT_EQ(read_ok(read_light_entity(source.stream())).shadow_softness, c.softness) << c.value;
  }
  PairSource bad_colour({{63, "x"}});
  EXPECT_EQ(read_ok(read_light_entity(bad_colour.stream())).light_color, CadColor::by_layer());
  PairSource text_rgb({{421, "x"}});
  EXPECT_EQ(read_ok(read_light_entity(text_rgb.stream())).light_color, CadColor::rgb(0, 0, 0));

  PairSource proxy({{100, "AcDbEntity"}, {92, "4"}, {310, "0102030405FF"}, {100, "AcDbLight"}, {310, "AA"}});
  const Light with_proxy = read_ok(read_light_entity(proxy.stream()));
  ASSERT_TRUE(with_proxy.common.proxy_graphics());
  EXPECT_EQ(*with_proxy.common.proxy_graphics(), (std::vector<std::uint8_t>{1, 2, 3, 4}));

  PairSource odd({{100, "AcDbEntity"}, {92, "8"}, {310, "0A1"}});
  const Light odd_light = read_ok(read_light_entity(odd.stream()));
  ASSERT_TRUE(odd_light.common.proxy_graphics());
  EXPECT_EQ(*odd_light.common.proxy_graphics(), (std::vector<std::uint8_t>{0x0A}));
}

}  // namespace
}  // namespace kestrand
