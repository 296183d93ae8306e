/*
 * Checks how meshes, multileaders, hatches and multilines are broken into simple entities such as
 * 3D faces, lines, arcs and splines. Each test builds a record by hand, calls the matching explode
 * function and reads the parts by index, so the order of the result is checked along with its
 * content. Many cases change one field of a record used just before, and the settings made earlier
 * still hold there. Leaders start with an arrowhead size of 1 from leader_with_line; tests that
 * look at line pieces alone set it to 0, so that no arrowhead shortens the first segment.
 */
#include "geometry/explode_meshes.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "geometry/explode_hatch.h"
#include "geometry/transform_test_support.h"

namespace kestrand {
namespace {

using testing_support::expect_near;

TEST(ExplodeMeshes, MeshFacesFan) {
  Mesh mesh;
  // With y = 1 no vertex equals the origin, which is the corner expected for an index out of
  // range.
  for (int i = 0; i < 10; ++i) mesh.vertices.push_back({static_cast<double>(i), 1, 0});
  // Two indices make no face, four make a fan of two, (0, 1, 2) and (0, 2, 3), and the last face
  // names vertex 99 of only 10 but is still made. That gives 0 + 2 + 1 = 3.
  mesh.faces = {{{0, 1}}, {{0, 1, 2, 3}}, {{0, 99, 2}}};
  const auto faces = explode_mesh(mesh);
  ASSERT_EQ(faces.size(), 3u);
  EXPECT_EQ(faces[1].get_if<Face3D>()->corners[1], Vector3(2, 1, 0));
  // A triangle repeats its last vertex as the fourth corner.
  EXPECT_EQ(faces[1].get_if<Face3D>()->corners[3], Vector3(3, 1, 0));
  EXPECT_EQ(faces[2].get_if<Face3D>()->corners[1], Vector3(0, 0, 0));
}

TEST(ExplodeMeshes, PolygonAndPolyfaceMeshes) {
  PolygonMesh grid;
  grid.m_vertex_count = 3;
  grid.n_vertex_count = 4;
  grid.vertices.resize(12);
  // Vertices are stored with N running fastest: index 6 is column 6 % 4 = 2 of row 6 / 4 = 1, at
  // (2, 1, 0).
  for (int i = 0; i < 12; ++i) grid.vertices[static_cast<std::size_t>(i)].location = {static_cast<double>(i % 4), static_cast<double>(i / 4), 0};
  const auto faces = explode_polygon_mesh(grid);
  // One face per cell: (3 - 1) * (4 - 1) = 6.
  ASSERT_EQ(faces.size(), 6u);
  EXPECT_EQ(faces[0].get_if<Face3D>()->corners[2], Vector3(1, 1, 0));
  // Face (i, j) runs V(i, j), V(i, j+1), V(i+1, j+1), V(i+1, j); the last
  // face of the grid is (1, 2).
  for (const auto& [index, corners] :
       {std::pair{std::size_t{0}, std::array<Vector3, 4>{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}},
        std::pair{std::size_t{5}, std::array<Vector3, 4>{{{2, 1, 0}, {3, 1, 0}, {3, 2, 0}, {2, 2, 0}}}}}) {
    SCOPED_TRACE(index);
    const Face3D* face = faces[index].get_if<Face3D>();
    ASSERT_TRUE(face);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(face->corners[k], corners[k]) << k;
    EXPECT_EQ(face->invisible_edges, 0);
  }
  // A single row has no cells. With 4 rows the grid would need 16 vertices and has 12; the result
  // is then empty, not partial.
  grid.m_vertex_count = 1;
  EXPECT_TRUE(explode_polygon_mesh(grid).empty());
  grid.m_vertex_count = 4;
  EXPECT_TRUE(explode_polygon_mesh(grid).empty());

  PolyfaceMesh pf;
  pf.vertices.resize(4);
  // Face indices count from 1, so the vertex with index k lies at x = k.
  for (int i = 0; i < 4; ++i) pf.vertices[static_cast<std::size_t>(i)].location = {static_cast<double>(i + 1), 0, 0};
  pf.faces.resize(3);
  pf.faces[0].vertex_indices = {1, 2, 3, 0};
  pf.faces[1].vertex_indices = {1, 2, -3, 4};
  pf.faces[2].vertex_indices = {1, 2, 3, -3};
  const auto triangles = explode_polyface_mesh(pf);
  ASSERT_EQ(triangles.size(), 3u);
  EXPECT_EQ(triangles[0].get_if<Face3D>()->corners[3], Vector3(3, 0, 0));
  // A fourth index of 0 names no vertex and hides no edge.
  EXPECT_EQ(triangles[0].get_if<Face3D>()->invisible_edges, 0);
  // The third corner carries the minus sign, so its bit is set: 1 << 2 = 4. For the fourth corner
  // of the next face it is 1 << 3 = 8.
  EXPECT_EQ(triangles[1].get_if<Face3D>()->invisible_edges, 4);
  EXPECT_EQ(triangles[2].get_if<Face3D>()->corners[3], Vector3(3, 0, 0));
  EXPECT_EQ(triangles[2].get_if<Face3D>()->invisible_edges, 8);

  // A negative index hides the edge that starts at its corner and still names
  // the vertex by its magnitude; the first corner counts as any other.
  PolyfaceMesh hidden = pf;
  hidden.faces.resize(2);
  hidden.faces[0].vertex_indices = {-1, 2, 3, 4};
  // Corners 1, 2 and 4 are negative, so the mask is 1 + 2 + 8 = 11.
  hidden.faces[1].vertex_indices = {-1, -2, 3, -4};
  const auto hidden_faces = explode_polyface_mesh(hidden);
  ASSERT_EQ(hidden_faces.size(), 2u);
  EXPECT_EQ(hidden_faces[0].get_if<Face3D>()->corners[0], Vector3(1, 0, 0));
  EXPECT_EQ(hidden_faces[0].get_if<Face3D>()->invisible_edges, 1);
  EXPECT_EQ(hidden_faces[1].get_if<Face3D>()->corners[3], Vector3(4, 0, 0));
  EXPECT_EQ(hidden_faces[1].get_if<Face3D>()->invisible_edges, 11);
}

// vertices must hold at least one point, since back() on an empty vector is undefined. The last
// point doubles as the connection point, so the explode step has nothing to append to the line.
MultiLeader leader_with_line(std::vector<Vector3> vertices) {
  MultiLeader leader;
  leader.context.arrowhead_size = 1.0;
  MultiLeaderRoot root;
  // This has to come before vertices is moved into the line below.
  root.connection_point = vertices.back();
  MultiLeaderLine line;
  line.vertices = std::move(vertices);
  root.lines.push_back(line);
  leader.context.roots.push_back(root);
  return leader;
}

TEST(ExplodeMeshes, MultiLeader) {
  MultiLeader leader = leader_with_line({{0, 0, 0}, {10, 0, 0}});
  leader.context.has_text = true;
  leader.context.text = "Note";
  leader.context.text_location = {12, 0, 0};
  const auto parts = explode_leader(leader);
  ASSERT_EQ(parts.size(), 3u);
  const Solid* arrow = parts[0].get_if<Solid>();
  ASSERT_TRUE(arrow);
  // The tip is at the first vertex, the base 1 further on, and each wing a sixth of the arrow
  // length off the line. The LINE then starts at the base, not at the vertex.
  expect_near(arrow->corner2, {1, -1.0 / 6, 0});
  expect_near(parts[1].get_if<Line>()->start, {1, 0, 0});
  EXPECT_EQ(parts[2].get_if<MText>()->text, "Note");

  MultiLeader invisible = leader;
  // A line type of 0 drops the arrowhead and the line, so only the text is left.
  invisible.leader_line_type = 0;
  EXPECT_EQ(explode_leader(invisible).size(), 1u);

  // The segment of 0.5 is shorter than the arrowhead of 1. No arrowhead is made, and the line
  // keeps its start at the first vertex.
  MultiLeader short_line = leader_with_line({{0, 0, 0}, {0.5, 0, 0}});
  const auto no_arrow = explode_leader(short_line);
  ASSERT_EQ(no_arrow.size(), 1u);
  EXPECT_EQ(no_arrow[0].get_if<Line>()->start, Vector3(0, 0, 0));

  MultiLeader block_arrow = leader_with_line({{0, 0, 0}, {10, 0, 0}});
  // Bit 32 makes the line's own arrowhead handle count. With a non-zero handle the arrowhead is a
  // block, and no SOLID is made for it.
  block_arrow.context.roots[0].lines[0].override_flags = 32;
  block_arrow.context.roots[0].lines[0].arrowhead_handle = 0x1F;
  EXPECT_FALSE(explode_leader(block_arrow)[0].is<Solid>());

  MultiLeader broken = leader_with_line({{0, 0, 0}, {10, 0, 0}});
  broken.context.arrowhead_size = 0;
  // The breaks 2 to 4 and 3 to 6 overlap and act as one gap from 2 to 6, which leaves 0 to 2 and 6
  // to 10.
  broken.context.roots[0].lines[0].breaks = {{{2, 0, 0}, {4, 0, 0}}, {{3, 0, 0}, {6, 0, 0}}};
  const auto pieces = explode_leader(broken);
  ASSERT_EQ(pieces.size(), 2u);
  expect_near(pieces[0].get_if<Line>()->end, {2, 0, 0});
  expect_near(pieces[1].get_if<Line>()->start, {6, 0, 0});
  expect_near(pieces[1].get_if<Line>()->end, {10, 0, 0});
  // A break over the whole segment leaves nothing; one ending within 1e-12 of
  // the end leaves no tail.
  broken.context.roots[0].lines[0].breaks = {{{10, 0, 0}, {0, 0, 0}}};
  EXPECT_TRUE(explode_leader(broken).empty());
  // The tail is 5e-12 long, but as a fraction of the segment of 10 it is 5e-13. Only the fraction
  // is below 1e-12, so the limit applies to the position along the segment and not to a length.
  broken.context.roots[0].lines[0].breaks = {{{5, 0, 0}, {9.999999999995, 0, 0}}};
  const auto head_only = explode_leader(broken);
  ASSERT_EQ(head_only.size(), 1u);
  expect_near(head_only[0].get_if<Line>()->end, {5, 0, 0});

  // The line's own arrow size applies under override bit 16; a connection point
  // off the last vertex is appended.
  MultiLeader own_size = leader_with_line({{0, 0, 0}, {10, 0, 0}});
  // This point differs from the last vertex and so adds a segment: the parts are the arrowhead,
  // (3, 0) to (10, 0), and (10, 0) to (10, 5).
  own_size.context.roots[0].connection_point = {10, 5, 0};
  own_size.context.roots[0].lines[0].override_flags = 16;
  own_size.context.roots[0].lines[0].arrow_size = 3;
  const auto sized = explode_leader(own_size);
  ASSERT_EQ(sized.size(), 3u);
  expect_near(sized[0].get_if<Solid>()->corner3, {3, 0.5, 0});
  expect_near(sized[1].get_if<Line>()->start, {3, 0, 0});
  expect_near(sized[2].get_if<Line>()->end, {10, 5, 0});

  MultiLeader spline = leader_with_line({{0, 0, 0}, {5, 5, 0}, {10, 0, 0}});
  spline.context.arrowhead_size = 0;
  // Type 2 asks for a spline. Three points give one of degree 2, while the two points of the next
  // case give a plain LINE.
  spline.context.roots[0].lines[0].leader_type = 2;
  const auto curved = explode_leader(spline);
  ASSERT_EQ(curved.size(), 1u);
  EXPECT_EQ(curved[0].get_if<Spline>()->degree, 2);
  MultiLeader straight_spline = leader_with_line({{0, 0, 0}, {10, 0, 0}});
  straight_spline.context.arrowhead_size = 0;
  straight_spline.context.roots[0].lines[0].leader_type = 2;
  const auto straight = explode_leader(straight_spline);
  ASSERT_EQ(straight.size(), 1u);
  EXPECT_TRUE(straight[0].is<Line>());

  MultiLeader landing = leader_with_line({{0, 0, 0}, {10, 0, 0}});
  landing.context.arrowhead_size = 0;
  landing.context.roots[0].dogleg_length = 2;
  // The direction is normalised before use, so the landing ends at 10 + 2 = 12 and not at 10 + 2 *
  // 3 = 16.
  landing.context.roots[0].dogleg_direction = {3, 0, 0};
  const auto with_landing = explode_leader(landing);
  ASSERT_EQ(with_landing.size(), 2u);
  expect_near(with_landing[1].get_if<Line>()->end, {12, 0, 0});
  landing.dogleg_enabled = false;
  EXPECT_EQ(explode_leader(landing).size(), 1u);
  // Switched back on so that the next check depends on the length of 0 alone.
  landing.dogleg_enabled = true;
  landing.context.roots[0].dogleg_length = 0;
  EXPECT_EQ(explode_leader(landing).size(), 1u);
  // An arrowhead exactly as long as the first segment is still made.
  MultiLeader exact = leader_with_line({{0, 0, 0}, {1, 0, 0}, {1, 4, 0}});
  const auto exact_parts = explode_leader(exact);
  ASSERT_FALSE(exact_parts.empty());
  ASSERT_TRUE(exact_parts[0].is<Solid>());
  expect_near(exact_parts[0].get_if<Solid>()->corner2, {1, -1.0 / 6, 0});

  MultiLeader noted = leader_with_line({{0, 0, 0}, {10, 0, 0}});
  noted.context.has_text = true;
  noted.context.text = "Two words";
  noted.context.text_height = 3;
  noted.context.text_width = 20;
  noted.context.text_rotation = 0.5;
  noted.context.line_spacing_factor = 1.5;
  noted.context.text_normal = {0, 0, -1};
  const auto noted_parts = explode_leader(noted);
  const MText* text = noted_parts.back().get_if<MText>();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, "Two words");
  EXPECT_EQ(text->height, 3);
  EXPECT_EQ(text->reference_width, 20);
  EXPECT_EQ(text->rotation, 0.5);
  EXPECT_EQ(text->line_spacing_factor, 1.5);
  EXPECT_EQ(text->normal, Vector3(0, 0, -1));
  // Nothing above sets an attachment point; the MTEXT gets 1.
  EXPECT_EQ(text->attachment_point, 1);
  // The string is still there, so the flag alone decides that no MTEXT is made.
  noted.context.has_text = false;
  EXPECT_FALSE(explode_leader(noted).back().is<MText>());
}

// The leader's own arrow block stands for every line without override bit 32;
// a line with the bit and no block of its own gets a SOLID. The result runs
// per line arrowhead then pieces, then the root's landing, then the MTEXT,
// which an empty text leaves out.
TEST(ExplodeMeshes, MultiLeaderArrowBlocksOrderAndText) {
  MultiLeader leader = leader_with_line({{0, 0, 0}, {10, 0, 0}});
  MultiLeaderLine second;
  second.vertices = {{0, 5, 0}, {10, 0, 0}};
  second.override_flags = 32;  // its own arrowhead: none given, so a SOLID
  leader.context.roots[0].lines.push_back(second);
  leader.context.roots[0].dogleg_length = 1;
  leader.context.roots[0].dogleg_direction = {1, 0, 0};
  leader.arrowhead_handle = 0x2A;  // the leader's arrow block
  leader.context.has_text = true;
  leader.context.text = "N";
  const auto parts = explode_leader(leader);
  // One part for the first line, two for the second, then the landing and the text: 1 + 2 + 1 + 1
  // = 5.
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_TRUE(parts[0].is<Line>());   // first line: the block arrow is not exploded
  EXPECT_TRUE(parts[1].is<Solid>());  // second line: its arrowhead
  EXPECT_TRUE(parts[2].is<Line>());
  ASSERT_TRUE(parts[3].is<Line>());   // the landing
  expect_near(parts[3].get_if<Line>()->end, {11, 0, 0});
  ASSERT_TRUE(parts[4].is<MText>());
  EXPECT_EQ(parts[4].get_if<MText>()->style_name, "Standard");

  leader.context.text.clear();
  const auto silent = explode_leader(leader);
  ASSERT_EQ(silent.size(), 4u);
  EXPECT_FALSE(silent.back().is<MText>());
}

// Every made entity carries the MULTILEADER's common data; a spline line
// takes the degree min(points - 1, 3); the MTEXT stands at the text location.
TEST(ExplodeMeshes, MultiLeaderMadeEntitiesAndSplineDegree) {
  struct Case {
    const char* name;
    std::vector<Vector3> vertices;
    // Written out as numbers: 2 for three points, 3 for four, and for six points 3 as well, not 5.
    std::int32_t degree;
  };
  for (const Case& c : {Case{"three points", {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}}, 2},
                        Case{"four points", {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}, {15, 5, 0}}, 3},
                        Case{"six points", {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}, {15, 5, 0}, {20, 0, 0}, {25, 5, 0}}, 3}}) {
    SCOPED_TRACE(c.name);
    MultiLeader leader = leader_with_line(c.vertices);
    leader.common.layer = "NOTES";
    leader.common.color = CadColor::index(6);
    leader.context.roots[0].lines[0].leader_type = 2;
    leader.context.roots[0].dogleg_length = 2;
    leader.context.roots[0].dogleg_direction = {1, 0, 0};
    leader.context.has_text = true;
    leader.context.text = "Tag";
    leader.context.text_location = {31, 7, 2};
    const auto parts = explode_leader(leader);
    ASSERT_EQ(parts.size(), 4u);
    ASSERT_TRUE(parts[0].is<Solid>());
    const Spline* spline = parts[1].get_if<Spline>();
    ASSERT_TRUE(spline);
    EXPECT_EQ(spline->degree, c.degree);
    // Making the arrowhead neither adds nor removes a control point.
    EXPECT_EQ(spline->control_points.size(), c.vertices.size());
    ASSERT_TRUE(parts[2].is<Line>());
    const MText* text = parts[3].get_if<MText>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->insertion_point, Vector3(31, 7, 2));
    for (const CadEntity& part : parts) {
      const CadEntityCommon& common = part.common();
      EXPECT_EQ(common.layer, "NOTES") << entity_type_name(part);
      EXPECT_EQ(common.color, CadColor::index(6)) << entity_type_name(part);
    }
  }
}

// Break pairs belong to the segment their group names, not to the segment
// they happen to lie on; their points are projected onto that segment and
// clamped to it.
TEST(ExplodeMeshes, MultiLeaderBreaksGoByTheirSegmentIndex) {
  struct Case {
    const char* name;
    // Each entry is a segment index and a number of break pairs. The groups take their pairs from
    // breaks in order, so a group for another segment still uses up its share.
    std::vector<std::pair<std::int32_t, std::uint32_t>> groups;
    // Counts only while groups is empty; the whole list of breaks then belongs to this segment.
    std::int32_t break_segment;
    std::vector<PointPair> breaks;
    // The expected pieces, in order from the first vertex to the last.
    std::vector<std::pair<Vector3, Vector3>> lines;
  };
  // Segment 0 runs along X and segment 1 along Y, so a break filed under the wrong one shrinks to
  // a single point and cuts nothing.
  const Vector3 corner{10, 0, 0};
  const Vector3 end{10, 10, 0};
  // In the case of two groups, the first takes pair 0 for segment 1 and the second takes pair 1,
  // from 2 to 4, for segment 0. Starting at pair 0 for each group would leave segment 0 whole.
  // Where groups are given, break_segment is 0 even for breaks on segment 1, so it must not
  // override them.
  const Case cases[] = {
      {"group of segment 1", {{1, 1}}, 0, {{{10, 2, 0}, {10, 4, 0}}},
       {{{0, 0, 0}, corner}, {corner, {10, 2, 0}}, {{10, 4, 0}, end}}},
      // Lying on segment 1 but filed under segment 0: it projects onto the
      // corner of segment 0, an empty interval.
      {"group of segment 0 lying on segment 1", {{0, 1}}, 0, {{{10, 2, 0}, {10, 4, 0}}},
       {{{0, 0, 0}, corner}, {corner, end}}},
      {"two groups, only the second for segment 0", {{1, 1}, {0, 1}}, 0,
       {{{10, 2, 0}, {10, 4, 0}}, {{2, 0, 0}, {4, 0, 0}}},
       {{{0, 0, 0}, {2, 0, 0}}, {{4, 0, 0}, corner}, {corner, {10, 2, 0}}, {{10, 4, 0}, end}}},
      {"no groups, list of segment 1", {}, 1, {{{10, 2, 0}, {10, 4, 0}}},
       {{{0, 0, 0}, corner}, {corner, {10, 2, 0}}, {{10, 4, 0}, end}}},
      {"no groups, list of another segment", {}, 5, {{{10, 2, 0}, {10, 4, 0}}},
       {{{0, 0, 0}, corner}, {corner, end}}},
      {"point before the segment start is clamped", {{0, 1}}, 0, {{{-5, 0, 0}, {2, 0, 0}}},
       {{{2, 0, 0}, corner}, {corner, end}}},
      // 0.3-0.4 lies inside 0.2-0.8: the walk stays at 0.8.
      {"break inside another", {{0, 2}}, 0, {{{2, 0, 0}, {8, 0, 0}}, {{3, 0, 0}, {4, 0, 0}}},
       {{{0, 0, 0}, {2, 0, 0}}, {{8, 0, 0}, corner}, {corner, end}}},
      {"break of zero length", {{0, 1}}, 0, {{{5, 0, 0}, {5, 0, 0}}}, {{{0, 0, 0}, corner}, {corner, end}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MultiLeader leader = leader_with_line({{0, 0, 0}, corner, end});
    leader.context.arrowhead_size = 0;
    MultiLeaderLine& line = leader.context.roots[0].lines[0];
    line.break_groups = c.groups;
    line.break_segment = c.break_segment;
    line.breaks = c.breaks;
    const auto pieces = explode_leader(leader);
    ASSERT_EQ(pieces.size(), c.lines.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const Line* piece = pieces[i].get_if<Line>();
      ASSERT_TRUE(piece);
      expect_near(piece->start, c.lines[i].first, 1e-12);
      expect_near(piece->end, c.lines[i].second, 1e-12);
    }
  }
}

TEST(ExplodeHatchAndMLine, HatchBoundaries) {
  Hatch hatch;
  hatch.elevation = 2;
  HatchBoundaryPath path;
  path.edges.push_back(CircularArcEdge{{0, 0}, 1, 0, 2 * std::numbers::pi, true});
  path.edges.push_back(CircularArcEdge{{0, 0}, 1, 0.5, 1.5, false});
  path.edges.push_back(EllipticArcEdge{{0, 0}, {2, 0}, 0.5, 0.5, 1.5, false});
  path.edges.push_back(SplineEdge{3, false, false, {}, {{1, 1, 1}}, {}, {}, {}});
  path.edges.push_back(PolylineEdge{{{0, 0, 1}, {2, 0, 0.5}, {2, 0, 0}}, false});
  hatch.boundary_paths.push_back(path);
  const auto parts = explode_hatch(hatch);
  // The counts of edges and parts match by chance: the spline edge with a single control point
  // gives nothing, and the polyline edge gives two parts, an ARC and a POINT.
  ASSERT_EQ(parts.size(), 5u);
  // The full circle ends at 2 * pi, which is reduced to 0.
  EXPECT_NEAR(parts[0].get_if<Arc>()->end_angle, 0, 1e-12);
  // A clockwise edge has its angles negated and swapped, so 0.5 to 1.5 becomes -1.5 to -0.5;
  // adding 2 * pi then brings both into range.
  EXPECT_NEAR(parts[1].get_if<Arc>()->start_angle, 2 * std::numbers::pi - 1.5, 1e-12);
  EXPECT_NEAR(parts[1].get_if<Arc>()->end_angle, 2 * std::numbers::pi - 0.5, 1e-12);
  // The clockwise elliptic edge: both parameters negated and swapped, not
  // reduced; the major axis in the hatch plane and the ratio as stored.
  const Ellipse* elliptic = parts[2].get_if<Ellipse>();
  ASSERT_TRUE(elliptic);
  EXPECT_EQ(elliptic->start_parameter, -1.5);
  EXPECT_EQ(elliptic->end_parameter, -0.5);
  EXPECT_EQ(elliptic->center, Vector3(0, 0, 2));
  EXPECT_EQ(elliptic->major_axis, Vector3(2, 0, 0));
  EXPECT_EQ(elliptic->ratio, 0.5);
  const Arc* half = parts[3].get_if<Arc>();
  // A bulge of 1 is a half circle over the chord from (0, 0) to (2, 0), so the centre is the
  // middle of the chord and the arc starts at angle pi. The z of 2 is the hatch elevation.
  expect_near(half->center, {1, 0, 2});
  EXPECT_NEAR(half->start_angle, std::numbers::pi, 1e-12);
  EXPECT_NEAR(half->end_angle, 0, 1e-12);
  // The last two vertices coincide. The segment between them has no length and becomes a POINT,
  // whatever its bulge of 0.5 says.
  EXPECT_EQ(parts[4].get_if<Point>()->location, Vector3(2, 0, 2));

  // A bulge of 0.5 on a chord of 2; a spline edge keeps its own knots and
  // flags; the pattern yields nothing.
  Hatch more;
  more.pattern_lines.push_back({0.5, {0, 0}, {1, 1}, {0.5, -0.25}});
  HatchBoundaryPath second;
  second.edges.push_back(PolylineEdge{{{0, 0, 0.5}, {2, 0, 0}}, false});
  second.edges.push_back(SplineEdge{1, true, true, {0, 0, 2, 2}, {{0, 0, 1}, {1, 1, 3}}, {}, {}, {}});
  more.boundary_paths.push_back(second);
  const auto more_parts = explode_hatch(more);
  ASSERT_EQ(more_parts.size(), 2u);
  const Arc* bulged = more_parts[0].get_if<Arc>();
  ASSERT_TRUE(bulged);
  // Half the chord is 1, so the arc is 0.5 * 1 = 0.5 deep. The radius is (1 + 0.25) / (2 * 0.5) =
  // 1.25, and the centre lies 1.25 - 0.5 = 0.75 from the chord.
  expect_near(bulged->center, {1, 0.75, 0});
  EXPECT_NEAR(bulged->radius, 1.25, 1e-12);
  const Spline* spline = more_parts[1].get_if<Spline>();
  ASSERT_TRUE(spline);
  EXPECT_EQ(spline->knots, (std::vector<double>{0, 0, 2, 2}));
  EXPECT_TRUE(spline->rational);
  EXPECT_TRUE(spline->periodic);
  EXPECT_TRUE(spline->weights.empty());

  // Every made entity, the SPLINE included, carries the hatch's normal.
  Hatch below;
  below.normal = {0, 0, -1};
  HatchBoundaryPath every_kind;
  every_kind.edges.push_back(LineEdge{{0, 0}, {1, 0}});
  every_kind.edges.push_back(CircularArcEdge{{0, 0}, 1, 0, 1, true});
  every_kind.edges.push_back(EllipticArcEdge{{0, 0}, {2, 0}, 0.5, 0, 1, true});
  every_kind.edges.push_back(SplineEdge{1, false, false, {0, 0, 1, 1}, {{0, 0, 1}, {1, 1, 1}}, {}, {}, {}});
  every_kind.edges.push_back(PolylineEdge{{{0, 0, 1}, {2, 0, 0.5}, {2, 0, 0}}, false});
  below.boundary_paths.push_back(every_kind);
  const auto below_parts = explode_hatch(below);
  // The polyline edge gives two parts again and the other four edges one each.
  ASSERT_EQ(below_parts.size(), 6u);
  // Asks at compile time whether the record has a normal. A record without one gives a default
  // vector, which fails the comparison below instead of being passed over.
  const auto normal_of = [](const CadEntity& e) {
    return e.visit([](const auto& record) -> Vector3 {
      if constexpr (requires { record.normal; }) {
        return record.normal;
      } else {
        return {};
      }
    });
  };
  for (const CadEntity& part : below_parts) EXPECT_EQ(normal_of(part), Vector3(0, 0, -1)) << entity_type_name(part);

  // A closed polyline path of four vertices gives four LINEs; open, three.
  for (const bool closed : {true, false}) {
    Hatch square;
    square.boundary_paths.push_back(
        {{PolylineEdge{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, closed}}, {}, 2});
    const auto sides = explode_hatch(square);
    ASSERT_EQ(sides.size(), closed ? 4u : 3u);
    // Closing adds the side from (0, 1, 0) back to the first vertex, and it comes last.
    EXPECT_EQ(sides.back().get_if<Line>()->end, closed ? Vector3(0, 0, 0) : Vector3(0, 1, 0));
  }
}

TEST(ExplodeHatchAndMLine, MLineElements) {
  MLine m;
  // The style name is matched without regard to case: this spelling and the one used for pair
  // below both give two elements.
  m.mline_style_name = "STANDARD";
  m.scale_factor = 2;
  for (int i = 0; i < 3; ++i) m.vertices.push_back({{}, {static_cast<double>(i), 0, 0}, {1, 0, 0}, {0, 2, 0}});
  const auto lines = explode_mline(m);
  ASSERT_EQ(lines.size(), 4u);
  // The offset of 0.5 times the scale of 2 is 1. The vector (0, 2, 0) is normalised first;
  // otherwise the line would start at (0, 2, 0).
  expect_near(lines[0].get_if<Line>()->start, {0, 1, 0});
  // The lines run element by element: two segments at +1, then two at -1.
  expect_near(lines[2].get_if<Line>()->start, {0, -1, 0});
  // Bit 2 closes the multiline, which adds one LINE per element: 4 + 2 = 6. Bit 1 alone, used
  // next, adds none.
  m.mline_flags = 2 | 1;
  EXPECT_EQ(explode_mline(m).size(), 6u);
  m.mline_flags = 1;
  m.element_count = 1;
  EXPECT_EQ(explode_mline(m).size(), 2u);
  m.element_count = 2;
  // Under this style name there is one LINE per segment, although the element count is back at 2.
  m.mline_style_name = "Other";
  EXPECT_EQ(explode_mline(m).size(), 2u);
  // A single vertex makes no segment.
  m.vertices.resize(1);
  EXPECT_TRUE(explode_mline(m).empty());

  // A closed MLINE of only two vertices gets no closing LINEs; every LINE
  // takes the MLINE's normal.
  MLine pair;
  pair.mline_style_name = "Standard";
  pair.scale_factor = 1;
  pair.normal = {0, 0, -1};
  pair.mline_flags = 2 | 1;
  // A closing LINE would only run back between the same two points. With scale 1 the elements lie
  // at +0.5 and -0.5.
  pair.vertices = {{{}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{}, {4, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
  const auto pair_lines = explode_mline(pair);
  ASSERT_EQ(pair_lines.size(), 2u);
  const std::pair<Vector3, Vector3> expected[] = {{{0, 0.5, 0}, {4, 0.5, 0}}, {{0, -0.5, 0}, {4, -0.5, 0}}};
  for (std::size_t i = 0; i < 2; ++i) {
    const Line* line = pair_lines[i].get_if<Line>();
    ASSERT_TRUE(line);
    expect_near(line->start, expected[i].first);
    expect_near(line->end, expected[i].second);
    EXPECT_EQ(line->normal, Vector3(0, 0, -1));
  }
}

}  // namespace
}  // namespace kestrand
