#include <gtest/gtest.h>

#include "dxf/tables/tables_p.h"
#include "dxf/tag_fixture.h"

namespace vorn::io {
namespace {

std::string text_of(const doc::Drawing& d, std::string_view name) {
  const doc::HeaderValue* v = d.header.get(name);
  return v && v->as_text_ptr() ? *v->as_text_ptr() : std::string("?");
}

doc::Drawing read_header(std::string_view text) {
  doc::Drawing d;
  const auto tags = testing::tags_of(text);
  import_header_section(tags, d);
  return d;
}

TEST(HeaderSection, ConvertedVariables) {
  const auto d = read_header(
      "9\n$ANGBASE\n50\n90\n9\n$DIMJOGANG\n40\n0.7853981633974483\n9\n$DIMDSEP\n70\n44\n9\n$ACADVER\n1\nAC1027\n"
      "9\n$$clayer\n8\nWalls\n");
  EXPECT_DOUBLE_EQ(d.header.get_real_or("ANGBASE", 0), 1.5707963267948966);
  EXPECT_EQ(d.header.get_real_or("DIMJOGANG", 0), 45.0);
  EXPECT_EQ(text_of(d, "DIMDSEP"), ",");
  EXPECT_EQ(text_of(d, "ACADVER"), "AC1027");
  EXPECT_EQ(text_of(d, "CLAYER"), "Walls");
  // One radian is 57.29577951308232 degrees, kept to nine decimals.
  EXPECT_EQ(read_header("9\n$DIMJOGANG\n40\n1.0\n").header.get_real_or("DIMJOGANG", 0), 57.295779513);
}

TEST(HeaderSection, RefusedShapes) {
  const auto d = read_header(
      "9\n$DIMDSEP\n70\n0\n9\n$SNAPUNIT\n10\n0.5\n20\n0\n9\n$GRIDUNIT\n10\n0\n20\n0\n"
      "9\n$A\n10\n1\n20\n2\n30\n3\n40\n4\n");
  EXPECT_FALSE(d.header.get("DIMDSEP"));
  EXPECT_FALSE(d.header.get("SNAPUNIT"));
  EXPECT_TRUE(d.header.get("GRIDUNIT"));
  EXPECT_FALSE(d.header.get("A"));
}

// SNAPUNIT needs both coordinates above 0, GRIDUNIT both at least 0; each
// coordinate is checked on its own.
TEST(HeaderSection, SnapAndGridUnitBounds) {
  struct Case {
    const char* name;
    const char* x;
    const char* y;
    bool stored;
  } cases[] = {
      {"SNAPUNIT", "0", "0.5", false},  {"SNAPUNIT", "0.5", "0", false}, {"SNAPUNIT", "0.5", "0.25", true},
      {"GRIDUNIT", "-0.1", "1", false}, {"GRIDUNIT", "1", "-0.1", false}, {"GRIDUNIT", "0", "1", true},
  };
  for (const Case& c : cases) {
    const auto d = read_header(std::string("9\n$") + c.name + "\n10\n" + c.x + "\n20\n" + c.y + "\n");
    EXPECT_EQ(d.header.get(c.name) != nullptr, c.stored) << c.name << " " << c.x << " " << c.y;
  }
}

// DIMDSEP keeps a printable character; control codes, C1 controls and
// non-characters leave it out.
TEST(HeaderSection, DecimalSeparatorCharacters) {
  struct Case {
    const char* value;
    const char* text;
  } cases[] = {{"46", "."}, {"160", "\xC2\xA0"}, {"126", "~"}, {"31", nullptr},
               {"127", nullptr}, {"159", nullptr}, {"55296", nullptr}, {"1114112", nullptr}};
  for (const Case& c : cases) {
    const auto d = read_header(std::string("9\n$DIMDSEP\n70\n") + c.value + "\n");
    if (c.text == nullptr) {
      EXPECT_FALSE(d.header.get("DIMDSEP")) << c.value;
    } else {
      EXPECT_EQ(text_of(d, "DIMDSEP"), c.text) << c.value;
    }
  }
}

// Tags before the first group 9 belong to no variable; a two-tag value
// whose first tag is not a group 10 is no point; values that stay texts are
// read as numbers after trimming, and what does not parse reads as 0.
TEST(HeaderSection, LeadingTagsShapesAndTextNumbers) {
  {
    const auto d = read_header("1\nstray\n70\n3\n9\n$B\n20\n1\n10\n2\n9\n$C\n10\n4\n");
    EXPECT_EQ(d.header.size(), 1u);
    EXPECT_FALSE(d.header.get("B"));
    EXPECT_EQ(d.header.get_real_or("C", 0), 4.0);  // one tag: a real, not a point
  }
  doc::Drawing d;
  const auto tags = testing::text_tags_of(
      "9\n$SNAPUNIT\n10\n 0.5 \n20\n2\n9\n$GRIDUNIT\n10\nwide\n20\n1\n9\n$EXTMAX\n10\n1\n20\nx\n30\n 3\n");
  import_header_section(tags, d);
  const auto point_of = [&](std::string_view name) -> std::optional<doc::HeaderPoint> {
    const doc::HeaderValue* v = d.header.get(name);
    if (v == nullptr || v->as_point_ptr() == nullptr) return std::nullopt;
    return *v->as_point_ptr();
  };
  EXPECT_EQ(point_of("SNAPUNIT"), (doc::HeaderPoint{0.5, 2, 0}));
  EXPECT_EQ(point_of("GRIDUNIT"), (doc::HeaderPoint{0, 1, 0}));
  EXPECT_EQ(point_of("EXTMAX"), (doc::HeaderPoint{1, 0, 3}));
}

TEST(HeaderSection, PointsAndRepeats) {
  const auto d = read_header(
      "9\n$SNAPUNIT\n20\n2\n10\n1\n9\n$INSBASE\n10\n1\n20\n2\n9\n$EXTMIN\n10\n1\n20\n2\n30\n3\n"
      "9\n$LTSCALE\n40\n1\n9\n$LTSCALE\n40\n2\n");
  const auto point_of = [&](std::string_view name) -> std::optional<doc::HeaderPoint> {
    const doc::HeaderValue* v = d.header.get(name);
    if (v == nullptr || v->as_point_ptr() == nullptr) return std::nullopt;
    return *v->as_point_ptr();
  };
  EXPECT_EQ(point_of("SNAPUNIT"), (doc::HeaderPoint{1, 2, 0}));
  EXPECT_EQ(point_of("INSBASE"), (doc::HeaderPoint{1, 2, 0}));
  EXPECT_EQ(point_of("EXTMIN"), (doc::HeaderPoint{1, 2, 3}));
  EXPECT_EQ(d.header.get_real_or("LTSCALE", 0), 2.0);
}

}  // namespace
}  // namespace vorn::io
