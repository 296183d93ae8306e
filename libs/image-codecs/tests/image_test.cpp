#include "vorn/image_codecs/image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace vorn::image_codecs {
namespace {

TEST(Image, CreateChecksTheByteCount) {
  EXPECT_TRUE(Image::create(2, 3, ColorModel::Rgba, SampleType::U8, std::vector<std::uint8_t>(24)).ok());
  EXPECT_FALSE(Image::create(2, 3, ColorModel::Rgba, SampleType::U8, std::vector<std::uint8_t>(23)).ok());
  EXPECT_TRUE(Image::create(2, 3, ColorModel::Gray, SampleType::U16, std::vector<std::uint8_t>(12)).ok());
  EXPECT_TRUE(Image::create(0, 0, ColorModel::Rgb, SampleType::U8, {}).ok());
}

TEST(Image, CreateRefusesSizesThatOverflow) {
  const auto max = std::numeric_limits<std::uint32_t>::max();
  auto r = Image::create(max, max, ColorModel::Rgba, SampleType::F32, {});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "The image size overflows.");
}

TEST(Image, ConvertBetweenModelsAndTypes) {
  auto img = Image::create(2, 1, ColorModel::Rgb, SampleType::U8, {255, 0, 0, 10, 20, 30}).value();
  EXPECT_EQ(img.convert(ColorModel::Rgb, SampleType::U8).pixels(), img.pixels());

  auto rgba = img.convert(ColorModel::Rgba, SampleType::U8);
  EXPECT_EQ(rgba.pixels(), (std::vector<std::uint8_t>{255, 0, 0, 255, 10, 20, 30, 255}));

  auto gray = img.convert(ColorModel::Gray, SampleType::U8);
  ASSERT_EQ(gray.pixels().size(), 2u);
  EXPECT_EQ(gray.pixels()[0], 76);  // 0.299 × 255

  auto wide = img.convert(ColorModel::Rgb, SampleType::U16);
  std::uint16_t first;
  std::memcpy(&first, wide.pixels().data(), 2);
  EXPECT_EQ(first, 65535);
  EXPECT_EQ(wide.convert(ColorModel::Rgb, SampleType::U8).pixels(), img.pixels());
}

TEST(Image, ConvertSpreadsGreyAndKeepsItsAlpha) {
  auto gray = Image::create(2, 1, ColorModel::Gray, SampleType::U8, {0, 200}).value();
  EXPECT_EQ(gray.convert(ColorModel::Rgb, SampleType::U8).pixels(), (std::vector<std::uint8_t>{0, 0, 0, 200, 200, 200}));
  EXPECT_EQ(gray.convert(ColorModel::Rgba, SampleType::U8).pixels(),
            (std::vector<std::uint8_t>{0, 0, 0, 255, 200, 200, 200, 255}));
  auto gray_alpha = Image::create(2, 1, ColorModel::GrayA, SampleType::U8, {200, 50, 10, 255}).value();
  EXPECT_EQ(gray_alpha.convert(ColorModel::Rgba, SampleType::U8).pixels(),
            (std::vector<std::uint8_t>{200, 200, 200, 50, 10, 10, 10, 255}));
  EXPECT_EQ(gray_alpha.convert(ColorModel::Rgb, SampleType::U8).pixels(),
            (std::vector<std::uint8_t>{200, 200, 200, 10, 10, 10}));
}

// A change of colour model goes through [0, 1] floats: 16-bit samples are
// read over 65535, float samples are written as they are, and float input is
// clamped to [0, 1] with a value that is not finite taken as 0.
TEST(Image, ConvertAcrossModelsReadsWideAndWritesFloatSamples) {
  std::vector<std::uint8_t> wide(6);
  const std::uint16_t red[3] = {65535, 0, 0};
  std::memcpy(wide.data(), red, 6);
  const auto grey = Image::create(1, 1, ColorModel::Rgb, SampleType::U16, wide).value().convert(ColorModel::GrayA,
                                                                                                  SampleType::F32);
  ASSERT_EQ(grey.pixels().size(), 8u);
  float out[2];
  std::memcpy(out, grey.pixels().data(), 8);
  EXPECT_NEAR(out[0], 0.299f, 1e-6f);
  EXPECT_EQ(out[1], 1.0f);

  std::vector<std::uint8_t> floats(8);
  const float samples[2] = {2.0f, std::numeric_limits<float>::quiet_NaN()};
  std::memcpy(floats.data(), samples, 8);
  EXPECT_EQ(Image::create(2, 1, ColorModel::Gray, SampleType::F32, floats).value().convert(ColorModel::Rgb,
                                                                                           SampleType::U8).pixels(),
            (std::vector<std::uint8_t>{255, 255, 255, 0, 0, 0}));
}

// Writing an integer sample rounds to the nearest value: a float 0.5 is 128 of
// 255 and 32768 of 65535; narrowing 16-bit samples divides by 257 rounding to
// the nearest (129 / 257 is just above one half).
TEST(Image, SamplesAreWrittenRoundedToTheNearest) {
  std::vector<std::uint8_t> half(4);
  const float h = 0.5f;
  std::memcpy(half.data(), &h, 4);
  const auto grey = Image::create(1, 1, ColorModel::Gray, SampleType::F32, half).value();
  EXPECT_EQ(grey.convert(ColorModel::Rgb, SampleType::U8).pixels(), (std::vector<std::uint8_t>{128, 128, 128}));
  const auto wide = grey.convert(ColorModel::Rgb, SampleType::U16);
  std::uint16_t first = 0;
  std::memcpy(&first, wide.pixels().data(), 2);
  EXPECT_EQ(first, 32768);

  struct Case {
    std::uint16_t sample;
    std::uint8_t narrowed;
  };
  const Case cases[] = {{0, 0}, {128, 0}, {129, 1}, {32839, 128}, {65406, 254}, {65407, 255}, {65535, 255}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes(2);
    std::memcpy(bytes.data(), &c.sample, 2);
    const auto one = Image::create(1, 1, ColorModel::Gray, SampleType::U16, bytes).value();
    EXPECT_EQ(one.convert(ColorModel::Gray, SampleType::U8).pixels(), std::vector<std::uint8_t>{c.narrowed}) << c.sample;
  }
}

// Colour to grey with alpha keeps the alpha of the colour pixel.
TEST(Image, ConvertToGreyKeepsTheAlpha) {
  const auto rgba = Image::create(2, 1, ColorModel::Rgba, SampleType::U8, {255, 0, 0, 128, 0, 0, 255, 0}).value();
  // 0.299 x 255 = 76.2 and 0.114 x 255 = 29.1.
  EXPECT_EQ(rgba.convert(ColorModel::GrayA, SampleType::U8).pixels(), (std::vector<std::uint8_t>{76, 128, 29, 0}));
}

TEST(Image, PngKeepsIntegerFormatsAndWidensFloats) {
  auto rgba8 = Image::create(1, 1, ColorModel::Rgba, SampleType::U8, std::vector<std::uint8_t>(4)).value();
  EXPECT_EQ(negotiate_pixel_format(rgba8, ImageFormat::Png, {}), (PixelFormat{ColorModel::Rgba, SampleType::U8}));
  auto grayf = Image::create(1, 1, ColorModel::GrayA, SampleType::F32, std::vector<std::uint8_t>(8)).value();
  EXPECT_EQ(negotiate_pixel_format(grayf, ImageFormat::Png, {}), (PixelFormat{ColorModel::GrayA, SampleType::U16}));
}

}  // namespace
}  // namespace vorn::image_codecs
