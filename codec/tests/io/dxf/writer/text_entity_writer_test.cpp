// TEXT, MTEXT and ATTDEF groups the entity writer writes itself: the MTEXT
// direction, background and column groups with their release forms, the
// clamped column count, the release gates of the ATTDEF bytes and the order
// of the TOLERANCE groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "io/dxf/writer/section_writer.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::Fixture;

// Writes one entity for the given release with a new Fixture and returns the output as
// "code|value" strings in written order. Every test here reads this list. The helpers cut it at a
// marker group, and the rest is compared as a whole where order and completeness matter, so that a
// missing, extra or moved group fails.
std::vector<std::string> text_kind_groups(const CadEntity& entity, DwgVersion version) {
  Fixture f(version);
  // EXPECT rather than ASSERT: the ASSERT macros return without a value, which does not compile in
  // a function that returns a vector. A failed write is recorded and the groups written so far
  // still go back to the caller.
  EXPECT_TRUE(write_entity(f.context, entity, 0x1F).ok());
  return f.groups();
}

// The MTEXT groups from its style name on.
std::vector<std::string> mtext_tail(const MText& m, DwgVersion version) {
  const std::vector<std::string> g = text_kind_groups(m, version);
  // The search takes code and value together, so the text must keep the default style name. If the
  // group is missing, from is the end and the result is empty, which fails the comparison against
  // the non-empty head.
  const auto from = std::find(g.begin(), g.end(), "7|Standard");
  return {from, g.end()};
}

TEST(MTextEntityGroups, BackgroundAndColumnsByRelease) {
  // What a plain MText writes before its background and column groups. The direction is (1, 0, 0)
  // because nothing is rotated, and 42, 43 and 46 are missing because no extents or defined height
  // are set.
  const std::vector<std::string> head = {"7|Standard", "11|1.0", "21|0.0", "31|0.0", "73|1", "44|1.0"};
  const auto with = [&head](std::vector<std::string> tail) {
    std::vector<std::string> g = head;
    g.insert(g.end(), tail.begin(), tail.end());
    return g;
  };
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table must not capture anything; what they
    // need has to be written inside them.
    void (*change)(MText&);
    DwgVersion version;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"no background, no columns",
       [](MText& m) {
         // Colour and transparency are set but the fill flags stay 0. The flags decide, so none of
         // 90, 45, 63, 421 or 441 may appear.
         m.background_color = CadColor::rgb(1, 2, 3);
         m.background_transparency = 7;
       },
       DwgVersion::AC1027, with({})},
      {"RGB background alone, no transparency",
       [](MText& m) {
         m.background_fill_flags = 1;
         // An RGB colour goes out packed under 421: 1 * 65536 + 2 * 256 + 3 = 66051. An index
         // colour takes 63 in its place, as the next case shows.
         m.background_color = CadColor::rgb(1, 2, 3);
       },
       DwgVersion::AC1027, with({"90|1", "45|1.5", "421|66051"})},
      {"index background with transparency",
       [](MText& m) {
         m.background_fill_flags = 3;
         m.background_color = CadColor::index(5);
         m.background_transparency = 7;
       },
       DwgVersion::AC1027, with({"90|3", "45|1.5", "63|5", "441|7"})},
      {"static columns: no heights",
       [](MText& m) {
         m.column_type = 1;
         m.column_count = 3;
         m.column_width = 2.0;
         m.column_gutter = 0.5;
         // Heights are stored, yet column type 1 writes no 50 group.
         m.column_heights = {1.0, 2.0, 3.0};
       },
       DwgVersion::AC1027, with({"75|1", "76|3", "78|0", "79|0", "48|2.0", "49|0.5"})},
      {"dynamic columns: count from the heights",
       [](MText& m) {
         m.column_type = 2;
         // Disagrees with the three heights below. For type 2 without auto height the list wins:
         // 76 is 3, and three 50 groups follow.
         m.column_count = 9;
         m.column_width = 2.0;
         m.column_gutter = 0.5;
         m.column_heights = {1.0, 2.0, 3.0};
         m.column_flow_reversed = true;
         // A normal other than (0, 0, 1) adds 210, 220 and 230 after the column groups; the cases
         // that leave it alone show that the default is not written.
         m.normal = {0.0, 0.0, -1.0};
       },
       DwgVersion::AC1027,
       with({"75|2", "76|3", "78|1", "79|0", "48|2.0", "49|0.5", "50|1.0", "50|2.0", "50|3.0", "210|0.0", "220|0.0",
             "230|-1.0"})},
      {"dynamic columns with auto height: no heights",
       [](MText& m) {
         m.column_type = 2;
         m.column_count = 2;
         // Auto height turns the rule of the case above round: the three heights are ignored and
         // 76 comes from column_count, here 2.
         m.column_auto_height = true;
         m.column_heights = {1.0, 2.0, 3.0};
       },
       DwgVersion::AC1027, with({"75|2", "76|2", "78|0", "79|1", "48|0.0", "49|0.0"})},
      {"dynamic columns at AC1032: the embedded object, nothing after it",
       [](MText& m) {
         // The same columns as in the AC1027 case, but no 75 to 50 groups: they move into the
         // embedded object, with the count under 72, width and gutter under 44 and 45, and each
         // height under 46. The normal has to come before the object, since the object closes the
         // entity.
         m.column_type = 2;
         m.column_count = 9;
         m.column_width = 2.0;
         m.column_gutter = 0.5;
         m.column_heights = {1.0, 2.0, 3.0};
         m.normal = {0.0, 0.0, -1.0};
       },
       DwgVersion::AC1032,
       with({"210|0.0", "220|0.0", "230|-1.0", "101|Embedded Object", "70|1", "10|1.0", "20|0.0", "30|0.0", "11|0.0",
             "21|0.0", "31|0.0", "40|10.0", "41|0.0", "42|0.0", "43|0.0", "71|2", "72|3", "44|2.0", "45|0.5", "73|0",
             "74|0", "46|1.0", "46|2.0", "46|3.0"})},
      {"negative column count written as 0",
       [](MText& m) {
         m.column_type = 1;
         m.column_count = -5;
       },
       DwgVersion::AC1027, with({"75|1", "76|0", "78|0", "79|0", "48|0.0", "49|0.0"})},
      {"column count above 32767 clamped",
       [](MText& m) {
         m.column_type = 1;
         // 40000 does not fit a signed 16-bit integer, where it would wrap to -25536; 32767 is the
         // largest value that does.
         m.column_count = 40000;
       },
       DwgVersion::AC1027, with({"75|1", "76|32767", "78|0", "79|0", "48|0.0", "49|0.0"})},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so that a field changed by one case cannot reach the next.
    MText m = MText::make("x", {0.0, 0.0, 0.0});
    c.change(m);
    EXPECT_EQ(mtext_tail(m, c.version), c.expected) << c.what;
  }
}

// Without a stored direction the x axis is made from the rotation.
TEST(MTextEntityGroups, DirectionFromTheRotation) {
  MText m = MText::make("x", {0.0, 0.0, 0.0});
  // The angle is in radians. The cosine of this double is about 6e-17 and not 0, so group 11 is
  // read back and compared with a tolerance, while the sine rounds to exactly 1 and 21 can be
  // compared as text.
  m.rotation = M_PI / 2;
  const std::vector<std::string> g = text_kind_groups(m, DwgVersion::AC1024);
  const auto x = std::find_if(g.begin(), g.end(), [](const std::string& s) { return s.starts_with("11|"); });
  ASSERT_NE(x, g.end());
  // Makes sure that two more groups follow before x + 1 and x + 2 are read.
  ASSERT_LT(x + 2, g.end());
  EXPECT_NEAR(std::stod(x->substr(3)), 0.0, 1e-15);
  EXPECT_EQ(*(x + 1), "21|1.0");
  EXPECT_EQ(*(x + 2), "31|0.0");
}

// The horizontal width (42) and vertical height (43) go out only when they are
// greater than 0: zero, negative and NaN values are left out.
TEST(MTextEntityGroups, ExtentsOnlyWhenPositive) {
  const auto extents = [](double width, double height) {
    MText m = MText::make("x", {0.0, 0.0, 0.0});
    m.horizontal_width = width;
    m.vertical_height = height;
    // AC1027 without columns keeps 42 and 43 to the extents alone. At AC1032 an embedded object
    // would use both codes again and the filter below would pick those up too.
    const std::vector<std::string> g = text_kind_groups(m, DwgVersion::AC1027);
    std::vector<std::string> found;
    for (const std::string& group : g) {
      if (group.starts_with("42|") || group.starts_with("43|")) found.push_back(group);
    }
    return found;
  };
  EXPECT_EQ(extents(2.5, 4.0), (std::vector<std::string>{"42|2.5", "43|4.0"}));
  EXPECT_EQ(extents(0.0, -1.0), std::vector<std::string>{});
  // Every ordered comparison with NaN is false, so a test for "greater than 0" leaves it out,
  // while skipping on "0 or less" would let it through. Both signs of NaN are tried.
  EXPECT_EQ(extents(std::nan(""), -std::nan("")), std::vector<std::string>{});
}

// ATTDEF writes its version byte from AC1024 and its lock byte from AC1021;
// TEXT leaves a width factor of 1 out while ATTDEF always writes it.
TEST(TextEntityGroups, AttributeDefinitionBytesAndWidthFactor) {
  AttDef a;
  a.tag = "T";
  a.prompt = "P";
  // The version byte and the lock byte share code 280. Locking the position makes the second one
  // 280|1, so the two can be told apart from each other: 280|0 is the version, 280|1 the lock.
  a.lock_position = true;
  struct Case {
    DwgVersion version;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {DwgVersion::AC1018, {"100|AcDbAttributeDefinition", "3|P", "2|T", "70|0", "73|0", "74|0"}},
      {DwgVersion::AC1021, {"100|AcDbAttributeDefinition", "3|P", "2|T", "70|0", "73|0", "74|0", "280|1"}},
      {DwgVersion::AC1024, {"100|AcDbAttributeDefinition", "280|0", "3|P", "2|T", "70|0", "73|0", "74|0", "280|1"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> g = text_kind_groups(a, c.version);
    // Looked up in the whole entity, because the width factor belongs to the AcDbText part, which
    // lies before the slice compared below.
    EXPECT_TRUE(writer_test::has_group(g, "41|1.0")) << static_cast<int>(c.version);
    const auto from = std::find(g.begin(), g.end(), "100|AcDbAttributeDefinition");
    EXPECT_EQ(std::vector<std::string>(from, g.end()), c.expected) << static_cast<int>(c.version);
  }
  Text t;
  t.text = "A";
  const std::vector<std::string> g = text_kind_groups(t, DwgVersion::AC1024);
  EXPECT_FALSE(std::any_of(g.begin(), g.end(), [](const std::string& s) { return s.starts_with("41|"); }));
}

// TEXT writes its groups in their order, the optional ones only when they
// differ from their defaults, and repeats its subclass marker before 73.
TEST(TextEntityGroups, TextGroupsInOrder) {
  Text t;
  t.text = "A";
  t.insertion_point = {1.0, 2.0, 0.0};
  // The marker 100|AcDbText occurs twice in a TEXT. The search stops at the first one, so the
  // slice holds all of the entity's own groups, the second marker included.
  const auto own = [](const Text& text) {
    const std::vector<std::string> g = text_kind_groups(text, DwgVersion::AC1024);
    const auto from = std::find(g.begin(), g.end(), "100|AcDbText");
    return std::vector<std::string>(from, g.end());
  };
  // With defaults, 72 and 73 are still written as 0, while 39, 50, 41, 51, 71, the alignment point
  // and the normal stay out.
  EXPECT_EQ(own(t), (std::vector<std::string>{"100|AcDbText", "10|1.0", "20|2.0", "30|0.0", "40|1.0", "1|A",
                                              "7|Standard", "72|0", "100|AcDbText", "73|0"}));
  t.thickness = 0.5;
  // Angles are stored in radians and written in degrees: pi / 2 becomes 90.0 here, and the oblique
  // angle of pi / 4 becomes 45.0.
  t.rotation = M_PI / 2;
  t.width_factor = 0.8;
  t.oblique_angle = M_PI / 4;
  t.generation_flags = 2;
  t.horizontal_alignment = 1;
  t.alignment_point = Vector3{3.0, 4.0, 0.0};
  t.normal = {0.0, 0.0, -1.0};
  t.vertical_alignment = 2;
  EXPECT_EQ(own(t), (std::vector<std::string>{"100|AcDbText", "39|0.5", "10|1.0", "20|2.0", "30|0.0", "40|1.0",
                                              "1|A", "50|90.0", "41|0.8", "51|45.0", "7|Standard", "71|2", "72|1",
                                              "11|3.0", "21|4.0", "31|0.0", "210|0.0", "220|0.0", "230|-1.0",
                                              "100|AcDbText", "73|2"}));
}

// An ATTDEF written for AC1032 with the multi-line flag closes with the
// embedded text block (flag 4) after its lock byte; earlier releases do not.
TEST(TextEntityGroups, AttributeDefinitionEmbeddedTextOnlyForAC1032) {
  AttDef a;
  a.tag = "T";
  a.prompt = "P";
  a.text = "V";
  a.is_multiline = true;
  const auto tail = [&a](DwgVersion version) {
    const std::vector<std::string> g = text_kind_groups(a, version);
    // 74|0 is the vertical alignment, the last group before the lock byte, so the slice starts
    // just ahead of what the releases write differently.
    const auto from = std::find(g.begin(), g.end(), "74|0");
    return std::vector<std::string>(from, g.end());
  };
  EXPECT_EQ(tail(DwgVersion::AC1027), (std::vector<std::string>{"74|0", "280|0"}));
  const std::vector<std::string> g = tail(DwgVersion::AC1032);
  // Has to stop the test when the list is too short, because g.begin() + 8 would then run past its
  // end.
  ASSERT_GE(g.size(), 8u);
  // Compares the groups up to the marker of the embedded object and leaves the contents of the
  // object open.
  EXPECT_EQ(std::vector<std::string>(g.begin(), g.begin() + 8),
            (std::vector<std::string>{"74|0", "280|0", "71|4", "72|0", "11|0.0", "21|0.0", "31|0.0",
                                      "101|Embedded Object"}));
}

// TOLERANCE writes its style name and insertion point, then the normal (also
// when it is the default one) before the direction, and the text last.
TEST(TextEntityGroups, ToleranceWritesTheNormalBeforeTheDirection) {
  Tolerance t;
  t.text = "A";
  t.insertion_point = {1.0, 2.0, 0.0};
  t.x_direction = {0.0, 1.0, 0.0};
  const std::vector<std::string> g = text_kind_groups(t, DwgVersion::AC1024);
  const auto from = std::find(g.begin(), g.end(), "100|AcDbFcf");
  ASSERT_NE(from, g.end());
  // The normal (0, 0, 1) appears here as 210, 220 and 230, although TEXT and MTEXT leave that same
  // value out.
  EXPECT_EQ(std::vector<std::string>(from, g.end()),
            (std::vector<std::string>{"100|AcDbFcf", "3|Standard", "10|1.0", "20|2.0", "30|0.0", "210|0.0",
                                      "220|0.0", "230|1.0", "11|0.0", "21|1.0", "31|0.0", "1|A"}));
}

// Every field of each kind holds a value that no other field holds, so a group
// written from the wrong field, under the wrong code or out of order shows.
// The groups from the kind's first subclass marker on.
std::vector<std::string> text_own_groups(const CadEntity& entity, DwgVersion version, const char* marker) {
  const std::vector<std::string> g = text_kind_groups(entity, version);
  return {std::find(g.begin(), g.end(), marker), g.end()};
}

// Its length is about 0.74, so the expected groups also show that a normal is written as stored
// and not scaled to length 1. The components are exact in binary and print without rounding, and
// as they differ, swapped axes show.
const Vector3 kTextTilt{0.125, 0.375, 0.625};

TEST(TextEntityGroups, EveryFieldFromItsOwnGroup) {
  Text t;
  t.thickness = 0.5;
  t.insertion_point = {1.5, 2.5, 3.5};
  t.height = 4.5;
  t.text = "A";
  t.rotation = M_PI / 2;
  t.width_factor = 0.75;
  // A negative angle keeps its sign: 51 is -45.0, not 315.0.
  t.oblique_angle = -M_PI / 4;
  t.style_name = "Romans";
  t.generation_flags = 4;
  t.horizontal_alignment = 3;
  t.alignment_point = Vector3{5.5, 6.5, 7.5};
  t.normal = kTextTilt;
  t.vertical_alignment = 2;
  EXPECT_EQ(text_own_groups(t, DwgVersion::AC1024, "100|AcDbText"),
            (std::vector<std::string>{"100|AcDbText", "39|0.5", "10|1.5", "20|2.5", "30|3.5", "40|4.5", "1|A",
                                      "50|90.0", "41|0.75", "51|-45.0", "7|Romans", "71|4", "72|3", "11|5.5",
                                      "21|6.5", "31|7.5", "210|0.125", "220|0.375", "230|0.625", "100|AcDbText",
                                      "73|2"}));

  AttDef a;
  a.insertion_point = {1.5, 2.5, 3.5};
  a.height = 4.5;
  a.text = "V";
  a.rotation = M_PI / 2;
  a.width_factor = 0.75;
  a.oblique_angle = -M_PI / 4;
  a.style_name = "Romans";
  a.generation_flags = 4;
  a.horizontal_alignment = 3;
  a.alignment_point = {5.5, 6.5, 7.5};
  a.normal = kTextTilt;
  a.prompt = "P";
  a.tag = "T";
  // The four switches add up in group 70: 1 for invisible, 4 for verify, 16 for bit 4 and 128 for
  // bit 7 make 149.
  a.invisible = true;
  a.verify = true;
  a.flag_bit4 = true;
  a.flag_bit7 = true;
  a.field_length = 6;
  // In an ATTDEF the vertical alignment goes out under 74, since 73 holds the field length. TEXT
  // writes the same field under 73.
  a.vertical_alignment = 2;
  a.lock_position = true;
  EXPECT_EQ(text_own_groups(a, DwgVersion::AC1027, "100|AcDbText"),
            (std::vector<std::string>{"100|AcDbText", "10|1.5", "20|2.5", "30|3.5", "40|4.5", "1|V", "50|90.0",
                                      "41|0.75", "51|-45.0", "7|Romans", "71|4", "72|3", "11|5.5", "21|6.5", "31|7.5",
                                      "210|0.125", "220|0.375", "230|0.625", "100|AcDbAttributeDefinition", "280|0",
                                      "3|P", "2|T", "70|149", "73|6", "74|2", "280|1"}));

  Tolerance f;
  f.dimension_style_name = "GDT";
  f.insertion_point = {1.5, 2.5, 3.5};
  f.normal = kTextTilt;
  f.x_direction = {0.25, 0.5, 0.75};
  // The doubled backslash is C++ escaping. The text holds a single one, and the formatting code
  // must come out untouched.
  f.text = "{\\Fgdt;j}";
  EXPECT_EQ(text_own_groups(f, DwgVersion::AC1024, "100|AcDbFcf"),
            (std::vector<std::string>{"100|AcDbFcf", "3|GDT", "10|1.5", "20|2.5", "30|3.5", "210|0.125",
                                      "220|0.375", "230|0.625", "11|0.25", "21|0.5", "31|0.75", "1|{\\Fgdt;j}"}));
}

// Shared start of both halves of the test below. It has static columns and no heights; the test
// switches it to dynamic columns with heights for AC1032.
MText distinct_mtext() {
  MText m = MText::make("Hello", {1.5, 2.5, 3.5});
  m.height = 4.5;
  m.reference_width = 5.5;
  m.attachment_point = 7;
  m.drawing_direction = 3;
  m.style_name = "Romans";
  // A stored direction is used for 11, 21 and 31 in place of one made from the rotation, and it
  // too is written without being scaled to length 1.
  m.x_axis_direction = Vector3{0.25, 0.5, 0.75};
  m.horizontal_width = 6.5;
  m.vertical_height = 7.5;
  m.line_spacing_style = 2;
  m.line_spacing_factor = 0.875;
  m.defined_height = 8.5;
  m.background_fill_flags = 3;
  m.background_scale = 1.25;
  m.background_color = CadColor::index(5);
  m.background_transparency = 9;
  m.normal = kTextTilt;
  m.column_type = 1;
  m.column_count = 4;
  m.column_flow_reversed = true;
  m.column_width = 9.25;
  m.column_gutter = 0.625;
  return m;
}

TEST(MTextEntityGroups, EveryFieldFromItsOwnGroup) {
  // The groups up to the background are the same for AC1027 and AC1032, so both expectations build
  // on this one list.
  const std::vector<std::string> head = {
      "100|AcDbMText", "10|1.5", "20|2.5", "30|3.5", "40|4.5",  "41|5.5", "71|7",  "72|3",  "1|Hello",
      "7|Romans",      "11|0.25", "21|0.5", "31|0.75", "42|6.5", "43|7.5", "73|2",  "44|0.875", "46|8.5",
      "90|3",          "45|1.25", "63|5",  "441|9"};
  const auto with = [&head](std::vector<std::string> tail) {
    std::vector<std::string> g = head;
    g.insert(g.end(), tail.begin(), tail.end());
    return g;
  };
  MText m = distinct_mtext();
  EXPECT_EQ(text_own_groups(m, DwgVersion::AC1027, "100|AcDbMText"),
            with({"75|1", "76|4", "78|1", "79|0", "48|9.25", "49|0.625", "210|0.125", "220|0.375", "230|0.625"}));
  // The embedded object takes its direction from the rotation, not from the
  // stored x axis.
  m.column_type = 2;
  // Two heights against a column_count of 4: the embedded object writes 72|2, from the list.
  m.column_heights = {10.25, 11.25};
  // Codes change their meaning inside the embedded object. The reference width 5.5 is 41 in the
  // entity but 40 in the object, where 41 is the defined height 8.5, and 11, 21 and 31 hold the
  // insertion point instead of the direction.
  EXPECT_EQ(text_own_groups(m, DwgVersion::AC1032, "100|AcDbMText"),
            with({"210|0.125", "220|0.375", "230|0.625", "101|Embedded Object", "70|7", "10|1.0", "20|0.0",
                  "30|0.0", "11|1.5", "21|2.5", "31|3.5", "40|5.5", "41|8.5", "42|6.5", "43|7.5", "71|2", "72|2",
                  "44|9.25", "45|0.625", "73|0", "74|1", "46|10.25", "46|11.25"}));
}

}  // namespace
}  // namespace kestrand
