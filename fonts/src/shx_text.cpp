// Placing and measuring a line of drawing text in an SHX font pair.
#include <algorithm>
#include <cmath>

#include "text_p.h"
#include "vorn/fonts/bidi.h"
#include "vorn/fonts/shx.h"
#include "vorn/fonts/special_codes.h"
#include "vorn/fonts/stroke_font.h"
#include "vorn/shx/shape.h"

namespace vorn::fonts {

namespace {

// Near a right angle the tangent grows without bound, so the slant is held to ten units sideways
// per unit of height. A non-finite angle gives upright text.
double shx_slant(double oblique) {
  if (!std::isfinite(oblique)) return 0.0;
  return std::clamp(std::tan(oblique), -10.0, 10.0);
}

// Drawing units per font unit: height 10 with 20 units above the baseline gives 0.5. A font with
// no positive value there is divided by 1 instead.
double glyph_scale(const shx::ShxFont& font, double height) { return height / (font.above > 0.0 ? font.above : 1.0); }

// Places one glyph polyline at the pen: scale s, width factor wf and slant t;
// the largest drawn x grows with every point whose x is a number.
Polyline transform_shx_polyline(const shx::ShapePolyline& line, double pen_x, double pen_y, double s,
                                double wf, double t, double& largest_x) {
  Polyline placed;
  placed.reserve(line.size());
  for (const auto& p : line) {
    // The slant term leaves out the width factor, so narrowing text does not change its angle.
    // With the pen at the origin, s 0.5, wf 1 and t 0.2, the point (4, 10) lands at (3, 5).
    const geom::Vec2 q{pen_x + s * wf * p.x + t * s * p.y, pen_y + s * p.y};
    if (!std::isnan(q.x)) largest_x = std::max(largest_x, q.x);
    placed.push_back(q);
  }
  return placed;
}

// The sum of the advances of the characters of a horizontal line, SHX glyphs
// by their end points and everything else in the stroke font.
double sum_shx_advances(const ShxFontPair& pair, const std::vector<StyledChar>& chars, double h, double wf) {
  double sum = 0.0;
  // Must choose glyphs and fallbacks as draw does in place_shx_glyphs, or measured and drawn
  // widths would differ.
  for (const auto& sc : chars) {
    const char32_t c = sc.character;
    if (is_zero_width_format(c)) continue;
    shx::ShxGlyphRef glyph;
    const shx::ShxFont* font = nullptr;
    if (const auto found = shx_char_lookup(pair, c)) {
      font = found->first;
      glyph = shx::glyph_cache_get(*font, found->second, false);
    }
    if (glyph)
      sum += glyph->end.x * glyph_scale(*font, h) * wf;
    else
      sum += stroke_char_advance(c, h, wf);
  }
  return sum;
}

}  // namespace

// Decodes the special codes, puts the characters into visual order, then draws them one by one
// from the origin while the pen advances. A character without an SHX glyph is drawn in the stroke
// font.
TextGeometry place_shx_glyphs(const ShxFontPair& pair, std::string_view text, double height, double width_factor,
                              double oblique) {
  const double h = detail::sanitize_height(height);
  const double wf = detail::sanitize_width_factor(width_factor);
  const double t = shx_slant(oblique);
  // The buffer is kept per thread to reuse its memory. The loops below read from it throughout, so
  // nothing they call may enter this function again on the same thread.
  thread_local std::vector<StyledChar> decoded;
  decode_special_codes_into(text, decoded);
  const std::vector<StyledChar>& chars = decoded;
  std::vector<VisualRun> runs;
  const bool any_rtl = std::any_of(chars.begin(), chars.end(), [](const StyledChar& sc) {
    return sc.character >= 0x80 && detail::is_rtl_class(sc.character);
  });
  // Vertical text skips reordering and is placed in logical order.
  if (pair.vertical || !any_rtl) {
    // Without a right-to-left character every level is even: one left-to-right run in
    // logical order is what the bidi runs would give.
    if (!chars.empty()) runs.push_back({0, chars.size(), false});
  } else {
    std::vector<char32_t> cps;
    cps.reserve(chars.size());
    for (const auto& sc : chars) cps.push_back(sc.character);
    runs = bidi_visual_runs(cps, kDirectionAuto);
  }
  TextGeometry geometry;
  double pen_x = 0.0;
  double pen_y = 0.0;
  double largest_x = 0.0;
  std::vector<DecorationSpan> spans;
  auto draw = [&](const StyledChar& sc, bool rtl) {
    char32_t c = sc.character;
    if (is_zero_width_format(c)) return;
    // Brackets are mirrored before the lookup, so the shape drawn is that of the opposite bracket.
    if (rtl) c = detail::mirror_bracket(c);
    const double before = pen_x;
    shx::ShxGlyphRef glyph;
    const shx::ShxFont* font = nullptr;
    if (const auto found = shx_char_lookup(pair, c)) {
      font = found->first;
      // Glyphs are requested for the text direction, since the end point that moves the pen may
      // differ in vertical mode.
      glyph = shx::glyph_cache_get(*font, found->second, pair.vertical);
    }
    if (glyph) {
      const double s = glyph_scale(*font, h);
      for (const auto& line : glyph->polylines)
        geometry.polylines.push_back(transform_shx_polyline(line, pen_x, pen_y, s, wf, t, largest_x));
      pen_x += s * glyph->end.x * wf;
      // Only vertical text follows the glyph's vertical end point; horizontal text stays on its
      // baseline.
      if (pair.vertical) pen_y += s * glyph->end.y;
    } else {
      std::string one;
      utf8_append(one, c);
      TextGeometry fallback = stroke_text_polylines(one, kDirectionAuto, h, wf, oblique);
      // The stroke text is built at the origin and has to be moved to the pen before the pen
      // advances.
      translate_glyph_run(fallback, pen_x, pen_y);
      largest_x = std::max(largest_x, pen_x + fallback.width);
      geometry.append(std::move(fallback));
      if (pair.vertical)
        pen_y -= 1.5 * h;
      else
        pen_x += stroke_char_advance(c, h, wf);
    }
    // The span runs from the old pen position to the new one, so underlines also cover spaces,
    // which draw nothing.
    if (!pair.vertical)
      spans.push_back({before, pen_x, static_cast<std::uint8_t>(sc.underline), static_cast<std::uint8_t>(sc.overline)});
  };
  for (const auto& run : runs) {
    if (run.rtl) {
      // Counts down without wrapping the unsigned index: start 0 and end 3 visit 2, 1, 0.
      for (std::size_t i = run.end; i-- > run.start;) draw(chars[i], true);
    } else {
      for (std::size_t i = run.start; i < run.end; ++i) draw(chars[i], false);
    }
  }
  // Horizontal width is where the pen ends, trailing spaces included. Vertical width is the
  // rightmost x drawn. Neither goes below zero.
  if (!pair.vertical) {
    for (auto& line : decoration_lines(spans, h)) geometry.polylines.push_back(std::move(line));
    geometry.width = std::max(pen_x, 0.0);
  } else {
    geometry.width = std::max(largest_x, 0.0);
  }
  return geometry;
}

// Plain horizontal text needs only the sum of advances. Vertical or right-to-left text goes
// through full placement, with no slant, and its geometry is discarded.
double measure_shx_text(const ShxFontPair& pair, std::string_view text, double height, double width_factor) {
  if (pair.vertical || detail::has_rtl_char(text)) return place_shx_glyphs(pair, text, height, width_factor, 0.0).width;
  const double h = detail::sanitize_height(height);
  const double wf = detail::sanitize_width_factor(width_factor);
  thread_local std::vector<StyledChar> chars;
  decode_special_codes_into(text, chars);
  const double sum = sum_shx_advances(pair, chars, h, wf);
  // Written as a comparison so that a NaN sum also gives zero.
  return sum > 0.0 ? sum : 0.0;
}

}  // namespace vorn::fonts
