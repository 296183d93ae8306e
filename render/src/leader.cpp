/*
 * Draws leaders, multileaders and multilines by turning their document records into polylines,
 * triangles, texts and block references pushed to the SceneBuilder. Leaders and multileaders share
 * arrow_direction, which aims the arrowhead at the first point of the line. Lines with a linetype
 * go through the dash functions of the linetype code, while frames and landings are pushed as
 * plain polylines. The multiline function first resolves one style for each style element and then
 * looks it up by the index stored in each piece.
 */
#include <cmath>

#include "dimension_p.h"
#include "dispatch_p.h"
#include "text_p.h"
#include "vorn/base/text.h"
#include "vorn/doc/curves.h"
#include "vorn/geom/arrowhead.h"
#include "vorn/geom/even_odd_fill.h"

namespace vorn::render {
namespace {

// Unit vector from p1 towards p0, so it points out of the line at the arrow tip. Points closer
// than 1e-9 give a zero vector instead of a division by almost nothing.
Vec2 arrow_direction(Vec2 p0, Vec2 p1) {
  const double l = distance(p0, p1);
  return l > 1e-9 ? (p0 - p1) / l : Vec2{0.0, 0.0};
}

std::string_view trim(std::string_view s) {
  // The cast to unsigned char matters for bytes above 127, which could be negative as plain char.
  // Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return.
  auto space = [](unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); };
  while (!s.empty() && space(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && space(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

void draw_leader(SceneBuilder& builder, const EntityContext& context, const doc::Entity& /*entity*/,
                 const doc::Leader& leader, const EntityDraw& draw) {
  std::vector<Vec2> points;
  points.reserve(leader.vertices.size());
  for (const auto& v : leader.vertices) points.push_back({v.x, v.y});
  draw_polyline_with_linetype(draw.bundle, builder, points, DashMode::Open, 0.0);
  if (points.size() < 2 || !leader.arrowhead) return;
  // The style can be missing; the arrow size then falls back to 0.18 and the arrowhead is looked
  // up with an empty name. With a style of arrowSize 2.5 and a dimension scale of 2 the size is 5.
  const doc::DimStyle* style = context.drawing->dim_style_by_name(leader.style);
  const double size = style != nullptr ? style->arrowSize * dimension_scale(*context.drawing, style)
                                       : 0.18 * dimension_scale(*context.drawing, nullptr);
  const auto kind = geom::arrowhead_kind_by_name(style != nullptr ? std::string_view(style->leaderArrowBlock) : "");
  const auto g = geom::arrowhead_geometry(kind, points[0], arrow_direction(points[0], points[1]), size);
  for (const auto& polyline : g.polylines)
    if (polyline.size() >= 2) builder.push_budgeted_polyline(context, draw.style.color, polyline, draw.lineweight);
  builder.push_triangles(context.source, draw.style.color, g.triangles, context.transform);
}

void draw_multileader(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                      const doc::MultiLeader& ml, const EntityDraw& draw) {
  const doc::Drawing& drawing = *context.drawing;
  // Leader lines, arrowheads and the frame use this colour; landings, text and content blocks keep
  // the entity's own. An override that is neither an index nor a true colour leaves the two equal.
  ItemColor leader_colour = draw.style.color;
  if (ml.color_override && (ml.color_override->is_index() || ml.color_override->is_true()))
    leader_colour = scene_color(*ml.color_override, Color::index(7), Color::index(7));
  // Null draws the leader lines continuous. It stays null without an override, and also when the
  // named linetype is not in the drawing or has no pattern.
  const doc::Linetype* linetype = nullptr;
  if (ml.linetype_override) {
    if (const doc::Linetype* lt = drawing.linetype_by_name(*ml.linetype_override);
        lt != nullptr && !lt->pattern.empty())
      linetype = lt;
  }
  // Three cases: no override keeps the default triangle, an empty name or "none" in any letter
  // case turns arrowheads off, and another name is looked up as a block below.
  bool arrows = true;
  std::optional<std::string> arrow_name;
  if (ml.arrow_override) {
    const std::string& name = *ml.arrow_override;
    if (name.empty() || (name.size() == 4 && equals_ignoring_ascii_case(name, "none"))) arrows = false;
    else arrow_name = name;
  }
  const double s = ml.arrow_size;
  for (const doc::LeaderLine& root : ml.leaders) {
    for (const auto& line : root.lines) {
      // The line's vertices and the connection point, or the flattened spline
      // through them for a multileader of spline leaders. A spline that gives
      // no points ends this leader: its later polylines are not drawn either.
      const std::optional<std::vector<Vec2>> fitted = doc::leader_polyline_points(ml, line, root.connection);
      if (!fitted) break;
      const std::vector<Vec2>& points = *fitted;
      draw_patterned_polyline(builder, context, leader_colour, linetype, points, draw.lineweight,
                              entity.common.linetype_scale);
      if (points.size() < 2 || !arrows) continue;
      const Vec2 p0 = points[0];
      const Vec2 d = arrow_direction(p0, points[1]);
      bool default_triangle = true;
      if (arrow_name) {
        const std::string_view trimmed = trim(*arrow_name);
        if (!trimmed.empty() && !equals_ignoring_ascii_case(trimmed, "none")) {
          if (drawing.blocks.find(trimmed)) {
            doc::InsertData insert;
            insert.block_name = std::string(trimmed);
            insert.insertion = {p0.x, p0.y, 0.0};
            // The arrow size is the scale factor in x and y, so a block drawn one unit long comes
            // out s long.
            insert.scale = {s, s, 1.0};
            // Turns the block's positive x axis towards the tip: a direction of (0, 1) gives a
            // quarter turn. A zero direction gives no rotation.
            insert.rotation = std::atan2(d.y, d.x);
            build_block_reference(builder, context, entity, insert, leader_colour, draw.own_transparency);
            default_triangle = false;
          } else if (trimmed.front() != '_') {
            // Names that begin with an underscore get the default triangle without this warning.
            builder.scene.add_warning("The arrow block `" + std::string(trimmed) +
                                      "` of a multileader is not in the drawing: the default triangle is drawn instead.");
          }
        }
      }
      if (default_triangle) {
        // n is the direction turned left by 90 degrees. The triangle is s long and s / 3 wide at
        // its base: s = 6 with the tip at (0, 0) and direction (1, 0) gives base corners (-6, 1)
        // and (-6, -1).
        const Vec2 n{-d.y, d.x};
        const Vec2 tri[3] = {p0, p0 - d * s + n * (s / 6.0), p0 - d * s - n * (s / 6.0)};
        builder.push_triangles(context.source, leader_colour, tri, context.transform);
      }
    }
  }
  // Draws a horizontal landing from each connection point towards the side of the content. With
  // the connection at x = 10 and a length of 2, content at x = 25 ends it at 12 and content at x =
  // 4 ends it at 8; equal x goes right.
  auto landing = [&](Vec2 direction_from) {
    for (const doc::LeaderLine& root : ml.leaders) {
      const Vec2 c{root.connection.x, root.connection.y};
      const double l = root.dogleg_length;
      const Vec2 end = direction_from.x < c.x ? Vec2{c.x - l, c.y} : Vec2{c.x + l, c.y};
      const Vec2 line[2] = {c, end};
      builder.push_budgeted_polyline(context, draw.style.color, line, draw.lineweight);
    }
  };
  if (ml.content) {
    if (ml.frame) {
      // The text is laid out here for its extents alone, so the frame has its size even when the
      // text switch is off. A box that is not valid, as no fragments may leave it, draws no frame.
      const auto fragments = layout_mtext(drawing, std::nullopt, *ml.content);
      SceneBounds box;
      for (const auto& f : fragments) box.unite(f.layout.box);
      if (box.valid()) {
        const Vec2 frame[5] = {{box.min_x, box.min_y}, {box.max_x, box.min_y}, {box.max_x, box.max_y},
                               {box.min_x, box.max_y}, {box.min_x, box.min_y}};
        builder.push_budgeted_polyline(context, leader_colour, frame, draw.lineweight);
      }
    }
    landing({ml.content->insertion.x, ml.content->insertion.y});
    // MTEXT content follows the scene options' text switch like every other MTEXT; frame and landings stay.
    if (builder.options().draw_text) emit_mtext(builder, context, *ml.content, draw.style.color, draw.lineweight);
  }
  if (!ml.blocks.empty()) {
    const Vec2 first{ml.blocks.front().insertion.x, ml.blocks.front().insertion.y};
    for (const doc::LeaderLine& root : ml.leaders) {
      // Written as a negated comparison so that a NaN length is skipped along with zero and
      // negative ones. The first block's insertion point decides the side for all the landings.
      if (!(root.dogleg_length > 0.0) || root.lines.empty()) continue;
      const Vec2 c{root.connection.x, root.connection.y};
      const double l = root.dogleg_length;
      const Vec2 line[2] = {c, first.x < c.x ? Vec2{c.x - l, c.y} : Vec2{c.x + l, c.y}};
      builder.push_budgeted_polyline(context, draw.style.color, line, draw.lineweight);
    }
    for (const doc::InsertData& block : ml.blocks)
      build_block_reference(builder, context, entity, block, draw.style.color, draw.own_transparency);
  }
}

void draw_multiline(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                    const doc::MLine& mline, const EntityDraw& draw) {
  const doc::MlineGeometry geometry = doc::mline_geometry(mline);
  const auto& elements = mline.style.elements;
  if (mline.style.fill && builder.options().fill_areas && !geometry.fill_rings.empty()) {
    const Color fill = *mline.style.fill;
    // A fill that is by layer or by block takes the colour already resolved for the entity.
    const ItemColor colour = (fill.is_by_layer() || fill.is_by_block())
                                 ? draw.style.color
                                 : scene_color(fill, Color::index(7), context.block_colour);
    const auto triangles = geom::fill_rings_even_odd(geometry.fill_rings);
    builder.push_triangles(context.source, colour, triangles, context.transform);
  }
  // styles holds one entry for each style element, in the same order, because pieces refer to
  // elements by index. Skipping an element in the loop below would shift the styles of those after
  // it.
  struct ElementStyle {
    const doc::Linetype* pattern;
    ItemColor colour;
    float lineweight;
    double scale;
  };
  std::vector<ElementStyle> styles;
  for (const auto& element : elements) {
    // Works on a copy of the entity's properties: an element replaces the colour or linetype it
    // sets itself, and the rest is inherited before entity_display_style resolves it.
    doc::EntityCommon common = entity.common;
    if (element.color.is_index() || element.color.is_true()) common.color = element.color;
    if (!element.linetype.empty() && !equals_ignoring_ascii_case(element.linetype, "byblock")) common.linetype = element.linetype;
    const EntityDisplayStyle st = entity_display_style(context, common, builder.mode);
    const doc::Linetype* pattern = st.linetype;
    // A plot style has the last word on the linetype: Solid removes the pattern, Pattern replaces
    // it, and other kinds leave the resolved one.
    if (builder.plot_styles != nullptr) {
      if (const PlotLinetype* o = builder.plot_style_linetype(st.color)) {
        if (o->kind == PlotLinetype::Kind::Solid) pattern = nullptr;
        else if (o->kind == PlotLinetype::Kind::Pattern) pattern = &o->linetype;
      }
    }
    styles.push_back({pattern, st.color, builder.options().show_lineweights ? st.lineweight : 0.0f,
                      st.linetype_scale});
  }
  // Converts the tolerance to drawing units: 0.5 at a scale of 10 gives 0.05. Patterns shorter
  // than this are drawn as continuous lines.
  const double threshold = builder.options().fine_tolerance / context.scale();
  for (const doc::MlinePiece& piece : geometry.pieces) {
    if (piece.element >= styles.size()) continue;
    const ElementStyle& st = styles[piece.element];
    const Vec2 line[2] = {piece.start, piece.end};
    draw_patterned_polyline_threshold(builder, context, st.colour, st.pattern, line, st.lineweight, st.scale,
                                      threshold);
  }
  std::vector<Vec2> points;
  for (const auto& segment : geometry.segments) {
    points.clear();
    geom::segment_to_points(segment, points, draw.tolerance);
    // These segments belong to no element, so they take the entity's own colour, pattern and
    // lineweight.
    draw_patterned_polyline_threshold(builder, context, draw.style.color, draw.pattern, points, draw.lineweight,
                                      draw.style.linetype_scale, threshold);
  }
}

}  // namespace vorn::render
