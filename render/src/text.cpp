#include <algorithm>
#include <cmath>

#include "style_p.h"
#include "text_p.h"
#include "vorn/base/utf8.h"
#include "vorn/color/text.h"
#include "vorn/doc/field_codes.h"
#include "vorn/geom/even_odd_fill.h"

namespace vorn::render {
namespace {

constexpr double kCell = 0.6;  // advance of one character in heights

// Characters of a text (UTF-8 decoded leniently, one per code point).
std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const std::size_t n = utf8_decode_at(text, i, c);
    out.push_back(n == 0 ? U'?' : c);
    i += n == 0 ? 1 : n;
  }
  return out;
}

bool visible_char(char32_t c) { return c > 32 && c != 0xA0; }

// "%%c", "%%d", "%%p" and "%%nnn" reduced to one character each; "%%%" to "%".
std::vector<char32_t> decode_percent_codes(const std::vector<char32_t>& in) {
  std::vector<char32_t> out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == U'%' && i + 2 < in.size() && in[i + 1] == U'%') {
      const char32_t k = in[i + 2];
      if (k == U'c' || k == U'C') { out.push_back(0x2300); i += 2; continue; }
      if (k == U'd' || k == U'D') { out.push_back(0xB0); i += 2; continue; }
      if (k == U'p' || k == U'P') { out.push_back(0xB1); i += 2; continue; }
      if (k == U'%') { out.push_back(U'%'); i += 2; continue; }
      if (k == U'o' || k == U'O' || k == U'u' || k == U'U') { i += 2; continue; }
      if (k >= U'0' && k <= U'9') {
        std::size_t j = i + 2;
        char32_t v = 0;
        while (j < in.size() && j < i + 5 && in[j] >= U'0' && in[j] <= U'9') v = v * 10 + (in[j++] - U'0');
        out.push_back(v);
        i = j - 1;
        continue;
      }
    }
    out.push_back(in[i]);
  }
  return out;
}

// Box strokes of one line of characters, baseline at y = 0, in units of the height.
void line_boxes(const std::vector<char32_t>& chars, double x0, double y0, std::vector<std::vector<Vec2>>& strokes) {
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (!visible_char(chars[i])) continue;
    const double x = x0 + static_cast<double>(i) * kCell;
    const double a = x + 0.1;
    const double b = x + 0.5;
    strokes.push_back({{a, y0}, {b, y0}, {b, y0 + 1.0}, {a, y0 + 1.0}, {a, y0}});
  }
}

struct Placement {
  Vec2 reference;
  double height = 1.0;
  double rotation = 0.0;
  double width_factor = 1.0;
  double oblique = 0.0;
  bool mirror_x = false;
  bool mirror_y = false;
};

// Maps em-unit strokes (relative to the reference point) into drawing coordinates.
void place(TextLayout& layout, const Placement& p) {
  const double c = std::cos(p.rotation);
  const double s = std::sin(p.rotation);
  const double slant = std::tan(p.oblique);
  const double wf = std::isfinite(p.width_factor) && p.width_factor > 0.0 ? p.width_factor : 1.0;
  const double slant_ok = std::isfinite(slant) ? slant : 0.0;
  auto map = [&](Vec2 q) {
    double x = (q.x + q.y * slant_ok) * wf * p.height;
    double y = q.y * p.height;
    if (p.mirror_x) x = -x;
    if (p.mirror_y) y = -y;
    return Vec2{p.reference.x + x * c - y * s, p.reference.y + x * s + y * c};
  };
  layout.box = SceneBounds{};
  for (auto& stroke : layout.strokes)
    for (Vec2& q : stroke) {
      q = map(q);
      layout.box.add(q);
    }
  layout.advance *= wf * p.height;
}

double finite_or(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

TextLayout placeholder_layout_text_line(const doc::TextStyle& /*style*/, std::string_view text,
                                        const TextLineParams& params) {
  TextLayout layout;
  const auto chars = decode_percent_codes(code_points(text));
  const double height = std::isfinite(params.height) && params.height > 0.0 ? params.height : 1.0;
  const double width_em = static_cast<double>(chars.size()) * kCell;
  line_boxes(chars, 0.0, 0.0, layout.strokes);
  layout.advance = width_em;

  const bool use_alignment = params.alignment &&
                             ((params.horizontal != 3 && params.horizontal != 5) ||
                              (params.horizontal == 0 && params.vertical != 0));
  Placement p;
  p.reference = use_alignment ? *params.alignment : params.insertion;
  p.height = height;
  p.rotation = finite_or(params.rotation, 0.0);
  p.width_factor = params.width_factor;
  p.oblique = finite_or(params.oblique, 0.0);
  p.mirror_x = params.mirror_x;
  p.mirror_y = params.mirror_y;
  // Aligned and fit texts span from the insertion point to the alignment point.
  if ((params.horizontal == 3 || params.horizontal == 5) && params.alignment && width_em > 0.0) {
    const Vec2 d = *params.alignment - params.insertion;
    const double len = d.length();
    if (len > 1e-12 && std::isfinite(len)) {
      p.rotation = std::atan2(d.y, d.x);
      if (params.horizontal == 3) p.height = len / width_em / (std::isfinite(params.width_factor) && params.width_factor > 0 ? params.width_factor : 1.0);
      else p.width_factor = len / (width_em * height);
    }
  }
  double dx = 0.0;
  if (params.horizontal == 1 || params.horizontal == 4) dx = -width_em / 2.0;
  else if (params.horizontal == 2) dx = -width_em;
  double dy = 0.0;
  if (params.horizontal == 4) dy = -0.5;
  else if (params.vertical == 1) dy = 1.0 / 3.0;
  else if (params.vertical == 2) dy = -0.5;
  else if (params.vertical == 3) dy = -1.0;
  for (auto& stroke : layout.strokes)
    for (Vec2& q : stroke) q = q + Vec2{dx, dy};
  place(layout, p);
  return layout;
}

namespace {

// The characters of an MTEXT text split into paragraphs, inline codes removed.
std::vector<std::vector<char32_t>> mtext_paragraphs(std::string_view text) {
  const auto chars = code_points(text);
  std::vector<std::vector<char32_t>> lines(1);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (c == U'{' || c == U'}') continue;
    if (c != U'\\' || i + 1 >= chars.size()) {
      lines.back().push_back(c);
      continue;
    }
    const char32_t k = chars[++i];
    switch (k) {
      case U'P':
        lines.emplace_back();
        break;
      case U'~':
        lines.back().push_back(U' ');
        break;
      case U'\\': case U'{': case U'}':
        lines.back().push_back(k);
        break;
      case U'L': case U'l': case U'O': case U'o': case U'K': case U'k': case U'N':
        break;
      case U'S': {
        std::size_t j = i + 1;
        while (j < chars.size() && chars[j] != U';') {
          lines.back().push_back(chars[j] == U'^' || chars[j] == U'#' ? U'/' : chars[j]);
          ++j;
        }
        i = j;
        break;
      }
      default: {
        // Codes with an argument up to ';' (\f \F \H \C \c \A \Q \T \W \p).
        std::size_t j = i + 1;
        while (j < chars.size() && chars[j] != U';') ++j;
        i = j;
        break;
      }
    }
  }
  for (auto& line : lines) line = decode_percent_codes(line);
  return lines;
}

// Greedy word wrap of one paragraph at `cells` characters (0: no wrapping).
void wrap_paragraph(const std::vector<char32_t>& paragraph, std::size_t cells,
                    std::vector<std::vector<char32_t>>& out) {
  if (cells == 0 || paragraph.size() <= cells) {
    out.push_back(paragraph);
    return;
  }
  std::vector<char32_t> line;
  std::size_t start = 0;
  while (start < paragraph.size()) {
    std::size_t end = std::min(paragraph.size(), start + cells);
    if (end < paragraph.size()) {
      std::size_t space = end;
      while (space > start && paragraph[space] != U' ') --space;
      if (space > start) end = space;
    }
    out.emplace_back(paragraph.begin() + static_cast<std::ptrdiff_t>(start),
                     paragraph.begin() + static_cast<std::ptrdiff_t>(end));
    start = end;
    while (start < paragraph.size() && paragraph[start] == U' ') ++start;
  }
}

}  // namespace

std::vector<MTextFragment> placeholder_layout_text(const doc::TextStyle& /*style*/, std::string_view text,
                                                   const MTextParams& params) {
  std::vector<MTextFragment> fragments;
  const double height = std::isfinite(params.height) && params.height > 0.0 ? params.height : 1.0;
  double spacing = params.line_spacing;
  if (!(std::isfinite(spacing) && spacing > 0.0)) spacing = 1.0;
  spacing = std::clamp(spacing, 0.25, 4.0);
  const double wf = std::isfinite(params.width_factor) && params.width_factor > 0.0 ? params.width_factor : 1.0;
  std::size_t cells = 0;
  if (std::isfinite(params.reference_width) && params.reference_width > 0.0) {
    const double c = std::floor(params.reference_width / (kCell * height * wf));
    cells = c < 1.0 ? 1 : (c > 1e6 ? 1'000'000 : static_cast<std::size_t>(c));
  }
  std::vector<std::vector<char32_t>> lines;
  for (const auto& paragraph : mtext_paragraphs(text)) wrap_paragraph(paragraph, cells, lines);
  if (lines.size() > 100'000) lines.resize(100'000);
  const double pitch = 5.0 / 3.0 * spacing;
  double width_em = 0.0;
  for (const auto& line : lines) width_em = std::max(width_em, static_cast<double>(line.size()) * kCell);
  if (cells > 0) width_em = std::max(width_em, params.reference_width / (height * wf));
  const double block_height = 1.0 + pitch * static_cast<double>(lines.empty() ? 0 : lines.size() - 1);
  const int attachment = std::clamp<int>(params.attachment, 1, 9);
  const int row = (attachment - 1) / 3;
  const int column = (attachment - 1) % 3;
  const double top = row == 0 ? 0.0 : (row == 1 ? block_height / 2.0 : block_height);
  const double left = column == 0 ? 0.0 : (column == 1 ? -width_em / 2.0 : -width_em);
  MTextFragment fragment;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double y = top - 1.0 - pitch * static_cast<double>(i);
    double x = left;
    const double line_width = static_cast<double>(lines[i].size()) * kCell;
    if (column == 1) x = -line_width / 2.0;
    else if (column == 2) x = -line_width;
    line_boxes(lines[i], x, y, fragment.layout.strokes);
  }
  fragment.layout.advance = width_em;
  Placement p;
  p.reference = params.insertion;
  p.height = height;
  p.rotation = finite_or(params.rotation, 0.0);
  p.width_factor = wf;
  p.oblique = finite_or(params.oblique, 0.0);
  place(fragment.layout, p);
  fragments.push_back(std::move(fragment));
  return fragments;
}

doc::TextStyle text_style_by_name(const doc::Drawing& drawing, std::string_view name) {
  if (const doc::TextStyle* style = drawing.text_styles.find(name)) return *style;
  doc::TextStyle standard;
  standard.name = "Standard";
  standard.font = "Vorn Stroke";
  return standard;
}

TextLayout layout_text_with_fields(const doc::Drawing& drawing, std::optional<doc::Handle> owner,
                                   const doc::Text& record, std::string_view text) {
  const doc::TextStyle style = text_style_by_name(drawing, record.style);
  TextLineParams params;
  if (record.alignment_point) params.alignment = Vec2{record.alignment_point->x, record.alignment_point->y};
  params.insertion = {record.insertion.x, record.insertion.y};
  params.height = record.height;
  params.rotation = record.rotation;
  params.width_factor = record.width_factor;
  params.oblique = record.oblique;
  params.mirror_x = style.backward;
  params.mirror_y = style.upside_down;
  params.vertical = record.vertical_alignment;
  params.horizontal = record.horizontal_alignment;
  const doc::FieldText expanded = doc::evaluate_text_fields(drawing, owner, text, false);
  return placeholder_layout_text_line(style, expanded.view(), params);
}

std::vector<MTextFragment> layout_mtext(const doc::Drawing& drawing, std::optional<doc::Handle> owner,
                                        const doc::MTextData& mtext) {
  const doc::TextStyle style = text_style_by_name(drawing, mtext.style);
  MTextParams params;
  params.insertion = {mtext.insertion.x, mtext.insertion.y};
  params.height = mtext.height;
  params.reference_width = mtext.reference_width;
  params.rotation = mtext.rotation;
  params.line_spacing = mtext.line_spacing;
  params.width_factor = style.width_factor;
  params.oblique = style.oblique_angle;
  params.line_spacing_style = mtext.exact_spacing ? 1 : 0;
  params.attachment = mtext.attachment;
  const doc::FieldText expanded = doc::evaluate_text_fields(drawing, owner, mtext.content, true);
  return placeholder_layout_text(style, expanded.view(), params);
}

void emit_mtext(SceneBuilder& builder, const EntityContext& context, const doc::MTextData& mtext, ItemColor colour,
                float lineweight) {
  const auto fragments = layout_mtext(*context.drawing, doc::Handle{context.source}, mtext);
  for (const MTextFragment& fragment : fragments) {
    ItemColor c = colour;
    const std::uint64_t word = fragment.color_override;
    const auto kind = static_cast<std::uint16_t>(word & 0xFFFF);
    if (kind != 2) {
      if (kind & 1u) {
        const auto rgb = static_cast<std::uint32_t>(word >> 32);
        c = ItemColor{{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                       static_cast<std::uint8_t>(rgb)},
                      false,
                      0};
      } else {
        const auto index = static_cast<std::uint16_t>((word >> 16) & 0xFFFF);
        if (index >= 1 && index <= 255) c = aci_item_color(static_cast<std::uint8_t>(index));
      }
    }
    add_text(builder, context, c, fragment.layout, lineweight);
  }
}

std::vector<Vec2> fill_glyph_outlines(const std::vector<std::vector<Vec2>>& contours) {
  return geom::fill_rings_even_odd(contours);
}

void add_text(SceneBuilder& builder, const EntityContext& context, ItemColor colour, const TextLayout& text,
              float lineweight) {
  auto push_stroke = [&](std::span<const Vec2> points) {
    if (points.size() < 2) return;
    if (!builder.charge(points.size(), false)) return;
    builder.push_line_style(colour);
    const auto [mapped, weight] = builder.plot_style_for_color(colour, lineweight);
    builder.push_polyline(context, mapped, points, weight);
  };
  for (const auto& stroke : text.strokes) push_stroke(stroke);
  if (text.outlines.empty()) return;
  const auto textfill = header_int(context.drawing->header, "TEXTFILL");
  const bool fill = builder.options().fill_areas && !(textfill && *textfill == 0);
  if (!fill) {
    for (const auto& group : text.outlines)
      for (const auto& contour : group) push_stroke(contour);
    return;
  }
  for (const auto& group : text.outlines) {
    const auto triangles = fill_glyph_outlines(group);
    builder.push_triangles(context.source, colour, triangles, context.transform);
  }
}

}  // namespace vorn::render
