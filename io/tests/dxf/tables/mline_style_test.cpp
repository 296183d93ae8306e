#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "dxf/entities/mline_p.h"
#include "dxf/tag_fixture.h"

namespace vorn::io {
namespace {

std::vector<doc::MlineStyle> read(std::string_view body) {
  std::vector<doc::MlineStyle> styles;
  auto tags = testing::tags_of(body);
  read_mline_style_object(styles, "MLINESTYLE", tags);
  return styles;
}

TEST(MlineStyleObject, NamesElementsAndLinetypes) {
  auto s = read("5\n1\n100\nAcDbMlineStyle\n2\nWALL\n70\n3\n62\n5\n51\n90\n52\n200\n49\n0.5\n62\n1\n6\nbylayer\n"
                "49\n-0.5\n6\nDashed\n49\n0.1\n6\nBYBLOCK\n49\n-0.75\n");
  ASSERT_EQ(s.size(), 1u);
  const doc::MlineStyle& st = s[0];
  EXPECT_EQ(st.name, "WALL");
  ASSERT_EQ(st.elements.size(), 4u);
  // Elements come in descending offset; the last has no group 6 and keeps the linetype it starts with.
  EXPECT_EQ(st.elements[3].linetype, "ByLayer");
  EXPECT_EQ(st.elements[3].offset, -0.75);
  EXPECT_EQ(st.elements[0].linetype, "ByLayer");
  EXPECT_EQ(st.elements[0].color, color::Color::index(1));
  EXPECT_EQ(st.elements[1].linetype, "ByBlock");
  EXPECT_EQ(st.elements[2].linetype, "Dashed");
  EXPECT_EQ(st.fill, color::Color::index(5));  // flag 1 keeps the fill colour set before the elements
  EXPECT_TRUE(st.show_miters);
  EXPECT_NEAR(st.end_cap.angle, 2.9670597283903604, 1e-15);  // clamped to 170 degrees
}

// Each bit of group 70 alone: fill, miters and the three cap shapes of each end.
TEST(MlineStyleObject, EachFlagBitAlone) {
  using Cap = doc::MlineCapSettings;
  struct Case {
    int flags;
    bool fill, miters;
    Cap start, end;
  } cases[] = {
      {1, true, false, {}, {}},
      {2, false, true, {}, {}},
      {16, false, false, {true, false, false}, {}},
      {32, false, false, {false, false, true}, {}},
      {64, false, false, {false, true, false}, {}},
      {256, false, false, {}, {true, false, false}},
      {512, false, false, {}, {false, false, true}},
      {1024, false, false, {}, {false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    const auto s = read("2\nX\n62\n3\n70\n" + std::to_string(c.flags) + "\n49\n0.5\n");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].fill.has_value(), c.fill);
    EXPECT_EQ(s[0].show_miters, c.miters);
    EXPECT_EQ(s[0].start_cap.settings, std::optional<Cap>(c.start));
    EXPECT_EQ(s[0].end_cap.settings, std::optional<Cap>(c.end));
  }
}

TEST(MlineStyleObject, EdgeCases) {
  EXPECT_TRUE(read("2\n   \n49\n1\n").empty());
  auto unnamed = read("49\n1\n");
  EXPECT_TRUE(unnamed.empty() == false && unnamed[0].name == "STANDARD");
  std::string many = "2\nX\n";
  for (int i = 0; i < 17; ++i) many += "49\n" + std::to_string(i) + "\n";
  EXPECT_EQ(read(many)[0].elements.size(), 16u);
  auto none = read("2\nX\n62\n3\n");
  ASSERT_EQ(none[0].elements.size(), 1u);
  EXPECT_EQ(none[0].elements[0].offset, 0.0);
  EXPECT_FALSE(none[0].fill.has_value());

  std::vector<doc::MlineStyle> full(10'000, doc::MlineStyle::standard());
  auto tags = testing::tags_of("2\nX\n");
  read_mline_style_object(full, "MLINESTYLE", tags);
  EXPECT_EQ(full.size(), 10'000u);
}

TEST(MlineStyleObject, MergeReplacesIgnoringCase) {
  std::vector<doc::MlineStyle> table{doc::MlineStyle::standard()};
  doc::MlineStyle a = doc::MlineStyle::standard();
  a.name = "Standard";
  a.description = "new";
  doc::MlineStyle b = doc::MlineStyle::standard();
  b.name = "Other";
  merge_mline_styles(table, {a, b});
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].description, "new");
  EXPECT_EQ(table[1].name, "Other");

  // A style appended by the merge is replaced by a later one of its name.
  doc::MlineStyle c = b;
  c.name = "OTHER";
  c.description = "later";
  merge_mline_styles(table, {c});
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[1].name, "OTHER");
  EXPECT_EQ(table[1].description, "later");
}

TEST(MlineStyleObject, MergeOfManyStylesStaysLinear) {
  // As many styles as the OBJECTS reader keeps, all of one name length and
  // none in the table yet, merged into a table as large.
  constexpr int kCount = 10'000;
  std::vector<doc::MlineStyle> table(kCount, doc::MlineStyle::standard());
  std::vector<doc::MlineStyle> read(kCount, doc::MlineStyle::standard());
  char name[16];
  for (int i = 0; i < kCount; ++i) {
    std::snprintf(name, sizeof name, "T%05d", i);
    table[i].name = name;
    std::snprintf(name, sizeof name, "R%05d", i);
    read[i].name = name;
  }
  read.back().name = "t00000";
  const auto start = std::chrono::steady_clock::now();
  merge_mline_styles(table, std::move(read));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
  ASSERT_EQ(table.size(), 2u * kCount - 1);
  EXPECT_EQ(table[0].name, "t00000");
  EXPECT_EQ(table.back().name, "R09998");
}

doc::MLine mline_of(std::string_view body) { return read_mline(testing::tags_of(body)); }

TEST(MlineEntity, StyleRebuiltFromTheFirstVertex) {
  // Two element lists of 0.5 and -0.5 along the miter (0, 1), travel (1, 0), scale 2.
  const doc::MLine m = mline_of(
      "100\nAcDbMline\n40\n2\n70\n1\n71\n6\n"
      "11\n0\n21\n0\n31\n0\n12\n1\n22\n0\n32\n0\n13\n0\n23\n1\n33\n0\n"
      "74\n2\n41\n0.5\n41\n0\n74\n2\n41\n-0.5\n41\n0\n"
      "11\n10\n21\n0\n31\n0\n41\n99\n74\n1\n41\n0\n");
  EXPECT_EQ(m.style_name, "STANDARD");
  EXPECT_EQ(m.style.name, "STANDARD");
  ASSERT_EQ(m.style.elements.size(), 2u);
  EXPECT_DOUBLE_EQ(m.style.elements[0].offset, 0.25);
  EXPECT_DOUBLE_EQ(m.style.elements[1].offset, -0.25);
  EXPECT_EQ(m.style.elements[0].linetype, "ByLayer");
  EXPECT_EQ(m.scale, 2.0);
  EXPECT_EQ(m.justification, 1);
  EXPECT_TRUE(m.closed && m.suppress_start_caps && !m.suppress_end_caps);
  ASSERT_EQ(m.vertices.size(), 2u);
  EXPECT_EQ(m.vertices[1].position.x, 10.0);
  // The 41 after the second 11 (before any 74) is ignored: its one list has
  // a single number, so it makes no break.
  EXPECT_TRUE(m.vertices[1].breaks.empty());
}

TEST(MlineEntity, OrientationFallbacks) {
  struct Case {
    const char* first;
    const char* second;
    double offset;
  } cases[] = {
      // No direction: travel from the first to the second vertex (0, 1), no miter: u = (-1, 0), cross = 1.
      {"11\n0\n21\n0\n", "11\n0\n21\n5\n", 0.5},
      // A miter against the travel direction flips the side.
      {"11\n0\n21\n0\n12\n1\n22\n0\n13\n0\n23\n-3\n", "", -0.5},
      // A single vertex without direction travels along +x.
      {"11\n0\n21\n0\n", "", 0.5},
      // The first vertex's own direction (1, 0) wins over the travel to the
      // second vertex (0, 1); its miter (0, -1) lies on the other side.
      {"11\n0\n21\n0\n12\n1\n22\n0\n13\n0\n23\n-1\n", "11\n0\n21\n5\n", -0.5},
      // Without a direction the miter (0, 1) is measured against the travel
      // to the second vertex (-1, 0).
      {"11\n0\n21\n0\n13\n0\n23\n1\n", "11\n-5\n21\n0\n", -0.5},
  };
  for (const Case& c : cases) {
    const doc::MLine m = mline_of(std::string("2\nWALL\n") + c.first + "74\n1\n41\n0.5\n" + c.second);
    EXPECT_EQ(m.style_name, "WALL");
    ASSERT_EQ(m.style.elements.size(), 1u) << c.first;
    EXPECT_DOUBLE_EQ(m.style.elements[0].offset, c.offset) << c.first << c.second;
  }
  // No vertex at all: one element at offset 0.
  EXPECT_EQ(mline_of("2\nX\n").style.elements.size(), 1u);
}

// Each vertex keeps its 11/21/31 position; 70 gives the justification (0 top,
// 1 zero, 2 bottom, anything else top) and bits 2, 4 and 8 of 71 the closed
// flag and the suppressed start and end caps.
TEST(MlineEntity, PositionsJustificationAndFlags) {
  const doc::MLine m = mline_of("11\n1.5\n21\n2.5\n31\n3.5\n11\n-4\n21\n-5\n31\n-6\n");
  ASSERT_EQ(m.vertices.size(), 2u);
  EXPECT_EQ(m.vertices[0].position, (geom::Point3{1.5, 2.5, 3.5}));
  EXPECT_EQ(m.vertices[1].position, (geom::Point3{-4, -5, -6}));
  struct Case {
    const char* groups;
    std::uint8_t justification;
    bool closed, no_start_caps, no_end_caps;
  } cases[] = {
      {"70\n0\n71\n8\n", 0, false, false, true},
      {"70\n2\n71\n4\n", 2, false, true, false},
      {"70\n1\n71\n2\n", 1, true, false, false},
      {"70\n3\n71\n1\n", 0, false, false, false},
      {"70\n-1\n71\n14\n", 0, true, true, true},
  };
  for (const Case& c : cases) {
    const doc::MLine r = mline_of(std::string("11\n0\n21\n0\n") + c.groups);
    EXPECT_EQ(r.justification, c.justification) << c.groups;
    EXPECT_EQ(r.closed, c.closed) << c.groups;
    EXPECT_EQ(r.suppress_start_caps, c.no_start_caps) << c.groups;
    EXPECT_EQ(r.suppress_end_caps, c.no_end_caps) << c.groups;
  }
}

// A scale of 0 is kept as read, but the element offsets are then not divided by it.
TEST(MlineEntity, ZeroScale) {
  const doc::MLine m = mline_of("40\n0\n11\n0\n21\n0\n74\n1\n41\n0.5\n");
  EXPECT_EQ(m.scale, 0.0);
  ASSERT_EQ(m.style.elements.size(), 1u);
  EXPECT_DOUBLE_EQ(m.style.elements[0].offset, 0.5);
}

// A hostile record is cut at the reader's limits: 16 element lists per vertex,
// 2,002 numbers per list and 100,000 vertices.
TEST(MlineEntity, ReadingLimits) {
  // Each of 17 lists would break its element over (0, 0.5). The 17th list is
  // refused, and so are its numbers: added to the 16th list they would make a
  // second break (0.5, 1) there.
  std::string lists = "11\n0\n21\n0\n";
  for (int i = 0; i < 17; ++i) lists += "74\n2\n41\n0\n41\n0.5\n";
  const doc::MLine many_lists = mline_of(lists);
  ASSERT_EQ(many_lists.vertices.size(), 1u);
  const std::vector<doc::MlineBreak>& breaks = many_lists.vertices[0].breaks;
  EXPECT_EQ(breaks.size(), 16u);
  for (std::size_t i = 0; i < breaks.size(); ++i) EXPECT_EQ(breaks[i], (doc::MlineBreak{i, 0.0, 0.5})) << i;

  // A list keeps its first 2,002 numbers: 2 lead numbers, then 1,000 empty
  // pairs (5, 5) that make no break; a 2,003rd number would open a break
  // (7, 1e12), and a list cut one number short would leave a break from 5.
  std::string long_list = "11\n0\n21\n0\n74\n2003\n41\n0\n41\n0\n";
  for (int i = 0; i < 2000; ++i) long_list += "41\n5\n";
  long_list += "41\n7\n";
  const doc::MLine cut = mline_of(long_list);
  ASSERT_EQ(cut.vertices.size(), 1u);
  EXPECT_TRUE(cut.vertices[0].breaks.empty());

  // After 100,000 vertices the rest of the record is not read: neither the
  // next vertex nor the scale that follows it.
  std::string vertices;
  for (int i = 0; i <= 100'000; ++i) vertices += "11\n" + std::to_string(i) + "\n";
  vertices += "40\n3\n";
  const doc::MLine capped = mline_of(vertices);
  ASSERT_EQ(capped.vertices.size(), 100'000u);
  EXPECT_EQ(capped.vertices.back().position.x, 99'999.0);
  EXPECT_EQ(capped.scale, 1.0);
}

}  // namespace
}  // namespace vorn::io
