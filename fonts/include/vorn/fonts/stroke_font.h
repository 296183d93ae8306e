// The built-in single-stroke font "Vorn Stroke": a constant glyph table of
// centre-line strokes on a grid of one sixth of the text height, and the
// measuring and drawing of a line of drawing text in it. It needs no file and
// is the last resort of every font path.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "vorn/fonts/font_face.h"
#include "vorn/fonts/geometry.h"

namespace vorn::fonts {

struct StrokeGlyph {
  double advance = 0.0;        // ink width in grid units (a gap of 1.6 follows)
  std::string_view strokes;    // runs of digit-letter points separated by spaces
};

// Paragraph direction: 0 left to right, 1 right to left, 2 from the first strong character.
enum : std::uint8_t { kDirectionLtr = 0, kDirectionRtl = 1, kDirectionAuto = 2 };

std::optional<StrokeGlyph> stroke_font_glyph(char32_t c);
// "vorn stroke" or "tolverin stroke", trimmed, ASCII case ignored.
bool is_stroke_font_name(std::string_view name);
double stroke_char_advance(char32_t c, double height, double width_factor);
double measure_stroke_text(std::string_view text, double height, double width_factor);
TextGeometry stroke_text_polylines(std::string_view text, std::uint8_t direction, double height, double width_factor,
                                   double oblique);
// Appends one polyline per run of the stroke text (grid unit u, slant = tan(oblique)).
void stroke_glyph_polylines(std::string_view strokes, double pen_x, double u, double width_factor, double slant,
                            std::vector<Polyline>& polylines);
// The closed rectangle drawn for a character that no font has.
void missing_glyph_box(double pen_x, double height, double box_unit, std::vector<Polyline>& polylines);

// The glyph of the script-fallback face for c, only when that face maps c.
OutlineGlyphRef fallback_glyph(char32_t c);

// Placement helpers shared by the outline paths.
std::vector<Polyline> place_glyph_contours(const OutlineGlyph& glyph, double pen_x, double lift, double scale,
                                           double width_factor, double slant);
std::optional<GlyphInstance> make_glyph_instance(const OutlineGlyph& glyph, std::uint32_t character, double origin_x,
                                                 double lift, double scale, double width_factor, double slant);
void append_glyph(TextGeometry& geometry, std::vector<Polyline>&& contours, std::optional<GlyphInstance>&& instance);

// Characters of the wide (East Asian) ranges, scaled by the em instead of the cap height.
bool is_wide_char(char32_t c);
// Slant factor tan(oblique) limited to [-10, 10] (a NaN tangent counts as -10).
double stroke_slant(double oblique);

}  // namespace vorn::fonts
