#include <algorithm>
#include <cmath>

#include "dim/text_p.h"
#include "dimension_p.h"
#include "dispatch_p.h"
#include "text_p.h"
#include "vorn/geom/arrowhead.h"

namespace vorn::render {
namespace {

doc::DimStyle effective_style(const doc::Drawing& drawing, const doc::Dimension& dimension) {
  const doc::DimStyle* found = drawing.dim_styles.find(dimension.style_name);
  return doc::DimStyle::with_overrides(found != nullptr ? *found : doc::DimStyle::standard(), dimension.style_overrides);
}

double header_dimscale(const doc::Drawing& drawing) {
  const auto h = header_real(drawing.header, "DIMSCALE");
  return h && std::isfinite(*h) ? *h : 1.0;
}

// Graphics computed from a dimension's definition points: extension lines,
// the dimension line with its arrowheads and the measurement text, for the
// linear kinds; the other kinds draw their defining points joined.
struct ComputedDimension {
  std::vector<std::vector<Vec2>> dimension_lines;
  std::vector<std::vector<Vec2>> extension_lines;
  std::vector<Vec2> fills;
  std::string text;
  Vec2 text_position;
  double text_angle = 0.0;
  double text_height = 0.18;
};

Vec2 v2(const geom::Point3& p) { return {p.x, p.y}; }

ComputedDimension simplified_dimension_graphics(const doc::Drawing& drawing, const doc::Dimension& dimension,
                                                 const doc::DimStyle& style) {
  ComputedDimension out;
  const double scale = std::isfinite(style.scale) && style.scale > 0.0 ? style.scale
                       : (header_dimscale(drawing) > 0.0 ? header_dimscale(drawing) : 1.0);
  const double arrow = style.arrowSize * scale;
  out.text_height = style.textHeight * scale;
  using Tag = doc::DimensionKind::Tag;
  const Tag tag = dimension.kind.tag;
  if (tag == Tag::Rotated || tag == Tag::Aligned) {
    const Vec2 p10 = v2(dimension.definition_point);
    const Vec2 p13 = v2(dimension.point13);
    const Vec2 p14 = v2(dimension.point14);
    Vec2 dir = tag == Tag::Rotated ? Vec2{std::cos(dimension.kind.angle), std::sin(dimension.kind.angle)}
                                   : p14 - p13;
    const double len = dir.length();
    dir = len > 1e-9 && std::isfinite(len) ? dir / len : Vec2{1.0, 0.0};
    const Vec2 a = p10 + dir * dot(p13 - p10, dir);
    const Vec2 b = p10 + dir * dot(p14 - p10, dir);
    const double measurement = std::fabs(dot(p14 - p13, dir));
    auto ext = [&](Vec2 o, Vec2 e) {
      const Vec2 v = e - o;
      const double l = v.length();
      if (l < 1e-12) return;
      const Vec2 u = v / l;
      out.extension_lines.push_back({o + u * (style.extOffset * scale), e + u * (style.extExtend * scale)});
    };
    if (!style.suppressExt1) ext(p13, a);
    if (!style.suppressExt2) ext(p14, b);
    out.dimension_lines.push_back({a, b});
    const Vec2 d = b - a;
    const double dl = d.length();
    if (dl > 1e-12) {
      const Vec2 u = d / dl;
      const auto kind1 = geom::arrowhead_kind_by_name(style.arrowBlock1.empty() ? style.arrowBlock : style.arrowBlock1);
      const auto kind2 = geom::arrowhead_kind_by_name(style.arrowBlock2.empty() ? style.arrowBlock : style.arrowBlock2);
      for (const auto& [kind, tip, direction] : {std::tuple{kind1, a, u * -1.0}, std::tuple{kind2, b, u}}) {
        const auto g = geom::arrowhead_geometry(kind, tip, direction, arrow);
        for (const auto& p : g.polylines) out.dimension_lines.push_back(p);
        out.fills.insert(out.fills.end(), g.triangles.begin(), g.triangles.end());
      }
    }
    out.text = format_dimension_text(dimension, style, "", measurement);
    out.text_position = dimension.text_user_position ? v2(dimension.text_midpoint) : (a + b) * 0.5;
    double angle = std::atan2(dir.y, dir.x);
    if (angle > geom::kPi / 2.0 + 1e-9 || angle <= -geom::kPi / 2.0 + 1e-9) angle += geom::kPi;
    out.text_angle = style.textInsideHorizontal ? 0.0 : angle;
  } else {
    const Vec2 pts[4] = {v2(dimension.point13), v2(dimension.point14), v2(dimension.point15), v2(dimension.definition_point)};
    out.dimension_lines.push_back({pts[3], pts[2]});
    out.text_position = v2(dimension.text_midpoint);
    const double r = distance(pts[3], pts[2]);
    if (tag == Tag::Radius) {
      out.text = format_dimension_text(dimension, style, "R", r);
    } else if (tag == Tag::Diameter) {
      out.text = format_dimension_text(dimension, style, "%%c", r);
    } else if (tag == Tag::Ordinate) {
      const Vec2 f = pts[0] - pts[3];
      out.text = format_dimension_text(dimension, style, "", std::fabs(dimension.kind.x_type ? f.x : f.y));
      out.dimension_lines.back() = {pts[0], pts[1]};
    } else if (tag == Tag::Angular3Point || tag == Tag::Angular2Line) {
      const Vec2 vertex = tag == Tag::Angular3Point ? pts[2] : pts[1];
      const Vec2 r1 = (tag == Tag::Angular3Point ? pts[0] : pts[0]) - vertex;
      const Vec2 r2 = (tag == Tag::Angular3Point ? pts[1] : pts[2] - pts[3]);
      const double angle = std::fabs(std::atan2(cross(r1, r2), dot(r1, r2)));
      std::string text = apply_post_template(
          style.post, format_dimension_angle(style.angularUnit, style.angularDecimals,
                                             static_cast<std::uint8_t>((style.angularZeroSuppression & 3) * 4),
                                             style.decimalSeparator, angle));
      if (!dimension.text.empty()) {
        text = dimension.text.find_first_not_of(" \t") == std::string::npos ? std::string()
                                                                             : insert_measurement_text(dimension.text, text);
      }
      out.text = join_inspection_texts(std::move(text), dimension);
    } else if (tag == Tag::ArcLength) {
      out.text = format_dimension_text(dimension, style, style.arcSymbol == 0 ? "\u2312" : "", r);
    }
  }
  if (dimension.text_rotation != 0.0 && std::isfinite(dimension.text_rotation)) out.text_angle = dimension.text_rotation;
  return out;
}

}  // namespace

double dimension_scale(const doc::Drawing& drawing, const doc::DimStyle* style) {
  double h = header_dimscale(drawing);
  const doc::DimStyle standard = doc::DimStyle::standard();
  const doc::DimStyle& s = style != nullptr ? *style : standard;
  if (std::isfinite(s.scale) && s.scale > 0.0) return s.scale;
  if (std::isfinite(h) && h > 0.0) return h;
  return 1.0;
}

void draw_dimension(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                    const doc::Dimension& dimension, const EntityDraw& draw) {
  const doc::Drawing& drawing = *context.drawing;
  doc::SharedBlock block;
  if (dimension.block_name) block = drawing.blocks.find(*dimension.block_name);
  const doc::DimStyle style = effective_style(drawing, dimension);
  if (block && context.depth < kMaxNestingDepth) {
    // The block content is moved by the dimension's block insertion point.
    const Vec2 offset{dimension.clone_point.x, dimension.clone_point.y};
    EntityContext child = nested_entity_context(context, entity, Affine2::translation(offset.x, offset.y));
    child.block_plot_style_known = builder.plot_style_known;
    child.block_plot_style_index = builder.plot_style_index;
    child.block_transparency = draw.own_transparency;
    for (const doc::SharedEntity& record : block->store) {
      const bool counted = builder.count_nested_record();
      if (builder.budget_spent() || !counted) {
        builder.scene.truncated = true;
        return;
      }
      build_record(builder, child, *record);
    }
    return;
  }
  // Colours of the style against the effective layer and the entity colour.
  std::string_view layer_name = entity.common.layer;
  if (layer_name == "0" && context.block_layer) layer_name = *context.block_layer;
  const Color layer_colour = layer_color_by_name(context, layer_name).value_or(Color::index(7));
  Color entity_colour = entity.common.color;
  if (entity_colour.is_by_layer()) entity_colour = layer_colour;
  else if (entity_colour.is_by_block()) entity_colour = context.block_colour;
  const ItemColor line_colour = scene_color(style.dimLineColor, layer_colour, entity_colour);
  const ItemColor ext_colour = scene_color(style.extLineColor, layer_colour, entity_colour);
  const ItemColor text_colour = scene_color(style.textColor, layer_colour, entity_colour);
  auto weight = [&](std::int16_t value) -> float {
    if (!builder.options().show_lineweights) return 0.0f;
    if (value == -3) return default_lineweight_mm(drawing.header);
    if (value == -2) return draw.lineweight;
    if (value >= 0 && value <= 211) return static_cast<float>(value / 100.0);
    if (const doc::Layer* layer = drawing.layers.find(layer_name);
        layer != nullptr && layer->lineweight.kind == doc::Lineweight::Kind::Value)
      return static_cast<float>(layer->lineweight.width / 100.0);
    return default_lineweight_mm(drawing.header);
  };
  const ComputedDimension graphics = simplified_dimension_graphics(drawing, dimension, style);
  for (const auto& line : graphics.extension_lines)
    draw_patterned_polyline(builder, context, ext_colour, nullptr, line, weight(style.extLineweight),
                            draw.style.linetype_scale);
  for (const auto& line : graphics.dimension_lines)
    draw_patterned_polyline(builder, context, line_colour, nullptr, line, weight(style.dimLineweight),
                            draw.style.linetype_scale);
  builder.push_triangles(context.source, line_colour, graphics.fills, context.transform);
  if (builder.options().draw_text && !graphics.text.empty()) {
    doc::MTextData mtext;
    mtext.content = graphics.text;
    mtext.style = style.textStyle;
    mtext.insertion = {graphics.text_position.x, graphics.text_position.y, 0.0};
    mtext.height = graphics.text_height;
    mtext.rotation = graphics.text_angle;
    mtext.attachment = 5;
    for (const auto& fragment : layout_mtext(drawing, std::nullopt, mtext))
      add_text(builder, context, text_colour, fragment.layout, draw.lineweight);
  }
}

}  // namespace vorn::render
