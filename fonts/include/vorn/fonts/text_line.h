// Single-line text (TEXT entities, attributes, linetype text): the glyphs of a
// line placed by its alignment points and justification, stretched for Aligned
// and Fit, mirrored, rotated and bounded.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vorn/fonts/geometry.h"
#include "vorn/fonts/style_font.h"
#include "vorn/geom/vec.h"

namespace vorn::fonts {

// Horizontal justification, as DXF group 72.
enum class TextHAlign : std::uint8_t { Left = 0, Center = 1, Right = 2, Aligned = 3, Middle = 4, Fit = 5 };
// Vertical justification, as DXF group 73.
enum class TextVAlign : std::uint8_t { Baseline = 0, Bottom = 1, Middle = 2, Top = 3 };

struct TextLineParams {
  std::optional<geom::Vec2> second_point;
  geom::Vec2 first_point;
  double height = 1.0;        // cap height in drawing units
  double rotation = 0.0;      // radians, counter-clockwise
  double width_factor = 1.0;
  double oblique = 0.0;       // radians
  bool backwards = false;
  bool upside_down = false;
  TextVAlign valign = TextVAlign::Baseline;
  TextHAlign halign = TextHAlign::Left;
};

struct TextLineLayout {
  TextGeometry geometry;  // placed; width is the advance width before placement
  geom::Vec2 box_min;
  geom::Vec2 box_max;
};

TextLineLayout layout_text_line(const StyleFont& font, std::string_view text, const TextLineParams& params);
// The width one space adds between two words.
double space_width(const StyleFont& font, double height, double width_factor);
// Descender depth of a face in units of its cap height, when usable (0 < r < 2).
std::optional<double> outline_descent_ratio(const FontFace& face);
// The Aligned and Fit adjustment on its own.
TextLineParams fit_text_line(const StyleFont& font, std::string_view text, const TextLineParams& params);

// Width and geometry of one line at the origin, by the font's kind, as the
// layouts use them (direction for outline and stroke generation).
double measure_text_run(const StyleFont& font, std::string_view text, double height, double width_factor);
TextGeometry generate_text_run(const StyleFont& font, std::string_view text, std::uint8_t direction, double height,
                               double width_factor, double oblique);

}  // namespace vorn::fonts
