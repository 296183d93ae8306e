// A line of text measured and drawn in an outline face, glyph by glyph from the
// face's advances, or through shaping when the text needs it. None only when
// the face's font data cannot be opened (callers then use the stroke font).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vorn/fonts/font_face.h"
#include "vorn/fonts/geometry.h"

namespace vorn::fonts {

std::optional<double> measure_outline_text(const FontFace& face, std::string_view text, double height,
                                           double width_factor);
std::optional<TextGeometry> outline_text_polylines(const FontFace& face, std::string_view text, std::uint8_t direction,
                                                   double height, double width_factor, double oblique);

}  // namespace vorn::fonts
