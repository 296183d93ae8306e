/*
 * Feeds hand-built drawing entities to explode_entity and checks the simpler entities it returns.
 * Exact geometry and carried-over properties are checked for circles, splines, helices and
 * leaders, while composite kinds are checked by the ordered list of result kinds. An empty result
 * is the expected answer both for kinds that do not break down and for inputs with too few points
 * to form a line. Pieces count as new entities, so a handle set on the source must come back as 0.
 */
#include "geometry/explode_dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace kestrand;

namespace {

// Reduces a result to its kinds in order, so one vector comparison checks count, order and type
// together; an empty result gives an empty vector.
std::vector<EntityKind> kinds_of(const std::vector<CadEntity>& entities) {
  std::vector<EntityKind> kinds;
  for (const CadEntity& e : entities) kinds.push_back(e.kind());
  return kinds;
}

}  // namespace

TEST(ExplodeDispatch, CircleBecomesFullArc) {
  Circle circle;
  // The handle, extension dictionary and reactors tie the circle to its place in a drawing. They
  // get non-empty values here so that the checks below can prove they are dropped, while layer and
  // color are carried over.
  circle.common.handle = 0x40;
  circle.common.layer = "Walls";
  circle.common.color = CadColor::index(3);
  circle.common.extension_dictionary = 0x41;
  circle.common.reactors = {0x42};
  circle.center = {1, 1, 0};
  circle.radius = 2;
  circle.thickness = 0.5;
  circle.normal = {0, 0, -1};
  auto out = explode_entity(CadEntity(circle));
  // A fatal check, because out[0] is read next and would be out of bounds on an empty result.
  ASSERT_EQ(out.size(), 1u);
  const Arc* arc = out[0].get_if<Arc>();
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->center, (Vector3{1, 1, 0}));
  EXPECT_EQ(arc->radius, 2.0);
  EXPECT_EQ(arc->thickness, 0.5);
  EXPECT_EQ(arc->normal, (Vector3{0, 0, -1}));
  EXPECT_EQ(arc->start_angle, 0.0);
  // The full turn is expressed as 0 to 2π in radians and compared exactly, so an end angle wrapped
  // back to 0 would fail.
  EXPECT_EQ(arc->end_angle, 6.283185307179586);
  EXPECT_EQ(arc->common.layer, "Walls");
  EXPECT_EQ(arc->common.color, CadColor::index(3));
  EXPECT_EQ(arc->common.handle, 0u);
  EXPECT_FALSE(arc->common.extension_dictionary.has_value());
  EXPECT_TRUE(arc->common.reactors.empty());
}

TEST(ExplodeDispatch, SplinesHelicesAndLeadersBecomeLines) {
  Spline spline;
  // Repeated neighbours collapse for a spline: five fit points hold three distinct positions (x =
  // 0, 1, 2), giving two lines instead of four.
  spline.fit_points = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  auto lines = explode_entity(CadEntity(spline));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].get_if<Line>()->end, (Vector3{1, 0, 0}));
  EXPECT_EQ(lines[1].get_if<Line>()->start, (Vector3{1, 0, 0}));
  Spline single;
  single.fit_points = {{0, 0, 0}};
  EXPECT_TRUE(explode_entity(CadEntity(single)).empty());

  Helix helix;
  helix.common.layer = "HelixLayer";
  helix.spline = spline;
  // The two layers differ on purpose: the pieces must take the layer of the nested spline, not
  // that of the helix itself.
  helix.spline.common.layer = "SplineLayer";
  auto helix_lines = explode_entity(CadEntity(helix));
  ASSERT_EQ(helix_lines.size(), 2u);
  EXPECT_EQ(helix_lines[0].common().layer, "SplineLayer");

  Leader leader;
  leader.common.layer = "Notes";
  leader.normal = {0, 1, 0};
  // Unlike spline fit points, repeated leader vertices are kept: three vertices give two lines,
  // and the second has zero length.
  leader.vertices = {{0, 0, 0}, {1, 1, 0}, {1, 1, 0}};
  auto leader_lines = explode_entity(CadEntity(leader));
  ASSERT_EQ(leader_lines.size(), 2u);
  EXPECT_EQ(leader_lines[1].get_if<Line>()->start, leader_lines[1].get_if<Line>()->end);
  for (const CadEntity& piece : leader_lines) {
    const Line& line = *piece.get_if<Line>();
    EXPECT_EQ(line.common.layer, "Notes");
    EXPECT_EQ(line.normal, (Vector3{0, 1, 0}));
    EXPECT_EQ(line.thickness, 0.0);
  }
  EXPECT_TRUE(explode_entity(CadEntity(Leader{})).empty());
}

// One LINE per pair of consecutive points, each from the first point of the
// pair to the second: two points already make a line.
TEST(ExplodeDispatch, EveryPairOfPointsGivesOneLine) {
  using Segment = std::pair<Vector3, Vector3>;
  // The points are all distinct, so a reversed line or a skipped pair shows up as a wrong start or
  // end.
  const Vector3 a{0, 0, 0};
  const Vector3 b{3, 4, 0};
  const Vector3 c{3, 4, 5};
  Spline two_fit;
  two_fit.fit_points = {a, b};
  Leader two;
  two.vertices = {a, b};
  Leader three;
  three.vertices = {a, b, c};
  struct Case {
    const char* name;
    CadEntity entity;
    std::vector<Segment> lines;
  };
  const Case cases[] = {
      {"spline of two fit points", CadEntity(two_fit), {{a, b}}},
      {"leader of two vertices", CadEntity(two), {{a, b}}},
      {"leader of three vertices", CadEntity(three), {{a, b}, {b, c}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parts = explode_entity(c.entity);
    // Stops the test on a length mismatch, since the loop indexes c.lines by the position in
    // parts.
    ASSERT_EQ(parts.size(), c.lines.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const Line* line = parts[i].get_if<Line>();
      ASSERT_NE(line, nullptr);
      EXPECT_EQ(line->start, c.lines[i].first) << i;
      EXPECT_EQ(line->end, c.lines[i].second) << i;
    }
  }
}

// A spline with control points is drawn along its sampled curve, not along its
// control polygon: a straight degree-1 span gives 17 samples, so 16 lines.
TEST(ExplodeDispatch, SplineWithControlPointsFollowsTheSampledCurve) {
  Spline spline;
  spline.common.layer = "Curves";
  spline.degree = 1;
  spline.control_points = {{0, 0, 0}, {2, 0, 0}};
  // These fit points lie well off the control points; the start and end checks below prove that
  // they are ignored once control points exist.
  spline.fit_points = {{5, 5, 5}, {6, 6, 6}};
  const auto lines = explode_entity(CadEntity(spline));
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines.front().get_if<Line>()->start, (Vector3{0, 0, 0}));
  EXPECT_EQ(lines.back().get_if<Line>()->end, (Vector3{2, 0, 0}));
  // Sixteen equal steps over a length of 2 put the first line's end at 2 / 16 = 0.125; the
  // tolerance allows for rounding in the sampled point.
  EXPECT_NEAR(lines[0].get_if<Line>()->end.x, 0.125, 1e-12);
  EXPECT_EQ(lines[7].common().layer, "Curves");
}

TEST(ExplodeDispatch, SimpleKindsGiveNothing) {
  for (const CadEntity& entity : {CadEntity(Point{}), CadEntity(Line{}), CadEntity(Arc{}), CadEntity(Text{}),
                                  CadEntity(Insert{}), CadEntity(Ray{}), CadEntity(XLine{})}) {
    EXPECT_TRUE(explode_entity(entity).empty()) << entity_type_name(entity);
  }
}

// One small case per composite kind: the dispatch reaches the kind's routine
// (seen in the kinds of the result) and every piece is new, on the source's
// layer.
TEST(ExplodeDispatch, CompositeKindsReachTheirRoutines) {
  using K = EntityKind;
  struct Case {
    std::string name;
    CadEntity entity;
    std::vector<EntityKind> expected;
  };
  std::vector<Case> cases;

  Ellipse ellipse;
  ellipse.major_axis = {2, 0, 0};
  cases.push_back({"ellipse", ellipse, {K::Spline}});

  Polyline plain;
  plain.vertices = {{{0, 0, 0}}, {{1, 0, 0}}};
  cases.push_back({"plain polyline", plain, {K::Line}});

  Polyline2D p2;
  p2.vertices = {{{0, 0, 0}}, {{1, 0, 0}}};
  // A bulge is the tangent of a quarter of the arc's angle, so 1 means a half circle. It sits on
  // the vertex where the segment starts and turns the only segment into an Arc.
  p2.vertices[0].bulge = 1;
  cases.push_back({"2-D polyline", p2, {K::Arc}});

  Polyline3D p3;
  p3.vertices = {{"", 0, {0, 0, 0}}, {"", 0, {1, 1, 1}}, {"", 0, {2, 0, 0}}};
  // Closing adds the segment from the last vertex back to the first, hence three lines from three
  // vertices.
  p3.closed = true;
  cases.push_back({"3-D polyline", p3, {K::Line, K::Line, K::Line}});

  LwPolyline lw;
  // The third value of the middle vertex bends the segment that leaves it, so the result is a Line
  // followed by an Arc. The polyline is open, so no third piece follows.
  lw.vertices = {{0, 0}, {10, 0, 1}, {10, 10}};
  cases.push_back({"lwpolyline", lw, {K::Line, K::Arc}});

  // \P is the MText paragraph break, so the string yields one Text for each of its two paragraphs.
  MText mtext = MText::from_owned_text("first\\Psecond", {0, 0, 0});
  mtext.height = 1.0;
  cases.push_back({"mtext", mtext, {K::Text, K::Text}});

  DimensionLinear linear;
  linear.second_point = {12.5, 0, 0};
  linear.dimension_line_point = {0, 5, 0};
  linear.data.definition_point = linear.dimension_line_point;
  linear.data.text_middle_point = {6.25, 5, 0};
  cases.push_back({"linear dimension",
                   Dimension{linear},
                   {K::Line, K::Line, K::Line, K::Line, K::Solid, K::Solid, K::MText}});

  Hatch hatch;
  HatchBoundaryPath path;
  // Three vertices on a path that is not closed give two lines, with no line back to the start.
  path.edges.push_back(PolylineEdge{{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, false});
  hatch.boundary_paths.push_back(path);
  cases.push_back({"hatch", hatch, {K::Line, K::Line}});

  Solid solid;
  solid.corner2 = {1, 0, 0};
  solid.corner3 = {0, 1, 0};
  // With corner4 equal to corner3 the solid is a triangle: the side between them has no length and
  // is left out, leaving three lines instead of four.
  solid.corner4 = {0, 1, 0};
  cases.push_back({"solid", solid, {K::Line, K::Line, K::Line}});

  Face3D face;
  face.corners = {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{1, 1, 0}, Vector3{0, 1, 0}};
  // The value is a bit mask with one bit per edge: 5 is binary 101, which hides the first and
  // third edges and leaves two of the four.
  face.invisible_edges = 5;
  cases.push_back({"3dface", face, {K::Line, K::Line}});

  MultiLeader leader;
  leader.context.arrowhead_size = 1.0;
  MultiLeaderRoot root;
  root.connection_point = {10, 0, 0};
  MultiLeaderLine leader_line;
  // The line already ends at the root's connection point, and one Line is expected between the
  // arrowhead Solid and the MText.
  leader_line.vertices = {{0, 0, 0}, {10, 0, 0}};
  root.lines.push_back(leader_line);
  leader.context.roots.push_back(root);
  leader.context.has_text = true;
  leader.context.text = "Note";
  leader.context.text_location = {12, 0, 0};
  cases.push_back({"multileader", leader, {K::Solid, K::Line, K::MText}});

  MLine mline;
  mline.mline_style_name = "STANDARD";
  // Three vertices make two spans, and the four expected lines amount to two parallel lines per
  // span.
  for (int i = 0; i < 3; ++i) mline.vertices.push_back({{}, {static_cast<double>(i), 0, 0}, {1, 0, 0}, {0, 1, 0}});
  cases.push_back({"mline", mline, {K::Line, K::Line, K::Line, K::Line}});

  Mesh mesh;
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // Mesh faces index vertices from 0; a face with four corners is split into two Face3D pieces.
  mesh.faces = {{{0, 1, 2, 3}}};
  cases.push_back({"mesh", mesh, {K::Face3D, K::Face3D}});

  PolyfaceMesh polyface;
  polyface.vertices.resize(3);
  for (int i = 0; i < 3; ++i) polyface.vertices[static_cast<size_t>(i)].location = {static_cast<double>(i), 0, 0};
  polyface.faces.resize(1);
  // Polyface indices count from 1, and the trailing 0 marks an unused fourth corner, so this is
  // one triangular face.
  polyface.faces[0].vertex_indices = {1, 2, 3, 0};
  cases.push_back({"polyface mesh", polyface, {K::Face3D}});

  PolygonMesh grid;
  grid.m_vertex_count = 2;
  grid.n_vertex_count = 2;
  grid.vertices.resize(4);
  for (int i = 0; i < 4; ++i) {
    // Fills the grid as (0,0), (1,0), (0,1), (1,1), using integer division for y. Two by two
    // vertices enclose a single cell, hence one Face3D.
    grid.vertices[static_cast<size_t>(i)].location = {static_cast<double>(i % 2), static_cast<double>(i / 2), 0};
  }
  cases.push_back({"polygon mesh", grid, {K::Face3D}});

  for (Case& c : cases) {
    // Layer and handle are set through the wrapped entity, so one loop serves every kind. The
    // handle must be non-zero, or the check for 0 on the pieces would prove nothing.
    c.entity.common_mut().layer = "Source";
    c.entity.common_mut().handle = 0x99;
    const auto parts = explode_entity(c.entity);
    EXPECT_EQ(kinds_of(parts), c.expected) << c.name;
    for (const CadEntity& part : parts) {
      EXPECT_EQ(part.common().layer, "Source") << c.name;
      EXPECT_EQ(part.common().handle, 0u) << c.name;
    }
  }
}
