// Small pieces of the opening path: the file kind a path's extension names,
// the summary of what an SVG import left out, and the corners of an SVG
// rectangle mapped through the transform in force.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/geom/vec.h"
#include "vorn/svg/reader.h"

namespace vorn::io {

enum class FileKind : std::uint8_t {
  Dxf = 0,  // also every path without a usable extension
  Dwg = 1,
  Dwt = 2,
  Svg = 3,
  Svgz = 4,
  Png = 5,
  Pdf = 6,
  Eps = 7,
  Wmf = 8,
  Other = 255,
};

// The extension of the path's last file-name component (after its last dot),
// with bytes that are not UTF-8 replaced by U+FFFD and ASCII letters
// lower-cased. Empty when there is no file name (empty path, a root, ".",
// a path ending in ".."), no dot, only a leading dot (".dxf") or a final dot.
std::string lower_extension(const std::filesystem::path& path);

// The kind the path's extension names; Dxf when it has none, Other for an
// extension not in the table.
FileKind file_kind_from_extension(const std::filesystem::path& path);

// A feature of an SVG file that the SVG import does not draw.
enum class SvgLeftOutKind : std::uint8_t {
  Text = 0,
  RasterImage = 1,
  UseCopy = 2,
  StyleSheet = 3,
  RoundedRectangle = 4,
};

// One text per entry in ascending kind order: the count, a space and the
// kind's singular label for a count of exactly 1, else its plural label.
std::vector<std::string> svg_left_out_items(const std::map<SvgLeftOutKind, std::uint64_t>& counts);

// The items with the separator between neighbours; no items give "".
std::string join_svg_left_out_list(std::span<const std::string> items, std::string_view separator);

// The four corners mapped through the top of the transform stack (the
// identity when the stack is empty).
// The SVG walker keeps one composed transform per shape, so callers pass it
// as a one-element stack.
std::array<geom::Vec2, 4> transform_rect_corners(const std::array<geom::Vec2, 4>& corners,
                                                 std::span<const svg::Transform> transform_stack);

}  // namespace vorn::io
