// Pieces shared by the two paths of multi-line layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/fonts/text_layout.h"

namespace vorn::fonts::detail {

constexpr std::uint64_t kLayoutPointBudget = 8000000;

// Parameters after the substitutions both paths make.
TextLayoutParams sanitize_layout_params(const TextLayoutParams& params);

// Appends a piece's plain text to a line text; gives the number of characters added.
std::size_t append_piece_text(const TextPiece& piece, std::string& line_text);

std::uint64_t geometry_points(const TextGeometry& g);

// Adds a placed piece geometry to the fragments, joining the last one when the colours match.
void merge_fragment(std::vector<TextFragment>& fragments, TextGeometry&& g, const ColorOverride& color);

void flatten_fragments(TextLayout& layout);

// The plain text of every laid-out line, in line order.
template <typename Line>
std::vector<std::string> collect_line_texts(const std::vector<Line>& lines) {
  std::vector<std::string> texts;
  texts.reserve(lines.size());
  for (const Line& line : lines) texts.push_back(line.text);
  return texts;
}

// Bounds of a local rectangle rotated and moved to the insertion point; empty when no corner is finite.
Box2 rotated_box(double x0, double y0, double x1, double y1, double rotation, geom::Vec2 insertion);

TextLayout wrap_text_lines(std::string_view text, const TextLayoutParams& params, const FormatEntry& start);

// A piece measured once: its width and, for a stack, the widths of its two parts.
struct PieceMeasure {
  double width = 0.0;
  double numerator = 0.0;
  double denominator = 0.0;
};
PieceMeasure measure_piece(const TextPiece& piece, const FormatEntry& format);
// The pieces of a word measured in order; the sum of their widths.
double measure_pieces(const std::vector<TextPiece>& pieces, const FormatTable& formats,
                      std::vector<PieceMeasure>& measures);
// layout_piece with the piece's measures already taken.
TextGeometry layout_measured_piece(const TextPiece& piece, const FormatEntry& format, double x,
                                   const PieceMeasure& measure);

}  // namespace vorn::fonts::detail
