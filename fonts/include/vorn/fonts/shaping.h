// Shaping of one line of text that simple placement cannot handle: right-to-left
// and mixed runs, Arabic joining, Thai, and characters the text's own font lacks
// (per-character fallback faces, the stroke font, missing-glyph boxes).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "vorn/fonts/font_face.h"
#include "vorn/fonts/geometry.h"

namespace vorn::fonts {

// None when the decoded text is empty or longer than 10,000 characters.
std::optional<TextGeometry> shape_text_run(const std::optional<FontFace>& face, std::string_view text,
                                           std::uint8_t direction, double height, double width_factor, double oblique);

// Which characters of one cluster each of its glyphs stands for (positions into chars).
std::optional<std::vector<std::vector<std::size_t>>> assign_cluster_chars(
    std::span<const char32_t> chars, std::span<const std::pair<bool, std::uint32_t>> nominal,
    std::span<const std::uint32_t> glyphs, bool ordered);

}  // namespace vorn::fonts
