// The IMAGE reader: display settings with their defaults and limits, and the
// clip boundary of a rectangular clip.
#include <gtest/gtest.h>

#include "entity_fixture.h"

namespace vorn::io {
namespace {

using testing::read_first;

doc::Image image_of(const std::string& groups) {
  const auto e = read_first("0\nIMAGE\n100\nAcDbRasterImage\n" + groups);
  const doc::Image* image = e ? kind_get_if<doc::Image>(e->kind) : nullptr;
  EXPECT_NE(image, nullptr) << groups;
  return image != nullptr ? *image : doc::Image{};
}

TEST(Images, DisplaySettings) {
  struct Case {
    const char* groups;
    int brightness, contrast, fade, flags;
  } cases[] = {
      {"", 50, 50, 0, 7},
      {"281\n20\n282\n150\n283\n-4\n70\n3\n", 20, 100, 0, 3},
      {"70\n70000\n", 50, 50, 0, 7},
  };
  for (const auto& c : cases) {
    const doc::Image image = image_of(c.groups);
    EXPECT_EQ(image.brightness, c.brightness) << c.groups;
    EXPECT_EQ(image.contrast, c.contrast) << c.groups;
    EXPECT_EQ(image.fade, c.fade) << c.groups;
    EXPECT_EQ(image.display_flags, c.flags) << c.groups;
  }
  EXPECT_EQ(image_of("").size, (geom::Vec2{1, 1}));
}

TEST(Images, RectangularClipKeepsTwoPoints) {
  const std::string four = "14\n0\n24\n0\n14\n8\n24\n0\n14\n8\n24\n6\n14\n0\n24\n6\n";
  EXPECT_EQ(image_of("71\n1\n" + four).clip, (std::vector<geom::Vec2>{{0, 0}, {8, 0}}));
  EXPECT_EQ(image_of("71\n2\n" + four).clip, (std::vector<geom::Vec2>{{0, 0}, {8, 0}, {8, 6}, {0, 6}}));
}

}  // namespace
}  // namespace vorn::io
