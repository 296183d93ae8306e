// Group sequences of the dimension kinds and of LEADER: the type name, the
// shared dimension block with the kind's type number, then the kind's marker
// and definition points; LEADER with its optional handle and colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "io/dxf/writer/section_writer.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::Fixture;

// Type name and every group after the common entity groups (5, 330,
// 100 "AcDbEntity", 8 for a default entity).
std::vector<std::string> annotation_groups(const CadEntity& entity) {
  // The result is what the other tests compare against, so a wrong status fails here while the
  // comparison still goes on with whatever groups were written.
  Fixture f;
  EXPECT_TRUE(write_entity(f.context, entity, 0x1F).ok());
  std::vector<std::string> all = f.groups();
  const auto marker = std::find(all.begin(), all.end(), "100|AcDbEntity");
  // If the entity marker is missing, or nothing follows it, the full list is returned, so the
  // caller's comparison fails and prints what was really written. The second test also keeps
  // `marker + 2` below from passing the end.
  if (marker == all.end() || marker + 1 == all.end()) return all;
  std::vector<std::string> out{all.front()};
  // Skips two groups, the marker itself and the layer (8) after it. An entity with further common
  // groups, such as a colour, would keep them in the result, so the tests here use default common
  // data.
  out.insert(out.end(), marker + 2, all.end());
  return out;
}

// The shared data sits inside each kind's own struct, not in Dimension, which is why this is a
// template. The kind arrives by value, so a caller can change its variable afterwards and build a
// second case from it. The two values set here come out as groups 11, 21, 31 and 42.
template <typename Kind>
Dimension make_dimension(Kind kind) {
  kind.data.text_middle_point = {5.0, 6.0, 0.0};
  kind.data.measurement = 12.5;
  Dimension d;
  d.value = kind;
  return d;
}

// The shared block of a default dimension with the given definition point
// and group 70.
std::vector<std::string> dimension_head(const char* type, std::vector<std::string> definition, const char* type70,
                                        const char* measurement = "42|12.5") {
  std::vector<std::string> g = {type, "100|AcDbDimension"};
  // The definition point goes directly after the marker, ahead of the text middle point in 11, 21
  // and 31. `type70` and `measurement` are whole "code|value" strings, not bare values.
  g.insert(g.end(), definition.begin(), definition.end());
  // 53, 71, 72 and 3 hold the defaults of the shared data. Optional groups such as 2, 12, 51, 1,
  // 41 and 210 are missing because `make_dimension` leaves their fields alone.
  g.insert(g.end(), {"11|5.0", "21|6.0", "31|0.0", type70, measurement, "53|0.0", "71|5", "72|1", "3|Standard"});
  return g;
}

// One dimension and its expected output in two pieces: `head` runs through the shared block and
// `kind_groups` starts at the kind's marker. The tests join them in that order before comparing.
struct DimensionCase {
  const char* what;
  Dimension dimension;
  std::vector<std::string> head;
  std::vector<std::string> kind_groups;
};

std::vector<DimensionCase> dimension_cases() {
  std::vector<DimensionCase> cases;
  // Group 10 comes from a different field in each kind: the dimension line point, a line end, an
  // arc point, a centre or an origin. Each block below puts (1, 1, 0) in that field, so one list
  // serves them all.
  const std::vector<std::string> at_1_1 = {"10|1.0", "20|1.0", "30|0.0"};
  {
    DimensionAligned d;
    d.dimension_line_point = {1.0, 1.0, 0.0};
    d.first_point = {2.0, 0.0, 0.0};
    d.second_point = {4.0, 0.0, 0.0};
    // Angles are stored in radians and group 52 is in degrees: 0.01 * 180 / pi =
    // 0.5729577951308232.
    d.oblique_angle = 0.01;
    const std::vector<std::string> points = {"100|AcDbAlignedDimension", "13|2.0", "23|0.0", "33|0.0",
                                             "14|4.0",                   "24|0.0", "34|0.0"};
    std::vector<std::string> oblique = points;
    oblique.push_back("52|0.5729577951308232");
    cases.push_back({"aligned, oblique", make_dimension(d), dimension_head("0|DIMENSION", at_1_1, "70|1"), oblique});
    // An oblique angle this close to zero counts as none, so 52 disappears and the expected groups
    // are the bare points. The case already in the list is unaffected, as it holds its own copy.
    d.oblique_angle = 1e-13;
    cases.push_back(
        {"aligned, oblique within 1e-12", make_dimension(d), dimension_head("0|DIMENSION", at_1_1, "70|1"), points});
  }
  {
    // Group 50 is written even for a zero rotation, unlike 52, which depends on the angle. A
    // linear dimension carries two markers: the aligned one before its points, and the rotated one
    // after the angles, at the very end.
    DimensionLinear d;
    d.dimension_line_point = {1.0, 1.0, 0.0};
    d.first_point = {2.0, 0.0, 0.0};
    d.second_point = {4.0, 3.0, 0.0};
    cases.push_back({"rotated, zero rotation", make_dimension(d), dimension_head("0|DIMENSION", at_1_1, "70|0"),
                     {"100|AcDbAlignedDimension", "13|2.0", "23|0.0", "33|0.0", "14|4.0", "24|3.0", "34|0.0",
                      "50|0.0", "100|AcDbRotatedDimension"}});
    d.rotation = M_PI / 2;
    // A negative angle checks that the zero test looks at the size of the value. A plain "greater
    // than 1e-12" would drop 52 here. With both angles present, 50 comes before 52 and the second
    // marker stays last.
    d.oblique_angle = -0.01;
    cases.push_back({"rotated, oblique", make_dimension(d), dimension_head("0|DIMENSION", at_1_1, "70|0"),
                     {"100|AcDbAlignedDimension", "13|2.0", "23|0.0", "33|0.0", "14|4.0", "24|3.0", "34|0.0",
                      "50|90.0", "52|-0.5729577951308232", "100|AcDbRotatedDimension"}});
  }
  {
    DimensionAngular2Line d;
    // The end of the second line is the definition point (10), while its start goes to 15. The
    // first line fills 13 and 14, and the arc point comes last in 16.
    d.second_line_end = {1.0, 1.0, 0.0};
    d.first_line_start = {0.0, 0.0, 0.0};
    d.first_line_end = {2.0, 0.0, 0.0};
    d.second_line_start = {0.0, 2.0, 0.0};
    d.arc_point = {3.0, 3.0, 0.0};
    cases.push_back({"two-line angular", make_dimension(d), dimension_head("0|DIMENSION", at_1_1, "70|2"),
                     {"100|AcDb2LineAngularDimension", "13|0.0", "23|0.0", "33|0.0", "14|2.0", "24|0.0", "34|0.0",
                      "15|0.0", "25|2.0", "35|0.0", "16|3.0", "26|3.0", "36|0.0"}});
  }
  {
    DimensionDiameter d;
    // The two ends of the chord are split: the far one becomes group 10 and the other goes to 15,
    // after the marker. No 13 or 14 is written for this kind.
    d.far_chord_point = {1.0, 1.0, 0.0};
    d.chord_point = {-1.0, -1.0, 0.0};
    d.leader_length = 0.5;
    cases.push_back({"diametric", make_dimension(d), dimension_head("0|DIMENSION", at_1_1, "70|3"),
                     {"100|AcDbDiametricDimension", "15|-1.0", "25|-1.0", "35|0.0", "40|0.5"}});
  }
  {
    DimensionRadius d;
    // Same layout as the diametric kind, but group 10 now holds the centre. Only the marker, the
    // type number and the meaning of that point tell the two apart.
    d.center = {1.0, 1.0, 0.0};
    d.chord_point = {3.0, 1.0, 0.0};
    d.leader_length = 0.75;
    cases.push_back({"radial", make_dimension(d), dimension_head("0|DIMENSION", at_1_1, "70|4"),
                     {"100|AcDbRadialDimension", "15|3.0", "25|1.0", "35|0.0", "40|0.75"}});
  }
  {
    DimensionAngular3Point d;
    // The point on the arc is the definition point, and the vertex goes to 15 after the two end
    // points. Swapping the arc point and the vertex would move (1, 1, 0) out of group 10.
    d.arc_point = {1.0, 1.0, 0.0};
    d.first_point = {2.0, 0.0, 0.0};
    d.second_point = {0.0, 2.0, 0.0};
    d.vertex = {0.0, 0.0, 0.0};
    cases.push_back({"three-point angular", make_dimension(d), dimension_head("0|DIMENSION", at_1_1, "70|5"),
                     {"100|AcDb3PointAngularDimension", "13|2.0", "23|0.0", "33|0.0", "14|0.0", "24|2.0", "34|0.0",
                      "15|0.0", "25|0.0", "35|0.0"}});
  }
  {
    // The measurement written is the computed one (feature point against
    // the origin, along the axis of the ordinate's type), not the stored 12.5.
    DimensionOrdinate d;
    // The x-type measures 4 - 1 = 3 and the y-type 5 - 1 = 4. The coordinates differ on both axes
    // so that using the wrong axis gives a wrong 42.
    d.origin = {1.0, 1.0, 0.0};
    d.feature_point = {4.0, 5.0, 0.0};
    d.leader_end = {10.0, 20.0, 0.0};
    // The x-type adds 64 to the type number: 6 + 64 = 70, so the group reads "70|70". The y-type
    // leaves the bit out and gives 6.
    d.x_type = true;
    const std::vector<std::string> points = {"100|AcDbOrdinateDimension", "13|4.0", "23|5.0", "33|0.0",
                                             "14|10.0",                   "24|20.0", "34|0.0"};
    cases.push_back({"ordinate, x-type", make_dimension(d), dimension_head("0|DIMENSION", at_1_1, "70|70", "42|3.0"),
                     points});
    d.x_type = false;
    cases.push_back({"ordinate, y-type", make_dimension(d), dimension_head("0|DIMENSION", at_1_1, "70|6", "42|4.0"),
                     points});
  }
  {
    // An arc length dimension is typed 5, as the angular kind it measures
    // along (the sample DXF files write 70 = 37 for it with their block).
    ArcDimension d;
    d.arc_point = {1.0, 1.0, 0.0};
    d.first_point = {2.0, 0.0, 0.0};
    d.second_point = {0.0, 2.0, 0.0};
    d.arc_center = {0.0, 0.0, 0.0};
    // The partial flag uses code 70 a second time, after the kind's marker. Its position is what
    // separates it from the type number in the shared block, so the order of the two matters.
    d.is_partial = true;
    // The arc's start and end are written as stored, 0.25 and 1.5, with no change to degrees,
    // unlike the angles in 50 to 53.
    d.arc_start = 0.25;
    d.arc_end = 1.5;
    d.has_leader = true;
    d.leader_point1 = {3.0, 3.0, 0.0};
    d.leader_point2 = {4.0, 4.0, 0.0};
    cases.push_back({"arc length", make_dimension(d), dimension_head("0|ARC_DIMENSION", at_1_1, "70|5"),
                     {"100|AcDbArcDimension", "13|2.0", "23|0.0", "33|0.0", "14|0.0", "24|2.0", "34|0.0", "15|0.0",
                      "25|0.0", "35|0.0", "70|1", "40|0.25", "41|1.5", "71|1", "16|3.0", "26|3.0", "36|0.0", "17|4.0",
                      "27|4.0", "37|0.0"}});
  }
  {
    LargeRadialDimension d;
    d.center = {1.0, 1.0, 0.0};
    d.chord_point = {5.0, 1.0, 0.0};
    // The points do not follow the order of the fields: the override centre takes 13, the jog
    // point 14 and the chord point 15, while the true centre is the definition point.
    d.override_center = {2.0, 2.0, 0.0};
    d.jog_point = {3.0, 1.5, 0.0};
    d.jog_angle = 0.75;  // no group of its own
    d.leader_length = 9.0;
    cases.push_back({"large radial", make_dimension(d), dimension_head("0|LARGE_RADIAL_DIMENSION", at_1_1, "70|4"),
                     {"100|AcDbRadialDimensionLarge", "13|2.0", "23|2.0", "33|0.0", "14|3.0", "24|1.5", "34|0.0",
                      "15|5.0", "25|1.0", "35|0.0", "40|9.0"}});
  }
  return cases;
}

TEST(DimensionEntityGroups, EveryKindWritesItsTypeNumberMarkerAndPoints) {
  for (const DimensionCase& c : dimension_cases()) {
    std::vector<std::string> expected = c.head;
    expected.insert(expected.end(), c.kind_groups.begin(), c.kind_groups.end());
    // Both lists are compared whole, so an extra group fails as surely as a missing one. EXPECT
    // rather than ASSERT lets the remaining kinds run after a failure, and `what` names the one
    // that failed.
    EXPECT_EQ(annotation_groups(c.dimension), expected) << c.what;
  }
}

// The shared dimension block, from "AcDbDimension" up to the kind's marker,
// for one aligned dimension whose shared data the case changes.
std::vector<std::string> dimension_common_block(const DimensionData& data) {
  DimensionAligned d;
  d.data = data;
  // Y differs from X here, unlike in the cases above, so a definition point with its coordinates
  // swapped also shows in the shared block.
  d.dimension_line_point = {1.0, 2.0, 0.0};
  Dimension dimension;
  dimension.value = d;
  const std::vector<std::string> all = annotation_groups(dimension);
  const auto from = std::find(all.begin(), all.end(), "100|AcDbDimension");
  // Searching from `from` keeps the range valid. If the first marker is missing, both iterators
  // are at the end and the block is empty, which matches none of the expected lists.
  const auto to = std::find(from, all.end(), "100|AcDbAlignedDimension");
  return {from, to};
}

TEST(DimensionEntityGroups, SharedBlockWritesOptionalGroupsByTheirTests) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing. Values they
    // need are written inside them or are constants, such as `nan`.
    void (*change)(DimensionData&);
    std::vector<std::string> expected;
  };
  // The part before group 70 when neither a block name nor an insertion point is set. Those two
  // add groups inside this stretch (2 before 10, and 12 after 31), so their cases spell out the
  // full list instead of using `with`.
  const std::vector<std::string> place = {"100|AcDbDimension", "10|1.0", "20|2.0", "30|0.0",
                                          "11|0.0",            "21|0.0", "31|0.0"};
  const auto with = [&place](std::vector<std::string> tail) {
    std::vector<std::string> g = place;
    g.insert(g.end(), tail.begin(), tail.end());
    return g;
  };
  const std::vector<std::string> plain_tail = {"70|1", "42|0.0", "53|0.0", "71|5", "72|1", "3|Standard"};
  // The aligned kind has type 1, and group 70 adds bits to it: 32 with a block name gives 33, and
  // 128 with user-positioned text gives 129. NaN is treated in two ways: an insertion coordinate
  // is tested so that NaN counts as set and is written as 0.0, while NaN in the direction or
  // normal leaves the optional groups out. Rewriting one comparison in the style of the other
  // would change the output.
  const Case cases[] = {
      {"defaults", [](DimensionData&) {}, with(plain_tail)},
      {"block name, its own block bit",
       [](DimensionData& d) { d.block_name = "*D3"; },
       {"100|AcDbDimension", "2|*D3", "10|1.0", "20|2.0", "30|0.0", "11|0.0", "21|0.0", "31|0.0", "70|33", "42|0.0",
        "53|0.0", "71|5", "72|1", "3|Standard"}},
      {"user-positioned text", [](DimensionData& d) { d.user_text_position = true; },
       with({"70|129", "42|0.0", "53|0.0", "71|5", "72|1", "3|Standard"})},
      {"insertion point off the origin", [](DimensionData& d) { d.insertion_point = {0.0, 0.0, -1.0}; },
       {"100|AcDbDimension", "10|1.0", "20|2.0", "30|0.0", "11|0.0", "21|0.0", "31|0.0", "12|0.0", "22|0.0",
        "32|-1.0", "70|1", "42|0.0", "53|0.0", "71|5", "72|1", "3|Standard"}},
      {"NaN insertion coordinate counts as set", [](DimensionData& d) { d.insertion_point = {0.0, nan, 0.0}; },
       {"100|AcDbDimension", "10|1.0", "20|2.0", "30|0.0", "11|0.0", "21|0.0", "31|0.0", "12|0.0", "22|0.0",
        "32|0.0", "70|1", "42|0.0", "53|0.0", "71|5", "72|1", "3|Standard"}},
      {"rotations in degrees",
       [](DimensionData& d) {
         // 0.5 rad is about 28.65 degrees and -0.25 rad about -14.32. Group 53 is written even at
         // zero, while 51 appears directly after it when the direction is set.
         d.text_rotation = 0.5;
         d.horizontal_direction = -0.25;
       },
       with({"70|1", "42|0.0", "53|28.64788975654116", "51|-14.32394487827058", "71|5", "72|1", "3|Standard"})},
      {"NaN horizontal direction left out", [](DimensionData& d) { d.horizontal_direction = nan; },
       with(plain_tail)},
      {"empty override text wins over the text",
       [](DimensionData& d) {
         // An override that is set counts even when it holds no characters, so group 1 is written
         // empty and "<>" does not appear. Testing the override for emptiness instead of presence
         // would break this case.
         d.text = "<>";
         d.user_text = std::string();
       },
       with({"70|1", "42|0.0", "53|0.0", "71|5", "72|1", "3|Standard", "1|"})},
      {"text without override", [](DimensionData& d) { d.text = "<> mm"; },
       with({"70|1", "42|0.0", "53|0.0", "71|5", "72|1", "3|Standard", "1|<> mm"})},
      {"line spacing within 1e-10", [](DimensionData& d) { d.line_spacing_factor = 1.00000000005; },
       with(plain_tail)},
      {"line spacing beyond 1e-10", [](DimensionData& d) { d.line_spacing_factor = 1.0000002; },
       with({"70|1", "42|0.0", "53|0.0", "71|5", "72|1", "3|Standard", "41|1.0000002"})},
      {"reversed normal", [](DimensionData& d) { d.normal = {0.0, 0.0, -1.0}; },
       with({"70|1", "42|0.0", "53|0.0", "71|5", "72|1", "3|Standard", "210|0.0", "220|0.0", "230|-1.0"})},
      {"NaN normal component never differs", [](DimensionData& d) { d.normal = {nan, 0.0, 1.0}; },
       with(plain_tail)},
      {"empty style name still written", [](DimensionData& d) { d.style_name.clear(); },
       with({"70|1", "42|0.0", "53|0.0", "71|5", "72|1", "3|"})},
  };
  for (const Case& c : cases) {
    // Starts from fresh defaults for each case, so a change made by one lambda cannot leak into
    // the next.
    DimensionData data;
    c.change(data);
    EXPECT_EQ(dimension_common_block(data), c.expected) << c.what;
  }
}

// A base for the cases below, which replace its annotation handle and colour. The normal is left
// at its default and still appears as 210, 220 and 230 with (0, 0, 1): a leader writes its normal
// unconditionally, while a dimension leaves the default one out.
Leader full_leader() {
  Leader l;
  l.dimension_style = "Callouts";
  l.arrowhead_enabled = false;
  l.spline_path = true;
  l.creation_type = 2;
  l.hookline_on_x_direction = true;
  l.has_hookline = true;
  l.text_height = 1.5;
  l.text_width = 4.0;
  l.vertices = {Vector3{0.0, 0.0, 0.0}, Vector3{5.0, 5.0, 0.0}};
  l.horizontal_direction = {1.0, 0.0, 0.0};
  l.block_offset = {0.5, 0.25, 0.0};
  l.annotation_offset = {1.0, 2.0, 0.0};
  l.annotation_handle = 0x2B;
  l.leader_color = CadColor::index(3);
  return l;
}

TEST(LeaderEntityGroups, GroupsInOrderWithHandleAndColourRules) {
  // Group 76 is the number of vertices, and 10, 20 and 30 then repeat once per vertex. The flags
  // 71 to 75 come before the text size, and the three vectors 211, 212 and 213 follow the normal.
  const std::vector<std::string> head = {
      "0|LEADER", "100|AcDbLeader", "3|Callouts", "71|0",   "72|1",   "73|2",   "74|1",    "75|1",   "40|1.5",
      "41|4.0",   "76|2",           "10|0.0",     "20|0.0", "30|0.0", "10|5.0", "20|5.0",  "30|0.0", "210|0.0",
      "220|0.0",  "230|1.0",        "211|1.0",    "221|0.0", "231|0.0", "212|0.5", "222|0.25", "232|0.0", "213|1.0",
      "223|2.0",  "233|0.0"};
  struct LeaderCase {
    const char* what;
    // Zero stands for no annotation and drops group 340 altogether. Any other handle is written in
    // hexadecimal, so 0x2B becomes "340|2B".
    std::uint64_t annotation;
    CadColor color;
    std::vector<std::string> tail;
  };
  // Group 77 can hold an index or one of the special numbers, 256 by layer, 0 by block and 257,
  // but not an RGB value, so an RGB colour drops the group. Zero is a real value here and must not
  // be taken as "no colour".
  const LeaderCase cases[] = {
      {"index colour and annotation", 0x2B, CadColor::index(3), {"340|2B", "77|3"}},
      {"no annotation", 0, CadColor::index(3), {"77|3"}},
      {"RGB colour writes no colour", 0x2B, CadColor::rgb(10, 20, 30), {"340|2B"}},
      {"by layer", 0, CadColor::by_layer(), {"77|256"}},
      {"by block", 0, CadColor::by_block(), {"77|0"}},
      {"special colour", 0, CadColor::special(), {"77|257"}},
  };
  for (const LeaderCase& c : cases) {
    Leader l = full_leader();
    l.annotation_handle = c.annotation;
    l.leader_color = c.color;
    std::vector<std::string> expected = head;
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(annotation_groups(l), expected) << c.what;
  }
}

// Every field holds a value that no other field holds, so a group written
// from the wrong field, under the wrong code or out of order shows: the shared
// block from a dimension whose every shared field is set, then each kind's
// points, all different.
DimensionData distinct_dimension_data() {
  DimensionData d;
  // A block name turns on bit 32 of group 70, and the user text position below adds 128. The kinds
  // built from this data therefore have 160 plus their type number, such as 161 for the aligned
  // kind.
  d.block_name = "*D7";
  d.text_middle_point = {4.5, 5.5, 6.5};
  d.insertion_point = {7.5, 8.5, 9.5};
  d.user_text_position = true;
  d.measurement = 12.5;
  // A quarter and a half turn, chosen so that 53 and 51 come out as the round values 90.0 and
  // 180.0.
  d.text_rotation = M_PI / 2;
  d.horizontal_direction = M_PI;
  d.attachment_point = 7;
  d.line_spacing_style = 2;
  d.style_name = "Arch";
  // With both texts set, group 1 must hold the override "<> mm" and not "<>".
  d.user_text = "<> mm";
  d.text = "<>";
  d.line_spacing_factor = 0.875;
  // Not a unit vector: the expected groups hold the same three numbers, so the writer must put out
  // the normal as stored, without normalising it.
  d.normal = {0.125, 0.375, 0.625};
  return d;
}

template <typename Kind>
Dimension distinct_dimension(Kind kind) {
  // Replaces the whole shared part, while the kind's own points and angles set by the caller stay
  // as they are.
  kind.data = distinct_dimension_data();
  Dimension d;
  d.value = kind;
  return d;
}

// The shared block of `distinct_dimension_data` with the definition point
// (1.25, 2.25, 3.25), group 70 and group 42 as given.
std::vector<std::string> distinct_dimension_head(const char* type, const char* type70,
                                                 const char* measurement = "42|12.5") {
  // This is the full order of the shared block with all optional groups present: the block name
  // before the definition point, the insertion point after the text point, then 70 and 42, and
  // last the text, line spacing and normal after the style name.
  return {type,      "100|AcDbDimension", "2|*D7",    "10|1.25",  "20|2.25",  "30|3.25",  "11|4.5",
          "21|5.5",  "31|6.5",            "12|7.5",   "22|8.5",   "32|9.5",   type70,     measurement,
          "53|90.0", "51|180.0",          "71|7",     "72|2",     "3|Arch",   "1|<> mm",  "41|0.875",
          "210|0.125", "220|0.375",       "230|0.625"};
}

TEST(DimensionEntityGroups, EveryFieldFromItsOwnGroup) {
  // `def` goes to whichever field feeds group 10 in each kind, matching the fixed point in
  // `distinct_dimension_head`. The vectors `a` to `e` fill the remaining points.
  const Vector3 def{1.25, 2.25, 3.25};
  const Vector3 a{10.5, 11.5, 12.5};
  const Vector3 b{13.5, 14.5, 15.5};
  const Vector3 c{16.5, 17.5, 18.5};
  const Vector3 d{19.5, 20.5, 21.5};
  const Vector3 e{22.5, 23.5, 24.5};
  // The string lists must mirror the vectors above by hand: `ga` is the text of `a`, `vb` of `b`
  // and so on. Changing one without the other breaks the cases.
  const std::vector<std::string> ga = {"10.5", "11.5", "12.5"};
  // Builds the three groups of a point by the DXF rule that Y is the X code plus 10 and Z plus 20:
  // pt(13, ga) gives 13|10.5, 23|11.5 and 33|12.5.
  const auto pt = [](int code, const std::vector<std::string>& v) {
    return std::vector<std::string>{std::to_string(code) + "|" + v[0], std::to_string(code + 10) + "|" + v[1],
                                    std::to_string(code + 20) + "|" + v[2]};
  };
  const std::vector<std::string> vb = {"13.5", "14.5", "15.5"}, vc = {"16.5", "17.5", "18.5"},
                                 vd = {"19.5", "20.5", "21.5"}, ve = {"22.5", "23.5", "24.5"};
  const auto cat = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  std::vector<DimensionCase> cases;
  {
    DimensionAligned k;
    k.dimension_line_point = def;
    k.first_point = a;
    k.second_point = b;
    k.oblique_angle = -M_PI / 2;
    cases.push_back({"aligned", distinct_dimension(k), distinct_dimension_head("0|DIMENSION", "70|161"),
                     cat({{"100|AcDbAlignedDimension"}, pt(13, ga), pt(14, vb), {"52|-90.0"}})});
  }
  {
    DimensionLinear k;
    k.dimension_line_point = def;
    k.first_point = a;
    k.second_point = b;
    // The two angles differ in size and sign, so 50 and 52 cannot be exchanged unnoticed: pi / 4
    // gives 45.0 and -pi / 2 gives -90.0.
    k.rotation = M_PI / 4;
    k.oblique_angle = -M_PI / 2;
    cases.push_back({"rotated", distinct_dimension(k), distinct_dimension_head("0|DIMENSION", "70|160"),
                     cat({{"100|AcDbAlignedDimension"}, pt(13, ga), pt(14, vb),
                          {"50|45.0", "52|-90.0", "100|AcDbRotatedDimension"}})});
  }
  {
    DimensionAngular2Line k;
    k.second_line_end = def;
    k.first_line_start = a;
    k.first_line_end = b;
    k.second_line_start = c;
    k.arc_point = d;
    cases.push_back({"two-line angular", distinct_dimension(k), distinct_dimension_head("0|DIMENSION", "70|162"),
                     cat({{"100|AcDb2LineAngularDimension"}, pt(13, ga), pt(14, vb), pt(15, vc), pt(16, vd)})});
  }
  {
    DimensionDiameter k;
    k.far_chord_point = def;
    k.chord_point = a;
    k.leader_length = 25.5;
    cases.push_back({"diametric", distinct_dimension(k), distinct_dimension_head("0|DIMENSION", "70|163"),
                     cat({{"100|AcDbDiametricDimension"}, pt(15, ga), {"40|25.5"}})});
  }
  {
    DimensionRadius k;
    k.center = def;
    k.chord_point = a;
    k.leader_length = 25.5;
    cases.push_back({"radial", distinct_dimension(k), distinct_dimension_head("0|DIMENSION", "70|164"),
                     cat({{"100|AcDbRadialDimension"}, pt(15, ga), {"40|25.5"}})});
  }
  {
    DimensionAngular3Point k;
    k.arc_point = def;
    k.first_point = a;
    k.second_point = b;
    k.vertex = c;
    cases.push_back({"three-point angular", distinct_dimension(k), distinct_dimension_head("0|DIMENSION", "70|165"),
                     cat({{"100|AcDb3PointAngularDimension"}, pt(13, ga), pt(14, vb), pt(15, vc)})});
  }
  {
    // The measurement is computed (the ordinate cases above check its value).
    DimensionOrdinate k;
    k.origin = def;
    k.feature_point = a;
    k.leader_end = b;
    // Group 70 combines all the parts: 6 for the kind, 64 for the x-type, 32 for the block and 128
    // for the text position, 230 in total.
    k.x_type = true;
    cases.push_back({"ordinate", distinct_dimension(k),
                     distinct_dimension_head("0|DIMENSION", "70|230", "42|computed"),
                     cat({{"100|AcDbOrdinateDimension"}, pt(13, ga), pt(14, vb)})});
  }
  {
    ArcDimension k;
    k.arc_point = def;
    k.first_point = a;
    k.second_point = b;
    k.arc_center = c;
    k.is_partial = true;
    k.arc_start = 0.25;
    k.arc_end = 0.75;
    // The leader points are written even when the flag is off: 71 is 0, yet 16 and 17 still follow
    // with both points.
    k.has_leader = false;
    k.leader_point1 = d;
    k.leader_point2 = e;
    cases.push_back({"arc length", distinct_dimension(k), distinct_dimension_head("0|ARC_DIMENSION", "70|165"),
                     cat({{"100|AcDbArcDimension"}, pt(13, ga), pt(14, vb), pt(15, vc),
                          {"70|1", "40|0.25", "41|0.75", "71|0"}, pt(16, vd), pt(17, ve)})});
  }
  {
    LargeRadialDimension k;
    k.center = def;
    k.chord_point = a;
    k.override_center = b;
    k.jog_point = c;
    k.leader_length = 25.5;
    // This value is in none of the expected groups. If the jog angle were ever written, the extra
    // group would fail the comparison.
    k.jog_angle = 26.5;
    cases.push_back({"large radial", distinct_dimension(k),
                     distinct_dimension_head("0|LARGE_RADIAL_DIMENSION", "70|164"),
                     cat({{"100|AcDbRadialDimensionLarge"}, pt(13, vb), pt(14, vc), pt(15, ga), {"40|25.5"}})});
  }
  for (const DimensionCase& k : cases) {
    std::vector<std::string> expected = k.head;
    expected.insert(expected.end(), k.kind_groups.begin(), k.kind_groups.end());
    std::vector<std::string> written = annotation_groups(k.dimension);
    // The shared head has a fixed text in place of the ordinate's 42, so the written value is
    // replaced by the same text before the comparison. The check first makes sure that the stored
    // 12.5 was not written; here the x-type distance is 10.5 - 1.25 = 9.25.
    if (std::string(k.what) == "ordinate") {
      for (std::string& g : written) {
        if (g.starts_with("42|")) {
          EXPECT_NE(g, "42|12.5");
          g = "42|computed";
        }
      }
    }
    EXPECT_EQ(written, expected) << k.what;
  }
}

// Every leader field distinct; the flags, which can only be 0 or 1, take two
// patterns so that each pair of them differs in one.
TEST(LeaderEntityGroups, EveryFieldFromItsOwnGroup) {
  Leader l;
  l.dimension_style = "Callouts";
  l.creation_type = 3;
  l.text_height = 1.5;
  l.text_width = 4.5;
  l.vertices = {Vector3{1.25, 2.25, 3.25}, Vector3{5.5, 6.5, 7.5}};
  l.normal = {0.125, 0.375, 0.625};
  l.horizontal_direction = {0.25, 0.5, 0.75};
  l.block_offset = {8.5, 9.5, 10.5};
  l.annotation_offset = {11.5, 12.5, 13.5};
  l.annotation_handle = 0x2B;
  l.leader_color = CadColor::index(6);
  // The part after the flags does not depend on them, so both patterns share it. The flags are set
  // in the loop and the rest of the leader stays the same.
  const std::vector<std::string> after_flags = {
      "40|1.5",  "41|4.5",   "76|2",     "10|1.25",  "20|2.25",  "30|3.25",  "10|5.5",   "20|6.5",
      "30|7.5",  "210|0.125", "220|0.375", "230|0.625", "211|0.25", "221|0.5", "231|0.75", "212|8.5", "222|9.5",
      "232|10.5", "213|11.5", "223|12.5", "233|13.5", "340|2B",    "77|6"};
  struct Flags {
    bool arrowhead, spline, hook_x, hookline;
    // The four flag groups in written order: 71, 72, 74 and 75. Group 73, the creation type, is
    // not a flag and is put between the second and third when the expected list is built.
    std::vector<std::string> groups;
  };
  const Flags patterns[] = {{true, false, true, false, {"71|1", "72|0", "74|1", "75|0"}},
                            {false, false, false, true, {"71|0", "72|0", "74|0", "75|1"}}};
  for (const Flags& p : patterns) {
    l.arrowhead_enabled = p.arrowhead;
    l.spline_path = p.spline;
    l.hookline_on_x_direction = p.hook_x;
    l.has_hookline = p.hookline;
    std::vector<std::string> expected = {"0|LEADER", "100|AcDbLeader", "3|Callouts", p.groups[0], p.groups[1],
                                         "73|3",     p.groups[2],      p.groups[3]};
    expected.insert(expected.end(), after_flags.begin(), after_flags.end());
    EXPECT_EQ(annotation_groups(l), expected) << p.groups[0] << p.groups[3];
  }
}

}  // namespace
}  // namespace kestrand
