#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "image_pixels_p.h"
#include "scene_fixture.h"
#include "vorn/image_codecs/png.h"
#include "vorn/render/raster.h"

namespace vorn::render {
namespace {

namespace fs = std::filesystem;
using testing::DrawingBuilder;

// A private folder with a 3 x 2 PNG (first pixel red, the rest blue, last
// pixel half transparent), a JPEG-looking file and a FIFO.
class ImageFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("vorn_images_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "pictures");
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 6; ++i) {
      const std::uint8_t alpha = i == 5 ? 128 : 255;
      if (i == 0) pixels.insert(pixels.end(), {255, 0, 0, alpha});
      else pixels.insert(pixels.end(), {0, 0, 255, alpha});
    }
    auto image = image_codecs::Image::create(3, 2, image_codecs::ColorModel::Rgba, image_codecs::SampleType::U8, pixels);
    ASSERT_TRUE(image.ok());
    auto png = image_codecs::encode_png(*image);
    ASSERT_TRUE(png.ok());
    write(root_ / "pictures" / "logo.png", *png);
    write(root_ / "photo.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0});
    write(root_ / "broken.png", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0});
    std::vector<std::uint8_t> cut(png->begin(), png->end() - 20);  // ends inside the image data
    write(root_ / "cut.png", cut);
    write(root_ / "huge.png", with_size(*png, 8193, 8193));  // more pixels than the decoder takes
    write(root_ / "scan.tif", {'I', 'I', 42, 0, 8, 0, 0, 0});
    write(root_ / "scan2.tif", {'M', 'M', 0, 42, 0, 0, 0, 8});
    write(root_ / "paint.bmp", {'B', 'M', 0, 0});
    {
      std::ofstream(root_ / "big.png").put('x');
      fs::resize_file(root_ / "big.png", 256ull * 1024 * 1024 + 1);  // sparse: no disk is used
    }
    ASSERT_EQ(::mkfifo((root_ / "pipe.png").c_str(), 0600), 0);
  }
  void TearDown() override { fs::remove_all(root_); }

  // The PNG with the width and height of its header chunk replaced (and the
  // chunk's CRC written again).
  static std::vector<std::uint8_t> with_size(std::vector<std::uint8_t> png, std::uint32_t width, std::uint32_t height) {
    auto put = [&](std::size_t at, std::uint32_t v) {
      for (int k = 0; k < 4; ++k) png[at + k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
    };
    put(16, width);
    put(20, height);
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 12; i < 29; ++i) {
      crc ^= png[i];
      for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put(29, ~crc);
    return png;
  }

  static void write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  fs::path root_;
};

TEST(ImagePaths, CandidatesStayInTheDrawingFolder) {
  struct Case {
    const char* stored;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"pictures/logo.png", {"/d/pictures/logo.png", "/d/logo.png"}},
      {"pictures\\logo.png", {"/d/pictures/logo.png", "/d/logo.png"}},
      {"./logo.png", {"/d/logo.png"}},
      {"../secret/logo.png", {"/d/logo.png"}},
      {"a/../../logo.png", {"/d/logo.png"}},
      {"/etc/logo.png", {"/d/logo.png"}},
      {"C:\\Work\\logo.png", {"/d/logo.png"}},
      {"d:\\Work\\logo.png", {"/d/logo.png"}},
      {"..", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(image_path_candidates(c.stored, "/d"), c.expected) << c.stored;
  EXPECT_TRUE(image_path_candidates("logo.png", "").empty());
}

TEST_F(ImageFolder, ReadsPngPixelsOnceAndReportsWhatItCannotShow) {
  const ImagePixelsResult found = image_file_pixels("pictures/logo.png", root_.string());
  ASSERT_NE(found.pixels, nullptr) << found.notice;
  EXPECT_EQ(found.pixels->width, 3u);
  EXPECT_EQ(found.pixels->height, 2u);
  EXPECT_FALSE(found.pixels->premultiplied);
  EXPECT_EQ(std::vector<std::uint8_t>(found.pixels->bytes.begin(), found.pixels->bytes.begin() + 8),
            (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
  EXPECT_EQ(found.pixels->bytes[23], 128);
  // The same file again shares the decoded buffer.
  EXPECT_EQ(image_file_pixels("C:\\old\\pictures\\logo.png", (root_ / "pictures").string()).pixels, found.pixels);

  struct Case {
    const char* stored;
    const char* notice;
  };
  const Case cases[] = {{"photo.jpg", "image format not supported (JPEG): photo.jpg"},
                        {"broken.png", "image file could not be decoded: broken.png"},
                        {"cut.png", "image file could not be decoded: cut.png"},
                        {"huge.png", "image file could not be decoded: huge.png"},
                        {"scan.tif", "image format not supported (TIFF): scan.tif"},
                        {"scan2.tif", "image format not supported (TIFF): scan2.tif"},
                        {"paint.bmp", "image format not supported (BMP): paint.bmp"},
                        {"big.png", "image file too large: big.png"},
                        {"pipe.png", "image file not found: pipe.png"},  // not a regular file: never read
                        {"missing.png", "image file not found: missing.png"}};
  for (const Case& c : cases) {
    const ImagePixelsResult r = image_file_pixels(c.stored, root_.string());
    EXPECT_EQ(r.pixels, nullptr) << c.stored;
    EXPECT_EQ(r.notice, c.notice);
  }
}

// A file written anew since it was read is decoded again, not served from the cache.
TEST_F(ImageFolder, RewrittenFilesAreDecodedAgain) {
  const ImagePixelsResult first = image_file_pixels("pictures/logo.png", root_.string());
  ASSERT_NE(first.pixels, nullptr) << first.notice;
  auto image = image_codecs::Image::create(1, 1, image_codecs::ColorModel::Rgba, image_codecs::SampleType::U8,
                                           std::vector<std::uint8_t>{9, 8, 7, 255});
  ASSERT_TRUE(image.ok());
  auto png = image_codecs::encode_png(*image);
  ASSERT_TRUE(png.ok());
  write(root_ / "pictures" / "logo.png", *png);
  const ImagePixelsResult again = image_file_pixels("pictures/logo.png", root_.string());
  ASSERT_NE(again.pixels, nullptr) << again.notice;
  EXPECT_EQ(again.pixels->width, 1u);
  EXPECT_EQ(again.pixels->bytes, (std::vector<std::uint8_t>{9, 8, 7, 255}));
}

doc::Image image_record(std::string path) {
  doc::Image image;
  image.image = std::move(path);
  image.insertion = {10.0, 20.0, 0.0};
  image.u = {10.0, 0.0, 0.0};
  image.v = {0.0, 10.0, 0.0};
  image.size = {3.0, 2.0};
  return image;
}

TEST_F(ImageFolder, ImagesShowTheirPixelsOrTheirFrameWithANotice) {
  DrawingBuilder b;
  b.add(image_record("pictures/logo.png"));
  b.add(image_record("photo.jpg"));
  b.add(image_record("photo.jpg"));
  SceneOptions options = SceneOptions::svg_plot(true);
  options.image_folder = root_.string();
  const Scene scene = testing::build_model(b.drawing, options);
  ASSERT_EQ(scene.images.size(), 1u);
  EXPECT_EQ(scene.images[0].pixels->width, 3u);
  EXPECT_EQ(scene.images[0].u_step, (Vec2{10.0, 0.0}));
  std::size_t frames = 0, images = 0;
  for (const SceneItem& item : scene.items) {
    if (item.kind == SceneItemKind::Image) ++images;
    if (item.kind == SceneItemKind::Polyline) ++frames;
  }
  EXPECT_EQ(images, 1u);
  EXPECT_EQ(frames, 1u + 2u * 3u);  // a frame each, and diagonals on the two pictures not shown
  EXPECT_EQ(scene.warnings, (std::vector<std::string>{"image format not supported (JPEG): photo.jpg"}));

  // The painted band shows the red corner pixel: image pixel (0, 0) is at the top left.
  RasterTarget target;
  target.center = {25.0, 30.0};
  target.pixels_per_unit = 1.0;
  target.width = 30;
  target.height = 20;
  RasterStyle style;
  style.anti_alias = false;
  const auto pixmap = paint_scene_raster(scene, target, style);
  ASSERT_TRUE(pixmap.has_value());
  const std::uint8_t* inner = &pixmap->bytes[(5 * 30 + 5) * 4];
  EXPECT_GT(inner[0], 200);
  EXPECT_LT(inner[2], 60);

  // Without a folder no file is opened.
  const Scene closed = testing::build_model(b.drawing);
  EXPECT_TRUE(closed.images.empty());
}

// An image is painted inside a saved state of its own: its clip and transform
// end with it, and a line drawn after it still shows, below the picture.
TEST_F(ImageFolder, ALineAfterAnImageIsStillPainted) {
  DrawingBuilder b;
  b.add(image_record("pictures/logo.png"));
  b.add(testing::line(0.0, 5.0, 50.0, 5.0));
  SceneOptions options = SceneOptions::svg_plot(true);
  options.image_folder = root_.string();
  const Scene scene = testing::build_model(b.drawing, options);
  ASSERT_EQ(scene.images.size(), 1u);
  // The band spans x -5 to 55 and y 0 to 50 at one pixel a unit; the picture
  // covers x 10 to 40, y 20 to 40, the line runs along y 5.
  RasterTarget target;
  target.center = {25.0, 25.0};
  target.pixels_per_unit = 1.0;
  target.width = 60;
  target.height = 50;
  RasterStyle style;
  style.anti_alias = false;
  const auto pixmap = paint_scene_raster(scene, target, style);
  ASSERT_TRUE(pixmap.has_value());
  const auto pixel = [&](int column, int row) { return &pixmap->bytes[(static_cast<std::size_t>(row) * 60 + column) * 4]; };
  // The red corner pixel of the picture: x 10 to 20, y 30 to 40.
  EXPECT_GT(pixel(20, 15)[0], 200);
  EXPECT_LT(pixel(20, 15)[2], 60);
  const std::uint8_t* background = pixel(0, 0);
  int line_pixels = 0;
  for (int row = 40; row < 50; ++row) {
    for (int column = 15; column < 45; ++column) {
      if (!std::equal(background, background + 4, pixel(column, row))) ++line_pixels;
    }
  }
  EXPECT_GE(line_pixels, 30);
}

TEST(RasterBands, HugeBandsAreRefusedQuickly) {
  Scene scene;
  scene.points = {{0, 0}, {1e300, 1e300}};
  SceneItem line;
  line.count = 2;
  scene.items.assign(100'000, line);
  RasterTarget target;
  target.pixels_per_unit = 1e12;
  const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{16384, 16384}, {16384, 4097}, {16385, 1}, {0, 5}};
  for (const auto& [w, h] : sizes) {
    target.width = w;
    target.height = h;
    EXPECT_FALSE(paint_scene_raster(scene, target, {}).has_value()) << w << " x " << h;
  }
  // A band of the widest side paints the hostile items (skipped: unmappable).
  target.width = 16384;
  target.height = 64;
  const auto band = paint_scene_raster(scene, target, {});
  ASSERT_TRUE(band.has_value());
  EXPECT_EQ(band->bytes.size(), std::size_t{16384} * 64 * 4);
  EXPECT_EQ(band->bytes[0], 255);
  EXPECT_EQ(band->bytes[3], 255);
}

}  // namespace
}  // namespace vorn::render
