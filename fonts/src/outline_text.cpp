// A line of text measured and drawn in an outline face.
#include "vorn/fonts/outline_text.h"

#include <algorithm>
#include <cmath>

#include "freetype_p.h"
#include "text_p.h"
#include "vorn/fonts/shaping.h"
#include "vorn/fonts/special_codes.h"
#include "vorn/fonts/stroke_font.h"

namespace vorn::fonts {

namespace {
using detail::kPointBudget;
}

// Uses the width from shape_text_run when the text needs shaping, otherwise adds up glyph
// advances; an empty result means the face could not be opened.
std::optional<double> measure_outline_text(const FontFace& face, std::string_view text, double height,
                                           double width_factor) {
  if (detail::open_ft_face(face) == nullptr) return std::nullopt;
  if (detail::needs_shaping(text)) {
    // Shaping can give nothing, for example for more than 10000 characters; the plain sum below
    // then serves instead.
    if (auto shaped = shape_text_run(face, text, kDirectionAuto, height, width_factor, 0.0)) return shaped->width;
  }
  // Measured at the corrected height the text is drawn at (a zero or negative height
  // draws at 1.0), so the measured width is the drawn one, never 0 or negative.
  const double h = detail::sanitize_height(height);
  const double w = detail::sanitize_width_factor(width_factor);
  thread_local std::vector<StyledChar> chars;
  decode_special_codes_into(text, chars);
  double sum = 0.0;
  for (const auto& sc : chars) {
    if (is_zero_width_format(sc.character)) continue;
    const OutlineGlyphRef g = FontFace::glyph_or_fallback(face, sc.character);
    // Dividing by the cap height makes capitals h tall: advance 5, cap height 10, h 2 and w 1.5
    // give 1.5.
    sum += g->advance * h / g->cap_height * w;
  }
  return sum;
}

std::optional<TextGeometry> outline_text_polylines(const FontFace& face, std::string_view text, std::uint8_t direction,
                                                   double height, double width_factor, double oblique) {
  if (detail::open_ft_face(face) == nullptr) return std::nullopt;
  // An odd direction goes through the shaper even when the characters alone would not need it.
  if (direction % 2 == 1 || detail::needs_shaping(text)) {
    if (auto shaped = shape_text_run(face, text, direction, height, width_factor, oblique)) return shaped;
  }
  const double h = detail::sanitize_height(height);
  const double w = detail::sanitize_width_factor(width_factor);
  // A non-finite oblique would make every point NaN: it draws upright.
  const double s = std::isfinite(oblique) ? std::clamp(std::tan(oblique), -10.0, 10.0) : 0.0;
  thread_local std::vector<StyledChar> chars;
  decode_special_codes_into(text, chars);
  TextGeometry geometry;
  std::vector<DecorationSpan> spans;
  double pen = 0.0;
  std::uint64_t budget = kPointBudget;
  for (const auto& sc : chars) {
    const char32_t c = sc.character;
    if (is_zero_width_format(c)) continue;
    const OutlineGlyphRef g = FontFace::glyph_or_fallback(face, c);
    const double k = h / g->cap_height;
    // A glyph with more points than the budget has left is not drawn, but its advance still counts
    // below, so the width does not depend on the budget.
    if (!is_white_space(c) && g->point_count <= budget) {
      budget -= g->point_count;
      auto contours = place_glyph_contours(*g, pen, 0.0, k, w, s);
      auto instance = make_glyph_instance(*g, c, pen, 0.0, k, w, s);
      append_glyph(geometry, std::move(contours), std::move(instance));
    }
    const double advance = g->advance * k * w;
    // White space gets a span too, so an underline can run on between words.
    spans.push_back({pen, pen + advance, static_cast<std::uint8_t>(sc.underline), static_cast<std::uint8_t>(sc.overline)});
    pen += advance;
  }
  // Built once all spans are known, because a decoration may cover many characters.
  for (auto& line : decoration_lines(spans, h)) geometry.polylines.push_back(std::move(line));
  geometry.width = pen;
  return geometry;
}

}  // namespace vorn::fonts
