// Measuring and drawing text in the built-in stroke font.
#include "vorn/fonts/stroke_font.h"

#include <algorithm>
#include <cmath>

#include "shaping_p.h"
#include "stroke_table_p.h"
#include "text_p.h"
#include "vorn/fonts/special_codes.h"

namespace vorn::fonts {

namespace {

// Measures and draws text by walking its decoded characters with a pen. Text that needs shaping
// goes to the shaping code first, and the walk here takes over when that yields nothing. Each
// character uses the first source that fits: a stroke table glyph, white space, an outline
// fallback glyph, or a box. Measuring and drawing repeat the same choice and the same advances, so
// a change to one must be made in the other, or widths and drawing drift apart.
constexpr double kGap = 1.6;
using detail::kPointBudget;

// Scale of a fallback glyph: per em for wide characters, per cap height otherwise.
double fallback_scale(char32_t c, const OutlineGlyph& g, double height) {
  return is_wide_char(c) ? height / 1000.0 : height / g.cap_height;
}

}  // namespace

// Gives the sideways shift per unit of height, about 0.268 for 15 degrees. The clamp bounds the
// shear near a right angle, and NaN needs its own test because clamp would pass it through.
double stroke_slant(double oblique) {
  const double t = std::tan(oblique);
  if (std::isnan(t)) return -10.0;
  return std::clamp(t, -10.0, 10.0);
}

// Decides both the scale of a fallback glyph and whether it is lifted. The ranges are inclusive;
// the one from 0xFF00 stops at 0xFF60, so the half-width forms after it do not count as wide.
bool is_wide_char(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Binary search, so it relies on the table being sorted by code point.
std::optional<StrokeGlyph> stroke_font_glyph(char32_t c) {
  const auto& table = detail::kStrokeTable;
  const auto it = std::lower_bound(table.begin(), table.end(), c,
                                   [](const detail::StrokeTableEntry& e, char32_t v) { return e.code_point < v; });
  if (it == table.end() || it->code_point != c) return std::nullopt;
  return StrokeGlyph{it->advance, it->strokes};
}

bool is_stroke_font_name(std::string_view name) {
  const std::string_view t = trim_unicode_space(name);
  return equals_ignoring_ascii_case(t, "vorn stroke") || equals_ignoring_ascii_case(t, "tolverin stroke");
}

// Includes the gap after the glyph. With height 6 and width factor 1 a unit is 1, so a glyph of
// advance 4 moves the pen 5.6. The last return is the same sum for the missing-glyph box: (4 +
// 1.6) / 6 = 0.9333 of the height.
double stroke_char_advance(char32_t c, double height, double width_factor) {
  if (is_zero_width_format(c)) return 0.0;
  const double u = height / 6.0;
  if (const auto g = stroke_font_glyph(c)) return (g->advance + kGap) * u * width_factor;
  if (is_white_space(c)) return 4.0 * u * width_factor;
  if (const auto fb = fallback_glyph(c)) return fallback_scale(c, *fb, height) * fb->advance * width_factor;
  return 0.9333333333333332 * height * width_factor;
}

double measure_stroke_text(std::string_view text, double height, double width_factor) {
  if (detail::needs_shaping(text)) {
    if (auto shaped = detail::shape_text_run(std::nullopt, text, kDirectionAuto, detail::sanitize_height(height),
                                             detail::sanitize_width_factor(width_factor), 0.0))
      return shaped->width;
  }
  thread_local std::vector<StyledChar> chars;
  decode_special_codes_into(text, chars);
  const double u = height / 6.0;
  double sum = 0.0;
  double gap = kGap * u * width_factor;
  for (const auto& sc : chars) {
    const char32_t c = sc.character;
    if (is_zero_width_format(c)) continue;
    // The advance of stroke_char_advance, with one glyph lookup per character.
    gap = kGap * u * width_factor;
    if (const auto g = stroke_font_glyph(c)) {
      sum += (g->advance + kGap) * u * width_factor;
    } else if (is_white_space(c)) {
      sum += 4.0 * u * width_factor;
    } else if (const auto fb = fallback_glyph(c)) {
      sum += fallback_scale(c, *fb, height) * fb->advance * width_factor;
      gap = 0.0;
    } else {
      sum += 0.9333333333333332 * height * width_factor;
    }
  }
  // The gap after the last visible character is not part of the width. Fallback glyphs add no gap,
  // so nothing comes off after one, and the max keeps empty text at 0.
  return std::max(sum - gap, 0.0);
}

// Strokes are runs of character pairs split by spaces. The first character of a pair is x counted
// from '0', the second is y counted from 'c', so 'a' and 'b' lie below the baseline. For example,
// "0c4i" is a line from (0, 0) to (4, 6), and 6 units make the full height. The slant shift is
// added after the width factor and is not scaled by it.
void stroke_glyph_polylines(std::string_view strokes, double pen_x, double u, double width_factor, double slant,
                            std::vector<Polyline>& polylines) {
  std::size_t i = 0;
  while (i < strokes.size()) {
    while (i < strokes.size() && strokes[i] == ' ') ++i;
    Polyline run;
    std::size_t run_end = i;
    while (run_end < strokes.size() && strokes[run_end] != ' ') ++run_end;
    run.reserve(std::max<std::size_t>((run_end - i) / 2, 2));
    while (i + 1 < strokes.size() && strokes[i] != ' ') {
      const char xc = strokes[i];
      const char yc = strokes[i + 1];
      i += 2;
      if (xc < '0' || yc < 'a') continue;
      const double gx = xc - '0';
      const double gy = yc - 'c';
      run.push_back({pen_x + gx * u * width_factor + slant * gy * u, gy * u});
    }
    // Without this step the outer loop would never get past an unpaired last character.
    if (i < strokes.size() && strokes[i] != ' ') ++i;  // a lone trailing character
    // A single point becomes a short dash, so that a dot has a length to draw.
    if (run.size() == 1) run.push_back({run[0].x + 0.2 * u, run[0].y});
    if (!run.empty()) polylines.push_back(std::move(run));
  }
}

void missing_glyph_box(double pen_x, double height, double box_unit, std::vector<Polyline>& polylines) {
  const double r = pen_x + 4.0 * box_unit;
  polylines.push_back({{pen_x, 0.0}, {r, 0.0}, {r, height}, {pen_x, height}, {pen_x, 0.0}});
}

// The shear uses the lifted y, so a raised glyph also moves sideways by slant times lift. The
// origin passed to make_glyph_instance must include that same shift.
std::vector<Polyline> place_glyph_contours(const OutlineGlyph& glyph, double pen_x, double lift, double scale,
                                           double width_factor, double slant) {
  std::vector<Polyline> out;
  if (!glyph.contours) return out;
  out.reserve(glyph.contours->size());
  for (const auto& contour : *glyph.contours) {
    Polyline placed;
    placed.reserve(contour.size());
    for (const auto& p : contour) {
      const double y = p.y * scale + lift;
      placed.push_back({pen_x + p.x * scale * width_factor + slant * y, y});
    }
    out.push_back(std::move(placed));
  }
  return out;
}

// Describes the glyph by its face and two em axes, for scaling the font's own outline. A scale of
// 0.01 gives an em of 10. There is no instance when the face is missing, the id does not fit 16
// bits, or the em is not a positive finite number; callers then have only the contours.
std::optional<GlyphInstance> make_glyph_instance(const OutlineGlyph& glyph, std::uint32_t character, double origin_x,
                                                 double lift, double scale, double width_factor, double slant) {
  if (!glyph.face || !glyph.found || glyph.glyph_id >= 65536) return std::nullopt;
  const double em = scale * 1000.0;
  if (!std::isfinite(em) || em <= 0.0) return std::nullopt;
  GlyphInstance g;
  g.face = glyph.face->data;
  g.face_index = glyph.face->index;
  g.origin = {origin_x, lift};
  g.x_axis = {width_factor * em, 0.0};
  g.y_axis = {slant * em, em};
  g.character = character;
  g.glyph_id = static_cast<std::uint16_t>(glyph.glyph_id);
  return g;
}

// The index must be read before the outline is pushed. An instance without contours still gets an
// empty outline, so its index points at its own entry.
void append_glyph(TextGeometry& geometry, std::vector<Polyline>&& contours, std::optional<GlyphInstance>&& instance) {
  const bool has_instance = instance.has_value();
  if (has_instance) {
    instance->outline_index = geometry.outlines.size();
    geometry.glyphs.push_back(std::move(*instance));
  }
  if (!contours.empty() || has_instance) geometry.outlines.push_back(std::move(contours));
}

TextGeometry stroke_text_polylines(std::string_view text, std::uint8_t direction, double height, double width_factor,
                                   double oblique) {
  const double h = detail::sanitize_height(height);
  const double wf = detail::sanitize_width_factor(width_factor);
  const double s = stroke_slant(oblique);
  if (direction == kDirectionRtl || detail::needs_shaping(text)) {
    if (auto shaped = detail::shape_text_run(std::nullopt, text, direction, h, wf, oblique)) return std::move(*shaped);
  }
  thread_local std::vector<StyledChar> chars;
  decode_special_codes_into(text, chars);
  TextGeometry geometry;
  const double u = h / 6.0;
  const double glyph_gap = kGap * u * wf;
  double pen = 0.0;
  double last_gap = glyph_gap;
  std::uint64_t budget = kPointBudget;
  bool underline_open = false;
  bool overline_open = false;
  double underline_start = 0.0;
  double overline_start = 0.0;
  std::vector<Polyline> decorations;
  for (const auto& sc : chars) {
    const char32_t c = sc.character;
    if (is_zero_width_format(c)) continue;
    // Decoration runs end at the pen position of the first character without the flag.
    if (sc.underline && !underline_open) {
      underline_open = true;
      underline_start = pen;
    } else if (!sc.underline && underline_open) {
      underline_open = false;
      decorations.push_back({{underline_start, -0.2 * h}, {pen, -0.2 * h}});
    }
    if (sc.overline && !overline_open) {
      overline_open = true;
      overline_start = pen;
    } else if (!sc.overline && overline_open) {
      overline_open = false;
      decorations.push_back({{overline_start, 1.2 * h}, {pen, 1.2 * h}});
    }
    double advance = 0.0;
    if (const auto g = stroke_font_glyph(c)) {
      stroke_glyph_polylines(g->strokes, pen, u, wf, s, geometry.polylines);
      last_gap = glyph_gap;
      advance = (g->advance + kGap) * u * wf;
    } else if (is_white_space(c)) {
      last_gap = glyph_gap;
      advance = 4.0 * u * wf;
    } else if (const auto fb = fallback_glyph(c)) {
      const double scale = fallback_scale(c, *fb, h);
      const double lift = is_wide_char(c) ? 0.12 * h : 0.0;
      // A glyph over the remaining budget is not drawn, but the pen still advances, so later
      // characters and the total width stay where they belong.
      if (fb->point_count <= budget) {
        budget -= fb->point_count;
        auto contours = place_glyph_contours(*fb, pen, lift, scale, wf, s);
        auto instance = make_glyph_instance(*fb, c, pen + s * lift, lift, scale, wf, s);
        if (instance) {
          instance->outline_index = geometry.outlines.size();
          geometry.glyphs.push_back(std::move(*instance));
        }
        geometry.outlines.push_back(std::move(contours));
      }
      last_gap = 0.0;
      advance = scale * fb->advance * wf;
    } else {
      missing_glyph_box(pen, h, u * wf, geometry.polylines);
      last_gap = glyph_gap;
      advance = 0.9333333333333332 * h * wf;
    }
    pen += advance;
  }
  geometry.width = std::max(pen - last_gap, 0.0);
  // Runs still open end at the final width rather than at the pen, which leaves out the trailing
  // gap. This has to follow the width computation.
  if (underline_open) decorations.push_back({{underline_start, -0.2 * h}, {geometry.width, -0.2 * h}});
  if (overline_open) decorations.push_back({{overline_start, 1.2 * h}, {geometry.width, 1.2 * h}});
  for (auto& d : decorations) geometry.polylines.push_back(std::move(d));
  return geometry;
}

}  // namespace vorn::fonts
