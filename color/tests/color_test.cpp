/*
 * Checks the colour palette, the packed colour value, the resolution of indirect colours to RGB
 * and the two text parsers against literal expected values. The resolution test takes its expected
 * results from the palette itself, and the entries it uses (0, 1, 3 and 7) are pinned by the
 * palette test, so a failure in both points to the palette first. The parser tests state refusal
 * as an empty optional.
 */
#include "vorn/color/color.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "vorn/base/text.h"

namespace vorn::color {
namespace {

TEST(Palette, WorkedEntries) {
  struct Case {
    int index;
    Rgb rgb;
  };
  // Channel fractions are cut, not rounded: half of 255 is 127.5 and entry 16 expects 127.
  const Case cases[] = {
      {0, {0, 0, 0}},         {1, {255, 0, 0}},       {2, {255, 255, 0}},     {3, {0, 255, 0}},
      {4, {0, 255, 255}},     {5, {0, 0, 255}},       {6, {255, 0, 255}},     {7, {255, 255, 255}},
      {8, {65, 65, 65}},      {9, {128, 128, 128}},
      {10, {255, 0, 0}},      {11, {255, 127, 127}},  {13, {204, 102, 102}},  {14, {153, 0, 0}},
      {16, {127, 0, 0}},      {17, {127, 63, 63}},    {19, {76, 38, 38}},
      {20, {255, 63, 0}},     {21, {255, 159, 127}},  {30, {255, 127, 0}},    {35, {153, 114, 76}},
      {40, {255, 191, 0}},
      {50, {255, 255, 0}},    {62, {153, 204, 0}},    {77, {95, 127, 63}},
      {91, {127, 255, 127}},  {104, {0, 153, 38}},    {118, {0, 76, 38}},
      {140, {0, 191, 255}},   {142, {0, 153, 204}},   {159, {38, 57, 76}},
      {171, {127, 127, 255}}, {186, {31, 0, 127}},    {199, {57, 38, 76}},
      {223, {204, 102, 178}}, {240, {255, 0, 63}},    {249, {76, 38, 47}},
      {250, {51, 51, 51}},    {251, {80, 80, 80}},    {252, {105, 105, 105}}, {253, {130, 130, 130}},
      {254, {190, 190, 190}}, {255, {255, 255, 255}},
  };
  const auto& p = palette();
  for (const Case& c : cases) {
    EXPECT_EQ(p[static_cast<std::size_t>(c.index)], c.rgb) << "entry " << c.index;
  }
  // Both calls must give the same object, so a reference to the table can be kept instead of a
  // copy.
  EXPECT_EQ(&palette(), &palette());
}

TEST(Color, PacksKindInLowByte) {
  EXPECT_EQ(Color::by_layer().bits(), 0u);
  EXPECT_EQ(Color::by_block().bits(), 1u);
  // The kind, 2, fills the low byte and the index, 5, the byte above it.
  EXPECT_EQ(Color::index(5).bits(), 0x0502u);
  // Above kind 3 in the low byte come red, green and blue in rising bytes, so blue ends up
  // highest.
  EXPECT_EQ(Color::true_color(1, 2, 3).bits(), 0x03020103u);
  EXPECT_EQ(Color::true_color(1, 2, 3).rgb(), (Rgb{1, 2, 3}));
  EXPECT_EQ(sizeof(Color), 4u);
  // A payload read from the wrong kind is black or 0, whatever bits the colour holds.
  EXPECT_EQ(Color::index(5).rgb(), (Rgb{0, 0, 0}));
  EXPECT_EQ(Color::by_layer().rgb(), (Rgb{0, 0, 0}));
  EXPECT_EQ(Color::true_color(5, 6, 7).index_value(), 0);
  EXPECT_EQ(Color::index(200).index_value(), 200);
  // Declared without braces on purpose: the zeros must come from Rgb itself.
  const Rgb unset;
  EXPECT_EQ(unset.r, 0);
  EXPECT_EQ(unset.g, 0);
  EXPECT_EQ(unset.b, 0);
}

TEST(Color, Resolution) {
  const auto& p = palette();
  EXPECT_EQ(Color::to_rgb(Color::index(3), Color::by_layer(), Color::by_layer()), p[3]);
  // Index 0 resolves to its own palette entry; it is not taken as by-block here, although the text
  // "0" parses to that.
  EXPECT_EQ(Color::to_rgb(Color::index(0), Color::by_layer(), Color::by_layer()), p[0]);
  EXPECT_EQ(Color::to_rgb(Color::true_color(9, 8, 7), {}, {}), (Rgb{9, 8, 7}));
  // The second argument is the layer colour and the third the block colour; a by-layer colour
  // takes the second and ignores the third.
  EXPECT_EQ(Color::to_rgb(Color::by_layer(), Color::index(1), Color::index(2)), p[1]);
  // The layer colour is itself indirect: white.
  EXPECT_EQ(Color::to_rgb(Color::by_layer(), Color::by_block(), Color::index(3)), p[7]);
  EXPECT_EQ(Color::to_rgb(Color::by_block(), Color::index(1), Color::true_color(10, 20, 30)), (Rgb{10, 20, 30}));
  // A block colour that is itself indirect is not followed to the layer's index 1; it ends at
  // white, entry 7.
  EXPECT_EQ(Color::to_rgb(Color::by_block(), Color::index(1), Color::by_layer()), p[7]);
}

TEST(ColorText, Parses) {
  struct Case {
    const char* text;
    std::optional<Color> expected;
  };
  // A bare number also accepts 0 and 256 as by-block and by-layer, while the "color N" form takes
  // only 1 to 255. The 65536 case catches narrowing, since in 16 bits it would become 0 and pass
  // as by-block. The last case puts U+3000 before the name and U+00A0 after it, so trimming has to
  // go beyond ASCII.
  const Case cases[] = {
      {"  RED ", Color::index(1)},
      {"Black", Color::index(7)},
      {"white", Color::index(7)},
      {"ByLayer", Color::by_layer()},
      {"BYBLOCK", Color::by_block()},
      {"color 0", std::nullopt},
      {"color 256", std::nullopt},
      {"color x", std::nullopt},
      {"color +5", std::nullopt},
      {"color ", std::nullopt},
      {"COLOR 12", Color::index(12)},
      {"color  12 ", Color::index(12)},
      // The whole range 1 to 255 is kept, not only the low seven bits.
      {"color 200", Color::index(200)},
      {"color 255", Color::index(255)},
      {"color 128", Color::index(128)},
      {"color 1", Color::index(1)},
      {"0", Color::by_block()},
      {"256", Color::by_layer()},
      {"255", Color::index(255)},
      {"257", std::nullopt},
      {"65536", std::nullopt},
      {"+5", std::nullopt},
      {"#FF8000", Color::true_color(255, 128, 0)},
      {"#ff8000", Color::true_color(255, 128, 0)},
      {"#FFF", std::nullopt},
      {"#+FF800", std::nullopt},
      {"FF8000", std::nullopt},
      {"255, 128 ,0", Color::true_color(255, 128, 0)},
      {"255,128", std::nullopt},
      {"255,128,0,0", std::nullopt},
      {"256,0,0", std::nullopt},
      {"1,,2", std::nullopt},
      {"", std::nullopt},
      {" \t ", std::nullopt},
      {"\xE3\x80\x80" "red" "\xC2\xA0", Color::index(1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_color_text(c.text), c.expected) << "text '" << c.text << "'";
  }
}

TEST(HexColor, Parses) {
  // The "#" is optional here, whereas parse_color_text refuses the same six digits without it.
  EXPECT_EQ(parse_hex_color("FF8000"), (Rgb{255, 128, 0}));
  EXPECT_EQ(parse_hex_color(" #0a0B0c "), (Rgb{10, 11, 12}));
  // At most one "#" is dropped; a second one counts as a bad digit.
  EXPECT_EQ(parse_hex_color("##FF8000"), std::nullopt);
  EXPECT_EQ(parse_hex_color("FF800"), std::nullopt);
  EXPECT_EQ(parse_hex_color("FF80000"), std::nullopt);
  EXPECT_EQ(parse_hex_color("GG8000"), std::nullopt);
}

}  // namespace
}  // namespace vorn::color
