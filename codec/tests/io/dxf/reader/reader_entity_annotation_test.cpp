/*
 * Gives entity readers the group pairs of a single record and compares the entity they return
 * field by field. PairSource provides the stream, a reader consumes it, and read_ok unwraps a
 * result that is expected to succeed. Some tests give every group a distinct value, so that a
 * value stored in a neighbouring field shows up. Others use absent, malformed, repeated or
 * out-of-range groups to pin down defaults and fallbacks. In many records the meaning of a code
 * depends on what came before it: an opening group, a count group or a 100 marker.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "io/dxf/reader/section_reader/entity_readers.h"
#include "reader_entity_test_support.h"

namespace kestrand {
namespace {

using reader_test::PairSource;
using reader_test::read_ok;

TEST(ReaderEntityLeader, VerticesStartAtGroupTen) {
  // The first 20 comes before any 10 and has no vertex to join. Each 10 then opens a vertex, and
  // the last one is dropped because no 20 completes it. Two vertices remain, whatever the 5 in
  // group 76 says.
  PairSource source({{76, "5"}, {20, "9"}, {10, "1"}, {20, "2"}, {10, "3"}, {20, "4"}, {30, "5"}, {10, "6"}});
  const Leader leader = read_ok(read_leader_entity(source.stream()));
  EXPECT_EQ(leader.vertices, (std::vector<Vector3>{{1.0, 2.0, 0.0}, {3.0, 4.0, 5.0}}));
  // The origin is the first vertex, not a group of its own.
  EXPECT_EQ(leader.origin, (Vector3{1.0, 2.0, 0.0}));
  EXPECT_EQ(leader.dimension_style, "Standard");
  EXPECT_EQ(leader.text_height, 2.5);
  EXPECT_EQ(leader.creation_type, 3);
}

TEST(ReaderEntityLeader, FlagsHandleAndDirections) {
  struct Case {
    const char* creation;
    std::uint8_t expected;
  };
  // Values from 0 to 3 are kept; 7 and -1 lie outside that range and become 3, which is also the
  // value when group 73 is absent.
  for (const Case& c : {Case{"7", 3}, Case{"-1", 3}, Case{"2", 2}, Case{"0", 0}}) {
    PairSource source({{73, c.creation}});
    EXPECT_EQ(read_ok(read_leader_entity(source.stream())).creation_type, c.expected) << c.creation;
  }
  // A handle may carry a plus sign, and the unreadable "xyz" that follows does not overwrite it.
  // For 72 only 1 makes a spline, so 2 gives a straight path, while any nonzero 75 such as 3 turns
  // the hook line on.
  PairSource source({{72, "2"}, {340, "+1F"}, {340, "xyz"}, {211, "0"}, {221, "1"}, {71, "0"}, {75, "3"},
                     {77, "-300"}, {3, "ISO-25"}});
  const Leader leader = read_ok(read_leader_entity(source.stream()));
  EXPECT_FALSE(leader.spline_path);
  EXPECT_EQ(leader.annotation_handle, 0x1Fu);
  EXPECT_EQ(leader.horizontal_direction, (Vector3{0.0, 1.0, 0.0}));
  EXPECT_FALSE(leader.arrowhead_enabled);
  EXPECT_TRUE(leader.has_hookline);
  // -300 ends at the limit 255; keeping just its low eight bits would have given 212.
  EXPECT_EQ(leader.leader_color, CadColor::index(255));
  EXPECT_EQ(leader.dimension_style, "ISO-25");
  PairSource spline({{72, "1"}, {340, " 1F"}});
  const Leader curved = read_ok(read_leader_entity(spline.stream()));
  EXPECT_TRUE(curved.spline_path);
  EXPECT_EQ(curved.annotation_handle, 0u);  // the handle text is not trimmed
}

TEST(ReaderEntityLeader, OffsetsAndNormalFromTheirOwnGroups) {
  // The three vectors use codes that differ only in the last digit: 210, 220, 230 for the normal,
  // 212, 222, 232 for the block offset and 213, 223, 233 for the annotation offset.
  PairSource source({{210, "0"}, {220, "-1"}, {230, "0"}, {212, "1"}, {222, "2"}, {232, "3"},
                     {213, "4"}, {223, "5"}, {233, "6"}, {41, "7.5"}, {74, "1"}});
  const Leader leader = read_ok(read_leader_entity(source.stream()));
  EXPECT_EQ(leader.normal, (Vector3{0.0, -1.0, 0.0}));
  EXPECT_EQ(leader.block_offset, (Vector3{1.0, 2.0, 3.0}));
  EXPECT_EQ(leader.annotation_offset, (Vector3{4.0, 5.0, 6.0}));
  EXPECT_EQ(leader.text_width, 7.5);
  EXPECT_TRUE(leader.hookline_on_x_direction);
}

// Every LEADER group at once, each with a value of its own that differs from
// the field's default and from its neighbours.
TEST(ReaderEntityLeader, EveryGroupLandsInItsField) {
  PairSource source({{3, "ISO"},    {8, "Notes"},  {62, "4"},    {370, "30"},  {10, "1"},    {20, "2"},
                     {30, "3"},     {10, "4"},     {20, "5"},    {40, "1.5"},  {41, "6.5"},  {71, "0"},
                     {72, "1"},     {73, "1"},     {74, "1"},    {75, "1"},    {77, "6"},    {210, "0"},
                     {220, "0"},    {230, "-1"},   {211, "0"},   {221, "1"},   {231, "0"},   {212, "7"},
                     {222, "8"},    {232, "9"},    {213, "10"},  {223, "11"},  {233, "12"},  {340, "3E"}});
  const Leader leader = read_ok(read_leader_entity(source.stream()));
  EXPECT_EQ(leader.dimension_style, "ISO");
  EXPECT_EQ(leader.common.layer.view(), "Notes");
  EXPECT_EQ(leader.common.color, CadColor::index(4));
  EXPECT_EQ(leader.common.line_weight, LineWeight::of(30));
  // The second vertex has no 30, so its Z is 0 and the 3 of the first vertex does not carry over.
  EXPECT_EQ(leader.vertices, (std::vector<Vector3>{{1, 2, 3}, {4, 5, 0}}));
  EXPECT_EQ(leader.origin, (Vector3{1, 2, 3}));
  EXPECT_EQ(leader.text_height, 1.5);
  EXPECT_EQ(leader.text_width, 6.5);
  EXPECT_FALSE(leader.arrowhead_enabled);
  EXPECT_TRUE(leader.spline_path);
  EXPECT_EQ(leader.creation_type, 1);
  EXPECT_TRUE(leader.hookline_on_x_direction);
  EXPECT_TRUE(leader.has_hookline);
  EXPECT_EQ(leader.leader_color, CadColor::index(6));
  EXPECT_EQ(leader.normal, (Vector3{0, 0, -1}));
  EXPECT_EQ(leader.horizontal_direction, (Vector3{0, 1, 0}));
  EXPECT_EQ(leader.block_offset, (Vector3{7, 8, 9}));
  EXPECT_EQ(leader.annotation_offset, (Vector3{10, 11, 12}));
  EXPECT_EQ(leader.annotation_handle, 0x3Eu);
}

TEST(ReaderEntityMLine, VerticesAndSegments) {
  // Group 11 opens a vertex, each 74 opens the next element of that vertex and the 41 values after
  // it are that element's parameters. A 75 switches to fill parameters; with 0 there are none. Two
  // 74 groups per vertex therefore give two elements of two parameters each.
  PairSource source({{2, "DOUBLE"},
                     {11, "0"}, {21, "0"}, {74, "2"}, {41, "0"}, {41, "1"}, {75, "0"},
                     {74, "2"}, {41, "2"}, {41, "3"}, {75, "0"},
                     {11, "5"}, {21, "0"}, {12, "0"}, {22, "1"}, {74, "2"}, {41, "4"}, {41, "5"}, {75, "0"},
                     {74, "2"}, {41, "6"}, {41, "7"}, {75, "0"}});
  const MLine mline = read_ok(read_mline(source.stream()));
  EXPECT_EQ(mline.mline_style_name, "DOUBLE");
  // The element count comes from group 73 alone. That group is absent here, so the count stays 0
  // although every vertex has two elements.
  EXPECT_EQ(mline.element_count, 0u);
  ASSERT_EQ(mline.vertices.size(), 2u);
  for (const MLineVertex& vertex : mline.vertices) {
    ASSERT_EQ(vertex.element_parameters.size(), 2u);
    for (const MLineElementParameters& segment : vertex.element_parameters) {
      EXPECT_EQ(segment.parameters.size(), 2u);
      EXPECT_TRUE(segment.fill_parameters.empty());
    }
  }
  // The values run from 0 to 7 in file order, so the last element of the last vertex must hold 6
  // and 7.
  EXPECT_EQ(mline.vertices[1].element_parameters[1].parameters, (std::vector<double>{6.0, 7.0}));
  // The first vertex has no 12 or 13 groups and keeps the defaults, X for the direction and Y for
  // the miter.
  EXPECT_EQ(mline.vertices[0].direction, (Vector3{1.0, 0.0, 0.0}));
  EXPECT_EQ(mline.vertices[0].miter, (Vector3{0.0, 1.0, 0.0}));
  EXPECT_EQ(mline.vertices[1].direction, (Vector3{0.0, 1.0, 0.0}));
  EXPECT_EQ(mline.vertices[1].position, (Vector3{5.0, 0.0, 0.0}));
}

TEST(ReaderEntityMLine, FillParametersAndValueRules) {
  // After the 75 both 41 and 42 add fill parameters, and its count of 1 does not stop the second
  // value. A justification of 5 is out of range and becomes 1, and "-1A" is no handle, so the
  // style handle stays empty.
  PairSource source({{11, "1"}, {21, "1"}, {74, "1"}, {41, "0.5"}, {75, "1"}, {41, "1.0"}, {42, "2.0"}, {70, "5"},
                     {340, "-1A"}, {73, "3"}});
  const MLine mline = read_ok(read_mline(source.stream()));
  ASSERT_EQ(mline.vertices.size(), 1u);
  ASSERT_EQ(mline.vertices[0].element_parameters.size(), 1u);
  EXPECT_EQ(mline.vertices[0].element_parameters[0].parameters, (std::vector<double>{0.5}));
  EXPECT_EQ(mline.vertices[0].element_parameters[0].fill_parameters, (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(mline.justification, 1);
  EXPECT_FALSE(mline.style_handle);
  // Again the value of group 73, not the single element that was actually read.
  EXPECT_EQ(mline.element_count, 3u);
}

// Every MLINE group at once, each with a value of its own that differs from
// the field's default and from its neighbours.
TEST(ReaderEntityMLine, EveryGroupLandsInItsField) {
  PairSource source({{2, "TRIPLE"}, {8, "Walls"},  {62, "3"},    {370, "40"},  {340, "2C"},  {10, "1"},
                     {20, "2"},     {30, "3"},     {40, "2.5"},  {70, "2"},    {71, "6"},    {73, "3"},
                     {210, "0"},    {220, "-1"},   {230, "0"},   {11, "4"},    {21, "5"},    {31, "6"},
                     {12, "0"},     {22, "0"},     {32, "1"},    {13, "0.6"},  {23, "0.8"},  {33, "0"},
                     {74, "1"},     {41, "7.5"},   {75, "1"},    {42, "8.5"}});
  const MLine mline = read_ok(read_mline(source.stream()));
  EXPECT_EQ(mline.mline_style_name, "TRIPLE");
  EXPECT_EQ(mline.common.layer.view(), "Walls");
  EXPECT_EQ(mline.common.color, CadColor::index(3));
  EXPECT_EQ(mline.common.line_weight, LineWeight::of(40));
  EXPECT_EQ(mline.style_handle, 0x2Cu);
  EXPECT_EQ(mline.start_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(mline.scale_factor, 2.5);
  EXPECT_EQ(mline.justification, 2);
  EXPECT_EQ(mline.mline_flags, 6);
  // The flag word keeps its four bits, the top one (8) too.
  PairSource top_bit({{71, "9"}});
  // 9 is 8 + 1, so a mask of only three bits would return 1.
  EXPECT_EQ(read_ok(read_mline(top_bit.stream())).mline_flags, 9);
  EXPECT_EQ(mline.element_count, 3u);
  EXPECT_EQ(mline.normal, (Vector3{0, -1, 0}));
  ASSERT_EQ(mline.vertices.size(), 1u);
  const MLineVertex& vertex = mline.vertices[0];
  EXPECT_EQ(vertex.position, (Vector3{4, 5, 6}));
  EXPECT_EQ(vertex.direction, (Vector3{0, 0, 1}));
  EXPECT_EQ(vertex.miter, (Vector3{0.6, 0.8, 0}));
  ASSERT_EQ(vertex.element_parameters.size(), 1u);
  // The same element receives 7.5 through 41 after the 74 and 8.5 through 42 after the 75.
  EXPECT_EQ(vertex.element_parameters[0].parameters, std::vector<double>{7.5});
  EXPECT_EQ(vertex.element_parameters[0].fill_parameters, std::vector<double>{8.5});
}

TEST(ReaderEntityFace, CornersEdgesAndColour) {
  // No group 13 is given, so the fourth corner repeats the third and the face is a triangle. Of
  // the edge value 31 (binary 11111) only the four low bits are kept, giving 15. The true colour
  // in 420 takes precedence over index 1 from group 62, and 255 has only its blue byte set.
  PairSource source({{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "1"}, {22, "1"}, {70, "31"}, {62, "1"},
                     {420, "255"}});
  const Face3D face = read_ok(read_3dface(source.stream()));
  EXPECT_EQ(face.corners[3], face.corners[2]);
  EXPECT_EQ(face.invisible_edges, 15);
  EXPECT_EQ(face.common.color, CadColor::rgb(0, 0, 255));
}

// The four corners, each of its own, with the layer, colour, line weight and
// edge bits.
TEST(ReaderEntityFace, EveryGroupLandsInItsField) {
  PairSource source({{8, "Faces"}, {62, "5"},   {370, "9"},   {10, "1"},   {20, "2"},   {30, "3"},
                     {11, "4"},    {21, "5"},   {31, "6"},    {12, "7"},   {22, "8"},   {32, "9"},
                     {13, "10"},   {23, "11"},  {33, "12"},   {70, "6"}});
  const Face3D face = read_ok(read_3dface(source.stream()));
  EXPECT_EQ(face.common.layer.view(), "Faces");
  EXPECT_EQ(face.common.color, CadColor::index(5));
  EXPECT_EQ(face.common.line_weight, LineWeight::of(9));
  EXPECT_EQ(face.corners[0], (Vector3{1, 2, 3}));
  EXPECT_EQ(face.corners[1], (Vector3{4, 5, 6}));
  EXPECT_EQ(face.corners[2], (Vector3{7, 8, 9}));
  EXPECT_EQ(face.corners[3], (Vector3{10, 11, 12}));
  // 6 is 2 + 4, the bits of the second and third edges.
  EXPECT_EQ(face.invisible_edges, 6);
}

// A code line that is no number inside the record ends each reader with the
// stream's error instead of a record read up to there.
TEST(ReaderEntityFace, StreamErrorEndsEachReader) {
  // The readers return results of different entity types, so each lambda reduces its own to a bool
  // that one table can hold.
  struct Case {
    const char* name;
    bool (*read_fails)(DxfPairStream&);
  };
  const Case cases[] = {
      {"3DFACE", [](DxfPairStream& s) { return !read_3dface(s).ok(); }},
      {"MLINE", [](DxfPairStream& s) { return !read_mline(s).ok(); }},
      {"LEADER", [](DxfPairStream& s) { return !read_leader_entity(s).ok(); }},
      {"DIMENSION", [](DxfPairStream& s) { return !read_dimension_entity(s).ok(); }},
      {"TOLERANCE", [](DxfPairStream& s) { return !read_tolerance_entity(s).ok(); }},
  };
  for (const Case& c : cases) {
    // A good pair comes first, so the failure happens in the middle of a record and not on its
    // first read.
    PairSource source("10\n1\n" + reader_test::kBrokenPair);
    EXPECT_TRUE(c.read_fails(source.stream())) << c.name;
  }
}

TEST(ReaderEntityDimension, KindsFromGroupSeventy) {
  struct Case {
    const char* flags;  // null: no 70 pair
    Dimension::Kind kind;
  };
  // The kind is in the low four bits: 33 is 32 + 1 and gives Aligned, 70 is 64 + 6 and gives
  // Ordinate. 9 must not be cut down to 1; like 7 it names no kind and falls back to Linear, as
  // does a missing 70.
  const Case cases[] = {
      {nullptr, Dimension::Kind::Linear}, {"33", Dimension::Kind::Aligned},   {"9", Dimension::Kind::Linear},
      {"70", Dimension::Kind::Ordinate},  {"6", Dimension::Kind::Ordinate},   {"2", Dimension::Kind::Angular2Line},
      {"7", Dimension::Kind::Linear},
      {"3", Dimension::Kind::Diameter},   {"4", Dimension::Kind::Radius},     {"5", Dimension::Kind::Angular3Point},
  };
  for (const Case& c : cases) {
    // The points (0,0) and (3,4) are 5 apart, which is the measurement a linear dimension gets
    // when there is no group 42.
    std::vector<reader_test::GroupPair> pairs{{13, "0"}, {23, "0"}, {14, "3"}, {24, "4"}};
    if (c.flags) pairs.push_back({70, c.flags});
    PairSource source(pairs);
    const Dimension dimension = read_ok(read_dimension_entity(source.stream()));
    EXPECT_EQ(dimension.kind(), c.kind) << (c.flags ? c.flags : "none");
    if (c.kind == Dimension::Kind::Linear) {
      EXPECT_EQ(dimension.data().measurement, 5.0);
    }
    if (c.kind == Dimension::Kind::Ordinate) {
      // Bit 64 selects the X type, so 70 sets it and a plain 6 does not.
      EXPECT_EQ(std::get<DimensionOrdinate>(dimension.value).x_type, std::string_view(c.flags) == "70");
    }
  }
}

// Without 42 an aligned dimension measures from 13 to 14 and a diameter
// from 15 to 10; 71 keeps 9, the last attachment; 230 is the normal's Z.
TEST(ReaderEntityDimension, AlignedAndDiameterMeasureTheirPoints) {
  // From (1,1) to (4,5) the differences are 3 and 4, so the measurement is 5. The normal's X and Y
  // are given as 0, leaving only the Z of -1.
  PairSource aligned({{70, "1"}, {13, "1"}, {23, "1"}, {14, "4"}, {24, "5"}, {71, "9"}, {210, "0"}, {220, "0"},
                      {230, "-1"}});
  const Dimension a = read_ok(read_dimension_entity(aligned.stream()));
  ASSERT_EQ(a.kind(), Dimension::Kind::Aligned);
  EXPECT_EQ(a.data().measurement, 5.0);
  EXPECT_EQ(a.data().attachment_point, 9);
  EXPECT_EQ(a.data().normal, (Vector3{0.0, 0.0, -1.0}));

  PairSource diameter({{70, "3"}, {10, "0"}, {20, "0"}, {15, "6"}, {25, "8"}});
  const Dimension d = read_ok(read_dimension_entity(diameter.stream()));
  ASSERT_EQ(d.kind(), Dimension::Kind::Diameter);
  // The distance from (0,0) to (6,8) is 10.
  EXPECT_EQ(d.data().measurement, 10.0);
}

TEST(ReaderEntityDimension, FallbackMeasurementsAndPoints) {
  // The radius is measured from the centre in group 10 to the chord point in 15: (1,1) to (4,5)
  // gives 5.
  PairSource radius({{70, "4"}, {10, "1"}, {20, "1"}, {15, "4"}, {25, "5"}});
  const Dimension r = read_ok(read_dimension_entity(radius.stream()));
  EXPECT_EQ(r.data().measurement, 5.0);
  EXPECT_EQ(std::get<DimensionRadius>(r.value).center, (Vector3{1.0, 1.0, 0.0}));
  EXPECT_EQ(std::get<DimensionRadius>(r.value).chord_point, (Vector3{4.0, 5.0, 0.0}));
  // For a radius, group 10 is the centre and is not copied to the shared definition point, which
  // stays at the origin.
  EXPECT_EQ(r.data().definition_point, Vector3{});
  // Without a 3 group the dimension keeps the default style "Standard"; a 3 group names its own.
  EXPECT_EQ(r.data().style_name, "Standard");
  PairSource styled({{70, "4"}, {3, "Narrow"}});
  EXPECT_EQ(read_ok(read_dimension_entity(styled.stream())).data().style_name, "Narrow");

  PairSource diameter({{70, "3"}, {40, "2.5"}});
  // Group 40 is a leader length for a radius, but a diameter does not take it, so the 2.5 has no
  // effect.
  EXPECT_EQ(std::get<DimensionDiameter>(read_ok(read_dimension_entity(diameter.stream())).value).leader_length, 0.0);

  // An ordinate dimension measures its own points instead of taking group 42: the X values 4 and 1
  // give 3, and the 5.0 in the file is ignored.
  PairSource ordinate({{70, "70"}, {42, "5.0"}, {10, "1"}, {20, "1"}, {13, "4"}, {23, "1"}});
  EXPECT_DOUBLE_EQ(read_ok(read_dimension_entity(ordinate.stream())).data().measurement, 3.0);

  // 13 comes without its 23, so the whole point stays at the default even though 33 gave it a Z.
  // The rotation is in degrees in the file and in radians in the entity, hence 90 becomes half of
  // pi.
  PairSource no_y({{13, "1"}, {33, "1"}, {14, "0"}, {24, "0"}, {50, "90"}});
  const Dimension linear = read_ok(read_dimension_entity(no_y.stream()));
  EXPECT_EQ(std::get<DimensionLinear>(linear.value).first_point, Vector3{});
  EXPECT_DOUBLE_EQ(std::get<DimensionLinear>(linear.value).rotation, M_PI / 2.0);
}

// Every group of every kind at once, each point and value of its own, so a
// point or value read into a neighbouring field of the kind shows.
TEST(ReaderEntityDimension, EveryGroupLandsInItsFieldForEachKind) {
  // Pi divided by 180, to turn the file's degrees into the radians that the entity stores.
  constexpr double kDegree = 0.017453292519943295;
  const Vector3 p10{1, 2, 3}, p11{4, 5, 6}, p12{7, 8, 9}, p13{10, 11, 12}, p14{13, 14, 15}, p15{16, 17, 18},
      p16{19, 20, 21};
  for (int type = 0; type <= 6; ++type) {
    SCOPED_TRACE(type);
    // Bit 128 marks a text position set by the user and 64 the X type of an ordinate. Type 4 thus
    // becomes 132 and type 6 becomes 198; neither bit disturbs the kind in the low bits.
    const int flags = type | 128 | (type == 6 ? 64 : 0);
    PairSource source({{1, "T<>"},   {2, "*D7"},   {3, "ISO"},   {8, "Dims"},  {62, "3"},   {370, "18"},
                       {70, std::to_string(flags)}, {10, "1"},   {20, "2"},    {30, "3"},   {11, "4"},
                       {21, "5"},    {31, "6"},    {12, "7"},    {22, "8"},    {32, "9"},   {13, "10"},
                       {23, "11"},   {33, "12"},   {14, "13"},   {24, "14"},   {34, "15"},  {15, "16"},
                       {25, "17"},   {35, "18"},   {16, "19"},   {26, "20"},   {36, "21"},  {210, "0"},
                       {220, "1"},   {230, "0"},   {40, "2.5"},  {41, "1.25"}, {42, "9.5"}, {50, "30"},
                       {51, "45"},   {52, "60"},   {53, "90"},   {71, "7"},    {72, "2"}});
    const Dimension d = read_ok(read_dimension_entity(source.stream()));
    EXPECT_EQ(d.common().layer.view(), "Dims");
    EXPECT_EQ(d.common().color, CadColor::index(3));
    EXPECT_EQ(d.common().line_weight, LineWeight::of(18));
    const DimensionData& data = d.data();
    EXPECT_EQ(data.text, "T<>");
    EXPECT_EQ(data.block_name, "*D7");
    EXPECT_EQ(data.style_name, "ISO");
    EXPECT_EQ(data.text_middle_point, p11);
    EXPECT_EQ(data.insertion_point, p12);
    EXPECT_EQ(data.normal, (Vector3{0, 1, 0}));
    EXPECT_DOUBLE_EQ(data.text_rotation, 90 * kDegree);
    EXPECT_DOUBLE_EQ(data.horizontal_direction, 45 * kDegree);
    // The ordinate kind computes its measurement from its points, so the 9.5 of group 42 is
    // expected for the other six only.
    if (type != 6) {
      EXPECT_EQ(data.measurement, 9.5);
    }
    EXPECT_EQ(data.line_spacing_factor, 1.25);
    EXPECT_EQ(data.line_spacing_style, 2);
    EXPECT_TRUE(data.user_text_position);
    EXPECT_EQ(data.attachment_point, 7);
    // Type 4 is the exception because a radius uses group 10 as its centre.
    EXPECT_EQ(data.definition_point, type == 4 ? Vector3{} : p10);
    // The pairs are the same for every kind, but the point groups change their meaning. Group 10
    // alone becomes the dimension line point, the end of the second line, the far chord point, the
    // centre, the arc point or the ordinate's origin, so every kind has to be checked against its
    // own mapping.
    switch (type) {
      case 0: {
        const auto& k = std::get<DimensionLinear>(d.value);
        EXPECT_EQ(k.first_point, p13);
        EXPECT_EQ(k.second_point, p14);
        EXPECT_EQ(k.dimension_line_point, p10);
        EXPECT_DOUBLE_EQ(k.rotation, 30 * kDegree);
        EXPECT_DOUBLE_EQ(k.oblique_angle, 60 * kDegree);
        break;
      }
      case 1: {
        const auto& k = std::get<DimensionAligned>(d.value);
        EXPECT_EQ(k.first_point, p13);
        EXPECT_EQ(k.second_point, p14);
        EXPECT_EQ(k.dimension_line_point, p10);
        EXPECT_DOUBLE_EQ(k.oblique_angle, 60 * kDegree);
        break;
      }
      case 2: {
        const auto& k = std::get<DimensionAngular2Line>(d.value);
        EXPECT_EQ(k.arc_point, p16);
        // The first line runs from 13 to 14 and the second from 15 to 10; group 16 supplies the
        // arc point.
        EXPECT_EQ(k.first_line_start, p13);
        EXPECT_EQ(k.first_line_end, p14);
        EXPECT_EQ(k.second_line_start, p15);
        EXPECT_EQ(k.second_line_end, p10);
        break;
      }
      case 3: {
        const auto& k = std::get<DimensionDiameter>(d.value);
        EXPECT_EQ(k.far_chord_point, p10);
        EXPECT_EQ(k.chord_point, p15);
        // Stays 0 although the input gives 2.5 in group 40.
        EXPECT_EQ(k.leader_length, 0.0);
        break;
      }
      case 4: {
        const auto& k = std::get<DimensionRadius>(d.value);
        EXPECT_EQ(k.chord_point, p15);
        EXPECT_EQ(k.center, p10);
        EXPECT_EQ(k.leader_length, 2.5);
        break;
      }
      case 5: {
        const auto& k = std::get<DimensionAngular3Point>(d.value);
        EXPECT_EQ(k.arc_point, p10);
        EXPECT_EQ(k.first_point, p13);
        EXPECT_EQ(k.second_point, p14);
        // Group 15 is the vertex of the angle here, where a radius or a diameter takes it as the
        // chord point.
        EXPECT_EQ(k.vertex, p15);
        break;
      }
      case 6: {
        const auto& k = std::get<DimensionOrdinate>(d.value);
        EXPECT_EQ(k.origin, p10);
        EXPECT_EQ(k.feature_point, p13);
        EXPECT_EQ(k.leader_end, p14);
        EXPECT_TRUE(k.x_type);
        break;
      }
      default: break;
    }
  }
}

TEST(ReaderEntityDimension, SharedFields) {
  // The attachment 10 is one past the last valid value and becomes 5, and the unreadable 72 leaves
  // the line spacing style at 1. The true colour again overrides the index given before it.
  PairSource source({{62, "1"}, {420, "255"}, {71, "10"}, {72, "x"}, {1, "<> mm"}, {2, "*D3"}, {10, "2"}, {20, "3"}});
  const Dimension dimension = read_ok(read_dimension_entity(source.stream()));
  EXPECT_EQ(dimension.common().color, CadColor::rgb(0, 0, 255));
  EXPECT_EQ(dimension.data().attachment_point, 5);
  EXPECT_EQ(dimension.data().line_spacing_style, 1);
  EXPECT_EQ(dimension.data().line_spacing_factor, 1.0);
  EXPECT_EQ(dimension.data().text, "<> mm");
  EXPECT_EQ(dimension.data().block_name, "*D3");
  EXPECT_EQ(dimension.data().definition_point, (Vector3{2.0, 3.0, 0.0}));
  EXPECT_EQ(dimension.common().layer.view(), "0");
  PairSource index({{62, "1"}, {71, "0"}});
  const Dimension plain = read_ok(read_dimension_entity(index.stream()));
  EXPECT_EQ(plain.common().color, CadColor::index(1));
  // 0 lies below the valid range of 1 to 9, so it gets the same fallback of 5.
  EXPECT_EQ(plain.data().attachment_point, 5);
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

TEST(ReaderEntityModeler, SatLinesAndContinuations) {
  // Each group 1 starts a new line of SAT text, and every line ends with a newline.
  reader_test::PairSource lines({{1, "abc"}, {1, "def"}, {70, "2"}});
  EXPECT_EQ(reader_test::read_ok(read_modeler_geometry(lines.stream())).sat_text, "abc\ndef\n");
  // A group 3 continues the line opened by the last group 1, so "ab" and "cd" join. The leading
  // "xy" has no line to continue and becomes a line of its own. A history handle of 0 counts as
  // none.
  reader_test::PairSource continued({{3, "xy"}, {1, "ab"}, {3, "cd"}, {70, "2"}, {350, "0"}});
  const ModelerGeometryData data = reader_test::read_ok(read_modeler_geometry(continued.stream()));
  EXPECT_EQ(data.sat_text, "xy\nabcd\n");
  EXPECT_FALSE(data.history_handle);
  reader_test::PairSource history({{350, "1F"}, {2, "{GUID}"}});
  const ModelerGeometryData with_history = reader_test::read_ok(read_modeler_geometry(history.stream()));
  // A nonzero 350 is kept, and the record is valid even without any SAT text.
  EXPECT_EQ(with_history.history_handle, std::optional<std::uint64_t>(0x1F));
  EXPECT_EQ(with_history.group_2_text, "{GUID}");
  EXPECT_TRUE(with_history.sat_text.empty());
}

TEST(ReaderEntityModeler, RegionKeepsTheSatTextCutAtItsEnd) {
  // The text is cut at the End-of-ACIS-data line; that line and "trailing" after it are dropped.
  // Reading of the record continues all the same, so the layer behind them still counts.
  reader_test::PairSource source({{70, "2"}, {1, "400 0 1 0"}, {1, "End-of-ACIS-data"}, {1, "trailing"}, {8, "Solids"}});
  const Solid3D region = reader_test::read_ok(read_region_or_body_entity(source.stream()));
  EXPECT_EQ(region.acis.sat_text, "400 0 1 0\n");
  EXPECT_EQ(region.common.layer.view(), "Solids");
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

TEST(ReaderEntityMesh, SectionsFollowTheCountGroups) {
  // The count groups open sections. The 10 point ahead of 92 is not a vertex, and the second 91
  // does not change the level of 2. Within the vertices, (5,5) lacks a 30 and is dropped, while
  // the unreadable Z of the last one becomes 0. The face list has 9 values: a count of 3 with
  // three indices, then a count of 4 with four.
  reader_test::PairSource source({{8, "Meshes"}, {62, "3"}, {370, "25"}, {10, "9"}, {20, "9"}, {30, "9"}, {71, "3"}, {72, "0"}, {91, "2"},
                                  {92, "3"}, {91, "7"}, {10, "5"}, {20, "5"}, {10, "0"}, {20, "0"}, {30, "0"},
                                  {10, "1"}, {20, "0"}, {30, "x"},
                                  {93, "9"}, {90, "3"}, {90, "0"}, {90, "1"}, {90, "2"}, {90, "4"}, {90, "0"},
                                  {90, "1"}, {90, "2"}, {90, "3"},
                                  {94, "2"}, {90, "0"}, {90, "1"}, {90, "1"}, {90, "2"}, {90, "2"},
                                  {95, "3"}, {140, "0.0"}, {140, "1.5"}, {140, "2.5"}});
  const Mesh mesh = reader_test::read_ok(read_mesh_entity(source.stream()));
  EXPECT_EQ(mesh.common.layer.view(), "Meshes");
  EXPECT_EQ(mesh.common.color, CadColor::index(3));
  EXPECT_EQ(mesh.common.line_weight, LineWeight::of(25));
  EXPECT_EQ(mesh.version, 3);
  EXPECT_FALSE(mesh.blend_crease);
  EXPECT_EQ(mesh.subdivision_level, 2);
  EXPECT_EQ(mesh.vertices, (std::vector<Vector3>{{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}}));
  ASSERT_EQ(mesh.faces.size(), 2u);
  EXPECT_EQ(mesh.faces[0].indices, (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_EQ(mesh.faces[1].indices, (std::vector<std::uint64_t>{0, 1, 2, 3}));
  // The five edge values form the pairs (0,1) and (1,2); the odd one left over makes no edge.
  ASSERT_EQ(mesh.edges.size(), 2u);
  EXPECT_EQ(mesh.edges[1].start, 1u);
  EXPECT_EQ(mesh.edges[1].end, 2u);
  // Creases belong to the edges by position. 0.0 means no crease, 1.5 goes to the second edge and
  // 2.5 has no third edge to go to.
  EXPECT_FALSE(mesh.edges[0].crease);
  EXPECT_EQ(mesh.edges[1].crease, std::optional<double>(1.5));
}

TEST(ReaderEntityMesh, FaceWithoutACountTakesTheRest) {
  // The list opens with a face count of 0, and no face results even though 5 and 6 follow.
  reader_test::PairSource source({{93, "1"}, {90, "0"}, {90, "5"}, {90, "6"}});
  EXPECT_TRUE(reader_test::read_ok(read_mesh_entity(source.stream())).faces.empty());
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

TEST(ReaderEntityArcDimension, MarkersGiveTheGroupsTheirMeaning) {
  // Codes 40, 70 and 71 mean different things under the two markers. Under AcDbDimension the 40 is
  // not an arc angle, 70 holds the flags and 71 the attachment. Under AcDbArcDimension they are
  // the arc start, the partial flag and the leader flag. The unreadable 42 and 44 leave the
  // measurement at 0 and the spacing factor at 1.
  reader_test::PairSource source({{100, "AcDbDimension"}, {40, "9"}, {1, "<>"}, {42, "text"}, {44, "x"},
                                  {70, "160"}, {71, "0"}, {100, "AcDbArcDimension"}, {40, "0.5"}, {41, "2.5"},
                                  {70, "1"}, {71, "1"}, {15, "3"}, {25, "4"}, {10, "1"}, {20, "2"}, {230, "-1"}});
  const Dimension dimension =
      reader_test::read_ok(read_arc_or_radial_dimension(source.stream(), "Arc_Dimension"));
  ASSERT_EQ(dimension.kind(), Dimension::Kind::Arc);
  const ArcDimension& arc = std::get<ArcDimension>(dimension.value);
  EXPECT_EQ(arc.arc_start, 0.5);
  EXPECT_EQ(arc.arc_end, 2.5);
  EXPECT_TRUE(arc.is_partial);
  EXPECT_TRUE(arc.has_leader);
  EXPECT_EQ(arc.arc_center, (Vector3{3.0, 4.0, 0.0}));
  EXPECT_EQ(arc.arc_point, (Vector3{1.0, 2.0, 0.0}));
  EXPECT_EQ(arc.data.text, "<>");
  EXPECT_EQ(arc.data.measurement, 0.0);
  EXPECT_EQ(arc.data.line_spacing_factor, 1.0);
  // 160 is 128 + 32, and bit 128 is the user text position. The DWG flags express the same fact
  // the other way round, with their lowest bit clear.
  EXPECT_TRUE(arc.data.user_text_position);
  EXPECT_EQ(arc.data.dwg_flags & 1, 0);
  EXPECT_EQ(arc.data.attachment_point, 5);
  // A 230 on its own is enough to set the normal's Z; X and Y remain 0.
  EXPECT_EQ(arc.data.normal, (Vector3{0.0, 0.0, -1.0}));
  EXPECT_EQ(arc.data.dimension_type, 8);
}

// Every ARC_DIMENSION group at once under its marker, each point and value of
// its own, so a point or value read into a neighbouring field shows.
TEST(ReaderEntityArcDimension, EveryGroupLandsInItsField) {
  reader_test::PairSource source(
      {{2, "*D4"},   {3, "ISO"},   {8, "Dims"},  {10, "1"},   {20, "2"},   {30, "3"},   {11, "4"},
       {21, "5"},    {31, "6"},    {13, "7"},    {23, "8"},   {33, "9"},   {14, "10"},  {24, "11"},
       {34, "12"},   {15, "13"},   {25, "14"},   {35, "15"},  {16, "16"},  {26, "17"},  {36, "18"},
       {17, "19"},   {27, "20"},   {37, "21"},   {210, "0.25"}, {220, "0.5"}, {230, "0.75"}, {100, "AcDbDimension"},
       {1, "<> mm"}, {42, "9.5"},  {44, "1.25"}, {53, "30"},  {70, "0"},   {71, "7"},   {72, "2"},
       {100, "AcDbArcDimension"},  {40, "0.5"},  {41, "2.5"}, {70, "1"},   {71, "0"}});
  const Dimension dimension = reader_test::read_ok(read_arc_or_radial_dimension(source.stream(), "ARC_DIMENSION"));
  ASSERT_EQ(dimension.kind(), Dimension::Kind::Arc);
  const ArcDimension& arc = std::get<ArcDimension>(dimension.value);
  EXPECT_EQ(arc.common.layer.view(), "Dims");
  EXPECT_EQ(arc.data.block_name, "*D4");
  EXPECT_EQ(arc.data.style_name, "ISO");
  EXPECT_EQ(arc.data.text, "<> mm");
  EXPECT_EQ(arc.data.definition_point, (Vector3{1, 2, 3}));
  // Group 10 fills two fields, the shared definition point and the arc point, so both must show
  // the same value.
  EXPECT_EQ(arc.arc_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(arc.data.text_middle_point, (Vector3{4, 5, 6}));
  EXPECT_EQ(arc.first_point, (Vector3{7, 8, 9}));
  EXPECT_EQ(arc.second_point, (Vector3{10, 11, 12}));
  EXPECT_EQ(arc.arc_center, (Vector3{13, 14, 15}));
  EXPECT_EQ(arc.leader_point1, (Vector3{16, 17, 18}));
  EXPECT_EQ(arc.leader_point2, (Vector3{19, 20, 21}));
  EXPECT_EQ(arc.data.normal, (Vector3{0.25, 0.5, 0.75})) << "each component stands alone, none at its default";
  EXPECT_EQ(arc.data.measurement, 9.5);
  EXPECT_EQ(arc.data.line_spacing_factor, 1.25);
  EXPECT_DOUBLE_EQ(arc.data.text_rotation, 30 * 0.017453292519943295);
  // The 70 of 0 under AcDbDimension decides this, not the 1 given later, which makes the arc
  // partial.
  EXPECT_FALSE(arc.data.user_text_position);
  EXPECT_EQ(arc.data.attachment_point, 7);
  EXPECT_EQ(arc.data.line_spacing_style, 2);
  EXPECT_EQ(arc.arc_start, 0.5);
  EXPECT_EQ(arc.arc_end, 2.5);
  EXPECT_TRUE(arc.is_partial);
  EXPECT_FALSE(arc.has_leader);
}

TEST(ReaderEntityArcDimension, LargeRadial) {
  // Here 40 is the leader length, and the 41 value of 3 does not reach the jog angle, which stays
  // 0. Groups 13, 14 and 15 are the override centre, the jog point and the chord point.
  reader_test::PairSource source({{100, "AcDbRadialDimensionLarge"}, {40, "0.75"}, {41, "3"}, {13, "1"},
                                  {23, "1"}, {14, "2"}, {24, "2"}, {15, "3"}, {25, "3"}});
  const Dimension dimension =
      reader_test::read_ok(read_arc_or_radial_dimension(source.stream(), "LARGE_RADIAL_DIMENSION"));
  ASSERT_EQ(dimension.kind(), Dimension::Kind::LargeRadial);
  const LargeRadialDimension& radial = std::get<LargeRadialDimension>(dimension.value);
  EXPECT_EQ(radial.leader_length, 0.75);
  EXPECT_EQ(radial.jog_angle, 0.0);
  EXPECT_EQ(radial.override_center, (Vector3{1.0, 1.0, 0.0}));
  EXPECT_EQ(radial.jog_point, (Vector3{2.0, 2.0, 0.0}));
  EXPECT_EQ(radial.chord_point, (Vector3{3.0, 3.0, 0.0}));
  EXPECT_EQ(radial.data.dimension_type, 9);
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

TEST(ReaderEntityViews, DrawingViewBorder) {
  // The first point lies ahead of the marker and is ignored, and the third one after it finds both
  // corners taken. The 40 values go by position: scale, rotation, then X and Y of the reference
  // point; the fifth is dropped. After the marker a group 8 is no longer the layer, so the default
  // "0" stays.
  reader_test::PairSource source({{10, "7"}, {20, "7"}, {100, "AcDbViewBorder"}, {10, "1"}, {20, "2"}, {10, "3"},
                                  {20, "4"}, {10, "5"}, {20, "6"}, {40, "2"}, {40, "3"}, {40, "4"}, {40, "5"},
                                  {40, "6"}, {330, "zz"}, {340, "2A"}, {8, "Dropped"}});
  const DrawingView view = reader_test::read_ok(read_drawingview_entity(source.stream()));
  EXPECT_EQ(view.border_min, (Point2d{1.0, 2.0}));
  EXPECT_EQ(view.border_max, (Point2d{3.0, 4.0}));
  EXPECT_EQ(view.view_scale, 2.0);
  EXPECT_EQ(view.reference_point, (Point2d{4.0, 5.0}));
  EXPECT_EQ(view.handle_330, 0u);
  EXPECT_EQ(view.handle_340, 0x2Au);
  EXPECT_EQ(view.common.layer.view(), "0");

  // An empty border section leaves the scale at 1, not 0.
  reader_test::PairSource bare({{100, "AcDbViewBorder"}});
  EXPECT_EQ(reader_test::read_ok(read_drawingview_entity(bare.stream())).view_scale, 1.0);
}

// The view border's and the section line's values, each of its own, so a
// value read into a neighbouring field shows.
TEST(ReaderEntityViews, EveryViewValueLandsInItsField) {
  reader_test::PairSource border({{100, "AcDbViewBorder"}, {40, "2"}, {40, "3"}, {40, "4"}, {40, "5"},
                                  {70, "6"}, {330, "1B"}, {340, "2C"}});
  const DrawingView view = reader_test::read_ok(read_drawingview_entity(border.stream()));
  EXPECT_EQ(view.view_scale, 2.0);
  EXPECT_EQ(view.rotation, 3.0);
  EXPECT_EQ(view.reference_point, (Point2d{4.0, 5.0}));
  EXPECT_EQ(view.flags, 6);
  EXPECT_EQ(view.handle_330, 0x1Bu);
  EXPECT_EQ(view.handle_340, 0x2Cu);

  // Repeated codes are told apart by order and marker. Under AcDbViewSymbol the two 70 values are
  // the two symbol flags, while under AcDbSectionSymbol a 70 is the section flag. The three 90
  // values are two integers followed by the vertex count.
  reader_test::PairSource section({{100, "AcDbViewSymbol"}, {330, "3D"}, {340, "4E"}, {40, "2.5"}, {70, "1"},
                                   {70, "2"}, {100, "AcDbSectionSymbol"}, {90, "7"}, {90, "8"}, {90, "9"},
                                   {70, "3"}});
  const SectionLine line = reader_test::read_ok(read_sectionline_entity(section.stream()));
  EXPECT_EQ(line.view_handle, 0x3Du);
  EXPECT_EQ(line.style_handle, 0x4Eu);
  EXPECT_EQ(line.symbol_scale, 2.5);
  EXPECT_EQ(line.symbol_flags_1, 1);
  EXPECT_EQ(line.symbol_flags_2, 2);
  EXPECT_EQ(line.int_value_1, 7);
  EXPECT_EQ(line.int_value_2, 8);
  EXPECT_EQ(line.vertex_count, 9);
  EXPECT_EQ(line.section_flags, 3);
}

TEST(ReaderEntityViews, SectionLineEntries) {
  // A group 10 opens an entry, so the 20 and the label "lost" ahead of the first one are dropped.
  // A label does not close its entry: the 0.25 that follows "B" still belongs to the second
  // vertex.
  reader_test::PairSource source({{8, "Sections"}, {100, "AcDbViewSymbol"}, {40, "x"}, {70, "1"}, {70, "2"},
                                  {100, "AcDbSectionSymbol"}, {20, "9"}, {1, "lost"}, {90, "1"}, {90, "2"},
                                  {90, "5000000"}, {10, "1"}, {20, "2"}, {21, "0.5"}, {1, ""}, {10, "3"},
                                  {20, "4"}, {1, "B"}, {21, "0.25"}, {8, "Dropped"}});
  const SectionLine line = reader_test::read_ok(read_sectionline_entity(source.stream()));
  EXPECT_EQ(line.common.layer.view(), "Sections");
  EXPECT_EQ(line.symbol_scale, 1.0);
  EXPECT_EQ(line.symbol_flags_2, 2);
  // The count is stored as the file gives it, although only two entries follow.
  EXPECT_EQ(line.vertex_count, 5000000);
  ASSERT_EQ(line.vertices.size(), 2u);
  EXPECT_LT(line.vertices.capacity(), 1000u);  // the file's count reserves nothing
  // The first entry's label is empty, so the line takes its label from the second.
  EXPECT_EQ(line.label, "B");
  // Start and end are the X and Y of the first and last entries, and the offsets below are the Y
  // values of the same two.
  EXPECT_EQ(line.start_point, (Point2d{1.0, 2.0}));
  EXPECT_EQ(line.end_point, (Point2d{3.0, 4.0}));
  EXPECT_EQ(line.start_offset_y, 0.5);
  EXPECT_EQ(line.end_offset_y, 0.25);
}

TEST(ReaderEntityViews, SectionLineEntryFields) {
  // One entry with every field given: 10, 20, 30 for the position, 40 for its value, 11, 21, 31
  // for the offset, 280 for the flag and 1 for the label.
  reader_test::PairSource source({{100, "AcDbSectionSymbol"}, {10, "1"}, {20, "2"}, {30, "3"}, {40, "4.5"},
                                  {11, "5"}, {21, "6"}, {31, "7"}, {280, "3"}, {1, "A"}});
  const SectionLine line = reader_test::read_ok(read_sectionline_entity(source.stream()));
  ASSERT_EQ(line.vertices.size(), 1u);
  const SectionLineVertex& vertex = line.vertices[0];
  EXPECT_EQ(vertex.position, (Vector3{1.0, 2.0, 3.0}));
  EXPECT_EQ(vertex.vertex_value, 4.5);
  EXPECT_EQ(vertex.offset, (Vector3{5.0, 6.0, 7.0}));
  EXPECT_EQ(vertex.vertex_flag, 3);
  EXPECT_EQ(vertex.label, "A");
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

TEST(ReaderEntityModeler, SolidKeepsItsGuidAndHistory) {
  reader_test::PairSource source({{2, "{0A}"}, {350, "2F"}, {70, "2"}, {1, "a"}, {3, "b"}, {0, "ENDSEC"}});
  const Solid3D solid = reader_test::read_ok(read_solid3d_entity(source.stream()));
  EXPECT_EQ(solid.modeler_id, "{0A}");
  EXPECT_EQ(solid.history_handle, std::optional<std::uint64_t>(0x2F));
  EXPECT_EQ(solid.acis.sat_text, "ab\n");
  // The 2 in group 70 is not taken over as the ACIS version.
  EXPECT_EQ(solid.acis.version, 1);
  // The reader stops at the next group 0 without consuming it, so whoever reads the stream
  // afterwards still finds the start of the next record.
  EXPECT_EQ(source.next()->text, "ENDSEC");
}

}  // namespace
}  // namespace kestrand
