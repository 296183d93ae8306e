// Text geometry: what every glyph generator returns for one run of text, in
// drawing units with the origin at the start of the baseline, and the small
// operations that join, move and decorate such geometry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "vorn/fonts/font_face.h"
#include "vorn/geom/vec.h"

namespace vorn::fonts {

using Polyline = std::vector<geom::Vec2>;

// One placed glyph of an outline face, for writers that embed fonts:
// point = origin + gx * x_axis + gy * y_axis with (gx, gy) in ems.
struct GlyphInstance {
  FontData face;
  std::uint32_t face_index = 0;
  std::size_t outline_index = 0;  // entry of this glyph in TextGeometry::outlines
  geom::Vec2 origin;
  geom::Vec2 x_axis;
  geom::Vec2 y_axis;
  std::uint32_t character = 0;
  std::uint16_t glyph_id = 0;
};

struct TextGeometry {
  std::vector<Polyline> polylines;              // open strokes, decorations, boxes
  std::vector<std::vector<Polyline>> outlines;  // filled glyphs, one entry per glyph
  std::vector<GlyphInstance> glyphs;
  double width = 0.0;  // advance width of the text

  // Moves other's lists to the end of ours, keeping glyph outline indices valid.
  // Our width does not change.
  void append(TextGeometry&& other);
  bool empty() const { return polylines.empty() && outlines.empty() && glyphs.empty(); }
};

// One placed character, recorded by a generator for the underline and overline.
struct DecorationSpan {
  double start_x = 0.0;
  double end_x = 0.0;
  std::uint8_t underline = 0;
  std::uint8_t overline = 0;
};

// Underlines at -0.2 height, then overlines at 1.2 height, one per run of flagged spans.
std::vector<Polyline> decoration_lines(std::span<const DecorationSpan> spans, double height);
// Moves polylines, outlines and glyph origins (not axes, not width).
void translate_glyph_run(TextGeometry& geometry, double dx, double dy);
void append(TextGeometry& receiver, TextGeometry&& other);

}  // namespace vorn::fonts
