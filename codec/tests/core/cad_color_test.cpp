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

// The fixed entries 1 to 9, every shade level of a hue group (255, 204, 153,
// 127, 76; odd shades halfway to white), hues inside each sector of the hue
// circle and the greys 250 to 255, as the published colour-index palette
// gives them; each exact colour maps back to its first index (the white of 255
// is the white of 7).
TEST(CadColor, PaletteEntriesMapBackToTheirFirstIndex) {
  struct Entry {
    int index;
    PaletteRgb rgb;
    int number;
  };
  const Entry entries[] = {
      {1, {255, 0, 0}, 1},       {2, {255, 255, 0}, 2},     {3, {0, 255, 0}, 3},       {4, {0, 255, 255}, 4},
      {5, {0, 0, 255}, 5},       {6, {255, 0, 255}, 6},     {7, {255, 255, 255}, 7},   {8, {128, 128, 128}, 8},
      {9, {192, 192, 192}, 9},   {12, {204, 0, 0}, 12},     {13, {204, 102, 102}, 13}, {14, {153, 0, 0}, 14},
      {15, {153, 76, 76}, 15},   {16, {127, 0, 0}, 16},     {17, {127, 63, 63}, 17},   {19, {76, 38, 38}, 19},
      {60, {191, 255, 0}, 60},   {150, {0, 127, 255}, 150}, {171, {127, 127, 255}, 171},
      {230, {255, 0, 127}, 230}, {245, {153, 76, 95}, 245}, {250, {51, 51, 51}, 250},  {251, {91, 91, 91}, 251},
      {252, {132, 132, 132}, 252}, {253, {173, 173, 173}, 253}, {254, {214, 214, 214}, 254},
      {255, {255, 255, 255}, 7},
  };
  const auto& p = color_index_palette();
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.index);
    const PaletteRgb& got = p[static_cast<std::size_t>(e.index)];
    EXPECT_EQ(got.r, e.rgb.r);
    EXPECT_EQ(got.g, e.rgb.g);
    EXPECT_EQ(got.b, e.rgb.b);
    EXPECT_EQ(cad_color_to_number(CadColor::rgb(e.rgb.r, e.rgb.g, e.rgb.b)), e.number);
  }
  // Grey 130 lies 12 from both 8 (128) and 252 (132): the tie goes to the lower index.
  EXPECT_EQ(cad_color_to_number(CadColor::rgb(130, 130, 130)), 8);
}

}  // namespace
}  // namespace kestrand
