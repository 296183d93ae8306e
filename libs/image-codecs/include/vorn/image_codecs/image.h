// Image: the raster image model shared by the encoders and the plot writers.
// Pixels are held as bytes, rows from the top, samples interleaved; 16-bit and
// 32-bit samples are stored in the machine's byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vorn/base/result.h"

namespace vorn::image_codecs {

enum class ColorModel : std::uint8_t { Gray, GrayA, Rgb, Rgba };
enum class SampleType : std::uint8_t { U8, U16, F32 };

std::size_t channel_count(ColorModel model);
std::size_t sample_size(SampleType type);

class Image {
 public:
  // Wraps the pixel bytes; fails when width × height × channels × sample size
  // overflows or differs from the number of bytes given.
  static Result<Image> create(std::uint32_t width, std::uint32_t height, ColorModel model, SampleType type,
                              std::vector<std::uint8_t> pixels);

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  ColorModel color_model() const { return model_; }
  SampleType sample_type() const { return type_; }
  std::size_t bytes_per_pixel() const { return channel_count(model_) * sample_size(type_); }
  std::size_t row_bytes() const { return bytes_per_pixel() * width_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  std::vector<std::uint8_t>& pixels() { return pixels_; }

  // The image in another colour model and sample type (a copy of this image
  // when nothing changes). Colour becomes grey by Rec. 601 luma; a model
  // without alpha gains an opaque one; floats are clamped to [0, 1].
  Image convert(ColorModel model, SampleType type) const;

 private:
  Image(std::uint32_t w, std::uint32_t h, ColorModel m, SampleType t, std::vector<std::uint8_t> p)
      : width_(w), height_(h), model_(m), type_(t), pixels_(std::move(p)) {}

  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  ColorModel model_ = ColorModel::Rgba;
  SampleType type_ = SampleType::U8;
  std::vector<std::uint8_t> pixels_;
};

enum class ImageFormat : std::uint8_t { Png };

struct EncoderOptions {
  int deflate_level = 6;       // zlib level 0 to 9
  unsigned threads = 0;        // 0: as many as the machine has
  std::uint32_t rows_per_piece = 0;  // 0: chosen from the row size
};

struct PixelFormat {
  ColorModel model;
  SampleType type;
  friend bool operator==(const PixelFormat&, const PixelFormat&) = default;
};

// The colour model and sample type that `format` stores closest to the image's.
PixelFormat negotiate_pixel_format(const Image& image, ImageFormat format, const EncoderOptions& options);

}  // namespace vorn::image_codecs
