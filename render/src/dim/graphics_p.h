// Dimension graphics computed from a dimension's definition points, style and
// text: extension lines, dimension lines and arcs, arrowheads or ticks, leaders,
// centre marks, text frames and masks, and the laid-out measurement text. The
// scene side turns them into items with the style's colours, linetypes and
// lineweights.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../text_p.h"
#include "vorn/doc/drawing.h"
#include "vorn/geom/arrowhead.h"

namespace vorn::render {

struct DimensionGraphics {
  std::vector<std::vector<Vec2>> polylines;
  std::vector<std::uint8_t> polyline_classes;  // 0 dimension line, 1 extension line
  std::vector<Vec2> fills;                     // arrowhead triangles
  std::vector<Vec2> text_mask;                 // four corners, or empty
  std::vector<std::size_t> over_mask;          // polylines drawn after the mask
  std::vector<std::size_t> ext2_lines;         // polylines of the second extension line
  // The laid-out text: stroke polylines, outline groups (lists of rings) and
  // glyph references whose group index counts in text_outlines.
  std::vector<std::vector<Vec2>> text_strokes;
  std::vector<std::vector<std::vector<Vec2>>> text_outlines;
  std::vector<GlyphRef> glyph_refs;
  std::string plain_text;
  std::string text;
  Vec2 text_position;
  double measurement = 0.0;
  double text_angle = 0.0;
  double text_height = 0.0;
};

// The font of a dimension text: its text style's resolved font (shared) and
// the style's fixed height, width factor and oblique angle.
struct DimensionTextFont {
  fonts::StyleFont style_font;
  double fixed_height = 0.0;
  double width_factor = 1.0;
  double oblique = 0.0;
};

struct DimensionContext {
  double scale = 1.0;
  double arrow_size = 0.0;
  double text_height = 0.0;
  double gap = 0.0;
  double tick_size = 0.0;
  double width_factor = 1.0;
  const doc::Dimension* entity = nullptr;
  doc::DimStyle style;
  DimensionTextFont font;
  geom::ArrowheadKind arrow1 = geom::ArrowheadKind::ClosedFilled;
  geom::ArrowheadKind arrow2 = geom::ArrowheadKind::ClosedFilled;
  bool ticks = false;
};

double normalize_angle(double angle);
double readable_angle(double angle);

DimensionGraphics build_dimension_entity(const doc::Drawing& drawing, const doc::Dimension& dimension);
DimensionGraphics build_dimension(const doc::Dimension& dimension, const doc::DimStyle& base_style,
                                  const DimensionTextFont& font, double header_dimscale);

void push_polyline_piece(DimensionGraphics& graphics, const std::optional<std::vector<Vec2>>& polyline, bool second);
void push_dimension_segment(DimensionGraphics& graphics, std::vector<Vec2> polyline);
double emit_dimension_arrowhead(const DimensionContext& context, DimensionGraphics& graphics,
                                geom::ArrowheadKind kind, Vec2 tip, Vec2 direction);
std::pair<double, double> measure_dimension_text(const DimensionContext& context, const std::string& text);
void break_dimension_graphics(DimensionGraphics& graphics, std::uint8_t cls, Vec2 centre, double radius);

}  // namespace vorn::render
