// The colour and alpha planes that the PDF and raster writers take from a
// scene image: premultiplied pixels made straight, intensity pulling the
// colour toward grey 128, fade lowering the alpha.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "writers/placement_p.h"

namespace vorn::plot {
namespace {

render::SceneImage image_of(std::vector<std::uint8_t> bytes, std::uint32_t width, std::uint32_t height,
                            bool premultiplied, std::uint8_t fade, std::uint8_t intensity) {
  auto px = std::make_shared<render::PixelBuffer>();
  px->bytes = std::move(bytes);
  px->width = width;
  px->height = height;
  px->premultiplied = premultiplied;
  render::SceneImage image;
  image.pixels = px;
  image.fade = fade;
  image.intensity = intensity;
  return image;
}

// Expected values by hand: intensity i maps c to round((c - 128) * i / 100 + 128);
// fade f maps alpha a to round(a * (100 - f) / 100); a premultiplied channel
// of a partly transparent pixel becomes round(c * 255 / a). All pixels opaque
// after fading gives an empty alpha plane.
TEST(SceneImagePlanes, StraightColoursIntensityAndFade) {
  const std::vector<std::uint8_t> two_opaque{200, 30, 90, 255, 10, 250, 129, 255};
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool premultiplied;
    std::uint8_t fade, intensity;
    std::vector<std::uint8_t> rgb, alpha;
  };
  const Case cases[] = {
      {"as given", two_opaque, false, 0, 100, {200, 30, 90, 10, 250, 129}, {}},
      {"intensity 40", two_opaque, false, 0, 40, {157, 89, 113, 81, 177, 128}, {}},
      {"intensity above 100 counts as 100", two_opaque, false, 0, 150, {200, 30, 90, 10, 250, 129}, {}},
      {"fade 25", two_opaque, false, 25, 100, {200, 30, 90, 10, 250, 129}, {191, 191}},
      {"fade above 100 counts as 100", two_opaque, false, 120, 100, {200, 30, 90, 10, 250, 129}, {0, 0}},
      {"premultiplied, half transparent", {64, 32, 0, 128, 10, 20, 30, 255}, true, 0, 100, {128, 64, 0, 10, 20, 30},
       {128, 255}},
      {"straight, half transparent", {64, 32, 0, 128, 10, 20, 30, 255}, false, 0, 100, {64, 32, 0, 10, 20, 30},
       {128, 255}},
      {"premultiplied, faded and dimmed", {64, 32, 0, 128, 10, 20, 30, 255}, true, 50, 60, {128, 90, 51, 57, 63, 69},
       {64, 128}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto planes = scene_image_planes(image_of(c.bytes, 2, 1, c.premultiplied, c.fade, c.intensity));
    ASSERT_TRUE(planes.has_value());
    EXPECT_EQ(planes->width, 2u);
    EXPECT_EQ(planes->height, 1u);
    EXPECT_EQ(planes->rgb, c.rgb);
    EXPECT_EQ(planes->alpha, c.alpha);
  }
}

TEST(SceneImagePlanes, MissingOrShortPixelsGiveNone) {
  EXPECT_FALSE(scene_image_planes(render::SceneImage{}).has_value());
  EXPECT_FALSE(scene_image_planes(image_of({1, 2, 3, 255, 4, 5, 6}, 2, 1, false, 0, 100)).has_value());
  EXPECT_FALSE(scene_image_planes(image_of({}, 0, 1, false, 0, 100)).has_value());
  // A 1 x 2 image: rows kept in order.
  const auto tall = scene_image_planes(image_of({1, 2, 3, 255, 4, 5, 6, 255}, 1, 2, false, 0, 100));
  ASSERT_TRUE(tall.has_value());
  EXPECT_EQ(tall->width, 1u);
  EXPECT_EQ(tall->height, 2u);
  EXPECT_EQ(tall->rgb, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace vorn::plot
