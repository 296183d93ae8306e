#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dxf/entities/kind_readers_p.h"
#include "entity_fixture.h"

namespace vorn::io {
namespace {

using testing::read_first;
using testing::RecordFixture;

constexpr double kPi = std::numbers::pi;

TEST(CaretCodes, Table) {
  struct Case {
    const char* in;
    bool newline;
    const char* out;
  } cases[] = {
      {"a^Jb^Ic^ d", false, "a^Jb\tc^d"},
      {"a^Jb", true, "a\nb"},
      {"^^I", false, "^\t"},
      {"^A", false, "^A"},
      {"end^", false, "end^"},
      {"plain", true, "plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_caret_codes(c.in, c.newline), c.out) << c.in;
}

TEST(TextRecords, HeightDefaultsAndFloor) {
  EXPECT_EQ(kind_get<doc::Text>(read_first("0\nTEXT\n1\nx\n")->kind).height, 0.2);
  EXPECT_EQ(kind_get<doc::Text>(read_first("0\nTEXT\n40\n0\n")->kind).height, 1e-9);
  EXPECT_EQ(kind_get<doc::Text>(read_first("0\nTEXT\n40\n-1\n")->kind).height, 1e-9);
}

TEST(TextRecords, Alignment) {
  auto t = kind_get<doc::Text>(read_first("0\nTEXT\n72\n7\n73\n0\n74\n2\n11\n5\n")->kind);
  EXPECT_EQ(t.horizontal_alignment, 0);
  EXPECT_EQ(t.vertical_alignment, 0);
  EXPECT_FALSE(t.alignment_point);
  t = kind_get<doc::Text>(read_first("0\nTEXT\n72\n1\n11\n5\n21\n6\n")->kind);
  EXPECT_EQ(t.alignment_point, (geom::Point3{5, 6, 0}));
  RecordFixture attrib("0\nATTRIB\n73\n0\n74\n2\n");
  EXPECT_EQ(read_text_record(attrib.record(), true).vertical_alignment, 2);
  // The last values of each range: 5 (fit) across, 3 (top) up; one past them is 0.
  t = kind_get<doc::Text>(read_first("0\nTEXT\n72\n5\n73\n3\n11\n5\n")->kind);
  EXPECT_EQ(t.horizontal_alignment, 5);
  EXPECT_EQ(t.vertical_alignment, 3);
  // A vertical alignment alone (left, middle) keeps the alignment point too.
  t = kind_get<doc::Text>(read_first("0\nTEXT\n72\n0\n73\n2\n11\n7\n21\n8\n")->kind);
  EXPECT_EQ(t.alignment_point, (geom::Point3{7, 8, 0}));
  t = kind_get<doc::Text>(read_first("0\nTEXT\n72\n6\n73\n4\n")->kind);
  EXPECT_EQ(t.horizontal_alignment, 0);
  EXPECT_EQ(t.vertical_alignment, 0);
}

TEST(TextRecords, MirroredTextTurnsRightAligned) {
  const auto t = kind_get<doc::Text>(read_first("0\nTEXT\n10\n1\n20\n2\n50\n30\n72\n0\n230\n-1\n")->kind);
  EXPECT_EQ(t.horizontal_alignment, 2);
  EXPECT_NEAR(t.rotation, 330 * kPi / 180, 1e-12);
  EXPECT_DOUBLE_EQ(t.insertion.x, -1.0);
  ASSERT_TRUE(t.alignment_point);
  EXPECT_EQ(*t.alignment_point, t.insertion);
}

// A downward extrusion swaps left and right and picks the insertion and
// alignment points by the horizontal alignment.
TEST(TextRecords, MirroredTextPointsByAlignment) {
  const std::optional<geom::Point3> none;
  const geom::Point3 w10{-1, 2, 0};
  const geom::Point3 w11{-5, 6, 0};
  struct Case {
    const char* groups;
    std::uint8_t horizontal;
    geom::Point3 insertion;
    std::optional<geom::Point3> alignment;
  } cases[] = {
      {"72\n0\n11\n5\n21\n6\n", 2, w10, w10},
      {"72\n0\n73\n2\n11\n5\n21\n6\n", 2, w10, w11},
      {"72\n2\n11\n5\n21\n6\n", 0, w11, none},
      {"72\n2\n73\n1\n11\n5\n21\n6\n", 0, w11, w11},
      {"72\n1\n", 1, w10, none},
      {"72\n4\n11\n5\n21\n6\n", 4, w10, w11},
      {"72\n3\n11\n5\n21\n6\n", 3, w11, w10},
      {"72\n5\n", 5, w10, w10},
  };
  for (const Case& c : cases) {
    const auto t = kind_get<doc::Text>(
        read_first(std::string("0\nTEXT\n10\n1\n20\n2\n230\n-1\n") + c.groups)->kind);
    EXPECT_EQ(t.horizontal_alignment, c.horizontal) << c.groups;
    EXPECT_EQ(t.insertion, c.insertion) << c.groups;
    EXPECT_EQ(t.alignment_point, c.alignment) << c.groups;
  }
}

TEST(TextRecords, WidthFactorStyleAndOblique) {
  auto t = kind_get<doc::Text>(read_first("0\nTEXT\n41\nabc\n51\n15\n7\nRomans\n")->kind);
  EXPECT_EQ(t.width_factor, 0.0);
  EXPECT_EQ(t.style, "Romans");
  EXPECT_NEAR(t.oblique, 0.2617993877991494, 1e-15);
  EXPECT_EQ(kind_get<doc::Text>(read_first("0\nTEXT\n")->kind).width_factor, 1.0);
}

TEST(MTextRecords, ContentAssembledInFileOrder) {
  const auto m = kind_get<doc::MText>(read_first("0\nMTEXT\n1\nD^JE\n3\nA\n3\nB\n3\nC\n")->kind);
  EXPECT_EQ(m.content, "ABCD\nE");
}

TEST(MTextRecords, EscapeCutBetweenChunksIsDecoded) {
  const auto m = kind_get<doc::MText>(read_first("0\nMTEXT\n3\nab\\U+00\n1\nE9cd\n")->kind);
  EXPECT_EQ(m.content, "ab\xC3\xA9" "cd");
}

TEST(MTextRecords, RotationFromDirection) {
  auto m = kind_get<doc::MText>(read_first("0\nMTEXT\n11\n0\n21\n1\n50\n45\n")->kind);
  EXPECT_NEAR(m.rotation, kPi / 2, 1e-12);
  m = kind_get<doc::MText>(read_first("0\nMTEXT\n11\n0\n21\n0\n50\n45\n")->kind);
  EXPECT_NEAR(m.rotation, kPi / 4, 1e-12);
}

TEST(MTextRecords, AttachmentClampAndMirror) {
  EXPECT_EQ(kind_get<doc::MText>(read_first("0\nMTEXT\n71\n12\n")->kind).attachment, 9);
  EXPECT_EQ(kind_get<doc::MText>(read_first("0\nMTEXT\n71\n1\n230\n-1\n")->kind).attachment, 3);
  // Mirrored, a rotation of 30 degrees turns half a turn to 210; without a 71 the attachment is 1.
  const auto turned = kind_get<doc::MText>(read_first("0\nMTEXT\n50\n30\n230\n-1\n")->kind);
  EXPECT_NEAR(turned.rotation, 210 * kPi / 180, 1e-12);
  EXPECT_EQ(turned.attachment, 3);
  EXPECT_EQ(kind_get<doc::MText>(read_first("0\nMTEXT\n1\nA\n")->kind).attachment, 1);
  // Mirrored left to right: the left and right columns swap, the middle stays.
  const int mirrored[10] = {0, 3, 2, 1, 6, 5, 4, 9, 8, 7};
  for (int a = 1; a <= 9; ++a) {
    const auto m = kind_get<doc::MText>(read_first("0\nMTEXT\n71\n" + std::to_string(a) + "\n230\n-1\n")->kind);
    EXPECT_EQ(m.attachment, mirrored[a]) << a;
  }
}

TEST(MTextRecords, DynamicColumnsSkipTheLeadingHeight) {
  const auto m =
      kind_get<doc::MText>(read_first("0\nMTEXT\n75\n2\n76\n2\n79\n0\n50\n30\n50\n4\n50\n6\n")->kind);
  ASSERT_TRUE(m.columns);
  EXPECT_EQ(m.columns->heights, (std::vector<double>{4, 6}));
  EXPECT_EQ(m.columns->height, 6.0);
  EXPECT_EQ(m.columns->count, 2);
  EXPECT_NEAR(m.rotation, 0.0, 1e-12);
}

// Column groups inside a 102 application group are not read; any 102 tag
// inside a group closes it, even one that begins with "{".
TEST(MTextRecords, ColumnsOutsideApplicationGroups) {
  const std::pair<const char*, bool> cases[] = {
      {"102\n{APP\n75\n1\n102\n}\n", false},
      {"102\n{APP\n102\n{NEXT\n75\n1\n", true},
      {"75\n1\n", true},
  };
  for (auto [groups, columns] : cases) {
    const auto m = kind_get<doc::MText>(read_first(std::string("0\nMTEXT\n") + groups)->kind);
    EXPECT_EQ(m.columns.has_value(), columns) << groups;
  }
}

// The column count (76) is raised to 1 and capped at 1000.
TEST(MTextRecords, ColumnCountLimits) {
  const std::pair<const char*, int> cases[] = {{"0", 1}, {"5000", 1000}, {"7", 7}};
  for (auto [count, expected] : cases) {
    const auto m = kind_get<doc::MText>(read_first(std::string("0\nMTEXT\n75\n2\n79\n1\n76\n") + count + "\n")->kind);
    ASSERT_TRUE(m.columns) << count;
    EXPECT_EQ(m.columns->count, expected) << count;
  }
}

TEST(MTextRecords, EmbeddedColumnCount) {
  auto m = kind_get<doc::MText>(
      read_first("0\nMTEXT\n1\nx\n101\nEmbedded Object\n71\n1\n72\n0\n44\n10\n45\n2\n42\n34\n")->kind);
  ASSERT_TRUE(m.columns);
  EXPECT_EQ(m.columns->count, 3);
  EXPECT_EQ(m.reference_width, 10.0);
  m = kind_get<doc::MText>(read_first("0\nMTEXT\n101\nEmbedded Object\n71\n1\n44\n10\n")->kind);
  EXPECT_EQ(m.columns->count, 1);
  // (2 + 40) / (10 + 2) = 3.5 rounds half away from zero.
  m = kind_get<doc::MText>(
      read_first("0\nMTEXT\n1\nx\n101\nEmbedded Object\n71\n1\n72\n0\n44\n10\n45\n2\n42\n40\n")->kind);
  EXPECT_EQ(m.columns->count, 4);
}

// The column height and the stored heights by column form: dynamic columns
// without auto height keep their heights and take the largest; the others take
// a defined height in their own order of preference. The width is the column
// width when there are columns with one, else group 41.
TEST(MTextRecords, ColumnHeightsAndWidthByForm) {
  struct Case {
    const char* what;
    const char* groups;
    bool columns;
    double height;
    std::vector<double> heights;
    double width;
  } cases[] = {
      {"static: a first height of 0 gives way to 46", "75\n1\n76\n2\n50\n0\n50\n3\n46\n7\n48\n5\n49\n1\n", true, 7,
       {}, 5},
      {"static: a positive first height wins over 46", "75\n1\n50\n4\n46\n7\n41\n9\n", true, 4, {}, 9},
      {"dynamic with auto height: the first height", "75\n2\n79\n1\n50\n4\n50\n9\n", true, 4, {}, 0},
      {"embedded: main 46 before embedded 41", "46\n6\n101\nEmbedded Object\n71\n1\n41\n8\n46\n3\n", true, 6, {}, 0},
      {"embedded: embedded 41 before its heights", "46\n0\n101\nEmbedded Object\n71\n1\n41\n8\n46\n3\n", true, 8,
       {}, 0},
      {"embedded dynamic: heights kept, the largest", "101\nEmbedded Object\n71\n2\n46\n3\n46\n-1\n46\n5\n44\n4\n",
       true, 5, {3, 0, 5}, 4},
      {"no columns: 48 is not read", "41\n12\n48\n5\n", false, 0, {}, 12},
  };
  for (const Case& c : cases) {
    const auto m = kind_get<doc::MText>(read_first(std::string("0\nMTEXT\n") + c.groups)->kind);
    ASSERT_EQ(m.columns.has_value(), c.columns) << c.what;
    EXPECT_EQ(m.reference_width, c.width) << c.what;
    if (!m.columns) continue;
    EXPECT_EQ(m.columns->height, c.height) << c.what;
    EXPECT_EQ(m.columns->heights, c.heights) << c.what;
  }
}

// Auto height, flow direction, gutter and column width of both column forms,
// each set alone so that a flag or number read from its neighbour shows.
TEST(MTextRecords, ColumnFlagsGutterAndWidth) {
  struct Case {
    const char* what;
    const char* groups;
    bool dynamic, auto_height, flow_reversed;
    double gutter, width;
  } cases[] = {
      {"own groups: auto height only", "75\n2\n79\n1\n78\n0\n48\n5.5\n49\n0.75\n", true, true, false, 0.75, 5.5},
      {"own groups: flow reversed only", "75\n1\n79\n0\n78\n1\n48\n4.25\n", false, false, true, 0.0, 4.25},
      {"own groups: gutter without width", "75\n1\n49\n1.5\n", false, false, false, 1.5, 0.0},
      {"embedded: auto height only",
       "101\nEmbedded Object\n71\n2\n73\n1\n74\n0\n44\n6.5\n45\n1.25\n", true, true, false, 1.25, 6.5},
      {"embedded: flow reversed only", "101\nEmbedded Object\n71\n1\n73\n0\n74\n1\n44\n3.5\n", false, false,
       true, 0.0, 3.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto m = kind_get<doc::MText>(read_first(std::string("0\nMTEXT\n") + c.groups)->kind);
    ASSERT_TRUE(m.columns);
    EXPECT_EQ(m.columns->dynamic, c.dynamic);
    EXPECT_EQ(m.columns->auto_height, c.auto_height);
    EXPECT_EQ(m.columns->flow_reversed, c.flow_reversed);
    EXPECT_EQ(m.columns->gutter, c.gutter);
    EXPECT_EQ(m.reference_width, c.width);
  }
}

// With 76 = 1000 and 1001 heights the leading one is passed over and all
// 1000 column heights are kept.
TEST(MTextRecords, ThousandColumnsKeepEveryHeight) {
  std::string text = "0\nMTEXT\n75\n2\n76\n1000\n79\n0\n50\n30\n";
  for (int i = 1; i <= 1000; ++i) text += "50\n" + std::to_string(i) + "\n";
  const auto m = kind_get<doc::MText>(read_first(text)->kind);
  ASSERT_TRUE(m.columns);
  ASSERT_EQ(m.columns->heights.size(), 1000u);
  EXPECT_EQ(m.columns->heights.front(), 1.0);
  EXPECT_EQ(m.columns->heights.back(), 1000.0);
  EXPECT_EQ(m.columns->height, 1000.0);
}

// Any flow value but 0 reverses the columns.
TEST(MTextRecords, AnyNonZeroFlowReverses) {
  const auto m = kind_get<doc::MText>(read_first("0\nMTEXT\n75\n1\n78\n2\n")->kind);
  ASSERT_TRUE(m.columns);
  EXPECT_TRUE(m.columns->flow_reversed);
}

// Without a 76 count the listed heights give the columns, at most 1000 of them.
TEST(MTextRecords, HeightsPastTheThousandthAreNotRead) {
  std::string text = "0\nMTEXT\n75\n2\n79\n0\n";
  for (int i = 1; i <= 1001; ++i) text += "50\n" + std::to_string(i) + "\n";
  const auto m = kind_get<doc::MText>(read_first(text)->kind);
  ASSERT_TRUE(m.columns);
  ASSERT_EQ(m.columns->heights.size(), 1000u);
  EXPECT_EQ(m.columns->heights.back(), 1000.0);
  EXPECT_EQ(m.columns->count, 1000u);
}

TEST(MTextRecords, LineSpacing) {
  auto m = kind_get<doc::MText>(read_first("0\nMTEXT\n44\n1.5\n73\n2\n")->kind);
  EXPECT_EQ(m.line_spacing, 1.5);
  EXPECT_TRUE(m.exact_spacing);
  m = kind_get<doc::MText>(read_first("0\nMTEXT\n73\n1\n71\n0\n")->kind);
  EXPECT_EQ(m.line_spacing, 1.0);
  EXPECT_FALSE(m.exact_spacing);
  EXPECT_EQ(m.attachment, 1);
  // Without a 73 the spacing is not exact.
  EXPECT_FALSE(kind_get<doc::MText>(read_first("0\nMTEXT\n44\n1.5\n")->kind).exact_spacing);
}

}  // namespace
}  // namespace vorn::io
