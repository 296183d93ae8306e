// Joining, moving and decorating text geometry.
#include "vorn/fonts/geometry.h"

#include <algorithm>

namespace vorn::fonts {

namespace {

// Room for extra more elements, growing geometrically: a fragment takes the pieces of a
// whole text one at a time, and an exact reservation would copy the list every time.
template <typename T>
void make_room(std::vector<T>& list, std::size_t extra) {
  // A full list of 10 that takes one more grows to 20.
  const std::size_t needed = list.size() + extra;
  if (needed > list.capacity()) list.reserve(std::max(needed, 2 * list.capacity()));
}

}  // namespace

// Glyphs refer to outlines by index, so incoming indexes move up by the number of outlines already
// here: with 3 present, index 1 becomes 4.
void TextGeometry::append(TextGeometry&& other) {
  // Read before the outlines are joined below, when the size would already include the new ones.
  const std::size_t base = outlines.size();
  make_room(glyphs, other.glyphs.size());
  for (auto& g : other.glyphs) {
    g.outline_index += base;
    glyphs.push_back(std::move(g));
  }
  // An empty receiver takes over the whole list instead of moving its elements one by one.
  if (polylines.empty()) {
    polylines = std::move(other.polylines);
  } else {
    make_room(polylines, other.polylines.size());
    for (auto& p : other.polylines) polylines.push_back(std::move(p));
  }
  if (outlines.empty()) {
    outlines = std::move(other.outlines);
  } else {
    make_room(outlines, other.outlines.size());
    for (auto& o : other.outlines) outlines.push_back(std::move(o));
  }
  // A moved-from vector has no guaranteed content, so clearing leaves the source empty.
  other.polylines.clear();
  other.outlines.clear();
  other.glyphs.clear();
}

void append(TextGeometry& receiver, TextGeometry&& other) { receiver.append(std::move(other)); }

namespace {

// Joins neighbouring flagged spans into one line: flagged spans 0 to 2 and 2 to 5 give a single
// line from 0 to 5. An unflagged span ends the line.
void decoration_runs(std::span<const DecorationSpan> spans, double y, bool overline, std::vector<Polyline>& out) {
  bool open = false;
  double start = 0.0;
  double end = 0.0;
  for (const auto& s : spans) {
    const bool flagged = overline ? s.overline != 0 : s.underline != 0;
    if (flagged) {
      if (!open) start = s.start_x;
      open = true;
      end = s.end_x;
    } else if (open) {
      out.push_back({{start, y}, {end, y}});
      open = false;
    }
  }
  // Closes a run that reaches the last span.
  if (open) out.push_back({{start, y}, {end, y}});
}

}  // namespace

// Underlines come first in the result. For height 10 they lie at -2 and overlines at 12.
std::vector<Polyline> decoration_lines(std::span<const DecorationSpan> spans, double height) {
  std::vector<Polyline> out;
  decoration_runs(spans, -0.2 * height, false, out);
  decoration_runs(spans, 1.2 * height, true, out);
  return out;
}

// Moves all three lists together, so lines, outlines and glyph origins stay aligned.
void translate_glyph_run(TextGeometry& geometry, double dx, double dy) {
  const geom::Vec2 d{dx, dy};
  for (auto& line : geometry.polylines)
    for (auto& p : line) p = p + d;
  for (auto& outline : geometry.outlines)
    for (auto& contour : outline)
      for (auto& p : contour) p = p + d;
  for (auto& g : geometry.glyphs) g.origin = g.origin + d;
}

}  // namespace vorn::fonts
