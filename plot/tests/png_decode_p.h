// Test support: a PNG decoded to straight 8-bit RGBA by libpng, the reference
// reader the plot tests check their PNG output with.
#pragma once

#include <png.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace vorn::plot::testing {

struct DecodedPng {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

inline std::optional<DecodedPng> decode_png(const std::vector<std::uint8_t>& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  DecodedPng d;
  d.width = image.width;
  d.height = image.height;
  d.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, d.rgba.data(), 0, nullptr)) return std::nullopt;
  return d;
}

}  // namespace vorn::plot::testing
