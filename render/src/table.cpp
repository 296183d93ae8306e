/*
 * Draws a table entity, either by replaying the records of the table's own block or, without a
 * usable block, by laying out the cell grid. The layout is first made as plain data in
 * TableGraphics, with colours and weights still symbolic; the entity's colour, weight and
 * transform come in only when build_table_entity pushes it as triangles, lines and text. A table
 * split into fragments is laid out as several smaller tables whose results are joined. Tables
 * above the cell limit are reduced to their frames.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "dispatch_p.h"
#include "text_p.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"
#include "vorn/doc/field_codes.h"
#include "vorn/doc/table_layout.h"
#include "vorn/doc/table_style.h"

namespace vorn::render {
namespace {

constexpr std::size_t kMaxSide = 10'000;
constexpr std::uint64_t kMaxCells = 1'000'000;
constexpr std::uint64_t kNoSlot = ~std::uint64_t{0};

// Corners run counterclockwise from the lower left; build_table_entity relies on that order to
// split the quad along corners 0 and 2.
struct TableFill {
  std::array<Vec2, 4> corners;
  Color colour;
};
struct TableLine {
  Vec2 a, b;
  Color colour;
  doc::Lineweight lineweight;
};
// Here row and column name the cell the text came from; for a split table, build_table_layout
// turns row back into the source table's row.
struct TableText {
  std::string style;
  std::string text;
  std::size_t row = 0, column = 0;
  Vec2 insertion;
  double height = 0.0, width = 0.0;
  Color colour;
  std::uint8_t attachment = 1;
};
struct TableGraphics {
  std::vector<TableFill> fills;
  std::vector<TableLine> lines;
  std::vector<TableText> texts;
};

// [0, v0, v0+v1, ...] over the first min(count, limit) values (never past the
// list's end); a non-finite value adds 0.
std::vector<double> cumulative_offsets(const std::vector<double>& values, std::size_t count, std::size_t limit) {
  const std::size_t n = std::min({count, values.size(), limit});
  std::vector<double> out(n + 1, 0.0);
  for (std::size_t i = 0; i < n; ++i) out[i + 1] = out[i] + (std::isfinite(values[i]) ? values[i] : 0.0);
  return out;
}

// Reading past the end gives 0, so a row named by a fragment but missing from the height list has
// no height.
double at(const std::vector<double>& v, std::size_t i) { return i < v.size() ? v[i] : 0.0; }

std::string_view trim(std::string_view s) {
  auto space = [](unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); };
  while (!s.empty() && space(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && space(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool same_colour(Color a, Color b) {
  if (a.kind() != b.kind()) return false;
  if (a.is_index()) return a.index_value() == b.index_value();
  if (a.is_true()) return a.rgb() == b.rgb();
  return true;
}

// Extends the last line when the new one carries straight on with the same look, so a border over
// three cells becomes one line. Only the last line is looked at, so pieces of one border pushed
// out of order would stay separate.
void push_line(TableGraphics& g, TableLine line) {
  if (!g.lines.empty()) {
    TableLine& last = g.lines.back();
    const Vec2 d1 = last.b - last.a;
    const Vec2 d2 = line.b - line.a;
    if (last.b == line.a && same_colour(last.colour, line.colour) && last.lineweight == line.lineweight &&
        std::fabs(cross(d1, d2)) <= (d1.length() * d2.length() + 1.0) * 1e-12) {
      last.b = line.b;
      return;
    }
  }
  g.lines.push_back(line);
}

// The top edge is y, and h reaches downwards. By-block colour and weight make the frame take those
// of the entity in build_table_entity.
void push_table_frame(TableGraphics& g, double x, double y, double w, double h) {
  const Vec2 a{x, y}, b{x + w, y}, c{x + w, y - h}, d{x, y - h};
  for (const auto& [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, d}, std::pair{d, a}})
    g.lines.push_back({p, q, Color::by_block(), doc::Lineweight::by_block()});
}

// A style named in row_styles wins; otherwise the flags decide. With both flags row 0 is Title and
// row 1 Header; with only the header flag row 0 is Header.
std::string row_style_name(const doc::Table& table, std::size_t r) {
  if (r < table.row_styles.size()) {
    const std::string_view s = trim(table.row_styles[r]);
    if (!s.empty()) return std::string(s);
  }
  const std::size_t title = table.has_title_row ? 1 : 0;
  if (r == 0 && table.has_title_row) return "Title";
  if (r == title && table.has_header_row) return "Header";
  return "Data";
}

// The drawing's first table style of the table's style name (ASCII case
// ignored); the default style ("Standard", no cell styles) when there is none.
// Through the build's index when it covers this drawing, else by a scan.
const doc::TableStyle& resolve_table_style(const doc::Drawing& drawing, const BuildContext* build,
                                           const doc::Table& table) {
  // Static, because a reference to it is returned.
  static const doc::TableStyle kDefault{};
  // An index made for another drawing would give positions into the wrong list.
  if (build != nullptr && build->table_styles_of == &drawing) {
    const auto it = build->table_styles.find(table.style);
    return it == build->table_styles.end() ? kDefault : drawing.table_styles[it->second];
  }
  for (const auto& s : drawing.table_styles)
    if (equals_ignoring_ascii_case(s.name, table.style)) return s;
  return kDefault;
}

// Works on a grid of positions in three stages: mark those hidden by merged cells, give each
// visible cell a slot and a scaled style, then emit fills, borders and texts from the slots. The
// running offsets in x and y start at the insertion point, with y counted downwards.
TableGraphics layout_table_fragment(const doc::Drawing& drawing, const BuildContext* build, const doc::Table& table,
                                    std::optional<doc::Handle> owner) {
  TableGraphics g;
  const doc::TableStyle& style = resolve_table_style(drawing, build, table);
  const std::size_t cols = std::min(table.column_widths.size(), kMaxSide);
  const std::size_t rows = std::min(table.row_heights.size(), kMaxSide);
  const auto x = cumulative_offsets(table.column_widths, table.column_widths.size(), kMaxSide);
  const auto y = cumulative_offsets(table.row_heights, table.row_heights.size(), kMaxSide);
  const Vec2 o{table.insertion.x, table.insertion.y};
  if (cols == 0 || rows == 0) return g;
  // A grid of 10,000 rows by 100 columns just passes; one more column leaves only the frame.
  if (static_cast<std::uint64_t>(rows) * cols > kMaxCells) {
    push_table_frame(g, o.x, o.y, x.back(), y.back());
    return g;
  }
  std::vector<char> covered(rows * cols, 0);
  // Bounds the marking when many merged cells with large spans overlap. A 100 by 100 grid gets
  // 41,024 steps; when they run out, only the frame is drawn.
  std::uint64_t steps = static_cast<std::uint64_t>(rows) * cols * 4 + 1024;
  for (std::size_t r = 0; r < table.rows.size() && r < rows; ++r) {
    for (std::size_t c = 0; c < table.rows[r].size() && c < cols; ++c) {
      const doc::TableCell& cell = table.rows[r][c];
      if (!cell.merged) continue;
      const std::size_t er = std::min<std::size_t>(r + std::max<std::uint32_t>(cell.row_span, 1), rows);
      const std::size_t ec = std::min<std::size_t>(c + std::max<std::uint32_t>(cell.column_span, 1), cols);
      for (std::size_t i = r; i < er; ++i)
        for (std::size_t j = c; j < ec; ++j) {
          if (steps == 0) {
            g = {};
            push_table_frame(g, o.x, o.y, x.back(), y.back());
            return g;
          }
          --steps;
          // The merged cell's own position stays free, as its slot is made there.
          if (i != r || j != c) covered[i * cols + j] = 1;
        }
    }
  }
  // A table text height of 5 with a style height of 2.5 doubles text and margins. A style height
  // of 0 gives infinity or NaN and ends as 1.
  double f = table.text_height / style.text_height;
  if (!(std::isfinite(f) && f > 0.0)) f = 1.0;
  struct CellSlot {
    std::size_t row, column, row_span, column_span, style;
  };
  std::vector<CellSlot> slots;
  std::vector<doc::CellStyle> styles;
  std::map<std::string, std::size_t> style_index;
  std::vector<std::uint64_t> owner_of(rows * cols, kNoSlot);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c) {
      if (covered[r * cols + c]) continue;
      // Rows can be shorter than the grid; a missing cell still gets a slot, with the row's style
      // and no text.
      const doc::TableCell* cell = r < table.rows.size() && c < table.rows[r].size() ? &table.rows[r][c] : nullptr;
      std::size_t rs = 1, cs = 1;
      if (cell != nullptr && cell->merged) {
        rs = std::max<std::uint32_t>(cell->row_span, 1);
        cs = std::max<std::uint32_t>(cell->column_span, 1);
      }
      rs = std::min(rs, rows - r);
      cs = std::min(cs, cols - c);
      std::string name;
      if (cell != nullptr && !trim(cell->style).empty()) name = std::string(trim(cell->style));
      else name = row_style_name(table, r);
      // Names that differ only in case share one entry in styles. This matters beyond saving work:
      // boundary compares entry numbers to decide whether two cells have the same style.
      const std::string key = ascii_lowercase(name);
      auto it = style_index.find(key);
      if (it == style_index.end()) {
        doc::CellStyle cs_style = doc::TableStyle::cell_style(style, name);
        cs_style.textHeight *= f;
        cs_style.marginH *= f;
        cs_style.marginV *= f;
        it = style_index.emplace(key, styles.size()).first;
        styles.push_back(std::move(cs_style));
      }
      // The value stored is the number of the slot pushed just below. Where spans overlap, the
      // first slot keeps the position.
      for (std::size_t i = r; i < r + rs; ++i)
        for (std::size_t j = c; j < c + cs; ++j)
          if (owner_of[i * cols + j] == kNoSlot) owner_of[i * cols + j] = slots.size();
      slots.push_back({r, c, rs, cs, it->second});
    }
  }
  for (const CellSlot& s : slots) {
    const doc::CellStyle& st = styles[s.style];
    if (!st.fill) continue;
    const double x0 = at(x, s.column), x1 = at(x, s.column + s.column_span);
    // These offsets grow downwards, so they are subtracted from the origin and y1 becomes the
    // lower edge.
    const double y0 = at(y, s.row), y1 = at(y, s.row + s.row_span);
    g.fills.push_back({{Vec2{x0 + o.x, o.y - y1}, {x1 + o.x, o.y - y1}, {x1 + o.x, o.y - y0}, {x0 + o.x, o.y - y0}}, *st.fill});
  }
  auto slot_at = [&](std::size_t r, std::size_t c) { return owner_of[r * cols + c]; };
  // The cell above or left of the edge is a, the one below or right is b. Within one merged cell
  // there is no border; equal styles use their inside border; differing styles use the border of
  // b, shown only if both sides show theirs. Where only one side has a slot, as on the table's
  // outer edge, that slot decides with the side facing out.
  auto boundary = [&](std::uint64_t a, std::uint64_t b, auto inside, auto before, auto after) -> std::optional<doc::CellBorder> {
    if (a == kNoSlot && b == kNoSlot) return std::nullopt;
    if (a == b) return std::nullopt;
    if (a != kNoSlot && b != kNoSlot) {
      const doc::CellStyle& sa = styles[slots[a].style];
      const doc::CellStyle& sb = styles[slots[b].style];
      if (slots[a].style == slots[b].style) return inside(sa);
      doc::CellBorder border = after(sb);
      border.visible = before(sa).visible && after(sb).visible;
      return border;
    }
    if (a != kNoSlot) return before(styles[slots[a].style]);
    return after(styles[slots[b].style]);
  };
  // There is one more edge than rows: i = 0 is the top with nothing above it, i = rows the bottom.
  // The inner loop runs along the edge, which lets push_line join the pieces.
  for (std::size_t i = 0; i <= rows; ++i) {
    for (std::size_t c = 0; c < cols; ++c) {
      const std::uint64_t a = i == 0 ? kNoSlot : slot_at(i - 1, c);
      const std::uint64_t b = i == rows ? kNoSlot : slot_at(i, c);
      const auto border = boundary(
          a, b, [](const doc::CellStyle& s) { return s.borders.insideH; },
          [](const doc::CellStyle& s) { return s.borders.bottom; }, [](const doc::CellStyle& s) { return s.borders.top; });
      if (border && border->visible)
        push_line(g, {{x[c] + o.x, o.y - y[i]}, {x[c + 1] + o.x, o.y - y[i]}, border->color, border->lineweight});
    }
  }
  for (std::size_t j = 0; j <= cols; ++j) {
    for (std::size_t r = 0; r < rows; ++r) {
      const std::uint64_t a = j == 0 ? kNoSlot : slot_at(r, j - 1);
      const std::uint64_t b = j == cols ? kNoSlot : slot_at(r, j);
      const auto border = boundary(
          a, b, [](const doc::CellStyle& s) { return s.borders.insideV; },
          [](const doc::CellStyle& s) { return s.borders.right; }, [](const doc::CellStyle& s) { return s.borders.left; });
      if (border && border->visible)
        push_line(g, {{x[j] + o.x, o.y - y[r]}, {x[j] + o.x, o.y - y[r + 1]}, border->color, border->lineweight});
    }
  }
  // Cell texts.
  for (const CellSlot& s : slots) {
    if (s.row >= table.rows.size() || s.column >= table.rows[s.row].size()) continue;
    const doc::TableCell& cell = table.rows[s.row][s.column];
    if (cell.text.empty()) continue;
    const doc::CellStyle& st = styles[s.style];
    const std::string text = doc::evaluate_text_fields(drawing, owner, cell.text, true).str();
    const double x0 = at(x, s.column), x1 = at(x, s.column + s.column_span);
    const double y0 = at(y, s.row), y1 = at(y, s.row + s.row_span);
    // Alignments 1 to 9 fill a three by three grid from the top left: 8 gives hc = 1 and vc = 2,
    // bottom centre. A cell value outside that range falls back to the style, and a style value of
    // 0 becomes 1.
    int a = cell.alignment && *cell.alignment >= 1 && *cell.alignment <= 9 ? *cell.alignment : st.align;
    if (a == 0) a = 1;
    if (a > 8) a = std::min(a, 9);
    const int hc = (a - 1) % 3, vc = (a - 1) / 3;
    const double px = hc == 0 ? x0 + st.marginH : (hc == 1 ? (x0 + x1) / 2.0 : x1 - st.marginH);
    const double py = vc == 0 ? y0 + st.marginV : (vc == 1 ? (y0 + y1) / 2.0 : y1 - st.marginV);
    double h = st.textHeight;
    // A cell's own height is scaled by the same factor as the style's.
    if (cell.text_height && std::isfinite(*cell.text_height) && *cell.text_height > 0.0) h = *cell.text_height * f;
    const double w = std::max(x1 - x0 - 2.0 * st.marginH, 0.0);
    const double hc_avail = std::max(y1 - y0 - 2.0 * st.marginV, 0.0);
    // A rough line count comes first, so the full text layout runs only for cells whose text may
    // be too tall.
    if (!text.empty() && std::isfinite(hc_avail) && hc_avail > 0.0 && std::isfinite(h) && h > 0.0) {
      std::size_t paragraphs = 1;
      for (std::size_t k = 0; k + 1 < text.size(); ++k)
        if (text[k] == '\\' && text[k + 1] == 'P') ++paragraphs;
      std::size_t printable = 0;
      for (std::size_t k = 0; k < text.size();) {
        const char32_t ch = utf8_next(text, k);
        if ((ch >= 32 && ch <= 126) || ch >= 160) ++printable;
      }
      double lines = 1.0;
      if (std::isfinite(w) && w > 0.0) {
        // Takes half the height as a character's width. With h = 2.5 and w = 50 a line holds 40,
        // so 100 characters need 3 lines, and 3 * 2.5 * 1.45 = 10.875 is compared with the height
        // available.
        const double per_line = std::max(std::floor(w / (0.5 * h)), 1.0);
        if (std::isfinite(per_line)) lines = std::max(std::ceil(static_cast<double>(printable) / per_line), 1.0);
      }
      if (hc_avail < std::max(static_cast<double>(paragraphs), lines) * h * 1.45) {
        MTextParams params;
        params.height = h;
        params.reference_width = std::isfinite(w) && w > 0.0 ? w : 0.0;
        params.attachment = static_cast<std::uint8_t>(a);
        const doc::TextStyle ts = text_style_by_name(drawing, st.textStyle);
        params.width_factor = ts.width_factor;
        params.oblique = ts.oblique_angle;
        SceneBounds box;
        for (const auto& fragment : layout_text(ts, text, params)) box.unite(fragment.layout.box);
        double m = box.valid() ? box.max_y - box.min_y : 0.0;
        // Two finite limits can lie so far apart that their difference overflows; the largest
        // double keeps the test below working.
        if (std::isinf(m) && std::isfinite(box.min_y) && std::isfinite(box.max_y)) m = std::numeric_limits<double>::max();
        // With 5 available, h = 2.5 and a measured height of 10, h becomes 5 * 2.5 / 10 * 0.999 =
        // 1.24875.
        if (m > 1e-12 && m > hc_avail && std::isfinite(m)) h = std::max(hc_avail * h / m * 0.999, 1e-6);
      }
    }
    g.texts.push_back({st.textStyle, text, s.row, s.column, {o.x + px, o.y - py}, h, w, st.textColor,
                       static_cast<std::uint8_t>(a)});
  }
  return g;
}

TableGraphics build_table_layout(const doc::Drawing& drawing, const BuildContext* build, const doc::Table& table,
                                 std::optional<doc::Handle> owner) {
  const auto fragments = doc::table_fragments(table);
  if (fragments.size() < 2) return layout_table_fragment(drawing, build, table, owner);
  TableGraphics out;
  const std::size_t cols = std::min(table.column_widths.size(), kMaxSide);
  std::uint64_t cells = 0;
  // The limit is tested on the sum, because each fragment may stay below it while all of them
  // together do not.
  for (const auto& f : fragments) cells += std::min(f.rows.size(), kMaxSide) * cols;
  if (cells > kMaxCells) {
    double width = 0.0;
    for (std::size_t c = 0; c < cols; ++c) width += table.column_widths[c];
    for (const auto& f : fragments) {
      double height = 0.0;
      for (std::size_t i = 0; i < f.rows.size() && i < kMaxSide; ++i) {
        const double hgt = at(table.row_heights, f.rows[i]);
        height += std::isfinite(hgt) ? hgt : 0.0;
      }
      push_table_frame(out, f.origin.x, f.origin.y, width, height);
    }
    return out;
  }
  for (const auto& f : fragments) {
    doc::Table part;
    // Only the columns that are laid out: a fragment never reads a width past
    // the first 10,000, and a copy of a longer list per fragment is wasted work.
    part.column_widths.assign(table.column_widths.begin(),
                              table.column_widths.begin() + static_cast<std::ptrdiff_t>(cols));
    part.style = table.style;
    part.text_height = table.text_height;
    part.insertion = {f.origin.x, f.origin.y, 0.0};
    const std::size_t n = std::min(f.rows.size(), kMaxSide);
    // Counts the consecutive source rows from k on, filled from the end: rows 0, 1, 2, 7, 8 give
    // 3, 2, 1, 2, 1.
    std::vector<std::size_t> run(n, 1);
    for (std::size_t k = n; k-- > 0;)
      if (k + 1 < n && f.rows[k + 1] == f.rows[k] + 1) run[k] = run[k + 1] + 1;
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint64_t index = f.rows[k];
      std::vector<doc::TableCell> cells_row;
      if (index < table.rows.size()) {
        const auto& source = table.rows[index];
        cells_row.assign(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(std::min(source.size(), cols)));
      }
      // Pads short rows with blank cells; a row index past the source gives a wholly blank row.
      cells_row.resize(cols);
      for (doc::TableCell& cell : cells_row) {
        if (!cell.merged) continue;
        // A merge must not reach over a break into rows that do not follow it in the source. A
        // merged cell left with one row and one column becomes an ordinary one.
        cell.row_span = static_cast<std::uint32_t>(std::min<std::size_t>(std::max<std::uint32_t>(cell.row_span, 1), run[k]));
        cell.merged = cell.row_span > 1 || cell.column_span > 1;
      }
      part.rows.push_back(std::move(cells_row));
      part.row_heights.push_back(at(table.row_heights, index));
      // The name is settled with the source index: row 0 of a later fragment may be source row 12
      // and must not count as the title.
      part.row_styles.push_back(row_style_name(table, index));
    }
    TableGraphics g = layout_table_fragment(drawing, build, part, owner);
    for (TableText& t : g.texts)
      if (t.row < n) t.row = f.rows[t.row];
    out.fills.insert(out.fills.end(), g.fills.begin(), g.fills.end());
    out.lines.insert(out.lines.end(), g.lines.begin(), g.lines.end());
    out.texts.insert(out.texts.end(), g.texts.begin(), g.texts.end());
  }
  return out;
}

}  // namespace

TableStyleIndex index_table_styles(const doc::Drawing& drawing) {
  return first_positions_by_name(drawing.table_styles);
}

void draw_table(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                const doc::Table& table, const EntityDraw& draw) {
  // The table's own block holds the table as the file draws it, with the
  // fill, text and border colours each cell sets for itself; the cell grid
  // and its styles only know the style colours. So, as for dimensions, the
  // block is drawn when the file has it, placed at the table's insertion
  // point, and the grid is laid out only without it.
  doc::SharedBlock block;
  if (!table.block.empty()) block = context.drawing->blocks.find(table.block);
  // At the depth limit the grid is used too, which opens no further block.
  if (!block || block->store.len() == 0 || context.depth >= kMaxNestingDepth) {
    build_table_entity(builder, context, table, draw.style.color, draw.lineweight);
    return;
  }
  // Moves the block's base point onto the insertion point: base (10, 0) and insertion (110, 50)
  // give a shift of (100, 50).
  const Affine2 place =
      Affine2::translation(table.insertion.x - block->base_point.x, table.insertion.y - block->base_point.y);
  EntityContext child = nested_entity_context(context, entity, place);
  child.block_plot_style =
      builder.plot_style_known ? std::optional<std::uint64_t>(builder.plot_style_index) : std::nullopt;
  child.block_transparency = draw.own_transparency;
  for (const doc::SharedEntity& record : block->store) {
    const bool counted = builder.count_nested_record();
    // Stops at the first record over the limits and marks the scene as incomplete; what was drawn
    // before stays.
    if (builder.budget_spent() || !counted) {
      builder.scene.truncated = true;
      return;
    }
    build_record(builder, child, *record);
  }
}

void build_table_entity(SceneBuilder& builder, const EntityContext& context, const doc::Table& table,
                        ItemColor entity_colour, float lineweight) {
  const doc::Drawing& drawing = *context.drawing;
  const TableGraphics g = build_table_layout(drawing, builder.context, table, doc::Handle{context.source});
  // Cell colours by layer or by block name no colour themselves, so they take the entity's.
  auto item_colour = [&](Color c) {
    if (c.is_index() || c.is_true()) return scene_color(c, Color::index(7), Color::index(7));
    return entity_colour;
  };
  if (builder.options().fill_areas) {
    for (const TableFill& fill : g.fills) {
      const auto& q = fill.corners;
      const Vec2 tris[6] = {q[0], q[1], q[2], q[0], q[2], q[3]};
      builder.push_triangles(context.source, item_colour(fill.colour), tris, context.transform);
    }
  }
  for (const TableLine& line : g.lines) {
    // By-layer and by-block weights keep the entity's; a value is in hundredths, so 35 gives 0.35.
    float weight = lineweight;
    if (line.lineweight.kind == doc::Lineweight::Kind::Default) weight = default_lineweight_mm(drawing.header);
    else if (line.lineweight.kind == doc::Lineweight::Kind::Value) weight = static_cast<float>(line.lineweight.width / 100.0);
    const Vec2 pts[2] = {line.a, line.b};
    builder.push_budgeted_polyline(context, item_colour(line.colour), pts, weight);
  }
  if (!builder.options().draw_text) return;
  for (const TableText& text : g.texts) {
    const doc::TextStyle style = text_style_by_name(drawing, text.style);
    // Apart from the insertion point these match the parameters of the measuring pass in
    // layout_table_fragment. If only one place were changed, heights reduced there might no longer
    // fit their cells.
    MTextParams params;
    params.insertion = text.insertion;
    params.height = text.height;
    params.reference_width = std::isfinite(text.width) && text.width > 0.0 ? text.width : 0.0;
    params.attachment = text.attachment;
    params.width_factor = style.width_factor;
    params.oblique = style.oblique_angle;
    const ItemColor colour = item_colour(text.colour);
    for (const MTextFragment& fragment : layout_text(style, text.text, params))
      Scene::add_text(builder, context, colour, fragment.layout, lineweight);
  }
}

}  // namespace vorn::render
