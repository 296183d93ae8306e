// Release 12 entity records: common groups, simple kinds, rays, texts,
// attributes, block references and dimensions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "geometry/explode_dispatch.h"
#include "io/dxf/writer/r12/r12_test_support.h"

namespace kestrand {
namespace {

using r12_test::has_code;
using r12_test::has_group;
using r12_test::R12Fixture;

// Pins the raw text of one record: group codes right-aligned to three columns, CRLF after each
// code and value, and the spelling of numbers. The other tests compare the "code|value" strings
// that fx.entity returns, which hide padding and line ends, so a change to the byte layout shows
// up here and not there. Those tests build an entity, pass it through an R12Fixture and check the
// groups exactly, or look for one with has_group and has_code.
TEST(R12DxfRecords, LineIsWrittenByteForByte) {
  R12Fixture fx;
  Line line;
  line.common.layer = "Walls";
  line.start = {1.5, 0.0, 0.0};
  // The values cover the number forms: a negative whole number keeps its ".0", 0.1 stays short,
  // and 1e20 goes to exponent form with sixteen decimals and no plus sign.
  line.end = {-3.0, 1e20, 0.1};
  fx.entity(line);
  // Thickness and normal keep their defaults, so neither 39 nor 210 may appear after the end
  // point.
  EXPECT_EQ(fx.writer.output(),
            "  0\r\nLINE\r\n  8\r\nWalls\r\n 10\r\n1.5\r\n 20\r\n0.0\r\n 30\r\n0.0\r\n"
            " 11\r\n-3.0\r\n 21\r\n1.0000000000000000e20\r\n 31\r\n0.1\r\n");
}

// Checks the groups shared by entities in their order: layer 8, line type 6, colour 62, paper
// space 67. A point serves as carrier because its own first group, 10, follows directly and marks
// where the common groups end.
TEST(R12DxfRecords, CommonGroups) {
  R12Fixture fx;
  // Registered with mixed case so that the "DASHED" row shows two things: the lookup ignores case,
  // and the name written is the table's spelling, "Dashed".
  LineTypeRecord dashed;
  dashed.name = "Dashed";
  (void)fx.document.line_types.add(dashed);
  struct Case {
    const char* layer;
    const char* linetype;
    CadColor color;
    bool paper;
    std::vector<std::string> expected;
  };
  // An empty layer becomes "0", and the space and the dot in a layer name become underscores.
  // ByLayer, an empty line type and an unregistered one write no 6. By-layer and special colours
  // write no 62, by-block writes 0, and RGB colours come out as index numbers: white as 7, red as
  // 1.
  const Case cases[] = {
      {"", "ByLayer", CadColor::by_layer(), false, {"0|POINT", "8|0", "10|0.0"}},
      {"Not registered.1", "", CadColor::by_block(), false, {"0|POINT", "8|Not_registered_1", "62|0", "10|0.0"}},
      {"0", "byBlock", CadColor::rgb(255, 255, 255), true, {"0|POINT", "8|0", "6|BYBLOCK", "62|7", "67|1", "10|0.0"}},
      {"0", "DASHED", CadColor::rgb(255, 0, 0), false, {"0|POINT", "8|0", "6|Dashed", "62|1", "10|0.0"}},
      {"0", "Missing", CadColor::special(), false, {"0|POINT", "8|0", "10|0.0"}},
  };
  for (const Case& c : cases) {
    Point point;
    point.common.layer = c.layer;
    point.common.linetype = c.linetype;
    point.common.color = c.color;
    std::vector<std::string> groups = fx.entity(point, c.paper);
    // Cuts the record to the length of the expectation, since the rest of the point is not under
    // test. The closing "10|0.0" of each row keeps this strict: a stray 6, 62 or 67 would push it
    // out of place. The min stops resize from padding a short record with empty strings.
    groups.resize(std::min(groups.size(), c.expected.size()));
    EXPECT_EQ(groups, c.expected) << c.layer << " " << c.linetype;
  }
}

// Covers which optional groups are left out at their default and which are written regardless.
// Point and arc differ here: a zero angle drops 50 from a point but stays in an arc, where it is
// the start angle.
TEST(R12DxfRecords, ExtrusionThicknessAndAngles) {
  R12Fixture fx;
  Point point;
  // An x of 1e-13 is close enough to the default normal (0, 0, 1) to count as equal, so no
  // extrusion is written. An exact comparison would let this rounding noise out as 210, 220 and
  // 230.
  point.normal = {1e-13, 0.0, 1.0};
  EXPECT_FALSE(has_code(fx.entity(point), "210"));
  EXPECT_FALSE(has_code(fx.entity(point), "50"));
  point.normal = {0.0, 0.0, -1.0};
  // Angles are held in radians and written in degrees, so pi must come out as 180.0.
  point.x_axis_angle = std::numbers::pi;
  const auto flipped = fx.entity(point);
  EXPECT_TRUE(has_group(flipped, "230|-1.0"));
  EXPECT_TRUE(has_group(flipped, "50|180.0"));
  EXPECT_FALSE(has_code(flipped, "39"));
  point.thickness = 2.5;
  EXPECT_TRUE(has_group(fx.entity(point), "39|2.5"));
  Arc arc;
  arc.start_angle = 0.0;
  arc.end_angle = std::numbers::pi / 2;
  arc.thickness = std::numeric_limits<double>::quiet_NaN();
  const auto groups = fx.entity(arc);
  EXPECT_TRUE(has_group(groups, "50|0.0"));
  EXPECT_TRUE(has_group(groups, "51|90.0"));
  EXPECT_TRUE(has_group(groups, "39|0.0")) << "NaN is not 0 and is written as 0.0";
  // Solid and trace share one type; the flag alone changes the record name.
  Solid trace;
  trace.is_trace = true;
  EXPECT_EQ(fx.entity(trace).front(), "0|TRACE");
  // The edge flags are written when nonzero. The value 5 is 1 + 4, the bits for the first and
  // third edges.
  Face3D face;
  EXPECT_FALSE(has_code(fx.entity(face), "70"));
  face.invisible_edges = 5;
  EXPECT_TRUE(has_group(fx.entity(face), "70|5"));
  // Every corner is written, the fourth too when it differs from the third.
  face.invisible_edges = 0;
  face.corners = {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{1, 1, 0}, Vector3{0, 2, 0.5}};
  const std::vector<std::string> quad = {"0|3DFACE", "8|0",    "10|0.0", "20|0.0", "30|0.0", "11|1.0", "21|0.0",
                                         "31|0.0",   "12|1.0", "22|1.0", "32|0.0", "13|0.0", "23|2.0", "33|0.5"};
  EXPECT_EQ(fx.entity(face), quad);
}

// Release 12 has no unbounded lines, so both kinds come out as a LINE of finite length.
TEST(R12DxfRecords, RaysAndConstructionLinesBecomeLines) {
  R12Fixture fx;
  XLine xline;
  xline.common.layer = "Construction";
  xline.base_point = {1, 1, 0};
  // The direction has length 2 on purpose. It is brought to unit length before the line is
  // extended 1000 units both ways from the base point: 1 - 1000 = -999 and 1 + 1000 = 1001.
  // Without that step the ends would be -1999 and 2001.
  xline.direction = {2, 0, 0};
  const std::vector<std::string> expected = {"0|LINE",   "8|Construction", "10|-999.0", "20|1.0", "30|0.0",
                                             "11|1001.0", "21|1.0",         "31|0.0"};
  EXPECT_EQ(fx.entity(xline), expected);
  Ray ray;
  ray.base_point = {5, 6, 7};
  // A zero direction cannot be brought to unit length. The result is a line whose two ends both
  // lie on the base point, with no NaN in the coordinates.
  ray.direction = {0, 0, 0};
  const std::vector<std::string> zero = {"0|LINE", "8|0",   "67|1",  "10|5.0", "20|6.0",
                                         "30|7.0", "11|5.0", "21|6.0", "31|7.0"};
  EXPECT_EQ(fx.entity(ray, true), zero);
}

// Alignment groups depend on each other: a nonzero horizontal or vertical alignment brings in the
// second point under 11, while 72 and 73 are written for their own nonzero value.
TEST(R12DxfRecords, TextAlignmentAndOptionalGroups) {
  R12Fixture fx;
  Text text;
  // A caret introduces a control character in DXF text, so a literal one is written as a caret and
  // a space.
  text.text = "a^b";
  text.alignment_point = Vector3{4, 5, 6};
  // Vertical alignment alone is set: 72 stays out because the horizontal value is 0, yet the
  // second point is needed and 73 closes the record.
  text.vertical_alignment = 2;
  std::vector<std::string> groups = fx.entity(text);
  EXPECT_TRUE(has_group(groups, "1|a^ b"));
  EXPECT_TRUE(has_group(groups, "7|STANDARD"));
  EXPECT_FALSE(has_code(groups, "72"));
  EXPECT_TRUE(has_group(groups, "11|4.0"));
  EXPECT_EQ(groups.back(), "73|2");
  // The alignment point is still stored, but with both alignments at 0 it has no meaning and is
  // dropped along with 73.
  text.vertical_alignment = 0;
  groups = fx.entity(text);
  EXPECT_FALSE(has_code(groups, "11"));
  EXPECT_FALSE(has_code(groups, "73"));
  // A factor of 1 is the default, and 0 or a negative value is no usable width; all three leave
  // group 41 out.
  for (const double width : {1.0, 0.0, -2.0}) {
    text.width_factor = width;
    EXPECT_FALSE(has_code(fx.entity(text), "41")) << width;
  }
  text.width_factor = 0.5;
  EXPECT_TRUE(has_group(fx.entity(text), "41|0.5"));
  // Aligned text without a stored alignment point takes the insertion point as
  // its second point.
  Text centred;
  centred.insertion_point = {3, 4, 0};
  centred.horizontal_alignment = 1;
  groups = fx.entity(centred);
  const auto second = std::find(groups.begin(), groups.end(), "72|1");
  // If "72|1" is missing, the distance is 0 and the test stops here, before a range of four is
  // taken past the end.
  ASSERT_GE(groups.end() - second, 4);
  EXPECT_EQ(std::vector<std::string>(second, second + 4),
            (std::vector<std::string>{"72|1", "11|3.0", "21|4.0", "31|0.0"}));
}

// An insert with attributes is a sequence of records: the INSERT with 66 = 1, one ATTRIB per
// attribute, then a SEQEND. fx.entity returns them as one list, so the searches below run over the
// whole sequence.
TEST(R12DxfRecords, AttributesAndInserts) {
  R12Fixture fx;
  (void)fx.document.block_records.add(BlockRecord::named("Door"));
  Attrib first = Attrib::make("room number", "12");
  first.horizontal_alignment = 1;
  first.insertion_point = {3, 4, 0};
  Attrib second = Attrib::make("", "x");
  // "DOOR" finds the registered block "Door" without regard to case, and the registered spelling
  // goes under group 2.
  Insert insert = Insert::make("DOOR", {first, second}, {1, 2, 0});
  insert.common.layer = "Doors";
  // The x and y factors are 1 and are left out, so 43 follows the insertion point directly. The
  // single row likewise leaves out 71.
  insert.scale_factors = {1, 1, 2};
  insert.column_count = 3;
  insert.column_spacing = 5;
  const std::vector<std::string> groups = fx.entity(insert);
  const std::vector<std::string> head = {"0|INSERT", "8|Doors", "66|1", "2|Door", "10|1.0", "20|2.0",
                                         "30|0.0",   "43|2.0",  "70|3", "44|5.0"};
  EXPECT_EQ(std::vector<std::string>(groups.begin(), groups.begin() + 10), head);
  EXPECT_FALSE(has_code(groups, "71"));
  // In a tag the space becomes an underscore and the case is kept. An empty tag becomes "_", so
  // that group 2 still has a name.
  EXPECT_TRUE(has_group(groups, "2|room_number"));
  EXPECT_TRUE(has_group(groups, "2|_"));
  EXPECT_TRUE(has_group(groups, "72|1"));
  EXPECT_TRUE(has_group(groups, "11|3.0")) << "an all-zero alignment point gives the insertion point";
  Attrib aligned = Attrib::make("AREA", "20");
  aligned.horizontal_alignment = 2;
  aligned.insertion_point = {3, 4, 0};
  aligned.alignment_point = {7, 8, 0};
  const std::vector<std::string> right = fx.entity(Insert::make("Door", {aligned}, {1, 2, 0}));
  // The insert itself stands at x = 1, so the 3.0 under 10 can come from the attribute alone.
  EXPECT_TRUE(has_group(right, "10|3.0"));
  EXPECT_TRUE(has_group(right, "11|7.0")) << "a set alignment point is written as the second point";
  EXPECT_TRUE(has_group(right, "21|8.0"));
  ASSERT_GE(groups.size(), 2u);
  EXPECT_EQ(groups[groups.size() - 2], "0|SEQEND");
  // The closing SEQEND takes over the layer of its insert.
  EXPECT_EQ(groups.back(), "8|Doors");
  // A reference to a block that is not in the document's table is dropped whole, not written with
  // a dangling name.
  Insert unregistered = Insert::make("Window", {}, {0, 0, 0});
  EXPECT_TRUE(fx.entity(unregistered).empty());
  Insert huge = Insert::make("Door", {}, {0, 0, 0});
  // The largest signed 16-bit value is 32767, so 40000 does not fit. The insert is left out
  // instead of being written with a wrapped or clamped count.
  huge.column_count = 40000;
  EXPECT_TRUE(fx.entity(huge).empty()) << "a column count 16 bits cannot hold leaves the insert out";
}

TEST(R12DxfRecords, AttributeDefinitionFlagsAndPrompt) {
  R12Fixture fx;
  AttDef attdef;
  attdef.tag = "ROOM";
  attdef.prompt = "Room?";
  attdef.text = "101";
  attdef.invisible = true;
  attdef.verify = true;
  const std::vector<std::string> groups = fx.entity(attdef);
  ASSERT_FALSE(groups.empty());
  EXPECT_EQ(groups.front(), "0|ATTDEF");
  EXPECT_TRUE(has_group(groups, "3|Room?"));
  EXPECT_TRUE(has_group(groups, "70|5")) << "invisible 1 + verify 4";
  attdef.invisible = false;
  attdef.verify = false;
  EXPECT_TRUE(has_group(fx.entity(attdef), "70|0")) << "the flags are written even when none is set";
}

// Covers the type number under 70, which is the kind plus flag bits, and the choice between an
// absent and an empty text override.
TEST(R12DxfRecords, Dimensions) {
  R12Fixture fx;
  Dimension ordinate = Dimension::default_of_type(6);
  // Ordinate is kind 6 and the x type adds 64, which gives 70; the expected "70|70" is thus code
  // 70 with value 70. The user text position set further down adds 128, for 198.
  std::get<DimensionOrdinate>(ordinate.value).x_type = true;
  ordinate.data().style_name = "Missing";
  // An empty string is a present override and differs from no override: it writes group 1 without
  // a value, whereas reset() below removes the group.
  ordinate.data().user_text = std::string();
  std::vector<std::string> groups = fx.entity(ordinate);
  EXPECT_TRUE(has_group(groups, "70|70"));
  EXPECT_TRUE(has_group(groups, "1|")) << "an empty override is written";
  EXPECT_TRUE(has_group(groups, "3|STANDARD"));
  ordinate.data().user_text_position = true;
  ordinate.data().user_text.reset();
  groups = fx.entity(ordinate);
  EXPECT_TRUE(has_group(groups, "70|198"));
  EXPECT_FALSE(has_code(groups, "1"));
  Dimension linear = Dimension::new_linear({0, 0, 0}, {10, 0, 0});
  groups = fx.entity(linear);
  EXPECT_TRUE(has_group(groups, "70|0"));
  EXPECT_TRUE(has_group(groups, "50|0.0")) << "the rotation of a linear dimension is always written";
  // The insertion point under 12 was not set, so it is left out.
  EXPECT_FALSE(has_code(groups, "12"));
}

// Each dimension kind release 12 has: its definition point under 10, its
// type number under 70 and its own groups after the style, as the kind table
// gives them. A diameter's points stand under 10 and 15 as in the DXF of
// later releases (and as the DXF reader takes them back).
TEST(R12DxfRecords, DimensionKindsTheirTypesAndPoints) {
  // Builds the three groups of a point on the x axis. For example, point(13, 2) gives "13|2.0",
  // "23|0.0" and "33|0.0".
  const auto point = [](int code, double x) {
    std::vector<std::string> out;
    const auto text = [](double v) {
      std::string t = std::to_string(v);
      // std::to_string gives six decimals, as in "2.000000". Removing the zeros stops at the dot
      // and leaves "2.", so a zero is put back to match the writer's "2.0". The dot also protects
      // the zeros of whole numbers such as 10.
      t.erase(t.find_last_not_of('0') + 1);
      if (t.back() == '.') t += '0';
      return t;
    };
    out.push_back(std::to_string(code) + "|" + text(x));
    out.push_back(std::to_string(code + 10) + "|0.0");
    out.push_back(std::to_string(code + 20) + "|0.0");
    return out;
  };
  const auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  struct Case {
    const char* name;
    Dimension dimension;
    std::vector<std::string> definition;  // 10/20/30
    std::string type;                     // 70
    std::vector<std::string> kind_groups;  // after the style
  };
  // Within a dimension the points carry different x values, which act as labels: a point written
  // under the wrong code changes a number in the expectation.
  Dimension aligned = Dimension::default_of_type(1);
  auto& a = std::get<DimensionAligned>(aligned.value);
  a.dimension_line_point = {1, 0, 0};
  a.first_point = {2, 0, 0};
  a.second_point = {3, 0, 0};
  Dimension radius = Dimension::new_radius({4, 0, 0}, {5, 0, 0});
  std::get<DimensionRadius>(radius.value).leader_length = 0.5;
  // Release 12 has no large radial kind. It gets the same values as the radius above, so both rows
  // must give the same groups, type 4 included.
  LargeRadialDimension large;
  large.center = {4, 0, 0};
  large.chord_point = {5, 0, 0};
  large.leader_length = 0.5;
  // The argument order is the reverse of the group order: the first point, x = 6, goes under 15
  // and the second, x = 7, under 10.
  Dimension diameter = Dimension::new_diameter({6, 0, 0}, {7, 0, 0});
  std::get<DimensionDiameter>(diameter.value).leader_length = 0.25;
  Dimension two_line = Dimension::default_of_type(2);
  auto& t = std::get<DimensionAngular2Line>(two_line.value);
  // The definition point under 10 is the end of the second line, not the arc point, which goes
  // last under 16. The assignments follow the group order 10, 13, 14, 15, 16.
  t.second_line_end = {1, 0, 0};
  t.first_line_start = {2, 0, 0};
  t.first_line_end = {3, 0, 0};
  t.second_line_start = {4, 0, 0};
  t.arc_point = {5, 0, 0};
  Dimension three_point = Dimension::default_of_type(5);
  auto& three = std::get<DimensionAngular3Point>(three_point.value);
  three.arc_point = {1, 0, 0};
  three.first_point = {2, 0, 0};
  three.second_point = {3, 0, 0};
  three.vertex = {4, 0, 0};
  // The x type is left unset here, so 70 holds the bare 6 without the 64.
  Dimension ordinate = Dimension::default_of_type(6);
  auto& o = std::get<DimensionOrdinate>(ordinate.value);
  o.origin = {1, 0, 0};
  o.feature_point = {2, 0, 0};
  o.leader_end = {3, 0, 0};
  const Case cases[] = {
      {"aligned", aligned, point(10, 1), "1", join({point(13, 2), point(14, 3)})},
      {"radius", radius, point(10, 4), "4", join({point(15, 5), {"40|0.5"}})},
      {"large radial, as a radius", Dimension{large}, point(10, 4), "4", join({point(15, 5), {"40|0.5"}})},
      {"diameter", diameter, point(10, 7), "3", join({point(15, 6), {"40|0.25"}})},
      {"angular, two lines", two_line, point(10, 1), "2",
       join({point(13, 2), point(14, 3), point(15, 4), point(16, 5)})},
      {"angular, three points", three_point, point(10, 1), "5", join({point(13, 2), point(14, 3), point(15, 4)})},
      {"ordinate of the Y type", ordinate, point(10, 1), "6", join({point(13, 2), point(14, 3)})},
  };
  R12Fixture fx;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> groups = fx.entity(c.dimension);
    const auto at = std::find(groups.begin(), groups.end(), c.definition[0]);
    ASSERT_NE(at, groups.end());
    EXPECT_EQ(std::vector<std::string>(at, at + 3), c.definition);
    EXPECT_TRUE(has_group(groups, "70|" + c.type));
    // The style is the last group before those of the kind. Comparing from there to the end of the
    // record also proves that no unset rotation or direction is added after them.
    const auto style = std::find(groups.begin(), groups.end(), "3|STANDARD");
    ASSERT_NE(style, groups.end());
    EXPECT_EQ(std::vector<std::string>(style + 1, groups.end()), c.kind_groups);
  }

  // A dimension's own text without an override, the insertion point, the
  // text rotation and the horizontal direction, in degrees.
  aligned.data().text = "<>mm";
  aligned.data().insertion_point = {0, 2, 0};
  aligned.data().text_rotation = std::numbers::pi / 2;
  aligned.data().horizontal_direction = std::numbers::pi;
  const std::vector<std::string> groups = fx.entity(aligned);
  EXPECT_TRUE(has_group(groups, "1|<>mm"));
  EXPECT_TRUE(has_group(groups, "22|2.0"));
  ASSERT_GE(groups.size(), 2u);
  // The text rotation under 53 comes before the horizontal direction under 51, and the two end the
  // record.
  EXPECT_EQ(std::vector<std::string>(groups.end() - 2, groups.end()), (std::vector<std::string>{"53|90.0", "51|180.0"}));
}

// Release 12 has no arc length dimension, so its picture is kept by referring to the block already
// drawn for it. The insert stands at the origin, and the block name keeps its asterisk.
TEST(R12DxfRecords, ArcLengthDimensionBecomesAnInsertOfItsBlock) {
  R12Fixture fx;
  (void)fx.document.block_records.add(BlockRecord::named("*D7"));
  Dimension arc{ArcDimension{}};
  arc.data().block_name = "*D7";
  arc.common().layer = "Dims";
  const std::vector<std::string> expected = {"0|INSERT", "8|Dims", "2|*D7", "10|0.0", "20|0.0", "30|0.0"};
  EXPECT_EQ(fx.entity(arc), expected);
}

TEST(R12DxfRecords, KindsR12LacksAreWrittenAsTheirExplodedPieces) {
  R12Fixture fx;
  // The doubled backslash is C++ spelling; the text holds \P, the MTEXT paragraph break, so the
  // note has two lines.
  const CadEntity note(MText::make("two\\Plines", {1, 1, 0}));
  const std::vector<CadEntity> pieces = explode_entity(note);
  // Without this check an explosion into nothing would make the comparison below pass with two
  // empty lists.
  ASSERT_FALSE(pieces.empty());
  std::vector<std::string> expected;
  // The pieces go through the same writer one by one, so the test ties the note's output to the
  // order and content of explode_entity, not to a fixed list of groups.
  for (const CadEntity& piece : pieces) {
    const std::vector<std::string> groups = fx.entity(piece);
    expected.insert(expected.end(), groups.begin(), groups.end());
  }
  EXPECT_EQ(fx.entity(note), expected);
}

// These kinds give an empty result when passed in as entities, not even a record name.
TEST(R12DxfRecords, SkippedKindsWriteNothing) {
  R12Fixture fx;
  EXPECT_TRUE(fx.entity(CadEntity(Block{})).empty());
  EXPECT_TRUE(fx.entity(CadEntity(BlockEnd{})).empty());
  EXPECT_TRUE(fx.entity(CadEntity(Seqend{})).empty());
  EXPECT_TRUE(fx.entity(CadEntity(Viewport{})).empty());
}

// Every TEXT value, each distinct, under its group in the listed order; 73
// follows the extrusion.
TEST(R12DxfRecords, TextWritesEveryValueUnderItsGroup) {
  R12Fixture fx;
  TextStyleRecord notes;
  notes.name = "Notes";
  (void)fx.document.text_styles.add(notes);
  Text text;
  text.text = "Hi";
  // The style is found without regard to case and written as registered, "Notes". The fallback
  // STANDARD seen in the alignment test does not apply.
  text.style_name = "NOTES";
  text.insertion_point = {1.5, 2.5, 3.5};
  text.alignment_point = Vector3{7.5, 8.5, 9.5};
  text.height = 4.25;
  text.rotation = std::numbers::pi / 2;
  text.width_factor = 0.75;
  text.oblique_angle = std::numbers::pi / 4;
  // 6 is 2 + 4, the DXF bits for backward and upside-down text, and is written unchanged under 71.
  text.generation_flags = 6;
  text.horizontal_alignment = 2;
  text.vertical_alignment = 3;
  text.thickness = 0.625;
  // The normals in these tests have length 1 (0.36 + 0.64), so bringing them to unit length would
  // not alter the expected digits.
  text.normal = {0.0, 0.6, 0.8};
  const std::vector<std::string> expected = {
      "0|TEXT", "8|0",    "10|1.5", "20|2.5", "30|3.5",   "40|4.25",  "1|Hi",    "50|90.0", "41|0.75",
      "51|45.0", "7|Notes", "71|6",  "72|2",   "11|7.5",   "21|8.5",   "31|9.5",  "39|0.625", "210|0.0",
      "220|0.6", "230|0.8", "73|3"};
  EXPECT_EQ(fx.entity(text), expected);
}

// ATTDEF and ATTRIB carry every value, each distinct, in the listed order,
// the vertical alignment under 74 after the alignment point.
TEST(R12DxfRecords, AttributeRecordsWriteEveryValueUnderItsGroup) {
  R12Fixture fx;
  TextStyleRecord notes;
  notes.name = "Notes";
  (void)fx.document.text_styles.add(notes);
  (void)fx.document.block_records.add(BlockRecord::named("Tag"));
  AttDef attdef = AttDef::make("ROOM", "Room?", "101");
  attdef.style_name = "Notes";
  attdef.insertion_point = {1.5, 2.5, 3.5};
  attdef.alignment_point = {4.5, 5.5, 6.5};
  attdef.height = 0.375;
  attdef.rotation = std::numbers::pi / 4;
  attdef.width_factor = 1.25;
  attdef.oblique_angle = std::numbers::pi / 8;
  attdef.generation_flags = 4;
  // In attribute records 73 holds the field length, which is why the vertical alignment moves to
  // 74 here, unlike the 73 of TEXT.
  attdef.field_length = 12;
  // The horizontal alignment stays 0, so 72 is missing from the list while the second point and 74
  // are present.
  attdef.vertical_alignment = 2;
  attdef.normal = {0.6, 0.0, 0.8};
  EXPECT_EQ(fx.entity(attdef),
            (std::vector<std::string>{"0|ATTDEF", "8|0", "10|1.5", "20|2.5", "30|3.5", "40|0.375", "1|101", "3|Room?",
                                      "2|ROOM", "70|0", "73|12", "50|45.0", "41|1.25", "51|22.5", "7|Notes", "71|4",
                                      "11|4.5", "21|5.5", "31|6.5", "74|2", "210|0.6", "220|0.0", "230|0.8"}));
  Attrib attrib = Attrib::make("AREA", "20");
  attrib.style_name = "Notes";
  attrib.insertion_point = {7.5, 8.5, 9.5};
  attrib.height = 0.625;
  attrib.rotation = std::numbers::pi / 2;
  attrib.field_length = 7;
  // No alignment point is set, so the expected 11, 21 and 31 repeat the insertion point.
  attrib.horizontal_alignment = 4;
  attrib.vertical_alignment = 1;
  const std::vector<std::string> groups = fx.entity(Insert::make("Tag", {attrib}, {0, 0, 0}));
  const auto at = std::find(groups.begin(), groups.end(), "0|ATTRIB");
  ASSERT_NE(at, groups.end());
  // The range runs to the end of the list, so it also pins that the SEQEND follows the attribute
  // directly.
  EXPECT_EQ(std::vector<std::string>(at, groups.end()),
            (std::vector<std::string>{"0|ATTRIB", "8|0", "10|7.5", "20|8.5", "30|9.5", "40|0.625", "1|20", "2|AREA",
                                      "70|0", "73|7", "50|90.0", "7|Notes", "72|4", "11|7.5", "21|8.5", "31|9.5", "74|1",
                                      "0|SEQEND", "8|0"}));

  // In paper space the attribute takes the insert's paper-space flag: 67 = 1
  // among its common groups, and so does the SEQEND after it.
  const std::vector<std::string> paper = fx.entity(Insert::make("Tag", {attrib}, {0, 0, 0}), true);
  const auto paper_attrib = std::find(paper.begin(), paper.end(), "0|ATTRIB");
  ASSERT_NE(paper_attrib, paper.end());
  EXPECT_EQ(std::vector<std::string>(paper_attrib, paper_attrib + 4),
            (std::vector<std::string>{"0|ATTRIB", "8|0", "67|1", "10|7.5"}));
  const auto paper_seqend = std::find(paper_attrib, paper.end(), "0|SEQEND");
  ASSERT_NE(paper_seqend, paper.end());
  // The search starts at the SEQEND, so the 67 of the INSERT or the ATTRIB before it cannot
  // satisfy the check.
  EXPECT_NE(std::find(paper_seqend, paper.end(), "67|1"), paper.end());
}

// Each attribute flag alone gives its own bit of 70.
TEST(R12DxfRecords, AttributeFlagBitsOneByOne) {
  using AttDefFlag = bool AttDef::*;
  using AttribFlag = bool Attrib::*;
  // Pointers to members let one row set the same flag on both types and expect the same bit from
  // both.
  struct Case {
    AttDefFlag attdef_flag;
    AttribFlag attrib_flag;
    const char* group;
  };
  const Case cases[] = {{&AttDef::invisible, &Attrib::invisible, "70|1"},
                        {&AttDef::constant, &Attrib::constant, "70|2"},
                        {&AttDef::verify, &Attrib::verify, "70|4"},
                        {&AttDef::preset, &Attrib::preset, "70|8"}};
  R12Fixture fx;
  (void)fx.document.block_records.add(BlockRecord::named("Tag"));
  for (const Case& c : cases) {
    // Fresh objects are made in each pass; reusing them would pile up the bits, giving 3 instead
    // of 2 in the second row.
    AttDef attdef = AttDef::make("T", "", "");
    attdef.*c.attdef_flag = true;
    EXPECT_TRUE(has_group(fx.entity(attdef), c.group)) << "ATTDEF " << c.group;
    Attrib attrib = Attrib::make("T", "");
    attrib.*c.attrib_flag = true;
    // An insert with one column writes no 70 of its own, so the group found belongs to the
    // attribute.
    EXPECT_TRUE(has_group(fx.entity(Insert::make("Tag", {attrib}, {0, 0, 0})), c.group)) << "ATTRIB " << c.group;
  }
}

// An INSERT's scale factors, rotation, columns and rows, each distinct, under
// their groups in the listed order, then its extrusion.
TEST(R12DxfRecords, InsertWritesEveryValueUnderItsGroup) {
  R12Fixture fx;
  (void)fx.document.block_records.add(BlockRecord::named("Grid"));
  Insert insert = Insert::make("Grid", {}, {1.5, 2.5, 3.5});
  insert.scale_factors = {0.5, 0.25, 4.0};
  insert.rotation = std::numbers::pi / 8;
  insert.column_count = 2;
  insert.column_spacing = 4.5;
  insert.row_count = 3;
  insert.row_spacing = 6.5;
  insert.normal = {0.0, -0.6, 0.8};
  EXPECT_EQ(fx.entity(insert),
            (std::vector<std::string>{"0|INSERT", "8|0", "2|Grid", "10|1.5", "20|2.5", "30|3.5", "41|0.5", "42|0.25",
                                      "43|4.0", "50|22.5", "70|2", "44|4.5", "71|3", "45|6.5", "210|0.0", "220|-0.6",
                                      "230|0.8"}));
  insert.scale_factors = {1.0, 1.0, 1.0};
  insert.rotation = 0.0;
  // One column drops both 70 and 44, although the spacing of 4.5 is still stored. The rows are
  // judged separately and keep 71 and 45.
  insert.column_count = 1;
  // 300 is above 255, so a count squeezed into eight bits would show up here.
  insert.row_count = 300;
  insert.normal = {0.0, 0.0, 1.0};
  EXPECT_EQ(fx.entity(insert), (std::vector<std::string>{"0|INSERT", "8|0", "2|Grid", "10|1.5", "20|2.5", "30|3.5",
                                                         "71|300", "45|6.5"}));
}

// A linear dimension's rotation and extension-line obliquity in degrees.
TEST(R12DxfRecords, LinearDimensionRotationAndOblique) {
  R12Fixture fx;
  Dimension linear = Dimension::new_linear({0, 0, 0}, {10, 0, 0});
  auto& l = std::get<DimensionLinear>(linear.value);
  l.rotation = std::numbers::pi / 2;
  l.oblique_angle = std::numbers::pi / 4;
  const std::vector<std::string> groups = fx.entity(linear);
  const auto at = std::find(groups.begin(), groups.end(), "50|90.0");
  ASSERT_NE(at, groups.end());
  // Guards the dereference below in case the rotation is the last group.
  ASSERT_NE(at + 1, groups.end());
  EXPECT_EQ(*(at + 1), "52|45.0");
}

// The simple kinds with every value distinct: each under its own group, in
// the listed order, thickness and then the extrusion last.
TEST(R12DxfRecords, SimpleKindsWriteEveryValueUnderItsGroup) {
  Circle circle;
  circle.center = {1.5, 2.5, 3.5};
  circle.radius = 4.25;
  circle.thickness = 0.75;
  circle.normal = {0.0, 0.6, 0.8};
  Arc arc;
  arc.center = {-1.5, -2.5, -3.5};
  arc.radius = 0.375;
  arc.start_angle = std::numbers::pi / 4;
  arc.end_angle = std::numbers::pi;
  arc.thickness = 1.25;
  Solid solid;
  solid.corner1 = {1, 2, 3};
  solid.corner2 = {4, 5, 6};
  solid.corner3 = {7, 8, 9};
  solid.corner4 = {10, 11, 12};
  solid.thickness = 0.5;
  solid.normal = {0.6, 0.0, -0.8};
  Line line;
  line.start = {1, 2, 3};
  line.end = {4, 5, 6};
  line.thickness = 2.5;
  line.normal = {0.0, -0.8, 0.6};
  Point point;
  point.location = {7, 8, 9};
  point.thickness = 0.25;
  point.normal = {0.8, 0.6, 0.0};
  // The point's angle is the exception to the closing order: its 50 comes after the extrusion, not
  // before the thickness as in an arc.
  point.x_axis_angle = std::numbers::pi / 2;
  struct Case {
    const char* name;
    CadEntity entity;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"circle", CadEntity(circle),
       {"0|CIRCLE", "8|0", "10|1.5", "20|2.5", "30|3.5", "40|4.25", "39|0.75", "210|0.0", "220|0.6", "230|0.8"}},
      {"arc", CadEntity(arc),
       {"0|ARC", "8|0", "10|-1.5", "20|-2.5", "30|-3.5", "40|0.375", "50|45.0", "51|180.0", "39|1.25"}},
      {"solid", CadEntity(solid),
       {"0|SOLID", "8|0", "10|1.0", "20|2.0", "30|3.0", "11|4.0", "21|5.0", "31|6.0", "12|7.0", "22|8.0", "32|9.0",
        "13|10.0", "23|11.0", "33|12.0", "39|0.5", "210|0.6", "220|0.0", "230|-0.8"}},
      {"line", CadEntity(line),
       {"0|LINE", "8|0", "10|1.0", "20|2.0", "30|3.0", "11|4.0", "21|5.0", "31|6.0", "39|2.5", "210|0.0", "220|-0.8",
        "230|0.6"}},
      {"point", CadEntity(point),
       {"0|POINT", "8|0", "10|7.0", "20|8.0", "30|9.0", "39|0.25", "210|0.8", "220|0.6", "230|0.0", "50|90.0"}},
  };
  R12Fixture fx;
  for (const Case& c : cases) EXPECT_EQ(fx.entity(c.entity), c.expected) << c.name;
}

}  // namespace
}  // namespace kestrand
