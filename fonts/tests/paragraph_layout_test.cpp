#include "vorn/fonts/paragraph_layout.h"

#include <gtest/gtest.h>

#include <optional>

#include "vorn/fonts/stroke_font.h"
#include "vorn/fonts/text_layout.h"
#include "vorn/fonts/text_line.h"

namespace vorn::fonts {
namespace {

TextLayoutParams base() {
  TextLayoutParams p;
  p.font = StyleFont::stroke();
  p.height = 1.0;
  return p;
}

// Left x of the ink of the layout's glyphs that lie right of x0 on the first line.
double first_x_of_piece(const TextLayout& l, std::size_t fragment_polyline) {
  return l.polylines.at(fragment_polyline).front().x;
}

TEST(ParagraphCodes, ItemsAndTabs) {
  ParagraphSettings s;
  apply_paragraph_code(s, "xi-1,l2,r*,b1,a2,qj,t4,c8,r12,d16");
  EXPECT_EQ(s.first_indent, -1);
  EXPECT_EQ(s.left_indent, 2);
  EXPECT_EQ(s.right_indent, 0);
  EXPECT_EQ(s.space_before, 1);
  EXPECT_EQ(s.space_after, 2);
  EXPECT_EQ(s.align, 4);
  EXPECT_EQ(s.tabs, (std::vector<TabStop>{{4, 0}, {8, 1}, {12, 2}, {16, 3}}));
  apply_paragraph_code(s, "l-5,q*,t,i20000");
  EXPECT_EQ(s.left_indent, 0);
  EXPECT_EQ(s.align, 0);
  EXPECT_TRUE(s.tabs.empty());
  EXPECT_EQ(s.first_indent, -1);
  ParagraphSettings many;
  std::string arg = "t0";
  for (int i = 1; i < 80; ++i) arg += "," + std::to_string(i);
  apply_paragraph_code(many, arg);
  EXPECT_EQ(many.tabs.size(), 64u);
}

// One item at a time from default settings, each with a value that tells the
// rules apart: limits at both sides, negative values, stops out of order.
TEST(ParagraphCodes, ItemTable) {
  auto tabs = [](std::vector<TabStop> t) {
    ParagraphSettings s;
    s.tabs = std::move(t);
    return s;
  };
  auto with = [](auto set) {
    ParagraphSettings s;
    set(s);
    return s;
  };
  const std::pair<const char*, ParagraphSettings> cases[] = {
      // The whole argument is trimmed before its leading "x" is skipped.
      {"  xi2,l3 ", with([](ParagraphSettings& s) { s.first_indent = 2; s.left_indent = 3; })},
      {"i10000", with([](ParagraphSettings& s) { s.first_indent = 10000; })},
      {"i-10000", with([](ParagraphSettings& s) { s.first_indent = -10000; })},
      {"i10000.5", ParagraphSettings{}},
      {"b-2", ParagraphSettings{}},
      {"a-3", ParagraphSettings{}},
      {"b1.5,a2.5", with([](ParagraphSettings& s) { s.space_before = 1.5; s.space_after = 2.5; })},
      {"r-1", ParagraphSettings{}},
      {"ql", with([](ParagraphSettings& s) { s.align = 1; })},
      {"qc", with([](ParagraphSettings& s) { s.align = 2; })},
      {"qr", with([](ParagraphSettings& s) { s.align = 3; })},
      {"qd", with([](ParagraphSettings& s) { s.align = 5; })},
      {"t0", tabs({{0, 0}})},
      {"t-1", ParagraphSettings{}},
      {"t8,c2,r5,4", tabs({{2, 1}, {4, 0}, {5, 2}, {8, 0}})},
      {"t3,3", tabs({{3, 0}, {3, 0}})},
      // A bare number may start with a point; any other letter ends tab mode,
      // so a number after it is no stop.
      {"t1,.5", tabs({{0.5, 0}, {1, 0}})},
      {"t4,i2,5", with([](ParagraphSettings& s) { s.tabs = {{4, 0}}; s.first_indent = 2; })},
  };
  for (const auto& [argument, want] : cases) {
    SCOPED_TRACE(argument);
    ParagraphSettings s;
    apply_paragraph_code(s, argument);
    EXPECT_EQ(s, want);
  }
}

TEST(ParagraphCodes, ScanRecordsSettingsPerParagraph) {
  const ParagraphScan scan = scan_paragraph_settings("\\pxl2;A\\PB\\NC\\pxl0;D");
  EXPECT_EQ(scan.settings.size(), 3u);
  EXPECT_EQ(scan.index, (std::vector<std::size_t>{1, 1, 2}));
  EXPECT_EQ(scan.column_break, (std::vector<std::uint8_t>{0, 1, 0}));
}

// The paragraph path spends the same point budget: "8" is one stroke of 16
// points, so a word of 90 of them costs 2,880 units of the 8,000,000; once a
// word does not fit, it and every later piece are left out.
TEST(ParagraphLayout, PointBudgetTruncatesLongTexts) {
  const std::string word(90, '8');
  auto text_of = [&](int words) {
    std::string text = "\\pxi0;";
    for (int i = 0; i < words; ++i) text += word + " ";
    return text;
  };
  const TextLayout within = layout_text(text_of(2700), base());  // 7,776,000 units
  EXPECT_FALSE(within.truncated);
  // A last short word would fit in what is left, but nothing is placed after
  // the first piece that did not fit.
  const TextLayout over = layout_text(text_of(2800) + "8", base());  // 8,064,032 units
  EXPECT_TRUE(over.truncated);
  ASSERT_EQ(over.fragments.size(), 1u);
  EXPECT_EQ(over.fragments[0].geometry.polylines.size(), 2777u * 90u);
}

TEST(ParagraphLayout, DefaultTabsAndTabStops) {
  const TextLayout a = layout_text("A\tB", base());
  EXPECT_EQ(a.line_texts, (std::vector<std::string>{"A B"}));
  // B's first stroke starts at the default tab 4 x H0.
  EXPECT_NEAR(first_x_of_piece(a, 2), 4.0, 1e-12);
  const TextLayout far = layout_text("AAAAA\tB", base());
  EXPECT_NEAR(far.polylines[far.polylines.size() - 2].front().x, 8.0, 1e-12);  // B's first stroke
  const TextLayout stops = layout_text("\\pxt10,r20;A\t1\t22", base());
  const double one_start = stops.polylines.at(2).front().x;
  EXPECT_NEAR(one_start, 10.0 + 1.0 / 6.0, 1e-12);  // the "1" glyph starts one grid unit in
  const double w22 = measure_stroke_text("22", 1.0, 1.0);
  double max_x = -1e300;
  for (std::size_t i = 3; i < stops.polylines.size(); ++i)
    for (const auto& p : stops.polylines[i]) max_x = std::max(max_x, p.x);
  EXPECT_NEAR(max_x, 20.0, 1e-9);
  EXPECT_GT(w22, 0);
  // On a first line pulled left of the left indent, a tab goes to the left
  // indent, unless a tab stop comes first.
  EXPECT_NEAR(first_x_of_piece(layout_text("\\pxl3,i-3;A\tB", base()), 2), 3.0, 1e-12);
  EXPECT_NEAR(first_x_of_piece(layout_text("\\pxl3,i-3,t2;A\tB", base()), 2), 2.0, 1e-12);
  // A stop must lie beyond the current x: at the start of a line a stop at 0 is passed over.
  EXPECT_NEAR(first_x_of_piece(layout_text("\\pxt0,5;\tB", base()), 0), 5.0, 1e-12);
  // A right stop at the left indent itself is the target with its kind: "22" ends at 3.
  {
    const TextLayout at_indent = layout_text("\\pxl3,i-3,tr3;A\t22", base());
    double end = -1e300;
    for (std::size_t i = 2; i < at_indent.polylines.size(); ++i)
      for (const auto& q : at_indent.polylines[i]) end = std::max(end, q.x);
    EXPECT_NEAR(end, 3.0, 1e-9);
  }
  // A centre stop centres the following text on it; a decimal stop ends it there.
  const std::pair<const char*, double> ends[] = {{"\\pxtc10;A\t22", 10.0 + w22 / 2}, {"\\pxtd20;A\t22", 20.0}};
  for (const auto& [text, right] : ends) {
    SCOPED_TRACE(text);
    const TextLayout l = layout_text(text, base());
    double end = -1e300;
    for (std::size_t i = 2; i < l.polylines.size(); ++i)
      for (const auto& p : l.polylines[i]) end = std::max(end, p.x);
    EXPECT_NEAR(end, right, 1e-9);
  }
}

TEST(ParagraphLayout, IndentsAndJustification) {
  TextLayoutParams p = base();
  p.box_width = 6.0;
  const TextLayout l = layout_text("\\pxl2,i-1;AA AA AA", p);
  ASSERT_GE(l.line_texts.size(), 2u);
  EXPECT_NEAR(l.polylines.front().front().x, 1.0, 1e-12);
  // The lines after the first start at the left indent.
  double later_left = 1e300;
  for (const auto& line : l.polylines)
    if (line.front().y < -1.5) later_left = std::min(later_left, line.front().x);
  EXPECT_NEAR(later_left, 2.0, 1e-12);
  // Every paragraph's first line takes the first indent, not only the text's first line.
  const TextLayout second = layout_text("\\pxl2,i-1;A\\PB", base());
  EXPECT_NEAR(first_x_of_piece(second, 2), 1.0, 1e-12);  // B's first stroke, after the two of "A"
  // A space at the start of a line is dropped: "A" starts at 0.
  const TextLayout leading = layout_text("\\pxi0; A", base());
  EXPECT_EQ(leading.line_texts, (std::vector<std::string>{"A"}));
  EXPECT_NEAR(leading.polylines.front().front().x, 0.0, 1e-12);
  const TextLayout first_only = layout_text("\\pxi-5;A", base());
  EXPECT_NEAR(first_only.polylines.front().front().x, 0.0, 1e-12);

  const TextLayout justified = layout_text("\\pxqj;AA AA AA AA AA AA", p);
  ASSERT_GE(justified.line_texts.size(), 3u);
  double line0_right = -1e300;
  for (const auto& line : justified.polylines)
    if (line.front().y > -1.0 - 1e-9 && line.front().y < 1e-9)
      for (const auto& q : line) line0_right = std::max(line0_right, q.x);
  EXPECT_NEAR(line0_right, 6.0 - 1.6 / 6.0 * 0.0 - 0.0, 0.3);  // ink ends at the box edge (within the glyph gap)
  // Two words a line, three lines: the last line (baseline -1 - 2 x 5/3) stays left-aligned when
  // justified and is stretched to the box when distributed.
  auto last_line_right = [](const TextLayout& layout) {
    double right = -1e300;
    for (const auto& line : layout.polylines)
      if (line.front().y > -4.34 && line.front().y < -3.3)
        for (const auto& q : line) right = std::max(right, q.x);
    return right;
  };
  const double two_words = 2 * measure_stroke_text("AA", 1.0, 1.0) + space_width(StyleFont::stroke(), 1.0, 1.0);
  EXPECT_NEAR(last_line_right(justified), two_words, 1e-9);
  EXPECT_NEAR(last_line_right(layout_text("\\pxqd;AA AA AA AA AA AA", p)), 6.0, 1e-9);
}

TEST(ParagraphLayout, ColumnsAndBreaks) {
  TextLayoutParams p = base();
  p.box_width = 3.0;
  p.columns = ColumnSpec{{3.0}, 2, 1.0, 0.0, 0, 0};
  const TextLayout l = layout_text("A\\PB\\PC\\PD", p);
  ASSERT_EQ(l.frames.size(), 2u);
  // The third line would sit at 1 + 5/3 x 2 = 4.33 > 3, so C opens column 1.
  auto right_end = [](const TextLayout& layout) {
    double x = -1e300;
    for (const auto& line : layout.polylines)
      for (const auto& pt : line) x = std::max(x, pt.x);
    return x;
  };
  EXPECT_GT(right_end(l), 4.0);
  EXPECT_LT(right_end(layout_text("A\\PB", p)), 3.0);  // B at 1 + 5/3 = 2.67 still fits column 0
  EXPECT_EQ(l.line_texts, (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_NEAR(l.frames[1].min_x, 4.0, 1e-12);
  const TextLayout forced = layout_text("A\\NB", p);
  EXPECT_NEAR(forced.polylines.back().front().x, 4.0 + 0.0, 1.0);
  p.columns->reversed = 1;
  const TextLayout reversed = layout_text("A\\NB", p);
  EXPECT_NEAR(reversed.frames[0].min_x, 4.0, 1e-12);
  EXPECT_NEAR(reversed.frames[1].min_x, 0.0, 1e-12);
  TextLayoutParams many = base();
  many.box_width = 3.0;
  many.columns = ColumnSpec{{3.0}, 1, 0.0, 0.0, 1, 0};
  std::string text = "A";
  for (int i = 0; i < 9; ++i) text += "\\PA";
  EXPECT_GT(layout_text(text, many).frames.size(), 3u);
}

// A column frame taller than its lines sets the layout's height: the bounds
// reach the frame's foot, and a bottom attachment lifts the text by the frame.
TEST(ParagraphLayout, ColumnHeightSetsTheLayoutHeight) {
  TextLayoutParams p = base();
  p.box_width = 3.0;
  p.columns = ColumnSpec{{3.0}, 1, 0.0, 0.0, 0, 0};
  const TextLayout top = layout_text("A", p);
  EXPECT_NEAR(top.bounds.max_y, 0.0, 1e-12);
  EXPECT_NEAR(top.bounds.min_y, -3.0, 1e-12);
  p.attachment = 7;
  const TextLayout bottom = layout_text("A", p);
  EXPECT_NEAR(bottom.bounds.min_y, 0.0, 1e-12);
  EXPECT_NEAR(bottom.bounds.max_y, 3.0, 1e-12);
  // The line's baseline stays one text height under the frame's top.
  ASSERT_FALSE(bottom.polylines.empty());
  double low = 1e300;
  for (const auto& line : bottom.polylines)
    for (const auto& pt : line) low = std::min(low, pt.y);
  EXPECT_NEAR(low, 2.0, 1e-9);
}

TEST(ParagraphLayout, SpaceBeforeAndAfter) {
  const TextLayout plain = layout_text("A\\PB", base());
  const TextLayout spaced = layout_text("A\\P\\pxb1,a2;B\\PC", base());
  const double plain_height = plain.bounds.max_y - plain.bounds.min_y;
  const double spaced_height = spaced.bounds.max_y - spaced.bounds.min_y;
  EXPECT_NEAR(spaced_height - plain_height, 1.0 + 2.0 + 5.0 / 3.0 + 1.0, 1e-9);
  // Both are multiples of the base height: at 2.5 every distance grows 2.5 times.
  for (const double h0 : {2.5, 0.5}) {
    SCOPED_TRACE(h0);
    TextLayoutParams p = base();
    p.height = h0;
    const TextLayout a = layout_text("A\\PB", p);
    const TextLayout b = layout_text("A\\P\\pxb1,a2;B\\PC", p);
    EXPECT_NEAR((b.bounds.max_y - b.bounds.min_y) - (a.bounds.max_y - a.bounds.min_y),
                h0 * (1.0 + 2.0 + 5.0 / 3.0 + 1.0), 1e-9);
  }
}

// Space before is added between paragraphs only, not between the wrapped
// lines of one paragraph: "AA AA" in a box 2 wide is two lines, the second a
// plain pitch of 5/3 below the first.
TEST(ParagraphLayout, SpaceBeforeOnlyBetweenParagraphs) {
  TextLayoutParams p = base();
  p.box_width = 2.0;
  const TextLayout l = layout_text("\\pxb1;AA AA", p);
  ASSERT_EQ(l.line_texts.size(), 2u);
  EXPECT_NEAR(l.bounds.min_y, -(1.0 + 5.0 / 3.0), 1e-9);
}

// A line with no pieces takes the height of its break's format: the empty first
// line of height 3 puts the baseline of "A" at -(3 + 5/3).
TEST(ParagraphLayout, EmptyLineTakesTheHeightOfItsBreak) {
  const TextLayout l = layout_text("\\pxi0;{\\H3x;\\P}A", base());
  ASSERT_EQ(l.line_texts, (std::vector<std::string>{"", "A"}));
  EXPECT_NEAR(l.bounds.min_y, -(3.0 + 5.0 / 3.0), 1e-9);
}

// A column count of 0 counts as one column: one frame the box wide, and a
// column break has no column to go to.
TEST(ParagraphLayout, ZeroColumnCountIsOneColumn) {
  TextLayoutParams p = base();
  p.box_width = 3.0;
  p.columns = ColumnSpec{{3.0}, 0, 1.0, 0.0, 0, 0};
  const TextLayout l = layout_text("A\\NB", p);
  ASSERT_EQ(l.frames.size(), 1u);
  EXPECT_NEAR(l.bounds.min_x, 0.0, 1e-12);
  EXPECT_NEAR(l.bounds.max_x, 3.0, 1e-12);
  EXPECT_NEAR(l.bounds.min_y, -3.0, 1e-12);
  EXPECT_LT(l.polylines.back().front().x, 3.0);  // B stays in the only column
}

// Where the frame and the lines go, by attachment, gutter, per-column heights,
// right indent and alignment. "A" is 4/6 wide at height 1.
TEST(ParagraphLayout, FramePlacementAndLineAlignment) {
  const double wa = measure_stroke_text("A", 1.0, 1.0);
  const double sp = space_width(StyleFont::stroke(), 1.0, 1.0);
  auto ink = [](const TextLayout& l) {
    double lo = 1e300, hi = -1e300;
    for (const auto& line : l.polylines)
      for (const auto& q : line) {
        lo = std::min(lo, q.x);
        hi = std::max(hi, q.x);
      }
    return std::pair{lo, hi};
  };
  struct Case {
    const char* name;
    const char* text;
    double box;
    std::optional<ColumnSpec> columns;
    std::uint8_t attachment;
    Box2 bounds;
    double ink_lo, ink_hi;
  };
  const Case cases[] = {
      // Two columns 3 wide with a gutter of 1.5: the frame is 7.5 wide.
      {"gutter", "A\\NA", 3.0, ColumnSpec{{3.0}, 2, 1.5, 0.0, 0, 0}, 1, {0.0, -3.0, 7.5, 0.0}, 0.0, 4.5 + wa},
      // Column heights 3 then 6: the second frame column sets the frame height.
      {"heights", "A\\NA", 3.0, ColumnSpec{{3.0, 6.0}, 2, 0.0, 0.0, 0, 0}, 1, {0.0, -6.0, 6.0, 0.0}, 0.0, 3.0 + wa},
      // Middle left: the frame is centred vertically on the insertion point.
      {"middle left", "A\\NA", 3.0, ColumnSpec{{3.0, 6.0}, 2, 0.0, 0.0, 0, 0}, 4, {0.0, -3.0, 6.0, 3.0}, 0.0, 3.0 + wa},
      // Top centre: centred horizontally, and the unaligned line centred in its column.
      {"top centre", "\\pxi0;A", 5.0, std::nullopt, 2, {-2.5, -1.0, 2.5, 0.0}, -wa / 2, wa / 2},
      // Top right: the unaligned line is right-aligned in its column.
      {"top right", "\\pxi0;A", 5.0, std::nullopt, 3, {-5.0, -1.0, 0.0, 0.0}, -wa, 0.0},
      // Centred with a gap on the line: the free space is split on both sides.
      {"centred", "\\pxqc;A A", 5.0, std::nullopt, 1, {0.0, -1.0, 5.0, 0.0}, (5.0 - 2 * wa - sp) / 2,
       (5.0 + 2 * wa + sp) / 2},
      // A right indent narrows the available width, so the second word wraps.
      {"right indent", "\\pxr3;A AAA", 5.0, std::nullopt, 1, {0.0, -1.0 - 5.0 / 3.0, 5.0, 0.0}, 0.0,
       measure_stroke_text("AAA", 1.0, 1.0)},
      // Without a box the column is as wide as the widest line plus its right indent.
      {"indent without box", "\\pxr2;A", 0.0, std::nullopt, 3, {-(wa + 2.0), -1.0, 0.0, 0.0}, -(wa + 2.0), -2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextLayoutParams p = base();
    p.box_width = c.box;
    p.columns = c.columns;
    p.attachment = c.attachment;
    const TextLayout l = layout_text(c.text, p);
    EXPECT_NEAR(l.bounds.min_x, c.bounds.min_x, 1e-9);
    EXPECT_NEAR(l.bounds.min_y, c.bounds.min_y, 1e-9);
    EXPECT_NEAR(l.bounds.max_x, c.bounds.max_x, 1e-9);
    EXPECT_NEAR(l.bounds.max_y, c.bounds.max_y, 1e-9);
    const auto [lo, hi] = ink(l);
    EXPECT_NEAR(lo, c.ink_lo, 1e-9);
    EXPECT_NEAR(hi, c.ink_hi, 1e-9);
  }
}

TEST(ParagraphLayout, TabBeyondTheBoxWraps) {
  TextLayoutParams p = base();
  p.box_width = 5.0;
  const TextLayout l = layout_text("AAAAAA\tB", p);  // the tab would land at 8
  EXPECT_EQ(l.line_texts.size(), 2u);
  const TextLayout lone = layout_text("\\pxt9;\tB", p);
  EXPECT_EQ(lone.line_texts.size(), 1u);
}

// A word wider than the box is never broken: it starts a line of its own
// (unless the line is still empty) and overflows the box.
TEST(ParagraphLayout, WideWordStartsALineAndOverflows) {
  TextLayoutParams p = base();
  p.box_width = 3.0;
  EXPECT_EQ(layout_text("\\pxi0;A AAAAAAAA B", p).line_texts,
            (std::vector<std::string>{"A", "AAAAAAAA", "B"}));
  EXPECT_EQ(layout_text("\\pxi0;AAAAAAAA", p).line_texts, (std::vector<std::string>{"AAAAAAAA"}));
}

// The paragraph path keeps the pieces of a line in typed order, also for
// right-to-left words: the narrow first word stays at the left, so no ink
// lies in the space after it.
TEST(ParagraphLayout, HebrewWordsKeepTheirTypedOrder) {
  const std::string narrow = "\u05D0";
  const std::string wide = "\u05D1\u05D1\u05D1";
  const TextLayout l = layout_text("\\pxi0;" + narrow + " " + wide, base());
  ASSERT_FALSE(l.polylines.empty());
  const double w1 = measure_stroke_text(narrow, 1.0, 1.0);
  const double gap = w1 + space_width(StyleFont::stroke(), 1.0, 1.0) / 2.0;
  double right = -1e300;
  for (const auto& line : l.polylines) {
    double lo = 1e300, hi = -1e300;
    for (const auto& q : line) {
      lo = std::min(lo, q.x);
      hi = std::max(hi, q.x);
    }
    EXPECT_FALSE(lo < gap && hi > gap) << "ink across the space after the first word";
    right = std::max(right, hi);
  }
  EXPECT_GT(right, 3.0 * w1);
}

}  // namespace
}  // namespace vorn::fonts
