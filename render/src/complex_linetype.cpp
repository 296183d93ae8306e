/*
 * Places the texts and shapes embedded in a linetype along a polyline. Each pattern element that
 * carries one is laid out once as a template in its own coordinates, with its distance from the
 * start of the pattern. The polyline is then walked period by period, and a copy of each template
 * is rotated, moved and collected. The walk stops at the end of the line or when a limit on
 * layouts, points or cost is reached, and whatever was placed by then is returned.
 */
#include <cmath>

#include "complex_linetype_p.h"
#include "vorn/base/text.h"
#include "vorn/fonts/shx.h"
#include "vorn/shx/shape.h"

namespace vorn::render {
namespace {

// One laid-out element. The anchor is measured before the fitting factor u is applied; the offsets
// are already scaled and run along the line and along its left normal. With absolute set, the
// rotation ignores the line's direction.
struct Template {
  TextLayout layout;
  double anchor = 0.0;
  std::uint64_t cost = 0;
  double rotation = 0.0;
  double offset_x = 0.0;
  double offset_y = 0.0;
  bool absolute = false;
};

std::string_view trim_unicode_ws(std::string_view s) { return trim_unicode_space(s); }

std::uint64_t layout_points(const TextLayout& layout) {
  std::uint64_t n = 0;
  for (const auto& s : layout.strokes) n += s.size();
  for (const auto& g : layout.outlines)
    for (const auto& c : g) n += c.size();
  return n;
}

// Zero, negative, infinite and NaN factors all become 1, so a bad scale cannot make an element
// vanish or blow up.
double positive_or_one(double v) { return std::isfinite(v) && v > 0.0 ? v : 1.0; }

// A shape of an SHX file as a layout at k drawing units per font unit.
std::optional<TextLayout> shx_shape_layout(std::string_view file, std::uint16_t shape, double scale) {
  const fonts::ShxFontRef font = fonts::find_shx_font(file);
  if (!font) return std::nullopt;
  const shx::ShxGlyphRef glyph = shx::glyph_cache_get(*font, shape, false);
  if (!glyph) return std::nullopt;
  // The font's height above the baseline maps to the wanted scale: with above = 10 and scale 2, k
  // is 0.2 and a point at y = 10 lands at 2.
  const double h = font->above > 0.0 ? font->above : 1.0;
  const double k = scale / h;
  if (!(std::isfinite(k) && k > 0.0)) return std::nullopt;
  TextLayout layout;
  for (const shx::ShapePolyline& polyline : glyph->polylines) {
    std::vector<Vec2> points;
    points.reserve(polyline.size());
    for (const shx::Point& p : polyline) points.push_back({p.x * k, p.y * k});
    layout.strokes.push_back(std::move(points));
  }
  layout.advance = glyph->end.x * k;
  return layout;
}

}  // namespace

std::vector<TextLayout> linetype_element_glyphs(const doc::Drawing& drawing, std::span<const Vec2> points,
                                                const doc::Linetype& linetype, DashMode mode, double scale,
                                                double threshold, double phase) {
  std::vector<TextLayout> out;
  if (points.size() < 2 || linetype.pattern.empty()) return out;
  // An element carries a shape when its shape number is present; a text wins over a shape.
  bool any = false;
  for (const auto& e : linetype.pattern) {
    if (e.text && !trim_unicode_ws(*e.text).empty()) any = true;
    if (!e.text && e.shape && *e.shape != 0) any = true;
  }
  if (!any) return out;
  const double s = effective_linetype_scale(scale);
  double p = 0.0;
  // Gaps have negative lengths, so the period sums absolute values: 10, -4, 3 at scale 1 gives 17.
  for (const auto& e : linetype.pattern) p += std::fabs(e.length * s);
  double total = 0.0;
  for (std::size_t i = 1; i < points.size(); ++i) total += distance(points[i - 1], points[i]);
  if (p < threshold || !(p > 1e-12) || !std::isfinite(p) || !std::isfinite(total)) return out;

  std::vector<Template> templates;
  double anchor = 0.0;
  for (const auto& e : linetype.pattern) {
    // The anchor advances before any skip, so it marks the end of the element's own dash or gap.
    // In 10, -4, 3 a text on the second element sits at 14.
    anchor += std::fabs(e.length * s);
    std::optional<TextLayout> layout;
    const double element_scale = positive_or_one(e.scale);
    if (e.text) {
      if (trim_unicode_ws(*e.text).empty()) continue;
      const doc::TextStyle style = text_style_by_name(drawing, e.style ? std::string_view(*e.style) : "Standard");
      const double fixed = std::isfinite(style.height) && style.height > 0.0 ? style.height : 1.0;
      const double h = fixed * element_scale * s;
      if (!(std::isfinite(h) && h > 0.0)) continue;
      TextLineParams params;
      params.height = h;
      params.width_factor = positive_or_one(style.width_factor);
      params.oblique = std::isfinite(style.oblique_angle) ? style.oblique_angle : 0.0;
      params.mirror_x = style.backward;
      params.mirror_y = style.upside_down;
      layout = layout_text_line(style, *e.text, params);
    } else if (e.shape && *e.shape != 0 && e.style && !trim_unicode_ws(*e.style).empty()) {
      const std::string_view name = trim_unicode_ws(*e.style);
      // The element's style name is first looked up as a text style; if there is none, the name
      // itself is taken as the font file.
      const doc::TextStyle* style = drawing.text_styles.find(name);
      const std::string file = style != nullptr ? style->font : std::string(name);
      layout = shx_shape_layout(file, *e.shape, element_scale * s);
    }
    if (!layout) continue;
    Template t;
    // A shape costs its points; a text also one per stroke, one per outline group and one more.
    t.cost = layout_points(*layout);
    if (e.text) t.cost += layout->strokes.size() + layout->outlines.size() + 1;
    t.layout = std::move(*layout);
    t.anchor = anchor;
    t.rotation = std::isfinite(e.rotation) ? e.rotation : 0.0;
    t.offset_x = std::isfinite(e.offset_x) ? e.offset_x * s : 0.0;
    t.offset_y = std::isfinite(e.offset_y) ? e.offset_y * s : 0.0;
    t.absolute = e.rotation_absolute;
    templates.push_back(std::move(t));
  }
  if (templates.empty()) return out;
  const auto placement = linetype_pattern_placement(linetype, mode, total, s, threshold, phase);
  if (!placement) return out;
  const auto [origin, u] = *placement;
  const double period = p * u;
  // Starting one period early catches elements that fall in the partial pattern before the origin.
  // With origin 3 and period 10, an anchor at 8 lands at 1 and is placed, while one at 5 lands at
  // -2 and is skipped.
  double r = origin - period;
  if (total < r) return out;
  // j is the current segment and acc the length before it. Target distances never decrease from
  // one template or period to the next, so this cursor only moves forward.
  std::size_t j = 0;
  double acc = 0.0;
  std::uint64_t counted = 0;
  std::uint64_t budget = 4'000'000;
  const std::size_t last = points.size() - 1;
  while (r <= total) {
    for (const Template& t : templates) {
      const double d = t.anchor * u + r;
      if (d < 0.0) continue;
      counted += layout_points(t.layout);
      if (d > total + 1e-9 || out.size() >= kMaxLinetypeLayouts || counted > 2'000'000 || t.cost > budget ||
          j >= last)
        return out;
      budget -= t.cost;
      double len = 0.0;
      for (;;) {
        len = distance(points[j], points[j + 1]);
        // A segment without length has no direction and would divide by zero below.
        if (len <= 1e-15) {
          acc += len;
          ++j;
          if (j >= last) return out;
          continue;
        }
        // The last segment takes any remaining distance, which absorbs the 1e-9 tolerance above. A
        // distance exactly on a vertex uses the segment that ends there.
        if (j + 1 == last || d <= acc + len) break;
        acc += len;
        ++j;
        if (j >= last) return out;
      }
      const Vec2 dir = (points[j + 1] - points[j]) / len;
      const Vec2 normal{-dir.y, dir.x};
      const Vec2 position = points[j] + dir * (d - acc) + dir * t.offset_x + normal * t.offset_y;
      double angle = t.rotation;
      if (!t.absolute) {
        double a = std::fmod(std::atan2(dir.y, dir.x), geom::kTwoPi);
        if (a < 0.0) a += geom::kTwoPi;
        if (!(a < geom::kTwoPi) || !std::isfinite(a)) a = 0.0;
        angle = a + t.rotation;
      }
      const double c = std::cos(angle);
      const double sn = std::sin(angle);
      TextLayout placed = t.layout;
      // The template's box is in unrotated coordinates, so it is rebuilt from the mapped stroke
      // points.
      placed.box = SceneBounds{};
      auto map = [&](Vec2 q) { return Vec2{position.x + q.x * c - q.y * sn, position.y + q.x * sn + q.y * c}; };
      for (auto& stroke : placed.strokes)
        for (Vec2& q : stroke) {
          q = map(q);
          placed.box.add(q);
        }
      for (auto& group : placed.outlines)
        for (auto& contour : group)
          for (Vec2& q : contour) q = map(q);
      // The axes are directions: they turn with the text but must not be shifted by its position.
      for (GlyphRef& g : placed.glyphs) {
        g.origin = map(g.origin);
        g.x_axis = {g.x_axis.x * c - g.x_axis.y * sn, g.x_axis.x * sn + g.x_axis.y * c};
        g.y_axis = {g.y_axis.x * c - g.y_axis.y * sn, g.y_axis.x * sn + g.y_axis.y * c};
      }
      out.push_back(std::move(placed));
    }
    r += period;
    // A period that is not positive would leave r in place and the loop would never end.
    if (!(period > 0.0)) break;
  }
  return out;
}

}  // namespace vorn::render
