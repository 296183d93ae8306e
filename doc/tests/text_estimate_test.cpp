#include "vorn/doc/text_estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace vorn::doc {
namespace {


void expect_box(const geom::Extents& box, double x0, double y0, double x1, double y1, const char* what) {
  EXPECT_NEAR(box.min_x, x0, 1e-9) << what;
  EXPECT_NEAR(box.min_y, y0, 1e-9) << what;
  EXPECT_NEAR(box.max_x, x1, 1e-9) << what;
  EXPECT_NEAR(box.max_y, y1, 1e-9) << what;
}

Text abcd() {
  Text t;
  t.text = "ABCD";
  t.height = 2;
  return t;
}

TEST(TextBox, Alignments) {
  expect_box(text_box_estimate(abcd(), 4), 0, 0, 7.2, 2, "left baseline");
  Text centred = abcd();
  centred.horizontal_alignment = 1;
  centred.alignment_point = Point3{10, 0, 0};
  expect_box(text_box_estimate(centred, 4), 6.4, 0, 13.6, 2, "centred");
  Text right = abcd();
  right.horizontal_alignment = 2;
  expect_box(text_box_estimate(right, 4), -7.2, 0, 0, 2, "right without point");
  Text bottom = abcd();
  bottom.vertical_alignment = 1;
  expect_box(text_box_estimate(bottom, 4), 0, 2.0 / 3, 7.2, 2 + 2.0 / 3, "bottom");
  Text middle = abcd();
  middle.horizontal_alignment = 4;
  middle.vertical_alignment = 3;
  expect_box(text_box_estimate(middle, 4), -3.6, -1, 3.6, 1, "middle overrides top");
  Text wide = abcd();
  wide.width_factor = -2;
  expect_box(text_box_estimate(wide, 4), 0, 0, 14.4, 2, "negative width factor");
  wide.width_factor = 0;
  expect_box(text_box_estimate(wide, 4), 0, 0, 0.072, 2, "zero width factor");
  Text turned = abcd();
  turned.rotation = std::numbers::pi / 2;
  expect_box(text_box_estimate(turned, 4), -2, 0, 0, 7.2, "rotated");
  expect_box(text_box_estimate(abcd(), 0), 0, 0, 1.8, 2, "count 0");
  Text broken = abcd();
  broken.height = NAN;
  EXPECT_FALSE(text_box_estimate(broken, 4).is_valid());
}

TEST(TextBox, FixedRatioMeasurer) {
  const FixedRatioMeasurer m;
  EXPECT_EQ(m.width("", 2), 0.0);
  EXPECT_NEAR(m.width("abc", 2), 5.4, 1e-12);
  EXPECT_NEAR(m.width("\xC3\xA9x", 2), 3.6, 1e-12);
  // Stray continuation bytes are not characters; a cut-off sequence counts by its lead byte.
  EXPECT_NEAR(m.width("a\x80\x80", 2), 1.8, 1e-12);
  const std::pair<const char*, std::size_t> counts[] = {
      {"", 0}, {"ABCD", 4}, {"\xC3\xA9\x80x", 2}, {"\xE2\x82", 1}, {"\xF0\x9F\x98\x80!", 2}};
  for (auto [text, n] : counts) EXPECT_EQ(character_count(text), n) << text;
}

TEST(MText, BlankText) {
  const std::pair<const char*, bool> cases[] = {
      {"", true},           {"\\~\\~ ", true},       {"\\P", false}, {"\xE3\x80\x80", true},
      {"   ", true},        {"\\~", true},          {"a", false},   {"\\", false},
  };
  for (auto [text, blank] : cases) EXPECT_EQ(is_blank_text(text), blank) << text;
}

TEST(MText, AttributeForm) {
  AttributeRecord att;
  att.text = "same";
  EXPECT_FALSE(attribute_mtext(att).has_value());
  MTextData form;
  form.content = "stored {\\fArial;x}";
  form.height = 3;
  att.multiline = std::make_pair(form, std::string("same"));
  EXPECT_EQ(*attribute_mtext(att), form);
  att.text = "A{1}\\B\nC";
  const MTextData changed = *attribute_mtext(att);
  EXPECT_EQ(changed.content, "A\\{1\\}\\\\B\\PC");
  EXPECT_EQ(changed.height, 3.0);
  EXPECT_EQ(escape_as_mtext("a\r\nb"), "a\\Pb");
}

TEST(MText, BoxEstimate) {
  MTextData m;
  m.height = 1;
  m.content = "ab\\Pcdef";
  expect_box(estimate_mtext_box(m), 0, -3.32, 3.2, 0, "two lines");
  m.reference_width = 2;
  expect_box(estimate_mtext_box(m), 0, -3.32, 2, 0, "reference width");
  m.columns = MTextColumns{};
  m.columns->count = 3;
  m.columns->gutter = 0.5;
  expect_box(estimate_mtext_box(m), 0, -3.32, 7, 0, "columns");
  m.columns->gutter = -1;
  expect_box(estimate_mtext_box(m), 0, -3.32, 6, 0, "negative gutter");
  m.columns->heights = {5, NAN};
  expect_box(estimate_mtext_box(m), 0, -5, 6, 0, "column height");
  m.columns->height = 7;  // the column height counts with the per-column heights
  expect_box(estimate_mtext_box(m), 0, -7, 6, 0, "column height field");
  m.columns->heights.clear();
  m.columns->height = -1;  // no positive height: H stays n x h x 1.66
  expect_box(estimate_mtext_box(m), 0, -3.32, 6, 0, "no positive column height");
  // Column data counts only with a reference width: without one the box is the
  // estimate of the text itself.
  m.reference_width = 0;
  expect_box(estimate_mtext_box(m), 0, -3.32, 3.2, 0, "columns without reference width");
  m.reference_width = -1;
  expect_box(estimate_mtext_box(m), 0, -3.32, 3.2, 0, "columns with a negative reference width");

  MTextData a;
  a.height = 1;
  a.content = "abcd";  // W = 3.2, H = 1.66
  a.insertion = {10, 10, 0};
  a.attachment = 5;
  expect_box(estimate_mtext_box(a), 8.4, 9.17, 11.6, 10.83, "middle centre");
  a.attachment = 9;
  expect_box(estimate_mtext_box(a), 6.8, 10, 10, 11.66, "bottom right");
  a.attachment = 0;
  expect_box(estimate_mtext_box(a), 10, 8.34, 13.2, 10, "attachment 0 as 1");
  a.attachment = 1;
  a.insertion = {0, 0, 0};
  a.rotation = std::numbers::pi / 2;
  expect_box(estimate_mtext_box(a), 0, 0, 1.66, 3.2, "rotated");
  a.insertion = {NAN, 0, 0};
  EXPECT_FALSE(estimate_mtext_box(a).is_valid());
  MTextData lower;
  lower.height = 1;
  lower.content = "ab\\pcd";
  expect_box(estimate_mtext_box(lower), 0, -1.66, 4.8, 0, "lower-case p is no break");
  // The longest line counts characters, not bytes, with inline codes left in:
  // three two-byte letters against the four characters of {\L}.
  MTextData wide;
  wide.height = 1;
  wide.content = "\xC3\xA9\xC3\xA9\xC3\xA9\\P{\\L}";
  expect_box(estimate_mtext_box(wide), 0, -3.32, 3.2, 0, "characters, not bytes");
  wide.content = "ab\\P\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
  expect_box(estimate_mtext_box(wide), 0, -3.32, 4.0, 0, "five two-byte letters on the last line");
}

// Each alignment against a stored alignment point (10, 4): the anchor, the
// left edge and the bottom edge follow the alignment rules; aligned (3) and
// fit (5) texts stay at the insertion point.
TEST(TextBox, AlignmentsWithAlignmentPoint) {
  struct Case {
    std::uint8_t ha, va;
    double x0, y0, x1, y1;
  };
  const Case cases[] = {
      {0, 2, 10, 3, 17.2, 5},       {0, 3, 10, 2, 17.2, 4},  {3, 0, 0, 0, 7.2, 2},
      {5, 0, 0, 0, 7.2, 2},         {5, 2, 0, -1, 7.2, 1},   {2, 0, 2.8, 4, 10, 6},
      {4, 0, 6.4, 3, 13.6, 5},      {6, 0, 2.8, 4, 10, 6},   {1, 3, 6.4, 2, 13.6, 4},
  };
  for (const Case& c : cases) {
    Text t = abcd();
    t.horizontal_alignment = c.ha;
    t.vertical_alignment = c.va;
    t.alignment_point = Point3{10, 4, 0};
    const std::string what = "ha " + std::to_string(c.ha) + " va " + std::to_string(c.va);
    expect_box(text_box_estimate(t, 4), c.x0, c.y0, c.x1, c.y1, what.c_str());
  }
}

// Every attachment of a one-line MTEXT "abcd" of height 1 (W = 3.2, H = 1.66)
// at (10, 10); values outside 1 to 9 behave as 1.
TEST(MText, BoxEstimateAttachments) {
  struct Case {
    std::uint8_t attachment;
    double x0, y0, x1, y1;
  };
  const Case cases[] = {
      {1, 10, 8.34, 13.2, 10},   {2, 8.4, 8.34, 11.6, 10},   {3, 6.8, 8.34, 10, 10},
      {4, 10, 9.17, 13.2, 10.83}, {6, 6.8, 9.17, 10, 10.83}, {7, 10, 10, 13.2, 11.66},
      {8, 8.4, 10, 11.6, 11.66}, {10, 10, 8.34, 13.2, 10},
  };
  for (const Case& c : cases) {
    MTextData m;
    m.height = 1;
    m.content = "abcd";
    m.insertion = {10, 10, 0};
    m.attachment = c.attachment;
    const std::string what = "attachment " + std::to_string(c.attachment);
    expect_box(estimate_mtext_box(m), c.x0, c.y0, c.x1, c.y1, what.c_str());
  }
}

// A column count of 0 counts as one column: the width is the reference width
// alone, with no gutter.
TEST(MText, BoxEstimateZeroColumnCount) {
  MTextData m;
  m.height = 1;
  m.content = "ab\\Pcdef";
  m.reference_width = 2;
  m.columns = MTextColumns{};
  m.columns->count = 0;
  m.columns->gutter = 0.5;
  expect_box(estimate_mtext_box(m), 0, -3.32, 2, 0, "count 0");
}

}  // namespace
}  // namespace vorn::doc
