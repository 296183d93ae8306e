// Entities written by the codec's DXF writer and read back keep their fields.
#include <gtest/gtest.h>

#include <cmath>

#include "io/dxf/reader/section_reader/entity_table.h"
#include "io/dxf/writer/section_writer.h"
#include "reader_entity_test_support.h"
#include "../writer/writer_test_support.h"

namespace kestrand {
namespace {

// Writes one entity as DXF text, looks up the reader for the record name found there and returns
// what it reads. Every failure is recorded with EXPECT, as the ASSERT macros need a function
// returning void, and a default entity is returned; the caller's ASSERT on the type is then what
// stops the test. Callers therefore check the type before they use get_if.
CadEntity written_and_read(const CadEntity& entity) {
  writer_test::Fixture fixture;
  // 0x1F is the owner handle. It is passed beside the entity rather than set in it, and must come
  // back as owner_handle.
  EXPECT_TRUE(write_entity(fixture.context, entity, 0x1F).ok());
  reader_test::PairSource source(fixture.writer.output());
  // The 0 pair has to be taken off the stream first: its text chooses the reader, and the reader
  // expects to start at the pair after it.
  const std::optional<DxfPair> head = source.next();
  EXPECT_TRUE(head && head->code == 0);
  if (!head) return CadEntity();
  // The reader is chosen by the written name, not by the type put in, so a record written under
  // the wrong name shows up as a wrong type or a missing reader.
  const ListedEntityReader read = listed_entity_reader(head->text);
  EXPECT_TRUE(read) << head->text;
  if (!read) return CadEntity();
  std::optional<CadEntity> back = reader_test::read_ok(read(source.stream(), head->text));
  EXPECT_TRUE(back);
  // next() returns none only at the end of the text or on an error. A reader that left a VERTEX,
  // ATTRIB or SEQEND record behind would fail here even if its fields were right.
  EXPECT_FALSE(source.next()) << "the reader stops at the end of its entity";
  return back ? std::move(*back) : CadEntity();
}

// Gives each test entity its shared fields. The owner handle is left alone because
// written_and_read passes one to the writer.
CadEntityCommon common_with(std::uint64_t handle, std::string_view layer, CadColor color) {
  CadEntityCommon common;
  common.handle = handle;
  common.layer = layer;
  common.color = color;
  common.line_weight = LineWeight::of(35);
  return common;
}

TEST(ReaderEntityRoundTrip, LineArcCircle) {
  // The coordinates are short decimals, so they can be compared exactly after the trip through
  // text. This entity also stands for the common fields: handle, layer, colour, line weight and
  // owner are all checked on it.
  Line line;
  line.common = common_with(0x2A, "Edges", CadColor::index(3));
  line.start = {1.0, 2.0, 3.0};
  line.end = {4.5, -6.0, 0.25};
  line.thickness = 2.0;
  const CadEntity line_back = written_and_read(CadEntity(line));
  ASSERT_TRUE(line_back.is<Line>());
  EXPECT_EQ(line_back.get_if<Line>()->start, line.start);
  EXPECT_EQ(line_back.get_if<Line>()->end, line.end);
  EXPECT_EQ(line_back.get_if<Line>()->thickness, 2.0);
  EXPECT_EQ(line_back.common().handle, 0x2Au);
  EXPECT_EQ(line_back.common().layer.view(), "Edges");
  EXPECT_EQ(line_back.common().color, CadColor::index(3));
  EXPECT_EQ(line_back.common().line_weight, LineWeight::of(35));
  EXPECT_EQ(line_back.common().owner_handle, 0x1Fu);

  Arc arc;
  // A true colour instead of an index, which needs its own group: in the packing that the polyline
  // reader tests use for 420, it is 10 * 65536 + 20 * 256 + 30 = 660510.
  arc.common = common_with(0x2B, "0", CadColor::rgb(10, 20, 30));
  arc.center = {5.0, 5.0, 0.0};
  arc.radius = 2.5;
  arc.start_angle = M_PI / 6.0;
  arc.end_angle = M_PI;
  const CadEntity arc_back = written_and_read(CadEntity(arc));
  ASSERT_TRUE(arc_back.is<Arc>());
  EXPECT_EQ(arc_back.get_if<Arc>()->radius, 2.5);
  // DXF stores arc angles in degrees, so the value is converted twice and can differ in its last
  // digits. Lengths and points have no such conversion and are compared exactly.
  EXPECT_NEAR(arc_back.get_if<Arc>()->start_angle, M_PI / 6.0, 1e-12);
  EXPECT_NEAR(arc_back.get_if<Arc>()->end_angle, M_PI, 1e-12);
  EXPECT_EQ(arc_back.common().color, CadColor::rgb(10, 20, 30));

  Circle circle;
  circle.common = common_with(0x2C, "0", CadColor::by_block());
  circle.center = {1.0, 1.0, 0.5};
  circle.radius = 7.0;
  // A downward normal differs from the usual (0, 0, 1), so it survives only if it is really
  // written and read.
  circle.normal = {0.0, 0.0, -1.0};
  const CadEntity circle_back = written_and_read(CadEntity(circle));
  ASSERT_TRUE(circle_back.is<Circle>());
  EXPECT_EQ(circle_back.get_if<Circle>()->center, circle.center);
  EXPECT_EQ(circle_back.get_if<Circle>()->normal, circle.normal);
  EXPECT_EQ(circle_back.common().color, CadColor::by_block());
}

TEST(ReaderEntityRoundTrip, TextsAndInsertWithAttributes) {
  Text text;
  text.common = common_with(0x30, "Notes", CadColor::index(1));
  text.text = "Room 12";
  text.insertion_point = {1.0, 2.0, 0.0};
  // The alignment point is optional. It is set here together with non-zero alignments, and the
  // check below compares the whole optional, so losing the point fails as well.
  text.alignment_point = Vector3{3.0, 2.0, 0.0};
  text.height = 0.5;
  text.rotation = M_PI / 2.0;
  text.horizontal_alignment = 1;
  text.vertical_alignment = 2;
  const CadEntity text_back = written_and_read(CadEntity(text));
  ASSERT_TRUE(text_back.is<Text>());
  const Text& t = *text_back.get_if<Text>();
  EXPECT_EQ(t.text, "Room 12");
  EXPECT_EQ(t.alignment_point, text.alignment_point);
  EXPECT_EQ(t.height, 0.5);
  EXPECT_NEAR(t.rotation, M_PI / 2.0, 1e-12);
  EXPECT_EQ(t.horizontal_alignment, 1);
  EXPECT_EQ(t.vertical_alignment, 2);

  // The text holds a backslash and a P, the MTEXT code for a new paragraph. It must come back as
  // that code and not as a line break.
  MText mtext = MText::make("First\\PSecond", {4.0, 5.0, 0.0});
  mtext.common = common_with(0x31, "0", CadColor::by_layer());
  mtext.height = 2.0;
  mtext.reference_width = 30.0;
  mtext.attachment_point = 5;
  const CadEntity mtext_back = written_and_read(CadEntity(mtext));
  ASSERT_TRUE(mtext_back.is<MText>());
  EXPECT_EQ(mtext_back.get_if<MText>()->text, "First\\PSecond");
  EXPECT_EQ(mtext_back.get_if<MText>()->insertion_point, mtext.insertion_point);
  EXPECT_EQ(mtext_back.get_if<MText>()->reference_width, 30.0);
  EXPECT_EQ(mtext_back.get_if<MText>()->attachment_point, 5);

  // An insert with attributes covers several records: the INSERT, its ATTRIB and a closing SEQEND.
  // The reader has to take them all, or the end-of-stream check in written_and_read fails.
  Insert insert = Insert::make("DOOR", {}, {10.0, 20.0, 0.0});
  insert.common = common_with(0x32, "Doors", CadColor::index(4));
  insert.scale_factors = {2.0, 3.0, 1.0};
  insert.rotation = M_PI / 4.0;
  Attrib attrib = Attrib::make("NUMBER", "D-12");
  attrib.common.handle = 0x33;
  attrib.insertion_point = {11.0, 21.0, 0.0};
  insert.attributes.push_back(attrib);
  const CadEntity insert_back = written_and_read(CadEntity(insert));
  ASSERT_TRUE(insert_back.is<Insert>());
  const Insert& i = *insert_back.get_if<Insert>();
  EXPECT_EQ(i.block_name, "DOOR");
  EXPECT_EQ(i.insertion_point, insert.insertion_point);
  EXPECT_EQ(i.scale_factors, insert.scale_factors);
  EXPECT_NEAR(i.rotation, M_PI / 4.0, 1e-12);
  ASSERT_EQ(i.attributes.size(), 1u);
  EXPECT_EQ(i.attributes[0].tag, "NUMBER");
  EXPECT_EQ(i.attributes[0].text, "D-12");
  EXPECT_EQ(i.attributes[0].insertion_point, attrib.insertion_point);
  // The test sets no SEQEND handle itself; one has to be there after the trip.
  EXPECT_TRUE(i.seqend_handle);
}

TEST(ReaderEntityRoundTrip, Polylines) {
  LwPolyline lw;
  lw.common = common_with(0x40, "0", CadColor::index(2));
  // The values of a vertex are x, y, bulge, start width and end width, then one more integer.
  // Bulge and widths sit on different vertices, so a value that slips to a neighbour is noticed.
  lw.vertices = {{0.0, 0.0, 0.5, 0.0, 0.0, 0}, {4.0, 0.0, 0.0, 1.0, 2.0, 0}, {4.0, 3.0, 0.0, 0.0, 0.0, 0}};
  lw.closed = true;
  lw.elevation = 1.5;
  const CadEntity lw_back = written_and_read(CadEntity(lw));
  ASSERT_TRUE(lw_back.is<LwPolyline>());
  const LwPolyline& l = *lw_back.get_if<LwPolyline>();
  ASSERT_EQ(l.vertices.size(), 3u);
  EXPECT_EQ(l.vertices[0].bulge, 0.5);
  EXPECT_EQ(l.vertices[1].start_width, 1.0);
  EXPECT_EQ(l.vertices[1].end_width, 2.0);
  EXPECT_EQ(l.vertices[2].y, 3.0);
  EXPECT_TRUE(l.closed);
  EXPECT_EQ(l.elevation, 1.5);

  Polyline2D old;
  old.common = common_with(0x41, "0", CadColor::index(2));
  Vertex2D a;
  a.location = {1.0, 1.0, 0.0};
  a.bulge = 0.25;
  Vertex2D b;
  b.location = {5.0, 1.0, 0.0};
  old.vertices = {a, b};
  // 1 is the closed bit. Only that bit is compared after the trip, so other bits may differ.
  old.flags = 1;
  old.curve_type = 6;  // a curve-fit polyline is written as POLYLINE, not LWPOLYLINE
  const CadEntity old_back = written_and_read(CadEntity(old));
  ASSERT_TRUE(old_back.is<Polyline2D>());
  ASSERT_EQ(old_back.get_if<Polyline2D>()->vertices.size(), 2u);
  EXPECT_EQ(old_back.get_if<Polyline2D>()->vertices[0].bulge, 0.25);
  EXPECT_EQ(old_back.get_if<Polyline2D>()->vertices[1].location, b.location);
  EXPECT_EQ(old_back.get_if<Polyline2D>()->flags & 1, 1);
}

TEST(ReaderEntityRoundTrip, SplineEllipseSolidDimension) {
  Spline spline = Spline::new_default();
  spline.common = common_with(0x50, "0", CadColor::by_layer());
  spline.degree = 2;
  // The counts fit together as a spline requires: 3 control points + degree 2 + 1 = 6 knots. A
  // change to one of these has to keep that sum.
  spline.knots = {0.0, 0.0, 0.0, 1.0, 1.0, 1.0};
  spline.control_points = {{0.0, 0.0, 0.0}, {1.0, 2.0, 0.0}, {3.0, 0.0, 0.0}};
  const CadEntity spline_back = written_and_read(CadEntity(spline));
  ASSERT_TRUE(spline_back.is<Spline>());
  EXPECT_EQ(spline_back.get_if<Spline>()->knots, spline.knots);
  EXPECT_EQ(spline_back.get_if<Spline>()->control_points, spline.control_points);
  EXPECT_EQ(spline_back.get_if<Spline>()->degree, 2);

  Ellipse ellipse;
  ellipse.common = common_with(0x51, "0", CadColor::by_layer());
  ellipse.center = {2.0, 3.0, 0.0};
  // In DXF the major axis is a vector from the centre, not a point, so it does not depend on the
  // centre at (2, 3).
  ellipse.major_axis = {4.0, 0.0, 0.0};
  ellipse.ratio = 0.25;
  ellipse.start_parameter = 1.0;
  const CadEntity ellipse_back = written_and_read(CadEntity(ellipse));
  ASSERT_TRUE(ellipse_back.is<Ellipse>());
  EXPECT_EQ(ellipse_back.get_if<Ellipse>()->major_axis, ellipse.major_axis);
  EXPECT_EQ(ellipse_back.get_if<Ellipse>()->ratio, 0.25);
  // Ellipse parameters are stored in radians in DXF, unlike arc angles, so an exact comparison
  // holds here.
  EXPECT_EQ(ellipse_back.get_if<Ellipse>()->start_parameter, 1.0);

  Solid solid;
  solid.common = common_with(0x52, "0", CadColor::index(9));
  // The corners follow the order of a DXF SOLID, in which the third lies opposite the second
  // across the diagonal: walking round the square visits 1, 2, 4, 3.
  solid.corner1 = {0.0, 0.0, 0.0};
  solid.corner2 = {1.0, 0.0, 0.0};
  solid.corner3 = {0.0, 1.0, 0.0};
  solid.corner4 = {1.0, 1.0, 0.0};
  const CadEntity solid_back = written_and_read(CadEntity(solid));
  ASSERT_TRUE(solid_back.is<Solid>());
  EXPECT_EQ(solid_back.get_if<Solid>()->corner4, solid.corner4);
  EXPECT_EQ(solid_back.common().color, CadColor::index(9));

  // The two points lie 10 apart along X. The measurement of 10 expected below is not set by the
  // test; it follows from these points.
  Dimension dimension = Dimension::new_linear({0.0, 0.0, 0.0}, {10.0, 0.0, 0.0});
  dimension.common() = common_with(0x53, "Dims", CadColor::by_layer());
  dimension.data().block_name = "*D1";
  dimension.data().text_middle_point = {5.0, 2.0, 0.0};
  const CadEntity dimension_back = written_and_read(CadEntity(dimension));
  ASSERT_TRUE(dimension_back.is<Dimension>());
  const Dimension& d = *dimension_back.get_if<Dimension>();
  EXPECT_EQ(d.kind(), Dimension::Kind::Linear);
  EXPECT_EQ(d.data().block_name, "*D1");
  EXPECT_EQ(d.data().text_middle_point, dimension.data().text_middle_point);
  EXPECT_EQ(d.data().measurement, 10.0);
  EXPECT_EQ(std::get<DimensionLinear>(d.value).second_point, (Vector3{10.0, 0.0, 0.0}));
  EXPECT_EQ(d.common().layer.view(), "Dims");
}

TEST(ReaderEntityRoundTrip, HatchLeaderViewport) {
  Hatch hatch;
  hatch.common = common_with(0x60, "Fill", CadColor::index(5));
  hatch.pattern_name = "ANSI31";
  // Must be false for the pattern to matter, as a solid fill has no pattern lines.
  hatch.solid_fill = false;
  hatch.pattern_type = 1;
  hatch.pattern_angle = M_PI / 4.0;
  hatch.pattern_scale = 2.0;
  HatchPatternLine line;
  line.angle = M_PI / 4.0;
  // The offset (-0.1, 0.1) is at a right angle to the 45 degree line direction, so it moves from
  // one line of the family to the next. In the dashes below, a negative length is a gap.
  line.offset = {-0.1, 0.1};
  line.dashes = {0.5, -0.25};
  hatch.pattern_lines = {line};
  HatchBoundaryPath polyline_path;
  // Bit 2 marks a path stored as one polyline and has to agree with the edges: this path holds a
  // single PolylineEdge, while the next one, without the bit, holds separate edges. Each polyline
  // vertex is x, y and bulge.
  polyline_path.flags = 2 | 1;
  polyline_path.edges = {HatchEdge(PolylineEdge{{{0.0, 0.0, 0.0}, {4.0, 0.0, 0.5}, {4.0, 3.0, 0.0}}, true})};
  HatchBoundaryPath edge_path;
  edge_path.flags = 16;
  // The two edges form a closed half disc: the line runs from (1, 1) to (2, 1), and the arc about
  // (1.5, 1) with radius 0.5 goes from angle 0 at (2, 1) over the top to angle pi at (1, 1).
  edge_path.edges = {HatchEdge(LineEdge{{1.0, 1.0}, {2.0, 1.0}}),
                     HatchEdge(CircularArcEdge{{1.5, 1.0}, 0.5, 0.0, M_PI, true})};
  hatch.boundary_paths = {polyline_path, edge_path};
  hatch.seed_points = {{1.0, 1.0}};
  const CadEntity hatch_back = written_and_read(CadEntity(hatch));
  ASSERT_TRUE(hatch_back.is<Hatch>());
  const Hatch& h = *hatch_back.get_if<Hatch>();
  EXPECT_EQ(h.pattern_name, "ANSI31");
  EXPECT_FALSE(h.solid_fill);
  EXPECT_NEAR(h.pattern_angle, M_PI / 4.0, 1e-12);
  EXPECT_EQ(h.pattern_scale, 2.0);
  ASSERT_EQ(h.pattern_lines.size(), 1u);
  EXPECT_EQ(h.pattern_lines[0].dashes, line.dashes);
  ASSERT_EQ(h.boundary_paths.size(), 2u);
  const auto& polyline = std::get<PolylineEdge>(h.boundary_paths[0].edges.at(0));
  ASSERT_EQ(polyline.vertices.size(), 3u);
  EXPECT_EQ(polyline.vertices[1].bulge, 0.5);
  EXPECT_TRUE(polyline.closed);
  ASSERT_EQ(h.boundary_paths[1].edges.size(), 2u);
  EXPECT_EQ(std::get<LineEdge>(h.boundary_paths[1].edges[0]).end, (Point2d{2.0, 1.0}));
  EXPECT_NEAR(std::get<CircularArcEdge>(h.boundary_paths[1].edges[1]).end_angle, M_PI, 1e-12);
  EXPECT_EQ(h.seed_points, hatch.seed_points);
  EXPECT_EQ(h.common.color, CadColor::index(5));

  Leader leader = new_leader();
  leader.common = common_with(0x61, "0", CadColor::by_layer());
  leader.vertices = {{0.0, 0.0, 0.0}, {2.0, 2.0, 0.0}, {4.0, 2.0, 0.0}};
  leader.dimension_style = "ISO-25";
  leader.has_hookline = true;
  const CadEntity leader_back = written_and_read(CadEntity(leader));
  ASSERT_TRUE(leader_back.is<Leader>());
  EXPECT_EQ(leader_back.get_if<Leader>()->vertices, leader.vertices);
  EXPECT_EQ(leader_back.get_if<Leader>()->dimension_style, "ISO-25");
  EXPECT_TRUE(leader_back.get_if<Leader>()->has_hookline);

  Viewport viewport = Viewport::new_default();
  viewport.common = common_with(0x62, "0", CadColor::by_layer());
  // The centre on the sheet and the centre of the view differ, as do width, height and view
  // height, so a mix-up between the two sets of values is visible.
  viewport.center = {100.0, 80.0, 0.0};
  viewport.width = 150.0;
  viewport.height = 90.0;
  viewport.view_center = {10.0, 20.0, 0.0};
  viewport.view_height = 45.0;
  viewport.viewport_id = 2;
  const CadEntity viewport_back = written_and_read(CadEntity(viewport));
  ASSERT_TRUE(viewport_back.is<Viewport>());
  const Viewport& v = *viewport_back.get_if<Viewport>();
  EXPECT_EQ(v.center, viewport.center);
  EXPECT_EQ(v.width, 150.0);
  EXPECT_EQ(v.height, 90.0);
  EXPECT_EQ(v.view_center, viewport.view_center);
  EXPECT_EQ(v.view_height, 45.0);
  EXPECT_EQ(v.viewport_id, 2);
}

}  // namespace
}  // namespace kestrand
