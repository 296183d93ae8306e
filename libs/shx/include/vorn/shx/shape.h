// The SHX shape interpreter: runs one shape's pen program (vectors, displacements,
// arcs, scale changes, a position stack, subshapes) and returns its polylines and
// end point in shape units. Every resource is bounded; a malformed or runaway
// shape gives none.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "vorn/shx/font.h"

namespace vorn::shx {

struct ShapeRender {
  std::vector<ShapePolyline> polylines;
  Point end;
};

// What the interpreter reads of a font: its kind, `vertical`, `above`, `width`
// and the bytes of a shape by number.
using ShapeSource = ShxFont;

std::optional<ShapeRender> render_shape(const ShapeSource& font, std::uint16_t number, bool vertical_mode);

// The cached glyph of a shape (rendered once per font, number and vertical flag).
ShxGlyphRef glyph_cache_get(const ShxFont& font, std::uint16_t number, bool vertical_requested);

}  // namespace vorn::shx
