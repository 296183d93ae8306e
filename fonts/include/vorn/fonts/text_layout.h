// Multi-line text (MTEXT contents, dimension text, table cells): the text with
// its inline codes laid out over lines, wrapped at a box width, reordered for
// right-to-left text, with stacked fractions, paragraph settings, tabs and
// columns; glyph geometry grouped by colour override.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/fonts/geometry.h"
#include "vorn/fonts/inline_format.h"
#include "vorn/fonts/style_font.h"
#include "vorn/geom/vec.h"

namespace vorn::fonts {

struct ColumnSpec {
  std::vector<double> heights;  // one per column
  std::size_t count = 1;
  double gutter = 0.0;
  double default_height = 0.0;  // used when heights is empty
  std::uint8_t kind = 0;        // 1: as many columns as the text needs
  std::uint8_t reversed = 0;    // 1: columns run right to left
};

struct TextLayoutParams {
  StyleFont font;
  std::optional<ColumnSpec> columns;
  geom::Vec2 insertion;
  double height = 1.0;
  double box_width = 0.0;  // 0: no wrapping
  double rotation = 0.0;
  double line_spacing_factor = 1.0;
  double width_factor = 1.0;
  double oblique = 0.0;
  std::uint8_t exact_line_spacing = 0;
  std::uint8_t attachment = 1;  // 1..9: top/middle/bottom rows, left/centre/right columns
};

struct Box2 {
  double min_x = 0.0;
  double min_y = 0.0;
  double max_x = 0.0;
  double max_y = 0.0;

  static Box2 empty();
  bool is_empty() const { return !(max_x >= min_x && max_y >= min_y); }
  void add(geom::Vec2 p);
  friend bool operator==(const Box2&, const Box2&) = default;
};

struct TextFragment {
  TextGeometry geometry;
  ColorOverride color;
};

struct TextLayout {
  std::vector<Polyline> polylines;  // every fragment's polylines, then its outline contours
  std::vector<TextFragment> fragments;
  std::vector<Box2> frames;         // one per column frame
  std::vector<std::string> line_texts;
  Box2 bounds = Box2::empty();
  bool truncated = false;
};

TextLayout layout_text(std::string_view text, const TextLayoutParams& params);
bool needs_paragraph_layout(std::string_view decoded_text, const TextLayoutParams& params);

double piece_width(const TextPiece& piece, const FormatEntry& format);
TextGeometry layout_piece(const TextPiece& piece, const FormatEntry& format, double x);
void place_glyph_run(TextGeometry& geometry, geom::Vec2 offset, double rotation, geom::Vec2 insertion);
// UAX #9 P2/P3: 0 for a first strong L, 1 for R or AL, 2 when there is none.
std::uint8_t first_strong_direction(std::string_view text);

}  // namespace vorn::fonts
