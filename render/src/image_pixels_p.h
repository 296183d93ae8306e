// Pixels of raster images: the file an image definition names, found in the
// drawing's folder, read and decoded once per file version and shared by every
// scene that shows it. PNG files are decoded; other formats and unreadable
// files give no pixels and a notice, and the image is drawn as its frame.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/render/scene.h"

namespace vorn::render {

inline constexpr std::uint64_t kMaxImageFileBytes = 256ull * 1024 * 1024;
inline constexpr std::uint64_t kMaxImagePixels = 64ull * 1024 * 1024;

// The candidate files for a stored image path, in the order they are tried:
// a relative path joined to the folder (when it stays inside it), then the
// file name alone in the folder. Backslashes separate folders too. Absolute
// paths and drive-letter paths are never opened as written; their file name is
// looked up in the folder. None without a folder.
std::vector<std::string> image_path_candidates(std::string_view stored, std::string_view folder);

struct ImagePixelsResult {
  SharedPixels pixels;
  std::string notice;  // set when there are no pixels
};

// Decodes PNG bytes into straight-alpha RGBA; none for other data, decoding
// errors and pictures of more than kMaxImagePixels pixels.
SharedPixels decode_png_pixels(std::span<const std::uint8_t> bytes);

// The pixels of the image file `stored` (the image definition's path) found
// through image_path_candidates. Only regular files are read.
ImagePixelsResult image_file_pixels(std::string_view stored, std::string_view folder);

}  // namespace vorn::render
