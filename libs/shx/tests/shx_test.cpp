#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "shx_builder.h"
#include "vorn/shx/font.h"
#include "vorn/shx/shape.h"
#include "vorn/testing/sample_drawings.h"

namespace vorn::shx {
namespace {

using testing::Bytes;
using testing::Shape;

// The loaders read from an exact-size copy, so a read past the end of the file
// lands outside the allocation where the address sanitizer reports it.
const ShxFont& loaded(const Bytes& bytes) {
  static std::vector<std::unique_ptr<ShxFont>> keep;
  const Bytes exact(bytes.begin(), bytes.end());
  auto font = load_shx_font(exact);
  EXPECT_TRUE(font.ok());
  keep.push_back(std::move(font).value());
  return *keep.back();
}

ShxLoadError error_of(const Bytes& bytes) {
  const Bytes exact(bytes.begin(), bytes.end());
  auto font = load_shx_font(exact);
  EXPECT_FALSE(font.ok());
  return font.ok() ? ShxLoadError::NoShapes : font.error();
}

TEST(ShxFile, HeadersAndSizes) {
  Bytes shapes_header(std::begin("AutoCAD-86 shapes 1.0\r\n\x1A"), std::begin("AutoCAD-86 shapes 1.0\r\n\x1A") + 24);
  EXPECT_EQ(error_of(shapes_header), ShxLoadError::Truncated);
  EXPECT_EQ(error_of(Bytes(24, 'x')), ShxLoadError::NotShx);
  EXPECT_EQ(error_of(Bytes(10, 'x')), ShxLoadError::NotShx);
  Bytes big_header(std::begin("AutoCAD-86 bigfont 1.0\r\n\x1A"), std::begin("AutoCAD-86 bigfont 1.0\r\n\x1A") + 25);
  EXPECT_EQ(error_of(big_header), ShxLoadError::Truncated);
  EXPECT_EQ(error_of(Bytes(kMaxShxFileBytes + 1, 0)), ShxLoadError::TooLarge);
  Bytes exact = testing::shapes_font({{65, "A", {0x80, 0}}});
  exact.resize(kMaxShxFileBytes, 0);
  EXPECT_TRUE(load_shx_font(exact).ok());
  EXPECT_EQ(error_of(testing::uni_font("x", {8, 2, 0, 0}, {})), ShxLoadError::NoShapes);
  // Every record lacks its NUL byte.
  Bytes no_nul = testing::shapes_font({{65, "", {}}});
  no_nul.back() = 'x';
  EXPECT_EQ(error_of(no_nul), ShxLoadError::NoShapes);
}

TEST(ShxFile, DamagedIndexKeepsIntactShapesAndFirstRecordWins) {
  Bytes b = testing::shapes_font({{65, "A", {0x80, 0}}, {66, "B", {0x40, 0}}, {67, "C", {0x20, 0}}, {65, "X", {1, 0}}});
  const ShxFont& dup = loaded(b);
  ASSERT_EQ(dup.shape_bytes(65)->size(), 2u);
  EXPECT_EQ((*dup.shape_bytes(65))[0], 0x80);
  Bytes cut = testing::shapes_font({{65, "A", {0x80, 0}}, {66, "B", {0x40, 0}}, {67, "CCCC", {0x20, 0}}});
  cut.resize(cut.size() - 3);
  const ShxFont& f = loaded(cut);
  EXPECT_TRUE(f.has_shape(65));
  EXPECT_TRUE(f.has_shape(66));
  EXPECT_FALSE(f.has_shape(67));
  EXPECT_FALSE(f.has_shape(0));
}

TEST(ShxFile, FontInformation) {
  const ShxFont& f = loaded(testing::shapes_font({{0, "Caf\xE9", {8, 3, 2}}, {0, "Other", {20, 0}}, {65, "A", {0}}}));
  EXPECT_EQ(f.kind, ShxFontKind::Shapes);
  EXPECT_EQ(f.name, "Caf\u00E9");
  EXPECT_EQ(f.above, 8);
  EXPECT_EQ(f.below, 3);
  EXPECT_TRUE(f.vertical);
  EXPECT_EQ(f.width, 8);
  const ShxFont& big =
      loaded(testing::big_font({{0xFE, 0x81}, {0xE0, 0xFC}}, {{0, "big", {8, 0, 0, 10, 0}}, {0x8140, "x", {0x80, 0}}}, 2, 2));
  ASSERT_EQ(big.escape_ranges.size(), 2u);
  EXPECT_EQ(big.escape_ranges[0].start, 0x81);
  EXPECT_EQ(big.escape_ranges[0].end, 0xFE);
  EXPECT_EQ(big.escape_ranges[1].start, 0xE0);
  EXPECT_EQ(big.escape_ranges[1].end, 0xFC);
  EXPECT_EQ(big.below, 0);
  EXPECT_EQ(big.above, 8);
  EXPECT_EQ(big.width, 10);
  const ShxFont& three = loaded(testing::big_font({}, {{0, "big", {8, 0, 0}}, {0x8140, "x", {0}}}, 2, 2));
  EXPECT_EQ(three.width, 8);
  // Shorter information: the missing bytes keep their defaults.
  const ShxFont& two = loaded(testing::shapes_font({{0, "t", {8, 3}}, {65, "A", {0}}}));
  EXPECT_EQ(two.below, 3);
  EXPECT_FALSE(two.vertical);
  const ShxFont& one = loaded(testing::shapes_font({{0, "o", {8}}, {65, "A", {0}}}));
  EXPECT_EQ(one.above, 8);
  EXPECT_EQ(one.below, 0);
  // The lowest and highest bytes past ASCII are U+0080 and U+00FF; a modes
  // byte other than 2 is no vertical font.
  const ShxFont& high = loaded(testing::shapes_font({{0, "\x80\xFF", {8, 0, 1}}, {65, "A", {0}}}));
  EXPECT_EQ(high.name, "\u0080\u00FF");
  EXPECT_FALSE(high.vertical);
  EXPECT_FALSE(loaded(testing::shapes_font({{0, "m", {8, 0, 3}}, {65, "A", {0}}})).vertical);
  const ShxFont& uni = loaded(testing::uni_font(std::string(300, 'n'), {6, 2, 0, 0}, {{0x41, "A", {0x80, 0}}}));
  EXPECT_EQ(uni.kind, ShxFontKind::UniFont);
  EXPECT_EQ(uni.name.size(), 255u);
  EXPECT_EQ(uni.encoding, 0);
  EXPECT_TRUE(uni.has_shape(0x41));
}

TEST(ShxFile, HeadersWhoseTablesDoNotFit) {
  auto header = [](std::string_view text, std::initializer_list<unsigned> u16s) {
    Bytes b(text.begin(), text.end());
    for (unsigned v : u16s) b.insert(b.end(), {static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>(v >> 8)});
    return b;
  };
  const std::string_view shapes("AutoCAD-86 shapes 1.0\r\n\x1A", 24);
  const std::string_view big("AutoCAD-86 bigfont 1.0\r\n\x1A", 25);
  const std::string_view uni("AutoCAD-86 unifont 1.0\r\n\x1A", 25);
  struct Case {
    const char* what;
    Bytes bytes;
    ShxLoadError error;
  };
  const Case cases[] = {
      {"shapes index of 5 entries missing", header(shapes, {0, 0, 5}), ShxLoadError::Truncated},
      {"shapes font of 29 bytes", [&] { Bytes b = header(shapes, {0, 0}); b.push_back(0); return b; }(), ShxLoadError::Truncated},
      {"shapes font of 30 bytes with an empty index", header(shapes, {0, 0, 0}), ShxLoadError::NoShapes},
      {"big font with 257 escape ranges", header(big, {0, 0, 257}), ShxLoadError::TooLarge},
      {"big font escape ranges missing", header(big, {0, 0, 2}), ShxLoadError::Truncated},
      {"big font index fitting neither count", header(big, {5, 5, 0}), ShxLoadError::Truncated},
      {"unicode font information missing", header(uni, {1, 0, 10}), ShxLoadError::Truncated},
      {"unicode font of 30 bytes", header(uni, {1, 0}) , ShxLoadError::Truncated},
      {"big font of 30 bytes", [&] { Bytes b = header(big, {0, 0}); b.push_back(0); return b; }(), ShxLoadError::Truncated},
      {"unknown header", header("AutoCAD-86 unknown 1.0\r\n\x1A", {0, 0, 0}), ShxLoadError::NotShx},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.bytes), c.error) << c.what;
}

TEST(ShxFile, InformationBytesByFontKind) {
  struct Case {
    const char* what;
    Bytes bytes;
    double width;
    std::uint8_t encoding;
  };
  const Case cases[] = {
      {"big font width", testing::big_font({}, {{0, "b", {8, 0, 0, 10, 0}}, {0x8140, "x", {0}}}, 2, 2), 10, 0},
      {"big font with below set", testing::big_font({}, {{0, "b", {8, 1, 0, 10, 0}}, {0x8140, "x", {0}}}, 2, 2), 8, 0},
      {"big font with four bytes", testing::big_font({}, {{0, "b", {8, 0, 0, 10}}, {0x8140, "x", {0}}}, 2, 2), 8, 0},
      {"unicode font encoding", testing::uni_font("u", {6, 2, 0, 7}, {{0x41, "A", {0}}}), 6, 7},
      {"shapes font", testing::shapes_font({{0, "s", {9, 3, 0, 12, 0}}, {65, "A", {0}}}), 9, 0},
  };
  for (const Case& c : cases) {
    const ShxFont& f = loaded(c.bytes);
    EXPECT_EQ(f.width, c.width) << c.what;
    EXPECT_EQ(f.encoding, c.encoding) << c.what;
  }
}

TEST(ShxFile, BigFontWithTheMostEscapeRanges) {
  const std::vector<std::pair<unsigned, unsigned>> ranges(256, {0x81, 0x9F});
  const ShxFont& font = loaded(testing::big_font(ranges, {{0x8140, "x", {0x80, 0}}}, 1, 1));
  EXPECT_EQ(font.escape_ranges.size(), 256u);
  EXPECT_TRUE(font.has_shape(0x8140));
}

// Count B is read when its index ends exactly at the end of the file; here
// both records lie inside the second index entry's own bytes (41 81 04 00:
// the name "A\x81\x04", its NUL and no shape bytes).
TEST(ShxFile, BigFontSecondCountWhoseIndexIsTheLastBytes) {
  Bytes b(std::begin("AutoCAD-86 bigfont 1.0\r\n\x1A"), std::begin("AutoCAD-86 bigfont 1.0\r\n\x1A") + 25);
  testing::put16(b, 1);  // count A
  testing::put16(b, 2);  // count B
  testing::put16(b, 0);  // no escape ranges
  const unsigned second_entry = 31 + 8;
  for (unsigned n = 0; n < 2; ++n) {
    testing::put16(b, 0x8140 + n);
    testing::put16(b, 4);
    testing::put32(b, second_entry);
  }
  ASSERT_EQ(b.size(), 31u + 16);
  const ShxFont& font = loaded(b);
  EXPECT_TRUE(font.has_shape(0x8140));
  EXPECT_TRUE(font.has_shape(0x8141));
  ASSERT_TRUE(font.shape_bytes(0x8141));
  EXPECT_TRUE(font.shape_bytes(0x8141)->empty());
}

TEST(ShxFile, BigFontFallsBackToTheSmallerCount) {
  const Bytes b = testing::big_font({{0x81, 0x9F}}, {{0x8140, "x", {0x80, 0}}}, 1, 500);
  EXPECT_TRUE(loaded(b).has_shape(0x8140));
}

// A Unicode font-information block without a NUL is all name and no
// information bytes.
TEST(ShxFile, UniFontInformationWithoutANul) {
  Bytes b(std::begin("AutoCAD-86 unifont 1.0\r\n\x1A"), std::begin("AutoCAD-86 unifont 1.0\r\n\x1A") + 25);
  testing::put32(b, 2);
  testing::put16(b, 3);
  b.insert(b.end(), {'a', 'b', 'c'});
  testing::put16(b, 0x41);
  testing::put16(b, 4);
  b.insert(b.end(), {'A', 0, 0x80, 0});
  const ShxFont& font = loaded(b);
  EXPECT_EQ(font.name, "abc");
  EXPECT_EQ(font.above, 0);
  EXPECT_FALSE(font.vertical);
  EXPECT_TRUE(font.has_shape(0x41));
}

TEST(ShxFile, UniFontRecordCount) {
  // The count includes the information record; it bounds the shape records read,
  // and a count larger than the file holds reads the records the file has.
  const Bytes three = testing::uni_font("u", {6, 2, 0, 0}, {{0x41, "A", {0x10, 0}}, {0x42, "B", {0x10, 0}}, {0x43, "C", {0x10, 0}}});
  Bytes two = three;
  two[25] = 2;
  const ShxFont& one = loaded(two);
  EXPECT_TRUE(one.has_shape(0x41));
  EXPECT_FALSE(one.has_shape(0x42));
  EXPECT_EQ(one.shapes.size(), 1u);
  Bytes many = three;
  many[25] = 1;
  many[27] = 1;  // 65,537 records
  const ShxFont& all = loaded(many);
  EXPECT_EQ(all.shapes.size(), 3u);
  EXPECT_TRUE(all.has_shape(0x43));
  EXPECT_EQ(all.above, 6);
  EXPECT_EQ(all.below, 2);
}

TEST(ShxFile, BigFontRecordsPast64KiB) {
  // Two records with long names put the third past offset 65,535.
  const Bytes b = testing::big_font({{0x81, 0x9F}},
                                    {{0x8140, std::string(40000, 'n'), {0x10, 0}},
                                     {0x8141, std::string(40000, 'm'), {0x20, 0}},
                                     {0x8142, "z", {0x80, 0}}},
                                    3, 3);
  ASSERT_GT(b.size(), 80000u);
  const ShxFont& font = loaded(b);
  ASSERT_TRUE(font.has_shape(0x8142));
  EXPECT_EQ(std::vector<unsigned char>(font.shape_bytes(0x8142)->begin(), font.shape_bytes(0x8142)->end()),
            (Bytes{0x80, 0}));
  EXPECT_EQ(render_shape(font, 0x8142, false)->end, (Point{8, 0}));
  EXPECT_EQ(render_shape(font, 0x8141, false)->end, (Point{2, 0}));
}

TEST(ShxFile, BigFontRecordLongerThanItsOffset) {
  // The index ends at offset 51 and the first record is 203 bytes long: the
  // record lies inside the file, so it is kept whatever its length against its offset.
  const Bytes b =
      testing::big_font({{0x81, 0x9F}}, {{0x8140, std::string(200, 'n'), {0x80, 0}}, {0x8141, "y", {0x40, 0}}}, 2, 2);
  const ShxFont& font = loaded(b);
  ASSERT_TRUE(font.has_shape(0x8140));
  EXPECT_EQ(render_shape(font, 0x8140, false)->end, (Point{8, 0}));
  EXPECT_TRUE(font.has_shape(0x8141));
}

TEST(ShxFile, BigFontSecondCountWhoseIndexEndsAtTheFileEnd) {
  // Five index entries share one four-byte record after the index: the index of
  // count B ends 4 bytes before the end of the file, so count B is read.
  Bytes b(std::begin("AutoCAD-86 bigfont 1.0\r\n\x1A"), std::begin("AutoCAD-86 bigfont 1.0\r\n\x1A") + 25);
  testing::put16(b, 1);  // count A
  testing::put16(b, 5);  // count B
  testing::put16(b, 0);  // no escape ranges
  const unsigned record_at = 31 + 5 * 8;
  for (unsigned n = 0; n < 5; ++n) {
    testing::put16(b, 0x8140 + n);
    testing::put16(b, 4);
    testing::put32(b, record_at);
  }
  b.insert(b.end(), {'x', 0, 0x80, 0});
  const ShxFont& font = loaded(b);
  EXPECT_EQ(font.shapes.size(), 5u);
  EXPECT_TRUE(font.has_shape(0x8144));
}

TEST(ShxFile, BigFontPrefersTheSecondCountWhenItFits) {
  // Count A names one entry, count B both: B is read when its index fits.
  const Bytes b = testing::big_font({{0x81, 0x9F}}, {{0x8140, "x", {0x80, 0}}, {0x8141, "y", {0x80, 0}}}, 1, 2);
  const ShxFont& font = loaded(b);
  EXPECT_TRUE(font.has_shape(0x8140));
  EXPECT_TRUE(font.has_shape(0x8141));
}

std::optional<ShapeRender> render(std::vector<Shape> shapes, std::uint16_t n = 65, bool vertical = false) {
  const ShxFont& f = loaded(testing::shapes_font(shapes));
  return render_shape(f, n, vertical);
}

TEST(ShxShape, VectorsPenAndScale) {
  const auto east = render({{65, "A", {0x80, 0}}});
  ASSERT_TRUE(east);
  ASSERT_EQ(east->polylines.size(), 1u);
  EXPECT_EQ(east->polylines[0], (ShapePolyline{{0, 0}, {8, 0}}));
  EXPECT_EQ(east->end, (Point{8, 0}));
  EXPECT_EQ(render({{65, "A", {0x8C, 0}}})->end, (Point{0, -8}));
  const auto up = render({{65, "A", {2, 0x80, 1, 0x14, 0}}});
  EXPECT_EQ(up->polylines[0], (ShapePolyline{{8, 0}, {8, 1}}));
  EXPECT_EQ(render({{65, "A", {3, 2, 0x20, 0}}})->end, (Point{1, 0}));
  EXPECT_EQ(render({{65, "A", {3, 0, 0x20, 0}}})->end, (Point{2, 0}));
  Bytes grow;
  for (int i = 0; i < 4; ++i) grow.insert(grow.end(), {4, 255});
  EXPECT_FALSE(render({{65, "A", grow}}));
}

TEST(ShxShape, VectorDirections) {
  const Point ends[16] = {{2, 0},  {2, 1},   {2, 2},   {1, 2},   {0, 2},  {-1, 2}, {-2, 2}, {-2, 1},
                          {-2, 0}, {-2, -1}, {-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2}, {2, -1}};
  for (unsigned dir = 0; dir < 16; ++dir) {
    const auto r = render({{65, "A", {static_cast<unsigned char>(0x20 | dir), 0}}});
    ASSERT_TRUE(r) << dir;
    EXPECT_EQ(r->end, ends[dir]) << "direction " << dir;
  }
}

TEST(ShxShape, StackRestoresThePosition) {
  // Push at the origin, draw east, push, draw north, pop twice back to the origin, draw east.
  const auto r = render({{65, "A", {5, 0x20, 5, 0x14, 6, 6, 0x10, 0}}});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->polylines.size(), 2u);
  EXPECT_EQ(r->polylines[0], (ShapePolyline{{0, 0}, {2, 0}, {2, 1}}));
  EXPECT_EQ(r->polylines[1], (ShapePolyline{{0, 0}, {1, 0}}));
  EXPECT_EQ(r->end, (Point{1, 0}));
}

TEST(ShxShape, StackAndRecursionLimits) {
  const auto pop_empty = render({{65, "A", {0x10, 6, 0x10, 0}}});
  ASSERT_TRUE(pop_empty);
  EXPECT_EQ(pop_empty->polylines.size(), 2u);
  Bytes pushes(65, 5);
  pushes.push_back(0);
  EXPECT_FALSE(render({{65, "A", pushes}}));
  Bytes ok_pushes(64, 5);
  ok_pushes.push_back(0);
  EXPECT_TRUE(render({{65, "A", ok_pushes}}));
  EXPECT_FALSE(render({{65, "A", {7, 65, 0}}}));  // calls itself
  EXPECT_FALSE(render({{65, "A", {7, 66, 0}}}));  // missing subshape
  EXPECT_FALSE(render({{65, "A", {8, 1}}}));      // operand cut off
  // A big font's one-byte subshape calls count towards the same depth limit.
  std::vector<Shape> chain;
  for (unsigned n = 1; n <= 16; ++n) chain.push_back({static_cast<std::uint16_t>(n), "", {7, static_cast<unsigned char>(n + 1), 0}});
  chain.push_back({17, "", {0x10, 0}});
  const ShxFont& big = loaded(testing::big_font({}, chain, 17, 17));
  EXPECT_TRUE(render_shape(big, 2, false));
  EXPECT_FALSE(render_shape(big, 1, false));
}

TEST(ShxShape, UniFontSubshapeNumberIsTwoBytes) {
  const ShxFont& uni = loaded(
      testing::uni_font("u", {8, 2, 0, 0}, {{0x41, "a", {0x10, 0}}, {0x141, "b", {0x80, 0}}, {0x142, "main", {7, 0x01, 0x41, 0}}}));
  const auto r = render_shape(uni, 0x142, false);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->end, (Point{8, 0}));
  EXPECT_FALSE(render_shape(uni, 0x143, false));
  // The number's two bytes may end the shape's bytes.
  const ShxFont& last = loaded(testing::uni_font("u", {8, 2, 0, 0}, {{0x141, "b", {0x80, 0}}, {0x142, "main", {7, 0x01, 0x41}}}));
  EXPECT_EQ(render_shape(last, 0x142, false)->end, (Point{8, 0}));
  EXPECT_FALSE(render_shape(loaded(testing::uni_font("u", {8, 2, 0, 0}, {{0x41, "a", {7, 0x01}}})), 0x41, false));
}

TEST(ShxShape, VerticalOnlyPrefix) {
  const std::vector<Shape> vertical_font{{0, "v", {8, 2, 2}}, {65, "A", {14, 8, 0, static_cast<unsigned char>(-10), 0}}};
  EXPECT_EQ(render(vertical_font, 65, false)->end, (Point{0, 0}));
  EXPECT_EQ(render(vertical_font, 65, true)->end, (Point{0, -10}));
  EXPECT_EQ(render({{65, "A", {14, 8, 0, static_cast<unsigned char>(-10), 0}}})->end, (Point{0, -10}));
  // A skipped 14 clears the flag, so the displacement after it runs.
  const std::vector<Shape> twice{{0, "v", {8, 2, 2}}, {65, "A", {14, 14, 8, 0, static_cast<unsigned char>(-10), 0}}};
  EXPECT_EQ(render(twice, 65, false)->end, (Point{0, -10}));
  // A skipped end-of-shape byte does not end the shape.
  const std::vector<Shape> skipped_end{{0, "v", {8, 2, 2}}, {65, "A", {14, 0, 8, 0, static_cast<unsigned char>(-10), 0}}};
  EXPECT_EQ(render(skipped_end, 65, false)->end, (Point{0, -10}));
}

// In a vertical font drawn horizontally, a command after 14 is skipped: it
// takes its operands and changes nothing, neither pen, scale, stack nor
// position.
TEST(ShxShape, SkippedCommandsChangeNothing) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::vector<ShapePolyline> polylines;
    Point end;
  };
  const Case cases[] = {
      {"skipped pen down", {2, 14, 1, 8, 5, 0, 0}, {}, {5, 0}},
      {"skipped pen up", {14, 2, 8, 5, 0, 0}, {{{0, 0}, {5, 0}}}, {5, 0}},
      {"skipped scale up", {14, 4, 2, 8, 1, 0, 0}, {{{0, 0}, {1, 0}}}, {1, 0}},
      {"skipped scale down", {14, 3, 2, 8, 4, 0, 0}, {{{0, 0}, {4, 0}}}, {4, 0}},
      {"skipped push", {14, 5, 8, 3, 0, 6, 0}, {{{0, 0}, {3, 0}}}, {3, 0}},
      {"skipped pop", {5, 8, 3, 0, 14, 6, 8, 1, 0, 0}, {{{0, 0}, {3, 0}, {4, 0}}}, {4, 0}},
      {"skipped subshape", {14, 7, 66, 0x10, 0}, {{{0, 0}, {1, 0}}}, {1, 0}},
  };
  for (const Case& c : cases) {
    const auto r = render({{0, "v", {8, 2, 2}}, {65, "A", c.bytes}, {66, "B", {0x80, 0}}});
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->polylines, c.polylines) << c.what;
    EXPECT_EQ(r->end, c.end) << c.what;
  }
  const ShxFont& big = loaded(testing::big_font(
      {{0x81, 0x9F}},
      {{0, "big", {8, 0, 2}}, {0x8140, "sub", {0x80, 0}}, {0x8141, "main", {14, 7, 0, 0x81, 0x40, 0, 0, 4, 4, 0x10, 0}}},
      3, 3));
  const auto skipped_box = render_shape(big, 0x8141, false);
  ASSERT_TRUE(skipped_box);
  EXPECT_EQ(skipped_box->polylines, (std::vector<ShapePolyline>{{{0, 0}, {1, 0}}}));
}

TEST(ShxShape, FractionalArcs) {
  const double pi = M_PI;
  struct Case {
    Bytes bytes;
    std::size_t points;  // with the pen down
    Point end;
  };
  const Case cases[] = {
      // Start offset 0, end offset 0 (a whole octant), radius 1, start octant 0, four octants: a half circle.
      {{11, 0, 0, 0, 1, 0x04, 0}, 33, {-2.0, 0.0}},
      // Half an octant from pi/8 to pi/4, counter-clockwise.
      {{11, 128, 0, 0, 1, 0x01, 0}, 5, {std::cos(pi / 4) - std::cos(pi / 8), std::sin(pi / 4) - std::sin(pi / 8)}},
      // The same clockwise: from -pi/8 to -pi/4.
      {{11, 128, 0, 0, 1, 0x81, 0}, 5, {std::cos(-pi / 4) - std::cos(-pi / 8), std::sin(-pi / 4) - std::sin(-pi / 8)}},
      // Radius from the high and low bytes: 256 + 2.
      {{11, 0, 0, 1, 2, 0x04, 0}, 33, {-2.0 * 258, 0.0}},
      // End offset 128 in the first octant: from 0 to pi/8.
      {{11, 0, 128, 0, 1, 0x01, 0}, 5, {std::cos(pi / 8) - 1.0, std::sin(pi / 8)}},
      // Octant count 0 with both offsets 0 is seven octants and the whole last
      // one: a full circle in 64 segments, back at the start.
      {{11, 0, 0, 0, 1, 0x00, 0}, 65, {0.0, 0.0}},
      // Equal offsets in one octant sweep nothing: the pen stays, a two-point polyline.
      {{11, 128, 128, 0, 1, 0x01, 0}, 2, {0.0, 0.0}},
  };
  for (const Case& c : cases) {
    const auto r = render({{65, "A", c.bytes}});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->polylines.size(), 1u);
    EXPECT_EQ(r->polylines[0].size(), c.points);
    EXPECT_NEAR(r->end.x, c.end.x, 1e-9);
    EXPECT_NEAR(r->end.y, c.end.y, 1e-9);
  }
}

TEST(ShxShape, BoundsOnDepthStepsPointsAndCoordinates) {
  // Shapes 1 to 16 each call the next; 17 draws. Started at 2 the drawing shape runs at depth 15.
  std::vector<Shape> chain;
  for (unsigned n = 1; n <= 16; ++n) chain.push_back({static_cast<std::uint16_t>(n), "", {7, static_cast<unsigned char>(n + 1), 0}});
  chain.push_back({17, "", {0x10, 0}});
  // Shape 1 moves the pen up through 30,000 pairs: 30,004 steps with its codes 2, 9 and 0 and the closing pair.
  Bytes pairs{2, 9};
  for (int i = 0; i < 30000; ++i) pairs.insert(pairs.end(), {1, 0});
  pairs.insert(pairs.end(), {0, 0, 0});
  auto calls_of = [](const Bytes& sub, int count, bool ending_zero) {
    Bytes b;
    for (int i = 0; i < count; ++i) b.insert(b.end(), {7, 1});
    if (ending_zero) b.push_back(0);
    return std::vector<Shape>{{1, "", sub}, {65, "A", b}};
  };
  auto calls = [&](int count) { return calls_of(pairs, count, true); };
  // Shape 1 lifts the pen and repeats one operation; shape 65 calls it and ends
  // without a 0, so the step past the limit is taken inside that operation.
  auto repeated = [](const Bytes& lead, const Bytes& op, int times, const Bytes& tail) {
    Bytes b = lead;
    for (int i = 0; i < times; ++i) b.insert(b.end(), op.begin(), op.end());
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
  };
  // Per call: 50,000 steps (7 and 49,999 codes 15); four calls end on exactly
  // the 200,000th step, and a closing 0 in the caller is the 200,001st.
  const Bytes noops(49999, 15);
  // Per call: 42,004 steps (7, 2, 2, 21,000 codes 8 of two steps each, 0).
  const Bytes moves = repeated({2, 2}, {8, 0, 0}, 21000, {0});
  // Per call: 32,004 steps (7, 2, 2, 16,000 codes 12 of two steps each, 0).
  const Bytes bulges = repeated({2, 2}, {12, 0, 0, 0}, 16000, {0});
  // Per call: 20,005 steps (7, 2, 13, 20,000 triples, the closing pair, 0).
  const Bytes chains = repeated({2, 13}, {1, 0, 0}, 20000, {0, 0, 0});
  auto vectors = [](int count) {
    Bytes b(static_cast<std::size_t>(count), 0x10);
    b.push_back(0);
    return std::vector<Shape>{{65, "A", b}};
  };
  // Scale 255 * 255 = 65,025: one displacement of 127 lands at 8,258,175, two pass 10,000,000.
  const Bytes scaled{4, 255, 4, 255, 8, 127, 0};
  const Bytes scaled_twice{4, 255, 4, 255, 8, 127, 0, 8, 127, 0, 0};
  struct Case {
    const char* what;
    std::vector<Shape> shapes;
    std::uint16_t start;
    bool drawn;
  };
  const Case cases[] = {
      {"16 levels", chain, 2, true},
      {"17 levels", chain, 1, false},
      {"6 calls, 180,031 steps", calls(6), 65, true},
      {"7 calls, 210,035 steps", calls(7), 65, false},
      {"7 calls, the limit passed in a code 9 run", calls_of(pairs, 7, false), 65, false},
      {"exactly 200,000 steps", calls_of(noops, 4, false), 65, true},
      {"200,001 steps", calls_of(noops, 4, true), 65, false},
      {"4 calls of 21,000 codes 8", calls_of(moves, 4, false), 65, true},
      {"5 calls of 21,000 codes 8", calls_of(moves, 5, false), 65, false},
      {"6 calls of 16,000 codes 12", calls_of(bulges, 6, false), 65, true},
      {"7 calls of 16,000 codes 12", calls_of(bulges, 7, false), 65, false},
      {"9 calls of a code 13 chain", calls_of(chains, 9, false), 65, true},
      {"10 calls of a code 13 chain", calls_of(chains, 10, false), 65, false},
      {"50,000 points", vectors(49999), 65, true},
      {"50,001 points", vectors(50000), 65, false},
      {"coordinate within bounds", {{65, "A", scaled}}, 65, true},
      {"coordinate past 10,000,000", {{65, "A", scaled_twice}}, 65, false},
      {"coordinate past 10,000,000 in a code 9 run", {{65, "A", {4, 255, 4, 255, 9, 127, 0, 127, 0, 0, 0, 0}}}, 65, false},
      {"coordinate past 10,000,000 on an octant arc", {{65, "A", {4, 255, 4, 255, 10, 255, 0x00, 0}}}, 65, false},
      {"coordinate past 10,000,000 on a fractional arc", {{65, "A", {4, 255, 4, 255, 11, 0, 0, 0, 255, 0x04, 0}}}, 65, false},
      {"coordinate past 10,000,000 on code 12", {{65, "A", {4, 255, 4, 255, 12, 127, 0, 0, 12, 127, 0, 0, 0}}}, 65, false},
      {"coordinate past 10,000,000 in a code 13 chain", {{65, "A", {4, 255, 4, 255, 13, 127, 0, 0, 127, 0, 0, 0, 0, 0}}}, 65, false},
      // 2^23 = 8,388,608 is within the scale bound, 2^24 past it; 2^-29 (about
      // 1.9e-9) is within the lower bound, 2^-30 (about 9.3e-10) below it.
      {"scale 2^23", {{65, "A", repeated({}, {4, 2}, 23, {0x10, 0})}}, 65, true},
      {"scale 2^24, then back to 2^23", {{65, "A", repeated({}, {4, 2}, 24, {3, 2, 0x10, 0})}}, 65, false},
      {"scale 2^-29", {{65, "A", repeated({}, {3, 2}, 29, {0x10, 0})}}, 65, true},
      {"scale 2^-30, then back to 2^-29", {{65, "A", repeated({}, {3, 2}, 30, {4, 2, 0x10, 0})}}, 65, false},
      // Ten displacements of 100 at scale 10,000 end on exactly 10,000,000;
      // one more unit at scale 1 passes it.
      {"coordinate of exactly 10,000,000", {{65, "A", repeated({4, 100, 4, 100}, {8, 100, 0}, 10, {3, 100, 3, 100, 0})}}, 65, true},
      {"coordinate of 10,000,001", {{65, "A", repeated({4, 100, 4, 100}, {8, 100, 0}, 10, {3, 100, 3, 100, 8, 1, 0, 0})}}, 65, false},
      // Scale 1 / 255^3 is about 6e-8; 1 / 255^4 is about 2.4e-10, below 1e-9.
      {"scale 1 / 255^3", {{65, "A", {3, 255, 3, 255, 3, 255, 0x10, 0}}}, 65, true},
      {"scale 1 / 255^4", {{65, "A", {3, 255, 3, 255, 3, 255, 3, 255, 0x10, 0}}}, 65, false},
      {"5 long vectors at scale 130,050", {{65, "A", repeated({4, 255, 4, 255, 4, 2}, {0xF0}, 5, {0})}}, 65, true},
      {"6 long vectors at scale 130,050", {{65, "A", repeated({4, 255, 4, 255, 4, 2}, {0xF0}, 6, {0})}}, 65, false},
  };
  for (const Case& c : cases) EXPECT_EQ(render(c.shapes, c.start).has_value(), c.drawn) << c.what;
}

TEST(ShxShape, Arcs) {
  const auto circle = render({{65, "A", {10, 1, 0x00, 0}}});
  ASSERT_TRUE(circle);
  ASSERT_EQ(circle->polylines[0].size(), 65u);
  EXPECT_NEAR(circle->end.x, 0.0, 1e-9);
  EXPECT_NEAR(circle->end.y, 0.0, 1e-9);
  const auto nothing = render({{65, "A", {10, 0, 0x00, 0}}});
  EXPECT_TRUE(nothing->polylines.empty());
  EXPECT_EQ(nothing->end, (Point{0, 0}));
  const auto pen_up = render({{65, "A", {2, 10, 1, 0x14, 0}}});
  EXPECT_TRUE(pen_up->polylines.empty());
  EXPECT_NEAR(pen_up->end.x, std::cos(5 * M_PI / 4) - std::cos(M_PI / 4), 1e-9);
  const auto half = render({{65, "A", {12, 10, 0, 127, 0}}});
  ASSERT_EQ(half->polylines[0].size(), 33u);
  EXPECT_NEAR(half->end.x, 10.0, 1e-9);
  EXPECT_NEAR(half->end.y, 0.0, 1e-9);
  const auto straight = render({{65, "A", {12, 10, 0, 0, 0}}});
  EXPECT_EQ(straight->polylines[0], (ShapePolyline{{0, 0}, {10, 0}}));
  // A half circle from the origin to (0, 10), counter-clockwise through (5, 5).
  const auto north = render({{65, "A", {12, 0, 10, 127, 0}}});
  ASSERT_TRUE(north);
  ASSERT_EQ(north->polylines[0].size(), 33u);
  EXPECT_NEAR(north->polylines[0][16].x, 5.0, 1e-9);
  EXPECT_NEAR(north->polylines[0][16].y, 5.0, 1e-9);
  EXPECT_NEAR(north->end.x, 0.0, 1e-9);
  EXPECT_NEAR(north->end.y, 10.0, 1e-9);
  // Bulge 64 of 127 over a chord of 10: the middle of the arc lies 5 * 64 / 127 below the chord.
  const auto shallow = render({{65, "A", {12, 10, 0, 64, 0}}});
  ASSERT_TRUE(shallow);
  ASSERT_EQ(shallow->polylines[0].size(), 21u);
  EXPECT_NEAR(shallow->polylines[0][10].x, 5.0, 1e-9);
  EXPECT_NEAR(shallow->polylines[0][10].y, -5.0 * 64 / 127, 1e-9);
  EXPECT_NEAR(shallow->end.x, 10.0, 1e-9);
  EXPECT_NEAR(shallow->end.y, 0.0, 1e-9);
  // The same along y: the middle lies to the right of the chord.
  const auto upward = render({{65, "A", {12, 0, 10, 64, 0}}});
  ASSERT_TRUE(upward);
  EXPECT_NEAR(upward->polylines[0][10].x, 5.0 * 64 / 127, 1e-9);
  EXPECT_NEAR(upward->polylines[0][10].y, 5.0, 1e-9);
  // A bulge of -128 is taken as -127.
  const auto clamped = render({{65, "A", {12, 10, 0, 0x80, 0}}});
  const auto full_clockwise = render({{65, "A", {12, 10, 0, 0x81, 0}}});
  ASSERT_TRUE(clamped && full_clockwise);
  EXPECT_EQ(clamped->polylines, full_clockwise->polylines);
  EXPECT_NEAR(full_clockwise->polylines[0][16].y, 5.0, 1e-9);
  // The scale applies to the arc's radius: at scale 2 the half circle over
  // (10, 0) spans 20 and dips to -10.
  const auto doubled = render({{65, "A", {4, 2, 12, 10, 0, 127, 0}}});
  ASSERT_TRUE(doubled);
  ASSERT_EQ(doubled->polylines[0].size(), 33u);
  EXPECT_NEAR(doubled->polylines[0][16].x, 10.0, 1e-9);
  EXPECT_NEAR(doubled->polylines[0][16].y, -10.0, 1e-9);
  EXPECT_NEAR(doubled->end.x, 20.0, 1e-9);
  EXPECT_NEAR(doubled->end.y, 0.0, 1e-9);
  // A code 12 whose operands end the shape's bytes is drawn.
  EXPECT_NEAR(render({{65, "A", {12, 10, 0, 127}}})->end.x, 10.0, 1e-9);
  // With the pen up a whole circle is one move back to its start, even when the
  // far side of the circle would pass the coordinate bound.
  const auto far_circle = render({{65, "A", {2, 4, 255, 4, 255, 10, 255, 0x00, 0}}});
  ASSERT_TRUE(far_circle);
  EXPECT_TRUE(far_circle->polylines.empty());
  EXPECT_NEAR(far_circle->end.x, 0.0, 1e-3);
  const auto chain = render({{65, "A", {13, 10, 0, 127, 0, 0, 0x80, 0}}});
  EXPECT_NEAR(chain->end.x, 18.0, 1e-9);
  // Chains whose closing (0, 0) is the shape's last two bytes: the pair has no
  // third byte, and the end of the bytes ends the shape with success.
  const auto bare_chain = render({{65, "A", {13, 10, 0, 127, 0, 0}}});
  ASSERT_TRUE(bare_chain);
  ASSERT_EQ(bare_chain->polylines.size(), 1u);
  EXPECT_EQ(bare_chain->polylines[0].size(), 33u);
  EXPECT_NEAR(bare_chain->polylines[0][16].x, 5.0, 1e-9);
  EXPECT_NEAR(bare_chain->polylines[0][16].y, -5.0, 1e-9);
  EXPECT_NEAR(bare_chain->end.x, 10.0, 1e-9);
  EXPECT_NEAR(bare_chain->end.y, 0.0, 1e-9);
  const auto bare_pairs = render({{65, "A", {9, 3, 4, 0, 0}}});
  ASSERT_TRUE(bare_pairs);
  EXPECT_EQ(bare_pairs->polylines, (std::vector<ShapePolyline>{{{0, 0}, {3, 4}}}));
  EXPECT_EQ(bare_pairs->end, (Point{3, 4}));
  // An arc of any kind, or a bulge chain, whose operands the shape's bytes cut
  // short is not drawn.
  for (const Bytes& cut : {Bytes{10}, Bytes{10, 5}, Bytes{11, 0, 0, 0, 5}, Bytes{12, 10, 0}, Bytes{13, 10},
                           Bytes{13, 10, 0}, Bytes{13, 10, 0, 127, 0}})
    EXPECT_FALSE(render({{65, "A", cut}}).has_value()) << cut.size() << " bytes";
}

// Octant arcs: bit 7 of the octant byte turns the arc clockwise, bits 4 to 6
// name the start octant, and the pen ends on the circle through the start.
TEST(ShxShape, OctantArcsByDirectionAndStartOctant) {
  const double r2 = std::sqrt(2.0);
  struct Case {
    const char* what;
    Bytes bytes;
    std::size_t points;
    Point end;
  };
  const Case cases[] = {
      {"two octants counter-clockwise from east", {10, 1, 0x02, 0}, 17, {-1.0, 1.0}},
      {"two octants clockwise from east", {10, 1, 0x82, 0}, 17, {-1.0, -1.0}},
      // Start at pi/2, three octants clockwise to -pi/4, radius 2.
      {"three octants clockwise from north", {10, 2, 0xA3, 0}, 25, {r2, -r2 - 2.0}},
      {"three octants counter-clockwise from north", {10, 2, 0x23, 0}, 25, {-r2, -r2 - 2.0}},
  };
  for (const Case& c : cases) {
    const auto r = render({{65, "A", c.bytes}});
    ASSERT_TRUE(r) << c.what;
    ASSERT_EQ(r->polylines.size(), 1u) << c.what;
    EXPECT_EQ(r->polylines[0].size(), c.points) << c.what;
    EXPECT_NEAR(r->end.x, c.end.x, 1e-9) << c.what;
    EXPECT_NEAR(r->end.y, c.end.y, 1e-9) << c.what;
  }
}

TEST(ShxShape, BigFontExtendedSubshapeDrawsIntoABox) {
  const ShxFont& big = loaded(testing::big_font(
      {{0x81, 0x9F}}, {{0, "big", {8, 0, 0}}, {0x8140, "sub", {0x80, 0}}, {0x8141, "main", {7, 0, 0x81, 0x40, 0, 0, 4, 4, 0}}},
      3, 3));
  const auto r = render_shape(big, 0x8141, false);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->polylines.size(), 1u);
  EXPECT_EQ(r->polylines[0], (ShapePolyline{{0, 0}, {4, 0}}));
  EXPECT_EQ(r->end, (Point{0, 0}));

  // The box starts at the offset (2, 4); the subshape lifts the pen, and the
  // pen comes back down at the position before the code 7.
  const ShxFont& offset = loaded(testing::big_font(
      {{0x81, 0x9F}},
      {{0, "big", {8, 0, 0}}, {0x8140, "sub", {0x80, 2, 0}}, {0x8141, "main", {7, 0, 0x81, 0x40, 2, 4, 4, 4, 0x10, 0}}},
      3, 3));
  const auto moved = render_shape(offset, 0x8141, false);
  ASSERT_TRUE(moved);
  ASSERT_EQ(moved->polylines.size(), 2u);
  EXPECT_EQ(moved->polylines[0], (ShapePolyline{{2, 4}, {6, 4}}));
  EXPECT_EQ(moved->polylines[1], (ShapePolyline{{0, 0}, {1, 0}}));
  EXPECT_EQ(moved->end, (Point{1, 0}));

  // The box scales x by width / big-font width and y by height / height above:
  // here 4 / 10 and 2 / 8, for a line and a half circle.
  const ShxFont& scaled = loaded(testing::big_font(
      {{0x81, 0x9F}},
      {{0, "big", {8, 0, 0, 10, 0}}, {0x8140, "sub", {0xA0, 0x84, 10, 5, 0x04, 0}},
       {0x8141, "main", {7, 0, 0x81, 0x40, 0, 0, 4, 2, 0}}},
      3, 3));
  const auto box = render_shape(scaled, 0x8141, false);
  ASSERT_TRUE(box);
  ASSERT_EQ(box->polylines.size(), 1u);
  const ShapePolyline& line = box->polylines[0];
  ASSERT_EQ(line.size(), 35u);
  EXPECT_NEAR(line[1].x, 4.0, 1e-9);
  EXPECT_NEAR(line[2].y, 2.0, 1e-9);
  // The half circle of radius 5 from (10, 8) around (5, 8): x by 0.4, y by 0.25.
  EXPECT_NEAR(line[18].x, 0.4 * 5, 1e-9);
  EXPECT_NEAR(line[18].y, 0.25 * 13, 1e-9);
  EXPECT_NEAR(line.back().x, 0.0, 1e-9);
  EXPECT_NEAR(line.back().y, 2.0, 1e-9);

  // Boxes nest: a box of half size inside another draws at a quarter. The
  // scale applies to the box's offset and to the shape drawn in it. An
  // extended call cut short draws nothing.
  const ShxFont& nested = loaded(testing::big_font(
      {{0x81, 0x9F}},
      {{0, "big", {8, 0, 0}},
       {0x8140, "line", {0x80, 0}},
       {0x8141, "inner", {7, 0, 0x81, 0x40, 0, 0, 4, 4, 0}},
       {0x8142, "outer", {7, 0, 0x81, 0x41, 0, 0, 4, 4, 0}},
       {0x8143, "scaled", {4, 2, 7, 0, 0x81, 0x40, 2, 1, 8, 8, 0}},
       {0x8145, "offset inner", {7, 0, 0x81, 0x40, 0, 2, 8, 8, 0}},
       {0x8146, "narrow outer", {7, 0, 0x81, 0x45, 0, 0, 4, 8, 0}},
       {0x8144, "cut", {7, 0, 0x81}}},
      8, 8));
  const auto quarter = render_shape(nested, 0x8142, false);
  ASSERT_TRUE(quarter);
  EXPECT_EQ(quarter->polylines, (std::vector<ShapePolyline>{{{0, 0}, {2, 0}}}));
  const auto scaled_box = render_shape(nested, 0x8143, false);
  ASSERT_TRUE(scaled_box);
  EXPECT_EQ(scaled_box->polylines, (std::vector<ShapePolyline>{{{4, 2}, {20, 2}}}));
  EXPECT_EQ(scaled_box->end, (Point{0, 0}));
  EXPECT_FALSE(render_shape(nested, 0x8144, false));
  // Inside a box of half width and full height, an inner box offset by (0, 2)
  // starts 2 up (by the y factor) and draws at half width.
  const auto narrow = render_shape(nested, 0x8146, false);
  ASSERT_TRUE(narrow);
  EXPECT_EQ(narrow->polylines, (std::vector<ShapePolyline>{{{0, 2}, {4, 2}}}));

  // A big font whose height above is 0 draws its boxes as if it were 1.
  const ShxFont& flat = loaded(testing::big_font(
      {{0x81, 0x9F}}, {{0, "big", {0, 0, 0}}, {0x8140, "sub", {0x10, 0x14, 0}}, {0x8141, "main", {7, 0, 0x81, 0x40, 0, 0, 4, 3, 0}}},
      3, 3));
  const auto unit = render_shape(flat, 0x8141, false);
  ASSERT_TRUE(unit);
  EXPECT_EQ(unit->polylines.at(0), (ShapePolyline{{0, 0}, {4, 0}, {4, 3}}));
}

TEST(ShxGlyphCache, CachesRendersAndFailures) {
  const ShxFont& f = loaded(testing::shapes_font({{65, "A", {0x80, 0}}, {66, "B", {7, 66, 0}}}));
  const ShxGlyphRef a = glyph_cache_get(f, 65, false);
  ASSERT_TRUE(a);
  EXPECT_EQ(glyph_cache_get(f, 65, false), a);
  EXPECT_FALSE(glyph_cache_get(f, 66, false));
  EXPECT_EQ(f.glyph_cache.map.size(), 2u);
  EXPECT_FALSE(glyph_cache_get(f, 0, false));
  EXPECT_FALSE(glyph_cache_get(f, 99, false));
  EXPECT_EQ(f.glyph_cache.map.size(), 2u);
}

// Vertical drawing gets its own entry only in a font whose vertical flag is set.
TEST(ShxGlyphCache, VerticalKeyNeedsAVerticalFont) {
  const ShxFont& flat = loaded(testing::shapes_font({{0, "f", {8, 2, 0}}, {65, "A", {0x80, 0}}}));
  const ShxGlyphRef a = glyph_cache_get(flat, 65, false);
  EXPECT_EQ(glyph_cache_get(flat, 65, true), a);
  EXPECT_EQ(flat.glyph_cache.map.size(), 1u);
  const ShxFont& upright = loaded(testing::shapes_font({{0, "v", {8, 2, 2}}, {65, "A", {0x80, 0}}}));
  ASSERT_TRUE(upright.vertical);
  const ShxGlyphRef across = glyph_cache_get(upright, 65, false);
  EXPECT_NE(glyph_cache_get(upright, 65, true), across);
  EXPECT_EQ(upright.glyph_cache.map.size(), 2u);
}

TEST(ShxGlyphCache, EmptiesWholeWhenFull) {
  std::vector<Shape> shapes;
  for (unsigned n = 1; n <= 16385; ++n) shapes.push_back({static_cast<std::uint16_t>(n), "", {0x10, 0}});
  const ShxFont& f = loaded(testing::shapes_font(shapes));
  for (std::uint16_t n = 1; n <= 16384; ++n) ASSERT_TRUE(glyph_cache_get(f, n, false));
  EXPECT_EQ(f.glyph_cache.map.size(), 16384u);
  EXPECT_EQ(f.glyph_cache.point_total, 2u * 16384u);
  ASSERT_TRUE(glyph_cache_get(f, 16385, false));
  EXPECT_EQ(f.glyph_cache.map.size(), 1u);
  EXPECT_EQ(f.glyph_cache.point_total, 2u);
}

// The cache is emptied as well when the points of its glyphs would pass
// 1,048,576: the glyph that would cross the bound starts a new cache.
TEST(ShxGlyphCache, EmptiesWholeWhenThePointsWouldPassTheBound) {
  Bytes program(1999, 0x10);  // 1999 unit steps drawn: one polyline of 2000 points
  program.push_back(0);
  std::vector<Shape> shapes;
  for (unsigned n = 1; n <= 600; ++n) shapes.push_back({static_cast<std::uint16_t>(n), "", program});
  const ShxFont& f = loaded(testing::shapes_font(shapes));
  const ShxGlyphRef first = glyph_cache_get(f, 1, false);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->polylines.size(), 1u);
  const std::uint64_t points = first->polylines[0].size();
  ASSERT_EQ(points, 2000u);
  const std::uint64_t fit = 1'048'576 / points;  // 524 glyphs
  for (std::uint16_t n = 2; n <= fit; ++n) ASSERT_TRUE(glyph_cache_get(f, n, false));
  EXPECT_EQ(f.glyph_cache.map.size(), fit);
  EXPECT_EQ(f.glyph_cache.point_total, fit * points);
  ASSERT_TRUE(glyph_cache_get(f, static_cast<std::uint16_t>(fit + 1), false));
  EXPECT_EQ(f.glyph_cache.map.size(), 1u);
  EXPECT_EQ(f.glyph_cache.point_total, points);
}

TEST(ShxFile, SampleFontsLoad) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::filesystem::path dir = root / "ezdxf/fonts/strokefonts";
  if (!std::filesystem::exists(dir)) {
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true") FAIL() << "missing sample fonts in " << dir;
    GTEST_SKIP() << "sample SHX fonts not found in " << dir;
  }
  for (const char* name : {"iso3098.shx", "kst32b.shx"}) {
    std::ifstream in(dir / name, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto font = load_shx_font(bytes);
    ASSERT_TRUE(font.ok()) << name;
    EXPECT_EQ(font.value()->kind, ShxFontKind::UniFont);
    EXPECT_GT(font.value()->above, 0);
    const auto glyph = glyph_cache_get(*font.value(), 'A', false);
    ASSERT_TRUE(glyph) << name;
    EXPECT_GT(glyph->end.x, 0);
    EXPECT_FALSE(glyph->polylines.empty());
  }
  std::ifstream in(root / "ezdxf/examples/ltypeshp.shx", std::ios::binary);
  const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto shapes = load_shx_font(bytes);
  ASSERT_TRUE(shapes.ok());
  EXPECT_EQ(shapes.value()->kind, ShxFontKind::Shapes);
}

}  // namespace
}  // namespace vorn::shx
