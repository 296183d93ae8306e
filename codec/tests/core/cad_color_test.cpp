#include "core/cad_color.h"

#include <gtest/gtest.h>

namespace kestrand {
namespace {

TEST(CadColor, FromNumber) {
  EXPECT_EQ(cad_color_from_number(0), CadColor::by_block());
  EXPECT_EQ(cad_color_from_number(256), CadColor::by_layer());
  EXPECT_EQ(cad_color_from_number(257), CadColor::special());
  EXPECT_EQ(cad_color_from_number(42), CadColor::index(42));
  EXPECT_EQ(cad_color_from_number(-1), CadColor::index(1));
  EXPECT_EQ(cad_color_from_number(-255), CadColor::index(255));
  EXPECT_EQ(cad_color_from_number(-256), CadColor::index(255));
  EXPECT_EQ(cad_color_from_number(-32768), CadColor::index(255));
  EXPECT_EQ(cad_color_from_number(258), CadColor::index(7));
  EXPECT_EQ(cad_color_from_number(32767), CadColor::index(7));
  // Wider numbers follow the same rules instead of wrapping to 16 bits first.
  EXPECT_EQ(cad_color_from_number(65537), CadColor::index(7));
  EXPECT_EQ(cad_color_from_number(-65535), CadColor::index(255));
}

TEST(CadColor, ToNumberFindsNearestPaletteIndex) {
  EXPECT_EQ(cad_color_to_number(CadColor::by_layer()), 256);
  EXPECT_EQ(cad_color_to_number(CadColor::by_block()), 0);
  EXPECT_EQ(cad_color_to_number(CadColor::special()), 257);
  EXPECT_EQ(cad_color_to_number(CadColor::index(33)), 33);
  EXPECT_EQ(cad_color_to_number(CadColor::rgb(255, 255, 255)), 7);
  EXPECT_EQ(cad_color_to_number(CadColor::rgb(0, 0, 0)), 18);
  EXPECT_EQ(cad_color_to_number(CadColor::rgb(254, 0, 0)), 1);
  EXPECT_EQ(cad_color_to_number(CadColor::rgb(128, 128, 128)), 8);
}

TEST(CadColor, PaletteEntries) {
  const auto& p = color_index_palette();
  auto eq = [&](int i, int r, int g, int b) {
    EXPECT_EQ(p[i].r, r) << i;
    EXPECT_EQ(p[i].g, g) << i;
    EXPECT_EQ(p[i].b, b) << i;
  };
  eq(10, 255, 0, 0);
  eq(11, 255, 127, 127);
  eq(18, 76, 0, 0);
  eq(20, 255, 63, 0);
  eq(21, 255, 159, 127);
  eq(250, 51, 51, 51);
  eq(255, 255, 255, 255);
}

}  // namespace
}  // namespace kestrand
