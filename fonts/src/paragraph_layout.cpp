// Multi-line text layout, paragraph path: paragraph settings, tabs, justified
// and distributed lines, wrapping and columns.
#include "vorn/fonts/paragraph_layout.h"

#include <algorithm>
#include <cmath>

#include "layout_p.h"
#include "number_p.h"
#include "vorn/dxf/mtext.h"
#include "vorn/fonts/text_line.h"
#include "vorn/fonts/thai_breaks.h"

namespace vorn::fonts {

namespace {

constexpr std::size_t kMaxSettings = 10000;
constexpr std::size_t kMaxTabs = 64;
constexpr std::size_t kMaxColumns = 1000;

// A star counts as zero. An unreadable number or one beyond 10000 either way gives nothing, and
// the callers then keep the value they had.
std::optional<double> item_number(std::string_view value) {
  if (value == "*") return 0.0;
  const auto v = parse_finite_number(value);
  if (!v || std::fabs(*v) > 10000.0) return std::nullopt;
  return v;
}

// Keeps the stops in ascending order, which the search for the next stop in wrap_text_lines relies
// on. A stop at an occupied position goes in front of the old one, so the newer is found first.
// Negative positions and stops beyond the 64th are dropped.
void add_tab(std::vector<TabStop>& tabs, TabStop stop) {
  if (stop.position < 0.0 || tabs.size() > kMaxTabs - 1) return;
  auto it = std::find_if(tabs.begin(), tabs.end(), [&](const TabStop& t) { return !(t.position < stop.position); });
  tabs.insert(it, stop);
}

// One tab item: "c", "r" or "d" then a number, or a bare number; false when it is no tab.
bool read_tab_item(std::string_view item, std::vector<TabStop>& tabs) {
  // An empty item is no tab, yet the caller also skips it without leaving tab mode.
  if (item.empty()) return false;
  const char first = item.front();
  std::uint8_t kind = 0;
  std::string_view number = item;
  // Inside a tab list "r" means a stop of kind 2, not the right indent: in "t4,r8" the second item
  // is a stop at 8.
  if (first == 'c' || first == 'r' || first == 'd') {
    kind = first == 'c' ? 1 : first == 'r' ? 2 : 3;
    number = item.substr(1);
  } else if (!((first >= '0' && first <= '9') || first == '-' || first == '.')) {
    return false;
  }
  // A bad number adds no stop, but the item still counts as read, so it is not tried as a setting.
  if (const auto v = item_number(number)) add_tab(tabs, {*v, kind});
  return true;
}

}  // namespace

std::optional<double> parse_finite_number(std::string_view text) { return detail::parse_finite(text); }

// Changes only the settings the argument names and leaves the rest as passed in. For example
// "xi2,l4,t3,c8" sets the first indent to 2, the left indent to 4, and stops at 3 (kind 0) and 8
// (kind 1).
void apply_paragraph_code(ParagraphSettings& s, std::string_view argument) {
  std::string_view arg = trim_ascii_space(argument);
  if (!arg.empty() && arg.front() == 'x') arg.remove_prefix(1);
  bool tab_mode = false;
  while (true) {
    const std::size_t comma = arg.find(',');
    const std::string_view item = trim_ascii_space(arg.substr(0, comma));
    if (tab_mode && read_tab_item(item, s.tabs)) {
      // still in tab mode
    } else if (!item.empty()) {
      // An item that is no tab ends the list and is read as an ordinary setting.
      tab_mode = false;
      const char letter = item.front();
      const std::string_view value = item.substr(1);
      switch (letter) {
        // The first indent alone may be negative, which gives a hanging indent; the other
        // distances are raised to zero.
        case 'i': if (auto v = item_number(value)) s.first_indent = *v; break;
        case 'l': if (auto v = item_number(value)) s.left_indent = std::max(*v, 0.0); break;
        case 'r': if (auto v = item_number(value)) s.right_indent = std::max(*v, 0.0); break;
        case 'b': if (auto v = item_number(value)) s.space_before = std::max(*v, 0.0); break;
        case 'a': if (auto v = item_number(value)) s.space_after = std::max(*v, 0.0); break;
        case 'q':
          // Zero means that the alignment follows the attachment point. An unknown value changes
          // nothing.
          if (value.empty() || value == "*") s.align = 0;
          else if (value == "l") s.align = 1;
          else if (value == "c") s.align = 2;
          else if (value == "r") s.align = 3;
          else if (value == "j") s.align = 4;
          else if (value == "d") s.align = 5;
          break;
        case 't':
          // A new list replaces the inherited one; a bare "t", "t*" or "tz" just empties it.
          s.tabs.clear();
          if (!value.empty() && value != "*" && value != "z") read_tab_item(value, s.tabs);
          tab_mode = true;
          break;
        default:
          break;
      }
    }
    if (comma == std::string_view::npos) break;
    arg.remove_prefix(comma + 1);
  }
}

// Gives one index entry and one break flag per paragraph. The index is written when the paragraph
// ends, so a paragraph code applies to the whole paragraph around it and the last one in it wins.
ParagraphScan scan_paragraph_settings(std::string_view text) {
  const std::string decoded = dxf::decode_dxf_escapes(std::string(text));
  ParagraphScan scan;
  scan.settings.emplace_back();
  std::size_t current = 0;
  dxf::MtextTokenReader reader{decoded, 0, true};
  auto end_paragraph = [&](std::uint8_t flag) {
    scan.index.push_back(current);
    scan.column_break.push_back(flag);
  };
  while (auto token = dxf::next_mtext_token(reader)) {
    switch (token->kind) {
      case dxf::MtextTokenKind::Char:
      case dxf::MtextTokenKind::Escaped:
        if (token->character == '\n') end_paragraph(0);
        break;
      case dxf::MtextTokenKind::Code:
        // Both codes end the paragraph; N also flags that the next one should start a new column.
        if (token->character == 'P') end_paragraph(0);
        if (token->character == 'N') end_paragraph(1);
        break;
      case dxf::MtextTokenKind::CodeWithArgument:
        // Each code works on a copy of the settings in force, so later paragraphs inherit them
        // while earlier ones keep theirs. At the limit, further codes are ignored.
        if (token->character == 'p' && scan.settings.size() < kMaxSettings) {
          ParagraphSettings copy = scan.settings[current];
          apply_paragraph_code(copy, token->argument);
          scan.settings.push_back(std::move(copy));
          current = scan.settings.size() - 1;
        }
        break;
      default:
        break;
    }
  }
  // The last paragraph has no terminator, so it is closed here and the index is never empty.
  end_paragraph(0);
  return scan;
}

namespace detail {

namespace {

// The x is counted from the left edge of the column before alignment. The gaps before a piece tell
// how many shares of the justification space it is moved by.
struct LinePiece {
  TextPiece piece;
  double x = 0.0;
  std::size_t gaps_before = 0;
  PieceMeasure measure;  // taken while filling the line
};

// The end x is where the last piece stops, so a trailing space is not counted. The height is that
// of the tallest piece format, and gaps counts the spaces that can be stretched.
struct WrapLine {
  std::vector<LinePiece> pieces;
  std::string text;
  double end_x = 0.0;
  double height = 0.0;
  std::size_t gaps = 0;
  std::size_t paragraph = 0;
  bool ends_paragraph = false;
};

// Either a single TAB with no pieces, or a stretch of pieces without any TAB.
struct Segment {
  bool tab = false;
  std::vector<TextPiece> pieces;
};

// Cuts a word's pieces at every TAB inside its text pieces.
std::vector<Segment> cut_at_tabs(const std::vector<TextPiece>& pieces) {
  std::vector<Segment> out;
  Segment text_segment;
  auto flush = [&]() {
    if (!text_segment.pieces.empty()) out.push_back(std::move(text_segment));
    // The moved-from segment is replaced by a fresh one before it is filled again.
    text_segment = Segment{};
  };
  for (const auto& piece : pieces) {
    const auto* run = std::get_if<Text>(&piece);
    if (run == nullptr || run->text.find('\t') == std::string::npos) {
      text_segment.pieces.push_back(piece);
      continue;
    }
    std::string_view rest = run->text;
    while (true) {
      const std::size_t tab = rest.find('\t');
      const std::string_view before = rest.substr(0, tab);
      // Empty stretches are left out: "a\tb" gives text, tab, text, while two TABs in a row give
      // two tab segments.
      if (!before.empty()) text_segment.pieces.push_back(Text{std::string(before), run->format});
      if (tab == std::string_view::npos) break;
      flush();
      out.push_back(Segment{true, {}});
      rest.remove_prefix(tab + 1);
    }
  }
  flush();
  return out;
}

}  // namespace

// Works in three stages: tokens are filled into lines with x positions, the lines get columns and
// baselines, and the pieces are then aligned and placed. Settings and tokens come from two
// separate readings of the text and are matched by paragraph number alone.
TextLayout wrap_text_lines(std::string_view text, const TextLayoutParams& given, const FormatEntry& start) {
  const TextLayoutParams params = sanitize_layout_params(given);
  const ParagraphScan scan = scan_paragraph_settings(text);
  const ParsedText parsed = parse_inline_format(text, start);
  const FormatTable& formats = parsed.formats;
  auto fmt = [&](std::size_t i) -> const FormatEntry& { return format_or_start(formats, i); };
  auto settings_of = [&](std::size_t p) -> const ParagraphSettings& {
    // A paragraph number past the scan takes the settings of the last one.
    std::size_t idx = scan.index.empty() ? 0 : (p < scan.index.size() ? scan.index[p] : scan.index.back());
    if (idx >= scan.settings.size()) idx = 0;
    return scan.settings[idx];
  };
  const double h0 = start.height;
  const double box = params.box_width;

  std::vector<WrapLine> lines;
  WrapLine line;
  std::size_t paragraph = 0;
  double x = std::max(settings_of(0).left_indent + settings_of(0).first_indent, 0.0);
  // A space is held back until a word follows on the same line, so spaces at a line's end or start
  // add neither width nor a gap.
  bool pending = false;
  std::size_t pending_format = 0;

  auto finish = [&](bool ends_paragraph) {
    line.ends_paragraph = ends_paragraph;
    line.paragraph = paragraph;
    lines.push_back(std::move(line));
    line = WrapLine{};
  };
  auto available = [&]() { return std::max(box - settings_of(paragraph).right_indent, 0.0); };

  // Index 0 marks the start of a word, the one place where a held space may be inserted. Later
  // segments and parts join on directly.
  auto add_segment_to_line = [&](std::size_t index, const std::vector<TextPiece>& pieces,
                                 const std::vector<PieceMeasure>& measures, double w) {
    double sp = 0.0;
    if (index == 0 && pending) {
      const FormatEntry& f = fmt(pending_format);
      sp = space_width(f.font, f.height, f.width_factor);
    }
    // A line without pieces accepts the segment whatever its width; otherwise a word too wide for
    // the box would leave an empty line behind. The small tolerance keeps rounding from wrapping
    // an exact fit.
    if (box > 0.0 && !line.pieces.empty() && x + sp + w > available() + 1e-9) {
      finish(false);
      // A wrapped line starts at the left indent without the first indent, and the held space is
      // dropped.
      x = std::max(settings_of(paragraph).left_indent, 0.0);
    } else if (index == 0 && (pending || !line.pieces.empty())) {
      x += sp;
      if (pending) {
        line.text.push_back(' ');
        ++line.gaps;
      }
    }
    pending = false;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      const TextPiece& piece = pieces[k];
      const FormatEntry& f = fmt(piece_format(piece));
      // The gap was counted above, so the first piece after a line's first space already has one
      // gap before it.
      line.pieces.push_back({piece, x, line.gaps, measures[k]});
      x += measures[k].width;
      line.height = std::max(line.height, f.height);
      append_piece_text(piece, line.text);
    }
    line.end_x = x;
  };
  std::vector<std::vector<PieceMeasure>> segment_measures;
  std::vector<double> segment_widths;
  std::vector<PieceMeasure> part_measures;

  // Takes the width of the text after the tab, because stops of kinds 1 to 3 place that text by
  // its width.
  auto add_tab_segment = [&](double next_width) {
    const ParagraphSettings& s = settings_of(paragraph);
    const TabStop* found = nullptr;
    for (const auto& t : s.tabs) {
      if (t.position > x + 1e-9) {
        found = &t;
        break;
      }
    }
    TabStop target;
    // Left of the left indent, the indent itself acts as a stop unless a set stop comes sooner.
    if (s.left_indent > x + 1e-9) {
      target = {s.left_indent, 0};
      if (found != nullptr && found->position <= s.left_indent) target = *found;
    } else if (found != nullptr) {
      target = *found;
    } else {
      // Without a set stop ahead, stops repeat every four start heights: with height 2.5 and x at
      // 12 the step is 10 and the target 20.
      const double d = 4.0 * h0;
      target = {(std::floor((x + 1e-9) / d) + 1.0) * d, 0};
    }
    double position = target.position;
    // The text ends at the stop for kinds 2 and 3 and is centred on it for kind 1: stop 30 and
    // width 8 give 22 and 26. It never moves back over text already placed.
    if (target.kind == 2 || target.kind == 3) position = std::max(target.position - next_width, x);
    if (target.kind == 1) position = std::max(target.position - next_width / 2.0, x);
    // A stop beyond the right edge wraps the line, and the tab is then spent: the text starts at
    // the left indent.
    if (box > 0.0 && position > available() + 1e-9 && !line.pieces.empty()) {
      finish(false);
      x = std::max(s.left_indent, 0.0);
    } else {
      x = position;
      // The tab shows as a space in the line text but is not counted as a gap, so justifying does
      // not stretch it.
      line.text.push_back(' ');
    }
  };

  for (const auto& token : parsed.tokens) {
    if (const auto* sp = std::get_if<Space>(&token)) {
      if (!line.pieces.empty() || pending) {
        pending = true;
        // Several spaces in a row leave one held space, in the format of the last.
        pending_format = sp->format;
      }
    } else if (const auto* br = std::get_if<Break>(&token)) {
      // An empty line has no piece to give it a height, so the break's format does.
      if (line.pieces.empty()) line.height = fmt(br->format).height;
      finish(true);
      // Must follow finish, which stamps the line with the number of the paragraph just ended.
      ++paragraph;
      const ParagraphSettings& s = settings_of(paragraph);
      x = std::max(s.left_indent + s.first_indent, 0.0);
      pending = false;
    } else {
      const auto segments = cut_at_tabs(std::get<Word>(token).pieces);
      // Only ever grows, so the inner vectors are reused from word to word.
      segment_measures.resize(std::max(segment_measures.size(), segments.size()));
      // All segments are measured before any is placed, since a tab needs the width of the segment
      // after it.
      segment_widths.assign(segments.size(), 0.0);
      for (std::size_t i = 0; i < segments.size(); ++i)
        if (!segments[i].tab) segment_widths[i] = measure_pieces(segments[i].pieces, formats, segment_measures[i]);
      for (std::size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].tab) {
          double next = 0.0;
          if (i + 1 < segments.size() && !segments[i + 1].tab) next = segment_widths[i + 1];
          add_tab_segment(next);
          // A space held before a tab is swallowed by it.
          pending = false;
          continue;
        }
        const auto& pieces = segments[i].pieces;
        bool split = false;
        if (box > 0.0) {
          const double a = available();
          // The x the segment would start at on a line of its own. Only a word too wide even there
          // is split; others wrap whole.
          const double r = line.pieces.empty() ? x : std::max(settings_of(paragraph).left_indent, 0.0);
          split = segment_widths[i] > a - r + 1e-9;
        }
        if (split) {
          const auto parts = split_thai_words(pieces);
          for (std::size_t k = 0; k < parts.size(); ++k) {
            const double part_width = measure_pieces(parts[k], formats, part_measures);
            // Parts after the first pass at least 1, so they count as the continuation of a word.
            add_segment_to_line(k == 0 ? i : std::max<std::size_t>(i, 1), parts[k], part_measures,
                                part_width);
          }
        } else {
          add_segment_to_line(i, pieces, segment_measures[i], segment_widths[i]);
        }
      }
    }
  }
  if (line.pieces.empty()) line.height = fmt(last_token_format(parsed)).height;
  // Runs even for empty text, so there is always at least one line.
  finish(true);

  // Columns and baselines.
  const double factor = params.line_spacing_factor;
  const bool active = box > 0.0 && params.columns.has_value();
  std::size_t max_columns = 1;
  if (active) {
    // Kind 1 opens columns as they are needed up to the cap; other kinds use the given count, at
    // least one.
    max_columns = params.columns->kind == 1 ? kMaxColumns : std::min(std::max<std::size_t>(params.columns->count, 1), kMaxColumns);
  }
  // Zero stands for no limit. Columns past the end of the height list share its last height.
  auto limit = [&](std::size_t k) {
    if (!active) return 0.0;
    const auto& c = *params.columns;
    const double v = c.heights.empty() ? c.default_height : (k < c.heights.size() ? c.heights[k] : c.heights.back());
    return std::isfinite(v) && v > 0.0 ? v : 0.0;
  };
  std::vector<double> baselines(lines.size());
  std::vector<std::size_t> column_of(lines.size());
  std::vector<double> used;
  std::size_t column = 0;
  double y = 0.0;
  std::uint8_t pending_break = 0;
  // Here y grows downwards from the top of the column and is negated when stored as a baseline.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const WrapLine& l = lines[i];
    const double own = l.height > 0.0 ? l.height : h0;
    if (i == 0) {
      y = own;
      used.push_back(0.0);
    } else {
      const double h = params.exact_line_spacing == 0 ? own : h0;
      const double before =
          l.paragraph != lines[i - 1].paragraph ? settings_of(l.paragraph).space_before * h0 : 0.0;
      const double lk = limit(column);
      // With height 3, factor 1 and no space before, the step is 5.
      const double step = (5.0 / 3.0) * h * factor + before;
      // The last column has nowhere to pass lines on to, so it runs past its limit and ignores
      // column breaks.
      if (column + 1 < max_columns && (pending_break != 0 || (lk > 0.0 && y + step > lk + 1e-9))) {
        ++column;
        used.push_back(0.0);
        // The first line of a column sits its own height below the top, without the space before
        // its paragraph.
        y = own;
      } else {
        y += step;
      }
    }
    baselines[i] = -y;
    column_of[i] = column;
    used[column] = y;
    pending_break = 0;
    if (l.ends_paragraph) {
      // Added after the used height was stored, so space after a closing paragraph does not make
      // the column taller.
      y += settings_of(l.paragraph).space_after * h0;
      const std::size_t p = l.paragraph;
      pending_break = p < scan.column_break.size() ? scan.column_break[p] : 0;
    }
  }
  // With a fixed count, empty columns still take up room in the frame; otherwise only the columns
  // in use do.
  const std::size_t frame_columns = active && params.columns->kind != 1 ? max_columns : used.size();
  double total = 0.0;
  for (double u : used) total = std::max(total, u);
  if (active)
    for (std::size_t k = 0; k < frame_columns; ++k) total = std::max(total, limit(k));

  double c_width = box;
  // Without a box, the widest line and its right indent set the column width.
  if (box <= 0.0) {
    c_width = 0.0;
    for (const auto& l : lines) c_width = std::max(c_width, l.end_x + settings_of(l.paragraph).right_indent);
  }
  const double gutter = active && std::isfinite(params.columns->gutter) && params.columns->gutter > 0.0
                            ? params.columns->gutter
                            : 0.0;
  const double n_frames = static_cast<double>(frame_columns);
  const double frame_width = c_width * n_frames + gutter * (n_frames - 1.0);
  // Attachment points are numbered row by row from 1, so 5 gives row 1 and column 1, the centre.
  const int row = (params.attachment - 1) / 3;
  const int col = (params.attachment - 1) % 3;
  const double v_offset = row == 0 ? 0.0 : row == 1 ? total / 2.0 : total;
  const double x_offset = col == 0 ? 0.0 : col == 1 ? -frame_width / 2.0 : -frame_width;
  const bool reversed = active && params.columns->reversed == 1;
  // Reversed columns are mirrored within the frame: of three, column 0 takes slot 2.
  auto slot = [&](std::size_t k) -> double {
    if (!reversed) return static_cast<double>(k);
    return frame_columns - 1 >= k ? static_cast<double>(frame_columns - 1 - k) : 0.0;
  };

  TextLayout layout;
  layout.line_texts = collect_line_texts(lines);
  std::uint64_t budget = kLayoutPointBudget;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const WrapLine& l = lines[i];
    const ParagraphSettings& s = settings_of(l.paragraph);
    std::uint8_t align = s.align;
    if (align == 0) align = static_cast<std::uint8_t>(col + 1);
    // Negative for a line wider than its column; centred text then sticks out on both sides and
    // right-aligned text on the left.
    const double free_space = c_width - s.right_indent - l.end_x;
    double dx = 0.0;
    double extra = 0.0;
    if (box > 0.0 && free_space > 0.0 && l.gaps > 0) {
      if (align == 2) dx = free_space / 2.0;
      if (align == 3) dx = free_space;
      // A free space of 6 over 3 gaps widens each by 2. Alignment 4 leaves a paragraph's last line
      // alone, while 5 stretches that one too.
      if (align == 4 && !l.ends_paragraph) extra = free_space / static_cast<double>(l.gaps);
      if (align == 5) extra = free_space / static_cast<double>(l.gaps);
    } else {
      if (align == 2) dx = free_space / 2.0;
      if (align == 3) dx = free_space;
    }
    const double column_x = (c_width + gutter) * slot(column_of[i]) + x_offset;
    for (const auto& p : l.pieces) {
      if (budget == 0) {
        layout.truncated = true;
        continue;
      }
      const FormatEntry& f = fmt(piece_format(p.piece));
      TextGeometry g = layout_measured_piece(p.piece, f, p.x, p.measure);
      const std::uint64_t n = geometry_points(g);
      // A piece costs twice its points. The first that does not fit empties the budget, so all
      // later pieces are dropped as well, while line texts, frames and bounds stay complete.
      if (budget < 2 * n) {
        layout.truncated = true;
        budget = 0;
        continue;
      }
      budget -= 2 * n;
      place_glyph_run(g, {column_x + dx + extra * static_cast<double>(p.gaps_before), baselines[i] + v_offset},
                      params.rotation, params.insertion);
      merge_fragment(layout.fragments, std::move(g), f.color);
    }
  }
  flatten_fragments(layout);
  // One box per frame column, as tall as its lines or its height limit.
  auto column_boxes = [&]() {
    std::vector<Box2> boxes;
    for (std::size_t k = 0; k < frame_columns; ++k) {
      const double left = (c_width + gutter) * slot(k) + x_offset;
      const double hk = std::max(k < used.size() ? used[k] : 0.0, limit(k));
      boxes.push_back(
          rotated_box(left, v_offset - hk, left + c_width, v_offset, params.rotation, params.insertion));
    }
    return boxes;
  };
  // Without active columns there is one column, and so one frame.
  layout.frames = column_boxes();
  layout.bounds =
      rotated_box(x_offset, v_offset - total, x_offset + frame_width, v_offset, params.rotation, params.insertion);
  return layout;
}

}  // namespace detail

}  // namespace vorn::fonts
