// The glyph table of the built-in stroke font (generated data, sorted by code point).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace vorn::fonts::detail {

struct StrokeTableEntry {
  char32_t code_point;
  double advance;
  std::string_view strokes;
};

constexpr std::size_t kStrokeGlyphCount = 232;
extern const std::array<StrokeTableEntry, kStrokeGlyphCount> kStrokeTable;

}  // namespace vorn::fonts::detail
