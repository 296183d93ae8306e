// The raster image model: construction checks and conversions between colour
// models and sample types.
#include "vorn/image_codecs/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorn::image_codecs {

std::size_t channel_count(ColorModel model) {
  switch (model) {
    case ColorModel::Gray: return 1;
    case ColorModel::GrayA: return 2;
    case ColorModel::Rgb: return 3;
    case ColorModel::Rgba: return 4;
  }
  // Reached only with a value outside the enumeration, such as one cast from an integer.
  return 4;
}

std::size_t sample_size(SampleType type) {
  switch (type) {
    case SampleType::U8: return 1;
    case SampleType::U16: return 2;
    case SampleType::F32: return 4;
  }
  return 1;
}

Result<Image> Image::create(std::uint32_t width, std::uint32_t height, ColorModel model, SampleType type,
                            std::vector<std::uint8_t> pixels) {
  std::size_t size = 0;
  // Both products are checked, since the first can fit where the second doesn't: with a 64-bit
  // size_t, 4294967295 squared still fits, but times 4 it overflows. A width or height of zero
  // passes and then needs an empty pixel vector.
  if (__builtin_mul_overflow(static_cast<std::size_t>(width), static_cast<std::size_t>(height), &size) ||
      __builtin_mul_overflow(size, channel_count(model) * sample_size(type), &size)) {
    return make_error("The image size overflows.");
  }
  if (size != pixels.size()) {
    return make_error("The pixel data does not match the image size.");
  }
  return Image(width, height, model, type, std::move(pixels));
}

namespace {

// One pixel as four floats in [0, 1]: r, g, b, a.
struct Rgbaf {
  float v[4];
};

float read_sample(const std::uint8_t* p, SampleType type) {
  switch (type) {
    case SampleType::U8: return static_cast<float>(*p) / 255.0f;
    case SampleType::U16: {
      std::uint16_t s;
      // The samples lie in a byte buffer, so they are copied out rather than read through a cast
      // pointer, which could break alignment and aliasing rules.
      std::memcpy(&s, p, 2);
      return static_cast<float>(s) / 65535.0f;
    }
    case SampleType::F32: {
      float f;
      std::memcpy(&f, p, 4);
      // NaN and both infinities become 0, so +infinity reads as black while 2.5 is clamped to 1.
      return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
    }
  }
  return 0.0f;
}

void write_sample(std::uint8_t* p, SampleType type, float value) {
  switch (type) {
    case SampleType::U8: *p = static_cast<std::uint8_t>(std::lround(value * 255.0f)); return;
    case SampleType::U16: {
      auto s = static_cast<std::uint16_t>(std::lround(value * 65535.0f));
      std::memcpy(p, &s, 2);
      return;
    }
    case SampleType::F32: std::memcpy(p, &value, 4); return;
  }
}

// Exact widening and narrowing between the integer sample types (x·257 and
// rounding division), used when the colour model stays.
void convert_samples(const Image& src, SampleType to, std::vector<std::uint8_t>& out) {
  // This counts samples, not pixels; channel order doesn't change here, so the model doesn't
  // matter.
  const std::size_t n = src.pixels().size() / sample_size(src.sample_type());
  out.resize(n * sample_size(to));
  const std::uint8_t* in = src.pixels().data();
  const std::size_t in_size = sample_size(src.sample_type());
  const std::size_t out_size = sample_size(to);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = in + i * in_size;
    std::uint8_t* q = out.data() + i * out_size;
    if (src.sample_type() == SampleType::U8 && to == SampleType::U16) {
      // 255 · 257 is 65535, so the full range maps onto the full range, and 128 becomes 32896.
      auto s = static_cast<std::uint16_t>(*p * 257);
      std::memcpy(q, &s, 2);
    } else if (src.sample_type() == SampleType::U16 && to == SampleType::U8) {
      // Adding 128, half of 257 rounded down, makes the division round to nearest: 128 gives 0 and
      // 129 gives 1. A value widened from 8 bits comes back unchanged.
      std::uint16_t s;
      std::memcpy(&s, p, 2);
      *q = static_cast<std::uint8_t>((s + 128u) / 257u);
    } else {
      // Pairs with F32 on one side end up here and go through the [0, 1] float.
      write_sample(q, to, read_sample(p, src.sample_type()));
    }
  }
}

}  // namespace

// When the model changes, each pixel is widened to r, g, b, a floats and written from those, so
// any source model pairs with any target model without a case for each combination.
Image Image::convert(ColorModel model, SampleType type) const {
  // The unchanged copy skips read_sample, so floats outside [0, 1] survive here, unlike in the
  // other paths.
  if (model == model_ && type == type_) return *this;
  std::vector<std::uint8_t> out;
  if (model == model_) {
    convert_samples(*this, type, out);
    return Image(width_, height_, model, type, std::move(out));
  }
  const std::size_t pixels = static_cast<std::size_t>(width_) * height_;
  const std::size_t in_ch = channel_count(model_), out_ch = channel_count(model);
  const std::size_t in_ss = sample_size(type_), out_ss = sample_size(type);
  out.resize(pixels * out_ch * out_ss);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* p = pixels_.data() + i * in_ch * in_ss;
    // Alpha starts at 1, which is what a source without alpha passes on.
    Rgbaf c{{0, 0, 0, 1}};
    switch (model_) {
      case ColorModel::Gray:
      case ColorModel::GrayA:
        c.v[0] = c.v[1] = c.v[2] = read_sample(p, type_);
        if (model_ == ColorModel::GrayA) c.v[3] = read_sample(p + in_ss, type_);
        break;
      case ColorModel::Rgb:
      case ColorModel::Rgba:
        for (int k = 0; k < 3; ++k) c.v[k] = read_sample(p + k * in_ss, type_);
        if (model_ == ColorModel::Rgba) c.v[3] = read_sample(p + 3 * in_ss, type_);
        break;
    }
    std::uint8_t* q = out.data() + i * out_ch * out_ss;
    switch (model) {
      case ColorModel::Gray:
      case ColorModel::GrayA: {
        // The weights add up to 1, so a grey source keeps its level, and pure red in U8 gives
        // 0.299 · 255, rounded to 76. The clamp catches float rounding just above 1.
        float y = 0.299f * c.v[0] + 0.587f * c.v[1] + 0.114f * c.v[2];
        write_sample(q, type, std::clamp(y, 0.0f, 1.0f));
        // Where the target has no alpha, it is dropped: the colour is neither blended with a
        // background nor scaled by it.
        if (model == ColorModel::GrayA) write_sample(q + out_ss, type, c.v[3]);
        break;
      }
      case ColorModel::Rgb:
      case ColorModel::Rgba:
        for (int k = 0; k < 3; ++k) write_sample(q + k * out_ss, type, c.v[k]);
        if (model == ColorModel::Rgba) write_sample(q + 3 * out_ss, type, c.v[3]);
        break;
    }
  }
  return Image(width_, height_, model, type, std::move(out));
}

// This only names the format and leaves the pixels alone; the image still has to go through
// convert. For PNG the colour model stays, and F32 is narrowed to U16 rather than U8 to lose less
// precision.
PixelFormat negotiate_pixel_format(const Image& image, ImageFormat format, const EncoderOptions&) {
  switch (format) {
    case ImageFormat::Png: {
      // PNG stores grey and colour, each with or without alpha, at 8 or 16 bits.
      SampleType type = image.sample_type() == SampleType::U8 ? SampleType::U8 : SampleType::U16;
      return {image.color_model(), type};
    }
  }
  return {image.color_model(), image.sample_type()};
}

}  // namespace vorn::image_codecs
