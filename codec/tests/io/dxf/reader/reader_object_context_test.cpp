// Object context data (read by subclass marker and code in a fixed order) and
// the generic kept objects.
#include <gtest/gtest.h>

#include <cmath>

#include "object_round_trip_support.h"
#include "reader_object_test_support.h"

namespace kestrand {
namespace {

using testing::object_at;
using testing::read_objects;

// Feeds short DXF texts, alternating group code lines and value lines, to read_objects and checks
// the typed objects that come back, which object_at finds by handle. Context data objects hold a
// variant payload, and payload_of picks the expected alternative out of it and returns a reference
// into the run, so the run has to stay in a named local while the payload is in use. Every test
// builds its own input and shares no state with the others. The tests at the end bypass the text
// and call the entity routines directly on local vectors and flags, where the order of calls
// matters.
template <typename T>
const T& payload_of(const testing::ObjectReadRun& run, std::uint64_t handle) {
  const ObjectContextData* data = object_at<ObjectContextData>(run, handle);
  EXPECT_NE(data, nullptr);
  // std::get throws std::bad_variant_access when the payload holds another alternative, so a class
  // name that yields the wrong payload type fails the test here instead of reading wrong fields.
  return std::get<T>(data->payload);
}

// Packs the header edge cases into one object: a zero handle before the real one, a reactor group,
// a foreign brace group and two owner candidates. The class fields then follow under three
// subclass markers.
TEST(ReaderObjectContext, CommonPartAndScaleMap) {
  const auto run = read_objects(
      "0\nACDB_BLKREFOBJECTCONTEXTDATA_CLASS\n5\n0\n5\n2A\n102\n{ACAD_REACTORS\n330\n1\n102\n}\n"
      "102\n{OTHER\n330\n9\n102\n}\n330\n3\n330\n4\n100\nAcDbObjectContextData\n70\n4\n290\n1\n"
      "100\nAcDbAnnotScaleObjectContextData\n340\n1F\n100\nAcDbBlkRefObjectContextData\n50\n90\n10\n1\n20\n2\n30\n3\n"
      "41\n2\n42\n3\n43\n4\n5\n3B\n");
  const ObjectContextData* data = object_at<ObjectContextData>(run, 0x2A);
  ASSERT_NE(data, nullptr) << "a 5 after the first non-zero one is no handle";
  EXPECT_EQ(object_at<ObjectContextData>(run, 0x3B), nullptr);
  // The 330 of 9 sits inside the {OTHER group and must end up neither among the reactors nor as
  // the owner; the braces decide what a 330 means.
  EXPECT_EQ(data->common.reactors, (std::vector<std::uint64_t>{1}));
  // Outside the brace groups the first 330 is the owner. The 330 of 4 right after it does not
  // replace the 3.
  EXPECT_EQ(data->common.owner, 3u);
  EXPECT_EQ(data->version, 4);
  EXPECT_TRUE(data->default_flag);
  EXPECT_EQ(data->scale, 0x1Fu);
  const BlockRefContext& block = std::get<BlockRefContext>(data->payload);
  // A block reference's rotation stays in degrees as written, unlike the attribute rotation
  // further down, which is converted to radians.
  EXPECT_EQ(block.rotation, 90.0);
  EXPECT_EQ(block.insertion, (Vector3{1, 2, 3}));
  EXPECT_EQ(block.scale_factors, (Vector3{2, 3, 4}));
  // Reading the scale also fills a document-wide map from the object's handle to its scale handle,
  // here 0x2A to 0x1F, so both places have to agree.
  EXPECT_EQ(run.document.handle_links_a.at(0x2A), 0x1Fu);
}

// Codes 10 and 11 swap roles with the marker above them. Under AcDbAnnotScaleObjectContextData the
// 10 is the direction and the 11 the insertion; under AcDbMTextObjectContextData it is the other
// way round. The two texts use the same x values, 1 and 7, so a mix-up shows at once.
TEST(ReaderObjectContext, MTextLocationDependsOnItsSubclass) {
  const auto annot = read_objects(
      "0\nACDB_MTEXTOBJECTCONTEXTDATA_CLASS\n5\n1\n100\nAcDbAnnotScaleObjectContextData\n70\n5\n10\n1\n20\n0\n30\n0\n"
      "11\n7\n21\n8\n30\n0\n71\n2\n72\n3\n73\n0\n46\n1.5\n46\n2.5\n");
  const MTextContext& a = payload_of<MTextContext>(annot, 1);
  EXPECT_EQ(a.attachment, 5);
  EXPECT_EQ(a.insertion.x, 7.0);
  EXPECT_EQ(a.direction.x, 1.0);
  ASSERT_TRUE(a.columns.has_value());
  // Group 72 announces three heights but the text has two 46 pairs. The list takes its length from
  // the count, and the absent third height reads as 0.0.
  EXPECT_EQ(a.columns->heights, (std::vector<double>{1.5, 2.5, 0.0}));

  const auto own = read_objects(
      "0\nACDB_MTEXTOBJECTCONTEXTDATA_CLASS\n5\n1\n100\nAcDbMTextObjectContextData\n70\n5\n10\n1\n20\n0\n30\n0\n"
      "11\n7\n21\n8\n31\n0\n");
  const MTextContext& b = payload_of<MTextContext>(own, 1);
  EXPECT_EQ(b.insertion.x, 1.0);
  EXPECT_EQ(b.direction.x, 7.0);
  // Without a group 71 there is no column data at all, which is kept apart from a column record
  // full of zeros.
  EXPECT_FALSE(b.columns.has_value());
}

// The 70, 50 and 10 are codes a text context does use, but they stand under the annotation scale
// marker. They must be passed over, leaving the defaults of 0, rather than be picked up by code
// alone.
TEST(ReaderObjectContext, ClassFieldsOnlyUnderTheirOwnSubclass) {
  const auto run = read_objects(
      "0\nACDB_TEXTOBJECTCONTEXTDATA_CLASS\n5\n1\n100\nAcDbAnnotScaleObjectContextData\n70\n2\n50\n90\n10\n5\n");
  const TextContext& text = payload_of<TextContext>(run, 1);
  EXPECT_EQ(text.horizontal_mode, 0);
  EXPECT_EQ(text.rotation, 0.0);
  EXPECT_EQ(text.insertion.x, 0.0);
}

TEST(ReaderObjectContext, LeaderVerticesAndAttributeRotation) {
  const auto leader = read_objects(
      "0\nACDB_LEADEROBJECTCONTEXTDATA_CLASS\n5\n1\n100\nAcDbLeaderObjectContextData\n70\n3\n10\n1\n20\n2\n30\n3\n"
      "10\n4\n20\n5\n30\n6\n11\n7\n21\n8\n31\n9\n290\n1\n12\n10\n22\n11\n32\n12\n13\n13\n23\n14\n33\n15\n");
  const LeaderContext& l = payload_of<LeaderContext>(leader, 1);
  // Group 70 is the vertex count. It says 3 while two points follow, so the third vertex is filled
  // with zeros and the 11 that comes next is not taken for a vertex.
  EXPECT_EQ(l.vertices, (std::vector<Vector3>{{1, 2, 3}, {4, 5, 6}, {0, 0, 0}}));
  EXPECT_EQ(l.point_11, (Vector3{7, 8, 9}));
  EXPECT_TRUE(l.flag_290);
  EXPECT_EQ(l.point_12, (Vector3{10, 11, 12}));
  EXPECT_EQ(l.point_13, (Vector3{13, 14, 15}));
  // No points follow the count, so the size of the list depends on the count alone and a huge
  // value would otherwise turn straight into a huge allocation.
  const auto many = read_objects(
      "0\nACDB_LEADEROBJECTCONTEXTDATA_CLASS\n5\n3\n100\nAcDbLeaderObjectContextData\n70\n2000000\n");
  EXPECT_EQ(payload_of<LeaderContext>(many, 3).vertices.size(), 100000u) << "a count past 100,000 reads 100,000";

  // The attribute text nests a second context inside the first. The 290 of 1 under
  // AcDbMTextAttributeObjectContextData announces it, and the markers AcDbObjectContextData and
  // AcDbAnnotScaleObjectContextData then appear a second time, now for the embedded MTEXT.
  const auto attribute = read_objects(
      "0\nACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS\n5\n2\n100\nAcDbObjectContextData\n70\n3\n290\n0\n"
      "100\nAcDbAnnotScaleObjectContextData\n340\n5\n100\nAcDbTextObjectContextData\n70\n1\n50\n90\n"
      "10\n1\n20\n2\n11\n3\n21\n4\n"
      "100\nAcDbMTextAttributeObjectContextData\n290\n1\n100\nAcDbObjectContextData\n70\n6\n290\n1\n"
      "100\nAcDbAnnotScaleObjectContextData\n340\n7\n70\n4\n10\n0\n20\n1\n30\n0\n11\n5\n21\n6\n31\n7\n");
  const ObjectContextData* data = object_at<ObjectContextData>(attribute, 2);
  // The outer version must stay 3. The later 70 of 6 belongs to the embedded context, although it
  // stands under a marker of the same name.
  EXPECT_EQ(data->version, 3);
  const MTextAttributeContext& a = std::get<MTextAttributeContext>(data->payload);
  // This class converts its group 50 from degrees to radians: 90 becomes pi / 2.
  EXPECT_DOUBLE_EQ(a.rotation, M_PI / 2);
  EXPECT_EQ(a.value_70, 1);
  EXPECT_EQ(a.insertion, (Point2Value{1, 2}));
  EXPECT_EQ(a.alignment, (Point2Value{3, 4}));
  ASSERT_TRUE(a.embedded.has_value());
  EXPECT_EQ(a.embedded->version, 6);
  EXPECT_TRUE(a.embedded->default_flag);
  EXPECT_EQ(a.embedded->scale, 7u);
  EXPECT_EQ(a.embedded->mtext.attachment, 4);
  // The embedded MTEXT is read under the annotation scale marker, so its 10 is the direction and
  // its 11 the insertion, as in the test of the two MTEXT subclasses above.
  EXPECT_EQ(a.embedded->mtext.direction, (Vector3{0, 1, 0}));
  EXPECT_EQ(a.embedded->mtext.insertion, (Vector3{5, 6, 7}));
}

// The input stops after the common part and holds no leader data, so the values checked here can
// come only from the starting state of the record.
TEST(ReaderObjectContext, MLeaderContextStartsAsANewMultiLeader) {
  const auto run = read_objects(
      "0\nACDB_MLEADEROBJECTCONTEXTDATA_CLASS\n5\n1\n100\nAcDbObjectContextData\n70\n3\n290\n1\n");
  const MLeaderContextRecord& record = payload_of<MLeaderContextRecord>(run, 1);
  // Two attachments are compared with a fresh multileader, so they follow a change of its
  // defaults. The others are pinned as literals and would need an edit here.
  const MultiLeaderContext fresh = new_multileader().context;
  EXPECT_EQ(record.context.text_left_attachment, 2);
  EXPECT_EQ(record.context.text_right_attachment, fresh.text_right_attachment);
  EXPECT_EQ(record.context.text_attachment, fresh.text_attachment);
  EXPECT_EQ(record.context.flow_direction, 1);
  EXPECT_TRUE(record.context.word_break);

  // Another class files a CONTEXT_DATA pair like any other: the fields after it stay its own.
  const auto text = read_objects(
      "0\nACDB_TEXTOBJECTCONTEXTDATA_CLASS\n5\n2\n100\nAcDbTextObjectContextData\n300\nCONTEXT_DATA{\n"
      "70\n2\n50\n45\n10\n5\n20\n6\n11\n7\n21\n8\n");
  const TextContext& t = payload_of<TextContext>(text, 2);
  EXPECT_EQ(t.horizontal_mode, 2);
  EXPECT_EQ(t.rotation, 45.0);
  EXPECT_EQ(t.insertion.x, 5.0);
  EXPECT_EQ(t.insertion.y, 6.0);
  // The rotation of 45 above stays in degrees, and the alignment comes from 11 and 21 as a 2D
  // point. Had the CONTEXT_DATA line opened a nested block, these fields would have kept their
  // defaults.
  EXPECT_EQ(t.alignment, (Point2Value{7, 8}));
}

// Each case puts its own point subclass behind the same block of common dimension fields. The
// common fields therefore have to come out equal for all five classes, while the two points depend
// on the class name and its marker.
TEST(ReaderObjectContext, DimensionFieldsInTheirFixedOrder) {
  struct Case {
    const char* type_name;
    const char* subclass_pairs;
    Vector3 first;
    Vector3 second;
  };
  // For the large radial class the points come from 12 and 13, and its 11 of 9 must not leak into
  // first_point. The other classes that read points take them from 11 and, where there is a second
  // one, 12. A point that a class does not have stays at zero.
  const Case cases[] = {
      {"ACDB_ALDIMOBJECTCONTEXTDATA_CLASS", "100\nAcDbAlignedDimensionObjectContextData\n11\n1\n21\n2\n31\n3\n",
       {1, 2, 3}, {}},
      {"ACDB_DMDIMOBJECTCONTEXTDATA_CLASS",
       "100\nAcDbDiametricDimensionObjectContextData\n11\n1\n21\n2\n31\n3\n12\n4\n22\n5\n32\n6\n", {1, 2, 3},
       {4, 5, 6}},
      {"ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS",
       "100\nAcDbRadialDimensionLargeObjectContextData\n11\n9\n12\n1\n22\n2\n32\n3\n13\n4\n23\n5\n33\n6\n",
       {1, 2, 3}, {4, 5, 6}},
      {"ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS",
       "100\nAcDbOrdinateDimensionObjectContextData\n11\n1\n21\n2\n31\n3\n12\n4\n22\n5\n32\n6\n", {1, 2, 3},
       {4, 5, 6}},
      // The points of another kind's subclass are not read.
      {"ACDB_RADIMOBJECTCONTEXTDATA_CLASS", "100\nAcDbAlignedDimensionObjectContextData\n11\n1\n21\n2\n31\n3\n",
       {}, {}},
  };
  for (const Case& c : cases) {
    // Within the dimension subclass 70 and 71 are plain flags, unlike the 70 of the common
    // subclass, which is the version. The block in group 2 is a handle in hexadecimal text, so 1F
    // becomes 0x1F.
    const auto run = read_objects(std::string("0\n") + c.type_name + "\n5\n1\n100\nAcDbDimensionObjectContextData\n" +
                                  "2\n1F\n293\n1\n10\n7\n20\n8\n294\n0\n140\n2.5\n298\n1\n291\n0\n70\n1\n"
                                  "292\n0\n71\n1\n280\n300\n295\n1\n296\n0\n297\n1\n" +
                                  c.subclass_pairs);
    const DimensionContext& d = payload_of<DimensionContext>(run, 1);
    EXPECT_EQ(d.block, 0x1Fu) << c.type_name;
    EXPECT_EQ(d.text_position.x, 7.0) << c.type_name;
    EXPECT_EQ(d.text_position.y, 8.0) << c.type_name;
    EXPECT_EQ(d.value_140, 2.5) << c.type_name;
    // Group 280 is cut to its low byte: 300 - 256 = 44.
    EXPECT_EQ(d.value_280, 44) << c.type_name;
    // The array follows the order in which the groups stand in the text: 293, 294, 298, 291, 70,
    // 292, 71, 295, 296, 297. A position in d.flags has no other link to its group code.
    const bool flags[] = {true, false, true, false, true, false, true, true, false, true};
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(d.flags[i], flags[i]) << c.type_name << " flag " << i;
    EXPECT_EQ(d.first_point, c.first) << c.type_name;
    EXPECT_EQ(d.second_point, c.second) << c.type_name;
  }
}

// The same code means different things as the read advances: 10 is in turn the base point, the
// arc's centre and the view point, while 90 is first the loop count and then a loop's flags. The
// values come out right only when they are consumed in this order.
TEST(ReaderObjectContext, HatchContextReadsInItsFixedOrder) {
  const auto run = read_objects(
      "0\nACDB_HATCHVIEWCONTEXTDATA_CLASS\n5\n1\n330\n3\n100\nAcDbHatchObjectContextData\n78\n1\n53\n90\n"
      "43\n0.25\n44\n1.25\n45\n2.25\n46\n3.25\n79\n1\n49\n0.5\n"
      "40\n2\n10\n9\n20\n9\n30\n0\n90\n2\n90\n0\n290\n0\n93\n2\n72\n2\n10\n0\n20\n0\n40\n1\n50\n30\n51\n60\n73\n1\n"
      "72\n7\n90\n2\n290\n1\n100\nAcDbHatchViewContextData\n330\n7F\n10\n4\n20\n5\n30\n6\n51\n90\n290\n1\n");
  const HatchContextData& hatch = payload_of<HatchContextData>(run, 1);
  ASSERT_EQ(hatch.pattern_lines.size(), 1u);
  // The pattern line's group 53 is converted from degrees to radians, so 90 gives pi / 2. Groups
  // 43 and 44 form the base point, 45 and 46 the offset, and 79 counts the dashes in 49.
  EXPECT_DOUBLE_EQ(hatch.pattern_lines[0].angle, M_PI / 2);
  EXPECT_EQ(hatch.pattern_lines[0].dashes, (std::vector<double>{0.5}));
  EXPECT_EQ(hatch.pattern_lines[0].base_point, (Point2d{0.25, 1.25}));
  EXPECT_EQ(hatch.pattern_lines[0].offset, (Point2d{2.25, 3.25}));
  EXPECT_EQ(hatch.scale_factor, 2.0);
  EXPECT_EQ(hatch.base_point, (Vector3{9, 9, 0}));
  ASSERT_EQ(hatch.loops.size(), 2u);
  ASSERT_TRUE(hatch.loops[0].edges.has_value());
  // Group 93 announces two edges, but the second has type 7, which is unknown and adds nothing.
  // One edge remains, and the loop after it still starts at the right pair.
  ASSERT_EQ(hatch.loops[0].edges->size(), 1u);
  const auto& arc = std::get<CircularArcEdge>(hatch.loops[0].edges->front());
  // The factor is pi / 180: circular arc angles are turned into radians, whereas the elliptic arc
  // in the next test keeps its angles as written.
  EXPECT_DOUBLE_EQ(arc.start_angle, 30 * 0.017453292519943295);
  EXPECT_DOUBLE_EQ(arc.end_angle, 60 * 0.017453292519943295);
  EXPECT_EQ(arc.radius, 1.0);
  EXPECT_TRUE(arc.counter_clockwise);
  // A 290 of 1 after the loop flags marks the edges as left out. The reader then looks for no edge
  // data, and the view subclass may follow directly.
  EXPECT_TRUE(hatch.loops[1].edges_omitted);
  // This 330 stands under AcDbHatchViewContextData and is the view. The earlier 330 of 3, before
  // the first marker, is the owner position.
  EXPECT_EQ(hatch.view, 0x7Fu);
  EXPECT_EQ(hatch.view_point, (Vector3{4, 5, 6}));
  EXPECT_DOUBLE_EQ(hatch.view_angle, M_PI / 2);
  EXPECT_TRUE(hatch.view_flag);
  // Neither the unknown edge type nor the loop without edges is worth a notification.
  EXPECT_TRUE(run.document.notifications.entries.empty());
}

// A loop of edges (not a polyline) holds a line, an elliptic arc (angles as
// stored), a rational spline with a fit point and its tangents, and an edge
// of an unknown type that adds nothing; each takes the next value of its codes.
TEST(ReaderObjectContext, HatchContextEdgesOfEveryType) {
  const auto run = read_objects(
      "0\nACDB_HATCHSCALECONTEXTDATA_CLASS\n5\n1\n100\nAcDbHatchObjectContextData\n78\n0\n40\n2\n"
      "10\n9\n20\n9\n30\n0\n90\n1\n90\n1\n290\n0\n93\n4\n"
      "72\n1\n10\n1\n20\n2\n11\n3\n21\n4\n"
      "72\n3\n10\n5\n20\n6\n11\n7\n21\n8\n40\n0.5\n50\n0.25\n51\n1.5\n73\n0\n"
      "72\n4\n94\n3\n73\n1\n74\n0\n95\n2\n96\n2\n40\n0\n40\n1\n10\n0\n20\n0\n42\n0.5\n10\n1\n20\n1\n42\n0.75\n"
      "97\n1\n11\n9\n21\n8\n12\n1\n22\n0\n13\n0\n23\n1\n"
      "72\n9\n");
  const HatchContextData& hatch = payload_of<HatchContextData>(run, 1);
  EXPECT_EQ(hatch.scale_factor, 2.0);
  EXPECT_EQ(hatch.base_point, (Vector3{9, 9, 0}));
  ASSERT_EQ(hatch.loops.size(), 1u);
  EXPECT_EQ(hatch.loops[0].flags, 1);
  ASSERT_TRUE(hatch.loops[0].edges.has_value());
  const std::vector<HatchEdge>& edges = *hatch.loops[0].edges;
  // Group 93 says 4, and the edge of type 9 is dropped, so the list is shorter than the announced
  // count. Code that indexes edges must go by the list's size.
  ASSERT_EQ(edges.size(), 3u);
  const LineEdge& line = std::get<LineEdge>(edges[0]);
  EXPECT_EQ(line.start, (Point2d{1, 2}));
  EXPECT_EQ(line.end, (Point2d{3, 4}));
  const EllipticArcEdge& ellipse = std::get<EllipticArcEdge>(edges[1]);
  EXPECT_EQ(ellipse.center, (Point2d{5, 6}));
  EXPECT_EQ(ellipse.major_axis_end, (Point2d{7, 8}));
  EXPECT_EQ(ellipse.minor_ratio, 0.5);
  EXPECT_EQ(ellipse.start_angle, 0.25);
  EXPECT_EQ(ellipse.end_angle, 1.5);
  // Group 73 changes its meaning with what is being read: direction of travel for an arc, the
  // rational flag for a spline, the closed flag for a polyline.
  EXPECT_FALSE(ellipse.counter_clockwise);
  const SplineEdge& spline = std::get<SplineEdge>(edges[2]);
  EXPECT_EQ(spline.degree, 3);
  EXPECT_TRUE(spline.rational);
  EXPECT_FALSE(spline.periodic);
  EXPECT_EQ(spline.knots, (std::vector<double>{0, 1}));
  ASSERT_EQ(spline.control_points.size(), 2u);
  // In a rational spline the weight in 42 follows its own control point, so the weights pair up in
  // order: 0.5 with (0, 0) and 0.75 with (1, 1).
  EXPECT_EQ(spline.control_points[0].weight, 0.5);
  EXPECT_EQ(spline.control_points[1].x, 1.0);
  EXPECT_EQ(spline.control_points[1].y, 1.0);
  EXPECT_EQ(spline.control_points[1].weight, 0.75);
  EXPECT_EQ(spline.fit_points, (std::vector<Point2d>{{9, 8}}));
  EXPECT_EQ(spline.start_tangent, (Point2d{1, 0}));
  EXPECT_EQ(spline.end_tangent, (Point2d{0, 1}));
}

// A tolerance's context keeps its insertion point and direction.
TEST(ReaderObjectContext, ToleranceContextPointAndDirection) {
  const auto run = read_objects(
      "0\nACDB_FCFOBJECTCONTEXTDATA_CLASS\n5\n1\n100\nAcDbFcfObjectContextData\n10\n1\n20\n2\n30\n3\n"
      "11\n0\n21\n1\n31\n0\n");
  const ToleranceContext& fcf = payload_of<ToleranceContext>(run, 1);
  EXPECT_EQ(fcf.insertion, (Vector3{1, 2, 3}));
  // Code 10 is the insertion and 11 the direction here, the same roles as for an MTEXT under its
  // own subclass.
  EXPECT_EQ(fcf.direction, (Vector3{0, 1, 0}));
}

// The MTEXT sizes and columns: only a column type of 2 without auto height
// lists heights; the width, gutter and the two flags take their own groups.
TEST(ReaderObjectContext, MTextSizesAndColumns) {
  // The pairs are also used as the failure label, so a failing row can be told from its text.
  struct Case {
    const char* columns;  // the pairs from group 71 on
    std::optional<MTextContextColumns> expected;
  };
  // The first row shows that type 0 gives no columns even though a count and a width follow. Rows
  // two and three have type 1 and drop their 46. Rows four and five both have type 2 and a count
  // of 2: with 73 at 0 the heights are 1.5 and 2.5, with 73 at 1 the list stays empty.
  const Case cases[] = {
      {"71\n0\n72\n3\n44\n2.5\n", std::nullopt},
      {"71\n1\n72\n3\n44\n2.5\n45\n0.75\n73\n1\n74\n0\n46\n9\n",
       MTextContextColumns{3, 2.5, 0.75, true, false, {}}},
      {"71\n1\n72\n2\n44\n2.5\n45\n0.75\n73\n0\n74\n1\n46\n9\n",
       MTextContextColumns{2, 2.5, 0.75, false, true, {}}},
      {"71\n2\n72\n2\n44\n3.5\n45\n0.5\n73\n0\n74\n1\n46\n1.5\n46\n2.5\n",
       MTextContextColumns{2, 3.5, 0.5, false, true, {1.5, 2.5}}},
      {"71\n2\n72\n2\n44\n3.5\n45\n0.5\n73\n1\n74\n0\n46\n1.5\n",
       MTextContextColumns{2, 3.5, 0.5, true, false, {}}},
  };
  for (const Case& c : cases) {
    const auto run = read_objects(std::string("0\nACDB_MTEXTOBJECTCONTEXTDATA_CLASS\n5\n1\n") +
                                  "100\nAcDbMTextObjectContextData\n70\n5\n40\n1.25\n41\n2.25\n42\n3.25\n43\n4.25\n" +
                                  c.columns);
    const MTextContext& mtext = payload_of<MTextContext>(run, 1);
    // The four sizes come from groups 40 to 43 in that order. They precede the column pairs, so
    // they must be the same whatever column type follows.
    EXPECT_EQ(mtext.sizes[0], 1.25) << c.columns;
    EXPECT_EQ(mtext.sizes[1], 2.25) << c.columns;
    EXPECT_EQ(mtext.sizes[2], 3.25) << c.columns;
    EXPECT_EQ(mtext.sizes[3], 4.25) << c.columns;
    // Comparing the whole optional covers the row without columns too, where both sides have to be
    // empty.
    EXPECT_EQ(mtext.columns, c.expected) << c.columns;
  }
}

// Only a polyline whose 72 flag is set reads bulges; its closed flag is the
// 73. A spline that is not rational keeps weight 1 and reads its periodic flag.
TEST(ReaderObjectContext, HatchContextPolylineBulgesAndSplineFlags) {
  // Loop flags of 2 make the loop a polyline, and that changes the codes behind it: 72 is then the
  // bulge flag and 93 the vertex count. In the last loop, with flags of 1, 93 counts edges and 72
  // gives the edge type.
  const auto run = read_objects(
      "0\nACDB_HATCHSCALECONTEXTDATA_CLASS\n5\n1\n100\nAcDbHatchObjectContextData\n78\n0\n10\n9\n20\n9\n90\n3\n"
      "90\n2\n290\n0\n72\n1\n73\n1\n93\n2\n10\n1\n20\n2\n42\n0.5\n10\n3\n20\n4\n42\n-0.25\n"
      "90\n2\n290\n0\n72\n0\n73\n0\n93\n1\n10\n5\n20\n6\n42\n0.75\n"
      "90\n1\n290\n0\n93\n1\n72\n4\n94\n2\n73\n0\n74\n1\n95\n0\n96\n1\n10\n7\n20\n8\n42\n0.125\n97\n0\n");
  const HatchContextData& hatch = payload_of<HatchContextData>(run, 1);
  EXPECT_EQ(hatch.base_point, (Vector3{9, 9, 0})) << "the first 10 and 20 are the base point";
  ASSERT_EQ(hatch.loops.size(), 3u);
  ASSERT_TRUE(hatch.loops[0].edges.has_value());
  ASSERT_TRUE(hatch.loops[1].edges.has_value());
  ASSERT_TRUE(hatch.loops[2].edges.has_value());
  // A polyline loop is stored as one single edge that holds all its vertices, hence front().
  const PolylineEdge& bulged = std::get<PolylineEdge>(hatch.loops[0].edges->front());
  EXPECT_TRUE(bulged.closed);
  ASSERT_EQ(bulged.vertices.size(), 2u);
  EXPECT_EQ(bulged.vertices[0].x, 1.0);
  EXPECT_EQ(bulged.vertices[0].y, 2.0);
  EXPECT_EQ(bulged.vertices[0].bulge, 0.5);
  EXPECT_EQ(bulged.vertices[1].bulge, -0.25);
  const PolylineEdge& plain = std::get<PolylineEdge>(hatch.loops[1].edges->front());
  EXPECT_FALSE(plain.closed);
  ASSERT_EQ(plain.vertices.size(), 1u);
  EXPECT_EQ(plain.vertices[0].x, 5.0);
  EXPECT_EQ(plain.vertices[0].bulge, 0.0) << "a 42 without the bulge flag is not read";
  ASSERT_EQ(hatch.loops[2].edges->size(), 1u);
  const SplineEdge& spline = std::get<SplineEdge>(hatch.loops[2].edges->front());
  EXPECT_EQ(spline.degree, 2);
  EXPECT_FALSE(spline.rational);
  EXPECT_TRUE(spline.periodic);
  ASSERT_EQ(spline.control_points.size(), 1u);
  EXPECT_EQ(spline.control_points[0].x, 7.0);
  // The text does carry a 42 of 0.125 after the control point. Because 73 is 0 it must not be
  // taken as a weight.
  EXPECT_EQ(spline.control_points[0].weight, 1.0);
}

// Each of the ten dimension flags takes its own group: over these four
// patterns (bit k of the flag's position) every two flags differ once. The
// 280 value keeps its low 8 bits, and the class names give their kinds.
TEST(ReaderObjectContext, DimensionFlagsAndKinds) {
  // The position in this array is the position in d.flags, so the order matters.
  const std::int32_t flag_codes[] = {293, 294, 298, 291, 70, 292, 71, 295, 296, 297};
  // Four runs are enough because positions 0 to 9 fit in four bits, and two different positions
  // differ in at least one of them. For example 291 at position 3 (0011) and 70 at position 4
  // (0100) get different values in runs 0, 1 and 2, so swapping them would be noticed.
  for (int bit = 0; bit < 4; ++bit) {
    std::string pairs = "0\nACDB_ALDIMOBJECTCONTEXTDATA_CLASS\n5\n1\n100\nAcDbDimensionObjectContextData\n280\n427\n";
    bool expected[10];
    for (int i = 0; i < 10; ++i) {
      // In the run with bit 1, positions 2, 3, 6 and 7 are set, which are groups 298, 291, 71 and
      // 295. Position 0 stays false in all four runs; the fixed order test above covers group 293
      // as true.
      expected[i] = ((i >> bit) & 1) != 0;
      pairs += std::to_string(flag_codes[i]) + "\n" + (expected[i] ? "1" : "0") + "\n";
    }
    const auto run = read_objects(pairs);
    const DimensionContext& d = payload_of<DimensionContext>(run, 1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(d.flags[i], expected[i]) << "bit " << bit << " flag " << flag_codes[i];
    EXPECT_EQ(d.value_280, 0xAB) << "427 keeps its low byte";
  }
  struct Kind {
    const char* type_name;
    std::uint8_t kind;
  };
  for (const Kind& k : {Kind{"ACDB_ALDIMOBJECTCONTEXTDATA_CLASS", 0}, Kind{"ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS", 1},
                        Kind{"ACDB_DMDIMOBJECTCONTEXTDATA_CLASS", 2}, Kind{"ACDB_RADIMOBJECTCONTEXTDATA_CLASS", 3},
                        Kind{"ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS", 4}, Kind{"ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS", 5}}) {
    // The object has nothing but its type name and handle, so both kinds must come from the name
    // alone and not from a subclass marker.
    const auto run = read_objects(std::string("0\n") + k.type_name + "\n5\n1\n");
    const ObjectContextData* data = object_at<ObjectContextData>(run, 1);
    ASSERT_NE(data, nullptr) << k.type_name;
    // All six dimension classes share sub_kind 4; dimension_kind is what tells them apart.
    EXPECT_EQ(data->sub_kind, 4) << k.type_name;
    EXPECT_EQ(data->dimension_kind, k.kind) << k.type_name;
  }
}

TEST(ReaderObjectContext, HatchContextCountsShareOneRecordBudget) {
  // Twenty polyline loops of 100,000 vertices each: every count is within its
  // own cap, but together they would build two million vertices.
  std::string text = "0\nACDB_HATCHSCALECONTEXTDATA_CLASS\n5\n1\n100\nAcDbHatchObjectContextData\n90\n20\n";
  // No vertex pairs follow the counts. The lists get their length from the counts, which is why a
  // short text can ask for two million vertices.
  for (int i = 0; i < 20; ++i) text += "90\n2\n290\n0\n72\n0\n73\n0\n93\n100000\n";
  const auto run = read_objects(text);
  const HatchContextData& hatch = payload_of<HatchContextData>(run, 1);
  ASSERT_EQ(hatch.loops.size(), 20u);
  std::size_t vertices = 0;
  for (const HatchContextLoop& loop : hatch.loops) {
    ASSERT_TRUE(loop.edges.has_value());
    // A loop keeps its polyline edge even when the budget has no vertices left for it, so a reader
    // of the loops may find an edge with an empty vertex list.
    ASSERT_EQ(loop.edges->size(), 1u);
    vertices += std::get<PolylineEdge>(loop.edges->front()).vertices.size();
  }
  // The 20 loops are charged first, which leaves 1,000,000 - 20 = 999,980 entries for vertices.
  // The polyline edges that wrap the vertex lists are not charged.
  EXPECT_EQ(vertices, 1000000u - 20u) << "the loops and their vertices share one million entries";
  EXPECT_EQ(std::get<PolylineEdge>(hatch.loops[0].edges->front()).vertices.size(), 100000u);
  ASSERT_FALSE(run.document.notifications.entries.empty());
  EXPECT_EQ(run.document.notifications.entries.back().message,
            "DXF: The ACDB_HATCHSCALECONTEXTDATA_CLASS object 0x1 lists more entries than the reader keeps; the rest "
            "were left out.");

  // A count over its own cap is cut silently.
  const auto lines = read_objects(
      "0\nACDB_HATCHSCALECONTEXTDATA_CLASS\n5\n2\n100\nAcDbHatchObjectContextData\n78\n20000\n");
  // Pattern lines have a cap of 10,000. The shortened list stays far below the record budget, so
  // this cut gives no notification, unlike the one above.
  EXPECT_EQ(payload_of<HatchContextData>(lines, 2).pattern_lines.size(), 10000u);
  EXPECT_TRUE(lines.document.notifications.entries.empty());
}

// Each of the thirteen kept type names reads as its own kind, BREAKPOINTREF
// as the catch-all one.
TEST(ReaderObjectGeneric, EachTypeNameTakesItsOwnKind) {
  using Kind = MiscObject::Kind;
  const std::pair<const char*, Kind> cases[] = {
      {"BREAKDATA", Kind::BreakData},       {"BREAKPOINTREF", Kind::BreakPointRef},
      {"CELLSTYLEMAP", Kind::CellStyleMap}, {"ACDSRECORD", Kind::AcdsRecord},
      {"ACDSSCHEMA", Kind::AcdsSchema},     {"DUMMY", Kind::Dummy},
      {"IDBUFFER", Kind::IdBuffer},         {"INDEX", Kind::Index},
      {"LAYER_INDEX", Kind::LayerIndex},    {"LONG_TRANSACTION", Kind::LongTransaction},
      {"OBJECT_PTR", Kind::ObjectPtr},      {"PARTIAL_VIEWING_FILTER", Kind::PartialViewingFilter},
      {"TABLEGEOMETRY", Kind::TableGeometry},
  };
  for (const auto& [name, kind] : cases) {
    // With just a handle and a null owner in the text, the kind can be taken from nowhere but the
    // type name.
    const auto run = read_objects(std::string("0\n") + name + "\n5\n1F\n330\n0\n");
    const MiscObject* object = object_at<MiscObject>(run, 0x1F);
    ASSERT_NE(object, nullptr) << name;
    EXPECT_EQ(object->kind, kind) << name;
  }
}

TEST(ReaderObjectGeneric, IndexTimestampsAndLayerEntries) {
  // The time stamp is kept as text so that inf and nan pass through the reader's own number
  // parsing as well.
  struct Case {
    const char* value;
    std::int32_t day;
    std::int32_t milliseconds;
  };
  // Milliseconds are rounded: 0.864 ms gives 1.
  // An infinite date clamps its day and reads its NaN fraction as 0.
  for (const Case& c : {Case{"10.75", 10, 64800000}, Case{"-0.25", -1, 64800000}, Case{"10.00000001", 10, 1},
                        Case{"inf", 2147483647, 0}, Case{"-inf", -2147483647 - 1, 0}, Case{"nan", 0, 0}}) {
    // The day is the floor of the value and the rest is a share of 86,400,000 ms. So 10.75 gives
    // day 10 and 0.75 of a day, 64,800,000 ms, while -0.25 gives day -1 with the same positive
    // remainder.
    const auto run = read_objects(std::string("0\nINDEX\n5\n1\n100\nAcDbIndex\n40\n") + c.value + "\n");
    const MiscObject* index = object_at<MiscObject>(run, 1);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->kind, MiscObject::Kind::Index);
    EXPECT_EQ(index->first_long, c.day) << c.value;
    EXPECT_EQ(index->second_long, c.milliseconds) << c.value;
  }
  const auto run = read_objects(
      "0\nLAYER_INDEX\n5\n2\n100\nAcDbIndex\n40\n2.5\n100\nAcDbLayerIndex\n90\n9\n8\n0\n360\nA\n90\n3\n8\nB\n360\nB\n90\n5\n");
  const MiscObject* layers = object_at<MiscObject>(run, 2);
  ASSERT_EQ(layers->layer_entries.size(), 2u);
  EXPECT_EQ(layers->first_long, 2) << "the day of its time stamp";
  // Half a day: 0.5 * 86,400,000 = 43,200,000 ms.
  EXPECT_EQ(layers->second_long, 43200000);
  EXPECT_EQ(layers->layer_entries[0].text, "0");
  // The 90 of 9 comes before the first layer name and is dropped, so the entries get the 3 and the
  // 5 that follow their own names.
  EXPECT_EQ(layers->layer_entries[0].index_long, 3);
  EXPECT_EQ(layers->layer_entries[1].index_long, 5);
}

// What counts is being the first 90 of the subclass, not standing before the first entry. Here no
// 90 leads, so the 3 that follows layer 0 is the one dropped and that entry keeps 0, while the
// second entry still gets its 5.
TEST(ReaderObjectGeneric, LayerIndexFirstNinetySetsNothing) {
  const auto run = read_objects(
      "0\nLAYER_INDEX\n5\n3\n100\nAcDbLayerIndex\n8\n0\n360\nA\n90\n3\n8\nA\n360\nB\n90\n5\n");
  const MiscObject* layers = object_at<MiscObject>(run, 3);
  ASSERT_NE(layers, nullptr);
  ASSERT_EQ(layers->layer_entries.size(), 2u);
  EXPECT_EQ(layers->layer_entries[0].text, "0");
  EXPECT_EQ(layers->layer_entries[0].index_long, 0);
  EXPECT_EQ(layers->layer_entries[1].text, "A");
  EXPECT_EQ(layers->layer_entries[1].index_long, 5);
}

// A BREAKDATA keeps its flags and handle under its own subclass, and each
// "AcDbBreakPointRef" marker starts a reference that takes the values after it.
TEST(ReaderObjectGeneric, BreakDataReferencesTakeTheirOwnValues) {
  const auto run = read_objects(
      "0\nBREAKDATA\n5\n1\n330\nA\n100\nAcDbBreakData\n70\n3\n331\n2B\n"
      "100\nAcDbBreakPointRef\n10\n1\n20\n2\n30\n3\n11\n4\n21\n5\n31\n6\n71\n70000\n91\n-2\n72\n7\n"
      "100\nAcDbBreakPointRef\n10\n8\n91\n100000\n");
  const MiscObject* breaks = object_at<MiscObject>(run, 1);
  ASSERT_NE(breaks, nullptr);
  EXPECT_EQ(breaks->kind, MiscObject::Kind::BreakData);
  EXPECT_EQ(breaks->common.owner, 0xAu);
  EXPECT_EQ(breaks->header_short, 3);
  EXPECT_EQ(breaks->second_handle, 0x2Bu);
  ASSERT_EQ(breaks->break_entries.size(), 2u);
  const BreakDataEntry& first = breaks->break_entries[0];
  EXPECT_EQ(first.first_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(first.second_point, (Vector3{4, 5, 6}));
  // 70000 does not fit in 16 bits, so this proves that group 71 is kept at its full width here.
  EXPECT_EQ(first.first_long, 70000);
  EXPECT_EQ(first.second_long, -2);
  EXPECT_EQ(first.second_short, 7);
  const BreakDataEntry& second = breaks->break_entries[1];
  // A new marker starts from zero: the second reference has just a 10 and a 91, and nothing of the
  // first reference's points or numbers carries over.
  EXPECT_EQ(second.first_point, (Vector3{8, 0, 0}));
  EXPECT_EQ(second.first_long, 0);
  EXPECT_EQ(second.second_long, 100000);
  EXPECT_EQ(second.second_short, 0);
  const auto later = read_objects("0\nBREAKDATA\n5\n2\n330\nA\n100\nAcDbBreakData\n330\n2C\n");
  ASSERT_NE(object_at<MiscObject>(later, 2), nullptr);
  EXPECT_EQ(object_at<MiscObject>(later, 2)->second_handle, 0x2Cu) << "a 330 after the owner";
}

// A 330 is told apart by position: the first is the owner, and those under AcDbIdBuffer are
// collected as ids in file order.
TEST(ReaderObjectGeneric, IdBufferSecondOwnerIsAnId) {
  const auto run = read_objects("0\nIDBUFFER\n5\n1\n330\nA\n100\nAcDbIdBuffer\n330\nB\n330\nC\n");
  const MiscObject* buffer = object_at<MiscObject>(run, 1);
  EXPECT_EQ(buffer->common.owner, 0xAu);
  EXPECT_EQ(buffer->handles, (std::vector<std::uint64_t>{0xB, 0xC}));
}

TEST(ReaderObjectGeneric, CellStyleMapStylesAfterTheFirstStyleOnly) {
  // The pairs before the 300 of CELLSTYLE, including _LOST and its CELLSTYLE_END, must leave no
  // style behind. The begin and end marks count only once that line has been seen.
  const auto run = read_objects(
      "0\nCELLSTYLEMAP\n5\n1\n100\nAcDbCellStyleMap\n90\n1\n1\nGRIDFORMAT_BEGIN\n300\n_LOST\n309\nCELLSTYLE_END\n300\nCELLSTYLE\n1\nCELLSTYLE_BEGIN\n"
      "300\n_DATA\n90\n1\n91\n1\n1\nCONTENTFORMAT_BEGIN\n62\nabc\n92\n4\n309\nCONTENTFORMAT_END\n62\n3\n309\nCELLSTYLE_END\n");
  const MiscObject* map = object_at<MiscObject>(run, 1);
  ASSERT_EQ(map->cell_styles.size(), 1u);
  EXPECT_EQ(map->cell_styles[0].name, "_DATA");
  // The 62 inside the content format is the text colour. Its value abc is not a number, and the
  // colour ends up as ByLayer.
  EXPECT_EQ(map->cell_styles[0].text_color, CadColor::by_layer());
  EXPECT_EQ(map->cell_styles[0].data_type, 4);
  // The same code 62 after CONTENTFORMAT_END sets the fill colour, so the reader has to track
  // which block it is in.
  EXPECT_EQ(map->cell_styles[0].fill_color, CadColor::index(3));
}

TEST(ReaderObjectGeneric, CellStyleMapGridFormatsKeepTheirKind) {
  const std::string text =
      "0\nCELLSTYLEMAP\n5\n1\n100\nAcDbCellStyleMap\n90\n1\n300\nCELLSTYLE\n1\nTABLEFORMAT_BEGIN\n95\n4\n"
      "302\nGRIDFORMAT\n1\nGRIDFORMAT_BEGIN\n90\n0\n91\n2\n62\n5\n92\n-3\n93\n1\n309\nGRIDFORMAT_END\n"
      "95\n8\n302\nGRIDFORMAT\n1\nGRIDFORMAT_BEGIN\n91\n7\n309\nGRIDFORMAT_END\n309\nGRIDFORMAT_END\n"
      "309\nTABLEFORMAT_END\n1\nCELLSTYLE_BEGIN\n90\n3\n91\n1\n300\n_DATA\n309\nCELLSTYLE_END\n";
  const auto run = read_objects(text);
  const MiscObject* map = object_at<MiscObject>(run, 1);
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->cell_styles.size(), 1u);
  const auto& borders = map->cell_styles[0].borders;
  // Borders are filled in the order of their GRIDFORMAT_END marks, not by the edge flags in 95:
  // the flags 4 and 8 land at positions 0 and 1.
  EXPECT_EQ(borders[0].extra, 2);
  EXPECT_EQ(borders[0].color, CadColor::index(5));
  EXPECT_EQ(borders[0].line_weight, -3);
  // Group 93 has the opposite sense of the field: a 1 makes the border invisible.
  EXPECT_FALSE(borders[0].visible);
  EXPECT_EQ(borders[1].extra, 1) << "any kind but 2 reads as 1; the edge flags before it are not the kind";
  CellBorder default_grid;
  default_grid.visible = false;
  EXPECT_EQ(borders[2], default_grid) << "an end without a begin adds a default grid, hidden";

  // Written and read again, the grids keep what was read.
  std::string again;
  // written_groups gives strings of the form code|value. Splitting at the first bar keeps a value
  // that contains a bar itself in one piece, and the two halves become the two lines of a DXF pair
  // again.
  for (const std::string& group : testing::written_groups(run.document, DwgVersion::AC1032)) {
    const std::size_t bar = group.find('|');
    again += group.substr(0, bar) + "\n" + group.substr(bar + 1) + "\n";
  }
  const auto reread = read_objects(again);
  const MiscObject* map_again = object_at<MiscObject>(reread, 1);
  ASSERT_NE(map_again, nullptr);
  ASSERT_EQ(map_again->cell_styles.size(), 1u);
  // Comparing whole borders checks that the default grid, which had no begin mark in the first
  // text, also survives the writer.
  EXPECT_EQ(map_again->cell_styles[0].borders, borders);
}

}  // namespace
}  // namespace kestrand

#include "io/dxf/reader/section_reader/object_entity_routines.h"

namespace kestrand {
namespace {

TEST(ReaderObjectEntityRoutines, MLineVertexDefaultsAndOpenElement) {
  std::vector<MLineVertex> vertices;
  // The position gets an x and a z but no y. An incomplete point counts as missing, so the vertex
  // falls back to (0, 0, 0) and not to (1, 0, 3).
  PointAccumulator position;
  DxfPair x = make_pair(11, "1", PairValue::from_double(1.0));
  DxfPair z = make_pair(31, "3", PairValue::from_double(3.0));
  position.accept(x);
  position.accept(z);
  std::vector<MLineElementParameters> elements;
  std::vector<double> parameters{0.0, 0.5};
  std::vector<double> fills;
  bool open = true;
  // The empty accumulators give the default direction (1, 0, 0) and miter (0, 1, 0). Since open is
  // true, the pending parameters are first closed into an element, and the call then clears them
  // and resets open for the next vertex.
  finish_mline_vertex(vertices, position, PointAccumulator(), PointAccumulator(), elements, parameters, fills, open);
  ASSERT_EQ(vertices.size(), 1u);
  EXPECT_EQ(vertices[0].position, (Vector3{0, 0, 0}));
  EXPECT_EQ(vertices[0].direction, (Vector3{1, 0, 0}));
  EXPECT_EQ(vertices[0].miter, (Vector3{0, 1, 0}));
  ASSERT_EQ(vertices[0].element_parameters.size(), 1u);
  EXPECT_EQ(vertices[0].element_parameters[0].parameters, (std::vector<double>{0.0, 0.5}));
  EXPECT_TRUE(parameters.empty());
  EXPECT_FALSE(open);

  // open is still false from the first call. The new parameters belong to no element, so the
  // second vertex gets none and the values stay where they are. The list of elements must also
  // have been emptied by the first call, or its element would show up again here.
  parameters = {2.0};
  finish_mline_vertex(vertices, position, PointAccumulator(), PointAccumulator(), elements, parameters, fills, open);
  EXPECT_TRUE(vertices[1].element_parameters.empty());
  EXPECT_EQ(parameters, (std::vector<double>{2.0}));
}

TEST(ReaderObjectEntityRoutines, CellDataTypesAndDefaultCell) {
  // The kinds are matched as whole values and not as bits: 6 contains the bit of 4 but gives 0, as
  // does 1024.
  for (const auto& [value, expected] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
           {4, 4}, {512, 512}, {1024, 0}, {6, 0}, {0, 0}}) {
    EXPECT_EQ(cell_value_data_type_kind(value), expected) << value;
  }
  std::vector<TableCell> cells;
  ensure_table_cell(cells);
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].text_height, 0.18) << "a new cell's text height";
  cells[0].text = "kept";
  // A second call must not add or reset a cell once one exists; the text set in between shows that
  // the existing cell is left as it was.
  ensure_table_cell(cells);
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].text, "kept");
}

}  // namespace
}  // namespace kestrand
