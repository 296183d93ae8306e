/*
 * Turns a tolerance entity into scene lines, filled triangles and text. The dimension style named
 * by the entity gives the text style, and the measured text widths feed a frame layout that
 * returns lines, symbols and placed texts. Curved pieces are flattened to points before they reach
 * the builder. Measuring and drawing look up the same style separately, so both lookups must stay
 * alike or the text will not fit its frame.
 */
#include <cmath>

#include "dispatch_p.h"
#include "text_p.h"
#include "vorn/doc/tolerance_frame.h"
#include "vorn/fonts/text_line.h"
#include "vorn/geom/curves.h"

namespace vorn::render {
namespace {

// Text widths in the tolerance's text style, measured by the fonts library with the style's own
// width factor (the measuring functions sanitise it as the text drawing does).
class StyleMeasurer final : public doc::TextMeasurer {
 public:
  explicit StyleMeasurer(const doc::TextStyle& style)
      : m_font(style_font_of(style)),
        m_width_factor(style.width_factor) {}
  double width(std::string_view text, double height) const override {
    return fonts::measure_text_run(m_font, text, height, m_width_factor);
  }

 private:
  fonts::StyleFont m_font;
  double m_width_factor;
};

// Brings an angle into [0, 2pi), with NaN and infinity becoming 0. For example, -pi/2 keeps its
// sign through fmod and then becomes 3pi/2.
double angle_in_turn(double a) {
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, geom::kTwoPi);
  if (r < 0.0) r += geom::kTwoPi;
  // Adding a full turn to a tiny negative angle such as -1e-20 rounds to exactly 2pi, which has to
  // wrap to 0 to stay inside the half-open range.
  return r < geom::kTwoPi ? r : 0.0;
}

}  // namespace

std::vector<Vec2> frame_piece_points(const doc::FramePrimitive& piece, double tolerance) {
  if (const auto* poly = std::get_if<doc::FramePolyline>(&piece)) return poly->points;
  if (const auto* circle = std::get_if<doc::FrameCircle>(&piece)) {
    const double r = std::fabs(circle->radius);
    std::uint64_t n = 1;
    // A tiny or non-finite radius keeps n at 1, which skips the division by r below.
    if (r > 1e-9 && std::isfinite(r)) {
      const double t = std::max(tolerance, r * 1e-6);
      // Half the angle of the longest chord that strays no more than t from the circle. With r = 1
      // and t = 0.01 this is acos(0.99) = 0.1415, so 2pi / 0.283 = 22.2 rounds up to 23 chords.
      // Capping t at r keeps the angle at or below a quarter turn.
      const double a = std::acos(std::clamp(1.0 - std::min(r, t) / r, -1.0, 1.0));
      if (2.0 * a <= 1e-6) {
        n = 4096;
      } else {
        const double k = std::ceil(geom::kTwoPi / (2.0 * a));
        n = k < 1.0 ? 1 : (k > 4096.0 ? 4096 : static_cast<std::uint64_t>(k));
      }
    }
    std::vector<Vec2> out;
    // The loop includes k = n, so the first point is repeated at the end and the polyline closes.
    for (std::uint64_t k = 0; k <= n; ++k) {
      const double t = geom::kTwoPi * static_cast<double>(k) / static_cast<double>(n);
      out.push_back(circle->center + Vec2{std::cos(t), std::sin(t)} * r);
    }
    return out;
  }
  if (const auto* arc = std::get_if<doc::FrameArc>(&piece)) {
    std::vector<Vec2> out;
    geom::Arc2 a{arc->center, std::fabs(arc->radius), angle_in_turn(arc->start_angle), angle_in_turn(arc->end_angle), true};
    geom::arc_to_points(a, out, tolerance);
    return out;
  }
  // Triangle is the remaining alternative; std::get throws if the variant ever gains another kind
  // that is not handled above.
  const auto& tri = std::get<doc::FrameTriangle>(piece);
  return {tri.points.begin(), tri.points.end()};
}

doc::ToleranceGeometry tolerance_frame_for_entity(const doc::Drawing& drawing,
                                                  const doc::Tolerance& tolerance) {
  const doc::DimStyle* found = drawing.dim_style_by_name(tolerance.style);
  const doc::DimStyle style = found != nullptr ? *found : doc::DimStyle::standard();
  const doc::TextStyle text_style = text_style_by_name(drawing, style.textStyle);
  const auto [height, gap] = doc::tolerance_text_metrics(tolerance, drawing);
  double rotation = 0.0;
  const Vec2 dir{tolerance.direction.x, tolerance.direction.y};
  // A zero or non-finite direction leaves the frame unrotated. A direction of (0, -2) gives 3pi/2.
  if (dir.is_finite() && dir.length() > 1e-12) rotation = angle_in_turn(std::atan2(dir.y, dir.x));
  const StyleMeasurer measurer(text_style);
  return doc::tolerance_frame_geometry(tolerance.text, measurer, tolerance.insertion.x, tolerance.insertion.y,
                                       rotation, height, gap);
}

void build_tolerance_entity(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                            const doc::Tolerance& tolerance, const EntityDraw& draw) {
  const doc::Drawing& drawing = *context.drawing;
  const doc::DimStyle* found = drawing.dim_style_by_name(tolerance.style);
  const doc::DimStyle style = found != nullptr ? *found : doc::DimStyle::standard();
  const doc::TextStyle text_style = text_style_by_name(drawing, style.textStyle);
  const doc::ToleranceGeometry geometry = tolerance_frame_for_entity(drawing, tolerance);
  std::string_view layer_name = entity.common.layer;
  // Content on layer "0" inside a block takes the layer of the block reference, so this must run
  // before the layer colour is looked up.
  if (layer_name == "0" && context.block_layer) layer_name = *context.block_layer;
  const Color layer_colour = layer_color_by_name(context, layer_name).value_or(Color::index(7));
  Color entity_colour = entity.common.color;
  if (entity_colour.is_by_layer()) entity_colour = layer_colour;
  else if (entity_colour.is_by_block()) entity_colour = context.block_colour;
  const ItemColor frame_colour = scene_color(style.dimLineColor, layer_colour, entity_colour);
  const ItemColor text_colour = scene_color(style.textColor, layer_colour, entity_colour);
  for (const auto& piece : geometry.lines)
    builder.push_budgeted_polyline(context, frame_colour, frame_piece_points(piece, draw.tolerance), draw.lineweight);
  // With text drawing off the frame lines above remain, while symbols and texts are both left out.
  if (!builder.options().draw_text) return;
  for (const auto& piece : geometry.symbols) {
    if (const auto* tri = std::get_if<doc::FrameTriangle>(&piece)) {
      builder.push_triangles(context.source, text_colour, tri->points, context.transform);
      continue;
    }
    builder.push_budgeted_polyline(context, text_colour, frame_piece_points(piece, draw.tolerance), draw.lineweight);
  }
  for (const doc::PlacedText& text : geometry.texts) {
    TextLineParams params;
    params.insertion = text.position;
    params.height = text.height;
    params.rotation = text.rotation;
    // This is the width factor StyleMeasurer used, so the drawn text has the width the frame was
    // laid out for.
    params.width_factor = text_style.width_factor;
    params.oblique = text_style.oblique_angle;
    Scene::add_text(builder, context, text_colour, layout_text_line(text_style, text.text, params),
                    draw.lineweight);
  }
}

}  // namespace vorn::render
