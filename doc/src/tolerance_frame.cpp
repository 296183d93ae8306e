// Feature control frames: metrics, text parsing and frame layout.
#include "vorn/doc/tolerance_frame.h"

#include <algorithm>
#include <cmath>

#include "vorn/base/text.h"
#include "vorn/base/utf8.h"
#include "vorn/doc/drawing.h"
#include "vorn/doc/transform.h"

namespace vorn::doc {

namespace {

// Turns feature control frame text into box lines, symbol shapes and placed strings.
// parse_tolerance_text splits the text into rows of fields, each a run of text and symbol
// segments; tolerance_frame_geometry then sizes a box per field and places the contents in drawing
// coordinates. A symbol travels as an index: its letter's position here is also its place in the
// name table and its case in the shape switch, so the three must stay in step. Height, gap and
// rotation arrive as plain numbers, which tolerance_text_metrics and tolerance_rotation derive
// from a Tolerance.
constexpr std::string_view kSymbolLetters = "jrifbagceudkhtnmlsp";
// Entry order is the index order of the letters above: 'n' stands at position 14 and entry 14 is
// "diameter", the same 14 that the parser emits for %%c.
constexpr std::string_view kSymbolNames[19] = {
    "position",     "concentricity", "symmetry",       "parallelism",   "perpendicularity",
    "angularity",   "cylindricity",  "flatness",       "circularity",   "straightness",
    "surfaceprofile", "lineprofile", "circularrunout", "totalrunout",   "diameter",
    "mmc",          "lmc",           "rfs",            "projected",
};

bool positive_finite(double v) { return std::isfinite(v) && v > 0.0; }

FramePrimitive line(double x0, double y0, double x1, double y1) { return FramePolyline{{{x0, y0}, {x1, y1}}}; }
FramePrimitive circle(double r, double cx = 0.5, double cy = 0.5) { return FrameCircle{r, {cx, cy}}; }
FramePrimitive arc(double r, double a0, double a1, double cx, double cy) { return FrameArc{r, a0, a1, {cx, cy}}; }
// Builds the head backwards from the tip: the base lies 0.3 behind it along d and reaches 0.1 to
// either side. A d of almost no length gives a zero u, so the three corners fall together on the
// tip instead of dividing by zero.
FramePrimitive arrowhead(Vec2 tip, Vec2 d) {
  const double len = d.length();
  const Vec2 u = len <= 1e-9 ? Vec2{0, 0} : d / len;
  const Vec2 n{-u.y, u.x};
  const Vec2 b = tip - 0.3 * u;
  return FrameTriangle{{tip, b + 0.1 * n, b - 0.1 * n}};
}

}  // namespace

std::optional<GdtSymbol> gdt_symbol_for_letter(char letter) {
  const auto at = kSymbolLetters.find(letter);
  if (at == std::string_view::npos) return std::nullopt;
  return static_cast<GdtSymbol>(at);
}

// An index of 19 or more falls back to entry 0, the same fallback gdt_symbol_primitives uses, so
// name and shape agree for such a value.
std::string_view gdt_symbol_name(GdtSymbol symbol) { return symbol < 19 ? kSymbolNames[symbol] : kSymbolNames[0]; }

// The angle of the direction vector in [0, 2*pi); (0, 3) gives pi/2, as length does not matter. A
// non-finite or practically zero vector has no angle and yields 0.
double tolerance_rotation(const Tolerance& tol) {
  const double x = tol.direction.x;
  const double y = tol.direction.y;
  if (std::isfinite(x) && std::isfinite(y) && std::hypot(x, y) > 1e-12) return normalize_angle_n(std::atan2(y, x));
  return 0.0;
}

// Returns the text height and the gap. The style's own scale wins over DIMSCALE, and 1.0 is used
// when neither is positive and finite. The gap is not checked here; tolerance_frame_geometry
// limits it.
std::pair<double, double> tolerance_text_metrics(const Tolerance& tol, const Drawing& drawing) {
  const DimStyle* found = drawing.dim_styles.find(tol.style);
  const DimStyle style = found != nullptr ? *found : DimStyle::standard();
  double header_scale = drawing.header.get_real_or("DIMSCALE", 1.0);
  if (!std::isfinite(header_scale)) header_scale = 1.0;
  double scale = 1.0;
  if (positive_finite(style.scale)) {
    scale = style.scale;
  } else if (positive_finite(header_scale)) {
    scale = header_scale;
  }
  double height = style.textHeight * scale;
  // A height fixed in the text style replaces the scaled height and is itself not scaled:
  // textHeight 0.18 at scale 2 gives 0.36, but with a text style height of 0.5 the result is 0.5.
  // The gap still follows the scale.
  if (const TextStyle* text_style = drawing.text_styles.find(style.textStyle);
      text_style != nullptr && positive_finite(text_style->height))
    height = text_style->height;
  if (!positive_finite(height)) height = 0.18;
  return {height, style.textGap * scale};
}

// Works in three passes: decode to code points, interpret the control codes into rows, then drop
// blank fields and rows. The result can therefore be empty, and a row in it has at least one
// field.
std::vector<ToleranceRow> parse_tolerance_text(std::string_view text) {
  std::vector<char32_t> chars;
  chars.reserve(std::min<std::size_t>(text.size(), 4096));
  // At most 4096 code points are read. The loop has no step of its own and relies on utf8_next to
  // move i forward.
  for (std::size_t i = 0; i < text.size() && chars.size() < 4096;) {
    chars.push_back(utf8_next(text, i));
  }

  std::vector<ToleranceRow> rows(1, ToleranceRow(1));
  bool gdt = false;
  std::vector<bool> stack;
  // Extends the last text segment when there is one, so a run of characters stays one segment. The
  // layout puts a space between segments, so one segment per character would spread the letters
  // apart. rows.back().back() exists because each row starts with one field.
  auto give_text = [&](std::string_view s) {
    ToleranceField& field = rows.back().back();
    if (!field.empty()) {
      if (auto* t = std::get_if<ToleranceText>(&field.back())) {
        t->text += s;
        return;
      }
    }
    field.push_back(ToleranceText{std::string(s)});
  };
  auto give_char = [&](char32_t c) {
    std::string s;
    utf8_append(s, c);
    give_text(s);
  };
  auto give_symbol = [&](GdtSymbol k) { rows.back().back().push_back(ToleranceSymbol{k}); };
  // A row break; false when the eighth row is full and parsing stops.
  auto row_break = [&]() {
    if (rows.size() >= 8) return false;
    rows.push_back(ToleranceRow(1));
    return true;
  };

  const std::size_t n = chars.size();
  std::size_t i = 0;
  while (i < n) {
    const char32_t c = chars[i];
    const bool has_next = i + 1 < n;
    const char32_t next = has_next ? chars[i + 1] : 0;
    if (c == '\n') {
      if (!row_break()) break;
      i += 1;
    } else if (c == '^' && has_next && (next == 'J' || next == 'j')) {
      if (!row_break()) break;
      i += 2;
    } else if (c == '\r') {
      // Dropping the carriage return makes a CR LF pair count as one row break.
      i += 1;
    } else if (c == '%' && has_next && next == '%') {
      // A "%%" at the very end has no code letter; parsing stops and the two signs are not output.
      if (i + 2 >= n) break;
      const char32_t x = ascii_lower(chars[i + 2]);
      i += 3;
      if (x == '%') {
        give_text("%");
      } else if (x == 'c') {
        give_symbol(14);
      } else if (x == 'd') {
        give_char(0x00B0);
      } else if (x == 'p') {
        give_char(0x00B1);
      } else if (x == 'v') {
        // %%v starts a new field until the row holds twelve; after that the code is swallowed and
        // the text that follows joins the twelfth field.
        if (rows.back().size() <= 11) rows.back().push_back(ToleranceField{});
      } else {
        std::string s = "%%";
        utf8_append(s, x);
        give_text(s);
      }
    } else if (c == '\\') {
      if (!has_next) break;
      if (next == 'A' || next == 'C' || next == 'H' || next == 'Q' || next == 'S' || next == 'T' || next == 'W' ||
          next == 'c') {
        // These codes carry an argument up to a semicolon, and code and argument are skipped:
        // "\H0.5;AB" leaves "AB". Without a semicolon the rest of the text is dropped, though what
        // was parsed so far is kept.
        std::size_t j = i + 2;
        while (j < n && chars[j] != ';') ++j;
        if (j >= n) break;
        i = j + 1;
      } else if (next == 'F' || next == 'f') {
        std::size_t j = i + 2;
        while (j < n && chars[j] != ';') ++j;
        if (j >= n) break;
        std::string name;
        // The font name ends at the first '|' or at the semicolon, so "\Fgdt.shx|c0;" gives
        // "gdt.shx" and turns symbol letters on. A later font whose name does not begin with "gdt"
        // turns them off again.
        for (std::size_t k = i + 2; k < j && chars[k] != '|'; ++k) utf8_append(name, chars[k]);
        const std::string folded = ascii_lowercase(trim_unicode_space(name));
        gdt = folded.size() >= 3 && folded.compare(0, 3, "gdt") == 0;
        i = j + 1;
      } else if (next == 'K' || next == 'L' || next == 'O' || next == 'k' || next == 'l' || next == 'o') {
        i += 2;
      } else if (next == 'P') {
        if (!row_break()) break;
        i += 2;
      } else if (next == '\\' || next == '{' || next == '}') {
        give_char(next);
        i += 2;
      } else if (next == '~') {
        give_text(" ");
        i += 2;
      } else {
        // For an unknown escape the backslash becomes text and only it is consumed, so the next
        // character is parsed by the normal rules; in a gdt font "\j" gives a backslash and then
        // the position symbol.
        give_text("\\");
        i += 1;
      }
    } else if (c == '{') {
      // Saves the font state for the closing brace to restore: in "{\Fgdt;j}j" the first j is a
      // symbol and the second is text.
      if (stack.size() < 64) stack.push_back(gdt);
      i += 1;
    } else if (c == '}') {
      if (stack.empty()) {
        gdt = false;
      } else {
        gdt = stack.back();
        stack.pop_back();
      }
      i += 1;
    } else {
      // The range test keeps the cast to char lossless. Letters without a symbol, such as 'o',
      // fall through and stay text even in a gdt font.
      if (gdt && c >= 'a' && c <= 'z') {
        if (const auto symbol = gdt_symbol_for_letter(static_cast<char>(c))) {
          give_symbol(*symbol);
          i += 1;
          continue;
        }
      }
      give_char(c);
      i += 1;
    }
  }

  std::vector<ToleranceRow> cleaned;
  for (ToleranceRow& row : rows) {
    ToleranceRow kept;
    for (ToleranceField& field : row) {
      // A field survives with a symbol or some non-blank text. Dropping the others closes the
      // gaps, so "A%%v%%vB" gives two fields, not three. Surviving text keeps its outer spaces.
      const bool survives = std::any_of(field.begin(), field.end(), [](const ToleranceSegment& s) {
        if (std::holds_alternative<ToleranceSymbol>(s)) return true;
        return !trim_unicode_space(std::get<ToleranceText>(s).text).empty();
      });
      if (survives) kept.push_back(std::move(field));
    }
    if (!kept.empty()) cleaned.push_back(std::move(kept));
  }
  return cleaned;
}

// Shapes are drawn in a unit cell with y pointing up, and place_symbol_primitives scales them to
// the text height. An index outside the table gets the position symbol through the default case.
std::vector<FramePrimitive> gdt_symbol_primitives(GdtSymbol symbol) {
  switch (symbol < 19 ? symbol : 0) {
    case 1: return {circle(0.45), circle(0.25)};
    case 2: return {line(0, 0.5, 1, 0.5), line(0.2, 0.2, 0.8, 0.2), line(0.2, 0.8, 0.8, 0.8)};
    case 3: return {line(0.1, 0.05, 0.5, 0.95), line(0.5, 0.05, 0.9, 0.95)};
    case 4: return {line(0.05, 0.05, 0.95, 0.05), line(0.5, 0.05, 0.5, 0.95)};
    case 5: return {FramePolyline{{{0.95, 0.05}, {0.05, 0.05}, {0.85, 0.75}}}};
    case 6:
      // Both slanted lines touch the circle at their midpoints: they have length 1, lean at 65
      // degrees and pass 0.3 from the centre. Their ends run about 0.08 beyond the cell at top and
      // bottom.
      return {circle(0.3), line(0.01679853301865533, 0.17363158500388481, 0.4394167947593548, 1.0799393720405348),
              line(0.5605832052406452, -0.0799393720405348, 0.9832014669813447, 0.8263684149961151)};
    case 7: return {FramePolyline{{{0, 0.25}, {0.7, 0.25}, {1, 0.75}, {0.3, 0.75}, {0, 0.25}}}};
    case 8: return {circle(0.45)};
    case 9: return {line(0, 0.5, 1, 0.5)};
    case 10: return {arc(0.45, 0, geom::kPi, 0.5, 0.2), line(0.05, 0.2, 0.95, 0.2)};
    case 11: return {arc(0.45, 0, geom::kPi, 0.5, 0.2)};
    case 12: return {line(0.2, 0.05, 0.7, 0.95), arrowhead({0.7, 0.95}, {0.5, 0.9})};
    case 13:
      return {line(0.05, 0.05, 0.5, 0.05), line(0.05, 0.05, 0.45, 0.95), line(0.5, 0.05, 0.9, 0.95),
              arrowhead({0.45, 0.95}, {0.4, 0.9}), arrowhead({0.9, 0.95}, {0.4, 0.9})};
    case 14: return {circle(0.35), line(0.1, 0, 0.9, 1)};
    case 15: return {circle(0.5), FramePolyline{{{0.3, 0.25}, {0.3, 0.75}, {0.5, 0.45}, {0.7, 0.75}, {0.7, 0.25}}}};
    case 16: return {circle(0.5), FramePolyline{{{0.38, 0.75}, {0.38, 0.25}, {0.65, 0.25}}}};
    case 17:
      // The two arcs form an S and meet at (0.5, 0.5). The second runs from 200 to 90 degrees, so
      // it has to be swept counterclockwise through zero, 250 degrees like the first.
      return {circle(0.5), arc(0.125, 0.3490658503988659, 4.71238898038469, 0.5, 0.625),
              arc(0.125, 3.490658503988659, 1.5707963267948966, 0.5, 0.375)};
    case 18:
      return {circle(0.5), FramePolyline{{{0.5, 0.5}, {0.38, 0.5}, {0.38, 0.75}, {0.5, 0.75}}},
              arc(0.125, -1.5707963267948966, 1.5707963267948966, 0.5, 0.625), line(0.38, 0.5, 0.38, 0.25)};
    default: return {circle(0.3), line(0, 0.5, 1, 0.5), line(0.5, 0, 0.5, 1)};
  }
}

// Scales, shifts to corner in frame coordinates, rotates about the frame origin and then adds
// insertion; another order would misplace the symbol. With height 2, corner (4, -1), a quarter
// turn and insertion (10, 10), the cell centre (0.5, 0.5) goes to (5, 0), then (0, 5), then (10,
// 15). Results are appended to out.
void place_symbol_primitives(const std::vector<FramePrimitive>& unit, Vec2 corner, double height, double rotation,
                             Vec2 insertion, std::vector<FramePrimitive>& out) {
  const double c = std::cos(rotation);
  const double s = std::sin(rotation);
  auto map = [&](Vec2 q) {
    const Vec2 p = height * q + corner;
    return Vec2{p.x * c - p.y * s + insertion.x, p.x * s + p.y * c + insertion.y};
  };
  for (const FramePrimitive& prim : unit) {
    if (const auto* pl = std::get_if<FramePolyline>(&prim)) {
      FramePolyline placed;
      placed.points.reserve(pl->points.size());
      for (Vec2 q : pl->points) placed.points.push_back(map(q));
      out.emplace_back(std::move(placed));
    } else if (const auto* ci = std::get_if<FrameCircle>(&prim)) {
      out.emplace_back(FrameCircle{ci->radius * height, map(ci->center)});
    } else if (const auto* ar = std::get_if<FrameArc>(&prim)) {
      out.emplace_back(FrameArc{ar->radius * height, ar->start_angle + rotation, ar->end_angle + rotation, map(ar->center)});
    } else if (const auto* tr = std::get_if<FrameTriangle>(&prim)) {
      out.emplace_back(FrameTriangle{{map(tr->points[0]), map(tr->points[1]), map(tr->points[2])}});
    }
  }
}

ToleranceGeometry tolerance_frame_geometry(std::string_view text, const TextMeasurer& measurer, double insertion_x,
                                           double insertion_y, double rotation, double text_height, double gap) {
  const double h = positive_finite(text_height) ? std::min(text_height, 1e12) : 0.18;
  // The sign of the gap is ignored and its size held between 0.25 and 2 text heights: for h = 0.2
  // a gap of -0.01 becomes 0.05. A non-finite gap becomes half a text height.
  const double g = std::isfinite(gap) ? std::clamp(std::fabs(gap), 0.25 * h, 2.0 * h) : 0.5 * h;
  const double theta = std::isfinite(rotation) ? rotation : 0.0;
  const Vec2 insertion = std::isfinite(insertion_x) && std::isfinite(insertion_y) ? Vec2{insertion_x, insertion_y} : Vec2{0, 0};
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  // Has to stay the same rotation and shift as in place_symbol_primitives, or symbols would leave
  // their boxes.
  auto to_drawing = [&](Vec2 p) { return Vec2{p.x * c - p.y * s + insertion.x, p.x * s + p.y * c + insertion.y}; };
  auto frame_line = [&](Vec2 a, Vec2 b) { return FramePrimitive{FramePolyline{{to_drawing(a), to_drawing(b)}}}; };

  ToleranceGeometry geometry;
  const std::vector<ToleranceRow> rows = parse_tolerance_text(text);
  if (rows.empty()) {
    // Empty frames still report the insertion point, so their bounds are not empty.
    geometry.bounds.include(insertion);
    return geometry;
  }
  auto segment_width = [&](const ToleranceSegment& seg) {
    if (std::holds_alternative<ToleranceSymbol>(seg)) return h;
    const double w = measurer.width(std::get<ToleranceText>(seg).text, h);
    if (!std::isfinite(w)) return 0.0;
    return std::clamp(w, 0.0, 4096.0 * h);
  };

  double previous_end = 0.0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Rows are 2h high and the first is centred on the insertion point: row 0 runs from h to -h,
    // row 1 from -h to -3h.
    const double top = h - 2.0 * h * static_cast<double>(i);
    const double bottom = top - 2.0 * h;
    const double middle = top - h;
    double x = 0.0;
    std::vector<FramePrimitive> edges;
    for (const ToleranceField& field : rows[i]) {
      double content = 0.0;
      for (const ToleranceSegment& seg : field) content += segment_width(seg);
      if (field.size() > 1) content += 0.25 * h * static_cast<double>(field.size() - 1);
      // A box is never narrower than it is high. With h = 1 and g = 0.5, a lone symbol gets a box
      // of 2, while a symbol plus text of width 1.5 has content 1 + 1.5 + 0.25 = 2.75 and a box of
      // 3.75.
      const double box = std::max(content + 2.0 * g, 2.0 * h);
      // Draws just the left edge; it doubles as the right edge of the box before, and the last
      // right edge is added after the loop.
      edges.push_back(frame_line({x, top}, {x, bottom}));
      double cursor = x + (box - content) / 2.0;
      for (const ToleranceSegment& seg : field) {
        const Vec2 p{cursor, middle - 0.5 * h};
        if (const auto* sym = std::get_if<ToleranceSymbol>(&seg)) {
          place_symbol_primitives(gdt_symbol_primitives(sym->index), p, h, theta, insertion, geometry.symbols);
        } else {
          geometry.texts.push_back({std::get<ToleranceText>(seg).text, to_drawing(p), h, theta});
        }
        cursor += segment_width(seg) + 0.25 * h;
      }
      x += box;
    }
    const double end = x;
    for (auto& e : edges) geometry.lines.push_back(std::move(e));
    geometry.lines.push_back(frame_line({end, top}, {end, bottom}));
    if (i == 0) {
      geometry.lines.push_back(frame_line({0, top}, {end, top}));
    } else if (previous_end < end) {
      // The previous row's bottom line already covers this top up to previous_end. Only the
      // overhang is added: after a row of width 4, a row of width 6 draws its top from 4 to 6.
      geometry.lines.push_back(frame_line({previous_end, top}, {end, top}));
    }
    geometry.lines.push_back(frame_line({0, bottom}, {end, bottom}));
    geom::Extents row_box;
    // Under rotation any corner can be the extreme one, so two opposite corners would not be
    // enough.
    for (Vec2 corner : {Vec2{0, top}, Vec2{end, bottom}, Vec2{0, bottom}, Vec2{end, top}}) row_box.include(to_drawing(corner));
    geometry.bounds.merge(row_box);
    previous_end = end;
  }
  return geometry;
}

}  // namespace vorn::doc
