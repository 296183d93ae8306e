// Multi-line text layout, simple path: words, spaces, paragraph breaks,
// wrapping at a box width, right-to-left reordering and stacked fractions.
#include "vorn/fonts/text_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "layout_p.h"
#include "text_p.h"
#include "vorn/dxf/mtext.h"
#include "vorn/fonts/bidi.h"
#include "vorn/fonts/stroke_font.h"
#include "vorn/fonts/text_line.h"
#include "vorn/fonts/thai_breaks.h"

namespace vorn::fonts {

// Lays out a block of text as placed geometry plus the plain text of its lines. The text is
// decoded and the parameters sanitized; text with columns, tabs or paragraph codes goes to the
// paragraph layout, and the rest is parsed into tokens and filled into lines. Filling runs in
// reading order, and only then are right-to-left lines reordered, baselines set, and pieces drawn,
// moved and rotated. The measures taken while filling are kept for drawing, so wrapping and
// drawing agree.
Box2 Box2::empty() {
  const double inf = std::numeric_limits<double>::infinity();
  return {inf, inf, -inf, -inf};
}

// Starting from the inverted infinite box of empty(), the first point sets all four sides.
void Box2::add(geom::Vec2 p) {
  min_x = std::min(min_x, p.x);
  min_y = std::min(min_y, p.y);
  max_x = std::max(max_x, p.x);
  max_y = std::max(max_y, p.y);
}

namespace detail {

// Replaces unusable values so that later steps need no checks. The negated tests also catch NaN. A
// box width of 0 means no wrapping, and attachment ends up in 1 to 9, which the row and column
// arithmetic relies on.
TextLayoutParams sanitize_layout_params(const TextLayoutParams& params) {
  TextLayoutParams p = params;
  if (!(std::isfinite(p.height) && p.height > 0.0)) p.height = 1.0;
  if (!(std::isfinite(p.box_width) && p.box_width > 0.0)) p.box_width = 0.0;
  if (!std::isfinite(p.rotation)) p.rotation = 0.0;
  if (!(std::isfinite(p.width_factor) && p.width_factor > 0.0)) p.width_factor = 1.0;
  if (!std::isfinite(p.oblique)) p.oblique = 0.0;
  if (std::isfinite(p.line_spacing_factor) && p.line_spacing_factor > 0.0)
    p.line_spacing_factor = std::clamp(p.line_spacing_factor, 0.25, 4.0);
  else
    p.line_spacing_factor = 1.0;
  if (p.attachment == 0) p.attachment = 1;
  if (p.attachment > 9) p.attachment = 9;
  return p;
}

// Appends the piece as plain text and returns the number of code points, not bytes, because
// char_offset is used to index the bidi levels. An undecodable byte counts as one U+FFFD, and a
// no-break space becomes a normal space.
std::size_t append_piece_text(const TextPiece& piece, std::string& line_text) {
  std::size_t count = 0;
  auto add = [&](std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
      char32_t c = 0;
      std::size_t len = utf8_decode_at(s, pos, c);
      if (len == 0) {
        c = 0xFFFD;
        len = 1;
      }
      if (c == 0xA0) c = ' ';
      utf8_append(line_text, c);
      ++count;
      pos += len;
    }
  };
  if (const auto* run = std::get_if<Text>(&piece)) {
    add(run->text);
  } else {
    const auto& stack = std::get<Stack>(piece);
    add(stack.numerator);
    add("/");
    add(stack.denominator);
  }
  return count;
}

std::uint64_t geometry_points(const TextGeometry& g) {
  std::uint64_t n = 0;
  for (const auto& p : g.polylines) n += p.size();
  for (const auto& o : g.outlines)
    for (const auto& c : o) n += c.size();
  return n;
}

// Joins only with the last fragment, so drawing order is kept and a colour that returns later
// starts a new fragment. Pieces must already be placed, since their points can no longer be told
// apart after the merge.
void merge_fragment(std::vector<TextFragment>& fragments, TextGeometry&& g, const ColorOverride& color) {
  if (!fragments.empty() && fragments.back().color == color) {
    fragments.back().geometry.append(std::move(g));
    return;
  }
  g.width = 0.0;
  fragments.push_back({std::move(g), color});
}

// Copies every polyline and contour into one flat list while the fragments keep theirs, which is
// why the layout budget charges each point twice.
void flatten_fragments(TextLayout& layout) {
  std::size_t count = 0;
  for (const auto& f : layout.fragments) {
    count += f.geometry.polylines.size();
    for (const auto& o : f.geometry.outlines) count += o.size();
  }
  layout.polylines.reserve(count);
  for (const auto& f : layout.fragments) {
    for (const auto& p : f.geometry.polylines) layout.polylines.push_back(p);
    for (const auto& o : f.geometry.outlines)
      for (const auto& c : o) layout.polylines.push_back(c);
  }
}

// Bounds the four turned corners, not the unrotated sides. Corners that are not finite are
// skipped; if all four are, the box stays empty.
Box2 rotated_box(double x0, double y0, double x1, double y1, double rotation, geom::Vec2 insertion) {
  Box2 box = Box2::empty();
  const double c = std::cos(rotation);
  const double s = std::sin(rotation);
  const geom::Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (const auto& p : corners) {
    const geom::Vec2 q{c * p.x - s * p.y + insertion.x, s * p.x + c * p.y + insertion.y};
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) continue;
    box.add(q);
  }
  return box;
}

// Stacked parts are set at 0.7 of the height. With height 10, a numerator 6 wide and a denominator
// 4 wide, '#' gives 6 + 4 + 5 = 15, '^' gives 6, and other kinds give 6 + 2 = 8. The drawing
// offsets in layout_measured_piece rely on these same allowances.
PieceMeasure measure_piece(const TextPiece& piece, const FormatEntry& format) {
  const double h = format.height;
  PieceMeasure m;
  if (const auto* run = std::get_if<Text>(&piece)) {
    m.width = measure_text_run(format.font, run->text, h, format.width_factor);
    return m;
  }
  const auto& stack = std::get<Stack>(piece);
  m.numerator = measure_text_run(format.font, stack.numerator, 0.7 * h, format.width_factor);
  m.denominator = measure_text_run(format.font, stack.denominator, 0.7 * h, format.width_factor);
  if (stack.kind == '#')
    m.width = m.numerator + m.denominator + 0.5 * h;
  else if (stack.kind == '^')
    m.width = std::max(m.numerator, m.denominator);
  else
    m.width = std::max(m.numerator, m.denominator) + 0.2 * h;
  return m;
}

// Pieces of a word touch, so the total is the plain sum. The measures vector is overwritten on
// each call and matches the pieces by index.
double measure_pieces(const std::vector<TextPiece>& pieces, const FormatTable& formats,
                      std::vector<PieceMeasure>& measures) {
  measures.clear();
  measures.reserve(pieces.size());
  double w = 0.0;
  for (const auto& piece : pieces) {
    measures.push_back(measure_piece(piece, format_or_start(formats, piece_format(piece))));
    w += measures.back().width;
  }
  return w;
}

}  // namespace detail

// A plain substring search on text whose DXF escapes are already decoded; a single match sends the
// whole text to the paragraph layout.
bool needs_paragraph_layout(std::string_view decoded_text, const TextLayoutParams& params) {
  return params.columns.has_value() || decoded_text.find('\t') != std::string_view::npos ||
         decoded_text.find("\\p") != std::string_view::npos;
}

double piece_width(const TextPiece& piece, const FormatEntry& format) {
  return detail::measure_piece(piece, format).width;
}

TextGeometry layout_piece(const TextPiece& piece, const FormatEntry& format, double x) {
  return detail::layout_measured_piece(piece, format, x, detail::measure_piece(piece, format));
}

// Draws the piece with its baseline at y = 0 and its left edge at x. The measure must come from
// the same piece and format, because it centres the fraction parts and sets the length of the bar,
// underline and overline.
TextGeometry detail::layout_measured_piece(const TextPiece& piece, const FormatEntry& format, double x,
                                           const PieceMeasure& measure) {
  const double h = format.height;
  TextGeometry out;
  auto generate = [&](std::string_view text, double height, double dx, double dy) {
    if (text.empty()) return;
    TextGeometry g = generate_text_run(format.font, text, kDirectionAuto, height, format.width_factor, format.oblique);
    translate_glyph_run(g, dx, dy);
    out.append(std::move(g));
  };
  const double w = measure.width;
  if (const auto* run = std::get_if<Text>(&piece)) {
    generate(run->text, h, x, 0.0);
  } else {
    const auto& stack = std::get<Stack>(piece);
    const double sh = 0.7 * h;
    const double wn = measure.numerator;
    const double wd = measure.denominator;
    if (stack.kind == '#') {
      generate(stack.numerator, sh, x, 0.4 * h);
      generate(stack.denominator, sh, x + wn + 0.5 * h, -0.05 * h);
      // The slash leans from 0.1 to 0.4 of the height past the numerator, inside the 0.5 that
      // measure_piece reserves.
      out.polylines.push_back({{x + wn + 0.1 * h, -0.1 * h}, {x + wn + 0.4 * h, 1.1 * h}});
    } else if (stack.kind == '^') {
      // The two baselines are 0.8 of the height apart in all three alignments; only the position
      // of the pair changes.
      double ny = 0.55 * h;
      double dy = -0.25 * h;
      if (format.stack_align == 0) {
        ny = 0.8 * h;
        dy = 0.0;
      } else if (format.stack_align == 2) {
        ny = 0.0;
        dy = -0.8 * h;
      }
      generate(stack.numerator, sh, x, ny);
      generate(stack.denominator, sh, x, dy);
    } else {
      // Each part is centred over the bar, which extends 0.1 of the height past the wider one. The
      // denominator's top is at -0.37 + 0.7 = 0.33, so the bar at 0.45 has 0.12 free on both
      // sides.
      generate(stack.numerator, sh, x + (w - wn) / 2.0, 0.57 * h);
      generate(stack.denominator, sh, x + (w - wd) / 2.0, -0.37 * h);
      out.polylines.push_back({{x, 0.45 * h}, {x + w, 0.45 * h}});
    }
  }
  if (format.underline) out.polylines.push_back({{x, -0.2 * h}, {x + w, -0.2 * h}});
  if (format.overline) out.polylines.push_back({{x, 1.2 * h}, {x + w, 1.2 * h}});
  // The line tracks widths itself, so the geometry carries none.
  out.width = 0.0;
  return out;
}

// The offset is added before the turn and the insertion point after it, so line positions rotate
// with the text about the insertion point. The glyph axes are directions, so they are turned but
// never shifted.
void place_glyph_run(TextGeometry& geometry, geom::Vec2 offset, double rotation, geom::Vec2 insertion) {
  const double c = std::cos(rotation);
  const double s = std::sin(rotation);
  auto move = [&](geom::Vec2 p) {
    const geom::Vec2 q = p + offset;
    return geom::Vec2{c * q.x - s * q.y + insertion.x, s * q.x + c * q.y + insertion.y};
  };
  auto turn = [&](geom::Vec2 a) { return geom::Vec2{c * a.x - s * a.y, s * a.x + c * a.y}; };
  for (auto& line : geometry.polylines)
    for (auto& p : line) p = move(p);
  for (auto& outline : geometry.outlines)
    for (auto& contour : outline)
      for (auto& p : contour) p = move(p);
  for (auto& g : geometry.glyphs) {
    g.origin = move(g.origin);
    g.x_axis = turn(g.x_axis);
    g.y_axis = turn(g.y_axis);
  }
}

namespace {

// Spaces are kept as entries of their own so that they take part in right-to-left reordering.
struct PlacedPiece {
  std::optional<TextPiece> piece;  // none: a space
  std::size_t format = 0;
  double x = 0.0;
  double width = 0.0;
  std::size_t char_offset = 0;
  detail::PieceMeasure measure;  // of the piece, taken while filling the line
};

struct LayoutLine {
  std::vector<PlacedPiece> pieces;
  std::string text;
  double width = 0.0;
  double height = 0.0;
  std::size_t char_count = 0;
  std::size_t paragraph = 0;
  std::size_t piece_count = 0;  // placed pieces other than spaces
  bool has_pieces() const { return piece_count > 0; }
};

// UAX #9 rule L2 over the pieces' levels.
std::vector<std::size_t> visual_order(const std::vector<std::uint8_t>& levels) {
  std::vector<std::size_t> order(levels.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (levels.empty()) return order;
  std::uint8_t highest = 0;
  std::uint8_t lowest_odd = 255;
  for (auto l : levels) {
    highest = std::max(highest, l);
    if (l % 2 == 1) lowest_odd = std::min(lowest_odd, l);
  }
  if (lowest_odd == 255) return order;
  std::vector<std::uint8_t> lv = levels;
  // Reverses each run at or above the level, from the highest level down to the lowest odd one.
  // Levels 1 2 2 1 first give the order 0 2 1 3, then 3 1 2 0. The level list is reversed along
  // with the order so that the two stay in step.
  for (int level = highest; level >= lowest_odd; --level) {
    std::size_t i = 0;
    while (i < lv.size()) {
      if (lv[i] >= level) {
        std::size_t j = i;
        while (j < lv.size() && lv[j] >= level) ++j;
        std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(j));
        std::reverse(lv.begin() + static_cast<std::ptrdiff_t>(i), lv.begin() + static_cast<std::ptrdiff_t>(j));
        i = j;
      } else {
        ++i;
      }
    }
  }
  return order;
}

// Fills lines token by token, then reorders, positions and draws them. A space is only remembered
// when it is read and gets placed with the next word, so spaces at the start or end of a line
// vanish and several in a row become one.
TextLayout simple_layout(std::string_view text, const TextLayoutParams& params, const FormatEntry& start) {
  const ParsedText parsed = parse_inline_format(text, start);
  const FormatTable& formats = parsed.formats;
  auto fmt = [&](std::size_t i) -> const FormatEntry& { return format_or_start(formats, i); };
  const double box = params.box_width;

  std::vector<LayoutLine> lines;
  LayoutLine line;
  bool pending = false;
  std::size_t pending_format = 0;
  std::size_t paragraph = 0;
  // The new line takes the current paragraph number, so a break must raise the number before
  // calling this, while a wrap keeps it.
  auto finish = [&]() {
    lines.push_back(std::move(line));
    line = LayoutLine{};
    line.paragraph = paragraph;
  };
  auto place_space = [&](double s) {
    PlacedPiece sp;
    sp.format = pending_format;
    sp.x = line.width;
    sp.width = s;
    sp.char_offset = line.char_count;
    line.pieces.push_back(std::move(sp));
    line.text.push_back(' ');
    ++line.char_count;
    line.width += s;
  };
  auto add_word = [&](const std::vector<TextPiece>& pieces, const std::vector<detail::PieceMeasure>& measures,
                      double w) {
    double s = 0.0;
    if (pending) {
      const FormatEntry& f = fmt(pending_format);
      s = space_width(f.font, f.height, f.width_factor);
    }
    // The first word of a line is placed even if it is wider than the box, which avoids empty
    // lines. The small tolerance stops rounding from wrapping a word that fits exactly. On a wrap
    // the pending space is dropped.
    if (box > 0.0 && line.has_pieces() && line.width + s + w > box + 1e-9) {
      finish();
    } else if (pending) {
      place_space(s);
    }
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      const TextPiece& piece = pieces[k];
      const FormatEntry& f = fmt(piece_format(piece));
      PlacedPiece placed;
      placed.piece = piece;
      placed.format = piece_format(piece);
      placed.x = line.width;
      placed.measure = measures[k];
      placed.width = placed.measure.width;
      placed.char_offset = line.char_count;
      line.height = std::max(line.height, f.height);
      line.char_count += detail::append_piece_text(piece, line.text);
      line.width += placed.width;
      line.pieces.push_back(std::move(placed));
      ++line.piece_count;
    }
    pending = false;
  };
  std::vector<detail::PieceMeasure> measures;

  for (const auto& token : parsed.tokens) {
    if (const auto* sp = std::get_if<Space>(&token)) {
      if (line.has_pieces() || pending) {
        pending = true;
        pending_format = sp->format;
      }
    } else if (const auto* br = std::get_if<Break>(&token)) {
      // A line without pieces has no height of its own and takes that of the break's format.
      if (!line.has_pieces()) line.height = fmt(br->format).height;
      ++paragraph;
      finish();
      pending = false;
    } else {
      const auto& word = std::get<Word>(token);
      const double w = detail::measure_pieces(word.pieces, formats, measures);
      // Only a word wider than the whole box is split. The parts go through add_word one by one;
      // the first uses up the pending space, so the rest join without gaps or wrap. The shared
      // measures are retaken for each part.
      if (box > 0.0 && w > box + 1e-9) {
        for (const auto& part : split_thai_words(word.pieces)) {
          const double part_width = detail::measure_pieces(part, formats, measures);
          add_word(part, measures, part_width);
        }
      } else {
        add_word(word.pieces, measures, w);
      }
    }
  }
  if (!line.has_pieces()) line.height = fmt(last_token_format(parsed)).height;
  lines.push_back(std::move(line));

  // Right-to-left reordering of pieces within lines.
  std::vector<std::uint8_t> directions(paragraph + 1, kDirectionAuto);
  // The first line with a strong character sets the direction for its whole paragraph, wrapped
  // lines included.
  for (const auto& l : lines) {
    if (l.paragraph < directions.size() && directions[l.paragraph] == kDirectionAuto)
      directions[l.paragraph] = first_strong_direction(l.text);
  }
  for (auto& l : lines) {
    if (!detail::has_rtl_char(l.text)) continue;
    const std::uint8_t dir = l.paragraph < directions.size() ? directions[l.paragraph] : std::uint8_t{kDirectionAuto};
    const std::vector<std::uint8_t> char_levels = bidi_char_levels(l.text, dir);
    std::vector<std::uint8_t> levels;
    levels.reserve(l.pieces.size());
    // A piece moves as a unit, at the level of its first character.
    for (const auto& p : l.pieces) levels.push_back(p.char_offset < char_levels.size() ? char_levels[p.char_offset] : 0);
    const auto order = visual_order(levels);
    std::vector<PlacedPiece> reordered;
    reordered.reserve(l.pieces.size());
    // Positions are rebuilt from 0 in visual order. The widths do not change, so the line width
    // holds, and the line's text stays in reading order.
    double x = 0.0;
    for (std::size_t idx : order) {
      PlacedPiece p = std::move(l.pieces[idx]);
      p.x = x;
      x += p.width;
      reordered.push_back(std::move(p));
    }
    l.pieces = std::move(reordered);
  }

  // Baselines and offsets.
  const double h0 = params.height;
  const double factor = params.line_spacing_factor;
  std::vector<double> baselines(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double own = lines[i].height > 0.0 ? lines[i].height : h0;
    // The first baseline is one text height below the top. Later ones step down 5/3 of a height:
    // with height 3 and factor 1 they are -3, -8 and -13. With exact spacing the base height
    // replaces the line's own.
    if (i == 0) {
      baselines[i] = -own;
    } else {
      const double h = params.exact_line_spacing == 0 ? own : h0;
      baselines[i] = baselines[i - 1] - (5.0 / 3.0) * h * factor;
    }
  }
  double text_width = box;
  if (box <= 0.0) {
    text_width = 0.0;
    for (const auto& l : lines) text_width = std::max(text_width, l.width);
  }
  // Attachment counts through three rows of three, so 8 gives row 2, column 1.
  const int row = (params.attachment - 1) / 3;
  const int column = (params.attachment - 1) % 3;
  const double last = baselines.back();
  // Shifts the block vertically. With the last baseline at -8, the middle row adds 4 and the
  // bottom row adds 8, which puts the last baseline on the insertion point.
  const double v = row == 0 ? 0.0 : row == 1 ? -last / 2.0 : -last;

  TextLayout layout;
  layout.line_texts = detail::collect_line_texts(lines);
  std::uint64_t budget = detail::kLayoutPointBudget;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const LayoutLine& l = lines[i];
    const double x_offset = column == 0 ? 0.0 : column == 1 ? -l.width / 2.0 : -l.width;
    for (const auto& p : l.pieces) {
      if (!p.piece) continue;
      if (budget == 0) {
        layout.truncated = true;
        continue;
      }
      const FormatEntry& f = fmt(p.format);
      TextGeometry g = detail::layout_measured_piece(*p.piece, f, p.x, p.measure);
      const std::uint64_t n = detail::geometry_points(g);
      // The first piece that does not fit sets the budget to 0, so all later pieces are skipped
      // too, even small ones. The line texts were collected before this loop and stay complete.
      if (budget < 2 * n) {
        layout.truncated = true;
        budget = 0;
        continue;
      }
      budget -= 2 * n;
      place_glyph_run(g, {x_offset, baselines[i] + v}, params.rotation, params.insertion);
      detail::merge_fragment(layout.fragments, std::move(g), f.color);
    }
  }
  detail::flatten_fragments(layout);
  const double left = column == 0 ? 0.0 : column == 1 ? -text_width / 2.0 : -text_width;
  // Reaches from the top of the block to the last baseline. The width is the box width if there is
  // one, otherwise the widest line.
  layout.bounds = detail::rotated_box(left, last + v, left + text_width, v, params.rotation, params.insertion);
  layout.frames.push_back(layout.bounds);
  return layout;
}

}  // namespace

// Returns the first strong direction outside isolates, or auto when there is none, which lets the
// caller try the next line. Undecodable bytes are stepped over one at a time.
std::uint8_t first_strong_direction(std::string_view text) {
  const std::vector<std::uint8_t> none;
  std::size_t pos = 0;
  int isolate_depth = 0;
  while (pos < text.size()) {
    char32_t c = 0;
    std::size_t len = utf8_decode_at(text, pos, c);
    if (len == 0) {
      len = 1;
      c = 0xFFFD;
    }
    pos += len;
    // Text between an isolate opener and its U+2069 must not decide the direction around it. The
    // depth handles nesting, and a closer without an opener is ignored.
    if (c == 0x2066 || c == 0x2067 || c == 0x2068) {
      ++isolate_depth;
      continue;
    }
    if (c == 0x2069) {
      if (isolate_depth > 0) --isolate_depth;
      continue;
    }
    if (isolate_depth > 0) continue;
    const std::uint8_t d = detail::strong_direction(c);
    if (d != kDirectionAuto) return d;
  }
  return kDirectionAuto;
}

// Escapes are decoded first, so the choice of path and the parsing both see the final characters.
// The start format is built from the sanitized parameters and serves either path.
TextLayout layout_text(std::string_view text, const TextLayoutParams& params) {
  const std::string decoded = dxf::decode_dxf_escapes(std::string(text));
  const TextLayoutParams p = detail::sanitize_layout_params(params);
  FormatEntry start;
  start.font = p.font;
  start.height = p.height;
  start.width_factor = p.width_factor;
  start.oblique = p.oblique;
  if (needs_paragraph_layout(decoded, p)) return detail::wrap_text_lines(decoded, p, start);
  return simple_layout(decoded, p, start);
}

}  // namespace vorn::fonts
